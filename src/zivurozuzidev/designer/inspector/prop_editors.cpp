/*
 * Turns the property values of one or more selected objects into text for the inspector's rows and
 * writes edited text back. An editor holds one entry, an object with its property info, per
 * selected object, and SetPropEntry must fill the entries before values are read. GetValue reads
 * the first entry, AllEqual compares the rest with it, and Value is blank where they differ.
 * SetValue parses the text and throws if it is unusable; most writes then go through WriteAll,
 * which undoes a half-done write and reports success once through OnModified. Sub-rows for set
 * elements and variant types share their parent's entries, while those of object properties are
 * collected from the objects referred to.
 */
#include "zivurozuzidev/designer/inspector/prop_editors.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/graphics/pen_brush.h"
#include "platform/runtime/components.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/ident_tables.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/shortcuts.h"
#include "platform/widgets/text_boxes.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/views.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zivurozuzidev {

using platform::TObject;
using platform::TPropInfo;
using platform::TTypeKind;
using platform::Variant;

namespace {

const QString InvalidValue = QStringLiteral("Invalid property value");

[[noreturn]] void RangeError(qint64 min, qint64 max)
{
    throw ERMPropEditor(QStringLiteral("Value must be between %1 and %2").arg(min).arg(max));
}

// The range of an ordinal type by its name; unsigned 32-bit types compare unsigned.
struct TOrdRange {
    // Both bounds are inclusive. With 64 bits, the upper bound of the unsigned 32-bit types fits
    // without turning negative.
    qint64 min;
    qint64 max;
};
// Cardinal and LongWord, the unsigned 32-bit types (shown unsigned). Both
// names have eight letters: most type names need no comparison.
bool IsUnsigned32(const platform::TTypeInfo& type)
{
    const QString& name = type.Name();
    return type.Kind() != TTypeKind::tkInt64 && name.size() == 8
           && (name.compare(QLatin1String("Cardinal"), Qt::CaseInsensitive) == 0
               || name.compare(QLatin1String("LongWord"), Qt::CaseInsensitive) == 0);
}

// Names are compared without regard to case, and a type with none of these names goes by its kind:
// 0 to 255 for tkChar, 0 to 65535 for tkWChar, otherwise the signed 32-bit range. The type's own
// MinValue and MaxValue are not consulted.
TOrdRange RangeOf(const platform::TTypeInfo& type)
{
    const QString& name = type.Name();
    if (type.Kind() == TTypeKind::tkInt64)
        return {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    if (name.compare(QLatin1String("Byte"), Qt::CaseInsensitive) == 0)
        return {0, 255};
    if (name.compare(QLatin1String("ShortInt"), Qt::CaseInsensitive) == 0)
        return {-128, 127};
    if (name.compare(QLatin1String("Word"), Qt::CaseInsensitive) == 0)
        return {0, 65535};
    if (name.compare(QLatin1String("SmallInt"), Qt::CaseInsensitive) == 0)
        return {-32768, 32767};
    if (IsUnsigned32(type))
        return {0, 4294967295LL};
    if (type.Kind() == TTypeKind::tkChar || type.Kind() == TTypeKind::tkWChar)
        return {0, type.Kind() == TTypeKind::tkChar ? 255 : 65535};
    return {std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()};
}

// The index is the stored value, so the order must not change. The empty strings hold the places 8
// to 11, which keeps mrAll at 12 and mrYesToAll at 14.
const char* const ModalResultNames[15] = {"mrNone", "mrOk", "mrCancel", "mrAbort", "mrRetry",
                                           "mrIgnore", "mrYes", "mrNo", "", "",
                                           "", "", "mrAll", "mrNoToAll", "mrYesToAll"};

// The index is the variant type code: "Integer" is 3, "Int64" is 20. A nullptr marks a code that
// is not offered in the list.
const char* const VariantTypeNames[21] = {"Unassigned", "Null", "Smallint", "Integer", "Single", "Double",
                                          "Currency", "Date", "OleStr", nullptr, nullptr, "Boolean",
                                          nullptr, nullptr, nullptr, nullptr, "Shortint", "Byte",
                                          "Word", "LongWord", "Int64"};

QString VariantTypeName(platform::TVarType code)
{
    // The bound is tested first, which keeps the table access in range. The string codes are
    // tested apart from the table and share one name; TRMVariantTypePropEditor::SetValue turns
    // that name back into varUString.
    if (code < 21 && VariantTypeNames[code] != nullptr)
        return QString::fromLatin1(VariantTypeNames[code]);
    if (code == platform::varString || code == platform::varUString)
        return QStringLiteral("String");
    return QStringLiteral("(Unknown)");
}

// Builds the pick list in display order. The first entry must stay the one for "no shortcut",
// because TRMShortCutPropEditor::GetValues overwrites index 0.
QStringList ShortCutList()
{
    using namespace platform;
    QStringList list{NoShortCutText()};
    for (char c = 'A'; c <= 'Z'; ++c)
        list << ShortCutToText(ShortCut(c, scCtrl));
    for (char c = 'A'; c <= 'Z'; ++c)
        list << ShortCutToText(ShortCut(c, scCtrl | scAlt));
    // Twelve key codes in a row, 0x70 to 0x7B, under four modifier choices make 48 entries,
    // grouped by modifier.
    for (TShortCut mods : {TShortCut(0), scCtrl, scShift, TShortCut(scShift | scCtrl)})
        for (int f = 0; f < 12; ++f)
            list << ShortCutToText(ShortCut(0x70 + f, mods));
    for (TShortCut mods : {TShortCut(0), scShift, scCtrl})
        list << ShortCutToText(ShortCut(0x2D, mods));
    for (TShortCut mods : {TShortCut(0), scShift, scCtrl})
        list << ShortCutToText(ShortCut(0x2E, mods));
    list << ShortCutToText(ShortCut(0x08, scAlt)) << ShortCutToText(ShortCut(0x08, TShortCut(scShift | scAlt)));
    return list;
}

} // namespace

// --- TRMPropEditor -----------------------------------------------------------------

TRMPropEditor::TRMPropEditor(void* designer, int propCount)
    : FPropListShared(std::make_shared<std::vector<TRMPropEditorPropListItem>>(size_t(std::max(1, propCount)))),
      FPropList(*FPropListShared), FPropCount(std::max(1, propCount)), FDesigner(designer)
{
}

// A sub-editor shares the parent's entry list through the shared pointer, so the list lives as
// long as either of them and an entry set through one is seen by both. The callbacks are copied as
// they are now; one assigned to the parent later does not reach this editor.
TRMPropEditor::TRMPropEditor(TRMPropEditor& parent)
    : FPropListShared(parent.FPropListShared), FPropList(*FPropListShared), FPropCount(parent.FPropCount),
      FDesigner(parent.FDesigner)
{
    OnModified = parent.OnModified;
    OnGetComponent = parent.OnGetComponent;
    OnGetComponentNames = parent.OnGetComponentNames;
    OnGetComponentName = parent.OnGetComponentName;
}

TRMPropEditor::~TRMPropEditor() = default;

QString TRMPropEditor::GetValue()
{
    return QStringLiteral("(Unknown)");
}

// The base editor drops what is typed, so a type without an editor of its own can be shown but not
// changed.
void TRMPropEditor::SetValue(const QString&) {}

TRMPropAttributes TRMPropEditor::GetAttributes()
{
    return rpaMultiSelect;
}

void TRMPropEditor::GetValues(QStringList&) {}

void TRMPropEditor::GetSubProps(TRMPropEditorList&, const TRMGetEditorClass&, TRMCustomPropertyInspector*) {}

// Works before SetPropEntry has run, giving an empty name. PropTypeInfo and the value getters
// below need the entry to be set.
QString TRMPropEditor::GetPropName()
{
    return FPropList[0].PropInfo != nullptr ? FPropList[0].PropInfo->Name() : QString();
}

// The base class cannot compare values, so several objects count as different and their row stays
// blank. Editors that can compare override this.
bool TRMPropEditor::AllEqual()
{
    return FPropCount == 1;
}

void TRMPropEditor::Edit() {}
void TRMPropEditor::ListMeasureHeight(const QString&, platform::TCanvas&, int&) {}
void TRMPropEditor::ListMeasureWidth(const QString&, platform::TCanvas&, int&) {}
void TRMPropEditor::ListDrawValue(const QString&, platform::TCanvas&, const platform::TRect&, bool) {}

// GetValue need only look at the first object, because a row whose objects differ never gets that
// far.
QString TRMPropEditor::Value()
{
    return AllEqual() ? GetValue() : QString();
}

const platform::TTypeInfo& TRMPropEditor::PropTypeInfo() const
{
    return FPropList[0].PropInfo->PropType();
}

// The index runs from 0 to FPropCount - 1 and is not checked.
qint64 TRMPropEditor::GetOrdValue(int i) const
{
    return FPropList[size_t(i)].PropInfo->GetOrd(*FPropList[size_t(i)].Instance);
}

qint64 TRMPropEditor::GetInt64Value(int i) const
{
    return GetOrdValue(i);
}

double TRMPropEditor::GetFloatValue(int i) const
{
    return FPropList[size_t(i)].PropInfo->GetFloat(*FPropList[size_t(i)].Instance);
}

QString TRMPropEditor::GetStrValue(int i) const
{
    return FPropList[size_t(i)].PropInfo->GetStr(*FPropList[size_t(i)].Instance);
}

Variant TRMPropEditor::GetVarValue(int i) const
{
    return FPropList[size_t(i)].PropInfo->GetVariant(*FPropList[size_t(i)].Instance);
}

TObject* TRMPropEditor::GetObjValue(int i) const
{
    return FPropList[size_t(i)].PropInfo->GetObject(*FPropList[size_t(i)].Instance);
}

// Compares entries 1 and up with entry 0 and stops at the first difference; a lone entry is equal.
// For entries with infos P, P, Q, the getter is looked up at entry 1 for P and at entry 2 for Q. A
// NaN differs from itself, so two objects that both hold NaN count as different.
template <class T>
bool TRMPropEditor::AllSameRead(const std::function<T(const TObject&)>& (TPropInfo::*getter)() const,
                                T (TRMPropEditor::*read)(int) const) const
{
    // A refresh reads every row of every selected object: the getter of a
    // property is looked up once for the objects that share it, and called
    // straight.
    const T first = (this->*read)(0);
    const TRMPropEditorPropListItem* const items = FPropList.data();
    const TPropInfo* info = nullptr;
    const std::function<T(const TObject&)>* get = nullptr;
    for (int i = 1, count = FPropCount; i < count; ++i) {
        const TRMPropEditorPropListItem& item = items[i];
        if (item.PropInfo != info) {
            info = item.PropInfo;
            get = &(info->*getter)();
            if (!*get) {
                // The plain read raises the error of a property read the wrong way.
                if ((this->*read)(i) != first)
                    return false;
                // Forgetting the info makes the next entry look its getter up again; otherwise an
                // entry with the same info would skip the test and call an empty function.
                info = nullptr;
                continue;
            }
        }
        if ((*get)(*item.Instance) != first)
            return false;
    }
    return true;
}

// Writes one value to all entries or, as far as the setters allow, to none. If the third of five
// setters throws, written is 2, so entries 0 and 1 get their old values back, the error goes on to
// the caller and Modified is not called.
template <class Get, class Set, class V>
void TRMPropEditor::WriteAll(Get get, Set set, const V& value)
{
    using Old = std::remove_cvref_t<decltype(get(*FPropList[0].PropInfo, *FPropList[0].Instance))>;
    // The old values are all read before the first write, so an error while reading leaves every
    // object as it was. Old is stripped of references, so the vector holds the values themselves.
    std::vector<Old> old;
    old.reserve(size_t(FPropCount));
    for (int i = 0; i < FPropCount; ++i)
        old.push_back(get(*FPropList[size_t(i)].PropInfo, *FPropList[size_t(i)].Instance));
    int written = 0;
    try {
        for (; written < FPropCount; ++written)
            set(*FPropList[size_t(written)].PropInfo, *FPropList[size_t(written)].Instance, value);
    } catch (...) {
        // The entry whose setter threw is not restored; only those before it were written.
        for (int i = 0; i < written; ++i) {
            try {
                set(*FPropList[size_t(i)].PropInfo, *FPropList[size_t(i)].Instance, old[size_t(i)]);
            } catch (const std::exception&) {
                // The old value came out of this setter; should it refuse it
                // now, the object keeps the new one and the first error goes on.
            }
        }
        throw;
    }
    // Reached only when all writes went through, and called once however many objects there are.
    Modified();
}

void TRMPropEditor::SetOrdValue(qint64 value)
{
    WriteAll([](const TPropInfo& p, TObject& o) { return p.GetOrd(o); },
             [](const TPropInfo& p, TObject& o, qint64 v) { p.SetOrd(o, v); }, value);
}

void TRMPropEditor::SetFloatValue(double value)
{
    WriteAll([](const TPropInfo& p, TObject& o) { return p.GetFloat(o); },
             [](const TPropInfo& p, TObject& o, double v) { p.SetFloat(o, v); }, value);
}

void TRMPropEditor::SetStrValue(const QString& value)
{
    WriteAll([](const TPropInfo& p, TObject& o) { return p.GetStr(o); },
             [](const TPropInfo& p, TObject& o, const QString& v) { p.SetStr(o, v); }, value);
}

void TRMPropEditor::SetVarValue(const Variant& value)
{
    WriteAll([](const TPropInfo& p, TObject& o) { return p.GetVariant(o); },
             [](const TPropInfo& p, TObject& o, const Variant& v) { p.SetVariant(o, v); }, value);
}

void TRMPropEditor::SetObjValue(TObject* value)
{
    for (int i = 0; i < FPropCount; ++i)
        FPropList[size_t(i)].PropInfo->SetObject(*FPropList[size_t(i)].Instance, value);
    Modified();
}

// The index must be below the count given to the constructor, since the list never grows. The
// entry keeps plain pointers, so object and info must outlive their use here.
void TRMPropEditor::SetPropEntry(int i, TObject* instance, const TPropInfo* propInfo)
{
    FPropList[size_t(i)] = {instance, propInfo};
}

void TRMPropEditor::Modified()
{
    if (OnModified)
        OnModified();
}

// Without a callback no name can be resolved, and TRMComponentPropEditor::SetValue then refuses
// any non-empty text.
platform::TComponent* TRMPropEditor::GetComponent(const QString& name)
{
    return OnGetComponent ? OnGetComponent(name) : nullptr;
}

// The callback receives the component's own name by reference and may replace it, for instance
// with a qualified one.
QString TRMPropEditor::GetComponentName(platform::TComponent* component)
{
    QString name = component != nullptr ? component->Name() : QString();
    if (OnGetComponentName)
        OnGetComponentName(component, name);
    return name;
}

void TRMPropEditor::GetComponentNames(const platform::TClassInfo& classInfo, QStringList& names)
{
    if (OnGetComponentNames)
        OnGetComponentNames(classInfo, names);
}

// --- ordinals ----------------------------------------------------------------------

bool TRMOrdinalPropEditor::AllEqual()
{
    return AllSameRead(&TPropInfo::OrdGetter, &TRMPropEditor::GetOrdValue);
}

QString TRMIntegerPropEditor::GetValue()
{
    // A stored ordinal may come back negative although the type is unsigned; the cast shows -1 as
    // 4294967295.
    const qint64 value = GetOrdValue(0);
    if (IsUnsigned32(PropTypeInfo()))
        return QString::number(quint32(value));
    return QString::number(value);
}

// The text is read in 64 bits and then held against the type's range, so a number that is too
// large is refused instead of wrapping: 300 for a Byte raises "Value must be between 0 and 255".
qint64 TRMIntegerPropEditor::IntegerOf(const QString& text) const
{
    const qint64 value = platform::StrToInt64(text);
    const TOrdRange range = RangeOf(PropTypeInfo());
    if (value < range.min || value > range.max)
        RangeError(range.min, range.max);
    return value;
}

void TRMIntegerPropEditor::SetValue(const QString& value)
{
    SetOrdValue(IntegerOf(value));
}

QString TRMCharPropEditor::GetValue()
{
    // Codes 33 to 127 appear as the character, the rest as a number: 65 gives "A", while a blank
    // gives "#32" and so stays visible.
    const qint64 code = GetOrdValue(0);
    if (code >= 33 && code <= 127)
        return QString(QChar(char16_t(code)));
    return QStringLiteral("#%1").arg(code);
}

void TRMCharPropEditor::SetValue(const QString& value)
{
    // Empty text writes code 0. A single character stands for itself, even "#" or a digit, so "7"
    // is code 55 and not 7. Longer text must be "#" and a number, such as "#13".
    qint64 code = 0;
    if (value.size() == 1)
        code = value[0].unicode();
    else if (!value.isEmpty()) {
        if (!value.startsWith(QLatin1Char('#')))
            throw ERMPropEditor(InvalidValue);
        code = platform::StrToInt64(value.mid(1));
    }
    // Checked for both ways of typing: a single character beyond code 255 is refused for a tkChar
    // property.
    const TOrdRange range = RangeOf(PropTypeInfo());
    if (code < range.min || code > range.max)
        RangeError(range.min, range.max);
    SetOrdValue(code);
}

TRMPropAttributes TRMEnumPropEditor::GetAttributes()
{
    return rpaValueList | rpaMultiSelect | rpaSortList;
}

QString TRMEnumPropEditor::GetValue()
{
    const platform::TTypeInfo& type = PropTypeInfo();
    // A stored value outside the declared range is shown as the highest one, which keeps EnumName
    // within its names: for a range of 0 to 2, both 7 and -1 show as 2. The object itself is not
    // changed.
    qint64 value = GetOrdValue(0);
    if (value < type.MinValue() || value > type.MaxValue())
        value = type.MaxValue();
    if (type.Identifiers().isEmpty())
        return QString::number(value);
    return type.EnumName(value);
}

void TRMEnumPropEditor::GetValues(QStringList& values)
{
    const platform::TTypeInfo& type = PropTypeInfo();
    for (int v = type.MinValue(); v <= type.MaxValue(); ++v)
        values << type.EnumName(v);
}

void TRMEnumPropEditor::SetValue(const QString& value)
{
    const platform::TTypeInfo& type = PropTypeInfo();
    // Any result outside the declared range counts as unknown text and is refused before an object
    // is touched.
    const int v = type.EnumValue(value);
    if (v < type.MinValue() || v > type.MaxValue())
        throw ERMPropEditor(InvalidValue);
    SetOrdValue(v);
}

// --- floats, strings, 64-bit integers ----------------------------------------------

bool TRMFloatPropEditor::AllEqual()
{
    return AllSameRead(&TPropInfo::FloatGetter, &TRMPropEditor::GetFloatValue);
}

QString TRMFloatPropEditor::GetValue()
{
    // A whole number is shown without decimals, other values with at most two: 3 gives "3", 1.239
    // gives "1.24". The finite test is needed because infinity equals its own floor and would pass
    // for a whole number.
    const double value = GetFloatValue(0);
    if (std::isfinite(value) && value == std::floor(value))
        return platform::FloatToStrF(value, platform::TFloatFormat::ffGeneral, 15, 0);
    return platform::FormatFloat(QStringLiteral("0.##"), value);
}

void TRMFloatPropEditor::SetValue(const QString& value)
{
    SetFloatValue(platform::StrToFloat(value));
}

bool TRMStringPropEditor::AllEqual()
{
    return AllSameRead(&TPropInfo::StrGetter, &TRMPropEditor::GetStrValue);
}

QString TRMStringPropEditor::GetValue()
{
    return GetStrValue(0);
}

void TRMStringPropEditor::SetValue(const QString& value)
{
    SetStrValue(value);
}

bool TRMInt64PropEditor::AllEqual()
{
    return AllSameRead(&TPropInfo::OrdGetter, &TRMPropEditor::GetOrdValue);
}

QString TRMInt64PropEditor::GetValue()
{
    return QString::number(GetInt64Value(0));
}

// No range test follows the parsing here, because the property takes the full 64-bit range.
void TRMInt64PropEditor::SetValue(const QString& value)
{
    SetInt64Value(platform::StrToInt64(value));
}

// --- sets --------------------------------------------------------------------------

TRMPropAttributes TRMSetPropEditor::GetAttributes()
{
    // The row's text cannot be typed over; the set is changed through the sub-rows, one for each
    // element.
    return rpaSubProperties | rpaMultiSelect | rpaReadOnly;
}

QString TRMSetPropEditor::GetValue()
{
    // The mask keeps the low 32 bits, so a set whose top bit made the ordinal negative does not
    // appear to hold elements above 31.
    return platform::SetToString(PropTypeInfo(), GetOrdValue(0) & 0xFFFFFFFFLL, true);
}

void TRMSetPropEditor::GetSubProps(TRMPropEditorList& result, const TRMGetEditorClass&, TRMCustomPropertyInspector*)
{
    // Without an element type there are no sub-rows. Otherwise there is one per element in
    // declared order, each working on this editor's own entries.
    const platform::TTypeInfo* elements = PropTypeInfo().CompType();
    if (elements == nullptr)
        return;
    for (int v = elements->MinValue(); v <= elements->MaxValue(); ++v)
        result.push_back(std::make_unique<TRMSetElemPropEditor>(*this, v));
}

TRMPropAttributes TRMSetElemPropEditor::GetAttributes()
{
    return rpaValueList | rpaMultiSelect | rpaSortList;
}

QString TRMSetElemPropEditor::GetPropName()
{
    // The shared entries still describe the set property, so the element's name has to come from
    // the set's component type.
    const platform::TTypeInfo* elements = PropTypeInfo().CompType();
    return elements != nullptr ? elements->EnumName(FElement) : QString::number(FElement);
}

QString TRMSetElemPropEditor::GetValue()
{
    // Element n is bit n of the ordinal: for a set value of 5, elements 0 and 2 are "True" and
    // element 1 is "False".
    return (GetOrdValue(0) >> FElement) & 1 ? QStringLiteral("True") : QStringLiteral("False");
}

void TRMSetElemPropEditor::GetValues(QStringList& values)
{
    values << QStringLiteral("False") << QStringLiteral("True");
}

bool TRMSetElemPropEditor::AllEqual()
{
    // Only this element's bit counts: sets 5 and 7 agree on element 0 and differ on element 1.
    return AllSame([this](int i) { return (GetOrdValue(i) >> FElement) & 1; });
}

void TRMSetElemPropEditor::SetValue(const QString& value)
{
    // The set is handled as 32 bits, so an element beyond bit 31 is left alone and nothing is
    // reported as modified.
    if (FElement > 31)
        return;
    // Any text other than "True", in whatever case, switches the element off.
    const bool on = value.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    // Switching element 1 on gives the mask 2 and turns one object's 5 into 7 and another's 8 into
    // 10. WriteAll passes the same setter -1 for the change and the saved set for the undo, and
    // the setter tells the two apart by sign.
    const qint64 bit = qint64(1) << FElement;
    // Each object keeps its own other elements.
    WriteAll([](const TPropInfo& p, TObject& o) { return p.GetOrd(o); },
             [on, bit](const TPropInfo& p, TObject& o, qint64 restore) {
                 // -1 asks for the element; a mask puts an object's old set back.
                 if (restore >= 0)
                     p.SetOrd(o, restore);
                 else
                     p.SetOrd(o, on ? (p.GetOrd(o) | bit) : (p.GetOrd(o) & ~bit));
             },
             qint64(-1));
}

// --- classes and components --------------------------------------------------------

TRMPropAttributes TRMClassPropEditor::GetAttributes()
{
    return rpaSubProperties | rpaMultiSelect | rpaReadOnly;
}

// Shows the declared type and not the object held, so a null reference reads the same, as in
// "(TFont)".
QString TRMClassPropEditor::GetValue()
{
    const QString& name = PropTypeInfo().Name();
    QString text;
    text.reserve(name.size() + 2);
    text += QLatin1Char('(');
    text += name;
    text += QLatin1Char(')');
    return text;
}

void TRMClassPropEditor::GetSubProps(TRMPropEditorList& result, const TRMGetEditorClass& getEditorClass,
                                     TRMCustomPropertyInspector* inspector)
{
    // Null references are skipped, so the sub-rows may cover fewer objects than this row does; if
    // all are null, there are no sub-rows.
    std::vector<TObject*> objects;
    for (int i = 0; i < FPropCount; ++i)
        if (TObject* value = GetObjValue(i))
            objects.push_back(value);
    if (!objects.empty())
        RMCollectPropEditors(FDesigner, objects, result, getEditorClass, inspector, false);
}

TRMPropAttributes TRMComponentPropEditor::GetAttributes()
{
    // Without a setter the reference is read-only and no list is offered.
    TRMPropAttributes attributes = FPropList[0].PropInfo->HasSetter()
                                       ? rpaValueList | rpaMultiSelect | rpaSortList | rpaComponentRef
                                       : rpaMultiSelect | rpaReadOnly | rpaComponentRef;
    // Sub-rows appear only when all entries refer to one and the same component. The null test is
    // needed because entries that are all null are equal too.
    if (GetObjValue(0) != nullptr && AllEqual())
        attributes |= rpaSubProperties | rpaVolatileSubProperties;
    return attributes;
}

bool TRMComponentPropEditor::AllEqual()
{
    return AllSame([this](int i) { return GetObjValue(i); });
}

QString TRMComponentPropEditor::GetValue()
{
    // Empty for a null reference and also for an object that is no component.
    auto* component = dynamic_cast<platform::TComponent*>(GetObjValue(0));
    return component != nullptr ? GetComponentName(component) : QString();
}

void TRMComponentPropEditor::GetValues(QStringList& values)
{
    if (const platform::TClassInfo* classInfo = PropTypeInfo().ClassType())
        GetComponentNames(*classInfo, values);
}

void TRMComponentPropEditor::SetValue(const QString& value)
{
    // Empty text clears the reference. An unknown name, or a component that does not descend from
    // the declared class, is refused before any write; with no class information any component
    // passes.
    platform::TComponent* component = nullptr;
    if (!value.isEmpty()) {
        component = GetComponent(value);
        const platform::TClassInfo* classInfo = PropTypeInfo().ClassType();
        if (component == nullptr || (classInfo != nullptr && !component->ClassInfo().InheritsFrom(*classInfo)))
            throw platform::EPropertyError(InvalidValue);
    }
    // The cast makes the value a TObject*, the type the getter returns, so the same setter serves
    // both the write and the undo.
    WriteAll([](const TPropInfo& p, TObject& o) { return p.GetObject(o); },
             [](const TPropInfo& p, TObject& o, TObject* v) { p.SetObject(o, v); }, static_cast<TObject*>(component));
}

void TRMComponentPropEditor::GetSubProps(TRMPropEditorList& result, const TRMGetEditorClass& getEditorClass,
                                         TRMCustomPropertyInspector* inspector)
{
    std::vector<TObject*> objects;
    for (int i = 0; i < FPropCount; ++i)
        if (TObject* value = GetObjValue(i))
            objects.push_back(value);
    if (!objects.empty())
        RMCollectPropEditors(FDesigner, objects, result, getEditorClass, inspector, true);
}

// --- variants ----------------------------------------------------------------------

TRMPropAttributes TRMVariantPropEditor::GetAttributes()
{
    return rpaSubProperties | rpaMultiSelect;
}

QString TRMVariantPropEditor::GetValue()
{
    const Variant value = GetVarValue(0);
    // The mask strips the flag bits, so that the switch sees the plain type code. Booleans get
    // fixed words, independent of how VarToStr would write them.
    switch (value.VarType() & platform::varTypeMask) {
    case platform::varDispatch: return QStringLiteral("ERROR");
    case platform::varNull: return QStringLiteral("(Null)");
    case platform::varBoolean: return value.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False");
    default: return platform::VarToStr(value);
    }
}

void TRMVariantPropEditor::SetValue(const QString& value)
{
    // Empty text stores an unassigned value, and "(Null)", the text GetValue shows for it, stores
    // Null.
    if (value.isEmpty()) {
        SetVarValue(Variant());
        return;
    }
    if (value.compare(QLatin1String("(Null)"), Qt::CaseInsensitive) == 0) {
        SetVarValue(Variant::Null());
        return;
    }
    // The type held by the first object is the one aimed at, and the result goes to all objects.
    const platform::TVarType code = GetVarValue(0).VarType() & platform::varTypeMask;
    Variant converted(value);
    // Held types that are empty or already text need no conversion. A currency value is converted
    // only if the text contains the currency sign; a bare "12" is stored as text.
    const bool keepAsText = code == platform::varEmpty || code == platform::varNull || code == platform::varString
                            || code == platform::varUString || code == platform::varOleStr
                            || (code == platform::varCurrency
                                && !value.contains(platform::FormatSettings().CurrencyString));
    if (!keepAsText) {
        try {
            Variant candidate = platform::VarAsType(Variant(value), code);
            // The converted value is used only if it reads back as the typed text: for a held
            // integer, "12" becomes a number, while "012" would read back as "12" and stays text.
            // Dates are exempt, since one date can be written in several ways.
            if (code == platform::varDate || platform::VarToStr(candidate) == value)
                converted = candidate;
        } catch (const platform::Exception&) {
            // Text that is no value of the held type is kept as text.
        }
    }
    SetVarValue(converted);
}

void TRMVariantPropEditor::GetSubProps(TRMPropEditorList& result, const TRMGetEditorClass&,
                                       TRMCustomPropertyInspector*)
{
    result.push_back(std::make_unique<TRMVariantTypePropEditor>(*this));
}

TRMPropAttributes TRMVariantTypePropEditor::GetAttributes()
{
    return rpaValueList | rpaMultiSelect | rpaSortList;
}

QString TRMVariantTypePropEditor::GetValue()
{
    return VariantTypeName(GetVarValue(0).VarType() & platform::varTypeMask);
}

void TRMVariantTypePropEditor::GetValues(QStringList& values)
{
    for (const char* name : VariantTypeNames)
        if (name != nullptr)
            values << QString::fromLatin1(name);
    values << QStringLiteral("String");
}

bool TRMVariantTypePropEditor::AllEqual()
{
    // Compares types and not values, so objects holding 1 and 2 as integers still share this row's
    // text.
    return AllSame([this](int i) { return GetVarValue(i).VarType(); });
}

void TRMVariantTypePropEditor::SetValue(const QString& value)
{
    // The name must match in case as well. A code of -1 after both searches means an unknown name,
    // and the error comes before any write.
    int code = -1;
    for (int i = 0; i < 21; ++i)
        if (VariantTypeNames[i] != nullptr && value == QLatin1String(VariantTypeNames[i]))
            code = i;
    if (value == QLatin1String("String"))
        code = platform::varUString;
    if (code < 0)
        throw ERMPropEditor(QStringLiteral("Unknown Type"));
    Variant next;
    // Null and unassigned are built directly, not converted to; unassigned is what the default
    // Variant already holds.
    if (code == platform::varNull)
        next = Variant::Null();
    else if (code != platform::varEmpty) {
        try {
            // The first object's value is converted and then written to all objects. If it cannot
            // be converted, say text to a number, an unassigned value is converted instead: the
            // type changes and the old value is dropped.
            next = platform::VarAsType(GetVarValue(0), platform::TVarType(code));
        } catch (const platform::Exception&) {
            next = platform::VarAsType(Variant(), platform::TVarType(code));
        }
    }
    SetVarValue(next);
}

// --- names, dates, captions --------------------------------------------------------

void TRMComponentNamePropEditor::SetValue(const QString& value)
{
    // Blanks are barred among others because the inspector's combo takes the text before the first
    // blank as the name.
    static const QString forbidden = QStringLiteral(" \t\r\n\"'[].");
    if (value.trimmed().isEmpty())
        throw ERMPropEditor(QStringLiteral("对象名称不能为空。"));
    // 256 is still allowed. The size counts UTF-16 units, so a character outside the basic plane
    // counts as two.
    if (value.size() > 256)
        throw ERMPropEditor(QStringLiteral("对象名称不能超过 256 个字符。"));
    for (QChar c : value)
        if (forbidden.contains(c) || c == QChar(0x2028) || c == QChar(0x2029))
            throw ERMPropEditor(QStringLiteral("对象名称“%1”含有不能使用的字符（空格、换行、引号、方括号或句点）。").arg(value));
    TObject* instance = GetInstance(0);
    if (auto* view = dynamic_cast<TRMView*>(instance)) {
        // Typing the same name again ends here, so nothing is written and OnModified is not
        // called.
        if (view->Name() == value)
            return;
        if (TRMReport* report = view->ParentReport()) {
            // Finding the view itself is no clash; only another object with that name is.
            const TRMCustomView* holder = report->FindObject(value);
            if (holder != nullptr && holder != view)
                throw ERMPropEditor(QStringLiteral("名称“%1”已被其他对象使用。").arg(value));
        }
        SetStrValue(value);
        // The name is read back because the view's setter may keep the old one without raising an
        // error; the user then gets the same message as for a clash found beforehand.
        if (view->Name() != value)
            throw ERMPropEditor(QStringLiteral("名称“%1”已被其他对象使用。").arg(value));
        return;
    }
    // A component that is no view is checked against the components of its owner; without an owner
    // there is nothing to compare with.
    if (auto* component = dynamic_cast<platform::TComponent*>(instance)) {
        if (platform::TComponent* owner = component->Owner())
            if (platform::TComponent* holder = owner->FindComponent(value); holder != nullptr && holder != component)
                throw ERMPropEditor(QStringLiteral("名称“%1”已被其他对象使用。").arg(value));
    }
    SetStrValue(value);
}

bool TRMDatePropEditor::AllEqual()
{
    return AllSameRead(&TPropInfo::FloatGetter, &TRMPropEditor::GetFloatValue);
}

QString TRMDatePropEditor::GetValue()
{
    const double value = GetFloatValue(0);
    // 0 stands for "no date" and shows as blank; SetValue is the counterpart and stores 0 for
    // empty text.
    return value == 0 ? QString() : Text(value);
}

void TRMDatePropEditor::SetValue(const QString& value)
{
    double result = 0;
    // Reading goes through Read, and showing through Text. The two must stay a pair, so that a
    // text shown in the row can be read back when the user confirms it.
    if (!value.isEmpty() && !Read(value, result))
        throw platform::EConvertError(QStringLiteral("'%1' is not a valid date").arg(value));
    SetFloatValue(result);
}

QString TRMDatePropEditor::Text(double value) const
{
    return platform::DateToStr(value);
}

bool TRMDatePropEditor::Read(const QString& text, double& value) const
{
    return platform::TryStrToDate(text, value);
}

QString TRMTimePropEditor::Text(double value) const
{
    return platform::TimeToStr(value);
}

bool TRMTimePropEditor::Read(const QString& text, double& value) const
{
    return platform::TryStrToTime(text, value);
}

QString TRMDateTimePropEditor::Text(double value) const
{
    return platform::DateTimeToStr(value);
}

bool TRMDateTimePropEditor::Read(const QString& text, double& value) const
{
    return platform::TryStrToDateTime(text, value);
}

// --- colours, cursors, character sets, fonts ---------------------------------------

TRMPropAttributes TRMColorPropEditor::GetAttributes()
{
    return rpaValueList | rpaDialog | rpaMultiSelect | rpaOwnerDrawList;
}

QString TRMColorPropEditor::GetValue()
{
    const auto color = platform::TColor(GetOrdValue(0));
    QString ident;
    // A colour without a name is shown as "$" and eight hex digits. The unsigned cast keeps
    // negative values at that width: 255 gives "$000000FF", -1 gives "$FFFFFFFF".
    if (platform::ColorToIdent(color, ident))
        return ident;
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

void TRMColorPropEditor::GetValues(QStringList& values)
{
    for (const platform::TColorName& entry : platform::ColorNames())
        values << QString::fromLatin1(entry.Name);
}

void TRMColorPropEditor::SetValue(const QString& value)
{
    platform::TColor color = 0;
    // Names are tried first; other text goes to the integer editor, with its parsing and range
    // check.
    if (platform::IdentToColor(value, color))
        SetOrdValue(color);
    else
        TRMIntegerPropEditor::SetValue(value);
}

void TRMColorPropEditor::Edit()
{
    platform::TColorDialog dialog(nullptr);
    // The dialog opens with the first object's colour, and the chosen one goes to all objects;
    // cancelling writes nothing.
    dialog.SetColor(platform::TColor(GetOrdValue(0)));
    dialog.SetOptions(0);
    if (dialog.Execute())
        SetOrdValue(dialog.Color());
}

void TRMColorPropEditor::ListMeasureHeight(const QString&, platform::TCanvas& canvas, int& height)
{
    // "W" is a tall letter and "g" reaches below the line, so together they give a full text
    // height; the 2 leaves a pixel above and below.
    height = canvas.TextHeight(QStringLiteral("Wg")) + 2;
}

void TRMColorPropEditor::ListMeasureWidth(const QString&, platform::TCanvas& canvas, int& width)
{
    // Adds to the width passed in, making room for a square colour sample beside the text.
    width += canvas.TextHeight(QStringLiteral("Wg"));
}

void TRMColorPropEditor::ListDrawValue(const QString& text, platform::TCanvas& canvas, const platform::TRect& rect,
                                       bool selected)
{
    // The sample is a square as wide as the row is high. With Left 0 and height 16, the frame
    // spans 0 to 16, the sample 1 to 15, and the text starts at 17.
    const int h = rect.Height();
    const int s = rect.Left + h;
    // The list's own pen and brush colours are kept, because the text at the end and whatever is
    // drawn next need them back.
    const platform::TColor oldPen = canvas.Pen()->Color();
    const platform::TColor oldBrush = canvas.Brush()->Color();
    canvas.Pen()->SetColor(oldBrush);
    canvas.Rectangle(rect.Left, rect.Top, s, rect.Bottom);
    platform::TColor color = platform::clBlack;
    try {
        color = platform::StringToColor(text);
    } catch (const platform::Exception&) {
        // An entry that names no colour shows a black swatch.
    }
    // System colours are not RGB values themselves, so they are resolved before their channels are
    // tested.
    const platform::TColor rgb = platform::ColorToRGB(color);
    canvas.Brush()->SetColor(color);
    // One channel above 192 is enough for a black outline, so a light sample stands out from a
    // light list. Darker ones are outlined in their own colour, or in white on the selected row.
    if ((rgb & 0xFF) > 192 || ((rgb >> 8) & 0xFF) > 192 || ((rgb >> 16) & 0xFF) > 192)
        canvas.Pen()->SetColor(platform::clBlack);
    else
        canvas.Pen()->SetColor(selected ? platform::clWhite : color);
    canvas.Rectangle(rect.Left + 1, rect.Top + 1, s - 1, rect.Bottom - 1);
    // The brush must be back before TextRect, which would otherwise paint the text's background in
    // the sample's colour.
    canvas.Brush()->SetColor(oldBrush);
    canvas.Pen()->SetColor(oldPen);
    canvas.TextRect(platform::Rect(s, rect.Top, rect.Right, rect.Bottom), s + 1, rect.Top + 1, text);
}

TRMPropAttributes TRMCursorPropEditor::GetAttributes()
{
    return rpaValueList | rpaMultiSelect | rpaSortList;
}

QString TRMCursorPropEditor::GetValue()
{
    return platform::CursorToString(platform::TCursor(GetOrdValue(0)));
}

void TRMCursorPropEditor::GetValues(QStringList& values)
{
    for (const platform::TIdentMapEntry& entry : platform::CursorNames())
        values << QString::fromLatin1(entry.Name);
}

void TRMCursorPropEditor::SetValue(const QString& value)
{
    platform::TCursor cursor = 0;
    // A cursor without a name can be given as a number, which passes the integer editor's range
    // check.
    if (platform::IdentToCursor(value, cursor))
        SetOrdValue(cursor);
    else
        TRMIntegerPropEditor::SetValue(value);
}

TRMPropAttributes TRMFontCharsetPropEditor::GetAttributes()
{
    return rpaValueList | rpaMultiSelect | rpaSortList;
}

QString TRMFontCharsetPropEditor::GetValue()
{
    QString ident;
    const auto value = int(GetOrdValue(0));
    // A character set without a name is shown as its number, and SetValue accepts such a number
    // too.
    return platform::CharsetToIdent(value, ident) ? ident : QString::number(value);
}

void TRMFontCharsetPropEditor::GetValues(QStringList& values)
{
    for (const platform::TIdentMapEntry& entry : platform::CharsetNames())
        values << QString::fromLatin1(entry.Name);
}

void TRMFontCharsetPropEditor::SetValue(const QString& value)
{
    int charset = 0;
    if (platform::IdentToCharset(value, charset))
        SetOrdValue(charset);
    else
        TRMIntegerPropEditor::SetValue(value);
}

void TRMFontNamePropEditor::GetValues(QStringList& values)
{
    // Asked anew on each call, so the list follows the fonts Qt knows at that moment.
    values << QFontDatabase::families();
}

void TRMImeNamePropEditor::GetValues(QStringList&)
{
    // The system keeps its input methods to itself: no names are offered.
}

TRMPropAttributes TRMFontPropEditor::GetAttributes()
{
    return rpaSubProperties | rpaDialog | rpaMultiSelect | rpaReadOnly;
}

void TRMFontPropEditor::Edit()
{
    platform::TFontDialog dialog(nullptr);
    // The dialog starts from the first object's font; if that is null or no TFont, it keeps its
    // own default.
    if (auto* font = dynamic_cast<platform::TFont*>(GetObjValue(0)))
        dialog.Font()->Assign(font);
    // The options are a bit mask and the constant is a bit number, hence the shift.
    dialog.SetOptions(1u << platform::fdForceFontExist);
    if (dialog.Execute())
        SetObjValue(dialog.Font());
}

// --- modal results, pen and brush styles, shortcuts --------------------------------

QString TRMModalResultPropEditor::GetValue()
{
    const qint64 value = GetOrdValue(0);
    // The bounds protect the table access. Values 8 to 11 have an empty name and show as blank;
    // values beyond 14 or below 0 show as numbers.
    if (value >= 0 && value <= 14)
        return QString::fromLatin1(ModalResultNames[value]);
    return QString::number(value);
}

void TRMModalResultPropEditor::GetValues(QStringList& values)
{
    for (const char* name : ModalResultNames)
        values << QString::fromLatin1(name);
}

void TRMModalResultPropEditor::SetValue(const QString& value)
{
    if (value.isEmpty()) {
        SetOrdValue(0);
        return;
    }
    // Unnamed places are skipped, and case does not matter: "mryes" stores 6. Text that matches no
    // name is tried as a number.
    for (int i = 0; i < 15; ++i)
        if (ModalResultNames[i][0] != '\0' && value.compare(QLatin1String(ModalResultNames[i]), Qt::CaseInsensitive) == 0) {
            SetOrdValue(i);
            return;
        }
    TRMIntegerPropEditor::SetValue(value);
}

void TRMPenStylePropEditor::ListMeasureHeight(const QString&, platform::TCanvas& canvas, int& height)
{
    height = canvas.TextHeight(QStringLiteral("Wg")) + 2;
}

void TRMPenStylePropEditor::ListMeasureWidth(const QString&, platform::TCanvas& canvas, int& width)
{
    width += 2 * canvas.TextHeight(QStringLiteral("Wg"));
}

void TRMPenStylePropEditor::ListDrawValue(const QString& text, platform::TCanvas& canvas, const platform::TRect& rect,
                                          bool)
{
    const int h = rect.Height();
    // The sample is two row heights wide, matching ListMeasureWidth: a row 16 high gives a 32 wide
    // sample with its line at 8 and 9 below the top.
    const int s = rect.Left + 2 * h;
    const platform::TColor oldPen = canvas.Pen()->Color();
    const platform::TColor oldBrush = canvas.Brush()->Color();
    const platform::TPenStyle oldStyle = canvas.Pen()->Style();
    canvas.Pen()->SetColor(oldBrush);
    canvas.Rectangle(rect.Left, rect.Top, s, rect.Bottom);
    canvas.Pen()->SetColor(platform::clWindowText);
    canvas.Brush()->SetColor(platform::clWindow);
    canvas.Rectangle(rect.Left + 1, rect.Top + 1, s - 1, rect.Bottom - 1);
    // EnumValue can give a negative result for text that is no style; taking at least 0 draws such
    // an entry in the first style. The style is set only after the frames, which keep the list's
    // own.
    const int style = PropTypeInfo().EnumValue(text);
    canvas.Pen()->SetStyle(platform::TPenStyle(std::max(0, style)));
    const int y = rect.Top + h / 2;
    canvas.MoveTo(rect.Left + 1, y);
    canvas.LineTo(s - 1, y);
    // A second line one pixel lower makes the sample two pixels thick without changing the pen's
    // width, which would not be restored below.
    canvas.MoveTo(rect.Left + 1, y + 1);
    canvas.LineTo(s - 1, y + 1);
    canvas.Pen()->SetStyle(oldStyle);
    canvas.Pen()->SetColor(oldPen);
    canvas.Brush()->SetColor(oldBrush);
    canvas.TextRect(platform::Rect(s, rect.Top, rect.Right, rect.Bottom), s + 1, rect.Top + 1, text);
}

void TRMBrushStylePropEditor::ListMeasureHeight(const QString&, platform::TCanvas& canvas, int& height)
{
    height = canvas.TextHeight(QStringLiteral("Wg")) + 2;
}

void TRMBrushStylePropEditor::ListMeasureWidth(const QString&, platform::TCanvas& canvas, int& width)
{
    width += 2 * canvas.TextHeight(QStringLiteral("Wg"));
}

void TRMBrushStylePropEditor::ListDrawValue(const QString& text, platform::TCanvas& canvas,
                                            const platform::TRect& rect, bool)
{
    const int h = rect.Height();
    const int s = rect.Left + h;
    const platform::TColor oldPen = canvas.Pen()->Color();
    const platform::TColor oldBrush = canvas.Brush()->Color();
    const platform::TBrushStyle oldStyle = canvas.Brush()->Style();
    // The outer frame takes the list's background colour, which leaves a margin of one pixel
    // around the sample.
    canvas.Pen()->SetColor(oldBrush);
    canvas.Brush()->SetColor(platform::clWindow);
    canvas.Rectangle(rect.Left, rect.Top, s, rect.Bottom);
    canvas.Pen()->SetColor(platform::clWindowText);
    const int style = PropTypeInfo().EnumValue(text);
    // A clear brush would paint nothing, so this style is shown as a plain box in the window
    // colour; the others are filled in the text colour with their own pattern.
    if (platform::TBrushStyle(std::max(0, style)) == platform::TBrushStyle::bsClear) {
        canvas.Brush()->SetColor(platform::clWindow);
        canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
    } else {
        canvas.Brush()->SetColor(platform::clWindowText);
        canvas.Brush()->SetStyle(platform::TBrushStyle(std::max(0, style)));
    }
    canvas.Rectangle(rect.Left + 1, rect.Top + 1, s - 1, rect.Bottom - 1);
    canvas.Brush()->SetStyle(oldStyle);
    canvas.Brush()->SetColor(oldBrush);
    canvas.Pen()->SetColor(oldPen);
    canvas.TextRect(platform::Rect(s, rect.Top, rect.Right, rect.Bottom), s + 1, rect.Top + 1, text);
}

QString TRMShortCutPropEditor::GetValue()
{
    const qint64 value = GetOrdValue(0);
    // 0 means no shortcut. It gets a fixed text that GetValues offers and SetValue recognises.
    return value == 0 ? QStringLiteral("(None)") : platform::ShortCutToText(platform::TShortCut(value));
}

void TRMShortCutPropEditor::GetValues(QStringList& values)
{
    values << ShortCutList();
    // The first entry's text comes from the platform and is replaced, so the pick list holds the
    // very text that SetValue compares with.
    values[0] = QStringLiteral("(None)");
}

void TRMShortCutPropEditor::SetValue(const QString& value)
{
    if (value.isEmpty() || value.compare(QLatin1String("(None)"), Qt::CaseInsensitive) == 0) {
        SetOrdValue(0);
        return;
    }
    const platform::TShortCut shortCut = platform::TextToShortCut(value);
    // "No shortcut" was handled above, so a 0 here means that the text could not be read.
    if (shortCut == 0)
        throw ERMPropEditor(InvalidValue);
    SetOrdValue(shortCut);
}

// --- string lists ------------------------------------------------------------------

void TRMStringsPropEditor::Edit()
{
    // The dialog starts with the first object's lines, and on acceptance its list goes to all
    // objects. That list belongs to the dialog and is gone when this method returns.
    TRMStringsEditorDlg dialog;
    if (auto* lines = dynamic_cast<platform::TStrings*>(GetObjValue(0)))
        dialog.SetLines(*lines);
    if (dialog.Execute())
        SetObjValue(&dialog.Lines());
}

TRMStringsEditorDlg::TRMStringsEditorDlg(QWidget* parent)
    : QDialog(parent), lbLineCount(new QLabel(this)), memMain(new platform::TPlainTextBox(this)),
      lines_(std::make_unique<platform::TStringList>())
{
    setObjectName(QStringLiteral("RMStringsEditorDlg"));
    setFixedSize(431, 279);
    auto* bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::Box);
    bevel->setGeometry(8, 8, 413, 229);
    bevel->lower();
    lbLineCount->setObjectName(QStringLiteral("lbLineCount"));
    lbLineCount->move(12, 12);
    memMain->setObjectName(QStringLiteral("memMain"));
    memMain->setGeometry(16, 31, 397, 197);
    memMain->setLineWrapMode(QPlainTextEdit::NoWrap);
    memMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memMain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* ok = new QPushButton(this);
    // Execute finds both buttons by these object names to set their texts, so the names must stay
    // the same in both places.
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setGeometry(265, 248, 75, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    cancel->setGeometry(345, 248, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(memMain, &QPlainTextEdit::textChanged, this, &TRMStringsEditorDlg::UpdateLineCount);
}

TRMStringsEditorDlg::~TRMStringsEditorDlg() = default;

void TRMStringsEditorDlg::UpdateLineCount()
{
    // A plain text edit has one block even when it is empty, so the empty text is counted as 0
    // lines; "a" and "b" on two lines count as 2.
    const int count = memMain->toPlainText().isEmpty() ? 0 : memMain->blockCount();
    lbLineCount->setText(QStringLiteral("%1 lines").arg(count));
    lbLineCount->adjustSize();
}

bool TRMStringsEditorDlg::Execute()
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    findChild<QPushButton*>(QStringLiteral("OKButton"))->setText(QStringLiteral("确认"));
    findChild<QPushButton*>(QStringLiteral("CancelButton"))->setText(QStringLiteral("取消"));
    setWindowTitle(QStringLiteral("String List Editor"));
    UpdateLineCount();
    // Centres the dialog on the primary screen: at 1920 by 1080, the centre 959, 539 less the
    // dialog's own 215, 139 puts its corner at 744, 400.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    return platform::Prompts().ExecDialog(*this) == QDialog::Accepted;
}

platform::TStrings& TRMStringsEditorDlg::Lines()
{
    // The list is rebuilt from the text box on each call, so it reflects edits made so far. The
    // reference stays valid as long as the dialog does, but the next call overwrites its contents.
    lines_->SetText(memMain->toPlainText());
    return *lines_;
}

void TRMStringsEditorDlg::SetLines(const platform::TStrings& lines)
{
    lines_->Assign(lines);
    // The list's text ends with a line break after the last line, which the text box would show as
    // an extra empty line. One break is cut, so "a", "b" arrives as two lines and a genuine empty
    // last line survives.
    QString text = lines.Text();
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    memMain->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
}

} // namespace zivurozuzidev
