/*
 * Keeps the rows of a property inspector in step with the objects it shows. Changes to the
 * objects, the filters or the registered editors end in RebuildItems, which collects editors for
 * the shared properties and gives each to a row; expanding a row does the same one level down.
 * Typed text goes through the row's editor into the objects, and the editor's notice returns as
 * AfterEditorModified, which reads the rows again. While an editor works, FObjectsLocked holds off
 * changes that would free its row. Objects are also remembered by handle, so those freed elsewhere
 * are found and dropped before a row reads them.
 */
#include "zivurozuzidev/designer/inspector/property_inspector.h"

#include "platform/graphics/font.h"
#include "platform/runtime/components.h"

#include <QEvent>
#include <QMetaObject>
#include <algorithm>

namespace zivurozuzidev {

using platform::TClassInfo;
using platform::TObject;
using platform::TPropInfo;
using platform::TTypeInfo;
using platform::TTypeKind;

namespace {

const QString LockedMessage = QStringLiteral("Property inspector is changing property value. Can not change objects");

// Property names are matched without regard to case: "Left" and "LEFT" are the same property.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Exact and case-sensitive, on the type's own name: a type with another name but the same kind is
// not matched and gets the editor of its kind.
bool IsNamed(const TTypeInfo& type, const char* name)
{
    return type.Name() == QLatin1String(name);
}

// Follows the class chain, so descendants count, where IsNamed would take just the one type. A
// class type without class information gives false.
bool ClassDescends(const TTypeInfo& type, const char* name)
{
    return type.Kind() == TTypeKind::tkClass && type.ClassType() != nullptr
           && type.ClassType()->InheritsFrom(QString::fromLatin1(name));
}

// The properties of an object sorted by name.
std::vector<const TPropInfo*> SortedProperties(const TObject& object)
{
    // The sorting works on this local vector; its order becomes the order of the rows, as
    // candidates are later only removed.
    std::vector<const TPropInfo*> props = object.ClassInfo().Properties();
    std::stable_sort(props.begin(), props.end(), [](const TPropInfo* a, const TPropInfo* b) {
        return a->Name().compare(b->Name(), Qt::CaseInsensitive) < 0;
    });
    return props;
}

// The built-in choice by named type, then by kind.
const TRMPropEditorClass* BuiltInEditorClass(const TTypeInfo& type)
{
    // The named types come first because the switch on the kind would already give them a general
    // editor: a class descending from TFont would get TRMClassPropEditor and lose its dialog.
    if (IsNamed(type, "TComponentName"))
        return RMEditorClass<TRMComponentNamePropEditor>();
    if (IsNamed(type, "TDate"))
        return RMEditorClass<TRMDatePropEditor>();
    if (IsNamed(type, "TTime"))
        return RMEditorClass<TRMTimePropEditor>();
    if (IsNamed(type, "TDateTime"))
        return RMEditorClass<TRMDateTimePropEditor>();
    if (IsNamed(type, "TCaption"))
        return RMEditorClass<TRMCaptionPropEditor>();
    if (IsNamed(type, "TColor"))
        return RMEditorClass<TRMColorPropEditor>();
    if (IsNamed(type, "TCursor"))
        return RMEditorClass<TRMCursorPropEditor>();
    if (IsNamed(type, "TFontCharset"))
        return RMEditorClass<TRMFontCharsetPropEditor>();
    if (IsNamed(type, "TFontName"))
        return RMEditorClass<TRMFontNamePropEditor>();
    if (IsNamed(type, "TImeName"))
        return RMEditorClass<TRMImeNamePropEditor>();
    if (ClassDescends(type, "TFont"))
        return RMEditorClass<TRMFontPropEditor>();
    if (IsNamed(type, "TModalResult"))
        return RMEditorClass<TRMModalResultPropEditor>();
    if (IsNamed(type, "TPenStyle"))
        return RMEditorClass<TRMPenStylePropEditor>();
    if (IsNamed(type, "TBrushStyle"))
        return RMEditorClass<TRMBrushStylePropEditor>();
    if (IsNamed(type, "TTabOrder"))
        return RMEditorClass<TRMTabOrderPropEditor>();
    if (IsNamed(type, "TShortCut"))
        return RMEditorClass<TRMShortCutPropEditor>();
    // Has to come before the tkClass case below, which would take string lists as ordinary
    // classes.
    if (ClassDescends(type, "TStrings"))
        return RMEditorClass<TRMStringsPropEditor>();
    switch (type.Kind()) {
    case TTypeKind::tkInteger: return RMEditorClass<TRMIntegerPropEditor>();
    case TTypeKind::tkChar: return RMEditorClass<TRMCharPropEditor>();
    case TTypeKind::tkEnumeration: return RMEditorClass<TRMEnumPropEditor>();
    case TTypeKind::tkFloat: return RMEditorClass<TRMFloatPropEditor>();
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString: return RMEditorClass<TRMStringPropEditor>();
    case TTypeKind::tkSet: return RMEditorClass<TRMSetPropEditor>();
    case TTypeKind::tkClass:
        // A component property is a reference chosen by name; other classes are shown as an object
        // with sub-properties.
        return ClassDescends(type, "TComponent") ? RMEditorClass<TRMComponentPropEditor>()
                                                 : RMEditorClass<TRMClassPropEditor>();
    case TTypeKind::tkVariant: return RMEditorClass<TRMVariantPropEditor>();
    case TTypeKind::tkInt64: return RMEditorClass<TRMInt64PropEditor>();
    // Other kinds, tkMethod among them, get the base editor and not null, since null would drop
    // the property from the inspector.
    default: return RMEditorClass<TRMPropEditor>();
    }
}

} // namespace

// Takes the first object's properties as candidates, strikes out those another object lacks, then
// makes one editor for each one left. Objects with {Caption, Left, Tag} and {Left, Tag, Width}
// leave Left and Tag, if their types agree. Editors are appended to result, which is not emptied,
// and the inspector argument is not used.
void RMCollectPropEditors(void* designer, const std::vector<TObject*>& objects, TRMPropEditorList& result,
                          const TRMGetEditorClass& getEditorClass, TRMCustomPropertyInspector*,
                          bool excludeNotNested)
{
    if (objects.empty())
        return;
    // candidates[c][o]: the property of object o matching candidate c.
    std::vector<const TPropInfo*> first = SortedProperties(*objects[0]);
    std::vector<std::vector<const TPropInfo*>> candidates;
    candidates.reserve(first.size());
    for (const TPropInfo* p : first)
        candidates.push_back({p});
    // After the pass for object o each surviving candidate holds o + 1 entries, so props[o] is
    // valid for every object further down.
    for (size_t o = 1; o < objects.size(); ++o) {
        const TClassInfo& classInfo = objects[o]->ClassInfo();
        // Runs from the back because erase moves only the entries behind c, which have been dealt
        // with. The test comes before the decrement, so three candidates give 2, 1, 0 and the
        // unsigned c does not wrap inside the loop.
        for (auto c = candidates.size(); c-- > 0;) {
            const TPropInfo* mine = candidates[c][0];
            const TPropInfo* found = classInfo.FindProperty(mine->Name());
            // Types are compared by address: a property of the same name but another type cannot
            // share one editor, which reads and writes all objects alike.
            if (found == nullptr || &found->PropType() != &mine->PropType() || !SameName(found->Name(), mine->Name()))
                candidates.erase(candidates.begin() + qsizetype(c));
            else
                candidates[c].push_back(found);
        }
    }
    const int count = int(objects.size());
    for (const auto& props : candidates) {
        // Null means that the chooser does not want this property shown.
        const TRMPropEditorClass* editorClass = getEditorClass(objects[0], props[0]);
        if (editorClass == nullptr)
            continue;
        // A registration can be limited to one object class, so the same property may get
        // different editors on different objects; it is then left out, as one row can hold only
        // one editor.
        bool same = true;
        for (size_t o = 1; o < objects.size() && same; ++o)
            same = getEditorClass(objects[o], props[o]) == editorClass;
        if (!same)
            continue;
        std::unique_ptr<TRMPropEditor> editor = editorClass->Create(designer, count);
        for (int o = 0; o < count; ++o)
            editor->SetPropEntry(o, objects[size_t(o)], props[size_t(o)]);
        // Asked only now, with all slots filled, because an override may look at the property or
        // its value.
        const TRMPropAttributes attributes = editor->GetAttributes();
        // With two objects, a component name, whose only attribute is rpaNotNested, is dropped for
        // lack of rpaMultiSelect. With one object it stays, unless the caller excludes such
        // properties.
        if ((count > 1 && !(attributes & rpaMultiSelect)) || (excludeNotNested && (attributes & rpaNotNested)))
            continue;
        result.push_back(std::move(editor));
    }
}

// --- TRMPropertyInspectorItem ------------------------------------------------------

TRMPropertyInspectorItem::TRMPropertyInspectorItem(TRMCustomPropertyInspector* owner, TRMPropsPageItem* parent)
    : TRMPropsPageItem(owner, parent)
{
}

TRMPropertyInspectorItem::~TRMPropertyInspectorItem()
{
    // Children go first: their editors may share this editor's objects.
    FreeItems();
}

// The cast holds because the constructor accepts only a TRMCustomPropertyInspector as owner.
TRMCustomPropertyInspector* TRMPropertyInspectorItem::Inspector() const
{
    return static_cast<TRMCustomPropertyInspector*>(Owner());
}

// Takes over the editor and links it to the inspector. The callbacks look up the inspector's
// handlers when they run, so a handler set or replaced later still takes effect. They hold the
// inspector by plain pointer, which relies on rows not outliving it.
void TRMPropertyInspectorItem::SetEditor(std::unique_ptr<TRMPropEditor> editor)
{
    FEditor = std::move(editor);
    if (FEditor != nullptr) {
        TRMCustomPropertyInspector* inspector = Inspector();
        FEditor->OnModified = [inspector] { inspector->AfterEditorModified(); };
        FEditor->OnGetComponent = [inspector](const QString& name) -> platform::TComponent* {
            return inspector->OnGetComponent ? inspector->OnGetComponent(name) : nullptr;
        };
        FEditor->OnGetComponentNames = [inspector](const TClassInfo& classInfo, QStringList& names) {
            if (inspector->OnGetComponentNames)
                inspector->OnGetComponentNames(classInfo, names);
        };
        FEditor->OnGetComponentName = [inspector](platform::TComponent* component, QString& name) {
            if (inspector->OnGetComponentName)
                inspector->OnGetComponentName(component, name);
        };
    }
    UpdateParams();
}

// Derives the row's looks from the editor's present attributes and value. It runs when the editor
// is set and again on each UpdateItems, so nothing here may assume a fresh row.
void TRMPropertyInspectorItem::UpdateParams()
{
    if (FEditor == nullptr)
        return;
    TRMCustomPropertyInspector* inspector = Inspector();
    inspector->BeginUpdate();
    // BeginUpdate has to be paired with EndUpdate on the error path too, or the inspector would
    // stay in its updating state.
    try {
        SetCaption(FEditor->GetPropName());
        const TRMPropAttributes attributes = FEditor->GetAttributes();
        const bool readOnly = inspector->ReadOnly();
        // The first match wins: rpaValueList with rpaDialog gives a pick list, and a read-only
        // inspector gives plain text whatever the attributes.
        SetEditStyle((attributes & rpaValueList) && !readOnly ? TRMEditStyle::esPickList
                     : (attributes & rpaDialog) && !readOnly  ? TRMEditStyle::esEllipsis
                                                              : TRMEditStyle::esSimple);
        // A component reference opens only if the inspector allows it; ItemExpanded repeats this
        // test before it makes sub-rows.
        SetExpandable((attributes & rpaSubProperties)
                              && !((attributes & rpaComponentRef) && !inspector->ExpandComponentRefs())
                          ? mieYes
                          : mieNo);
        SetReadOnly((attributes & rpaReadOnly) || readOnly);
        SetAutoUpdate(attributes & rpaAutoUpdate);
        SetOwnerDrawPickList(attributes & rpaOwnerDrawList);
        QString value;
        // Only platform errors are taken here, so one unreadable property does not stop the other
        // rows. Any other exception reaches the outer handler and goes on to the caller.
        try {
            value = FEditor->Value();
        } catch (const platform::Exception&) {
            // A value that cannot be read shows as empty.
        }
        // Changed is called only for a new text, so reading all rows again does not report rows
        // that stayed the same.
        if (value != FDisplayValue) {
            FDisplayValue = value;
            Changed();
        }
    } catch (...) {
        inspector->EndUpdate();
        throw;
    }
    inspector->EndUpdate();
}

// Tells the caller to leave the editor alone. The queued call uses the inspector as its context,
// so Qt discards it if the inspector is destroyed first; several queued calls do no harm, as
// DropFreedObjects finds nothing left to do after the first.
bool TRMPropertyInspectorItem::OverFreedObjects() const
{
    TRMCustomPropertyInspector* inspector = Inspector();
    if (!inspector->HoldsFreedObjects())
        return false;
    // This row is among those the rebuild frees: it is done once the event
    // at work has ended.
    QMetaObject::invokeMethod(inspector, [inspector] { inspector->DropFreedObjects(); }, Qt::QueuedConnection);
    return true;
}

// Writes typed text through the editor into all objects. Text equal to the shown value is not
// written, so leaving a row unchanged does not mark the objects as modified.
void TRMPropertyInspectorItem::DoSetDisplayValue(const QString& value)
{
    if (FEditor == nullptr || value == FDisplayValue || OverFreedObjects())
        return;
    TRMCustomPropertyInspector* inspector = Inspector();
    // The handler can refuse the change by returning false; this is asked before the lock is set.
    if (inspector->OnBeforeModify && !inspector->OnBeforeModify(this, Caption()))
        return;
    // Kept from before the write because the editor's notice can run UpdateParams on this row and
    // renew FDisplayValue meanwhile; comparing with the field afterwards would then miss the
    // change.
    const QString old = FDisplayValue;
    // While SetValue runs, an attempt to change the object list raises an error, since a rebuild
    // would free this row and the editor at work.
    inspector->FObjectsLocked = true;
    try {
        FEditor->SetValue(value);
    } catch (...) {
        inspector->FObjectsLocked = false;
        throw;
    }
    inspector->FObjectsLocked = false;
    // Read back from the objects, as a setter may adjust what it is given; the typed text is not
    // taken over as it stands.
    FDisplayValue = FEditor->Value();
    if (FDisplayValue != old) {
        inspector->BeginUpdate();
        Changed();
        // The sub-editors were made for the old value, so closing and opening the row makes them
        // again.
        if (Expanded() && (FEditor->GetAttributes() & rpaVolatileSubProperties)) {
            Collapse();
            Expand();
        }
        inspector->EndUpdate();
    }
    // Last step on purpose: with the lock gone the handler may change the objects and rebuild the
    // rows, which frees this one, so no member may be used after it.
    if (inspector->OnLockReleased)
        inspector->OnLockReleased();
}

// Without an editor, or over freed objects, the caller's list stays as it is. The values are
// gathered aside, so an error in GetValues leaves it alone too.
void TRMPropertyInspectorItem::GetPickList(QStringList& list)
{
    if (FEditor == nullptr || OverFreedObjects())
        return;
    QStringList values;
    FEditor->GetValues(values);
    if (FEditor->GetAttributes() & rpaSortList)
        values.sort(Qt::CaseInsensitive);
    list = values;
}

// Without an editor the height keeps the value the caller put in; MeasureWidth does the same for
// the width.
void TRMPropertyInspectorItem::MeasureHeight(const QString& text, platform::TCanvas& canvas, int& height)
{
    if (FEditor != nullptr)
        FEditor->ListMeasureHeight(text, canvas, height);
}

void TRMPropertyInspectorItem::MeasureWidth(const QString& text, platform::TCanvas& canvas, int& width)
{
    if (FEditor != nullptr)
        FEditor->ListMeasureWidth(text, canvas, width);
}

void TRMPropertyInspectorItem::DrawValue(const QString& text, platform::TCanvas& canvas, const platform::TRect& rect,
                                         bool selected)
{
    if (FEditor != nullptr)
        FEditor->ListDrawValue(text, canvas, rect, selected);
}

// Runs the editor's dialog under the same lock as a text change. The lock matters more here,
// because a modal dialog runs its own event loop and paint events can reach the inspector
// meanwhile; DropFreedObjects then does nothing.
void TRMPropertyInspectorItem::EditButtonClick()
{
    if (FEditor == nullptr || Inspector()->ReadOnly() || OverFreedObjects())
        return;
    TRMCustomPropertyInspector* inspector = Inspector();
    if (inspector->OnBeforeModify && !inspector->OnBeforeModify(this, Caption()))
        return;
    inspector->FObjectsLocked = true;
    // Cleared before Edit and set by AfterEditorModified, so that OnEditEnded learns whether this
    // very edit changed anything.
    inspector->FEditorModified = false;
    try {
        FEditor->Edit();
    } catch (...) {
        inspector->FObjectsLocked = false;
        throw;
    }
    inspector->FObjectsLocked = false;
    // Called after the lock is released, so the handler may change the objects. That can free this
    // row, which is why the lines from here on go through the local inspector pointer.
    if (inspector->OnEditEnded)
        inspector->OnEditEnded(this, inspector->FEditorModified);
    if (inspector->OnLockReleased)
        inspector->OnLockReleased();
}

// Tries the attributes in order: rpaDblClickEdit opens the editor, a value list without a dialog
// steps to the next value, and a dialog opens otherwise.
void TRMPropertyInspectorItem::DblClick()
{
    if (FEditor == nullptr || Inspector()->ReadOnly() || OverFreedObjects())
        return;
    const TRMPropAttributes attributes = FEditor->GetAttributes();
    if (attributes & rpaDblClickEdit) {
        EditButtonClick();
    } else if ((attributes & rpaValueList) && !(attributes & rpaDialog)) {
        QStringList values;
        GetPickList(values);
        if (values.isEmpty())
            return;
        // With the values A, B, C, a shown B gives C, and C goes round to A. A text not in the
        // list, such as the empty one for objects that differ, gives index -1 and so starts at A.
        const qsizetype at = values.indexOf(FDisplayValue);
        SetDisplayValue(at < 0 || at + 1 >= values.size() ? values[0] : values[at + 1]);
    } else if (attributes & rpaDialog) {
        EditButtonClick();
    }
}

// --- TRMCustomPropertyInspector ----------------------------------------------------

TRMCustomPropertyInspector::TRMCustomPropertyInspector(QWidget* parent) : TRMCustomPropsPage(parent)
{
    setObjectName(QStringLiteral("PropertyInspector"));
}

TRMCustomPropertyInspector::~TRMCustomPropertyInspector() = default;

// Makes each row a TRMPropertyInspectorItem, which the static_casts in this class depend on.
std::unique_ptr<TRMPropsPageItem> TRMCustomPropertyInspector::CreateItem(TRMPropsPageItem* parent)
{
    return std::make_unique<TRMPropertyInspectorItem>(this, parent);
}

// Guards the list changes that would rebuild the rows under a running editor.
void TRMCustomPropertyInspector::CheckObjectsLocked() const
{
    if (FObjectsLocked)
        throw ERMPropsPage(LockedMessage);
}

// Sets pointers and handles together; the two vectors must keep the same length and order, since
// LiveObject reads both by one index. The handles have to be taken here, while the objects still
// exist.
void TRMCustomPropertyInspector::SetObjectList(std::vector<TObject*> objects)
{
    FObjects = std::move(objects);
    FHandles.clear();
    FHandles.reserve(FObjects.size());
    for (const TObject* object : FObjects)
        FHandles.push_back(platform::HandleOf(object));
}

void TRMCustomPropertyInspector::Add(TObject* object)
{
    AddObjects({object});
}

// Appends without looking for duplicates; an object added twice is listed twice, and Remove takes
// out only the first.
void TRMCustomPropertyInspector::AddObjects(const std::vector<TObject*>& objects)
{
    CheckObjectsLocked();
    std::vector<TObject*> list = FObjects;
    list.insert(list.end(), objects.begin(), objects.end());
    SetObjectList(std::move(list));
    RebuildItems();
}

// The index must be valid, as it is not checked. Both vectors lose the same position, which keeps
// the handles matched to their objects.
void TRMCustomPropertyInspector::Delete(int index)
{
    CheckObjectsLocked();
    FObjects.erase(FObjects.begin() + index);
    FHandles.erase(FHandles.begin() + index);
    RebuildItems();
}

// An object that is not listed is ignored, without a rebuild.
void TRMCustomPropertyInspector::Remove(TObject* object)
{
    const int index = IndexOf(object);
    if (index >= 0)
        Delete(index);
}

void TRMCustomPropertyInspector::Clear()
{
    CheckObjectsLocked();
    SetObjectList({});
    RebuildItems();
}

void TRMCustomPropertyInspector::AssignObjects(const std::vector<TObject*>& objects)
{
    AssignObjects(objects, FReadOnly);
}

// Sets FReadOnly directly and not through SetReadOnly, so that one rebuild covers both the new
// objects and the new state.
void TRMCustomPropertyInspector::AssignObjects(const std::vector<TObject*>& objects, bool readOnly)
{
    CheckObjectsLocked();
    SetObjectList(objects);
    FReadOnly = readOnly;
    RebuildItems();
}

void TRMCustomPropertyInspector::SetObjects(int index, TObject* object)
{
    FObjects[size_t(index)] = object;
    // The handle has to change with the pointer, or LiveObject would judge the new object by the
    // old one's handle and report it as freed.
    FHandles[size_t(index)] = platform::HandleOf(object);
    RebuildItems();
}

// Gives the object only if its handle still leads to the same address. The stored pointer is
// compared but not followed, as it may point to freed memory. A handle of 0 or an index out of
// range gives null.
TObject* TRMCustomPropertyInspector::LiveObject(int index) const
{
    if (index < 0 || index >= ObjectCount())
        return nullptr;
    const quint64 handle = FHandles[size_t(index)];
    return handle != 0 && platform::ObjectFromHandle(handle) == FObjects[size_t(index)] ? FObjects[size_t(index)]
                                                                                       : nullptr;
}

bool TRMCustomPropertyInspector::HoldsFreedObjects() const
{
    for (int i = 0; i < ObjectCount(); ++i)
        if (LiveObject(i) == nullptr)
            return true;
    return false;
}

std::vector<TObject*> TRMCustomPropertyInspector::LiveObjects() const
{
    std::vector<TObject*> live;
    for (int i = 0; i < ObjectCount(); ++i)
        if (TObject* object = LiveObject(i))
            live.push_back(object);
    return live;
}

// Rebuilds over the objects that remain: from A, B, C with B freed, the rows then show A and C.
// The result tells whether a rebuild took place; under the lock it is false even if objects were
// freed, because the rebuild would free the row at work.
bool TRMCustomPropertyInspector::DropFreedObjects()
{
    if (FObjectsLocked || !HoldsFreedObjects())
        return false;
    SetObjectList(LiveObjects());
    RebuildItems();
    return true;
}

// Handles the keyboard, focus and paint events of the widget itself; the base class gets the event
// afterwards and so works on the new rows.
bool TRMCustomPropertyInspector::event(QEvent* event)
{
    // Whatever the user does here first lets go of objects freed meanwhile:
    // no row then reads, writes or describes one.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::FocusIn:
    case QEvent::Paint:
        DropFreedObjects();
        break;
    default:
        break;
    }
    return TRMCustomPropsPage::event(event);
}

// In a Qt scroll area mouse, wheel, context menu and paint events of the viewport arrive here and
// not in event, so the same check is needed in both places.
bool TRMCustomPropertyInspector::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Paint:
        DropFreedObjects();
        break;
    default:
        break;
    }
    return TRMCustomPropsPage::viewportEvent(event);
}

// Compares addresses only, so it also finds an object that has been freed since; -1 means not
// listed.
int TRMCustomPropertyInspector::IndexOf(const TObject* object) const
{
    const auto it = std::find(FObjects.begin(), FObjects.end(), object);
    return it == FObjects.end() ? -1 : int(it - FObjects.begin());
}

// The same chooser serves the top level and the sub-properties, so filters and registrations hold
// at every depth. It holds this inspector by pointer and is meant for use within a call.
TRMGetEditorClass TRMCustomPropertyInspector::EditorClassChooser()
{
    return [this](TObject* instance, const TPropInfo* propInfo) { return GetEditorClass(instance, propInfo); };
}

// Moves each editor into a new row and leaves null pointers behind, so the caller's list is of no
// further use.
void TRMCustomPropertyInspector::AddRows(TRMObjectList& list, TRMPropEditorList& editors)
{
    for (std::unique_ptr<TRMPropEditor>& editor : editors) {
        const int index = list.Add();
        static_cast<TRMPropertyInspectorItem*>(list.Items(index))->SetEditor(std::move(editor));
    }
}

void TRMCustomPropertyInspector::RebuildItems()
{
    BeginUpdate();
    try {
        // The old rows go first, since their editors point to objects that may have left the list.
        // If collecting then fails, the inspector is left with the rows added so far.
        Items().Clear();
        if (!FObjects.empty()) {
            TRMPropEditorList editors;
            // The last argument is false because this is the top level, where properties marked
            // rpaNotNested, such as a component's name, belong.
            RMCollectPropEditors(FDesigner, FObjects, editors, EditorClassChooser(), this, false);
            AddRows(Items(), editors);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Searches the top-level rows only, by caption and without regard to case; null if there is none.
// The const_cast is there because Items is not const, and nothing is changed through it.
TRMPropertyInspectorItem* TRMCustomPropertyInspector::FindItem(const QString& propName) const
{
    auto& items = const_cast<TRMCustomPropertyInspector*>(this)->Items();
    for (int i = 0; i < items.Count(); ++i)
        if (SameName(items.Items(i)->Caption(), propName))
            return static_cast<TRMPropertyInspectorItem*>(items.Items(i));
    return nullptr;
}

// A row is itself the list of its child rows, so the recursion passes the row on; a parent is
// renewed before its children.
void TRMCustomPropertyInspector::UpdateItemsOf(TRMObjectList& list)
{
    for (int i = 0; i < list.Count(); ++i) {
        auto* item = static_cast<TRMPropertyInspectorItem*>(list.Items(i));
        item->UpdateParams();
        UpdateItemsOf(*item);
    }
}

// Reads the existing rows again instead of making new ones, so expanded rows stay open.
void TRMCustomPropertyInspector::UpdateItems()
{
    // Rows over a freed object read nothing: they are built again over the
    // objects left, and so read afresh.
    if (DropFreedObjects())
        return;
    BeginUpdate();
    try {
        UpdateItemsOf(Items());
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Runs when an editor reports a change, possibly while the row's SetValue or Edit is still at
// work.
void TRMCustomPropertyInspector::AfterEditorModified()
{
    FEditorModified = true;
    TRMPropsPageItem* active = ActiveItem();
    // Copied as text because UpdateItems may rebuild the rows, after which the old pointer must
    // not be used.
    const QString caption = active != nullptr ? active->Caption() : QString();
    UpdateItems();
    // Fetched again for the same reason. If no row is active now, the handler gets the caption
    // from before and an empty value.
    active = ActiveItem();
    if (OnAfterModify)
        OnAfterModify(this, active != nullptr ? active->Caption() : caption,
                      active != nullptr ? active->DisplayValue() : QString());
}

// Makes the sub-rows when a row is opened, not in advance, which also keeps components that refer
// to each other from being expanded without end.
void TRMCustomPropertyInspector::ItemExpanded(TRMPropsPageItem* item)
{
    auto* row = static_cast<TRMPropertyInspectorItem*>(item);
    TRMPropEditor* editor = row->Editor();
    if (editor == nullptr || ((editor->GetAttributes() & rpaComponentRef) && !FExpandComponentRefs))
        return;
    BeginUpdate();
    try {
        TRMPropEditorList editors;
        editor->GetSubProps(editors, EditorClassChooser(), this);
        AddRows(*row, editors);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Clearing frees the sub-rows with their editors; the next expansion makes them from the values of
// that moment.
void TRMCustomPropertyInspector::ItemCollapsed(TRMPropsPageItem* item)
{
    BeginUpdate();
    item->Clear();
    EndUpdate();
}

// A component reference has its own colour, and rows directly under one get a second; deeper rows
// fall back to the grid font's colour unless they are references themselves. The handler comes
// last and can replace any of these, or leave the colour it is given.
platform::TColor TRMCustomPropertyInspector::GetCaptionColor(TRMPropsPageItem* item)
{
    auto* row = static_cast<TRMPropertyInspectorItem*>(item);
    auto* parent = static_cast<TRMPropertyInspectorItem*>(item->Parent());
    platform::TColor color = GridFont().Color();
    if (row->Editor() != nullptr && (row->Editor()->GetAttributes() & rpaComponentRef))
        color = FComponentRefColor;
    else if (parent != nullptr && parent->Editor() != nullptr && (parent->Editor()->GetAttributes() & rpaComponentRef))
        color = FComponentRefChildColor;
    if (row->Editor() != nullptr && OnGetCaptionColor)
        OnGetCaptionColor(row->Editor()->PropTypeInfo(), row->Editor()->GetPropName(), color);
    return color;
}

// Adds an editor for a type, optionally limited to an object class and a property name; an empty
// name stands for any property. Later entries go before earlier ones, but repeating an identical
// entry leaves it in its old place. A null editorClass is allowed and brings back the built-in
// choice.
void TRMCustomPropertyInspector::RegisterPropEditor(const TTypeInfo& typeInfo, const TClassInfo* objectClass,
                                                    const QString& propName, const TRMPropEditorClass* editorClass)
{
    bool found = false;
    for (TRMPropertyInspectorEditorDescr& d : FEditors)
        if (d.TypeInfo == &typeInfo && d.ObjectClass == objectClass && SameName(d.PropName, propName)
            && d.EditorClass == editorClass) {
            // The entry matched without regard to case, so only the spelling can differ here.
            d.PropName = propName;
            found = true;
            break;
        }
    if (!found)
        FEditors.push_back({&typeInfo, objectClass, propName, editorClass});
    RebuildItems();
}

// Removes at most one entry, and all four parts must match. The loop has to end after erase, which
// makes the iterator invalid.
void TRMCustomPropertyInspector::UnregisterPropEditor(const TTypeInfo& typeInfo, const TClassInfo* objectClass,
                                                      const QString& propName, const TRMPropEditorClass* editorClass)
{
    for (auto it = FEditors.begin(); it != FEditors.end(); ++it)
        if (it->TypeInfo == &typeInfo && it->ObjectClass == objectClass && SameName(it->PropName, propName)
            && it->EditorClass == editorClass) {
            FEditors.erase(it);
            break;
        }
    RebuildItems();
}

// Chooses the editor class for one property of one object, or null to hide it. The order is the
// event handler, the property filters, the registered editors from newest to oldest, then the
// built-in choice.
const TRMPropEditorClass* TRMCustomPropertyInspector::GetEditorClass(TObject* instance, const TPropInfo* propInfo)
{
    // With events shown, the handler is asked for every property and not just for methods. Its
    // answer skips the filters below; a null answer lets the usual choice go on.
    if ((FPropKinds & pkEvents) && OnGetEditorClass)
        if (const TRMPropEditorClass* answer = OnGetEditorClass(instance, propInfo))
            return answer;
    const TTypeKind kind = propInfo->Kind();
    const bool qualifies = ((FPropKinds & pkProperties) && kind != TTypeKind::tkUnknown && kind != TTypeKind::tkMethod)
                           || ((FPropKinds & pkEvents) && kind == TTypeKind::tkMethod);
    if (!qualifies)
        return nullptr;
    // A property without a setter is shown only with pkReadOnly, except for a class property,
    // whose object can still be changed through its sub-properties.
    if (!propInfo->HasSetter() && kind != TTypeKind::tkClass && !(FPropKinds & pkReadOnly))
        return nullptr;
    // Starts as true, so a filter that does not touch it keeps the property.
    bool include = true;
    if (OnFilterProp)
        OnFilterProp(instance, propInfo, include);
    if (!include)
        return nullptr;
    const TTypeInfo& type = propInfo->PropType();
    // Searched backwards so that the newest fitting registration wins.
    for (auto it = FEditors.rbegin(); it != FEditors.rend(); ++it) {
        // Class types match by descent as well: an entry for a class also serves properties
        // declared with a descendant of it. Other types must be the very same type object.
        const bool typeMatches = it->TypeInfo == &type
                                 || (it->TypeInfo->Kind() == TTypeKind::tkClass && type.Kind() == TTypeKind::tkClass
                                     && it->TypeInfo->ClassType() != nullptr && type.ClassType() != nullptr
                                     && type.ClassType()->InheritsFrom(*it->TypeInfo->ClassType()));
        if (!typeMatches)
            continue;
        if (it->ObjectClass != nullptr && !instance->ClassInfo().InheritsFrom(*it->ObjectClass))
            continue;
        if (!it->PropName.isEmpty() && !SameName(it->PropName, propInfo->Name()))
            continue;
        // A fitting entry with a null class ends the search instead of being passed over, so it
        // hides older entries and leads to the built-in editor.
        if (it->EditorClass != nullptr)
            return it->EditorClass;
        break;
    }
    return BuiltInEditorClass(type);
}

// The kinds decide in GetEditorClass which properties get a row, so a change needs new rows and
// not just a fresh reading.
void TRMCustomPropertyInspector::SetPropKinds(unsigned value)
{
    if (value == FPropKinds)
        return;
    FPropKinds = value;
    RebuildItems();
}

// Colours are looked up when captions are drawn, so a repaint is enough and the rows, with their
// expansion, are kept.
void TRMCustomPropertyInspector::SetComponentRefColor(platform::TColor value)
{
    if (value == FComponentRefColor)
        return;
    FComponentRefColor = value;
    viewport()->update();
}

void TRMCustomPropertyInspector::SetComponentRefChildColor(platform::TColor value)
{
    if (value == FComponentRefChildColor)
        return;
    FComponentRefChildColor = value;
    viewport()->update();
}

// A rebuild closes references that are open now, as UpdateParams alone would change the expand
// mark but leave the sub-rows.
void TRMCustomPropertyInspector::SetExpandComponentRefs(bool value)
{
    if (value == FExpandComponentRefs)
        return;
    FExpandComponentRefs = value;
    RebuildItems();
}

void TRMCustomPropertyInspector::SetReadOnly(bool value)
{
    if (value == FReadOnly)
        return;
    FReadOnly = value;
    RebuildItems();
}

// Editors receive the designer when they are created, so they have to be made again to get the new
// one.
void TRMCustomPropertyInspector::SetDesigner(void* value)
{
    if (value == FDesigner)
        return;
    FDesigner = value;
    RebuildItems();
}

} // namespace zivurozuzidev
