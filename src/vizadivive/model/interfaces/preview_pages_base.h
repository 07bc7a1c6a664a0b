#pragma once

#include "platform/runtime/components.h"
#include "platform/runtime/streams.h"
#include "vizadivive/model/interfaces/engine_base.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class TCanvas;
}

// The store of prepared pages and its outline: what the engine writes, the
// preview shows and the exports and printing read.
namespace vizadivive {

class TfrxComponent;
class TfrxCustomExportFilter;
class TfrxXMLItem;

// The tree of headings of a prepared report, kept by the prepared-page store.
class TfrxCustomOutline : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxCustomOutline)
    explicit TfrxCustomOutline(TfrxCustomPreviewPages* previewPages) : previewPages_(previewPages) {}

    virtual int GetCount() = 0;
    virtual void AddItem(const QString& text, int top) = 0;
    virtual void LevelDown(int index) = 0;
    virtual void LevelRoot() = 0;
    virtual void LevelUp() = 0;
    virtual void GetItem(int index, QString& text, int& page, int& top) = 0;
    virtual void ShiftItems(TfrxXMLItem* from, int newTop) = 0;
    virtual TfrxXMLItem* GetCurPosition() = 0;

    int Count() { return GetCount(); }
    TfrxXMLItem* CurItem() const { return curItem_; }
    void SetCurItem(TfrxXMLItem* value) { curItem_ = value; }
    TfrxCustomPreviewPages* PreviewPages() const { return previewPages_; }
    // The engine of the store the outline belongs to.
    TfrxCustomEngine* Engine() const;

private:
    TfrxXMLItem* curItem_ = nullptr;
    TfrxCustomPreviewPages* previewPages_;
};

// The store of prepared pages: what the engine writes, the preview shows and
// the exports and printing read.
// An anchor's prepared page (0-based) and its top in pixels.
struct TfrxAnchorPlace {
    int Page = 0;
    double Top = 0;
};

class TfrxCustomPreviewPages : public platform::TObject {
public:
    KELVORA_CLASS(TfrxCustomPreviewPages)
    // The store's outline is made by the concrete store, bound to it.
    using OutlineFactory = std::function<std::unique_ptr<TfrxCustomOutline>(TfrxCustomPreviewPages* store)>;
    TfrxCustomPreviewPages(TfrxComponent* report, const OutlineFactory& makeOutline);
    ~TfrxCustomPreviewPages() override;

    virtual int GetCount() = 0;
    virtual TfrxComponent* GetPage(int index) = 0;
    virtual QPoint GetPageSize(int index) = 0;
    virtual void Clear() = 0;
    virtual void Initialize() = 0;
    virtual void AddObject(TfrxComponent* obj) = 0;
    virtual void AddPage(TfrxComponent* page) = 0;
    virtual void AddSourcePage(TfrxComponent* page) = 0;
    virtual void AddToSourcePage(TfrxComponent* obj) = 0;
    virtual void BeginPass() = 0;
    virtual void ClearFirstPassPages() = 0;
    virtual void CutObjects(int position) = 0;
    virtual void Finish() = 0;
    virtual void IncLogicalPageNumber() = 0;
    virtual void ResetLogicalPageNumber() = 0;
    virtual void PasteObjects(double x, double y) = 0;
    virtual void ShiftAnchors(int from, int newTop) = 0;
    // An anchor of that text at the current page and the engine's current Y.
    virtual void AddAnchor(const QString& text) = 0;
    // The 1-based page of the last anchor of that text (case ignored); 1
    // when there is none.
    virtual int GetAnchorPage(const QString& text) = 0;
    // Where the last anchor of that text (case ignored) lies, or nothing
    // when no anchor has it: links must not take an unknown anchor for the
    // first page, as GetAnchorPage's answer would have them.
    virtual std::optional<TfrxAnchorPlace> FindAnchorPlace(const QString&) { return std::nullopt; }
    virtual void AddPicture(TfrxComponent* picture) = 0;
    virtual bool BandExists(TfrxComponent* band) = 0;
    virtual int GetCurPosition() = 0;
    virtual int GetAnchorCurPosition() = 0;
    virtual double GetLastY(double columnPosition) = 0;
    virtual int GetLogicalPageNo() = 0;
    virtual int GetLogicalTotalPages() = 0;
    virtual void AddEmptyPage(int index) = 0;
    virtual void DeletePage(int index) = 0;
    virtual void ModifyPage(int index, TfrxComponent* page) = 0;
    virtual void DrawPage(int index, platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX,
                          double offsetY) = 0;
    // shift is the platform's shift-state set; cursor receives the screen
    // cursor to show over the object.
    virtual void ObjectOver(int index, int x, int y, Qt::MouseButton button, quint32 shift, double scale,
                            double offsetX, double offsetY, int& cursor, TfrxMouseIntEvents mouseEvent) = 0;
    virtual void AddFrom(TfrxComponent* report) = 0;
    virtual void LoadFromStream(platform::TStream& stream, bool allowPartialLoading) = 0;
    virtual void SaveToStream(platform::TStream& stream) = 0;
    virtual bool LoadFromFile(const QString& fileName, bool exceptionIfNotFound) = 0;
    virtual void SaveToFile(const QString& fileName) = 0;
    virtual bool Print() = 0;
    virtual bool Export(TfrxCustomExportFilter* filter) = 0;

    int Count() { return GetCount(); }
    TfrxAddPageAction AddPageAction() const { return addPageAction_; }
    void SetAddPageAction(TfrxAddPageAction value) { addPageAction_ = value; }
    int CurPage() const { return curPage_; }
    void SetCurPage(int value) { curPage_ = value; }
    int CurPreviewPage() const { return curPreviewPage_; }
    void SetCurPreviewPage(int value) { curPreviewPage_ = value; }
    TfrxCustomEngine* Engine() const { return engine_; }
    void SetEngine(TfrxCustomEngine* value) { engine_ = value; }
    int FirstPage() const { return firstPage_; }
    void SetFirstPage(int value) { firstPage_ = value; }
    TfrxCustomOutline* Outline() const { return outline_.get(); }
    TfrxComponent* Report() const { return report_; }

private:
    TfrxAddPageAction addPageAction_ = apWriteOver;
    int curPage_ = 0;
    int curPreviewPage_ = 0;
    int firstPage_ = 0;
    std::unique_ptr<TfrxCustomOutline> outline_;
    TfrxComponent* report_;
    TfrxCustomEngine* engine_ = nullptr;
};

// An outline that keeps nothing: the base of stand-ins and test doubles.
class TfrxEmptyOutline : public TfrxCustomOutline {
public:
    using TfrxCustomOutline::TfrxCustomOutline;
    int GetCount() override { return 0; }
    void AddItem(const QString&, int) override {}
    void LevelDown(int) override {}
    void LevelRoot() override {}
    void LevelUp() override {}
    void GetItem(int, QString& text, int& page, int& top) override
    {
        text.clear();
        page = 0;
        top = 0;
    }
    void ShiftItems(TfrxXMLItem*, int) override {}
    TfrxXMLItem* GetCurPosition() override { return nullptr; }
};

// A store that is always empty and prints and exports nothing: what a report
// builds into until a real store registers its factory, and the base of test
// doubles that override only what they watch.
class TfrxEmptyPreviewPages : public TfrxCustomPreviewPages {
public:
    explicit TfrxEmptyPreviewPages(TfrxComponent* report);
    TfrxEmptyPreviewPages(TfrxComponent* report, const OutlineFactory& makeOutline);
    int GetCount() override { return 0; }
    TfrxComponent* GetPage(int) override { return nullptr; }
    QPoint GetPageSize(int) override { return {}; }
    void Clear() override {}
    void Initialize() override {}
    void AddObject(TfrxComponent*) override {}
    void AddPage(TfrxComponent*) override {}
    void AddSourcePage(TfrxComponent*) override {}
    void AddToSourcePage(TfrxComponent*) override {}
    void BeginPass() override {}
    void ClearFirstPassPages() override {}
    void CutObjects(int) override {}
    void Finish() override {}
    void IncLogicalPageNumber() override {}
    void ResetLogicalPageNumber() override {}
    void PasteObjects(double, double) override {}
    void ShiftAnchors(int, int) override {}
    void AddAnchor(const QString&) override {}
    int GetAnchorPage(const QString&) override { return 0; }
    void AddPicture(TfrxComponent*) override {}
    bool BandExists(TfrxComponent*) override { return false; }
    int GetCurPosition() override { return 0; }
    int GetAnchorCurPosition() override { return 0; }
    double GetLastY(double) override { return 0; }
    int GetLogicalPageNo() override { return 0; }
    int GetLogicalTotalPages() override { return 0; }
    void AddEmptyPage(int) override {}
    void DeletePage(int) override {}
    void ModifyPage(int, TfrxComponent*) override {}
    void DrawPage(int, platform::TCanvas*, double, double, double, double) override {}
    void ObjectOver(int, int, int, Qt::MouseButton, quint32, double, double, double, int&, TfrxMouseIntEvents) override
    {
    }
    void AddFrom(TfrxComponent*) override {}
    void LoadFromStream(platform::TStream&, bool) override {}
    void SaveToStream(platform::TStream&) override {}
    bool LoadFromFile(const QString&, bool) override { return false; }
    void SaveToFile(const QString&) override {}
    bool Print() override { return false; }
    bool Export(TfrxCustomExportFilter*) override { return false; }
};

} // namespace vizadivive
