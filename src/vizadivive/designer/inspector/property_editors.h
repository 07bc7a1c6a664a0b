#pragma once

#include "platform/runtime/string_list.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class TCanvas;
class TObject;
class TPropInfo;
struct TRect;
} // namespace platform

// Property editors: one published property of one or more objects as the
// inspector's text, and the text typed back. Values are read from the first
// object and written into all of them; objects whose property has no writer
// are skipped. Invalid text raises the platform's conversion error for
// numbers and dates, otherwise an exception with the text of "prInvProp".
namespace vizadivive {

class TfrxCustomDesigner;

enum TfrxPropertyAttribute : unsigned {
    paValueList = 1,
    paSortList = 2,
    paDialog = 4,
    paMultiSelect = 8,
    paSubProperties = 16,
    paReadOnly = 32,
    paOwnerDraw = 64,
};
using TfrxPropertyAttributes = unsigned;

class TfrxPropertyEditor {
public:
    explicit TfrxPropertyEditor(TfrxCustomDesigner* designer);
    TfrxPropertyEditor(const TfrxPropertyEditor&) = delete;
    TfrxPropertyEditor& operator=(const TfrxPropertyEditor&) = delete;
    virtual ~TfrxPropertyEditor();

    // Adds an edited object with its property; the first added is shown.
    void AddTarget(platform::TObject* object, const platform::TPropInfo* property);
    // Appends the objects another editor edits (merging a selection).
    void AddTargetsOf(const TfrxPropertyEditor& other);
    // Room for the targets of a selection of count objects.
    void ReserveTargets(size_t count) { targets_.reserve(count); }
    int TargetCount() const { return int(targets_.size()); }
    // How many objects have been written since the editor was made: a
    // writer that raises on one object of a selection leaves the ones
    // before it changed, which the inspector must still report.
    int WriteCount() const { return writeCount_; }

    // Steps to the next of GetValues (the first after the last, or when the
    // current text is not among them); false when there are no choices.
    virtual bool Edit();
    virtual TfrxPropertyAttributes GetAttributes() const { return paMultiSelect; }
    virtual QString GetName() const;
    virtual QString GetValue() const { return QStringLiteral("(Unknown)"); }
    virtual void GetValues();
    virtual void SetValue(const QString& value) { (void)value; }
    // Draws item index of Values() in a drop-down whose canvas has its brush
    // and font set for the item's state; leaves the pen grey for what a
    // derived editor draws next.
    virtual void OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect);
    // Draws the value cell of the inspector's row; leaves the pen grey.
    virtual void OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect);
    // The width an owner-drawn drop-down needs besides its widest text.
    virtual int GetExtraLBSize() const { return itemHeight_ + 2; }

    platform::TObject* Component() const;
    const platform::TPropInfo* PropInfo() const;
    const platform::TStringList& Values() const { return values_; }
    TfrxCustomDesigner* Designer() const { return designer_; }
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height) { itemHeight_ = height; }

protected:
    qint64 GetFirstOrd() const;
    double GetFirstFloat() const;
    QString GetFirstStr() const;
    // The designer's inspector stays still until the last object is written
    // (ordinals and objects: the values that may change what it lists).
    void ApplyOrd(qint64 value);
    void ApplyFloat(double value);
    void ApplyStr(const QString& value);
    void ApplyObject(platform::TObject* value);
    void AppendValue(const QString& text) { values_.Add(text); }
    [[noreturn]] static void RaiseInvalidValue();

    struct Target {
        platform::TObject* object;
        const platform::TPropInfo* property;
    };
    platform::TStringList values_;
    std::vector<Target> targets_;

private:
    void ApplyBracketed(const std::function<void(const Target&)>& write);

    TfrxCustomDesigner* designer_;
    int itemHeight_ = 0;
    int writeCount_ = 0;
};

class TfrxIntegerProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString GetValue() const override;
    void SetValue(const QString& value) override;
};

class TfrxFloatProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString GetValue() const override;
    // Either separator is read as the decimal one; blanks around are dropped.
    void SetValue(const QString& value) override;
};

class TfrxCharProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString GetValue() const override;
    void SetValue(const QString& value) override;
};

class TfrxStringProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString GetValue() const override;
    void SetValue(const QString& value) override;
};

// A name is never edited for several objects at once.
class TfrxNameProperty : public TfrxStringProperty {
public:
    using TfrxStringProperty::TfrxStringProperty;
    TfrxPropertyAttributes GetAttributes() const override { return 0; }
};

class TfrxEnumProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paSortList | paMultiSelect; }
    QString GetValue() const override;
    void GetValues() override;
    void SetValue(const QString& value) override;
};

class TfrxSetProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    TfrxPropertyAttributes GetAttributes() const override { return paMultiSelect | paSubProperties | paReadOnly; }
    QString GetValue() const override;
};

// One member of a set, shown as "True" or "False" under the member's name.
class TfrxSetElementProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    void SetElement(int element) { element_ = element; }
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paSortList | paMultiSelect; }
    QString GetName() const override;
    QString GetValue() const override;
    void GetValues() override;
    void SetValue(const QString& value) override;

private:
    int element_ = 0;
};

// An object the property's owner keeps (font, frame): its own properties
// are the item's sub-list.
class TfrxClassProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    TfrxPropertyAttributes GetAttributes() const override { return paMultiSelect | paSubProperties | paReadOnly; }
    QString GetValue() const override;
};

// A reference to another object of the report, by name.
class TfrxComponentProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paSortList | paMultiSelect; }
    QString GetValue() const override;
    // The objects of the edited object's page (or below the object itself)
    // whose class fits, never the edited object.
    void GetValues() override;
    // Any object of the report by name, also one on another page.
    void SetValue(const QString& value) override;
};

// A colour by its name ("clRed") or number; the ellipsis opens the colour dialog.
class TfrxColorProperty : public TfrxIntegerProperty {
public:
    using TfrxIntegerProperty::TfrxIntegerProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect | paOwnerDraw; }
    bool Edit() override;
    QString GetValue() const override;
    void GetValues() override;
    void SetValue(const QString& value) override;
    // The text, then a swatch of the value's colour.
    void OnDrawItem(platform::TCanvas& canvas, const platform::TRect& rect) override;
    void OnDrawLBItem(platform::TCanvas& canvas, int index, const platform::TRect& rect) override;
};

// A font object: its properties below it, the ellipsis opens the font dialog,
// whose font is written into every object.
class TfrxFontProperty : public TfrxClassProperty {
public:
    using TfrxClassProperty::TfrxClassProperty;
    TfrxPropertyAttributes GetAttributes() const override
    {
        return paDialog | paMultiSelect | paSubProperties | paReadOnly;
    }
    bool Edit() override;
};

// A face name, chosen among the installed fonts.
class TfrxFontNameProperty : public TfrxStringProperty {
public:
    using TfrxStringProperty::TfrxStringProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paSortList | paMultiSelect; }
    void GetValues() override;
};

// A character set by its constant name ("GB2312_CHARSET") or number.
class TfrxFontCharsetProperty : public TfrxIntegerProperty {
public:
    using TfrxIntegerProperty::TfrxIntegerProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paSortList | paMultiSelect; }
    QString GetValue() const override;
    void GetValues() override;
    void SetValue(const QString& value) override;
};

// A keyboard shortcut in the platform's text ("Shift+Ctrl+F1", "(None)").
class TfrxShortCutProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect; }
    QString GetValue() const override;
    // "(None)" and the 108 shortcuts a menu item usually takes.
    void GetValues() override;
    // A text that names no key is refused rather than stored as no shortcut.
    void SetValue(const QString& value) override;
};

// A cursor by its constant name ("crHandPoint") or number.
class TfrxCursorProperty : public TfrxIntegerProperty {
public:
    using TfrxIntegerProperty::TfrxIntegerProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paSortList | paMultiSelect; }
    QString GetValue() const override;
    void GetValues() override;
    void SetValue(const QString& value) override;
};

class TfrxModalResultProperty : public TfrxIntegerProperty {
public:
    using TfrxIntegerProperty::TfrxIntegerProperty;
    TfrxPropertyAttributes GetAttributes() const override { return paValueList | paMultiSelect; }
    QString GetValue() const override;
    void GetValues() override;
    void SetValue(const QString& value) override;
};

// Dates and times as days since 1899-12-30; 0 shows empty.
class TfrxDateTimeProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString GetValue() const override;
    void SetValue(const QString& value) override;
};

class TfrxDateProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString GetValue() const override;
    void SetValue(const QString& value) override;
};

class TfrxTimeProperty : public TfrxPropertyEditor {
public:
    using TfrxPropertyEditor::TfrxPropertyEditor;
    QString GetValue() const override;
    void SetValue(const QString& value) override;
};

class TfrxPropertyList;

struct TfrxPropertyItem {
    std::unique_ptr<TfrxPropertyEditor> Editor;
    bool Expanded = false;
    // The value object's own properties, or the members of a set.
    std::unique_ptr<TfrxPropertyList> SubProperty;
};

// The published properties of one object (sorted by name, ASCII case
// ignored), each with its editor; after frxBuildPropertyList the editors hold
// every selected object.
class TfrxPropertyList {
public:
    explicit TfrxPropertyList(TfrxCustomDesigner* designer, TfrxPropertyList* parent = nullptr);
    ~TfrxPropertyList();

    // Clears the list and fills it with the object's properties.
    void SetComponent(platform::TObject* component);
    platform::TObject* Component() const { return component_; }
    TfrxCustomDesigner* Designer() const { return designer_; }
    TfrxPropertyList* Parent() const { return parent_; }
    int Count() const { return int(items_.size()); }
    TfrxPropertyItem& Items(int index) const { return *items_.at(size_t(index)); }
    TfrxPropertyItem& Add();
    // Takes an item out of another list; its sub-list, if any, now hangs below this one.
    void Append(std::unique_ptr<TfrxPropertyItem> item);
    // Takes the item out; its editor and sub-list go to the caller.
    std::unique_ptr<TfrxPropertyItem> Extract(int index);
    void Delete(int index);
    // Keeps the items that another list has too (same property, same type,
    // sub-objects of one class) and whose editors allow several objects.
    void Reduce(const TfrxPropertyList& other);
    // Appends the other list's objects to the editors, item by item.
    void Merge(const TfrxPropertyList& other);

private:
    TfrxCustomDesigner* designer_;
    TfrxPropertyList* parent_;
    platform::TObject* component_ = nullptr;
    std::vector<std::unique_ptr<TfrxPropertyItem>> items_;
};

// The list of a selection, reduced to what every object has; none for an
// empty selection.
std::unique_ptr<TfrxPropertyList> frxBuildPropertyList(const std::vector<platform::TObject*>& objects,
                                                       TfrxCustomDesigner* designer);

// The modal results' names, index = value.
const QStringList& frxModalResultNames();

// Enters the standard editors in the property-editor registry: the name,
// colour, font, font name, character set, modal result, shortcut, cursor
// and date-time types. Later calls add nothing while the registry holds them.
void frxRegisterStandardPropertyEditors();

} // namespace vizadivive
