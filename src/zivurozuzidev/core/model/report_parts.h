#pragma once

#include "platform/runtime/component_storage.h"
#include "platform/runtime/components.h"
#include "platform/graphics/pen_brush.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/units.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// What a report owns beside its dictionary and datasets: its pages, the
// prepared pages, the settings store, the preview options, the drawing
// canvas and the function libraries. Each is the part the report itself
// relies on; building, preview, printing and the standard functions extend
// them.
namespace platform {
class TBitmap;
class TCanvas;
} // namespace platform

namespace zivurozuzidev {

class TRMReport;
class TRMParser;
class TZsInterpreterEvent;

// One page of a report definition: its objects, in stream order, owned.
class TRMCustomPage : public TRMPersistent {
public:
    KELVORA_CLASS(TRMCustomPage)
    explicit TRMCustomPage(TRMReport* report);
    ~TRMCustomPage() override;

    TRMReport* ParentReport() const { return report_; }
    // The page is built.
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    // A data page holds the data components of a report.
    virtual bool IsDataPage() const { return false; }

    // A page of bands and printed objects (not a dialog or data page).
    virtual bool IsReportPage() const { return false; }
    // The page shows a background picture in the designer.
    virtual bool HasBackgroundPicture() const { return false; }
    // Puts the page's paper (size, orientation, tray) on the report's
    // printer again, after the printer changed.
    virtual void ApplyPaperToPrinter() {}
    // Dialog and data pages: their objects are not printed.
    virtual bool IsNonReportPage() const { return false; }

    // The page's own record in report streams (its objects follow apart).
    virtual void LoadFromStream(platform::TStream&) {}
    virtual void SaveToStream(platform::TStream&) {}
    // After the whole report was read.
    virtual void AfterLoad() {}
    // Before and after each pass of a build.
    virtual void PreparePage() {}
    virtual void UnpreparePage() {}
    // The first free name of the page's kind: "Page"n, "DialogPage"n, "Data"
    // then "Data"n, "SubReportPage"n.
    void CreateName(bool isSubReportPage = false);
    // While the report is designed a name another page has (any case) is
    // refused without a word.
    void SetName(const QString& value) override;

    int Count() const { return int(objects_.size()); }
    TRMCustomView* Objects(int index) const { return objects_.at(size_t(index)).get(); }
    // Takes the object over and appends it; the object is told its page and
    // the report finds it by name.
    TRMCustomView* AddObject(std::unique_ptr<TRMCustomView> object);
    // Gives the object up: it leaves the list and the caller owns it.
    // nullptr when the page does not hold it.
    std::unique_ptr<TRMCustomView> ReleaseObject(TRMCustomView* object);
    // -1 when no object has the name.
    int IndexOf(const QString& objectName) const;
    // nullptr for an empty name or when none has it. A page that shows more
    // than its own objects (a grid page's cells) finds those too.
    virtual TRMCustomView* FindObject(const QString& objectName) const;
    // The objects the page shows: its own first, and on a grid page the
    // views of its cells after them. The list belongs to the page and lives until the next call.
    virtual const std::vector<TRMCustomView*>& PageObjects();
    // Adds the upper-case names of the objects the page shows (skipping the
    // unnamed ones when asked), then the page's own name.
    virtual void GetObjectNames(QStringList& names, bool skipUnnamed = false) const;
    // Once per build, in the first pass, before the page is prepared: the
    // page binds its script events; a grid page first turns its cells into
    // bands and objects.
    virtual void PrepareObjects() { BindAllScriptEvents(); }
    // The class of report the page kind belongs to.
    virtual const platform::TClassInfo& ReportClass() const;
    // Frees the object at index; a negative index does nothing.
    void Delete(int index);
    // Frees the object when the page holds it; nothing otherwise.
    void DeleteObj(TRMCustomView* object);
    void Clear();
    // Changes whenever an object joins or leaves the page, and differs
    // between any two pages of the process: whoever keeps a list made from
    // the page's objects compares it to know the list still holds.
    quint64 ObjectsStamp() const { return objectsStamp_; }

    // The paper in screen pixels, as the printer gives it.
    int ScreenPageWidth() const { return screenPageWidth_; }
    int ScreenPageHeight() const { return screenPageHeight_; }
    void SetScreenPageSize(int width, int height);
    // Margins in thousandths of a millimetre.
    qint32 mmMarginLeft() const { return margins_[0]; }
    qint32 mmMarginTop() const { return margins_[1]; }
    qint32 mmMarginRight() const { return margins_[2]; }
    qint32 mmMarginBottom() const { return margins_[3]; }
    void SetMargins(qint32 left, qint32 top, qint32 right, qint32 bottom);

    // The current print position while the page is built.
    qint32 nmCurrentY = 0;
    // Run as the page starts building (sender: the page).
    platform::TMethod OnActivate;
    void RunOnActivate();

    // --- Report scripting: the script events of the page and its objects
    // Frees the handlers bound before, then binds the events of every
    // object and of the page against the master report's script.
    void BindAllScriptEvents();
    // The handlers bound to the page and its objects go; their event
    // properties are empty again.
    void FreeScriptEvents();
    // The script's event objects bound to the page and its objects for the
    // current build (objects first, in page order); the script keeps them.
    std::vector<TZsInterpreterEvent*> EventList() const;

private:
    TRMReport* report_;
    bool visible_ = true;
    std::vector<std::unique_ptr<TRMCustomView>> objects_;
    std::vector<TRMCustomView*> pageObjects_;
    quint64 objectsStamp_;
    void ObjectsChanged();
    int screenPageWidth_ = 0;
    int screenPageHeight_ = 0;
    qint32 margins_[4] = {0, 0, 0, 0};
};

class TRMDataPage : public TRMCustomPage {
public:
    KELVORA_CLASS(TRMDataPage)
    explicit TRMDataPage(TRMReport* report) : TRMCustomPage(report) {}
    bool IsDataPage() const override { return true; }
    bool IsNonReportPage() const override { return true; }
    void AfterLoad() override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    void PreparePage() override;

    int Width = 1000;
    int Height = 1000;
};

// The objects of a report's pages by name (ASCII case ignored), so that
// finding an object or a free name takes no walk over the pages. The page
// lists and the name writer keep it: an object is in it under its current
// name while it stands on a page of the report. Names may repeat (outside
// the designer nothing forbids it, and a cross-tab's printed copies all
// carry their template's name): a name has one slot holding its objects in
// the order they came in, so thousands of objects under one name cost no
// more to add or take out than one, the last added first. A page emptied
// at once leaves in one walk over the end of each of its names' lists,
// whatever order its objects are in.
//
// Open addressing with linear probing over slots of a name's hash and its
// objects; the objects' own name is compared only where the hashes match,
// and a freed slot is filled by moving the entries after it back.
class TRMObjectIndex {
public:
    void Add(TRMCustomView* view);
    void Remove(TRMCustomView* view);
    // Each of views, all in under their current names; the others of their
    // names keep their order.
    void RemoveAll(const std::vector<std::unique_ptr<TRMCustomView>>& views);
    // view was in under oldName and now has its current name.
    void Rename(TRMCustomView* view, const QString& oldName);
    // The first object entered under that name, and how many there are.
    TRMCustomView* Find(const QString& name, int& count) const;
    // The objects in it.
    size_t Count() const { return count_; }
    void Clear();

private:
    struct TSlot {
        size_t hash = 0;
        // The name's objects in lists_; -1 in a free slot.
        int list = -1;
    };
    size_t Home(size_t hash) const { return hash & (slots_.size() - 1); }
    size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
    const TSlot* SlotOf(size_t hash, const QString& name) const;
    void RemoveUnder(size_t hash, const TRMCustomView* view);
    // The name's list at slot i has no objects left.
    void FreeSlot(size_t i);
    void Place(const TSlot& slot);
    void Rehash(size_t size);

    // Slots stay small and plain, so that moving them back when one is
    // freed never copies a name's objects.
    std::vector<TSlot, platform::component_storage::TTableAllocator<TSlot>> slots_;
    std::vector<std::vector<TRMCustomView*>> lists_;
    std::vector<int> freeLists_;
    // Objects, and names (the slots taken).
    size_t count_ = 0;
    size_t names_ = 0;
};

// The pages of a report definition, owned, in order.
class TRMPages {
public:
    int Count() const { return int(pages_.size()); }
    TRMCustomPage* Pages(int index) const { return pages_.at(size_t(index)).get(); }
    TRMCustomPage* Add(std::unique_ptr<TRMCustomPage> page);
    void Delete(int index);
    // Gives the page up: it leaves the list and the caller owns it; nullptr
    // out of range.
    std::unique_ptr<TRMCustomPage> Release(int index);
    void Clear() { pages_.clear(); }
    // The first page of that name (ASCII case ignored), or nullptr.
    TRMCustomPage* FindPage(const QString& name) const;
    // nullptr out of range.
    TRMCustomPage* PageAt(int index) const
    {
        return index >= 0 && index < Count() ? pages_[size_t(index)].get() : nullptr;
    }
    int IndexOf(const TRMCustomPage* page) const;
    void Move(int from, int to);

    // The pages stream of report and template files: the pages, their
    // objects, the dictionary and the text styles. Reading replaces the
    // pages; its problems become the report's load errors.
    void LoadFromStream(TRMReport& report, int version, platform::TStream& stream);
    // The last LoadFromStream read to the stream's end (objects it skipped
    // on the way aside); false when reading stopped early.
    bool ReadWhole() const { return readWhole_; }
    // Raises before writing anything when an object would need a page index
    // above 255.
    void SaveToStream(TRMReport& report, platform::TStream& stream) const;

private:
    // False when a record that cannot be passed over ends the reading.
    bool ReadRecords(TRMReport& report, int version, platform::TStream& stream, qint64 end, bool& missingAddIn,
                     QString& missingNames);
    void FinishLoading(TRMReport& report);

    std::vector<std::unique_ptr<TRMCustomPage>> pages_;
    bool readWhole_ = true;
};

// The built pages of a report (prepared_pages.h).
class TRMEndPages;

// Where a report keeps its per-report settings.
class TRMSaveReportOptions : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMSaveReportOptions)
    explicit TRMSaveReportOptions(TRMReport* report) : report_(report) {}
    TRMReport* ParentReport() const { return report_; }
    // Copies the four published values.
    void Assign(const platform::TPersistent* source) override;

    bool AutoLoadSaveSetting() const { return autoLoadSaveSetting_; }
    void SetAutoLoadSaveSetting(bool value) { autoLoadSaveSetting_ = value; }
    // The user's registry store (true) or IniFileName.
    bool UseRegistry() const { return useRegistry_; }
    void SetUseRegistry(bool value) { useRegistry_ = value; }
    const QString& IniFileName() const { return iniFileName_; }
    void SetIniFileName(const QString& value) { iniFileName_ = value; }
    const QString& RegistryPath() const { return registryPath_; }
    void SetRegistryPath(const QString& value) { registryPath_ = value; }
    // The file that stands for the registry; empty for the user's own store.
    QString RegistryStoreFile;

private:
    TRMReport* report_;
    bool autoLoadSaveSetting_ = false;
    bool useRegistry_ = true;
    QString iniFileName_;
    QString registryPath_ = QStringLiteral("Software\\ZivuroZuzidev\\ReportSettings\\");
};

// The settings a report hands its preview window.
class TRMPreviewOptions : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMPreviewOptions)
    TRMPreviewOptions();
    ~TRMPreviewOptions() override;

    TRMUnitType RulerUnit() const { return rulerUnit_; }
    void SetRulerUnit(TRMUnitType value) { rulerUnit_ = value; }
    bool RulerVisible() const { return rulerVisible_; }
    void SetRulerVisible(bool value) { rulerVisible_ = value; }
    // A border drawn around each page, with BorderPen.
    bool DrawBorder() const { return drawBorder_; }
    void SetDrawBorder(bool value) { drawBorder_ = value; }
    platform::TPen* BorderPen() const { return borderPen_.get(); }
    // Copies the given pen.
    void SetBorderPen(platform::TPen* value);

private:
    TRMUnitType rulerUnit_ = TRMUnitType::rmutScreenPixels;
    bool rulerVisible_ = false;
    bool drawBorder_ = false;
    std::unique_ptr<platform::TPen> borderPen_;

public:
    void Assign(const platform::TPersistent* source) override;
};

// The report's scratch canvas for measuring text outside any device: an
// 8 by 8 bitmap made on first use. Callers measure between LockCanvas and
// UnLockCanvas; a lock taken while the canvas is held (a measurement started
// from inside another) keeps the outer caller's font and character spacing
// and gives them back when it ends, so neither caller waits for the other.
class TRMDrawCanvas {
public:
    TRMDrawCanvas();
    virtual ~TRMDrawCanvas();
    virtual platform::TCanvas* Canvas();
    void LockCanvas();
    void UnLockCanvas();
    bool Locked() const { return !saved_.empty() || locked_; }

private:
    struct TSavedState;
    std::unique_ptr<platform::TBitmap> bitmap_;
    bool locked_ = false;
    std::vector<std::unique_ptr<TSavedState>> saved_;
};

// What the expression builder shows of a function: its name, category,
// parameter code (one letter per parameter) and "signature|explanation".
struct TRMFunctionDesc {
    QString FuncName;
    QString Category;
    QString Description;
    QString FuncPara;
};

// A library of functions of report expressions: the names it computes (a
// name's position is its function number), looked up ignoring case, and the
// descriptions of the functions it offers.
class TRMCustomFunctionLibrary : public platform::TObject {
public:
    KELVORA_CLASS(TRMCustomFunctionLibrary)

    QStringList& List() { return list_; }
    const std::vector<TRMFunctionDesc>& FunctionList() const { return descriptions_; }
    // A described name need not be one the library computes.
    void AddFunctionDesc(const QString& name, const QString& category, const QString& parameters,
                         const QString& description);
    // False when the name is not the library's; otherwise DoFunction
    // computes the value from the argument texts.
    bool OnFunction(TRMParser& parser, const QString& name, platform::Variant& value, TRMParamArray& params);
    // A fresh library of the same class, which rebuilds its descriptions in
    // the current language; nullptr keeps this one as it is.
    virtual std::unique_ptr<TRMCustomFunctionLibrary> NewInstance() const { return nullptr; }

protected:
    virtual void DoFunction(TRMParser& parser, int number, platform::Variant& value, TRMParamArray& params);

private:
    QStringList list_;
    std::vector<TRMFunctionDesc> descriptions_;
};

// The registered function libraries, asked in registration order. A
// library whose class name (its KELVORA_CLASS) is registered already is not
// added again. RMCoreShutdown frees them.
void RMRegisterFunctionLibrary(std::unique_ptr<TRMCustomFunctionLibrary> library);
void RMUnregisterFunctionLibrary(const QString& className);
int RMFunctionLibraryCount();
// nullptr out of range.
TRMCustomFunctionLibrary* RMFunctionLibraryItem(int index);
void RMFreeFunctionLibraries();
// Every library replaced by its NewInstance, in place, so the order stays.
void RMRenewFunctionLibraries();

} // namespace zivurozuzidev
