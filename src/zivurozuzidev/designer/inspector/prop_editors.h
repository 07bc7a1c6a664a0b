/*
 * Declares the classes that give properties of each kind their text form, value list and dialog
 * for the rows of an inspector. An editor is made in two steps: a TRMPropEditorClass creates it
 * for a fixed number of objects, then SetPropEntry fills one slot per object, and only after that
 * may it be asked for attributes or values. Derived classes replace the virtual methods they need
 * and reach the objects through the typed getters and setters of TRMPropEditor, by object index.
 * Nested editors share their parent's slots, so a sub-row works on the same objects. The owner of
 * an editor connects its callbacks, which report a change and look up components by name.
 */
#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/runtime/typeinfo.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;

namespace platform {
class TCanvas;
class TClassInfo;
class TComponent;
class TObject;
class TPropInfo;
class TStrings;
struct TRect;
} // namespace platform

// Property editors: one published property of one or more inspected
// objects as text and back. An editor reads the first object's value,
// writes a text into every object, says through its attributes how the
// inspector's row behaves (value list, ellipsis, sub-properties, read-only …),
// lists allowed values, opens a dialog and makes editors of sub-properties.
//
// A text is converted before anything is written, so a conversion or range
// error leaves every object as it was; a setter that fails part-way gives
// the objects already written their old value back before the error goes on.
namespace zivurozuzidev {

// A type of its own lets a caller tell editor errors from others, while a handler for
// platform::Exception still takes them.
class ERMPropEditor : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// Single bits, joined with | into TRMPropAttributes: rpaValueList | rpaMultiSelect is 1 + 8 = 9. A
// new attribute needs the next free bit, or it would switch on another one as well.
enum TRMPropAttribute : unsigned {
    rpaValueList = 1u << 0,
    // Makes the row expandable, except that a row with rpaComponentRef also needs the inspector's
    // ExpandComponentRefs.
    rpaSubProperties = 1u << 1,
    // Gives the row an ellipsis button only when rpaValueList is not set too; a row has one edit
    // style and the list wins.
    rpaDialog = 1u << 2,
    // Without this bit the property is left out as soon as more than one object is inspected.
    rpaMultiSelect = 1u << 3,
    // The row sorts the list without regard to case, so GetValues may add its values in any order.
    rpaSortList = 1u << 4,
    // Bars typing in the row but not the ellipsis button, which depends on rpaDialog and on the
    // inspector's own read-only state.
    rpaReadOnly = 1u << 5,
    // After typed text has changed the shown value, an expanded row is collapsed and expanded
    // again, so its sub-editors are made anew for that value.
    rpaVolatileSubProperties = 1u << 6,
    // Leaves the property out of collections made with excludeNotNested; the inspector's top level
    // passes false and so still shows it.
    rpaNotNested = 1u << 7,
    rpaAutoUpdate = 1u << 8,
    rpaOwnerDrawList = 1u << 9,
    rpaComponentRef = 1u << 10,
    // Sends a double click to Edit even when the editor also has a value list, which would
    // otherwise step to its next value.
    rpaDblClickEdit = 1u << 11,
};
using TRMPropAttributes = unsigned;

class TRMPropEditor;
class TRMCustomPropertyInspector;

// An editor class: compared by address, makes editors for a number of objects.
struct TRMPropEditorClass {
    const char* Name;
    // A plain function pointer, so a descriptor carries no state. propCount fixes how many slots
    // the caller has to fill with SetPropEntry afterwards.
    std::unique_ptr<TRMPropEditor> (*Create)(void* designer, int propCount);
};
// The static inside gives one descriptor for each T, so two calls for the same T return the same
// address and comparing pointers compares editor classes. T needs an accessible EditorClassName
// and a constructor taking (void*, int).
template <class T>
const TRMPropEditorClass* RMEditorClass()
{
    static const TRMPropEditorClass c{
        T::EditorClassName, [](void* designer, int count) -> std::unique_ptr<TRMPropEditor> {
            return std::make_unique<T>(designer, count);
        }};
    return &c;
}

using TRMGetEditorClass =
    std::function<const TRMPropEditorClass*(platform::TObject* instance, const platform::TPropInfo* propInfo)>;
using TRMPropEditorList = std::vector<std::unique_ptr<TRMPropEditor>>;

// One inspected object with its own property description. The description is kept per object
// because objects of different classes can share a property's name and type and still describe it
// separately. Both are plain pointers and own nothing.
struct TRMPropEditorPropListItem {
    platform::TObject* Instance = nullptr;
    const platform::TPropInfo* PropInfo = nullptr;
};

// The properties every object shares, each with its editor (see the
// inspector); used by the inspector and by class and component editors for
// their sub-properties.
void RMCollectPropEditors(void* designer, const std::vector<platform::TObject*>& objects, TRMPropEditorList& result,
                          const TRMGetEditorClass& getEditorClass, TRMCustomPropertyInspector* inspector,
                          bool excludeNotNested);

// Has to stand in a public section, since RMEditorClass reads EditorClassName from outside. The
// inherited constructors supply the (designer, propCount) form that Create calls, and the new
// EditorClassName hides the base's, which would otherwise be reported for the derived class.
#define RM_PROP_EDITOR(Class, Base)                                                                                    \
    static constexpr const char* EditorClassName = #Class;                                                             \
    using Base::Base;

// Base of the editors, and also the one used for a property kind that has no editor of its own.
// Rows own editors through unique_ptr and copying is deleted, so an editor has one owner while its
// slots can be shared with nested editors.
class TRMPropEditor {
public:
    static constexpr const char* EditorClassName = "TRMPropEditor";
    TRMPropEditor(void* designer, int propCount);
    virtual ~TRMPropEditor();
    TRMPropEditor(const TRMPropEditor&) = delete;
    TRMPropEditor& operator=(const TRMPropEditor&) = delete;

    virtual QString GetValue();
    virtual void SetValue(const QString& value);
    // Asked again at each row update, double click and pick list, not stored by the row, so it
    // should stay cheap and free of side effects.
    virtual TRMPropAttributes GetAttributes();
    // Receives an empty list from the row and adds the allowed texts; each should be a text that
    // SetValue accepts, as a pick or a double click writes it back.
    virtual void GetValues(QStringList& values);
    // Appends to result, which owns the new editors until the inspector moves them into child
    // rows. getEditorClass is the inspector's own chooser, so its filters and registrations can
    // hold for sub-properties too.
    virtual void GetSubProps(TRMPropEditorList& result, const TRMGetEditorClass& getEditorClass,
                             TRMCustomPropertyInspector* inspector);
    virtual QString GetPropName();
    // Decides whether Value shows a text or stays empty for several objects.
    virtual bool AllEqual();
    virtual void Edit();
    virtual void ListMeasureHeight(const QString& text, platform::TCanvas& canvas, int& height);
    virtual void ListMeasureWidth(const QString& text, platform::TCanvas& canvas, int& width);
    virtual void ListDrawValue(const QString& text, platform::TCanvas& canvas, const platform::TRect& rect,
                               bool selected);

    QString PropName() { return GetPropName(); }
    // GetValue when all objects agree, else empty.
    QString Value();
    const platform::TTypeInfo& PropTypeInfo() const;
    int PropCount() const { return FPropCount; }
    void* Designer() const { return FDesigner; }

    // In this group i is the object's index; the default 0 reads the first object, whose value
    // stands for the whole selection.
    qint64 GetOrdValue(int i = 0) const;
    qint64 GetInt64Value(int i = 0) const;
    double GetFloatValue(int i = 0) const;
    QString GetStrValue(int i = 0) const;
    platform::Variant GetVarValue(int i = 0) const;
    platform::TObject* GetObjValue(int i = 0) const;
    // The index is not checked: i must lie in 0 to PropCount() - 1, and a negative one would turn
    // into a huge size_t.
    platform::TObject* GetInstance(int i) const { return FPropList[size_t(i)].Instance; }
    const platform::TPropInfo* GetPropInfo(int i) const { return FPropList[size_t(i)].PropInfo; }
    void SetOrdValue(qint64 value);
    // Ordinals travel as qint64 already, so 64-bit values take the same path without losing bits.
    void SetInt64Value(qint64 value) { SetOrdValue(value); }
    void SetFloatValue(double value);
    void SetStrValue(const QString& value);
    void SetVarValue(const platform::Variant& value);
    // Writes an object (a reference, or a value the setter copies).
    void SetObjValue(platform::TObject* value);
    // To be called for each index below PropCount() before the editor is asked anything; an item
    // starts with null pointers.
    void SetPropEntry(int i, platform::TObject* instance, const platform::TPropInfo* propInfo);
    void Modified();

    platform::TComponent* GetComponent(const QString& name);
    QString GetComponentName(platform::TComponent* component);
    void GetComponentNames(const platform::TClassInfo& classInfo, QStringList& names);

    // A row points this at the inspector's AfterEditorModified, which reads all rows again,
    // including the one whose editor reports the change.
    std::function<void()> OnModified;
    // Gives null when the inspector has no handler, so the result has to be checked.
    std::function<platform::TComponent*(const QString& name)> OnGetComponent;
    std::function<void(const platform::TClassInfo& classInfo, QStringList& names)> OnGetComponentNames;
    // The name goes in and out by reference; with no handler in the inspector it stays as the
    // caller set it.
    std::function<void(platform::TComponent* component, QString& name)> OnGetComponentName;

protected:
    // For nested editors: shares the parent's objects.
    explicit TRMPropEditor(TRMPropEditor& parent);
    // Writes into every object, giving the objects already written their
    // old value back when one fails.
    template <class Get, class Set, class V>
    void WriteAll(Get get, Set set, const V& value);
    // Whether every object's value (value(i)) equals the first one's.
    template <class Value>
    bool AllSame(Value value) const
    {
        // Kept as a copy to compare the rest with. The values 5, 5, 7 end the loop at index 2 with
        // false; a single object skips the loop and gives true. At least one object is needed,
        // since value(0) is read without a check.
        const auto first = value(0);
        for (int i = 1; i < FPropCount; ++i)
            if (value(i) != first)
                return false;
        return true;
    }
    // AllSame over one kind's getter (getter: TPropInfo::OrdGetter and the
    // like), called straight for each object; an object whose property has
    // no such getter is read through read, which raises as a plain read does.
    template <class T>
    bool AllSameRead(const std::function<T(const platform::TObject&)>& (platform::TPropInfo::*getter)() const,
                     T (TRMPropEditor::*read)(int) const) const;

    // Shared ownership of the slots, so they last as long as any editor that holds them. It stands
    // before FPropList because members are set up in order of declaration, and the reference can
    // only be bound to a list that already exists.
    std::shared_ptr<std::vector<TRMPropEditorPropListItem>> FPropListShared;
    // A reference is bound once, so an editor keeps the same list for life; a change to a slot is
    // seen by each editor sharing it.
    std::vector<TRMPropEditorPropListItem>& FPropList;
    int FPropCount;
    void* FDesigner;
};

// Base for rows that show a part of one value instead of a property of their own. It is built from
// a parent, not from (designer, count), so RMEditorClass cannot make it and it cannot be
// registered for a type.
class TRMNestedPropEditor : public TRMPropEditor {
public:
    static constexpr const char* EditorClassName = "TRMNestedPropEditor";
    explicit TRMNestedPropEditor(TRMPropEditor& parent) : TRMPropEditor(parent) {}
    // A general name; the set element and variant type editors replace it, which they need because
    // rows are found by caption.
    QString GetPropName() override { return QStringLiteral("SubProp"); }
};

// One AllEqual serves the derived integer, character, enumeration, set and shortcut editors, which
// differ in how they turn the ordinal into text.
class TRMOrdinalPropEditor : public TRMPropEditor {
public:
    RM_PROP_EDITOR(TRMOrdinalPropEditor, TRMPropEditor)
    bool AllEqual() override;
};

class TRMIntegerPropEditor : public TRMOrdinalPropEditor {
public:
    RM_PROP_EDITOR(TRMIntegerPropEditor, TRMOrdinalPropEditor)
    QString GetValue() override;
    void SetValue(const QString& value) override;
    // The text as a value of the property's type, or the range error.
    qint64 IntegerOf(const QString& text) const;
};

class TRMCharPropEditor : public TRMOrdinalPropEditor {
public:
    RM_PROP_EDITOR(TRMCharPropEditor, TRMOrdinalPropEditor)
    QString GetValue() override;
    void SetValue(const QString& value) override;
};

class TRMEnumPropEditor : public TRMOrdinalPropEditor {
public:
    RM_PROP_EDITOR(TRMEnumPropEditor, TRMOrdinalPropEditor)
    TRMPropAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(QStringList& values) override;
    void SetValue(const QString& value) override;
};

class TRMFloatPropEditor : public TRMPropEditor {
public:
    RM_PROP_EDITOR(TRMFloatPropEditor, TRMPropEditor)
    bool AllEqual() override;
    QString GetValue() override;
    void SetValue(const QString& value) override;
};

class TRMStringPropEditor : public TRMPropEditor {
public:
    RM_PROP_EDITOR(TRMStringPropEditor, TRMPropEditor)
    bool AllEqual() override;
    QString GetValue() override;
    void SetValue(const QString& value) override;
};

// Has no SetValue of its own; the set is meant to be changed through its sub-rows, one
// TRMSetElemPropEditor for each element.
class TRMSetPropEditor : public TRMOrdinalPropEditor {
public:
    RM_PROP_EDITOR(TRMSetPropEditor, TRMOrdinalPropEditor)
    TRMPropAttributes GetAttributes() override;
    QString GetValue() override;
    void GetSubProps(TRMPropEditorList& result, const TRMGetEditorClass& getEditorClass,
                     TRMCustomPropertyInspector* inspector) override;
};

// One element of a set: "True" or "False". Writing changes only that
// element, in each object's own set.
class TRMSetElemPropEditor : public TRMNestedPropEditor {
public:
    static constexpr const char* EditorClassName = "TRMSetElemPropEditor";
    // The slots come from the set's editor, so sibling elements share them and differ only in
    // element.
    TRMSetElemPropEditor(TRMPropEditor& parent, int element) : TRMNestedPropEditor(parent), FElement(element) {}
    int Element() const { return FElement; }
    TRMPropAttributes GetAttributes() override;
    QString GetPropName() override;
    QString GetValue() override;
    void GetValues(QStringList& values) override;
    // A comparison of its own is needed because sets that differ can agree on one element: {0, 1}
    // and {0, 2} both hold 0.
    bool AllEqual() override;
    void SetValue(const QString& value) override;

private:
    int FElement;
};

class TRMClassPropEditor : public TRMPropEditor {
public:
    RM_PROP_EDITOR(TRMClassPropEditor, TRMPropEditor)
    TRMPropAttributes GetAttributes() override;
    // The text names the declared type, the same for every object.
    bool AllEqual() override { return true; }
    // As AllEqual is fixed to true, Value gives this text for any number of objects, even when
    // each holds a different sub-object.
    QString GetValue() override;
    void GetSubProps(TRMPropEditorList& result, const TRMGetEditorClass& getEditorClass,
                     TRMCustomPropertyInspector* inspector) override;
};

// Derives from TRMPropEditor and not from TRMClassPropEditor, because here the text stands for the
// component referred to, which can differ between objects, so AllEqual has to compare.
class TRMComponentPropEditor : public TRMPropEditor {
public:
    RM_PROP_EDITOR(TRMComponentPropEditor, TRMPropEditor)
    TRMPropAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(QStringList& values) override;
    void SetValue(const QString& value) override;
    bool AllEqual() override;
    void GetSubProps(TRMPropEditorList& result, const TRMGetEditorClass& getEditorClass,
                     TRMCustomPropertyInspector* inspector) override;
};

class TRMVariantPropEditor : public TRMPropEditor {
public:
    RM_PROP_EDITOR(TRMVariantPropEditor, TRMPropEditor)
    TRMPropAttributes GetAttributes() override;
    QString GetValue() override;
    void SetValue(const QString& value) override;
    void GetSubProps(TRMPropEditorList& result, const TRMGetEditorClass& getEditorClass,
                     TRMCustomPropertyInspector* inspector) override;
};

// The sub-row named "Type" under a variant; it works on the same slots as the variant's own
// editor, so both rows describe one value.
class TRMVariantTypePropEditor : public TRMNestedPropEditor {
public:
    static constexpr const char* EditorClassName = "TRMVariantTypePropEditor";
    using TRMNestedPropEditor::TRMNestedPropEditor;
    TRMPropAttributes GetAttributes() override;
    QString GetPropName() override { return QStringLiteral("Type"); }
    QString GetValue() override;
    void GetValues(QStringList& values) override;
    bool AllEqual() override;
    void SetValue(const QString& value) override;
};

// Not an ordinal editor, so it brings its own AllEqual; writing can still use SetInt64Value, which
// passes through SetOrdValue.
class TRMInt64PropEditor : public TRMPropEditor {
public:
    RM_PROP_EDITOR(TRMInt64PropEditor, TRMPropEditor)
    bool AllEqual() override;
    QString GetValue() override;
    void SetValue(const QString& value) override;
};

// A component's name: for one object only. A name that is taken, empty,
// too long or not usable in expressions is refused with a message.
class TRMComponentNamePropEditor : public TRMStringPropEditor {
public:
    // The attributes lack rpaMultiSelect, so this row vanishes once two objects are inspected and
    // one name is never written to both. rpaNotNested also keeps it out of nested collections that
    // ask for that.
    RM_PROP_EDITOR(TRMComponentNamePropEditor, TRMStringPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaNotNested; }
    void SetValue(const QString& value) override;
};

// Holds reading, writing and comparing for dates, times and both together. TRMTimePropEditor and
// TRMDateTimePropEditor replace only Text and Read, so the two must stay a matching pair: what
// Text writes, Read has to take back.
class TRMDatePropEditor : public TRMPropEditor {
public:
    RM_PROP_EDITOR(TRMDatePropEditor, TRMPropEditor)
    bool AllEqual() override;
    QString GetValue() override;
    void SetValue(const QString& value) override;

protected:
    virtual QString Text(double value) const;
    virtual bool Read(const QString& text, double& value) const;
};

class TRMTimePropEditor : public TRMDatePropEditor {
public:
    RM_PROP_EDITOR(TRMTimePropEditor, TRMDatePropEditor)

protected:
    QString Text(double value) const override;
    bool Read(const QString& text, double& value) const override;
};

class TRMDateTimePropEditor : public TRMDatePropEditor {
public:
    RM_PROP_EDITOR(TRMDateTimePropEditor, TRMDatePropEditor)

protected:
    QString Text(double value) const override;
    bool Read(const QString& text, double& value) const override;
};

// Behaves as a plain string apart from its attributes: rpaAutoUpdate is passed on to the row.
class TRMCaptionPropEditor : public TRMStringPropEditor {
public:
    RM_PROP_EDITOR(TRMCaptionPropEditor, TRMStringPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaMultiSelect | rpaAutoUpdate; }
};

class TRMColorPropEditor : public TRMIntegerPropEditor {
public:
    RM_PROP_EDITOR(TRMColorPropEditor, TRMIntegerPropEditor)
    TRMPropAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(QStringList& values) override;
    void SetValue(const QString& value) override;
    void Edit() override;
    void ListMeasureHeight(const QString& text, platform::TCanvas& canvas, int& height) override;
    void ListMeasureWidth(const QString& text, platform::TCanvas& canvas, int& width) override;
    void ListDrawValue(const QString& text, platform::TCanvas& canvas, const platform::TRect& rect,
                       bool selected) override;
};

class TRMCursorPropEditor : public TRMIntegerPropEditor {
public:
    RM_PROP_EDITOR(TRMCursorPropEditor, TRMIntegerPropEditor)
    TRMPropAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(QStringList& values) override;
    void SetValue(const QString& value) override;
};

class TRMFontCharsetPropEditor : public TRMIntegerPropEditor {
public:
    RM_PROP_EDITOR(TRMFontCharsetPropEditor, TRMIntegerPropEditor)
    TRMPropAttributes GetAttributes() override;
    QString GetValue() override;
    void GetValues(QStringList& values) override;
    void SetValue(const QString& value) override;
};

// The value is an ordinary string; only the list of suggestions is added, and rpaSortList leaves
// its ordering to the row.
class TRMFontNamePropEditor : public TRMStringPropEditor {
public:
    RM_PROP_EDITOR(TRMFontNamePropEditor, TRMStringPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaValueList | rpaMultiSelect | rpaSortList; }
    void GetValues(QStringList& values) override;
};

class TRMImeNamePropEditor : public TRMStringPropEditor {
public:
    RM_PROP_EDITOR(TRMImeNamePropEditor, TRMStringPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaValueList | rpaMultiSelect | rpaSortList; }
    void GetValues(QStringList& values) override;
};

class TRMFontPropEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(TRMFontPropEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override;
    void Edit() override;
};

class TRMModalResultPropEditor : public TRMIntegerPropEditor {
public:
    RM_PROP_EDITOR(TRMModalResultPropEditor, TRMIntegerPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaValueList | rpaMultiSelect; }
    QString GetValue() override;
    void GetValues(QStringList& values) override;
    void SetValue(const QString& value) override;
};

// Adds its bit to the enumeration editor's attributes instead of listing them again, so a change
// there carries over. The ListMeasure and ListDraw methods go with that bit.
class TRMPenStylePropEditor : public TRMEnumPropEditor {
public:
    RM_PROP_EDITOR(TRMPenStylePropEditor, TRMEnumPropEditor)
    TRMPropAttributes GetAttributes() override { return TRMEnumPropEditor::GetAttributes() | rpaOwnerDrawList; }
    void ListMeasureHeight(const QString& text, platform::TCanvas& canvas, int& height) override;
    void ListMeasureWidth(const QString& text, platform::TCanvas& canvas, int& width) override;
    void ListDrawValue(const QString& text, platform::TCanvas& canvas, const platform::TRect& rect,
                       bool selected) override;
};

class TRMBrushStylePropEditor : public TRMEnumPropEditor {
public:
    RM_PROP_EDITOR(TRMBrushStylePropEditor, TRMEnumPropEditor)
    TRMPropAttributes GetAttributes() override { return TRMEnumPropEditor::GetAttributes() | rpaOwnerDrawList; }
    void ListMeasureHeight(const QString& text, platform::TCanvas& canvas, int& height) override;
    void ListMeasureWidth(const QString& text, platform::TCanvas& canvas, int& width) override;
    void ListDrawValue(const QString& text, platform::TCanvas& canvas, const platform::TRect& rect,
                       bool selected) override;
};

// With no attributes the row is plain text for one object and is left out for several, as
// rpaMultiSelect is missing.
class TRMTabOrderPropEditor : public TRMIntegerPropEditor {
public:
    RM_PROP_EDITOR(TRMTabOrderPropEditor, TRMIntegerPropEditor)
    TRMPropAttributes GetAttributes() override { return 0; }
};

class TRMShortCutPropEditor : public TRMOrdinalPropEditor {
public:
    RM_PROP_EDITOR(TRMShortCutPropEditor, TRMOrdinalPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaValueList | rpaMultiSelect; }
    QString GetValue() override;
    void GetValues(QStringList& values) override;
    void SetValue(const QString& value) override;
};

// rpaReadOnly keeps the text in the row from being typed over, while rpaDialog still gives the
// button, so the list is changed through Edit alone.
class TRMStringsPropEditor : public TRMClassPropEditor {
public:
    RM_PROP_EDITOR(TRMStringsPropEditor, TRMClassPropEditor)
    TRMPropAttributes GetAttributes() override { return rpaDialog | rpaMultiSelect | rpaReadOnly; }
    void Edit() override;
};

// The string-list dialog of the TStrings editor.
class TRMStringsEditorDlg : public QDialog {
public:
    explicit TRMStringsEditorDlg(QWidget* parent = nullptr);
    // Defined out of line because TStrings is only declared here, and the unique_ptr needs the
    // complete type to delete it.
    ~TRMStringsEditorDlg() override;
    // Runs the dialog; true for OK.
    bool Execute();
    // Refers to the dialog's own list, so it must not be used after the dialog is gone.
    platform::TStrings& Lines();
    void SetLines(const platform::TStrings& lines);
    QPlainTextEdit* Memo() const { return memMain; }
    QLabel* LineCountLabel() const { return lbLineCount; }

private:
    void UpdateLineCount();
    QLabel* lbLineCount;
    QPlainTextEdit* memMain;
    // Owned by the dialog and separate from the list given to SetLines, which is taken as const.
    std::unique_ptr<platform::TStrings> lines_;
};

} // namespace zivurozuzidev
