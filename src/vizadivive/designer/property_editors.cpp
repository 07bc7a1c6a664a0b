/*
 * Converts property values between inspector text and the typed value stored in the selected
 * objects. Targets are added first; reads then use the first target, while the Apply methods write
 * to those targets whose property has a setter. Subclasses parse and format one kind of value, and
 * those with fixed choices fill values_, which Edit steps through. SetValue parses before it
 * applies, so text that fails to parse changes no target.
 */
#include "vizadivive/designer/property_editors.h"

#include "platform/exceptions.h"
#include "platform/formatting.h"
#include "platform/typeinfo.h"
#include "vizadivive/model/designer_base.h"
#include "vizadivive/model/resources.h"

namespace vizadivive {

// A name's position is the stored number: mrNone is 0, mrOk is 1, mrYesToAll is 14. Inserting or
// reordering names would change what TfrxModalResultProperty reads and writes.
const QStringList& frxModalResultNames()
{
    static const QStringList names = {
        QStringLiteral("mrNone"),     QStringLiteral("mrOk"),     QStringLiteral("mrCancel"),
        QStringLiteral("mrAbort"),    QStringLiteral("mrRetry"),  QStringLiteral("mrIgnore"),
        QStringLiteral("mrYes"),      QStringLiteral("mrNo"),     QStringLiteral("mrClose"),
        QStringLiteral("mrHelp"),     QStringLiteral("mrTryAgain"), QStringLiteral("mrContinue"),
        QStringLiteral("mrAll"),      QStringLiteral("mrNoToAll"), QStringLiteral("mrYesToAll"),
    };
    return names;
}

TfrxPropertyEditor::TfrxPropertyEditor(TfrxCustomDesigner* designer) : designer_(designer) {}

TfrxPropertyEditor::~TfrxPropertyEditor() = default;

void TfrxPropertyEditor::AddTarget(platform::TObject* object, const platform::TPropInfo* property)
{
    targets_.push_back({object, property});
}

platform::TObject* TfrxPropertyEditor::Component() const
{
    return targets_.empty() ? nullptr : targets_.front().object;
}

const platform::TPropInfo* TfrxPropertyEditor::PropInfo() const
{
    return targets_.empty() ? nullptr : targets_.front().property;
}

QString TfrxPropertyEditor::GetName() const
{
    return PropInfo() ? PropInfo()->Name() : QString();
}

// Overrides call this before appending, so the list starts empty and its sort mode is set before
// the names arrive.
void TfrxPropertyEditor::GetValues()
{
    values_.Clear();
    values_.SetSorted((GetAttributes() & paSortList) != 0);
}

// Steps to the next choice and wraps: with False and True, True at index 1 leads back to index 0.
// A current value missing from the list also leads to index 0. Returns false, writing nothing,
// when there are no choices.
bool TfrxPropertyEditor::Edit()
{
    GetValues();
    if (values_.Count() == 0)
        return false;
    const int current = values_.IndexOf(GetValue());
    const int next = current < 0 || current == values_.Count() - 1 ? 0 : current + 1;
    SetValue(values_.Strings(next));
    return true;
}

void TfrxPropertyEditor::RaiseInvalidValue()
{
    throw platform::Exception(frxResources().Get(QStringLiteral("prInvProp")));
}

// Needs at least one target, because Component and PropInfo are null without one. GetFirstFloat
// and GetFirstStr share this precondition.
qint64 TfrxPropertyEditor::GetFirstOrd() const
{
    return PropInfo()->GetOrd(*Component());
}

double TfrxPropertyEditor::GetFirstFloat() const
{
    return PropInfo()->GetFloat(*Component());
}

QString TfrxPropertyEditor::GetFirstStr() const
{
    return PropInfo()->GetStr(*Component());
}

void TfrxPropertyEditor::ApplyOrd(qint64 value)
{
    const bool bracket = designer_ && !targets_.empty();
    if (bracket)
        designer_->DisableInspectorUpdate();
    for (size_t i = 0; i < targets_.size(); ++i) {
        // Updates are enabled again before the last write, not after it: with three targets, two
        // are written with updates off and the third with them on.
        if (bracket && i + 1 == targets_.size())
            designer_->EnableInspectorUpdate();
        if (targets_[i].property->HasSetter())
            targets_[i].property->SetOrd(*targets_[i].object, value);
    }
}

void TfrxPropertyEditor::ApplyFloat(double value)
{
    for (const Target& target : targets_)
        if (target.property->HasSetter())
            target.property->SetFloat(*target.object, value);
}

void TfrxPropertyEditor::ApplyStr(const QString& value)
{
    for (const Target& target : targets_)
        if (target.property->HasSetter())
            target.property->SetStr(*target.object, value);
}

QString TfrxIntegerProperty::GetValue() const
{
    return QString::number(GetFirstOrd());
}

void TfrxIntegerProperty::SetValue(const QString& value)
{
    ApplyOrd(platform::StrToInt64(value));
}

QString TfrxFloatProperty::GetValue() const
{
    return platform::FloatToStr(GetFirstFloat());
}

void TfrxFloatProperty::SetValue(const QString& value)
{
    // Dot and comma both count as the decimal mark. Where the configured separator is a comma, 1.5
    // becomes 1,5 before parsing.
    const QChar separator = platform::FormatSettings().DecimalSeparator;
    QString text = value;
    text.replace(QLatin1Char('.'), separator).replace(QLatin1Char(','), separator);
    ApplyFloat(platform::StrToFloat(text.trimmed()));
}

QString TfrxCharProperty::GetValue() const
{
    const qint64 code = GetFirstOrd();
    // Codes outside 33 to 255 are written as numbers, which keeps space and control characters
    // readable: 65 gives A, 32 gives #32.
    if (code >= 33 && code <= 255)
        return QString(QChar(char16_t(code)));
    return QStringLiteral("#%1").arg(code);
}

// Empty text stores 0. The length test precedes the # test, so a lone # is stored as character 35,
// while #32 is parsed as code 32.
void TfrxCharProperty::SetValue(const QString& value)
{
    if (value.isEmpty())
        ApplyOrd(0);
    else if (value.size() == 1)
        ApplyOrd(value.at(0).unicode());
    else if (value.at(0) != QLatin1Char('#'))
        RaiseInvalidValue();
    else
        ApplyOrd(platform::StrToInt(value.mid(1, 255)));
}

QString TfrxStringProperty::GetValue() const
{
    return GetFirstStr();
}

void TfrxStringProperty::SetValue(const QString& value)
{
    ApplyStr(value);
}

QString TfrxEnumProperty::GetValue() const
{
    return PropInfo()->PropType().EnumName(GetFirstOrd());
}

void TfrxEnumProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const QString& name : PropInfo()->PropType().Identifiers())
        AppendValue(name);
}

void TfrxEnumProperty::SetValue(const QString& value)
{
    const int ordinal = PropInfo()->PropType().EnumValue(value);
    if (ordinal < 0)
        RaiseInvalidValue();
    ApplyOrd(ordinal);
}

// Lists the members whose bit is set among the low 32: a value of 5 yields elements 0 and 2.
// Without element type information it shows the bit numbers, [0,2].
QString TfrxSetProperty::GetValue() const
{
    const qint64 bits = GetFirstOrd();
    const platform::TTypeInfo* element = PropInfo()->PropType().CompType();
    QStringList members;
    for (int i = 0; i < 32; ++i)
        if (bits & (qint64(1) << i))
            members << (element ? element->EnumName(i) : QString::number(i));
    return QLatin1Char('[') + members.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString TfrxSetElementProperty::GetName() const
{
    const platform::TTypeInfo* element = PropInfo()->PropType().CompType();
    return element ? element->EnumName(element_) : QString::number(element_);
}

QString TfrxSetElementProperty::GetValue() const
{
    const bool present = element_ < 32 && (GetFirstOrd() & (qint64(1) << element_));
    return present ? QStringLiteral("True") : QStringLiteral("False");
}

void TfrxSetElementProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    AppendValue(QStringLiteral("False"));
    AppendValue(QStringLiteral("True"));
}

void TfrxSetElementProperty::SetValue(const QString& value)
{
    const bool set = value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (!set && value.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0)
        RaiseInvalidValue();
    // Elements past the 32-bit mask cannot be stored, and GetValue shows them as False. The text
    // was checked above, so a bad value still raises.
    if (element_ >= 32)
        return;
    const qint64 bit = qint64(1) << element_;
    const qint64 bits = GetFirstOrd();
    // With bits at 5 and element 1, True gives 5 | 2 = 7, and False on 7 gives 5 again.
    ApplyOrd(set ? bits | bit : bits & ~bit);
}

QString TfrxModalResultProperty::GetValue() const
{
    const qint64 value = GetFirstOrd();
    if (value >= 0 && value < frxModalResultNames().size())
        return frxModalResultNames().at(int(value));
    return QString::number(value);
}

void TfrxModalResultProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const QString& name : frxModalResultNames())
        AppendValue(name);
}

// Names are tried first, ignoring case, and the rest goes to the integer parser: mrok stores 1, 20
// stores 20. Empty text becomes 0, the value of mrNone.
void TfrxModalResultProperty::SetValue(const QString& value)
{
    const QString text = value.isEmpty() ? QStringLiteral("0") : value;
    const QStringList& names = frxModalResultNames();
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(text, Qt::CaseInsensitive) == 0) {
            ApplyOrd(i);
            return;
        }
    TfrxIntegerProperty::SetValue(text);
}

// Zero means no date and is shown as empty text; SetValue maps empty text back to 0 without
// parsing. The date and time editors below do the same.
QString TfrxDateTimeProperty::GetValue() const
{
    const double value = GetFirstFloat();
    return value == 0 ? QString() : platform::DateTimeToStr(value);
}

void TfrxDateTimeProperty::SetValue(const QString& value)
{
    ApplyFloat(value.isEmpty() ? 0 : platform::StrToDateTime(value));
}

QString TfrxDateProperty::GetValue() const
{
    const double value = GetFirstFloat();
    return value == 0 ? QString() : platform::DateToStr(value);
}

void TfrxDateProperty::SetValue(const QString& value)
{
    ApplyFloat(value.isEmpty() ? 0 : platform::StrToDate(value));
}

QString TfrxTimeProperty::GetValue() const
{
    const double value = GetFirstFloat();
    return value == 0 ? QString() : platform::TimeToStr(value);
}

void TfrxTimeProperty::SetValue(const QString& value)
{
    ApplyFloat(value.isEmpty() ? 0 : platform::StrToTime(value));
}

} // namespace vizadivive
