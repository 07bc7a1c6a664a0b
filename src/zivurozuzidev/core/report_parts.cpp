/*
 * Holds a report's pages and the objects on them, and keeps an index from names to objects in step
 * with both. A page owns its objects; adding, releasing, deleting or clearing them also updates
 * the report's TRMObjectIndex, which stores plain pointers and owns nothing. A page made without a
 * report skips the index. The rest is the class information of pages and option sets, and a shared
 * list of function libraries, in which a library matches a function by name and passes its
 * position in the list on to DoFunction.
 */
#include "zivurozuzidev/core/report_parts.h"

#include "platform/down_cast.h"
#include "platform/names.h"
#include "platform/typeinfo.h"
#include "zivurozuzidev/core/parser.h"
#include "zivurozuzidev/core/process_object.h"
#include "zivurozuzidev/core/report.h"

#include <algorithm>

namespace zivurozuzidev {

// --- pages -------------------------------------------------------------------

const platform::TClassInfo& TRMCustomPage::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMCustomPage>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomPage"), TRMPersistent::StaticClassInfo(),
        {
            P::Bool("Visible", &TRMCustomPage::Visible, &TRMCustomPage::SetVisible).Default(true),
        });
    return info;
}

TRMCustomPage::TRMCustomPage(TRMReport* report) : report_(report) {}

TRMCustomPage::~TRMCustomPage()
{
    // Clear still reaches into the report's object index, so that index has to outlive the page.
    Clear();
}

// The page takes ownership and returns a borrowed pointer. The object must not be null, because
// its name is read for the index and it is told its page.
TRMCustomView* TRMCustomPage::AddObject(std::unique_ptr<TRMCustomView> object)
{
    objects_.push_back(std::move(object));
    TRMCustomView* view = objects_.back().get();
    if (report_ != nullptr)
        report_->ObjectIndex().Add(view);
    view->PlacedOnPage(this);
    return view;
}

// Hands ownership back to the caller, or gives null when the page does not hold the object. The
// index entry is taken out under the object's current name, and the object is then told that it
// has no page.
std::unique_ptr<TRMCustomView> TRMCustomPage::ReleaseObject(TRMCustomView* object)
{
    const auto found =
        std::find_if(objects_.begin(), objects_.end(), [object](const auto& held) { return held.get() == object; });
    if (found == objects_.end())
        return nullptr;
    std::unique_ptr<TRMCustomView> released = std::move(*found);
    objects_.erase(found);
    if (report_ != nullptr)
        report_->ObjectIndex().Remove(object);
    object->PlacedOnPage(nullptr);
    return released;
}

int TRMCustomPage::IndexOf(const QString& objectName) const
{
    for (size_t i = 0; i < objects_.size(); ++i)
        if (platform::SameName(objects_[i]->Name(), objectName))
            return int(i);
    return -1;
}

TRMCustomView* TRMCustomPage::FindObject(const QString& objectName) const
{
    // Unnamed objects may sit on the page, and IndexOf would match the first of them for an empty
    // name.
    if (objectName.isEmpty())
        return nullptr;
    const int index = IndexOf(objectName);
    return index >= 0 ? objects_[size_t(index)].get() : nullptr;
}

void TRMCustomPage::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // The index reads the object's name to find its entry, so this has to come before the object
    // is freed.
    if (report_ != nullptr)
        report_->ObjectIndex().Remove(objects_[size_t(index)].get());
    objects_.erase(objects_.begin() + index);
}

void TRMCustomPage::Clear()
{
    // The entries of all objects go before the first one is freed, so the index holds no pointer
    // to a dead object while the destructors run.
    if (report_ != nullptr)
        for (const auto& object : objects_)
            report_->ObjectIndex().Remove(object.get());
    // Freed last first, as they were made.
    while (!objects_.empty())
        objects_.pop_back();
}

void TRMCustomPage::SetScreenPageSize(int width, int height)
{
    screenPageWidth_ = width;
    screenPageHeight_ = height;
}

void TRMCustomPage::SetMargins(qint32 left, qint32 top, qint32 right, qint32 bottom)
{
    margins_[0] = left;
    margins_[1] = top;
    margins_[2] = right;
    margins_[3] = bottom;
}

const platform::TClassInfo& TRMDataPage::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TRMDataPage"), TRMCustomPage::StaticClassInfo(), {});
    return info;
}

// --- objects by name -----------------------------------------------------------

void TRMObjectIndex::Add(TRMCustomView* view)
{
    // Unnamed objects are left out. Objects that share a name are collected under one key in the
    // order they were added.
    if (!view->Name().isEmpty())
        names_[platform::TNameKey(view->Name())].append(view);
}

void TRMObjectIndex::Remove(TRMCustomView* view)
{
    if (view->Name().isEmpty())
        return;
    // The entry is sought under the name the object has now. A name changed without calling Rename
    // would leave the old entry behind, pointing at an object that may be gone.
    const auto entry = names_.find(platform::TNameKey(view->Name()));
    if (entry == names_.end())
        return;
    QVarLengthArray<TRMCustomView*, 1>& views = entry.value();
    views.removeOne(view);
    // An empty list is dropped, so that Find answers null for a name no object carries any more.
    if (views.isEmpty())
        names_.erase(entry);
}

// Call this after the object has its new name: the old entry is found through oldName, while Add
// reads the name from the object. For Memo1 renamed to Memo2, oldName is Memo1 and view->Name() is
// already Memo2.
void TRMObjectIndex::Rename(TRMCustomView* view, const QString& oldName)
{
    if (!oldName.isEmpty()) {
        const auto entry = names_.find(platform::TNameKey(oldName));
        if (entry != names_.end()) {
            entry.value().removeOne(view);
            if (entry.value().isEmpty())
                names_.erase(entry);
        }
    }
    Add(view);
}

// The result points into the index itself, so it must not be kept across a later Add, Remove or
// Rename.
const QVarLengthArray<TRMCustomView*, 1>* TRMObjectIndex::Find(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    const auto entry = names_.constFind(platform::TNameKey(name));
    return entry == names_.cend() ? nullptr : &entry.value();
}

TRMCustomPage* TRMPages::Add(std::unique_ptr<TRMCustomPage> page)
{
    pages_.push_back(std::move(page));
    return pages_.back().get();
}

void TRMPages::Delete(int index)
{
    if (index >= 0 && index < Count())
        pages_.erase(pages_.begin() + index);
}

TRMCustomPage* TRMPages::FindPage(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& page : pages_)
        if (platform::SameName(page->Name(), name))
            return page.get();
    return nullptr;
}

// --- settings ----------------------------------------------------------------

const platform::TClassInfo& TRMSaveReportOptions::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMSaveReportOptions"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

void TRMSaveReportOptions::Assign(const platform::TPersistent* source)
{
    if (platform::DownCast<const TRMSaveReportOptions>(source) != nullptr)
        return;
    platform::TPersistent::Assign(source);
}

const platform::TClassInfo& TRMPreviewOptions::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMPreviewOptions"), platform::TPersistent::StaticClassInfo(), {});
    return info;
}

void TRMPreviewOptions::Assign(const platform::TPersistent* source)
{
    if (platform::DownCast<const TRMPreviewOptions>(source) != nullptr)
        return;
    platform::TPersistent::Assign(source);
}

// --- function libraries ------------------------------------------------------

const platform::TClassInfo& TRMCustomFunctionLibrary::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMCustomFunctionLibrary"), platform::TObject::StaticClassInfo(), {});
    return info;
}

bool TRMCustomFunctionLibrary::OnFunction(TRMParser& parser, const QString& name, platform::Variant& value,
                                          TRMParamArray& params)
{
    // The position of the name in list_ is the number DoFunction receives, so the third name
    // arrives as 2. Reordering list_ therefore changes which function runs.
    const auto found = std::find_if(list_.cbegin(), list_.cend(),
                                    [&name](const QString& entry) { return platform::SameName(entry, name); });
    if (found == list_.cend())
        return false;
    DoFunction(parser, int(found - list_.cbegin()), value, params);
    return true;
}

void TRMCustomFunctionLibrary::AddFunctionDesc(const QString& name, const QString& category,
                                               const QString& parameters, const QString& description)
{
    descriptions_.push_back({name, category, description, parameters});
}

void TRMCustomFunctionLibrary::DoFunction(TRMParser&, int, platform::Variant&, TRMParamArray&) {}

namespace {

TRMProcessObject<std::vector<std::unique_ptr<TRMCustomFunctionLibrary>>> libraries;

std::vector<std::unique_ptr<TRMCustomFunctionLibrary>>& Libraries()
{
    return libraries.Get();
}

} // namespace

void RMRegisterFunctionLibrary(std::unique_ptr<TRMCustomFunctionLibrary> library)
{
    if (library == nullptr)
        return;
    // A second library of the same class is freed on return and the one registered first stays.
    for (const auto& registered : Libraries())
        if (registered->ClassName() == library->ClassName())
            return;
    Libraries().push_back(std::move(library));
}

void RMUnregisterFunctionLibrary(const QString& className)
{
    auto& libraries = Libraries();
    const auto found = std::find_if(libraries.begin(), libraries.end(),
                                    [&className](const auto& library) { return library->ClassName() == className; });
    // Erasing frees the library and moves later ones down by one, so pointers and indexes taken
    // from RMFunctionLibraryItem for them must not be reused.
    if (found != libraries.end())
        libraries.erase(found);
}

int RMFunctionLibraryCount()
{
    return int(Libraries().size());
}

TRMCustomFunctionLibrary* RMFunctionLibraryItem(int index)
{
    if (index < 0 || index >= RMFunctionLibraryCount())
        return nullptr;
    return Libraries()[size_t(index)].get();
}

void RMFreeFunctionLibraries()
{
    libraries.Free();
}

} // namespace zivurozuzidev
