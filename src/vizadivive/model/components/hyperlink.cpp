/*
 * Keeps a hyperlink's kind and texts, describes them for templates, writes differences as
 * attributes and passes the link's values to report variables. The texts sit in a separately
 * allocated block that exists only once a text has differed from its default, so a missing block
 * stands for default texts. SetText and Assign maintain that block, while Diff and AssignVariables
 * read through Texts().
 */
#include "vizadivive/model/components/hyperlink.h"

#include "vizadivive/model/xml/diff_attributes.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/model/xml/xml_document.h"

namespace vizadivive {

const platform::TTypeInfo& TypeInfoTfrxHyperlinkKind()
{
    // Diff writes the kind as its number, so the names must stay in the order of the enumerators.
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
                    // Only a separator other than the semicolon is stored, so a link read without
                    // this attribute has to start with a semicolon.
                    return static_cast<const TfrxHyperlink&>(o).ValuesSeparator() != QLatin1String(";");
                }),
            P::String("TabCaption", &TfrxHyperlink::TabCaption, &TfrxHyperlink::SetTabCaption),
        });
    return info;
}

const TfrxHyperlink::TTexts& TfrxHyperlink::DefaultTexts()
{
    // One shared constant instance, created on first use, supplies the defaults SetText compares
    // with.
    static const TTexts texts;
    return texts;
}

void TfrxHyperlink::SetText(QString TTexts::*field, const QString& value)
{
    // Setting a default text on a link without a block allocates nothing. Once the block exists,
    // every value is stored, defaults included.
    if (texts_ == nullptr) {
        if (value == DefaultTexts().*field)
            return;
        texts_ = std::make_unique<TTexts>();
    }
    (*texts_).*field = value;
}

void TfrxHyperlink::Assign(const platform::TPersistent* source)
{
    if (auto* s = dynamic_cast<const TfrxHyperlink*>(source)) {
        kind_ = s->kind_;
        // The block is copied, not shared, and an existing one is reused. The pointers can only be
        // equal when a link is assigned to itself, where there is nothing to copy.
        if (s->texts_ == nullptr)
            texts_.reset();
        else if (texts_ == nullptr)
            texts_ = std::make_unique<TTexts>(*s->texts_);
        else if (texts_ != s->texts_)
            *texts_ = *s->texts_;
    }
}

QString TfrxHyperlink::Diff(const TfrxHyperlink& link, const QString& add) const
{
    QString out;
    if (kind_ != link.kind_)
        out += frxDiffAttribute(add, "Kind", QString::number(int(kind_)));
    // The raw texts are compared and only the written one is escaped, so that quotes or angle
    // brackets can't break the attribute.
    const auto text = [&](const char* name, const QString& mine, const QString& theirs) {
        if (mine != theirs)
            out += frxDiffAttribute(add, name, frxEscapeXMLText(mine));
    };
    const TTexts& mine = Texts();
    const TTexts& theirs = link.Texts();
    text("DetailReport", mine.detailReport, theirs.detailReport);
    text("DetailPage", mine.detailPage, theirs.detailPage);
    text("ReportVariable", mine.reportVariable, theirs.reportVariable);
    text("TabCaption", mine.tabCaption, theirs.tabCaption);
    text("Value", mine.value, theirs.value);
    text("ValuesSeparator", mine.valuesSeparator, theirs.valuesSeparator);
    return out;
}

void TfrxHyperlink::AssignVariables(TfrxVariables& variables) const
{
    const auto assign = [&variables](const QString& name, const QString& value) {
        // Only variables that already exist are set; an unknown name is skipped and not created.
        if (variables.IndexOf(name) >= 0)
            variables.SetVariable(name, platform::Variant(value));
    };
    const TTexts& t = Texts();
    // With a single name the value is passed whole, even if it contains the separator: "A" and
    // "1;2" set A to "1;2". The empty check also protects the at(0) below.
    if (t.valuesSeparator.isEmpty() || !t.reportVariable.contains(t.valuesSeparator)) {
        assign(t.reportVariable, t.value);
        return;
    }
    const QChar separator = t.valuesSeparator.at(0);
    QStringList names;
    QStringList values;
    frxSplitBySeparator(names, t.reportVariable, separator);
    frxSplitBySeparator(values, t.value, separator);
    // The last value is carried on when there are fewer values than names: "A;B;C" with "1;2"
    // gives A = 1, B = 2 and C = 2. Surplus values are ignored.
    QString current = t.value;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i < values.size())
            current = values.at(i);
        assign(names.at(i), current);
    }
}

} // namespace vizadivive
