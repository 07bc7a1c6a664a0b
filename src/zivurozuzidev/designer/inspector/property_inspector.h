#pragma once

#include "zivurozuzidev/designer/inspector/prop_editors.h"
#include "zivurozuzidev/designer/inspector/props_page.h"

#include <functional>
#include <vector>

// The property inspector: the published properties every inspected object
// shares, one grid row each, driven by a property editor chosen from this
// inspector's own registry (type, object class, property name → editor
// class) or from the built-in rules by type and kind. A value typed or
// picked goes into every inspected object; sub-properties expand as rows.
//
// While a value is being written the object list is locked: changing it
// then raises ERMPropsPage, so a handler of the write cannot free the
// editor at work.
namespace zivurozuzidev {

enum TRMPropertyInspectorPropKind : unsigned {
    pkProperties = 1u << 0,
    pkEvents = 1u << 1,
    pkReadOnly = 1u << 2,
};

struct TRMPropertyInspectorEditorDescr {
    const platform::TTypeInfo* TypeInfo = nullptr;
    const platform::TClassInfo* ObjectClass = nullptr;
    QString PropName;
    const TRMPropEditorClass* EditorClass = nullptr;
};

class TRMCustomPropertyInspector;

// A row of the inspector: it owns its editor and keeps its own copy of the
// value text last read from it.
class TRMPropertyInspectorItem : public TRMPropsPageItem {
public:
    TRMPropertyInspectorItem(TRMCustomPropertyInspector* owner, TRMPropsPageItem* parent);
    ~TRMPropertyInspectorItem() override;

    TRMPropEditor* Editor() const { return FEditor.get(); }
    void SetEditor(std::unique_ptr<TRMPropEditor> editor);
    // Re-reads caption, styles and value from the editor.
    void UpdateParams();

    void GetPickList(QStringList& list) override;
    void MeasureHeight(const QString& text, platform::TCanvas& canvas, int& height) override;
    void MeasureWidth(const QString& text, platform::TCanvas& canvas, int& width) override;
    void DrawValue(const QString& text, platform::TCanvas& canvas, const platform::TRect& rect,
                   bool selected) override;
    void EditButtonClick() override;
    void DblClick() override;

protected:
    QString GetDisplayValue() const override { return FDisplayValue; }
    void DoSetDisplayValue(const QString& value) override;

private:
    TRMCustomPropertyInspector* Inspector() const;
    // Whether the row's objects include a freed one; the list is then taken
    // again once the event at work ends, and the row does nothing.
    bool OverFreedObjects() const;
    std::unique_ptr<TRMPropEditor> FEditor;
    QString FDisplayValue;
};

class TRMCustomPropertyInspector : public TRMCustomPropsPage {
public:
    // Raised before a row writes its value or opens its dialog; false
    // cancels the change silently.
    using TOnBeforeModify = std::function<bool(TRMPropertyInspectorItem* sender, const QString& propName)>;
    using TOnAfterModify =
        std::function<void(TRMCustomPropertyInspector* sender, const QString& propName, const QString& propValue)>;
    using TOnFilterProp =
        std::function<void(platform::TObject* instance, const platform::TPropInfo* propInfo, bool& include)>;
    using TOnGetCaptionColor =
        std::function<void(const platform::TTypeInfo& propType, const QString& propName, platform::TColor& color)>;

    explicit TRMCustomPropertyInspector(QWidget* parent = nullptr);
    ~TRMCustomPropertyInspector() override;

    // --- the inspected objects (changing them while a value is written raises)
    void Add(platform::TObject* object);
    void AddObjects(const std::vector<platform::TObject*>& objects);
    void Delete(int index);
    void Remove(platform::TObject* object);
    void Clear();
    void AssignObjects(const std::vector<platform::TObject*>& objects);
    // The new list and its mode in one rebuild: a mode set on its own
    // rebuilds over the objects shown, which a deletion may just have freed.
    void AssignObjects(const std::vector<platform::TObject*>& objects, bool readOnly);
    platform::TObject* Objects(int index) const { return FObjects[size_t(index)]; }
    void SetObjects(int index, platform::TObject* object);
    int ObjectCount() const { return int(FObjects.size()); }
    int IndexOf(const platform::TObject* object) const;
    const std::vector<platform::TObject*>& ObjectList() const { return FObjects; }
    bool ObjectsLocked() const { return FObjectsLocked; }
    // Whether an object of the list has been freed since it was given.
    bool HoldsFreedObjects() const;
    // The object at index, or nullptr when it has been freed.
    platform::TObject* LiveObject(int index) const;
    // The objects of the list not freed since.
    std::vector<platform::TObject*> LiveObjects() const;
    // Takes the freed objects out of the list and builds the rows of the
    // others; true when any went. Nothing changes while a value is written.
    bool DropFreedObjects();

    // --- rows
    void UpdateItems();
    void Modified() { UpdateItems(); }
    void RebuildItems();
    // The top-level row of a property (by its declared name), or nullptr.
    TRMPropertyInspectorItem* FindItem(const QString& propName) const;

    // --- the registry
    void RegisterPropEditor(const platform::TTypeInfo& typeInfo, const platform::TClassInfo* objectClass,
                            const QString& propName, const TRMPropEditorClass* editorClass);
    void UnregisterPropEditor(const platform::TTypeInfo& typeInfo, const platform::TClassInfo* objectClass,
                              const QString& propName, const TRMPropEditorClass* editorClass);
    const std::vector<TRMPropertyInspectorEditorDescr>& Editors() const { return FEditors; }
    // The editor class of an object's property, or nullptr (no row).
    virtual const TRMPropEditorClass* GetEditorClass(platform::TObject* instance, const platform::TPropInfo* propInfo);

    // --- settings
    unsigned PropKinds() const { return FPropKinds; }
    void SetPropKinds(unsigned value);
    platform::TColor ComponentRefColor() const { return FComponentRefColor; }
    void SetComponentRefColor(platform::TColor value);
    platform::TColor ComponentRefChildColor() const { return FComponentRefChildColor; }
    void SetComponentRefChildColor(platform::TColor value);
    bool ExpandComponentRefs() const { return FExpandComponentRefs; }
    void SetExpandComponentRefs(bool value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    void* Designer() const { return FDesigner; }
    void SetDesigner(void* value);

    TOnBeforeModify OnBeforeModify;
    TOnAfterModify OnAfterModify;
    std::function<platform::TComponent*(const QString& name)> OnGetComponent;
    std::function<void(const platform::TClassInfo& classInfo, QStringList& names)> OnGetComponentNames;
    std::function<void(platform::TComponent* component, QString& name)> OnGetComponentName;
    TOnFilterProp OnFilterProp;
    TOnGetCaptionColor OnGetCaptionColor;
    std::function<const TRMPropEditorClass*(platform::TObject* instance, const platform::TPropInfo* propInfo)>
        OnGetEditorClass;
    // Raised when a refresh was asked while a write held the list, once the
    // write ended.
    std::function<void()> OnLockReleased;
    // Raised when a row's editor (its dialog, mostly) ended, after
    // OnBeforeModify was raised for it; changed is false for a dialog
    // cancelled.
    std::function<void(TRMPropertyInspectorItem* sender, bool changed)> OnEditEnded;

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    std::unique_ptr<TRMPropsPageItem> CreateItem(TRMPropsPageItem* parent) override;
    void ItemExpanded(TRMPropsPageItem* item) override;
    void ItemCollapsed(TRMPropsPageItem* item) override;
    platform::TColor GetCaptionColor(TRMPropsPageItem* item) override;

private:
    friend class TRMPropertyInspectorItem;
    void CheckObjectsLocked() const;
    void AfterEditorModified();
    TRMGetEditorClass EditorClassChooser();
    void AddRows(TRMObjectList& list, TRMPropEditorList& editors);
    void UpdateItemsOf(TRMObjectList& list);

    void SetObjectList(std::vector<platform::TObject*> objects);

    // The objects and their handles, which tell an object still alive from
    // one freed behind the inspector's back (the page's objects are freed
    // by paths that cannot all be made to tell it).
    std::vector<platform::TObject*> FObjects;
    std::vector<quint64> FHandles;
    std::vector<TRMPropertyInspectorEditorDescr> FEditors;
    unsigned FPropKinds = pkProperties;
    platform::TColor FComponentRefColor = platform::clMaroon;
    platform::TColor FComponentRefChildColor = platform::clGreen;
    bool FExpandComponentRefs = true;
    bool FReadOnly = false;
    void* FDesigner = nullptr;
    bool FObjectsLocked = false;
    // Set when an editor reports a change.
    bool FEditorModified = false;
};

// The inspector with everything published.
class TRMPropertyInspector : public TRMCustomPropertyInspector {
public:
    using TRMCustomPropertyInspector::TRMCustomPropertyInspector;
};

} // namespace zivurozuzidev
