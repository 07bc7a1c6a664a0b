#pragma once

#include "platform/graphics/graphic.h"
#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/model/report_parts.h"

#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <vector>

// Finished pages of a report build: each keeps its paper and one byte stream
// of its objects in printing form, deflated when the report asks for it, and
// turns back into live objects only while it is shown, printed or exported.
// The list saves and loads as the prepared-report file (".rmp").
//
// The file is outside input: every count, end offset and length is checked
// against what remains, page streams inflate under the inflate cap, and a
// page that cannot be read adds a line to the report's load errors and ends
// the reading there. Loading reads the page list only; a page's objects are
// read when it is drawn, printed, exported or saved. A page record that
// cannot be rebuilt into objects draws what was read before it.
namespace platform {
class TField;
} // namespace platform

namespace zivurozuzidev {

class TRMEndPages;
class TRMReport;
class TRMReportPage;

// One background picture shared by prepared pages: its place and size in
// screen pixels and its own copy of the picture.
class TRMBkPicture {
public:
    TRMBkPicture(int left, int top, int width, int height, const platform::TPicture* picture);
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    platform::TPicture& Picture() const { return *picture_; }

private:
    std::unique_ptr<platform::TPicture> picture_;
};

class TRMEndPage {
public:
    explicit TRMEndPage(TRMEndPages* parent);
    ~TRMEndPage();
    TRMEndPage(const TRMEndPage&) = delete;
    TRMEndPage& operator=(const TRMEndPage&) = delete;

    // Paper in tenths of a millimetre, margins in thousandths.
    qint32 PageWidth = 0;
    qint32 PageHeight = 0;
    platform::TRect PageRect;
    quint16 PageSize = 0;
    TRMPrinterOrientation PageOrientation = rmpoPortrait;
    qint32 PageBin = 0;
    bool Visible = false;
    TRMDuplex Duplex = rmdpDefault;
    // An index into the list's background pictures; one naming no entry
    // shows none.
    int bkPictureIndex = 0;
    bool NewPrintJob = false;
    // The 1-based number of the page definition that made the page.
    int PageNumber = 0;
    qint32 mmMarginLeft = 0;
    qint32 mmMarginTop = 0;
    qint32 mmMarginRight = 0;
    qint32 mmMarginBottom = 0;
    qint32 mmSaveCurrentY = 0;
    TRMPageInfo PrinterInfo;

    // Margins in rounded screen pixels (index 0 left … 3 bottom).
    int spMargin(int index) const;
    void SetspMargin(int index, int value);

    TRMEndPages* ParentEndPages() const { return parent_; }
    // The page's object records; deflated when StreamCompressed.
    platform::TMemoryStream& EndPageStream();
    bool StreamCompressed() const { return streamCompressed_; }
    // False exactly while the worker compresses this page.
    bool ThreadDone() const { return !compressing_.valid(); }
    // The live objects while loaded.
    TRMReportPage* Page() const { return page_.get(); }

    // Rebuilds the page's objects from its stream; memos that size to their
    // text take their width again. A record that cannot be read ends the
    // rebuild: the objects before it stay and a line naming the page goes
    // to the report's load errors, once for the stream the page holds (it is
    // rebuilt for every drawing). A page rebuilt for the preview binds its
    // objects' script events.
    void StreamToObjects(TRMReport* report, bool isPreview);
    // Writes the loaded objects back into the stream (compressed when the
    // list compresses); nothing when none are loaded.
    void ObjectsToStream(TRMReport* report);
    void GetCachePage(TRMReport* report);
    void RemoveCachePage();
    // Lends the loaded objects out (the designer edits them as a page of
    // the definition) and takes them back.
    std::unique_ptr<TRMReportPage> LendPage();
    void TakePageBack(std::unique_ptr<TRMReportPage> page);
    // Draws the page scaled so that its screen size fills drawRect.
    void Draw(TRMReport* report, platform::TCanvas* canvas, platform::TRect drawRect);

    // The stream with every picture whole, uncompressed: as a saved file
    // holds it.
    QByteArray StreamWithPicturesWhole(TRMReport* report);

    void InitFromReportPage(TRMReportPage* page, int bkPictureIndex);
    void InitFromEndPage(TRMEndPage* source);
    // Deflates the stream when the list compresses, on a worker when the
    // report asks for it.
    void CompressStream();
    // Waits for a pending compression and puts its result in place.
    void WaitForCompression();

private:
    friend class TRMEndPages;
    void CompressThreadDone();
    // The loaded objects in page records, their JPEG and PNG files named by
    // their numbers in pictures, or whole when it is nullptr.
    void WriteObjects(platform::TStream& stream, TRMPagePictures* pictures);

    TRMEndPages* parent_;
    // Composite reports: every list that holds the page. When its parent
    // lets it go, the next holder becomes the parent.
    std::vector<TRMEndPages*> holders_;
    std::unique_ptr<platform::TMemoryStream> stream_;
    bool streamCompressed_ = false;
    std::future<QByteArray> compressing_;
    std::unique_ptr<TRMReportPage> page_;
    // The stream's unreadable record has been reported.
    bool readFailureSaid_ = false;
    // A build made the page: its stream may name pictures its list holds.
    bool picturesByNumber_ = false;
};

class TRMEndPages {
public:
    explicit TRMEndPages(TRMReport* report);
    ~TRMEndPages();
    TRMEndPages(const TRMEndPages&) = delete;
    TRMEndPages& operator=(const TRMEndPages&) = delete;

    TRMReport* ParentReport() const { return report_; }
    int Count() const { return int(pages_.size()); }
    // nullptr out of range.
    TRMEndPage* Pages(int index) const;
    int bkPictureCount() const { return int(bkPictures_.size()); }
    TRMBkPicture* bkPicture(int index) const;
    void AddbkPicture(int left, int top, int width, int height, const platform::TPicture* picture);
    platform::TStringList& OutLines() { return outLines_; }
    // The JPEG and PNG files of the pictures the pages built here show.
    TRMPagePictures& PagePictures() { return pagePictures_; }
    int CurPageNo = 0;
    // Replaces the whole of Clear when set.
    std::function<void(TRMEndPages* sender)> OnClearEvent;
    // Takes the line a page that cannot be rebuilt, or an appended file's
    // page list, says in place of the report's load errors (the pages of a
    // prepared-report file keep theirs apart from the template's); the pages
    // leaving the list unset it.
    std::function<void(const QString& line)> OnPageReadError;
    // Where a reading problem of the page at pageIndex goes, as a line
    // naming the page: OnPageReadError, else the report's load errors.
    void SayReadError(int pageIndex, const QString& reason);
    bool StreamCompressed() const { return streamCompressed_; }
    void SetStreamCompressed(bool value) { streamCompressed_ = value; }
    quint8 StreamCompressType() const { return streamCompressType_; }
    void SetStreamCompressType(quint8 value) { streamCompressType_ = value; }

    void Clear();
    // Clear without OnClearEvent: the pages leave the list (pages other
    // lists share stay with them), background pictures and outline lines go.
    void ClearPages();
    void Delete(int index);
    // Swaps two pages; both indexes must be valid.
    void Exchange(int index1, int index2) { std::swap(pages_.at(size_t(index1)), pages_.at(size_t(index2))); }
    // At index, or appended when index is not below Count.
    TRMEndPage* Insert(int index, TRMReportPage* page);
    // A blank page on the source's paper, placed as Insert places it.
    TRMEndPage* InsertFromEndPage(int index, TRMEndPage* source);
    // One call per page a build starts: the last page is complete and
    // compresses, the report's OnBeginPage runs, and a page is appended; it
    // asks for a new print job when its definition does and the page before
    // came from another definition.
    TRMEndPage* Add(TRMReportPage* page);

    // The prepared-report file. Loading a stream without the signature (or
    // of a later version) shows the message box, keeps the pages there are
    // and answers false. Loading replaces the pages; appending adds to them.
    bool LoadFromStream(platform::TStream* stream);
    bool AppendFromStream(platform::TStream* stream);
    void SaveToStream(platform::TStream* stream);
    // The same through a blob field's bytes.
    void LoadFromBlobField(const platform::TField& field);
    void SaveToBlobField(platform::TField& field);

    // Composite reports: a page of another list, shared with it. The page
    // lives while either list holds it, so either can be freed first; its
    // background picture is copied into this list.
    void AddShared(const TRMEndPages& source, int index);

    // The version the writer writes, and the signature it starts with.
    static constexpr int FileVersion = 70;
    static QString Signature();

private:
    // At index, or appended when index is not below Count.
    TRMEndPage* Place(int index, std::shared_ptr<TRMEndPage> page);
    // The list lets the page go: a page still shared drops its loaded
    // objects (they may belong to this list's report) and, when this list
    // was its parent, passes to the next holder.
    void Release(TRMEndPage& page);
    // The page's background picture in this list.
    int bkPictureIndexOf(const TRMEndPage& page) const;
    bool ReadPreparedReport(platform::TStream& stream, bool replace);
    void FinishReading();

    TRMReport* report_;
    std::vector<std::shared_ptr<TRMEndPage>> pages_;
    // Shared pages whose background picture has its own index here.
    std::vector<std::pair<const TRMEndPage*, int>> sharedBkPictures_;
    std::vector<std::unique_ptr<TRMBkPicture>> bkPictures_;
    platform::TStringList outLines_;
    TRMPagePictures pagePictures_;
    bool streamCompressed_ = false;
    quint8 streamCompressType_ = 1;
};

} // namespace zivurozuzidev
