/*
 * Reads and writes the published properties of one or more objects as text and builds the list of
 * editors that stands for a whole selection. An editor keeps targets, pairs of object and
 * property; the first target supplies the value shown, and a write goes through the Apply methods
 * to each target that has a setter. TfrxPropertyList::SetComponent makes the list for one object,
 * asking the registry for an editor and falling back on the property's kind. frxBuildPropertyList
 * makes such a list for the first object, then for each further one drops what is not shared and
 * adds its targets to the editors that stay. The standard editors must be registered before lists
 * are built, or colours, fonts and dates get the plain editor of their kind.
 */
#include "vizadivive/designer/inspector/property_editors.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/font.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/ident_tables.h"
#include "platform/runtime/names.h"
#include "platform/widgets/shortcuts.h"
#include "platform/runtime/typeinfo.h"
#include "vizadivive/designer/window/designer_prompts.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/interfaces/design_registries.h"
#include "vizadivive/model/interfaces/designer_base.h"
#include "vizadivive/model/texts/resources.h"

#include <QFontDatabase>
#include <QHash>
#include <algorithm>
#include <unordered_map>

namespace vizadivive {

// The position in the list is the number stored: TfrxModalResultProperty reads a value as an index
// here and writes the index of a name back. Inserting or reordering names would change what
// existing values mean.
const QStringList& frxModalResultNames()
{
    static const QStringList names = {
        QStringLiteral("mrNone"),  QStringLiteral("mrOk"),       QStringLiteral("mrCancel"),
        QStringLiteral("mrAbort"), QStringLiteral("mrRetry"),    QStringLiteral("mrIgnore"),
        QStringLiteral("mrYes"),   QStringLiteral("mrNo"),       QStringLiteral("mrClose"),
        QStringLiteral("mrHelp"),  QStringLiteral("mrTryAgain"), QStringLiteral("mrContinue"),
        QStringLiteral("mrAll"),   QStringLiteral("mrNoToAll"),  QStringLiteral("mrYesToAll"),
    };
    return names;
}

TfrxPropertyEditor::TfrxPropertyEditor(TfrxCustomDesigner* designer) : designer_(designer) {}

TfrxPropertyEditor::~TfrxPropertyEditor() = default;

void TfrxPropertyEditor::AddTarget(platform::TObject* object, const platform::TPropInfo* property)
{
    targets_.push_back({object, property});
}

// The other editor's targets go behind the ones already here, so the first target, and with it the
// value shown, stays the same after a merge.
void TfrxPropertyEditor::AddTargetsOf(const TfrxPropertyEditor& other)
{
    targets_.insert(targets_.end(), other.targets_.begin(), other.targets_.end());
}

// Null while the editor has no target. The GetFirst methods dereference it unchecked, so an editor
// needs a target before its value is read.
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

// The overrides call this before they append their names, so a second call starts from an empty
// list and the sort flag is set before the first name goes in.
void TfrxPropertyEditor::GetValues()
{
    values_.Clear();
    values_.SetSorted((GetAttributes() & paSortList) != 0);
}

// Steps to the next value of the list and wraps round at its end. With the values False and True,
// a current True is at index 1, the last one, so index 0, False, is written. A value that is not
// in the list also leads to the first entry, and an empty list reports false with nothing written.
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

// The text starts itemHeight_ + 4 pixels in, which leaves room for a sample that an override draws
// on the left. The pen is left gray for the outline of that sample.
void TfrxPropertyEditor::OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect)
{
    canvas.FillRect(rect);
    canvas.TextOut(rect.Left + itemHeight_ + 4, rect.Top + 1, values_.Strings(index));
    canvas.Pen()->SetColor(platform::clGray);
}

// Leaves the pen gray after the text, as TfrxColorProperty outlines its colour sample with the pen
// it finds here.
void TfrxPropertyEditor::OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect)
{
    canvas.TextOut(rect.Left + itemHeight_ - 2, rect.Top, GetValue());
    canvas.Pen()->SetColor(platform::clGray);
}

// Does not return. Callers such as TfrxEnumProperty::SetValue go straight on to their write after
// this call and rely on the throw to keep a bad value out.
void TfrxPropertyEditor::RaiseInvalidValue()
{
    throw platform::Exception(frxResources().Get(QStringLiteral("prInvProp")));
}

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

// Holds the inspector's updates back during a write to several targets and lets them through again
// just before the last one, so that its write can still refresh the inspector. With three targets
// the order is disable, write, write, enable, write. Targets without a setter are passed over, but
// the enabling does not depend on the last one having a setter. Without a designer the writes run
// with no bracket.
void TfrxPropertyEditor::ApplyBracketed(const std::function<void(const Target&)>& write)
{
    const bool bracket = designer_ && !targets_.empty();
    if (bracket)
        designer_->DisableInspectorUpdate();
    for (size_t i = 0; i < targets_.size(); ++i) {
        if (bracket && i + 1 == targets_.size())
            designer_->EnableInspectorUpdate();
        if (targets_[i].property->HasSetter()) {
            write(targets_[i]);
            // Counted after the write has returned, so a write that throws adds nothing.
            ++writeCount_;
        }
    }
}

void TfrxPropertyEditor::ApplyOrd(qint64 value)
{
    ApplyBracketed([value](const Target& t) { t.property->SetOrd(*t.object, value); });
}

// Writes straight to the targets without holding the inspector's updates back, unlike ApplyOrd and
// ApplyObject; ApplyStr does the same.
void TfrxPropertyEditor::ApplyFloat(double value)
{
    for (const Target& target : targets_)
        if (target.property->HasSetter()) {
            target.property->SetFloat(*target.object, value);
            ++writeCount_;
        }
}

void TfrxPropertyEditor::ApplyStr(const QString& value)
{
    for (const Target& target : targets_)
        if (target.property->HasSetter()) {
            target.property->SetStr(*target.object, value);
            ++writeCount_;
        }
}

void TfrxPropertyEditor::ApplyObject(platform::TObject* value)
{
    ApplyBracketed([value](const Target& t) { t.property->SetObject(*t.object, value); });
}

QString TfrxIntegerProperty::GetValue() const
{
    return QString::number(GetFirstOrd());
}

// The text is parsed once, before the first write, so all targets get the same number.
void TfrxIntegerProperty::SetValue(const QString& value)
{
    ApplyOrd(platform::StrToInt64(value));
}

QString TfrxFloatProperty::GetValue() const
{
    return platform::FloatToStr(GetFirstFloat());
}

// Takes both the point and the comma as the decimal separator, whatever the format settings say. A
// separator between thousands is therefore not understood: "1,234" is read as one and a bit, not
// as a thousand.
void TfrxFloatProperty::SetValue(const QString& value)
{
    const QChar separator = platform::FormatSettings().DecimalSeparator;
    QString text = value;
    text.replace(QLatin1Char('.'), separator).replace(QLatin1Char(','), separator);
    ApplyFloat(platform::StrToFloat(text.trimmed()));
}

// Codes from 33 to 255 show as the character itself, others as a number after a hash sign, so that
// a space (32) appears as "#32" and can be told from an empty value.
QString TfrxCharProperty::GetValue() const
{
    const qint64 code = GetFirstOrd();
    if (code >= 33 && code <= 255)
        return QString(QChar(char16_t(code)));
    return QStringLiteral("#%1").arg(code);
}

// Reverses GetValue. Empty text stores 0, and a single character stores its own code, so "7" gives
// 55 and a lone "#" gives 35. Longer text must start with the hash sign: "#32" stores 32, while
// "ab" raises.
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

// A negative ordinal means that the type has no such name; the throw comes before any target is
// written.
void TfrxEnumProperty::SetValue(const QString& value)
{
    const int ordinal = PropInfo()->PropType().EnumValue(value);
    if (ordinal < 0)
        RaiseInvalidValue();
    ApplyOrd(ordinal);
}

QString TfrxSetProperty::GetValue() const
{
    return platform::SetToString(PropInfo()->PropType(), GetFirstOrd());
}

// All elements of a set share one property, so the name comes from the element type. Without one,
// the element's number stands in.
QString TfrxSetElementProperty::GetName() const
{
    const platform::TTypeInfo* element = PropInfo()->PropType().CompType();
    return element ? element->EnumName(element_) : QString::number(element_);
}

// Tests one bit of the first target's set. The range test comes first and keeps the shift within
// 32 bits; an element from 32 upwards reads as False.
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

// Accepts True and False in any letter case and raises on other text, also for an element that has
// no bit to write.
void TfrxSetElementProperty::SetValue(const QString& value)
{
    const bool set = value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (!set && value.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0)
        RaiseInvalidValue();
    // Matches GetValue, which reads these elements as False whatever the set holds.
    if (element_ >= 32)
        return;
    const qint64 bit = qint64(1) << element_;
    // The new set is made from the first target's bits and written whole, so the other targets
    // take over its remaining elements too. With bits 5 (elements 0 and 2), setting element 1
    // gives 5 | 2 = 7, and clearing element 0 gives 5 & ~1 = 4.
    const qint64 bits = GetFirstOrd();
    ApplyOrd(set ? bits | bit : bits & ~bit);
}

// Shows the name of the declared type in brackets, not the class of the object the property holds
// at the moment.
QString TfrxClassProperty::GetValue() const
{
    return QLatin1Char('(') + PropInfo()->PropType().Name() + QLatin1Char(')');
}

// A property that holds nothing, or something that is not a component, shows as empty text, the
// same text SetValue takes for clearing the reference.
QString TfrxComponentProperty::GetValue() const
{
    const auto* value = dynamic_cast<const platform::TComponent*>(PropInfo()->GetObject(*Component()));
    return value ? value->Name() : QString();
}

// Offers the objects the property could refer to. The search starts at the page when the edited
// object is a report component on one, else at the edited object itself. Only the first target
// decides this, also for a larger selection.
void TfrxComponentProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    auto* edited = dynamic_cast<TfrxComponent*>(Component());
    if (!edited)
        return;
    TfrxComponent* root = edited;
    if (dynamic_cast<TfrxReportComponent*>(edited) && edited->Page())
        root = edited->Page();
    // Without a declared class the type filter is off and all objects found are offered, except
    // the edited one.
    const platform::TClassInfo* declared = PropInfo()->PropType().ClassType();
    for (TfrxComponent* object : root->AllObjects())
        if (object != edited && (!declared || object->InheritsFrom(*declared)))
            AppendValue(object->Name());
}

// Empty text clears the reference. A name is looked up through the report, not in the list
// GetValues made, so typed text is not bound to the names offered there. An object of the wrong
// class is refused like an unknown name, before anything is written.
void TfrxComponentProperty::SetValue(const QString& value)
{
    if (value.isEmpty()) {
        ApplyObject(nullptr);
        return;
    }
    auto* edited = dynamic_cast<TfrxComponent*>(Component());
    TfrxComponent* report = edited ? edited->Report() : nullptr;
    TfrxComponent* found = report ? report->FindObject(value) : nullptr;
    const platform::TClassInfo* declared = PropInfo()->PropType().ClassType();
    if (!found || (declared && !found->InheritsFrom(*declared)))
        RaiseInvalidValue();
    ApplyObject(found);
}

// The prompt starts with the first target's colour and changes the local copy; when it is declined
// nothing is written and false is returned.
bool TfrxColorProperty::Edit()
{
    platform::TColor color = platform::TColor(GetFirstOrd());
    if (!frxDesignerPrompts().ChooseColor(color))
        return false;
    ApplyOrd(color);
    return true;
}

QString TfrxColorProperty::GetValue() const
{
    return platform::ColorToString(platform::TColor(GetFirstOrd()));
}

void TfrxColorProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const platform::TColorName& entry : platform::ColorNames())
        AppendValue(QLatin1String(entry.Name));
}

void TfrxColorProperty::SetValue(const QString& value)
{
    ApplyOrd(platform::StringToColor(value));
}

// The text is drawn first, since the inherited method leaves the gray pen that outlines the
// square. The square's sides are the row height less 5: a row from 20 to 36 is 16 high, and the
// square runs from 21 to 32, 11 pixels each way.
void TfrxColorProperty::OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect)
{
    TfrxIntegerProperty::OnDrawItem(canvas, rect);
    canvas.Brush()->SetColor(platform::TColor(GetFirstOrd()));
    canvas.Rectangle(rect.Left, rect.Top + 1, rect.Left + rect.Height() - 5, rect.Bottom - 4);
}

// The sample is inset by 2 pixels on each side, so an entry 16 high gets a square of 12. The
// inherited method has already drawn the text further right and set the pen.
void TfrxColorProperty::OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect)
{
    TfrxIntegerProperty::OnDrawLBItem(canvas, index, rect);
    canvas.Brush()->SetColor(platform::StringToColor(values_.Strings(index)));
    canvas.Rectangle(rect.Left + 2, rect.Top + 2, rect.Left + rect.Height() - 2, rect.Bottom - 2);
}

// The dialog works on its own font, filled from the first target's, so cancelling leaves the
// objects untouched. On acceptance the dialog's font is handed to the targets; the dialog is local
// to this method, so a setter must not count on it living on.
bool TfrxFontProperty::Edit()
{
    auto* current = dynamic_cast<platform::TFont*>(PropInfo()->GetObject(*Component()));
    platform::TFontDialog dialog(nullptr);
    if (current)
        dialog.Font()->Assign(current);
    dialog.SetDevice(platform::fdBoth);
    dialog.SetOptions(1u << platform::fdForceFontExist);
    if (!dialog.Execute())
        return false;
    ApplyObject(dialog.Font());
    return true;
}

// The families are asked for anew at each call, so fonts that Qt has come to know in the meantime
// appear too.
void TfrxFontNameProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const QString& family : QFontDatabase::families())
        AppendValue(family);
}

// A charset without a known name shows as its number, a form SetValue reads back.
QString TfrxFontCharsetProperty::GetValue() const
{
    QString ident;
    const qint64 value = GetFirstOrd();
    return platform::CharsetToIdent(int(value), ident) ? ident : QString::number(value);
}

void TfrxFontCharsetProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const platform::TIdentMapEntry& entry : platform::CharsetNames())
        AppendValue(QLatin1String(entry.Name));
}

// Names are tried first; other text goes to the integer editor as a number.
void TfrxFontCharsetProperty::SetValue(const QString& value)
{
    int charset = 0;
    if (platform::IdentToCharset(value, charset))
        ApplyOrd(charset);
    else
        TfrxIntegerProperty::SetValue(value);
}

QString TfrxShortCutProperty::GetValue() const
{
    const auto value = platform::TShortCut(GetFirstOrd());
    return value == 0 ? platform::NoShortCutText() : platform::ShortCutToText(value);
}

// Appends 109 entries: the text for none, 52 for the letters with Ctrl and Ctrl+Alt, 48 for twelve
// function keys with four modifier choices, 6 for Insert and Delete, and 2 for Backspace. Other
// shortcuts can still be typed, as SetValue does not look into this list.
void TfrxShortCutProperty::GetValues()
{
    using namespace platform;
    TfrxPropertyEditor::GetValues();
    AppendValue(NoShortCutText());
    for (TShortCut modifiers : {scCtrl, TShortCut(scCtrl | scAlt)})
        for (int key = 'A'; key <= 'Z'; ++key)
            AppendValue(ShortCutToText(ShortCut(key, modifiers)));
    for (TShortCut modifiers : {TShortCut(0), scCtrl, scShift, TShortCut(scShift | scCtrl)})
        for (int key = VK_F1; key < VK_F1 + 12; ++key)
            AppendValue(ShortCutToText(ShortCut(key, modifiers)));
    for (int key : {VK_INSERT, VK_DELETE})
        for (TShortCut modifiers : {TShortCut(0), scShift, scCtrl})
            AppendValue(ShortCutToText(ShortCut(key, modifiers)));
    for (TShortCut modifiers : {scAlt, TShortCut(scShift | scAlt)})
        AppendValue(ShortCutToText(ShortCut(VK_BACK, modifiers)));
}

// Clearing has to be recognised before the parsing, because a parsed 0 counts as text that names
// no shortcut and raises.
void TfrxShortCutProperty::SetValue(const QString& value)
{
    if (value.isEmpty() || platform::SameName(value, platform::NoShortCutText())) {
        ApplyOrd(0);
        return;
    }
    const platform::TShortCut shortCut = platform::TextToShortCut(value);
    if (shortCut == 0)
        RaiseInvalidValue();
    ApplyOrd(shortCut);
}

// Falls back on the number for a cursor that has no name, and SetValue accepts either form.
QString TfrxCursorProperty::GetValue() const
{
    QString ident;
    const qint64 value = GetFirstOrd();
    return platform::CursorToIdent(int(value), ident) ? ident : QString::number(value);
}

void TfrxCursorProperty::GetValues()
{
    TfrxPropertyEditor::GetValues();
    for (const platform::TIdentMapEntry& entry : platform::CursorNames())
        AppendValue(QLatin1String(entry.Name));
}

// The integer editor takes over when the text is no cursor name, so numbers of cursors without a
// name can be entered.
void TfrxCursorProperty::SetValue(const QString& value)
{
    platform::TCursor cursor = 0;
    if (platform::IdentToCursor(value, cursor))
        ApplyOrd(cursor);
    else
        TfrxIntegerProperty::SetValue(value);
}

// Values 0 to 14 index the names, so 2 shows as mrCancel. The bounds are tested first, and a value
// outside them, such as 20, shows as its number.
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

// Names match in any letter case, and "MRCANCEL" stores 2. Empty text is turned into "0", which
// matches no name and so reaches the integer editor as a number, storing the same 0 as mrNone.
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

// A stored 0 stands for no value and shows as empty text; SetValue turns empty text back into 0.
// The date and the time editor keep the same rule.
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

// Empty text must not reach the parser, as it stands for 0 here.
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

namespace {

using EditorFactory = std::unique_ptr<TfrxPropertyEditor> (*)(TfrxCustomDesigner*);

// The address of each instantiation serves as the editor class in the registry and as the fallback
// in MakeEditor. frxRegisterStandardPropertyEditors also compares such an address to recognise its
// own entry.
template <class E>
std::unique_ptr<TfrxPropertyEditor> Create(TfrxCustomDesigner* designer)
{
    return std::make_unique<E>(designer);
}

// The registry's editor for the property, the default when it names none, or
// nothing when a registration hides the property.
std::unique_ptr<TfrxPropertyEditor> MakeEditor(platform::TObject& object, const platform::TPropInfo& property,
                                               EditorFactory fallback, TfrxCustomDesigner* designer)
{
    const TfrxPropertyEditorCollection& registry = frxPropertyEditors();
    const int index = registry.GetPropertyEditor(&property.PropType(), &object, property.Name());
    std::unique_ptr<TfrxPropertyEditor> editor;
    // No registration means the fallback, which may itself be null for a kind that has no default
    // editor. A registration without a class skips the fallback, and that is how a property gets
    // hidden.
    if (index < 0)
        editor = fallback ? fallback(designer) : nullptr;
    else if (const TfrxPropertyEditorClass editorClass = registry.GetPropertyEditorItem(index).EditorClass)
        editor = editorClass(designer);
    // The target is added here, as SameProperty and the shapes further down use PropInfo() of each
    // listed editor without a null test.
    if (editor)
        editor->AddTarget(&object, &property);
    return editor;
}

// Null means that properties of this kind are left out unless the registry names an editor for
// them.
EditorFactory DefaultEditor(const platform::TPropInfo& property)
{
    using K = platform::TTypeKind;
    switch (property.Kind()) {
    case K::tkInteger:
    case K::tkInt64: return &Create<TfrxIntegerProperty>;
    case K::tkChar:
    case K::tkWChar: return &Create<TfrxCharProperty>;
    case K::tkEnumeration: return &Create<TfrxEnumProperty>;
    case K::tkFloat: return &Create<TfrxFloatProperty>;
    case K::tkString:
    case K::tkLString:
    case K::tkWString:
    case K::tkUString: return &Create<TfrxStringProperty>;
    case K::tkSet: return &Create<TfrxSetProperty>;
    case K::tkClass: {
        const platform::TClassInfo* declared = property.PropType().ClassType();
        if (!declared)
            return nullptr;
        // Tested before TPersistent, so that a class passing both tests is edited as a reference
        // by name and not opened up into the properties of the other component.
        if (declared->InheritsFrom(platform::TComponent::StaticClassInfo()))
            return &Create<TfrxComponentProperty>;
        if (declared->InheritsFrom(platform::TPersistent::StaticClassInfo()))
            return &Create<TfrxClassProperty>;
        return nullptr;
    }
    default: return nullptr;
    }
}

// Tells whether two items can be edited as one. The same property record is enough for the first
// part; otherwise name, kind and type name must agree. If both items have a sub-list, the objects
// behind the sub-lists must also be of exactly the same class, since sub-lists are later merged by
// position. An item without a sub-list does not stand in the way.
bool SameProperty(const TfrxPropertyItem& a, const TfrxPropertyItem& b)
{
    const platform::TPropInfo* pa = a.Editor->PropInfo();
    const platform::TPropInfo* pb = b.Editor->PropInfo();
    if (pa != pb
        && (pa->Name() != pb->Name() || pa->Kind() != pb->Kind() || pa->PropType().Name() != pb->PropType().Name()))
        return false;
    const platform::TObject* sa = a.SubProperty ? a.SubProperty->Component() : nullptr;
    const platform::TObject* sb = b.SubProperty ? b.SubProperty->Component() : nullptr;
    return !sa || !sb || &sa->ClassInfo() == &sb->ClassInfo();
}

} // namespace

void frxRegisterStandardPropertyEditors()
{
    // The registry may have been freed and made anew since the last call.
    TfrxPropertyEditorCollection& r = frxPropertyEditors();
    // The name editor serves as the mark for the whole set: if it is found, all the registrations
    // below are skipped, which makes repeated calls harmless.
    for (int i = 0; i < r.Count(); ++i)
        if (r.GetPropertyEditorItem(i).EditorClass == &Create<TfrxNameProperty>)
            return;
    const platform::TClassInfo& font = platform::TFont::StaticClassInfo();
    r.Register(&platform::TypeInfoTComponentName(), nullptr, QStringLiteral("Name"), &Create<TfrxNameProperty>);
    r.Register(&platform::TypeInfoTColor(), nullptr, QString(), &Create<TfrxColorProperty>);
    r.Register(&font.TypeInfo(), nullptr, QString(), &Create<TfrxFontProperty>);
    // The font's Name and Charset are registered with class and property name, because their
    // types, string and integer, are also those of ordinary properties.
    r.Register(&platform::TypeInfoString(), &font, QStringLiteral("Name"), &Create<TfrxFontNameProperty>);
    r.Register(&platform::TypeInfoInteger(), &font, QStringLiteral("Charset"), &Create<TfrxFontCharsetProperty>);
    r.Register(&platform::TypeInfoTModalResult(), nullptr, QString(), &Create<TfrxModalResultProperty>);
    r.Register(&platform::TypeInfoTShortCut(), nullptr, QString(), &Create<TfrxShortCutProperty>);
    r.Register(&platform::TypeInfoTCursor(), nullptr, QString(), &Create<TfrxCursorProperty>);
    r.Register(&platform::TypeInfoTDateTime(), nullptr, QString(), &Create<TfrxDateTimeProperty>);
    r.Register(&platform::TypeInfoTDate(), nullptr, QString(), &Create<TfrxDateProperty>);
    r.Register(&platform::TypeInfoTTime(), nullptr, QString(), &Create<TfrxTimeProperty>);
}

TfrxPropertyList::TfrxPropertyList(TfrxCustomDesigner* designer, TfrxPropertyList* parent)
    : designer_(designer), parent_(parent)
{
}

TfrxPropertyList::~TfrxPropertyList() = default;

// The reference stays valid while further items are added, since the list holds pointers to items
// and not the items themselves. Removing the item ends it.
TfrxPropertyItem& TfrxPropertyList::Add()
{
    items_.push_back(std::make_unique<TfrxPropertyItem>());
    return *items_.back();
}

// Takes over the item and makes this list the parent of its sub-list, which may still point to the
// list the item was extracted from.
void TfrxPropertyList::Append(std::unique_ptr<TfrxPropertyItem> item)
{
    if (item->SubProperty)
        item->SubProperty->parent_ = this;
    items_.push_back(std::move(item));
}

// Hands the item to the caller. An index out of range throws before the list is changed. The
// parent of a sub-list is left as it was until Append sets it.
std::unique_ptr<TfrxPropertyItem> TfrxPropertyList::Extract(int index)
{
    auto item = std::move(items_.at(size_t(index)));
    items_.erase(items_.begin() + index);
    return item;
}

// The extracted item is not kept, so it is freed here together with its editor and sub-list.
void TfrxPropertyList::Delete(int index)
{
    Extract(index);
}

namespace {

// The properties the inspector lists for objects of the class, sorted by
// name: sorted once per class, not for each of thousands of objects selected.
const std::vector<const platform::TPropInfo*>& InspectedProperties(const platform::TClassInfo& cls)
{
    // Filled on first use of a class and kept for the life of the program, keyed by the address of
    // the class record.
    static QHash<const platform::TClassInfo*, std::vector<const platform::TPropInfo*>> sorted;
    auto found = sorted.find(&cls);
    if (found != sorted.end())
        return *found;
    std::vector<const platform::TPropInfo*> properties;
    for (const platform::TPropInfo* property : cls.Properties())
        if (property->Kind() != platform::TTypeKind::tkMethod && property->Kind() != platform::TTypeKind::tkUnknown)
            properties.push_back(property);
    // Reduce and MergeShared depend on this order for their speed, not for their result. Names
    // that differ only in letter case keep the order in which the class lists them.
    std::stable_sort(properties.begin(), properties.end(), [](const auto* a, const auto* b) {
        return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0;
    });
    return *sorted.insert(&cls, std::move(properties));
}

} // namespace

// Rebuilds the list for one object and frees the former items, so pointers to their editors end
// here. Null leaves the list empty. Class properties are followed into the objects they hold by
// calling this method on the sub-list, which ends at properties that hold nothing or whose object
// lists nothing.
void TfrxPropertyList::SetComponent(platform::TObject* component)
{
    component_ = component;
    items_.clear();
    if (!component)
        return;
    for (const platform::TPropInfo* property : InspectedProperties(component->ClassInfo())) {
        auto editor = MakeEditor(*component, *property, DefaultEditor(*property), designer_);
        if (!editor)
            continue;
        TfrxPropertyItem& item = Add();
        item.Editor = std::move(editor);
        if (property->Kind() == platform::TTypeKind::tkSet) {
            item.SubProperty = std::make_unique<TfrxPropertyList>(designer_, this);
            // Set directly, because SetComponent would fill the sub-list with all properties of
            // the object instead of the elements of this set.
            item.SubProperty->component_ = component;
            if (const platform::TTypeInfo* element = property->PropType().CompType())
                for (int i = element->MinValue(); i <= element->MaxValue(); ++i) {
                    // The element editors go through the registry as well, with the set property
                    // itself as the target. A registered editor may therefore come back in place
                    // of the element editor, and then it takes no element number.
                    auto elementEditor = MakeEditor(*component, *property, &Create<TfrxSetElementProperty>, designer_);
                    if (!elementEditor)
                        continue;
                    if (auto* setElement = dynamic_cast<TfrxSetElementProperty*>(elementEditor.get()))
                        setElement->SetElement(i);
                    item.SubProperty->Add().Editor = std::move(elementEditor);
                }
        } else if (dynamic_cast<TfrxClassProperty*>(item.Editor.get())) {
            if (platform::TObject* value = property->GetObject(*component)) {
                item.SubProperty = std::make_unique<TfrxPropertyList>(designer_, this);
                item.SubProperty->SetComponent(value);
                // An object without any listed property gets no sub-list, so the item offers
                // nothing to expand.
                if (item.SubProperty->Count() == 0)
                    item.SubProperty.reset();
            }
        }
    }
}

// Keeps the items that allow multiple selection and have a match in the other list; the others are
// freed with their editors. It looks at the top level alone and leaves sub-lists as they are. An
// empty other list leaves nothing.
void TfrxPropertyList::Reduce(const TfrxPropertyList& other)
{
    // Both lists are sorted by name, so the search resumes after the last
    // match: a selection of one class reduces in one pass.
    const int otherCount = other.Count();
    int hint = 0;
    std::vector<std::unique_ptr<TfrxPropertyItem>> kept;
    kept.reserve(items_.size());
    for (auto& item : items_) {
        bool keep = false;
        if ((item->Editor->GetAttributes() & paMultiSelect) != 0)
            for (int n = 0; n < otherCount && !keep; ++n) {
                // Walks the whole other list once, starting at the hint: with 5 items and a hint
                // of 3 the order is 3, 4, 0, 1, 2. A match standing before the hint is thus still
                // found.
                const int j = (hint + n) % otherCount;
                if (SameProperty(*item, other.Items(j))) {
                    keep = true;
                    hint = j + 1;
                }
            }
        if (keep)
            kept.push_back(std::move(item));
    }
    items_ = std::move(kept);
}

namespace {

// Told of every editor that takes the objects of another list's editor, so
// that a selection can take further objects the same way without lists of
// their own.
using TMergeWatch = std::function<void(TfrxPropertyEditor& mine, const TfrxPropertyEditor& theirs)>;

// Declared ahead because MergeItem and this function call each other, one level of sub-lists
// deeper each time.
void MergeByPosition(TfrxPropertyList& list, const TfrxPropertyList& other, const TMergeWatch* watch);

void MergeItem(TfrxPropertyItem& mine, const TfrxPropertyItem& theirs, const TMergeWatch* watch)
{
    mine.Editor->AddTargetsOf(*theirs.Editor);
    if (watch)
        (*watch)(*mine.Editor, *theirs.Editor);
    // A sub-list that one of the objects lacks is left as it is.
    if (mine.SubProperty && theirs.SubProperty)
        MergeByPosition(*mine.SubProperty, *theirs.SubProperty, watch);
}

// Pairs items by index and does not search, so it suits lists that are built alike. Elements of
// one set share their property record, and it is the position that brings equal elements together.
// A pair that differs in both record and name is skipped.
void MergeByPosition(TfrxPropertyList& list, const TfrxPropertyList& other, const TMergeWatch* watch)
{
    for (int i = 0; i < list.Count() && i < other.Count(); ++i) {
        TfrxPropertyItem& mine = list.Items(i);
        const TfrxPropertyItem& theirs = other.Items(i);
        if (mine.Editor->PropInfo() != theirs.Editor->PropInfo() && mine.Editor->GetName() != theirs.Editor->GetName())
            continue;
        MergeItem(mine, theirs, watch);
    }
}

// Appends the objects of other's items to the matching items of list, which
// has just been reduced against other: every item has its match there, and
// both are sorted alike, so the search resumes after the last match. This is
// reducing other against list and merging position by position, in one pass.
void MergeShared(TfrxPropertyList& list, const TfrxPropertyList& other, const TMergeWatch* watch)
{
    int hint = 0;
    for (int i = 0; i < list.Count(); ++i) {
        TfrxPropertyItem& mine = list.Items(i);
        for (int n = 0; n < other.Count(); ++n) {
            const int j = (hint + n) % other.Count();
            const TfrxPropertyItem& theirs = other.Items(j);
            if (!SameProperty(mine, theirs))
                continue;
            hint = j + 1;
            MergeItem(mine, theirs, watch);
            break;
        }
    }
}

// An object and property still to be given to an editor. TListShape::Targets fills a vector of
// these in the order of its walk, and the place in it decides which editor receives which.
struct TTarget {
    platform::TObject* object;
    const platform::TPropInfo* property;
};

// What SetComponent makes of one object, told by classes alone: the object's
// and those of the objects it keeps in its class properties. Two objects of
// one shape get lists alike but for the objects their editors write.
class TListShape {
public:
    // The shape of a list SetComponent has just made; editors receives its
    // editors in the order Targets gives their targets.
    TListShape(const TfrxPropertyList& list, std::vector<const TfrxPropertyEditor*>& editors)
        : class_(list.Component() ? &list.Component()->ClassInfo() : nullptr)
    {
        // The walk takes an item's editor, then the elements of a set or the sub-list of a class
        // property, then the next item. Targets must follow the same order, or later objects would
        // end up in the wrong editors. A list made for a null object has no items, so the object
        // is not dereferenced below.
        for (int i = 0; i < list.Count(); ++i) {
            const TfrxPropertyItem& item = list.Items(i);
            Item shape;
            shape.property = item.Editor->PropInfo();
            editors.push_back(item.Editor.get());
            if (shape.property->Kind() == platform::TTypeKind::tkSet) {
                shape.members = item.SubProperty ? item.SubProperty->Count() : 0;
                for (int m = 0; m < shape.members; ++m)
                    editors.push_back(item.SubProperty->Items(m).Editor.get());
            } else if (dynamic_cast<const TfrxClassProperty*>(item.Editor.get())) {
                shape.ownsValue = true;
                const platform::TObject* value = shape.property->GetObject(*list.Component());
                // Recorded even when the value gave no sub-list, so that an object holding a value
                // of another class there is not taken for the same shape.
                shape.valueClass = value ? &value->ClassInfo() : nullptr;
                if (item.SubProperty)
                    shape.value = std::make_unique<TListShape>(*item.SubProperty, editors);
            }
            items_.push_back(std::move(shape));
        }
    }

    // Appends the targets the list of object would give its editors; false
    // when that list would be shaped otherwise.
    bool Targets(platform::TObject* object, std::vector<TTarget>& targets) const
    {
        // The very same class is required; a descendant may have further properties and gets a
        // list of its own.
        if (&object->ClassInfo() != class_)
            return false;
        for (const Item& item : items_) {
            targets.push_back({object, item.property});
            // Each element editor writes through the set property as a whole, so it gets the same
            // pair as the set's own item.
            for (int m = 0; m < item.members; ++m)
                targets.push_back({object, item.property});
            if (!item.ownsValue)
                continue;
            platform::TObject* value = item.property->GetObject(*object);
            // On a mismatch the targets gathered so far stay in the vector, which is why the
            // caller clears it before each try.
            if ((value ? &value->ClassInfo() : nullptr) != item.valueClass)
                return false;
            // item.value exists only where the recorded value was not null, and the class
            // comparison above then rules out a null here too.
            if (item.value && !item.value->Targets(value, targets))
                return false;
        }
        return true;
    }

private:
    struct Item {
        const platform::TPropInfo* property = nullptr;
        int members = 0; // of a set, each an item below it
        // True for a class property also when it holds nothing, since an object that does hold
        // something there has another shape.
        bool ownsValue = false;
        // Null when the property held nothing.
        const platform::TClassInfo* valueClass = nullptr;
        std::unique_ptr<TListShape> value;
    };
    const platform::TClassInfo* class_;
    std::vector<Item> items_;
};

// A shape met in the selection and where its targets went: the editors of
// the selection's list that took the target at each place of the walk.
struct TMergedShape {
    std::unique_ptr<TListShape> shape;
    // Pairs of a place in the walk and an editor owned by the selection's list. They hold as long
    // as no item leaves that list. Places whose property is not shared do not appear.
    std::vector<std::pair<size_t, TfrxPropertyEditor*>> takers;
};

// Asks each editor, those of sub-lists included, for room for one target per selected object
// before the merging starts.
void ReserveTargets(TfrxPropertyList& list, size_t count)
{
    for (int i = 0; i < list.Count(); ++i) {
        TfrxPropertyItem& item = list.Items(i);
        item.Editor->ReserveTargets(count);
        if (item.SubProperty)
            ReserveTargets(*item.SubProperty, count);
    }
}

} // namespace

// Adds the other list's targets without dropping anything, so items that are not shared should
// have been removed from both lists before.
void TfrxPropertyList::Merge(const TfrxPropertyList& other)
{
    MergeByPosition(*this, other, nullptr);
}

// Returns null for an empty selection; otherwise the caller owns the list. The first object gives
// the values shown. With 1000 objects of one shape, the first fills the result, the second builds
// the other list and records the shape, and the remaining 998 only add targets.
std::unique_ptr<TfrxPropertyList> frxBuildPropertyList(const std::vector<platform::TObject*>& objects,
                                                       TfrxCustomDesigner* designer)
{
    if (objects.empty())
        return nullptr;
    auto first = std::make_unique<TfrxPropertyList>(designer);
    first->SetComponent(objects.front());
    ReserveTargets(*first, objects.size());
    // One other list at a time: reducing the first list against each in turn
    // and merging right away keeps what every object shares, as reducing
    // against all of them first would, without holding every list at once.
    // An object shaped like one merged before would reduce nothing and merge
    // into the same editors, so its targets go there without a list of its
    // own: a selection of thousands builds a few lists, not one per object.
    TfrxPropertyList other(designer);
    // One class can have several shapes, as its objects may hold values of different classes in
    // their class properties.
    std::unordered_map<const platform::TClassInfo*, std::vector<TMergedShape>> merged;
    std::vector<TTarget> targets;
    for (size_t i = 1; i < objects.size(); ++i) {
        platform::TObject* object = objects[i];
        const TMergedShape* known = nullptr;
        if (const auto shapes = object ? merged.find(&object->ClassInfo()) : merged.end(); shapes != merged.end())
            for (const TMergedShape& candidate : shapes->second) {
                targets.clear();
                if (candidate.shape->Targets(object, targets)) {
                    known = &candidate;
                    break;
                }
            }
        if (known) {
            // A place without a taker belongs to a property the selection does not share, and its
            // target is dropped.
            for (const auto& [at, taker] : known->takers)
                taker->AddTarget(targets[at].object, targets[at].property);
            continue;
        }
        // Frees the list of the object before, so a recorded shape must not refer to its editors;
        // it keeps places in the walk instead.
        other.SetComponent(object);
        // Reduce can only remove items, so an equal count proves that all the recorded editors are
        // still there.
        const int count = first->Count();
        first->Reduce(other);
        // The editors recorded for the shapes met so far may have gone.
        if (first->Count() != count)
            merged.clear();
        TMergedShape shape;
        std::vector<const TfrxPropertyEditor*> editors;
        shape.shape = std::make_unique<TListShape>(other, editors);
        // Turns an editor of the other list into its place in the walk. With items A and B and the
        // sub-items C and D under B, the places are 0 to 3; if only B is shared, the takers hold
        // the places 1, 2 and 3.
        QHash<const TfrxPropertyEditor*, size_t> places;
        for (size_t at = 0; at < editors.size(); ++at)
            places.insert(editors[at], at);
        const TMergeWatch watch = [&](TfrxPropertyEditor& mine, const TfrxPropertyEditor& theirs) {
            shape.takers.emplace_back(places.value(&theirs), &mine);
        };
        MergeShared(*first, other, &watch);
        // A null object has no class to be filed under. Its empty list has already made Reduce
        // remove all items from the result.
        if (object)
            merged[&object->ClassInfo()].push_back(std::move(shape));
    }
    other.SetComponent(nullptr);
    return first;
}

} // namespace vizadivive
