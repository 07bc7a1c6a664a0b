#pragma once

#include "zivurozuzidev/core/model/persistent.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

// The base of every export filter and its contract with TRMReport::ExportTo:
// the report asks ShowModal, then walks the prepared pages through
// OnBeginDoc, OnBeginPage, OnExportPage and OnEndPage, and ends with
// OnEndDoc, also when a page failed. A filter that wants the report to
// create its file sets CreateFile and writes into ExportStream, which is
// written beside the target and takes its place only when the export
// completed.
namespace platform {
struct TRect;
}

namespace zivurozuzidev {

class TRMEndPage;
class TRMReport;
class TRMView;

// Page numbers (from 1) picked by a page text such as "1,3-5" or "7-". The
// ranges are kept as ranges, clipped to the pages there are, so a text like
// "1-999999999" costs no more than "1-3". Nothing picked means every page.
class TRMPageSelection {
public:
    // True when nothing was picked: every page is in.
    bool IsEmpty() const { return !picked_; }
    bool Contains(int page) const;
    void Clear();
    // Picks first to last, clipped to 1 … lastPage.
    void AddRange(int first, int last, int lastPage);
    // Picks the pages of a page text: blanks removed, a trailing "-" runs to
    // lastPage, then comma-separated numbers and ranges of two numbers
    // joined by "-"; a text of blanks picks nothing. Text that is no such
    // list raises EConvertError and picks nothing.
    void AddText(const QString& text, int lastPage);
    // The picked ranges, clipped and in the order picked.
    const std::vector<std::pair<int, int>>& Ranges() const { return ranges_; }

private:
    std::vector<std::pair<int, int>> ranges_;
    bool picked_ = false;
};

// (file name, which may be changed; go on, which may be cleared).
using TRMBeforeExportEvent = std::function<void(QString& fileName, bool& continueExport)>;
using TRMAfterExportEvent = std::function<void(const QString& fileName)>;

class TRMExportFilter : public TRMCustomExportFilter {
public:
    KELVORA_CLASS(TRMExportFilter)
    explicit TRMExportFilter(platform::TComponent* owner);

    // Once before the first page.
    virtual void OnBeginDoc() {}
    // Once after the last page, also when the export failed in the page
    // loop; the base forgets the page selection.
    virtual void OnEndDoc();
    virtual void OnBeginPage() {}
    virtual void OnEndPage() {}
    // One prepared page, its objects loaded.
    virtual void OnExportPage(TRMEndPage* page);
    // One text line of an object drawn during the export: the object's
    // rectangle, the line's place in screen pixels and its text.
    virtual void OnText(platform::TRect& drawRect, int x, int y, const QString& text, TRMView* view);
    // The options dialog's result; the export runs only on 1.
    virtual int ShowModal() { return 1; }

    // The progress window of the export, when there is one: its bar shown
    // at 0 of maximum with text under it; AddProgress steps it and serves
    // pending window messages.
    void SetProgress(int maximum, const QString& text);
    void AddProgress();
    // 1: every page (the selection emptied); 2: adds the page the preview
    // shows; 3: adds the pages of the page text (see TRMPageSelection).
    void SetExportPageRange(int choice, const QString& text);

    TRMReport* ParentReport() const { return parentReport_; }
    void SetParentReport(TRMReport* report) { parentReport_ = report; }
    bool ShowDialog() const { return showDialog_; }
    void SetShowDialog(bool value) { showDialog_ = value; }
    int Pagecount() const { return pageCount_; }
    void SetPagecount(int value) { pageCount_ = value; }
    TRMPageSelection& ExportPageList() { return exportPageList_; }
    bool IsXLSExport() const { return isXLSExport_; }

    TRMBeforeExportEvent OnBeforeExport;
    TRMAfterExportEvent OnAfterExport;
    // The target file.
    QString FileName;
    // The file ExportTo creates for a filter with CreateFile, during the
    // export only.
    platform::TStream* ExportStream = nullptr;
    bool CreateFile = false;

protected:
    bool isXLSExport_ = false;

private:
    TRMReport* parentReport_ = nullptr;
    bool showDialog_ = false;
    int pageCount_ = 0;
    TRMPageSelection exportPageList_;
};

} // namespace zivurozuzidev
