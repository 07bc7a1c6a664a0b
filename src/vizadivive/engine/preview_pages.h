#pragma once

#include "vizadivive/engine/page_spool.h"
#include "vizadivive/model/interfaces/preview_pages_base.h"

#include <QHash>
#include <QSet>
#include <QPoint>
#include <array>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The prepared-pages store: the pages the engine builds for one report, kept
// as one XML document in the `.fp3` form. Every object on a page is an
// element holding only its differences from a source object (a copy of the
// template object, one per template page, reached through a short alias);
// a page object is rebuilt from that on demand and the last ones are cached.
// Finished pages are kept serialized (see page_spool.h). A page put away
// unchanged in memory also keeps a compact record beside its bytes (each
// object's alias number, child count and attribute text), which the browse,
// print and export walks rebuild it from without parsing XML; the XML stays
// what a saved `.fp3` holds, and an edited page drops its record.
//
// Outside input: a loaded `.fp3` is checked as it is read. A damaged
// document, page element, alias or source-page reference raises
// TfrxInvalidXMLException ("Invalid file format") and leaves the store empty;
// an object of an unknown or unfitting class becomes a line of the report's
// errors and is left out of its page.
namespace vizadivive {

class TfrxAttributeSteps;
class TfrxPictureCache;
class TfrxReport;
class TfrxReportPage;
class TfrxXMLItem;
class TfrxXMLSerializer;

// Aliases of the source objects: "m1", "b2" and so on, each naming
// "Page<source page index>.<object name>" and the source object itself.
class TfrxDictionary {
public:
    // Registers an alias; a name already present is replaced.
    void Add(const QString& name, const QString& sourceName, TfrxComponent* obj);
    // A new alias from base (see CreateUniqueName), registered.
    QString AddUnique(const QString& base, const QString& sourceName, TfrxComponent* obj);
    // base followed by the first free number, found by halving from 10000 and
    // then counting up: "m1", "m2", … in an empty dictionary. After AddUnique
    // the count goes on from the last number it gave for base, which finds
    // the same name without counting up through all the names before it.
    QString CreateUniqueName(const QString& base) const;
    // Case-insensitive; none or an empty text for an unknown alias.
    TfrxComponent* GetObject(const QString& name) const;
    QString GetSourceName(const QString& name) const;
    // The text a rebuilt object starts from: the source object's class name,
    // or its class name and attributes.
    QString GetBaseForm(const QString& name) const;
    // What an object of the alias is rebuilt from: its source object, the
    // class and the attributes of its base form; none for an unknown alias
    // or a base form whose class is not registered.
    struct TBase {
        TfrxComponent* Source = nullptr;
        const platform::TClassInfo* Class = nullptr;
        const TfrxAttributeSteps* Attributes = nullptr;
    };
    std::optional<TBase> Base(const QString& name) const;
    void SetBaseForm(const QString& name, const QString& form);
    bool Contains(const QString& name) const { return Find(name) != nullptr; }
    void Clear();
    int Count() const { return static_cast<int>(entries_.size()); }
    // The aliases in their sorted order, with their source names.
    std::vector<std::pair<QString, QString>> Aliases() const;

private:
    struct Entry {
        QString name;
        QString sourceName;
        TfrxComponent* obj = nullptr;
        QString baseForm;
        // The base form's class and where its attributes start, found at
        // the first rebuild.
        mutable bool baseRead = false;
        mutable const platform::TClassInfo* baseClass = nullptr;
        mutable std::shared_ptr<const TfrxAttributeSteps> baseSteps;
    };
    const Entry* Find(const QString& name) const;

    // Sorted by the lower-case alias.
    std::map<QString, Entry> entries_;
    // Per base, the number after the last one AddUnique gave, while only
    // AddUnique has added names.
    QHash<QString, int> nextNumber_;
};

class TfrxPreviewPages : public TfrxCustomPreviewPages {
public:
    KELVORA_CLASS(TfrxPreviewPages)
    explicit TfrxPreviewPages(TfrxReport* report);
    ~TfrxPreviewPages() override;

    int GetCount() override;
    // The rebuilt page, owned by the page cache until the cache drops it;
    // none for an index outside the pages.
    TfrxComponent* GetPage(int index) override;
    QPoint GetPageSize(int index) override;
    void Clear() override;
    void Initialize() override;
    void AddObject(TfrxComponent* obj) override;
    void AddPage(TfrxComponent* page) override;
    void AddSourcePage(TfrxComponent* page) override;
    void AddToSourcePage(TfrxComponent* obj) override;
    void BeginPass() override;
    void ClearFirstPassPages() override;
    void CutObjects(int position) override;
    void Finish() override;
    void IncLogicalPageNumber() override;
    void ResetLogicalPageNumber() override;
    void PasteObjects(double x, double y) override;
    void ShiftAnchors(int from, int newTop) override;
    void AddPicture(TfrxComponent* picture) override;
    bool BandExists(TfrxComponent* band) override;
    int GetCurPosition() override;
    int GetAnchorCurPosition() override;
    double GetLastY(double columnPosition) override;
    int GetLogicalPageNo() override;
    int GetLogicalTotalPages() override;
    // Outline items, anchors and logical page numbers move with the pages;
    // those of a deleted page go with it.
    void AddEmptyPage(int index) override;
    void DeletePage(int index) override;
    void ModifyPage(int index, TfrxComponent* page) override;
    void DrawPage(int index, platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                  double offsetY) override;
    void ObjectOver(int index, int x, int y, Qt::MouseButton button, quint32 shift, double scale, double offsetX,
                    double offsetY, int& cursor, TfrxMouseIntEvents mouseEvent) override;
    void AddFrom(TfrxComponent* report) override;
    // Raises TfrxInvalidXMLException for a damaged file; the store is then empty.
    void LoadFromStream(platform::TStream& stream, bool allowPartialLoading) override;
    void SaveToStream(platform::TStream& stream) override;
    bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound) override;
    void SaveToFile(const QString& fileName) override;
    bool Print() override;
    bool Export(TfrxCustomExportFilter* filter) override;

    // --- anchors ---
    // On the current page at the engine's current top.
    void AddAnchor(const QString& text) override;
    // The last anchor of that text (case ignored), or none.
    TfrxXMLItem* FindAnchor(const QString& text);
    // 1-based page of the anchor; 1 when there is none.
    int GetAnchorPage(const QString& text) override;
    std::optional<TfrxAnchorPlace> FindAnchorPlace(const QString& text) override;

    // --- the current page ---
    // Paper of the source page made from page becomes custom, width by height pixels.
    void UpdatePageDimensions(TfrxComponent* page, double width, double height);
    void UpdatePageLastColumn(int column, double columnPos, bool reset);
    // Absent attributes leave the variables alone.
    void GetLastColumnPos(int& column, double& columnPos);

    // --- for the preview, printing and tests ---
    TfrxReport* OwnerReport() const { return report_; }
    TfrxDictionary& Dictionary() { return dictionary_; }
    TfrxPictureCache& PictureCache() { return *pictureCache_; }
    int SourcePageCount() const { return static_cast<int>(sourcePages_.size()); }
    // The caller may change the page (the preview lends them to the
    // designer): from then on pages take its settings from it afresh.
    TfrxReportPage* SourcePage(int index) const;
    // The document's root, "preparedreport".
    TfrxXMLItem* Root() const { return root_.get(); }
    // A child of the root by name, made empty when absent.
    TfrxXMLItem* Section(const QString& name) const;
    // The page element at index, read back first when it was unloaded; none
    // for an index outside the pages.
    TfrxXMLItem* PageItem(int index);
    // Whether page index is held serialized rather than as elements.
    bool PageUnloaded(int index) const;
    const TfrxPageSpool& Spool() const { return spool_; }
    // Empties the page cache (printing and export do it after each page).
    void ClearPageCache();
    int CachedPageCount() const { return static_cast<int>(pageCache_.size()); }
    // The pictures whose data was refused while pages were built since the
    // last call (a line each naming the page and the picture object, also
    // among the report's errors); those pictures are drawn empty.
    QStringList TakeRefusedPictures() { return std::exchange(refusedPictures_, {}); }
    int CopyNo() const { return copyNo_; }
    void SetCopyNo(int value) { copyNo_ = value; }
    double PrintScale() const { return printScale_; }
    void SetPrintScale(double value) { printScale_ = value; }
    TfrxComponent* LastObjectOver() const { return lastObjectOver_; }
    void SetLastObjectOver(TfrxComponent* value) { lastObjectOver_ = value; }
    double LastY() const { return lastY_; }

private:
    struct CacheEntry {
        int index;
        std::unique_ptr<TfrxComponent> page;
    };

    TfrxXMLItem* PagesItem() const;
    // The source page at index, or none, for the store's own use.
    TfrxReportPage* Source(int index) const;
    // Gives a page rebuilt from source page index that page's settings, as
    // Assign does, from the settings' saved form kept while no one outside
    // has been handed the source pages.
    void AssignSource(TfrxReportPage* page, int index);
    void DropSourceForm(int index);
    TfrxXMLItem* CurPageItem() { return PageItem(CurPage()); }
    bool FinalPassOfDoublePass() const;
    bool EngineRunning() const;
    void DoAddObject(TfrxComponent* obj, TfrxXMLItem* parent, bool wholePage);
    // Bytes of page XML (estimated) kept as elements before finished pages
    // are serialized.
    qint64 MemoryBudget() const;
    // From the next to last page (or the last) backwards to the first one
    // already serialized.
    void UnloadFinishedPages(bool lastToo);
    void DropCacheEntry(size_t entry);
    std::unique_ptr<TfrxComponent> BuildPage(TfrxXMLItem* item);
    void BuildObject(TfrxXMLSerializer& serializer, TfrxXMLItem* item, TfrxComponent* parent, TfrxComponent* page,
                     bool inParent);
    // What follows an object's reading: its parent, name, picture and
    // highlight.
    void PlaceObject(TfrxComponent* obj, TfrxComponent* parent, TfrxComponent* page, TfrxComponent* source);
    // Puts a page element into the spool; readBack when it was read from
    // there and is unchanged since. A page kept in memory gets its record.
    void PutAway(TfrxXMLItem* item, bool readBack);
    // The record of a loaded page element (see the class comment): per
    // object, in document order, its alias's number in recordAliases_, its
    // child count and its text's length, two units each, then the text.
    // Empty when an object is not an alias of a source object.
    std::vector<char16_t> MakeRecord(const TfrxXMLItem* item);
    bool AppendRecord(std::vector<char16_t>& record, const TfrxXMLItem* item);
    // The page rebuilt from its record, as BuildPage rebuilds it from its
    // element; none when an alias no longer has a base.
    std::unique_ptr<TfrxComponent> BuildPageFromRecord(const TfrxXMLItem* item, const std::vector<char16_t>& record);
    // Reads the object at pos (and its children) onto parent, or passes over
    // it when parent is none; gives the position after it.
    // inParent: a plain text may be made in parent straight away.
    size_t BuildRecordObject(TfrxXMLSerializer& serializer, const std::vector<char16_t>& record, size_t pos,
                             const std::vector<TfrxDictionary::TBase>& bases, TfrxComponent* parent,
                             TfrxComponent* page, bool inParent);
    void AddError(const QString& line);
    // Source page index of a page element named "page<n>", or -1.
    int SourceIndexOf(const TfrxXMLItem* item) const;
    static bool IsWholePage(const TfrxXMLItem* item);
    void ReadDocument(platform::TStream& stream);
    void CheckDocument();
    void WriteDocument(platform::TStream& stream);
    void RestoreAfterLoad();
    // Outline items, anchors and logical numbers of pages from index on move
    // by delta; with delta -1 those of page index go.
    void ShiftPageReferences(int index, int delta);

    TfrxReport* report_;
    int copyNo_ = 0;
    TfrxDictionary dictionary_;
    int firstObjectIndex_ = 0;
    int firstPageIndex_ = 0;
    int firstOutlineIndex_ = 0;
    int logicalPageN_ = 0;
    std::vector<CacheEntry> pageCache_;
    // The page being built (0-based), for naming a refused picture's page.
    int buildingPage_ = -1;
    QStringList refusedPictures_;
    // Page elements read back from the spool only to be rebuilt, unchanged
    // since: they go back to the spool without being written again.
    QSet<const TfrxXMLItem*> readBack_;
    std::unique_ptr<TfrxPictureCache> pictureCache_;
    double printScale_ = 1;
    std::vector<std::unique_ptr<TfrxReportPage>> sourcePages_;
    // Per source page, its settings as Assign saves them; empty until made.
    std::vector<QByteArray> sourceForms_;
    // SourcePage has handed a page out: the forms are not kept.
    mutable bool sourcesHandedOut_ = false;
    std::unique_ptr<TfrxXMLItem> root_;
    TfrxPageSpool spool_;
    // The aliases records name, by number.
    std::vector<QString> recordAliases_;
    QHash<QString, quint32> recordAliasNumbers_;
    // The aliases numbered last, each with its text kept alive, so that an
    // element naming one by the same text is numbered without hashing.
    struct TRecentAlias {
        QString name;
        quint32 number = 0;
    };
    std::array<TRecentAlias, 8> recentAliases_;
    size_t nextRecentAlias_ = 0;
    bool oldVersion_ = false;
    // The pages section and its place among the root's children, found last.
    mutable TfrxXMLItem* pagesItem_ = nullptr;
    mutable int pagesAt_ = -1;
    qint64 xmlSize_ = 0;
    double lastY_ = 0;
    TfrxComponent* lastObjectOver_ = nullptr;
};

} // namespace vizadivive
