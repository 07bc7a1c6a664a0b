/*
 * Holds the pages of a prepared report as an XML tree and turns them back into page objects on
 * demand. During a run, AddPage adds an element and AddObject writes objects under it as
 * differences from copies kept on source pages; the dictionary ties the alias that names an
 * element to its copy. GetPage goes the other way: it copies the source page, applies the
 * differences and caches the result. Finished elements move to a spool as bytes, at times with a
 * compact record, and are loaded again before a change. A load restores source pages first, then
 * aliases, then checks the pages.
 */
#include "vizadivive/engine/preview_pages.h"

#include "platform/graphics/raster_images.h"
#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "vizadivive/engine/outline.h"
#include "vizadivive/model/components/bands.h"
#include "vizadivive/model/interfaces/compressor_base.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/model/components/dialog_component.h"
#include "vizadivive/model/components/dialog_control.h"
#include "vizadivive/model/xml/gzip_compressor.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/pages.h"
#include "vizadivive/model/components/picture_cache.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/texts/utils.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/xml/xml_document.h"
#include "vizadivive/model/xml/xml_serializer.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace vizadivive {

namespace {

// These names are the sections below the root and so part of the saved format. The cutted section
// is the exception in use: CutObjects fills it for a short time and PasteObjects deletes it.
const QString kPreviewPages = QStringLiteral("previewpages");
const QString kSourcePages = QStringLiteral("sourcepages");
const QString kDictionary = QStringLiteral("dictionary");
const QString kOutline = QStringLiteral("outline");
const QString kAnchors = QStringLiteral("anchors");
const QString kLogicalPageNumbers = QStringLiteral("logicalpagenumbers");
const QString kPictureCache = QStringLiteral("picturecache");
const QString kReport = QStringLiteral("report");
const QString kCutted = QStringLiteral("cutted");

// Being 64 bits wide, it lifts the product in MemoryBudget out of int: a setting of 4096 would
// overflow 32 bits.
constexpr qint64 kMiB = 1024 * 1024;

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString IntText(qint64 value)
{
    return QString::number(value);
}

// An integer attribute; absent or not a number gives fallback.
int IntProp(const TfrxXMLItem* item, const QString& name, int fallback)
{
    if (!item->PropExists(name))
        return fallback;
    bool ok = false;
    const int value = item->GetProp(name).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// A float attribute written with either decimal separator; absent or not a
// number gives fallback.
double FloatProp(const TfrxXMLItem* item, const QString& name, double fallback)
{
    if (!item->PropExists(name))
        return fallback;
    // Only the separator is changed: "12,5" is read as 12.5, while "1,234.5" turns into "1.234.5",
    // which is no number and gives fallback.
    return platform::StrToFloatDef(item->GetProp(name).trimmed().replace(QLatin1Char(','), QLatin1Char('.')), fallback);
}

// The compressor a prepared report is packed and unpacked with: the
// registered class, else our gzip container, as for templates.
std::unique_ptr<TfrxCustomCompressor> NewCompressor(TfrxReport* report)
{
    // The result comes with its stream already created, because SaveToStream writes the whole
    // document into that stream before it calls Compress. A registered class that cannot be
    // created, or is no compressor, leads to the gzip one.
    std::unique_ptr<TfrxCustomCompressor> compressor;
    if (TfrxCompressorClass cls = frxRegisteredCompressorClass(); cls != nullptr && cls->CanCreate())
        compressor.reset(dynamic_cast<TfrxCustomCompressor*>(cls->CreateComponent(nullptr)));
    if (!compressor)
        compressor = std::make_unique<TfrxGZipCompressor>(nullptr);
    compressor->SetReport(report);
    compressor->SetIsFR3File(false);
    compressor->CreateStream();
    return compressor;
}

// A new object of the class, child of parent (none: the caller owns it).
template <class T>
std::unique_ptr<T> NewOf(const platform::TClassInfo& cls, TfrxComponent* parent)
{
    // A failed creation and an object of the wrong class end the same way, since the cast gives
    // null for both and deleting null does nothing. Callers that pass a parent release the
    // returned pointer at once, which leaves the parent as the only owner.
    platform::TComponent* made = cls.CreateComponent(parent);
    auto* result = dynamic_cast<T*>(made);
    if (result == nullptr) {
        delete made;
        throw platform::EInvalidCast(QStringLiteral("Invalid class typecast"));
    }
    return std::unique_ptr<T>(result);
}

// Objects a prepared page may hold: printable objects, but no dialog
// controls or data components, and no pages or reports.
bool FitsOnPage(const platform::TClassInfo& cls)
{
    return cls.InheritsFrom(TfrxReportComponent::StaticClassInfo())
        && !cls.InheritsFrom(TfrxDialogComponent::StaticClassInfo())
        && !cls.InheritsFrom(TfrxDialogControl::StaticClassInfo());
}

// Whether a plain text may be made in parent straight away instead of on the
// page and then moved there: it reads nothing of its parent while it is made
// but the font it starts from, so it may when the parent's font is the
// page's in every part.
bool TextsMadeIn(const TfrxComponent* parent, const TfrxComponent* page)
{
    // For a child of the page itself the answer makes no difference, as MadeIn gives the page
    // either way, so the font comparison is spared.
    if (parent == page)
        return false;
    const platform::TFont& a = *parent->Font();
    const platform::TFont& b = *page->Font();
    return a.PixelsPerInch() == b.PixelsPerInch() && a.Height() == b.Height() && a.Charset() == b.Charset()
        && a.Color() == b.Color() && a.Style() == b.Style() && a.Escapement() == b.Escapement()
        && a.Pitch() == b.Pitch() && a.Quality() == b.Quality() && a.Width() == b.Width() && a.Name() == b.Name();
}

// Where an object of the class is made: see TextsMadeIn.
TfrxComponent* MadeIn(const platform::TClassInfo& cls, TfrxComponent* parent, TfrxComponent* page, bool inParent)
{
    // Class infos are compared by address, so only TfrxMemoView itself qualifies. A class derived
    // from it may read more of its parent while being made, and is therefore made on the page and
    // moved.
    static const platform::TClassInfo* const text = &TfrxMemoView::StaticClassInfo();
    return inParent && &cls == text ? parent : page;
}

// Frees a child element: the layer frees children through their parent only.
void DeleteItem(TfrxXMLItem* item)
{
    // AddItem takes the element away from its present parent, and bin then frees it with its whole
    // subtree on leaving the function. The caller's loops rely on the old parent's count having
    // dropped by one.
    TfrxXMLItem bin;
    bin.AddItem(item);
}

// Removes the elements below item that name a registered component class
// unfit for a page, each with an error line; other elements (collection
// items and property elements of the template form) stay.
void DropUnfitObjects(TfrxXMLItem* item, QStringList& errors)
{
    // The index moves on only when the child stays, because a deletion slides the next sibling
    // into the same place. With children A, X, C and X unfit, index 1 is looked at twice: first
    // for X, then for C.
    for (int i = 0; i < item->Count();) {
        TfrxXMLItem* child = item->Items(i);
        const platform::TClassInfo* cls = platform::GetClass(child->Name());
        if (cls != nullptr && cls->InheritsFrom(TfrxComponent::StaticClassInfo()) && !FitsOnPage(*cls)) {
            // The line is made before the deletion, as it takes the name from the element itself.
            errors << platform::StandardMessage(platform::SClassNotFound, {child->Name()});
            DeleteItem(child);
            continue;
        }
        DropUnfitObjects(child, errors);
        ++i;
    }
}

// A page class a whole page element may name.
const platform::TClassInfo* WholePageClass(const QString& name)
{
    if (!SameText(name, QStringLiteral("TfrxReportPage")) && !SameText(name, QStringLiteral("TfrxDMPPage")))
        return nullptr;
    const platform::TClassInfo* cls = platform::GetClass(name);
    // TfrxReportPage is accepted even when nothing registered it, by way of its own class info.
    // TfrxDMPPage has no such way out: unregistered, it gives null, which the callers treat as an
    // invalid document.
    if (cls == nullptr && SameText(name, QStringLiteral("TfrxReportPage")))
        cls = &TfrxReportPage::StaticClassInfo();
    if (cls == nullptr || !cls->InheritsFrom(TfrxReportPage::StaticClassInfo()) || !cls->CanCreate())
        return nullptr;
    return cls;
}

// Gives the class name followed by the attributes, the form that TfrxDictionary::Base splits again
// at the first blank.
QString OneLineForm(TfrxComponent* obj)
{
    platform::TMemoryStream stream;
    TfrxXMLSerializer serializer(&stream);
    return serializer.WriteComponentStr(obj);
}

// The one-line form a rebuilt object starts from.
QString BaseFormOf(TfrxComponent* obj)
{
    // Has to agree with DoAddObject. A csDefaultDiff object gets the bare class name, so a rebuilt
    // one takes no setting from its copy, and DoAddObject writes it with AllDiff; the others start
    // from the copy's full form and are written with Diff.
    return (obj->frComponentStyle() & csDefaultDiff) != 0 ? obj->ClassName() : OneLineForm(obj);
}

// The element's subtree as the XML layer writes it.
void WriteItem(platform::TStream& stream, TfrxXMLItem* item)
{
    TfrxXMLWriter writer(stream);
    writer.WriteRootItem(item);
}

} // namespace

// ---------------------------------------------------------------- TfrxDictionary

void TfrxDictionary::Add(const QString& name, const QString& sourceName, TfrxComponent* obj)
{
    // A name added from outside may use up numbers the counters know nothing of, so they are
    // dropped and the next CreateUniqueName searches afresh. Adding a name again replaces its
    // entry, and the base form is reset with it because it described the former object.
    nextNumber_.clear();
    Entry& entry = entries_[name.toLower()];
    entry.name = name;
    entry.sourceName = sourceName;
    entry.obj = obj;
    entry.baseForm.clear();
    entry.baseRead = false;
    entry.baseClass = nullptr;
    entry.baseSteps.reset();
}

// Names a new entry and remembers where the numbering of this base stands, so that a long series
// of objects with one base does not search the dictionary each time.
QString TfrxDictionary::AddUnique(const QString& base, const QString& sourceName, TfrxComponent* obj)
{
    const QString name = CreateUniqueName(base);
    // Add clears the counters, so they are moved out before the call and put back after it.
    QHash<QString, int> next = std::move(nextNumber_);
    Add(name, sourceName, obj);
    // The new name may be another base's name too ("m1" + "2" is "m" + "12"):
    // that base counts afresh.
    next.removeIf([&](const auto& entry) {
        return entry.key() != base && name.startsWith(entry.key(), Qt::CaseInsensitive);
    });
    // For base "m" and name "m12" the text after the base is "12", so the next name asked for with
    // "m" starts at 13.
    next.insert(base, name.mid(base.size()).toInt() + 1);
    nextNumber_ = std::move(next);
    return name;
}

QString TfrxDictionary::CreateUniqueName(const QString& base) const
{
    // A remembered counter is only a starting point: the loop still steps over names that are
    // taken.
    if (const auto it = nextNumber_.constFind(base); it != nextNumber_.constEnd()) {
        int n = *it;
        while (Contains(base + QString::number(n)))
            ++n;
        return base + QString::number(n);
    }
    // Without a counter the search halves its way down to a number in use and then steps up to a
    // free one. With m1 to m3 present it goes 10000, 5000 and so on to 4 and 2, finds m2, steps
    // over m3 and gives m4. With no such name it ends at 1.
    int n = 10000;
    while (n > 1 && !Contains(base + QString::number(n)))
        n /= 2;
    while (Contains(base + QString::number(n)))
        ++n;
    return base + QString::number(n);
}

// The keys are lower case. The name is tried as it stands first, since aliases made here are lower
// case already and need no conversion; only a name with capitals costs a second lookup.
const TfrxDictionary::Entry* TfrxDictionary::Find(const QString& name) const
{
    auto it = entries_.find(name);
    if (it == entries_.end()) {
        const QString lower = name.toLower();
        if (lower == name)
            return nullptr;
        it = entries_.find(lower);
        if (it == entries_.end())
            return nullptr;
    }
    return &it->second;
}

TfrxComponent* TfrxDictionary::GetObject(const QString& name) const
{
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->obj : nullptr;
}

QString TfrxDictionary::GetSourceName(const QString& name) const
{
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->sourceName : QString();
}

QString TfrxDictionary::GetBaseForm(const QString& name) const
{
    const Entry* entry = Find(name);
    return entry != nullptr ? entry->baseForm : QString();
}

void TfrxDictionary::SetBaseForm(const QString& name, const QString& form)
{
    // An unknown name is ignored, and Add empties the form, so this call has to come after Add.
    // What Base had parsed from the former text is thrown away too.
    if (auto it = entries_.find(name.toLower()); it != entries_.end()) {
        it->second.baseForm = form;
        it->second.baseRead = false;
        it->second.baseClass = nullptr;
        it->second.baseSteps.reset();
    }
}

// Gives the object and its base form in parsed form, or nothing when the alias, its object or its
// class is not known. The attributes still belong to the entry, so the result must not be kept
// across Add, SetBaseForm or Clear.
std::optional<TfrxDictionary::TBase> TfrxDictionary::Base(const QString& name) const
{
    const Entry* entry = Find(name);
    if (entry == nullptr || entry->obj == nullptr)
        return std::nullopt;
    if (!entry->baseRead) {
        // As the serializer reads "<class> <attributes>".
        entry->baseRead = true;
        const QStringView form = QStringView(entry->baseForm).trimmed();
        // In a form such as TfrxMemoView Width="10" the blank is at 12: the 12 characters before
        // it name the class and the rest are the attributes. A form without a blank is a class
        // name alone and has no attributes.
        const qsizetype blank = form.indexOf(QLatin1Char(' '));
        const QStringView className = blank < 0 ? form : form.left(blank);
        entry->baseClass = className.isEmpty() ? nullptr : platform::GetClass(className.toString());
        if (entry->baseClass != nullptr)
            entry->baseSteps = TfrxXMLSerializer::ReadAttributeSteps(
                *entry->baseClass, blank < 0 ? QString() : form.mid(blank).toString());
    }
    // A class that could not be found is remembered as well, so the lookup is not repeated for
    // every element with this alias.
    if (entry->baseClass == nullptr)
        return std::nullopt;
    return TBase{entry->obj, entry->baseClass, entry->baseSteps.get()};
}

void TfrxDictionary::Clear()
{
    entries_.clear();
    nextNumber_.clear();
}

// Gives the names as they were added, not the lower-case keys, so a save keeps their spelling.
std::vector<std::pair<QString, QString>> TfrxDictionary::Aliases() const
{
    std::vector<std::pair<QString, QString>> result;
    result.reserve(entries_.size());
    for (const auto& [key, entry] : entries_)
        result.emplace_back(entry.name, entry.sourceName);
    return result;
}

// ---------------------------------------------------------------- TfrxPreviewPages

const platform::TClassInfo& TfrxPreviewPages::StaticClassInfo()
{
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxPreviewPages"), TfrxCustomPreviewPages::StaticClassInfo(), {});
    return info;
}

TfrxPreviewPages::TfrxPreviewPages(TfrxReport* report)
    : TfrxCustomPreviewPages(report, [](TfrxCustomPreviewPages* store) { return std::make_unique<TfrxOutline>(store); })
    , report_(report)
    , pictureCache_(std::make_unique<TfrxPictureCache>())
    , root_(std::make_unique<TfrxXMLItem>())
{
    // ReadDocument refuses a document whose root has any other name, compared without regard to
    // case.
    root_->SetName(QStringLiteral("preparedreport"));
    Clear();
}

// The report frees its engine first: nothing here may ask it anything.
TfrxPreviewPages::~TfrxPreviewPages() = default;

TfrxXMLItem* TfrxPreviewPages::Section(const QString& name) const
{
    // Callers use the result without a check, even right after the root was emptied, so they count
    // on getting an element for every name they ask for.
    return root_->FindItem(name);
}

TfrxXMLItem* TfrxPreviewPages::PagesItem() const
{
    // The walks ask for the page count once per object: the section found
    // last is known by its place among the root's children.
    if (pagesItem_ != nullptr && pagesAt_ >= 0 && pagesAt_ < root_->Count() && root_->Items(pagesAt_) == pagesItem_)
        return pagesItem_;
    // Clear and ReadDocument set pagesItem_ to null when they empty the root, because a new
    // element could turn up at the old address. When a section is added or removed before this
    // one, the place no longer matches and the search runs again.
    pagesItem_ = Section(kPreviewPages);
    pagesAt_ = root_->IndexOf(pagesItem_);
    return pagesItem_;
}

TfrxReportPage* TfrxPreviewPages::SourcePage(int index) const
{
    if (index < 0 || index >= SourcePageCount())
        return nullptr;
    // Whoever gets the page may change it at any time, so from here until the next Clear the saved
    // forms in AssignSource are no longer trusted to match. Code of this class that only reads
    // uses Source instead.
    sourcesHandedOut_ = true;
    return sourcePages_[static_cast<size_t>(index)].get();
}

TfrxReportPage* TfrxPreviewPages::Source(int index) const
{
    // Takes the -1 that SourceIndexOf gives for an unusable name and answers with null, so callers
    // need one check for both.
    if (index < 0 || index >= SourcePageCount())
        return nullptr;
    return sourcePages_[static_cast<size_t>(index)].get();
}

void TfrxPreviewPages::AssignSource(TfrxReportPage* page, int index)
{
    // The index is not checked here: callers have obtained the same page from Source first.
    TfrxReportPage* source = sourcePages_[static_cast<size_t>(index)].get();
    if (sourcesHandedOut_) {
        sourceForms_.clear();
        page->Assign(source);
        return;
    }
    // Assign saves the source's settings and reads them back: the saved form
    // is the same for every page of that source while only the store can
    // change it.
    if (sourceForms_.size() < sourcePages_.size())
        sourceForms_.resize(sourcePages_.size());
    // An empty form means not saved yet. DropSourceForm empties it when the store changes the
    // source page, and the next page built saves it again.
    QByteArray& form = sourceForms_[static_cast<size_t>(index)];
    if (form.isEmpty()) {
        platform::TMemoryStream saved;
        source->SaveToStream(saved, false, true, false);
        form = saved.Bytes();
    }
    platform::TMemoryStream stream;
    stream.WriteBuffer(form);
    // Writing left the position at the end, from where LoadFromStream would find nothing.
    stream.SetPosition(0);
    page->LoadFromStream(stream);
}

void TfrxPreviewPages::DropSourceForm(int index)
{
    // The list of forms grows only in AssignSource and may be shorter than the list of source
    // pages, so the index is checked against the forms.
    if (index >= 0 && static_cast<size_t>(index) < sourceForms_.size())
        sourceForms_[static_cast<size_t>(index)].clear();
}

bool TfrxPreviewPages::EngineRunning() const
{
    return Engine() != nullptr && Engine()->Running();
}

bool TfrxPreviewPages::FinalPassOfDoublePass() const
{
    // Tells the pass in which the logical page numbers of the first pass are kept and not counted
    // again. A report without DoublePass gives false whatever FinalPass says.
    return Engine() != nullptr && Engine()->FinalPass() && report_ != nullptr && report_->EngineOptions()->DoublePass();
}

void TfrxPreviewPages::AddError(const QString& line)
{
    if (report_ != nullptr)
        report_->Errors().append(line);
}

int TfrxPreviewPages::GetCount()
{
    return PagesItem()->Count();
}

TfrxXMLItem* TfrxPreviewPages::PageItem(int index)
{
    // Hands an element out for changing. It leaves readBack_, so PutAway later serializes it
    // again; were it still listed there, the old bytes would be put back and the change lost.
    TfrxXMLItem* pages = PagesItem();
    if (index < 0 || index >= pages->Count())
        return nullptr;
    TfrxXMLItem* item = pages->Items(index);
    // The caller may change it.
    readBack_.remove(item);
    spool_.Load(item);
    return item;
}

bool TfrxPreviewPages::PageUnloaded(int index) const
{
    TfrxXMLItem* pages = PagesItem();
    return index >= 0 && index < pages->Count() && spool_.Holds(pages->Items(index));
}

bool TfrxPreviewPages::IsWholePage(const TfrxXMLItem* item)
{
    // An element named after a page class holds the complete page, as ModifyPage and AddFrom write
    // it. The others are named "page" with a number and hold only what differs from that source
    // page.
    return SameText(item->Name(), QStringLiteral("TfrxReportPage"))
        || SameText(item->Name(), QStringLiteral("TfrxDMPPage"));
}

int TfrxPreviewPages::SourceIndexOf(const TfrxXMLItem* item) const
{
    // Accepts "page" and one to five digits, so "page12" gives 12 and the sum cannot go beyond
    // 99999 or overflow. Signs, blanks and other characters after the word give -1, and so does a
    // number with no source page behind it.
    const QString& name = item->Name();
    if (name.size() < 5 || name.size() > 9 || !name.startsWith(QLatin1String("page"), Qt::CaseInsensitive))
        return -1;
    int index = 0;
    for (qsizetype i = 4; i < name.size(); ++i) {
        if (name[i] < QLatin1Char('0') || name[i] > QLatin1Char('9'))
            return -1;
        index = index * 10 + (name[i].unicode() - '0');
    }
    return index < SourcePageCount() ? index : -1;
}

// --- lifecycle ----------------------------------------------------------------

void TfrxPreviewPages::Clear()
{
    // Everything goes: cached pages are not serialized again first.
    pageCache_.clear();
    // The set holds bare element pointers. It is emptied along with the root, since a new element
    // at a freed address would otherwise pass for one that was read back unchanged.
    readBack_.clear();
    sourcePages_.clear();
    sourceForms_.clear();
    sourcesHandedOut_ = false;
    pagesItem_ = nullptr;
    root_->Clear();
    spool_.Clear();
    // Records in the spool name aliases by their index in this table, so the table may only be
    // emptied together with the spool and with the two lookups that lead to the same numbers.
    recordAliases_.clear();
    recordAliasNumbers_.clear();
    recentAliases_.fill(TRecentAlias{});
    dictionary_.Clear();
    pictureCache_->Clear();
    SetCurPage(-1);
    xmlSize_ = 0;
    lastY_ = 0;
    logicalPageN_ = 0;
    firstPageIndex_ = 0;
    firstObjectIndex_ = 0;
    firstOutlineIndex_ = 0;
    lastObjectOver_ = nullptr;
    oldVersion_ = false;
    if (Outline() != nullptr)
        Outline()->LevelRoot();
}

void TfrxPreviewPages::Initialize()
{
    // A store can exist without a report; it then keeps the settings its caches already have and
    // announces no progress.
    if (report_ == nullptr)
        return;
    pictureCache_->SetUseFileCache(report_->PreviewOptions()->PictureCacheInFile);
    pictureCache_->SetTempDir(report_->EngineOptions()->TempDir());
    spool_.SetFileCache(report_->EngineOptions()->UseFileCache(), report_->EngineOptions()->TempDir());
    // Finish sends the matching stop.
    report_->InternalOnProgressStart(ptRunning);
}

void TfrxPreviewPages::Finish()
{
    // The page cache is emptied first, so that elements loaded for it are put away before the size
    // is compared with the budget.
    lastY_ = 0;
    ClearPageCache();
    // Every page is finished now, the last one too.
    if (xmlSize_ > MemoryBudget())
        UnloadFinishedPages(true);
    // AddPage and UpdatePageDimensions find a source page by this link to its template page. Cut
    // here, the link cannot match a different page that is later created at the same address.
    for (const auto& page : sourcePages_)
        page->FOriginalComponent = nullptr;
    if (report_ != nullptr)
        report_->InternalOnProgressStop(ptRunning);
}

// --- source pages ---------------------------------------------------------------

void TfrxPreviewPages::AddSourcePage(TfrxComponent* page)
{
    // Anything but a report page is passed over without a word; AddPage notices that no source
    // page appeared and throws.
    if (dynamic_cast<TfrxReportPage*>(page) == nullptr)
        return;
    std::unique_ptr<TfrxReportPage> copy = NewOf<TfrxReportPage>(page->ClassInfo(), nullptr);
    copy->Assign(page);
    copy->SetName(page->Name());

    // Template objects with their copies (none for an object not shown in
    // the preview), parents before children.
    std::vector<std::pair<TfrxComponent*, TfrxComponent*>> made;
    std::function<void(TfrxComponent*, TfrxComponent*)> copyChildren = [&](TfrxComponent* from, TfrxComponent* to) {
        for (TfrxComponent* child : from->Objects()) {
            // The walk does not go down into such an object, so its children get no copies either.
            // The null copy makes the second loop call AddSourceObjects on it instead.
            if ((child->frComponentStyle() & csPreviewVisible) == 0) {
                made.emplace_back(child, nullptr);
                continue;
            }
            // Owned by its parent copy from here on.
            TfrxComponent* c = NewOf<TfrxComponent>(child->ClassInfo(), to).release();
            // The copy carries no picture: pages take pictures from the cache.
            auto* picture = dynamic_cast<TfrxPictureView*>(child);
            const bool stored = picture != nullptr && picture->IsPictureStored;
            if (picture != nullptr)
                picture->IsPictureStored = false;
            // The template gets its flag back on every way out, a throwing Assign included.
            const platform::TScopeExit restore([&] {
                if (picture != nullptr)
                    picture->IsPictureStored = stored;
            });
            c->Assign(child);
            c->SetName(child->Name());
            made.emplace_back(child, c);
            copyChildren(child, c);
        }
    };
    copyChildren(page, copy.get());

    copy->FOriginalComponent = page;
    // Counted before the copy is added, so it is the index the copy is about to get. The copy goes
    // into the list ahead of the second loop because AddToSourcePage works on the last source
    // page, and calls to it from AddSourceObjects have to land on this one.
    const int pageIndex = SourcePageCount();
    sourcePages_.push_back(std::move(copy));

    for (const auto& [original, c] : made) {
        if (c == nullptr) {
            original->AddSourceObjects();
            continue;
        }
        // The links run both ways: DoAddObject finds the copy to compare with through the
        // original, and BandExists recognises a template band through its copy.
        original->FOriginalComponent = c;
        c->FOriginalComponent = original;
        // Aliases are one letter and a number to keep page elements short. The first band of
        // source page 0 becomes "b1" and stands for "Page0." followed by its name, the text
        // RestoreAfterLoad takes apart again.
        const QString base =
            dynamic_cast<TfrxBand*>(c) != nullptr ? QStringLiteral("b") : c->BaseName().left(1).toLower();
        const QString alias =
            dictionary_.AddUnique(base, QStringLiteral("Page") + IntText(pageIndex) + QLatin1Char('.') + c->Name(), c);
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c)) {
            memo->SetDataSet(nullptr);
            memo->SetDataField(QString());
        }
        // Taken after the dataset and field were cleared, so that the base form does not name them
        // and rebuilt texts stay free of data links.
        dictionary_.SetBaseForm(alias, BaseFormOf(c));
        original->FAliasName = alias;
        c->FAliasName = alias;
    }
}

void TfrxPreviewPages::AddToSourcePage(TfrxComponent* obj)
{
    // Serves objects that have no copy of their own yet. They always go to the last source page,
    // and without one nothing is done, which leaves the object without an alias; DoAddObject then
    // writes it in full.
    if (sourcePages_.empty() || obj == nullptr)
        return;
    const int pageIndex = SourcePageCount() - 1;
    // The page is about to gain an object, so the form saved for it no longer fits.
    DropSourceForm(pageIndex);
    // Owned by the source page from here on.
    TfrxComponent* c = NewOf<TfrxComponent>(obj->ClassInfo(), sourcePages_.back().get()).release();
    c->Assign(obj);
    // After a load the alias finds its object by page number and name, so two objects on one
    // source page must not share a name.
    c->CreateUniqueName();
    const QString alias =
        dictionary_.AddUnique(c->BaseName().left(1).toLower(),
                              QStringLiteral("Page") + IntText(pageIndex) + QLatin1Char('.') + c->Name(), c);
    dictionary_.SetBaseForm(alias, BaseFormOf(c));
    obj->FOriginalComponent = c;
    obj->FAliasName = alias;
    c->FAliasName = alias;
}

// --- adding pages and objects -------------------------------------------------------

qint64 TfrxPreviewPages::MemoryBudget() const
{
    // The setting counts in MiB, so 10 gives 10485760, and a negative one counts as 0. The result
    // is compared with xmlSize_, which is an estimate made of text lengths and not a measured
    // size.
    return report_ != nullptr ? qint64(std::max(report_->EngineOptions()->MaxMemSize(), 0)) * kMiB : 10 * kMiB;
}

// Unless lastToo is set the last page is left alone, since the engine may still be writing to it:
// of five pages the walk starts at index 3.
void TfrxPreviewPages::UnloadFinishedPages(bool lastToo)
{
    TfrxXMLItem* pages = PagesItem();
    for (int i = pages->Count() - (lastToo ? 1 : 2); i >= 0; --i) {
        TfrxXMLItem* item = pages->Items(i);
        // Pages are put away from the back, so the first one already held marks where an earlier
        // call began, and what lies before it has been dealt with.
        if (spool_.Holds(item))
            break;
        PutAway(item, false);
    }
    xmlSize_ = 0;
}

void TfrxPreviewPages::AddPage(TfrxComponent* page)
{
    TfrxXMLItem* pages = PagesItem();
    // Checked before the new element is added, while the last element is still the page written so
    // far; that one stays in memory and those before it go.
    if (xmlSize_ > MemoryBudget())
        UnloadFinishedPages(false);

    SetCurPage(CurPage() + 1);
    // Stepping onto a page that exists already writes on into it under apWriteOver, with no new
    // element and no new logical number. Of three pages, the step from index 1 to 2 stays on the
    // third page, while the step from 2 to 3 leads past the end and adds one.
    if (CurPage() < pages->Count() && AddPageAction() == apWriteOver)
        return;

    int sourceIndex = -1;
    for (int i = 0; i < SourcePageCount(); ++i) {
        if (sourcePages_[static_cast<size_t>(i)]->FOriginalComponent == page) {
            sourceIndex = i;
            break;
        }
    }
    // A template page the engine did not announce gets its source page now.
    if (sourceIndex < 0) {
        // AddSourcePage ignores what is not a report page, so the link of the last source page is
        // checked before its index is used. Otherwise the new page would be tied to a foreign
        // source.
        AddSourcePage(page);
        sourceIndex = SourcePageCount() - 1;
        if (sourceIndex < 0 || sourcePages_.back()->FOriginalComponent != page)
            throw platform::EInvalidOperation(QStringLiteral("A prepared page needs a report page"));
    }
    // The number is the index of the source page, not of the prepared page: all pages made from
    // source page 0 are named "page0".
    TfrxXMLItem* item = pages->Add(QStringLiteral("page") + IntText(sourceIndex));
    // Marks pages from the third on as free to leave memory; the first two are not marked here.
    if (pages->Count() > 2)
        item->SetUnloadable(true);
    if (report_ != nullptr)
        report_->InternalOnProgress(ptRunning, CurPage() + 1);
    // Another action set by the caller holds for a single page. As the element was appended, the
    // current page becomes the last one, even if the store was in the middle of its pages.
    SetAddPageAction(apWriteOver);
    SetCurPage(pages->Count() - 1);
    IncLogicalPageNumber();
}

void TfrxPreviewPages::AddObject(TfrxComponent* obj)
{
    TfrxXMLItem* page = CurPageItem();
    if (page == nullptr || obj == nullptr)
        return;
    DoAddObject(obj, page, IsWholePage(page));
}

void TfrxPreviewPages::DoAddObject(TfrxComponent* obj, TfrxXMLItem* parent, bool wholePage)
{
    // An object left out here takes its children with it, since they are reached only through the
    // recursion below.
    if (!obj->Visible() || (obj->frComponentStyle() & csPreviewVisible) == 0)
        return;
    TfrxXMLItem* item = parent->Add();
    TfrxComponent* source = obj->FOriginalComponent;
    QString text;
    // The element's name tells BuildObject later how to read it. A class name means the text holds
    // the object in full; an alias means it holds only what differs from the copy on the source
    // page. On a whole page all objects are written in full.
    if (source == nullptr || wholePage || obj->FAliasName.isEmpty()) {
        item->SetName(obj->ClassName());
        text = obj->AllDiff(nullptr);
    } else {
        item->SetName(obj->FAliasName);
        // The first pass of a two-pass report lays out only; its objects
        // keep what the layout needs.
        const bool firstPass = EngineRunning() && !Engine()->FinalPass();
        if (firstPass)
            text = obj->DiffCommonProperties(source);
        else if ((obj->frComponentStyle() & csDefaultDiff) != 0)
            text = obj->AllDiff(source);
        else
            text = obj->Diff(source);
    }
    // Without its leading blanks, as a reader gives it back: the writer puts
    // one blank in front, so a page saves the same before and after a load.
    qsizetype start = 0;
    while (start < text.size() && text.at(start) == QLatin1Char(' '))
        ++start;
    item->SetText(text.remove(0, start));
    // Adds to the estimate that MemoryBudget limits: the lengths of name and text and a flat 68
    // for each element. Alias "m12" with 29 characters of text counts as 3 + 29 + 68 = 100.
    xmlSize_ += item->Name().size() + item->Text().size() + 68;
    for (TfrxComponent* child : obj->Objects())
        DoAddObject(child, item, wholePage);
}

void TfrxPreviewPages::AddPicture(TfrxComponent* picture)
{
    if (auto* view = dynamic_cast<TfrxPictureView*>(picture))
        pictureCache_->AddPicture(view);
}

// --- rebuilding pages ------------------------------------------------------------

void TfrxPreviewPages::ClearPageCache()
{
    // Pages go one by one so that each element is put away again. Emptying the list outright, as
    // Clear does, would leave them all loaded.
    while (!pageCache_.empty())
        DropCacheEntry(0);
    lastObjectOver_ = nullptr;
}

// Frees a built page and sends its element back to the spool. The index is copied first because
// the entry is gone after the erase.
void TfrxPreviewPages::DropCacheEntry(size_t entry)
{
    const int index = pageCache_[entry].index;
    pageCache_.erase(pageCache_.begin() + static_cast<std::ptrdiff_t>(entry));
    // A page the engine is not writing to goes back to its serialized form.
    TfrxXMLItem* pages = PagesItem();
    // The page the running engine writes to keeps its element in memory, as more objects are still
    // to come under it.
    if (index >= 0 && index < pages->Count() && !(EngineRunning() && index == CurPage())) {
        TfrxXMLItem* item = pages->Items(index);
        // The removal also answers a question: true means the element was loaded only to be read
        // and its old bytes still hold, so they are put back instead of being written anew.
        PutAway(item, readBack_.remove(item));
    }
    lastObjectOver_ = nullptr;
}

// Moves a page's element to the spool, with a record beside it where one can serve, so that
// GetPage may rebuild the page without parsing XML. Pages that may not leave memory, old-format
// documents and a spool that uses a file get no record, and a record that is still right is not
// made twice.
void TfrxPreviewPages::PutAway(TfrxXMLItem* item, bool readBack)
{
    // Records stay in memory: a store asked to keep its pages in a file
    // keeps only their bytes.
    const bool record = item->Loaded() && item->Unloadable() && !spool_.UsesFile() && !oldVersion_
        && !(readBack && spool_.Record(item) != nullptr);
    // The record is made from the element's children, so this comes before the spool takes them.
    std::vector<char16_t> made = record ? MakeRecord(item) : std::vector<char16_t>();
    if (readBack)
        spool_.PutBack(item);
    else
        spool_.Unload(item);
    if (!made.empty())
        spool_.SetRecord(item, std::move(made));
}

// Turns a page's objects into one flat array. An empty result means there is no record and GetPage
// has to read the element; this is so for whole pages, for pages without objects, and as soon as
// one object has no usable base.
std::vector<char16_t> TfrxPreviewPages::MakeRecord(const TfrxXMLItem* item)
{
    std::vector<char16_t> record;
    if (IsWholePage(item) || item->Count() == 0)
        return record;
    for (int i = 0; i < item->Count(); ++i) {
        if (!AppendRecord(record, item->Items(i)))
            return {};
    }
    return record;
}

bool TfrxPreviewPages::AppendRecord(std::vector<char16_t>& record, const TfrxXMLItem* item)
{
    const QString& name = item->Name();
    // Elements share their alias's text with the object they were made of.
    quint32 number = 0;
    // Compares the address of the characters, not the characters, which is enough because QString
    // copies share their buffer. Each slot keeps a copy of the name and thereby the buffer alive,
    // so no other name can appear at that address. An equal name held elsewhere merely misses here
    // and is found in the hash.
    const auto recent = std::find_if(recentAliases_.begin(), recentAliases_.end(), [&](const TRecentAlias& r) {
        return r.name.constData() == name.constData() && r.name.size() == name.size() && !name.isEmpty();
    });
    if (recent != recentAliases_.end()) {
        number = recent->number;
    } else {
        auto found = recordAliasNumbers_.constFind(name);
        if (found == recordAliasNumbers_.cend()) {
            if (!dictionary_.Base(name))
                return false;
            // The number given out is the index the alias is about to get in recordAliases_, so
            // the insertion and the push_back below belong together.
            found = recordAliasNumbers_.insert(name, quint32(recordAliases_.size()));
            recordAliases_.push_back(name);
        }
        number = *found;
        // The slots are overwritten in turn, the oldest first.
        recentAliases_[nextRecentAlias_++ % recentAliases_.size()] = TRecentAlias{name, number};
    }
    const QString& text = item->Text();
    const auto two = [&record](quint32 value) {
        record.push_back(char16_t(value & 0xFFFF));
        record.push_back(char16_t(value >> 16));
    };
    // An object takes six units of header and then its text: alias number, child count and text
    // length, each as two units with the low half first. Alias number 1 with no children and the
    // text "ab" gives 1, 0, 0, 0, 2, 0, a, b. A value of 70000 is split into 4464 and 1.
    two(number);
    two(quint32(item->Count()));
    two(quint32(text.size()));
    record.insert(record.end(), reinterpret_cast<const char16_t*>(text.utf16()),
                  reinterpret_cast<const char16_t*>(text.utf16()) + text.size());
    // Children follow their parent directly, so the child count alone is enough to rebuild the
    // tree.
    for (int i = 0; i < item->Count(); ++i) {
        if (!AppendRecord(record, item->Items(i)))
            return false;
    }
    return true;
}

// The page stays with the cache: the pointer holds until a later call pushes the page out or an
// edit clears the cache. While the engine runs, the page is built anew on every call, because it
// may have gained objects since the last one.
TfrxComponent* TfrxPreviewPages::GetPage(int index)
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    const bool running = EngineRunning();
    if (!running) {
        for (size_t i = 0; i < pageCache_.size(); ++i) {
            if (pageCache_[i].index == index) {
                // The page found trades places with the front one: a cache of pages 7, 3, 5 asked
                // for 5 becomes 5, 3, 7. New pages enter at the front and surplus ones leave at
                // the back.
                std::swap(pageCache_[i], pageCache_[0]);
                return pageCache_[0].page.get();
            }
        }
    }
    TfrxXMLItem* item = PagesItem()->Items(index);
    std::unique_ptr<TfrxComponent> page;
    // PlaceObject names this page in the line it writes for a refused picture.
    buildingPage_ = index;
    // A record is tried first, since it leaves the element in the spool. If there is none, or it
    // cannot be used, the element is loaded and listed in readBack_, so that its unchanged bytes
    // can be put back later.
    if (spool_.Holds(item)) {
        if (const std::vector<char16_t>* record = spool_.Record(item))
            page = BuildPageFromRecord(item, *record);
        if (!page) {
            spool_.Load(item);
            readBack_.insert(item);
        }
    }
    if (!page)
        page = BuildPage(item);
    page->AlignChildren();
    // The outdated page of this index is erased directly; DropCacheEntry would put the element
    // away as well.
    if (running) {
        for (size_t i = 0; i < pageCache_.size(); ++i) {
            if (pageCache_[i].index == index) {
                pageCache_.erase(pageCache_.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    pageCache_.insert(pageCache_.begin(), CacheEntry{index, std::move(page)});
    // The page just built stays even when the limit is 0 or less, because the loop leaves one
    // entry and drops from the back.
    const int limit = report_ != nullptr ? report_->PreviewOptions()->PagesInCache : 50;
    while (pageCache_.size() > 1 && static_cast<int>(pageCache_.size()) > limit)
        DropCacheEntry(pageCache_.size() - 1);
    return pageCache_[0].page.get();
}

std::unique_ptr<TfrxComponent> TfrxPreviewPages::BuildPage(TfrxXMLItem* item)
{
    // A whole page is read from the element alone. Any other page starts as a copy of its source
    // page's settings, and the objects are then added one by one; the copies of objects on the
    // source page serve only as bases.
    TfrxXMLSerializer serializer(nullptr);
    serializer.SetOldFormat(oldVersion_);
    if (IsWholePage(item)) {
        const platform::TClassInfo* cls = WholePageClass(item->Name());
        // A page of an unknown kind is an error for the caller, whereas an unfit object on a known
        // page is only left out and reported.
        if (cls == nullptr)
            throw TfrxInvalidXMLException();
        QStringList errors;
        DropUnfitObjects(item, errors);
        // Objects left out change the element.
        if (!errors.isEmpty())
            readBack_.remove(item);
        std::unique_ptr<TfrxReportPage> page = NewOf<TfrxReportPage>(*cls, nullptr);
        serializer.SetOwner(page.get());
        serializer.ReadRootComponent(page.get(), item);
        for (const QString& line : errors + serializer.Errors())
            AddError(line);
        return page;
    }
    const int sourceIndex = SourceIndexOf(item);
    TfrxReportPage* source = Source(sourceIndex);
    if (source == nullptr)
        throw TfrxInvalidXMLException();
    std::unique_ptr<TfrxReportPage> page = NewOf<TfrxReportPage>(source->ClassInfo(), nullptr);
    AssignSource(page.get(), sourceIndex);
    page->TakeName(*source);
    // The walks look no names up: the page indexes them when asked first.
    page->DeferNameIndex();
    serializer.SetOwner(page.get());
    // Bands naming a dataset look for it among the page's objects: one walk
    // of the page serves them all.
    const TfrxDataSetScopeLookup dataSets(page.get());
    // The lookup declared above is not named again in this method, but PlaceObject reaches it
    // through TfrxDataSetScopeLookup::For, so it has to live until the loop is done.
    for (int i = 0; i < item->Count(); ++i)
        BuildObject(serializer, item->Items(i), page.get(), page.get(), false);
    return page;
}

void TfrxPreviewPages::BuildObject(TfrxXMLSerializer& serializer, TfrxXMLItem* item, TfrxComponent* parent,
                                   TfrxComponent* page, bool inParent)
{
    // There are three ways to an object: from the parsed base and the element's text, from the
    // base form as text when it could not be parsed, or, for a name that is no alias, from the
    // class of that name.
    const std::optional<TfrxDictionary::TBase> base = dictionary_.Base(item->Name());
    TfrxComponent* source = base ? base->Source : dictionary_.GetObject(item->Name());
    QString form;
    if (base) {
        // Read in place: the base form's attributes, then the element's.
    } else if (source != nullptr) {
        // The element's text comes after the base form, so that its values are applied last and
        // replace those of the copy.
        form = dictionary_.GetBaseForm(item->Name()) + QLatin1Char(' ') + item->Text();
    } else {
        // Class names come from the document, so only classes that may stand on a page are
        // created. Anything else leaves an error line and is skipped together with its children.
        const platform::TClassInfo* cls = platform::GetClass(item->Name());
        if (cls == nullptr || !FitsOnPage(*cls) || !cls->CanCreate()) {
            AddError(platform::StandardMessage(platform::SClassNotFound, {item->Name()}));
            return;
        }
        form = item->Name() + QLatin1Char(' ') + item->Text();
    }
    TfrxComponent* obj = nullptr;
    try {
        obj = base ? serializer.ReadComponentOf(MadeIn(*base->Class, parent, page, inParent), *base->Class,
                                                *base->Attributes, item->Text(), true)
                   : serializer.ReadComponentStr(page, form, true);
    } catch (const platform::Exception& e) {
        AddError(e.Message());
        return;
    }
    if (obj == nullptr)
        return;
    // Comes before the children are read: they are attached to this object, and the font
    // comparison below needs the object as it will stand on the page.
    PlaceObject(obj, parent, page, source);
    if (item->Count() == 0)
        return;
    obj->ReserveObjects(size_t(item->Count()));
    // Asked once for the object and passed to all its children, as the two fonts are the same for
    // each of them.
    const bool textsIn = TextsMadeIn(obj, page);
    for (int i = 0; i < item->Count(); ++i)
        BuildObject(serializer, item->Items(i), obj, page, textsIn);
}

// Finishes an object just read, for BuildObject and BuildRecordObject alike: parent, name, picture
// and highlight. A null source means the object was written in full, and it then keeps the name it
// was read with and takes no picture from the cache.
void TfrxPreviewPages::PlaceObject(TfrxComponent* obj, TfrxComponent* parent, TfrxComponent* page,
                                   TfrxComponent* source)
{
    // Placed before it is named: a page repeats its names row after row, and
    // an unnamed object moves between parents without touching the name index.
    if (parent != page)
        obj->SetParent(parent);
    // Pages hold runs of a few classes: what each is, is worked out once
    // per run.
    struct TKind {
        const platform::TClassInfo* cls = nullptr;
        bool picture = false;
        bool memo = false;
        bool dataSet = false;
    };
    // Kept separately for each thread, so that pages built on different threads do not overwrite
    // each other's answers.
    thread_local TKind kind;
    // The static_casts below rely on kind describing obj, so it is worked out again as soon as the
    // class info is a different one.
    if (&obj->ClassInfo() != kind.cls) {
        kind = TKind{&obj->ClassInfo(), platform::DownCast<TfrxPictureView>(obj) != nullptr,
                     platform::DownCast<TfrxMemoView>(obj) != nullptr, platform::DownCast<TfrxDataSet>(obj) != nullptr};
    }
    if (source != nullptr) {
        obj->TakeName(*source);
        if (kind.picture) {
            auto* picture = static_cast<TfrxPictureView*>(obj);
            // A picture that came with its own data keeps it; the cache only fills in what is
            // missing.
            if (picture->Picture()->Graphic() == nullptr) {
                // A picture refused (its data damaged, or the decoding the
                // load may do spent by the pictures before it) is drawn
                // empty and said, the rest of its page still shown.
                try {
                    pictureCache_->GetPicture(picture);
                } catch (const platform::EInvalidGraphic& e) {
                    picture->Picture()->SetGraphic(std::unique_ptr<platform::TGraphic>());
                    // Pages are counted from 0 here and from 1 in the line. Name and message go in
                    // through one arg call, so a "%3" inside a picture's name is not mistaken for
                    // the place of the message.
                    const QString line =
                        QStringLiteral("第 %1 页的图片 %2：%3").arg(buildingPage_ + 1).arg(picture->Name(), e.Message());
                    AddError(line);
                    refusedPictures_.append(line);
                }
            }
        }
    }
    if (kind.memo)
        static_cast<TfrxMemoView*>(obj)->ApplyPreviewHighlight();
    // A dataset just placed may be the one a later band names, so the lookup drops what it had
    // collected from the page.
    if (kind.dataSet)
        if (TfrxDataSetScopeLookup* lookup = TfrxDataSetScopeLookup::For(page))
            lookup->Forget();
}

namespace {

// Reverses the split made in AppendRecord: units 4464 and 1 give 70000 again. The position is not
// checked, as records come from MakeRecord alone and hold whole headers.
quint32 RecordNumber(const std::vector<char16_t>& record, size_t pos)
{
    return quint32(record[pos]) | (quint32(record[pos + 1]) << 16);
}

} // namespace

std::unique_ptr<TfrxComponent> TfrxPreviewPages::BuildPageFromRecord(const TfrxXMLItem* item,
                                                                     const std::vector<char16_t>& record)
{
    // Null tells GetPage to fall back on the element. All reasons for it are found before the page
    // is created, so no half-built page is thrown away.
    const int sourceIndex = SourceIndexOf(item);
    TfrxReportPage* source = Source(sourceIndex);
    if (source == nullptr)
        return nullptr;
    // The bases of the aliases the record names, each found once; a record
    // naming an alias the dictionary lost gives way to the element.
    std::vector<TfrxDictionary::TBase> bases(recordAliases_.size());
    // This walk ignores the nesting, since children simply follow their parent: each step is the
    // header of six units and the text length. An object with two characters of text at position 0
    // is followed by the next at 8.
    for (size_t pos = 0; pos < record.size(); pos += 6 + RecordNumber(record, pos + 4)) {
        const quint32 number = RecordNumber(record, pos);
        if (number >= bases.size())
            return nullptr;
        if (bases[number].Class == nullptr) {
            const std::optional<TfrxDictionary::TBase> base = dictionary_.Base(recordAliases_[number]);
            if (!base)
                return nullptr;
            bases[number] = *base;
        }
    }
    TfrxXMLSerializer serializer(nullptr);
    // From here the steps mirror the second half of BuildPage. A change to one belongs in the
    // other too, or the same page would come out differently with and without a record.
    std::unique_ptr<TfrxReportPage> page = NewOf<TfrxReportPage>(source->ClassInfo(), nullptr);
    AssignSource(page.get(), sourceIndex);
    page->TakeName(*source);
    page->DeferNameIndex();
    serializer.SetOwner(page.get());
    const TfrxDataSetScopeLookup dataSets(page.get());
    // Each call consumes one top-level object with everything below it and returns the position of
    // the next.
    for (size_t pos = 0; pos < record.size();)
        pos = BuildRecordObject(serializer, record, pos, bases, page.get(), page.get(), false);
    return page;
}

// Builds the object at pos with its children and returns the position after them, which is the
// only way the caller learns where the next object begins.
size_t TfrxPreviewPages::BuildRecordObject(TfrxXMLSerializer& serializer, const std::vector<char16_t>& record,
                                           size_t pos, const std::vector<TfrxDictionary::TBase>& bases,
                                           TfrxComponent* parent, TfrxComponent* page, bool inParent)
{
    const TfrxDictionary::TBase& base = bases[RecordNumber(record, pos)];
    const quint32 children = RecordNumber(record, pos + 2);
    const quint32 length = RecordNumber(record, pos + 4);
    const QStringView text(record.data() + pos + 6, qsizetype(length));
    pos += 6 + length;
    TfrxComponent* obj = nullptr;
    // The parent is null when its own reading failed. Nothing is created then, but the walk still
    // goes through the children; stopping here would make the caller take them for the next
    // objects.
    if (parent != nullptr) {
        try {
            obj = serializer.ReadComponentOf(MadeIn(*base.Class, parent, page, inParent), *base.Class,
                                             *base.Attributes, text, true);
        } catch (const platform::Exception& e) {
            AddError(e.Message());
        }
        if (obj != nullptr) {
            PlaceObject(obj, parent, page, base.Source);
            obj->ReserveObjects(children);
        }
    }
    const bool textsIn = obj != nullptr && children > 0 && TextsMadeIn(obj, page);
    for (quint32 i = 0; i < children; ++i)
        pos = BuildRecordObject(serializer, record, pos, bases, obj, page, textsIn);
    return pos;
}

QPoint TfrxPreviewPages::GetPageSize(int index)
{
    if (index < 0 || index >= GetCount())
        return {0, 0};
    // Paper sizes come from templates: whatever they hold, a page is between
    // nothing and the longest paper there is.
    const auto pixels = [](double size) {
        constexpr double longest = platform::MaxPaperSideMillimetres * fr01cm;
        // The limit is applied before the conversion, so a huge size cannot overflow int. NaN
        // fails the comparison and gives 0, as zero and negative sizes do.
        return size > 0 ? int(platform::RoundTiesToEven(std::min(size, longest))) : 0;
    };
    TfrxXMLItem* item = PagesItem()->Items(index);
    // The size is the source page's, so no page has to be built for it. Only whole pages, which
    // have no source, go through GetPage.
    if (TfrxReportPage* source = Source(SourceIndexOf(item)))
        return {pixels(source->Width()), pixels(source->Height())};
    TfrxComponent* page = GetPage(index);
    if (page == nullptr)
        return {0, 0};
    return {pixels(page->Width()), pixels(page->Height())};
}

// --- the current page ---------------------------------------------------------------

int TfrxPreviewPages::GetCurPosition()
{
    // Counts the objects directly on the page, which is also the index the next one will get and
    // the kind of position CutObjects expects.
    TfrxXMLItem* page = CurPageItem();
    return page != nullptr ? page->Count() : 0;
}

bool TfrxPreviewPages::BandExists(TfrxComponent* band)
{
    TfrxXMLItem* page = CurPageItem();
    if (page == nullptr || band == nullptr)
        return false;
    // For page and column footers, any footer of that kind on the page counts as this one. Other
    // bands have to match through the template link of their source copy.
    const bool pageFooter = dynamic_cast<TfrxPageFooter*>(band) != nullptr;
    const bool columnFooter = dynamic_cast<TfrxColumnFooter*>(band) != nullptr;
    for (int i = 0; i < page->Count(); ++i) {
        TfrxComponent* source = dictionary_.GetObject(page->Items(i)->Name());
        // Elements that are no alias, such as objects written in full, have no copy to compare
        // with and are passed over.
        if (source == nullptr)
            continue;
        if (source->FOriginalComponent == band || (pageFooter && dynamic_cast<TfrxPageFooter*>(source) != nullptr)
            || (columnFooter && dynamic_cast<TfrxColumnFooter*>(source) != nullptr))
            return true;
    }
    return false;
}

// Gives the lowest bottom edge among the current page's bands, without page footers and overlays.
// With a column position only the bands of that column count; 0 stands for all of them.
double TfrxPreviewPages::GetLastY(double columnPosition)
{
    double result = 0;
    if (TfrxXMLItem* page = CurPageItem()) {
        for (int i = 0; i < page->Count(); ++i) {
            const TfrxXMLItem* item = page->Items(i);
            TfrxComponent* source = dictionary_.GetObject(item->Name());
            if (dynamic_cast<TfrxBand*>(source) == nullptr || dynamic_cast<TfrxPageFooter*>(source) != nullptr
                || dynamic_cast<TfrxOverlay*>(source) != nullptr)
                continue;
            // Elements hold differences only, so a missing attribute has the value of the copy.
            // With t="100", no h and a copy 20 high, the bottom is 120.
            const double left = FloatProp(item, QStringLiteral("l"), source->Left());
            const bool fullWidth =
                dynamic_cast<TfrxPageHeader*>(source) != nullptr || dynamic_cast<TfrxReportTitle*>(source) != nullptr;
            // Page headers and report titles span all columns and count for each one. The others
            // match with a small tolerance, as positions went through text.
            if (columnPosition != 0 && std::abs(left - columnPosition) >= 0.001 && !fullWidth)
                continue;
            const double bottom = FloatProp(item, QStringLiteral("t"), source->Top())
                + FloatProp(item, QStringLiteral("h"), source->Height());
            result = std::max(result, bottom);
        }
    }
    // Pages taken over by AddFrom are written in full and have no aliases, so the walk finds
    // nothing on them. The position AddFrom noted stands in for it.
    if (result == 0 && lastY_ != 0)
        return lastY_;
    return result;
}

void TfrxPreviewPages::UpdatePageLastColumn(int column, double columnPos, bool reset)
{
    TfrxXMLItem* page = CurPageItem();
    if (page == nullptr)
        return;
    // Zeros are not written unless asked for, because GetLastColumnPos leaves the caller's values
    // alone when an attribute is absent.
    if (reset || column > 0)
        page->SetProp(QStringLiteral("c"), IntText(column));
    if (reset || columnPos != 0)
        page->SetProp(QStringLiteral("cp"), platform::FloatToStr(columnPos));
}

void TfrxPreviewPages::GetLastColumnPos(int& column, double& columnPos)
{
    TfrxXMLItem* page = CurPageItem();
    if (page == nullptr)
        return;
    // Both parameters go in and out: what the page does not say, or says unreadably, stays as the
    // caller passed it.
    column = IntProp(page, QStringLiteral("c"), column);
    if (page->PropExists(QStringLiteral("cp"))) {
        try {
            columnPos = frxTextToFloat(page->GetProp(QStringLiteral("cp")));
        } catch (const platform::Exception&) {
        }
    }
}

void TfrxPreviewPages::UpdatePageDimensions(TfrxComponent* page, double width, double height)
{
    for (size_t i = 0; i < sourcePages_.size(); ++i) {
        const auto& source = sourcePages_[i];
        if (source->FOriginalComponent == page) {
            // Without this, AssignSource would go on building pages from the form saved with the
            // old size.
            DropSourceForm(int(i));
            source->SetPaperSize(256);
            // Dividing by fr01cm gives millimetres, the reverse of the product in GetPageSize. The
            // size belongs to the source page, so it holds for every prepared page made from it.
            source->SetPaperWidth(width / fr01cm);
            source->SetPaperHeight(height / fr01cm);
            return;
        }
    }
}

void TfrxPreviewPages::CutObjects(int position)
{
    TfrxXMLItem* page = CurPageItem();
    if (page == nullptr)
        return;
    TfrxXMLItem* cutted = Section(kCutted);
    // AddItem takes the element off the page, so the next one slides to the same position. With
    // five objects and position 2, the third, fourth and fifth move over in their order. A
    // negative position moves nothing.
    while (position >= 0 && position < page->Count())
        cutted->AddItem(page->Items(position));
}

void TfrxPreviewPages::PasteObjects(double x, double y)
{
    // Looks with Find, since asking through Section would bring the section into being.
    const int at = root_->Find(kCutted);
    if (at < 0)
        return;
    TfrxXMLItem* cutted = root_->Items(at);
    TfrxXMLItem* page = CurPageItem();
    if (page != nullptr && cutted->Count() > 0) {
        // The first object lands at x, y and the others keep their distance to it. With tops 200
        // and 230 and y = 50, dy is -150 and they end at 50 and 80. The shift is worked out before
        // the loop because the loop changes that first object.
        const double dx = x - FloatProp(cutted->Items(0), QStringLiteral("l"), 0);
        const double dy = y - FloatProp(cutted->Items(0), QStringLiteral("t"), 0);
        while (cutted->Count() > 0) {
            TfrxXMLItem* item = cutted->Items(0);
            item->SetProp(QStringLiteral("l"), platform::FloatToStr(FloatProp(item, QStringLiteral("l"), 0) + dx));
            item->SetProp(QStringLiteral("t"), platform::FloatToStr(FloatProp(item, QStringLiteral("t"), 0) + dy));
            page->AddItem(item);
        }
    }
    // The section is removed, not just emptied, as WriteDocument writes every child of the root.
    // Without a current page, the cut objects go with it.
    DeleteItem(root_->Items(root_->Find(kCutted)));
}

// --- anchors ---------------------------------------------------------------------------

void TfrxPreviewPages::AddAnchor(const QString& text)
{
    TfrxXMLItem* item = Section(kAnchors)->Add(QStringLiteral("item"));
    const double y = Engine() != nullptr ? Engine()->CurY() : 0;
    item->SetProp(QStringLiteral("text"), text);
    // The page is kept counting from 0, and the top as a whole number.
    item->SetProp(QStringLiteral("page"), IntText(CurPage()));
    item->SetProp(QStringLiteral("top"), IntText(qint64(platform::RoundTiesToEven(y))));
}

TfrxXMLItem* TfrxPreviewPages::FindAnchor(const QString& text)
{
    // Searches from the end, so among anchors of the same text the one added last wins.
    TfrxXMLItem* anchors = Section(kAnchors);
    for (int i = anchors->Count() - 1; i >= 0; --i)
        if (SameText(anchors->Items(i)->GetProp(QStringLiteral("text")), text))
            return anchors->Items(i);
    return nullptr;
}

int TfrxPreviewPages::GetAnchorPage(const QString& text)
{
    TfrxXMLItem* anchor = FindAnchor(text);
    // Counts pages from 1 and gives 1 for an unknown text, while FindAnchorPlace counts from 0 and
    // gives nothing at all.
    return anchor != nullptr ? IntProp(anchor, QStringLiteral("page"), 0) + 1 : 1;
}

std::optional<TfrxAnchorPlace> TfrxPreviewPages::FindAnchorPlace(const QString& text)
{
    TfrxXMLItem* anchor = FindAnchor(text);
    if (anchor == nullptr)
        return std::nullopt;
    return TfrxAnchorPlace{IntProp(anchor, QStringLiteral("page"), 0),
                           FloatProp(anchor, QStringLiteral("top"), 0)};
}

int TfrxPreviewPages::GetAnchorCurPosition()
{
    // Gives the index of the last anchor, or -1 without any. Passed to ShiftAnchors later, it
    // means the anchors added since, and -1 means all of them.
    return Section(kAnchors)->Count() - 1;
}

void TfrxPreviewPages::ShiftAnchors(int from, int newTop)
{
    TfrxXMLItem* anchors = Section(kAnchors);
    const int first = from + 1;
    if (first < 0 || first >= anchors->Count())
        return;
    // Read before the loop overwrites it. The first anchor moved gets newTop and the rest keep
    // their distance: tops 500 and 520 with newTop 30 become 30 and 50, each one page further on.
    const int top0 = IntProp(anchors->Items(first), QStringLiteral("top"), 0);
    for (int i = first; i < anchors->Count(); ++i) {
        TfrxXMLItem* anchor = anchors->Items(i);
        anchor->SetProp(QStringLiteral("page"), IntText(IntProp(anchor, QStringLiteral("page"), 0) + 1));
        anchor->SetProp(QStringLiteral("top"), IntText(newTop + IntProp(anchor, QStringLiteral("top"), 0) - top0));
    }
}

// --- logical page numbers and passes ---------------------------------------------------

void TfrxPreviewPages::IncLogicalPageNumber()
{
    // The first pass has already left an entry for each page, and a second count would append
    // another set behind them.
    if (FinalPassOfDoublePass())
        return;
    ++logicalPageN_;
    Section(kLogicalPageNumbers)->Add(QStringLiteral("page"))->SetProp(QStringLiteral("n"), IntText(logicalPageN_));
}

void TfrxPreviewPages::ResetLogicalPageNumber()
{
    if (FinalPassOfDoublePass())
        return;
    TfrxXMLItem* numbers = Section(kLogicalPageNumbers);
    // Walks back over the pages numbered since the last reset and writes their total, stopping at
    // the one with number 1. After pages 1, 2 and 3 each has a total of 3, and the next page
    // starts at 1 again. Pages up to firstPageIndex_ existed before the pass and are left alone.
    for (int i = CurPage(); i > firstPageIndex_; --i) {
        if (i < 0 || i >= numbers->Count())
            continue;
        TfrxXMLItem* item = numbers->Items(i);
        item->SetProp(QStringLiteral("t"), IntText(logicalPageN_));
        if (item->GetProp(QStringLiteral("n")) == QLatin1String("1"))
            break;
    }
    logicalPageN_ = 0;
}

int TfrxPreviewPages::GetLogicalPageNo()
{
    TfrxXMLItem* numbers = Section(kLogicalPageNumbers);
    const int page = CurPage();
    // A page inserted by AddEmptyPage has an entry without a number and gets its position in the
    // document instead.
    if (page >= 0 && page < numbers->Count() && numbers->Items(page)->PropExists(QStringLiteral("n")))
        return IntProp(numbers->Items(page), QStringLiteral("n"), 0);
    return page - FirstPage() + 1;
}

int TfrxPreviewPages::GetLogicalTotalPages()
{
    TfrxXMLItem* numbers = Section(kLogicalPageNumbers);
    const int page = CurPage();
    // The total is written by ResetLogicalPageNumber only when a run of pages ends, so until then
    // this gives 0.
    if (page >= 0 && page < numbers->Count() && numbers->Items(page)->PropExists(QStringLiteral("n")))
        return IntProp(numbers->Items(page), QStringLiteral("t"), 0);
    return (Engine() != nullptr ? Engine()->TotalPages() : 0) - FirstPage();
}

void TfrxPreviewPages::BeginPass()
{
    // Remembers where the existing content ends, so that ClearFirstPassPages can go back to it: -1
    // for an empty store, else the last page with its number of objects, as the pass may write on
    // into that page. With four pages it is 3.
    firstPageIndex_ = GetCount() - 1;
    if (firstPageIndex_ >= 0) {
        TfrxXMLItem* last = PageItem(firstPageIndex_);
        firstObjectIndex_ = last->Count();
        firstOutlineIndex_ = Section(kOutline)->Count();
    }
    ResetLogicalPageNumber();
}

void TfrxPreviewPages::ClearFirstPassPages()
{
    // Built pages go while the indexes still match the elements. The pointers in readBack_ go
    // before any element they name is deleted.
    ClearPageCache();
    readBack_.clear();
    // With nothing there before the pass all sections are emptied except anchors and logical page
    // numbers, whose first-pass results the final pass reads. Source pages, aliases and pictures
    // live in objects outside these sections and stay.
    if (firstPageIndex_ == -1) {
        for (int i = 0; i < root_->Count(); ++i) {
            TfrxXMLItem* section = root_->Items(i);
            if (!SameText(section->Name(), kAnchors) && !SameText(section->Name(), kLogicalPageNumbers))
                section->Clear();
        }
        spool_.Clear();
    } else {
        TfrxXMLItem* page = PageItem(firstPageIndex_);
        // Deletes from the end back to the marks set by BeginPass, so the indexes of what stays do
        // not move.
        while (page != nullptr && page->Count() > firstObjectIndex_)
            DeleteItem(page->Items(page->Count() - 1));
        TfrxXMLItem* pages = PagesItem();
        while (pages->Count() > firstPageIndex_ + 1)
            DeleteItem(pages->Items(pages->Count() - 1));
        TfrxXMLItem* outline = Section(kOutline);
        while (outline->Count() > std::max(firstOutlineIndex_, 0))
            DeleteItem(outline->Items(outline->Count() - 1));
    }
    Outline()->LevelRoot();
    // Comes before SetCurPage because it walks back from the current page, which has not been
    // moved back yet.
    ResetLogicalPageNumber();
    SetCurPage(firstPageIndex_);
    xmlSize_ = 0;
}

// --- page edits ---------------------------------------------------------------------------

void TfrxPreviewPages::ShiftPageReferences(int index, int delta)
{
    // Outline items, depth first; an item of a deleted page gives its place
    // to its children, which may lie on later pages.
    std::function<void(TfrxXMLItem*)> shiftOutline = [&](TfrxXMLItem* parent) {
        for (int i = 0; i < parent->Count();) {
            TfrxXMLItem* item = parent->Items(i);
            const int page = IntProp(item, QStringLiteral("page"), -1);
            if (delta < 0 && page == index) {
                // The children are taken from the last to the first and each is put right behind
                // the item, which keeps their order: X with A and B becomes X, A, B. Once X is
                // deleted, A stands at index i and is looked at next.
                while (item->Count() > 0)
                    parent->InsertItem(i + 1, item->Items(item->Count() - 1));
                DeleteItem(item);
                continue;
            }
            if (page >= index)
                item->SetProp(QStringLiteral("page"), IntText(page + delta));
            shiftOutline(item);
            ++i;
        }
    };
    shiftOutline(Section(kOutline));

    TfrxXMLItem* anchors = Section(kAnchors);
    for (int i = 0; i < anchors->Count();) {
        TfrxXMLItem* anchor = anchors->Items(i);
        const int page = IntProp(anchor, QStringLiteral("page"), -1);
        if (delta < 0 && page == index) {
            DeleteItem(anchor);
            continue;
        }
        // Anchors on the page itself move along when a page is inserted, because the new page
        // takes the index and the old one goes up by one.
        if (page >= index)
            anchor->SetProp(QStringLiteral("page"), IntText(page + delta));
        ++i;
    }

    TfrxXMLItem* numbers = Section(kLogicalPageNumbers);
    if (index < numbers->Count()) {
        if (delta < 0) {
            DeleteItem(numbers->Items(index));
        } else {
            // The inserted page has no number of its own: readers fall back
            // to its position.
            TfrxXMLItem* blank = numbers->Add(QStringLiteral("page"));
            numbers->InsertItem(index, blank);
        }
    }
    Outline()->LevelRoot();
}

void TfrxPreviewPages::AddEmptyPage(int index)
{
    // The new page copies the name of the one at index, so at least one page must exist. It uses
    // the same source page, holds no objects and is placed before that page.
    TfrxXMLItem* pages = PagesItem();
    if (pages->Count() == 0 || index < 0 || index >= pages->Count())
        return;
    // Cached pages go first, while their indexes still name their elements.
    ClearPageCache();
    // Add appends and InsertItem then moves the element to its place.
    TfrxXMLItem* item = pages->Add(pages->Items(index)->Name());
    pages->InsertItem(index, item);
    ShiftPageReferences(index, 1);
}

void TfrxPreviewPages::DeletePage(int index)
{
    // The last remaining page cannot be deleted; the call then does nothing.
    TfrxXMLItem* pages = PagesItem();
    if (pages->Count() < 2 || index < 0 || index >= pages->Count())
        return;
    ClearPageCache();
    // The set must not keep a pointer to an element about to be freed.
    readBack_.remove(pages->Items(index));
    DeleteItem(pages->Items(index));
    ShiftPageReferences(index, -1);
    if (CurPage() >= pages->Count())
        SetCurPage(pages->Count() - 1);
}

void TfrxPreviewPages::ModifyPage(int index, TfrxComponent* page)
{
    TfrxXMLItem* item = PageItem(index);
    if (item == nullptr || page == nullptr)
        return;
    // Replaces the differences by the complete page. The element is named after the page class
    // from now on, so IsWholePage holds for it and later changes to the source page no longer
    // reach it.
    item->Clear();
    item->SetText(QString());
    TfrxXMLSerializer serializer(nullptr);
    serializer.WriteRootComponent(page, true, item);
    item->SetUnloadable(false);
    item->SetLoaded(true);
    // The page passed in may be one that GetPage handed out and the cache owns, so the cache is
    // cleared only after it was written.
    ClearPageCache();
}

void TfrxPreviewPages::AddFrom(TfrxComponent* report)
{
    auto* base = dynamic_cast<TfrxReportBase*>(report);
    auto* other = base != nullptr ? dynamic_cast<TfrxPreviewPages*>(base->PreviewPages()) : nullptr;
    if (other == nullptr || other == this)
        return;
    TfrxXMLItem* pages = PagesItem();
    // Taken before pages are added: it is what page numbers of the other report grow by. With
    // three pages here, the other's page 0 becomes page 3.
    const int n = pages->Count();
    for (int i = 0; i < other->GetCount(); ++i) {
        TfrxComponent* page = other->GetPage(i);
        if (page == nullptr)
            continue;
        // Aliases and source pages of the other report mean nothing here, so its pages are built
        // and then written whole.
        TfrxXMLSerializer serializer(nullptr);
        serializer.WriteRootComponent(page, true, pages->Add());
    }
    TfrxXMLItem* anchors = Section(kAnchors);
    TfrxXMLItem* otherAnchors = other->Section(kAnchors);
    for (int i = 0; i < otherAnchors->Count(); ++i) {
        const TfrxXMLItem* from = otherAnchors->Items(i);
        TfrxXMLItem* to = anchors->Add(QStringLiteral("item"));
        to->SetProp(QStringLiteral("text"), from->GetProp(QStringLiteral("text")));
        to->SetProp(QStringLiteral("page"), IntText(IntProp(from, QStringLiteral("page"), 0) + n));
        to->SetProp(QStringLiteral("top"), IntText(IntProp(from, QStringLiteral("top"), 0)));
    }
    TfrxCustomOutline* outline = Outline();
    std::function<void(TfrxXMLItem*)> copyOutline = [&](TfrxXMLItem* parent) {
        for (int i = 0; i < parent->Count(); ++i) {
            const TfrxXMLItem* item = parent->Items(i);
            // AddItem gets only a text and a top, so the page is handed over as the current page.
            // LevelUp after the children brings the outline back to the level of this item for its
            // next sibling.
            SetCurPage(n + IntProp(item, QStringLiteral("page"), 0));
            outline->AddItem(item->GetProp(QStringLiteral("text")), IntProp(item, QStringLiteral("top"), 0));
            copyOutline(parent->Items(i));
            outline->LevelUp();
        }
    };
    outline->LevelRoot();
    copyOutline(other->Section(kOutline));
    outline->LevelRoot();
    if (other->GetCount() > 0) {
        // GetLastY works on the current page, so the other store is put on its last page for the
        // question and then set to none.
        other->SetCurPage(other->GetCount() - 1);
        lastY_ = other->GetLastY(0);
        other->SetCurPage(-1);
    }
    SetCurPage(pages->Count() - 1);
    ClearPageCache();
}

// --- saving ---------------------------------------------------------------------------------

void TfrxPreviewPages::WriteDocument(platform::TStream& stream)
{
    // This and the next three sections are filled from live objects at every save; Clear removes
    // what an earlier save or a load left in them.
    TfrxXMLItem* report = Section(kReport);
    report->Clear();
    TfrxXMLItem* settings = report->Add(QStringLiteral("TfrxReport"));
    if (report_ != nullptr) {
        settings->SetText(QStringLiteral("DotMatrixReport=\"%1\" PreviewOptions.OutlineVisible=\"%2\" "
                                         "PreviewOptions.OutlineWidth=\"%3\" ReportOptions.Name=\"%4\"")
                              .arg(report_->DotMatrixReport() ? QLatin1String("1") : QLatin1String("0"),
                                   report_->PreviewOptions()->OutlineVisible ? QLatin1String("1") : QLatin1String("0"),
                                   IntText(report_->PreviewOptions()->OutlineWidth),
                                   frxEscapeXMLText(report_->ReportOptions()->Name())));
    }
    TfrxXMLItem* sources = Section(kSourcePages);
    sources->Clear();
    for (const auto& page : sourcePages_) {
        TfrxXMLSerializer serializer(nullptr);
        serializer.WriteRootComponent(page.get(), true, sources->Add());
    }
    TfrxXMLItem* dictionary = Section(kDictionary);
    dictionary->Clear();
    for (const auto& [alias, sourceName] : dictionary_.Aliases())
        dictionary->Add(alias)->SetProp(QStringLiteral("name"), sourceName);
    TfrxXMLItem* pictures = Section(kPictureCache);
    pictures->Clear();
    pictureCache_->SaveToXML(pictures);
    // The source pages and aliases live as objects; their elements are only
    // for the file.
    const platform::TScopeExit dropFileOnly([&] {
        sources->Clear();
        dictionary->Clear();
        pictures->Clear();
    });

    stream.WriteBuffer(QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>"));
    const QByteArray rootName = root_->Name().toLatin1();
    stream.WriteBuffer("<" + rootName + ">");
    for (int i = 0; i < root_->Count(); ++i) {
        TfrxXMLItem* section = root_->Items(i);
        // An empty page section goes out like any other; the loop below is only needed where held
        // pages may occur.
        if (section != PagesItem() || section->Count() == 0) {
            WriteItem(stream, section);
            continue;
        }
        // Serialized pages go out as the bytes they were kept as.
        const QByteArray name = section->Name().toLatin1();
        stream.WriteBuffer("<" + name + ">");
        for (int p = 0; p < section->Count(); ++p) {
            TfrxXMLItem* page = section->Items(p);
            // A held page is not loaded for this, so saving does not bring the whole report into
            // memory.
            if (spool_.Holds(page))
                stream.WriteBuffer(spool_.Bytes(page));
            else
                WriteItem(stream, page);
        }
        stream.WriteBuffer("</" + name + ">");
    }
    stream.WriteBuffer("</" + rootName + ">");
}

void TfrxPreviewPages::SaveToStream(platform::TStream& stream)
{
    if (report_ != nullptr && report_->ReportOptions()->Compressed()) {
        std::unique_ptr<TfrxCustomCompressor> compressor = NewCompressor(report_);
        // The document is first written in full to the compressor's own stream, and Compress then
        // passes it on to the caller's stream.
        WriteDocument(*compressor->Stream());
        compressor->Compress(stream);
        return;
    }
    WriteDocument(stream);
}

void TfrxPreviewPages::SaveToFile(const QString& fileName)
{
    platform::SaveFileAtomically(fileName, [this](platform::TStream& stream) { SaveToStream(stream); });
}

// --- loading ----------------------------------------------------------------------------------

void TfrxPreviewPages::ReadDocument(platform::TStream& stream)
{
    // The element it points to is about to be freed, and PagesItem must not compare with it
    // afterwards.
    pagesItem_ = nullptr;
    root_->Clear();
    root_->SetName(QString());
    root_->SetText(QString());
    {
        // The block ends this reader before further ones are set on the same stream.
        TfrxXMLReader reader(stream);
        reader.ReadHeader();
        oldVersion_ = reader.OldFormat();
        // Elements marked unloadable come back empty with their offset, so
        // that the mark survives into the next save.
        reader.ReadRootItem(root_.get(), false);
    }
    if (!SameText(root_->Name(), QStringLiteral("preparedreport")))
        throw TfrxInvalidXMLException();
    // Goes back into the stream for each element left empty, to the offset noted in the first
    // read. The stream must therefore allow positioning and stay open until this walk is over.
    std::function<void(TfrxXMLItem*)> readBack = [&](TfrxXMLItem* item) {
        if (item->Unloadable() && !item->Loaded()) {
            TfrxXMLReader reader(stream);
            reader.SetPosition(item->Offset());
            reader.ReadRootItem(item, true);
            item->SetLoaded(true);
        }
        for (int i = 0; i < item->Count(); ++i)
            readBack(item->Items(i));
    };
    readBack(root_.get());
}

void TfrxPreviewPages::RestoreAfterLoad()
{
    TfrxXMLSerializer serializer(nullptr);
    serializer.SetOldFormat(oldVersion_);

    // Only the report settings a prepared report carries are applied.
    TfrxXMLItem* report = Section(kReport);
    if (report->Count() > 0 && report_ != nullptr) {
        // Each setting is turned into a text with a single attribute, escaped as in WriteDocument,
        // and applied alone, so other attributes in the document have no effect on the report.
        const TfrxXMLItem* settings = report->Items(0);
        for (const QString& name :
             {QStringLiteral("DotMatrixReport"), QStringLiteral("PreviewOptions.OutlineVisible"),
              QStringLiteral("PreviewOptions.OutlineWidth"), QStringLiteral("ReportOptions.Name")}) {
            if (settings->PropExists(name))
                serializer.XMLToObj(QLatin1Char(' ') + name + QStringLiteral("=\"")
                                        + frxEscapeXMLText(settings->GetProp(name)) + QLatin1Char('"'),
                                    report_);
        }
    }

    TfrxXMLItem* sources = Section(kSourcePages);
    // The order counts: the place of a source page in this section is the number used in "page0"
    // elements and "Page0." names. An unreadable page therefore refuses the document, since
    // skipping it would shift all that follow.
    for (int i = 0; i < sources->Count(); ++i) {
        const platform::TClassInfo* cls = WholePageClass(sources->Items(i)->Name());
        if (cls == nullptr)
            throw TfrxInvalidXMLException();
        QStringList errors;
        DropUnfitObjects(sources->Items(i), errors);
        std::unique_ptr<TfrxReportPage> page = NewOf<TfrxReportPage>(*cls, nullptr);
        TfrxXMLSerializer pageSerializer(nullptr);
        pageSerializer.SetOldFormat(oldVersion_);
        pageSerializer.SetOwner(page.get());
        pageSerializer.ReadRootComponent(page.get(), sources->Items(i));
        for (const QString& line : errors + pageSerializer.Errors())
            AddError(line);
        sourcePages_.push_back(std::move(page));
    }
    sources->Clear();

    TfrxXMLItem* dictionary = Section(kDictionary);
    for (int i = 0; i < dictionary->Count(); ++i) {
        const TfrxXMLItem* entry = dictionary->Items(i);
        // Older writers put the name in unescaped, which reads the same:
        // object names hold no character that escaping changes.
        const QString sourceName = entry->GetProp(QStringLiteral("name"));
        // In "Page12.Memo1" the dot is at 6, characters 4 and 5 give source page 12 and the rest
        // names the object. A dot before 5 leaves no room for a number.
        const qsizetype dot = sourceName.indexOf(QLatin1Char('.'));
        if (dot < 5 || !sourceName.startsWith(QLatin1String("Page"), Qt::CaseInsensitive))
            throw TfrxInvalidXMLException();
        bool ok = false;
        const int pageIndex = sourceName.mid(4, dot - 4).toInt(&ok);
        TfrxReportPage* page = ok ? Source(pageIndex) : nullptr;
        if (page == nullptr || entry->Name().isEmpty())
            throw TfrxInvalidXMLException();
        TfrxComponent* obj = page->FindObject(sourceName.mid(dot + 1));
        // A missing object costs only its alias and an error line, while a name in the wrong form
        // or an unknown page refuses the document.
        if (obj == nullptr) {
            AddError(QStringLiteral("Missing %1").arg(sourceName));
            continue;
        }
        // Add empties the base form, so the form is set after it.
        dictionary_.Add(entry->Name(), sourceName, obj);
        dictionary_.SetBaseForm(entry->Name(), OneLineForm(obj));
        obj->FAliasName = entry->Name();
    }
    dictionary->Clear();

    TfrxXMLItem* pictures = Section(kPictureCache);
    pictureCache_->LoadFromXML(pictures);
    pictures->Clear();
}

void TfrxPreviewPages::CheckDocument()
{
    // Runs after the source pages are restored, as SourceIndexOf compares with their count. A page
    // without a usable class or source is found now and not when somebody first turns to it.
    TfrxXMLItem* pages = PagesItem();
    for (int i = 0; i < pages->Count(); ++i) {
        const TfrxXMLItem* item = pages->Items(i);
        if (IsWholePage(item) ? WholePageClass(item->Name()) == nullptr : SourceIndexOf(item) < 0)
            throw TfrxInvalidXMLException();
    }
}

// Pages are read whole and then kept serialized by the spool, which serves
// the purpose partial loading had: the flag changes nothing.
void TfrxPreviewPages::LoadFromStream(platform::TStream& stream, bool)
{
    // The old content goes before anything is read, so a failed load leaves an empty store and not
    // the former report.
    Clear();
    platform::TStream* source = &stream;
    std::unique_ptr<TfrxCustomCompressor> compressor = NewCompressor(report_);
    try {
        // When Decompress gives false, the document is read from the stream as it came.
        if (compressor->Decompress(stream))
            source = compressor->Stream();
    } catch (const platform::Exception&) {
        if (report_ != nullptr) {
            AddError(frxResources().Get(QStringLiteral("clDecompressError")));
            report_->ReportErrors();
        }
        return;
    }
    bool loaded = false;
    // Runs on every way out from here on. If a later step throws, the half-filled store is emptied
    // and the exception goes on to the caller.
    const platform::TScopeExit emptyOnFailure([&] {
        if (!loaded)
            Clear();
    });
    {
        const platform::TJpegDecodeBudget pictures;
        ReadDocument(*source);
    }
    RestoreAfterLoad();
    CheckDocument();
    // Finished pages go back to their serialized form at once.
    if (report_ != nullptr)
        spool_.SetFileCache(report_->EngineOptions()->UseFileCache(), report_->EngineOptions()->TempDir());
    TfrxXMLItem* pages = PagesItem();
    for (int i = 0; i < pages->Count(); ++i) {
        TfrxXMLItem* page = pages->Items(i);
        // Goes straight to the spool without PutAway, so no records are made for the whole
        // document at once. A page gets its record when it first leaves the page cache.
        if (page->Unloadable())
            spool_.Unload(page);
    }
    loaded = true;
}

// The result says whether the file was there, not whether it could be used: LoadFromStream reports
// a failed decompression and returns normally. A missing file gives false only when no exception
// is wanted; otherwise the stream is opened regardless.
bool TfrxPreviewPages::LoadFromFile(const QString& fileName, bool exceptionIfNotFound)
{
    const bool exists = QFileInfo::exists(fileName);
    if (!exists && !exceptionIfNotFound)
        return false;
    platform::TFileStream stream(fileName, platform::fmOpenRead | platform::fmShareDenyWrite);
    LoadFromStream(stream, false);
    return exists;
}

} // namespace vizadivive
