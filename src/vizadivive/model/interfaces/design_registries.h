#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>
#include <memory>
#include <vector>

class QMenu;

namespace platform {
class TBitmap;
class TClassInfo;
class TObject;
class TTypeInfo;
} // namespace platform

// The designer's registries besides the palette: component editors,
// property editors, export filters and wizards. Module start-ups fill them
// before any window exists; the designer, the inspector and the preview look
// things up in them. None owns the classes, pictures or filters it points to.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomDesigner;
class TfrxCustomExportFilter;
class TfrxPropertyEditor;

// What the designer asks of an object's editor: made for one double-click or
// one context-menu action and freed after it.
class TfrxComponentEditor {
public:
    TfrxComponentEditor(TfrxComponent* component, TfrxCustomDesigner* designer, QMenu* menu)
        : Component(component), Designer(designer), Menu(menu)
    {
    }
    virtual ~TfrxComponentEditor() = default;

    virtual bool HasEditor() const { return false; }
    // True when the report was changed.
    virtual bool Edit() { return false; }
    // Fills Menu with the editor's commands, each tagged for Execute.
    virtual void GetMenuItems() {}
    virtual bool Execute(int /*tag*/, bool /*checked*/) { return false; }

    TfrxComponent* const Component;
    TfrxCustomDesigner* const Designer;
    // The temporary menu of a context-menu action, none otherwise.
    QMenu* const Menu;
};

// An editor "class" is its factory; its address is its identity, so the
// same factory unregisters what it registered.
using TfrxComponentEditorClass = std::unique_ptr<TfrxComponentEditor> (*)(TfrxComponent* component,
                                                                          TfrxCustomDesigner* designer, QMenu* menu);
using TfrxPropertyEditorClass = std::unique_ptr<TfrxPropertyEditor> (*)(TfrxCustomDesigner* designer);

struct TfrxComponentEditorItem {
    const platform::TClassInfo* ComponentClass = nullptr;
    TfrxComponentEditorClass ComponentEditor = nullptr;
};

class TfrxComponentEditorCollection {
public:
    void Register(const platform::TClassInfo& componentClass, TfrxComponentEditorClass componentEditor);
    // Removes every item of that editor.
    void UnRegister(TfrxComponentEditorClass componentEditor);
    // The editor of the object's exact class, else that of the last-registered
    // ancestor entry (not necessarily the nearest ancestor); none without one.
    std::unique_ptr<TfrxComponentEditor> GetComponentEditor(TfrxComponent* component, TfrxCustomDesigner* designer,
                                                            QMenu* menu) const;
    // The item GetComponentEditor would use, or none.
    const TfrxComponentEditorItem* FindComponentEditorItem(const platform::TClassInfo& componentClass) const;

    int Count() const { return int(items_.size()); }
    // An index outside the list raises EListError "List index out of bounds (%d)".
    const TfrxComponentEditorItem& GetComponentEditorItem(int index) const;

private:
    std::vector<std::unique_ptr<TfrxComponentEditorItem>> items_;
};

// A registration with no editor class hides the property.
struct TfrxPropertyEditorItem {
    const platform::TTypeInfo* PropertyType = nullptr;
    const platform::TClassInfo* ComponentClass = nullptr;
    QString PropertyName;
    TfrxPropertyEditorClass EditorClass = nullptr;
};

class TfrxPropertyEditorCollection {
public:
    // Appends, duplicates included; any of the first three may be none or empty.
    void Register(const platform::TTypeInfo* propertyType, const platform::TClassInfo* componentClass,
                  const QString& propertyName, TfrxPropertyEditorClass editorClass);
    void RegisterEventEditor(TfrxPropertyEditorClass editorClass);
    void UnRegister(TfrxPropertyEditorClass editorClass);
    // The index of the item that decides the property's editor, or -1 for the
    // caller's default. Script-event types (named "Tfrx…Event") take the event
    // editor. Otherwise, from the last registration backwards, the first item
    // naming the property (type-and-name without a class, or a class of the
    // component or an ancestor whatever its type) wins; failing that, the
    // earliest type-only item of the property's type. Names ignore ASCII case,
    // types compare by identity.
    int GetPropertyEditor(const platform::TTypeInfo* propertyType, const platform::TObject* component,
                          const QString& propertyName) const;

    int Count() const { return int(items_.size()); }
    int EventEditorItem() const { return eventEditorItem_; }
    // An index outside the list raises EListError "List index out of bounds (%d)".
    const TfrxPropertyEditorItem& GetPropertyEditorItem(int index) const;

private:
    int FindPropertyEditor(const platform::TTypeInfo* propertyType, const platform::TClassInfo* componentClass,
                           const QString& propertyName) const;

    std::vector<std::unique_ptr<TfrxPropertyEditorItem>> items_;
    int eventEditorItem_ = -1;
    // The answers so far, per type, class and name: the inspector asks for
    // every property of every selected object, thousands after a paste,
    // and the answer is a walk of every registration.
    struct TQuestion {
        const platform::TTypeInfo* type;
        const platform::TClassInfo* componentClass;
        QString name;
        bool operator==(const TQuestion&) const = default;
        friend size_t qHash(const TQuestion& q, size_t seed = 0)
        {
            return qHashMulti(seed, q.type, q.componentClass, q.name);
        }
    };
    mutable QHash<TQuestion, int> answers_;
};

// Hides the ";"-separated properties of the class and its descendants from
// the inspector, unless a later registration names them again.
void frxHideProperties(const platform::TClassInfo& componentClass, const QString& props);

struct TfrxExportFilterItem {
    TfrxCustomExportFilter* Filter = nullptr;
};

// The export menus' view of frxExportFilters(): filters enter that list when
// they are made and leave it when they are freed, so this adds only the
// registry's operations over it.
class TfrxExportFilterCollection {
public:
    // Ignores none, a filter already listed and one made unregistered.
    void Register(TfrxCustomExportFilter* filter);
    void Unregister(TfrxCustomExportFilter* filter);

    int Count() const;
    // An index outside the list raises EListError "List index out of bounds (%d)".
    TfrxExportFilterItem GetExportFilterItem(int index) const;
};

struct TfrxWizardItem {
    // A class of TfrxCustomWizard.
    const platform::TClassInfo* ClassRef = nullptr;
    // Not owned.
    platform::TBitmap* ButtonBmp = nullptr;
    // Not owned; the 32x32 picture of the new-item dialog.
    platform::TBitmap* WizardButtonBmp = nullptr;
    int ButtonImageIndex = -1;
    // Set by the designer once it has added ButtonBmp to its button images.
    int ToolBarButtonImageIndex = -1;
    bool IsToolbarWizard = false;
};

class TfrxWizardCollection {
public:
    // Each does nothing for a class already registered.
    void Register(const platform::TClassInfo& classRef, platform::TBitmap* buttonBmp, bool isToolbarWizard = false,
                  platform::TBitmap* bmp32x32 = nullptr);
    void Register1(const platform::TClassInfo& classRef, int imageIndex);
    void Unregister(const platform::TClassInfo& classRef);

    int Count() const { return int(items_.size()); }
    // An index outside the list raises EListError "List index out of bounds (%d)".
    TfrxWizardItem& GetWizardItem(int index) const;

private:
    bool Registered(const platform::TClassInfo& classRef) const;
    std::vector<std::unique_ptr<TfrxWizardItem>> items_;
};

// Each registry is created empty on first use.
TfrxComponentEditorCollection& frxComponentEditors();
TfrxPropertyEditorCollection& frxPropertyEditors();
TfrxExportFilterCollection& frxExportFilterCollection();
TfrxWizardCollection& frxWizardCollection();

// Shut-down: frees the palette, component-editor, property-editor,
// export-filter and wizard registries in that order; the next use of an
// accessor creates an empty one.
void frxFreeDesignRegistries();

} // namespace vizadivive
