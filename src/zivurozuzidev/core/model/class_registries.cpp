/*
 * Keeps the program-wide lists of report object classes, page classes, page editors, page tools
 * and export filters, which are read by index and partly by class name. Registering appends to a
 * list, so indexes follow the order of registration. The class lists hold plain pointers to class
 * records, which have to outlive their entries. Export filters are listed by instance instead, and
 * a filter's destructor takes its entry out. Nothing here locks, so calls from several threads
 * must not overlap.
 */
#include "zivurozuzidev/core/model/class_registries.h"

#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/report_parts.h"

#include <algorithm>

namespace zivurozuzidev {

namespace {

// Each list is absent until its first registration, so a count can tell a
// list that was never made (-1 for three of them) from an empty one.
template <class T>
using TRegistry = std::unique_ptr<std::vector<T>>;

// A static inside a function is ready whenever it is first asked for, so a registration run while
// other static objects are being initialized already finds its list pointer.
TRegistry<TRMAddInObjectInfo>& AddIns()
{
    static TRegistry<TRMAddInObjectInfo> list;
    return list;
}
TRegistry<TRMAddInObjectInfo>& PageClasses()
{
    static TRegistry<TRMAddInObjectInfo> list;
    return list;
}
TRegistry<TRMPageEditorInfo>& PageEditors()
{
    static TRegistry<TRMPageEditorInfo> list;
    return list;
}
TRegistry<TRMToolsInfo>& PageTools()
{
    static TRegistry<TRMToolsInfo> list;
    return list;
}
TRegistry<TRMExportFilterInfo>& ExportFilters()
{
    static TRegistry<TRMExportFilterInfo> list;
    return list;
}

// Only registrations go through here. The queries test the pointer themselves, because making a
// list just to read it would turn a count of -1 into 0.
template <class T>
std::vector<T>& Made(TRegistry<T>& list)
{
    if (!list)
        list = std::make_unique<std::vector<T>>();
    return *list;
}

// The value of never is reported for a list that was not made. A list emptied by unregistering
// still exists and counts 0. A loop from 0 up to the count runs no times in either case.
template <class T>
int CountOf(const TRegistry<T>& list, int never)
{
    return list ? int(list->size()) : never;
}

// Gives null for an absent list or an index out of range: with three entries 0 to 2 are valid, and
// -1 and 3 give null. The result points into the vector, so a later registration or removal can
// leave it dangling; don't keep it.
template <class T>
T* ItemOf(const TRegistry<T>& list, int index)
{
    if (!list || index < 0 || index >= int(list->size()))
        return nullptr;
    return &(*list)[size_t(index)];
}

// Looks for the category's heading, not its objects: those carry the same Page text, but with
// IsPage false.
bool HasCategory(const QString& category)
{
    if (!AddIns())
        return false;
    return std::any_of(AddIns()->begin(), AddIns()->end(), [&](const TRMAddInObjectInfo& entry) {
        return entry.IsPage && RMSameText(entry.Page, category);
    });
}

// IsPage is not set here, so the heading takes the default of its struct. HasCategory depends on
// that default being true; otherwise each registration would add another heading.
void AddHeading(const QString& category, const QString& bmpRes, bool isControl, bool isDataPageControl)
{
    TRMAddInObjectInfo heading;
    heading.Page = category;
    heading.ButtonBmpRes = bmpRes;
    heading.IsControl = isControl;
    heading.IsDataPageControl = isDataPageControl;
    Made(AddIns()).push_back(std::move(heading));
}

} // namespace

void RMRegisterObject(const TRMViewClass* classRef, const QString& bmpRes, int hintId, const QString& editorClass)
{
    TRMAddInObjectInfo entry;
    entry.ClassRef = classRef;
    entry.ButtonBmpRes = bmpRes;
    entry.ButtonHint = hintId;
    entry.EditorFormClass = editorClass;
    Made(AddIns()).push_back(std::move(entry));
}

void RMRegisterControl(const TRMViewClass* classRef, const QString& bmpRes, int hintId)
{
    TRMAddInObjectInfo entry;
    entry.ClassRef = classRef;
    entry.ButtonBmpRes = bmpRes;
    entry.ButtonHint = hintId;
    entry.IsControl = true;
    Made(AddIns()).push_back(std::move(entry));
}

void RMRegisterCategoryObject(const QString& category, const QString& categoryBmpRes, bool isControl,
                              int defaultValue, int hintId, const QString& bmpRes, const TRMViewClass* classRef,
                              bool isDataPageControl)
{
    // The heading goes in before the category's first object and takes an index of its own. Two
    // objects registered under one new category with a picture make three entries: heading,
    // object, object. Without a picture no heading is added.
    if (!categoryBmpRes.isEmpty() && !HasCategory(category))
        AddHeading(category, categoryBmpRes, isControl, isDataPageControl);
    TRMAddInObjectInfo entry;
    entry.IsPage = false;
    entry.Page = category;
    entry.ClassRef = classRef;
    entry.ButtonBmpRes = bmpRes;
    entry.ButtonHint = hintId;
    entry.IsControl = isControl;
    entry.IsDataPageControl = isDataPageControl;
    entry.DefaultValue = defaultValue;
    Made(AddIns()).push_back(std::move(entry));
}

void RMRegisterCategoryObjects(const QString& category, const QString& categoryBmpRes, bool isControl,
                               const std::vector<int>& hintIds, const QStringList& bmpRes,
                               const std::vector<const TRMViewClass*>& classes, bool isDataPageControl)
{
    // Unlike the single registration, this adds a missing heading even when its picture name is
    // empty or there are no classes to follow.
    if (!HasCategory(category))
        AddHeading(category, categoryBmpRes, isControl, isDataPageControl);
    for (size_t i = 0; i < classes.size(); ++i) {
        TRMAddInObjectInfo entry;
        entry.IsPage = false;
        entry.Page = category;
        entry.ClassRef = classes[i];
        // The class list sets how many entries are made; shorter lists are filled up with an empty
        // picture name and a hint of -1. With three classes and hints 10 and 11, the third entry
        // gets -1.
        entry.ButtonBmpRes = i < size_t(bmpRes.size()) ? bmpRes[qsizetype(i)] : QString();
        entry.ButtonHint = i < hintIds.size() ? hintIds[i] : -1;
        entry.IsControl = isControl;
        entry.IsDataPageControl = isDataPageControl;
        Made(AddIns()).push_back(std::move(entry));
    }
}

int RMAddInObjectCount()
{
    return CountOf(AddIns(), -1);
}

TRMAddInObjectInfo* RMAddInObjectItem(int index)
{
    return ItemOf(AddIns(), index);
}

const TRMViewClass* RMFindAddInClass(const QString& className)
{
    if (!AddIns())
        return nullptr;
    for (const TRMAddInObjectInfo& entry : *AddIns())
        if (entry.ClassRef != nullptr && RMSameText(entry.ClassRef->ClassName, className))
            return entry.ClassRef;
    return nullptr;
}

void RMRegisterPageClass(const TRMPageClass* pageClass)
{
    TRMAddInObjectInfo entry;
    // Page classes use the same entry type as the add-in objects but fill PageClassRef, which is
    // why RMUnregisterClass can run one test over both lists.
    entry.PageClassRef = pageClass;
    Made(PageClasses()).push_back(std::move(entry));
}

int RMPageClassCount()
{
    return CountOf(PageClasses(), -1);
}

TRMAddInObjectInfo* RMPageClassItem(int index)
{
    return ItemOf(PageClasses(), index);
}

const TRMPageClass* RMFindPageClass(const QString& className)
{
    if (!PageClasses())
        return nullptr;
    for (const TRMAddInObjectInfo& entry : *PageClasses())
        if (entry.PageClassRef != nullptr && RMSameText(entry.PageClassRef->ClassName, className))
            return entry.PageClassRef;
    return nullptr;
}

void RMRegisterPageEditor(const QString& pageClassName, const QString& pageEditorClass)
{
    Made(PageEditors()).push_back({nullptr, pageClassName, pageEditorClass});
}

int RMPageEditorCount()
{
    return CountOf(PageEditors(), 0);
}

TRMPageEditorInfo* RMPageEditorItem(int index)
{
    return ItemOf(PageEditors(), index);
}

void RMRegisterPageTool(const QString& caption, const QString& bmpRes, bool isReportPage,
                        const QString& pageClassName)
{
    // The values are matched to the struct's fields by position, so this line has to follow any
    // change in their order.
    Made(PageTools()).push_back({caption, bmpRes, nullptr, isReportPage, pageClassName});
}

int RMPageToolCount()
{
    return CountOf(PageTools(), 0);
}

TRMToolsInfo* RMPageToolItem(int index)
{
    return ItemOf(PageTools(), index);
}

void RMRegisterExportFilter(TRMCustomExportFilter* filter, const QString& desc, const QString& ext)
{
    std::vector<TRMExportFilterInfo>& list = Made(ExportFilters());
    const QString className = filter->ClassName();
    for (TRMExportFilterInfo& entry : list)
        if (entry.ClassName == className) {
            // A class has one entry however many instances register. If A and B are of one class,
            // the entry keeps A's filter, description and extension, and its claimants become A
            // and B.
            entry.Claimants.push_back(filter);
            return;
        }
    list.push_back({filter, desc, ext, className, {filter}});
}

// Drops the entry that counts this filter among its claimants, even if others remain. The pointer
// is only compared, not asked for its class name, because the destructor calls this when the
// derived part of the filter is already gone.
void RMExportFilterFreed(const TRMCustomExportFilter* filter)
{
    if (!ExportFilters())
        return;
    std::erase_if(*ExportFilters(), [filter](const TRMExportFilterInfo& entry) {
        return std::find(entry.Claimants.begin(), entry.Claimants.end(), filter) != entry.Claimants.end();
    });
}

// Matches by class name, so any living instance of the class removes the entry, not just the one
// that registered it.
void RMUnregisterExportFilter(TRMCustomExportFilter* filter)
{
    if (!ExportFilters())
        return;
    std::vector<TRMExportFilterInfo>& list = *ExportFilters();
    const QString className = filter->ClassName();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&](const TRMExportFilterInfo& entry) { return entry.ClassName == className; });
    if (found != list.end())
        list.erase(found);
}

int RMExportFilterCount()
{
    return CountOf(ExportFilters(), -1);
}

TRMExportFilterInfo* RMExportFilterItem(int index)
{
    return ItemOf(ExportFilters(), index);
}

// Removes every entry of the class, compared by exact spelling. Editors and tools are tied to a
// page class by name alone, so they go with it. Export filters are not touched.
void RMUnregisterClass(const QString& className)
{
    const auto named = [&](const TRMAddInObjectInfo& entry) {
        return (entry.ClassRef != nullptr && entry.ClassRef->ClassName == className) ||
               (entry.PageClassRef != nullptr && entry.PageClassRef->ClassName == className);
    };
    if (AddIns())
        std::erase_if(*AddIns(), named);
    if (PageClasses())
        std::erase_if(*PageClasses(), named);
    if (PageEditors())
        std::erase_if(*PageEditors(),
                      [&](const TRMPageEditorInfo& entry) { return entry.PageClassName == className; });
    if (PageTools())
        std::erase_if(*PageTools(), [&](const TRMToolsInfo& entry) { return entry.PageClassName == className; });
}

// The lists become absent again, so counts return to their values from before any registration,
// and a later registration starts a new list. Filters may be destroyed after this:
// RMExportFilterFreed returns at once when there is no list.
void RMFreeClassRegistries()
{
    AddIns().reset();
    PageClasses().reset();
    ExportFilters().reset();
    RMFreeFunctionLibraries();
    PageEditors().reset();
    PageTools().reset();
}

TRMCustomExportFilter::~TRMCustomExportFilter()
{
    RMExportFilterFreed(this);
}

} // namespace zivurozuzidev
