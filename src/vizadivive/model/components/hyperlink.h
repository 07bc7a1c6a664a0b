#pragma once

#include "platform/runtime/components.h"

#include <QString>
#include <memory>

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
    const QString& DetailReport() const { return Texts().detailReport; }
    void SetDetailReport(const QString& value) { SetText(&TTexts::detailReport, value); }
    const QString& DetailPage() const { return Texts().detailPage; }
    void SetDetailPage(const QString& value) { SetText(&TTexts::detailPage, value); }
    const QString& Expression() const { return Texts().expression; }
    void SetExpression(const QString& value) { SetText(&TTexts::expression, value); }
    const QString& ReportVariable() const { return Texts().reportVariable; }
    void SetReportVariable(const QString& value) { SetText(&TTexts::reportVariable, value); }
    const QString& Value() const { return Texts().value; }
    void SetValue(const QString& value) { SetText(&TTexts::value, value); }
    const QString& ValuesSeparator() const { return Texts().valuesSeparator; }
    void SetValuesSeparator(const QString& value) { SetText(&TTexts::valuesSeparator, value); }
    const QString& TabCaption() const { return Texts().tabCaption; }
    void SetTabCaption(const QString& value) { SetText(&TTexts::tabCaption, value); }

private:
    // Most views have no link: the texts are made when one is first given a
    // value other than its default, and until then every view shares the
    // defaults.
    struct TTexts {
        QString detailReport;
        QString detailPage;
        QString expression;
        QString reportVariable;
        QString value;
        QString valuesSeparator = QStringLiteral(";");
        QString tabCaption;
    };
    static const TTexts& DefaultTexts();
    const TTexts& Texts() const { return texts_ != nullptr ? *texts_ : DefaultTexts(); }
    void SetText(QString TTexts::*field, const QString& value);

    TfrxHyperlinkKind kind_ = TfrxHyperlinkKind::hkURL;
    std::unique_ptr<TTexts> texts_;
};

} // namespace vizadivive
