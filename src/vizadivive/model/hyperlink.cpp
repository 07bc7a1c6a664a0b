/*
 * Describes a hyperlink's properties to the runtime type system, copies links, writes the
 * differences between two links as XML attributes, and passes a link's value to report variables.
 * All of these work on the same plain fields, so a new field has to be added to the property
 * table, Assign and, if prepared pages need it, Diff. AssignVariables only reads the link and
 * changes the variables it is given.
 */
#include "vizadivive/model/hyperlink.h"

#include "vizadivive/model/diff_attributes.h"
#include "vizadivive/model/utils.h"
#include "vizadivive/model/variables.h"
#include "vizadivive/model/xml_document.h"

namespace vizadivive {

const platform::TTypeInfo& TypeInfoTfrxHyperlinkKind()
{
    // The names stand in the order of the TfrxHyperlinkKind enumerators. Diff writes the kind as
    // its number, hkDetailReport as 3, so reordering the enumerators would change the meaning of
    // links already written.
    static const auto info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TfrxHyperlinkKind"),
                                         {QStringLiteral("hkURL"), QStringLiteral("hkAnchor"),
                                          QStringLiteral("hkPageNumber"), QStringLiteral("hkDetailReport"),
                                          QStringLiteral("hkDetailPage"), QStringLiteral("hkCustom")});
    return info;
}

const platform::TClassInfo& TfrxHyperlink::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxHyperlink>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TfrxHyperlink"), platform::TPersistent::StaticClassInfo(),
        {
            P::Enum("Kind", TypeInfoTfrxHyperlinkKind(), &TfrxHyperlink::Kind, &TfrxHyperlink::SetKind)
                .Default(qint64(TfrxHyperlinkKind::hkURL)),
            P::String("DetailReport", &TfrxHyperlink::DetailReport, &TfrxHyperlink::SetDetailReport),
            P::String("DetailPage", &TfrxHyperlink::DetailPage, &TfrxHyperlink::SetDetailPage),
            P::String("Expression", &TfrxHyperlink::Expression, &TfrxHyperlink::SetExpression),
            P::String("ReportVariable", &TfrxHyperlink::ReportVariable, &TfrxHyperlink::SetReportVariable),
            P::String("Value", &TfrxHyperlink::Value, &TfrxHyperlink::SetValue),
            P::String("ValuesSeparator", &TfrxHyperlink::ValuesSeparator, &TfrxHyperlink::SetValuesSeparator)
                .Stored([](const platform::TObject& o) {
                    // The field starts as ";", so only another separator counts as stored. An
                    // empty one differs too and is therefore kept.
                    return static_cast<const TfrxHyperlink&>(o).ValuesSeparator() != QLatin1String(";");
                }),
            P::String("TabCaption", &TfrxHyperlink::TabCaption, &TfrxHyperlink::SetTabCaption),
        });
    return info;
}

void TfrxHyperlink::Assign(const platform::TPersistent* source)
{
    // A null source or one of another class fails the cast and leaves this link unchanged.
    if (auto* s = dynamic_cast<const TfrxHyperlink*>(source)) {
        kind_ = s->kind_;
        detailReport_ = s->detailReport_;
        detailPage_ = s->detailPage_;
        expression_ = s->expression_;
        reportVariable_ = s->reportVariable_;
        value_ = s->value_;
        valuesSeparator_ = s->valuesSeparator_;
        tabCaption_ = s->tabCaption_;
    }
}

QString TfrxHyperlink::Diff(const TfrxHyperlink& link, const QString& add) const
{
    QString out;
    if (kind_ != link.kind_)
        out += frxDiffAttribute(add, "Kind", QString::number(int(kind_)));
    const auto text = [&](const char* name, const QString& mine, const QString& theirs) {
        // Compares with the other link rather than with empty, so a text cleared here but set
        // there is still written, as an empty value.
        if (mine != theirs)
            out += frxDiffAttribute(add, name, frxEscapeXMLText(mine));
    };
    text("DetailReport", detailReport_, link.detailReport_);
    text("DetailPage", detailPage_, link.detailPage_);
    text("ReportVariable", reportVariable_, link.reportVariable_);
    text("TabCaption", tabCaption_, link.tabCaption_);
    text("Value", value_, link.value_);
    text("ValuesSeparator", valuesSeparator_, link.valuesSeparator_);
    return out;
}

void TfrxHyperlink::AssignVariables(TfrxVariables& variables) const
{
    const auto assign = [&variables](const QString& name, const QString& value) {
        // SetVariable appends an entry that is missing, so this test is what keeps unknown names
        // from being created.
        if (variables.IndexOf(name) >= 0)
            variables.SetVariable(name, platform::Variant(value));
    };
    // With a single name the value is passed on whole, even if it contains the separator: name A
    // with value "1;2" gets "1;2".
    if (valuesSeparator_.isEmpty() || !reportVariable_.contains(valuesSeparator_)) {
        assign(reportVariable_, value_);
        return;
    }
    const QChar separator = valuesSeparator_.at(0);
    QStringList names;
    QStringList values;
    frxSplitBySeparator(names, reportVariable_, separator);
    frxSplitBySeparator(values, value_, separator);
    // Carries the last value forward. Names "A;B;C" with values "1;2" give A=1, B=2 and C=2; if
    // the split yields no values, every name gets the whole text.
    QString current = value_;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i < values.size())
            current = values.at(i);
        assign(names.at(i), current);
    }
}

} // namespace vizadivive
