#pragma once

#include "platform/components.h"

#include <QString>

// What a click on a view in the preview does: open a URL, jump to an anchor
// or page, show a detail report or page, or something the report handles
// itself. When the view prints, Value may also be handed to report variables.
namespace vizadivive {

class TfrxVariables;

enum class TfrxHyperlinkKind : quint8 { hkURL, hkAnchor, hkPageNumber, hkDetailReport, hkDetailPage, hkCustom };

const platform::TTypeInfo& TypeInfoTfrxHyperlinkKind();

class TfrxHyperlink : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxHyperlink)

    void Assign(const platform::TPersistent* source) override;
    // The attributes in which this link differs from link, each as
    // ` <add>.<Name>="<value>"`. Expression is never written: in prepared
    // pages Value already holds its result.
    QString Diff(const TfrxHyperlink& link, const QString& add) const;
    // Sets the variables that ReportVariable names to Value. With the
    // separator in ReportVariable, names and values are split at it and
    // paired in order; a name without its own value takes the last value
    // given. Names the variables do not have are skipped. Values are stored
    // as text, which the report evaluates as an expression.
    void AssignVariables(TfrxVariables& variables) const;

    TfrxHyperlinkKind Kind() const { return kind_; }
    void SetKind(TfrxHyperlinkKind value) { kind_ = value; }
    const QString& DetailReport() const { return detailReport_; }
    void SetDetailReport(const QString& value) { detailReport_ = value; }
    const QString& DetailPage() const { return detailPage_; }
    void SetDetailPage(const QString& value) { detailPage_ = value; }
    const QString& Expression() const { return expression_; }
    void SetExpression(const QString& value) { expression_ = value; }
    const QString& ReportVariable() const { return reportVariable_; }
    void SetReportVariable(const QString& value) { reportVariable_ = value; }
    const QString& Value() const { return value_; }
    void SetValue(const QString& value) { value_ = value; }
    const QString& ValuesSeparator() const { return valuesSeparator_; }
    void SetValuesSeparator(const QString& value) { valuesSeparator_ = value; }
    const QString& TabCaption() const { return tabCaption_; }
    void SetTabCaption(const QString& value) { tabCaption_ = value; }

private:
    TfrxHyperlinkKind kind_ = TfrxHyperlinkKind::hkURL;
    QString detailReport_;
    QString detailPage_;
    QString expression_;
    QString reportVariable_;
    QString value_;
    QString valuesSeparator_ = QStringLiteral(";");
    QString tabCaption_;
};

} // namespace vizadivive
