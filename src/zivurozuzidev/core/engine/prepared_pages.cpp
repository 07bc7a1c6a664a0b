/*
 * Holds the pages of a prepared report, each as a byte stream that may be deflated and, while
 * needed, as a page of live objects. StreamToObjects turns the stream into objects for drawing,
 * and ObjectsToStream turns them back. The list saves and loads such pages as one versioned file,
 * and a page may sit in several lists through shared ownership, so a list lets go of it through
 * Release. Deflating can run on a worker, so code that reads or replaces a page's stream first
 * collects the result through WaitForCompression. A small measuring canvas at the end stands apart
 * from the pages.
 */
#include "zivurozuzidev/core/engine/prepared_pages.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/clip_scope.h"
#include "platform/data/dataset.h"
#include "platform/graphics/raster_images.h"
#include "platform/widgets/dialogs.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/zlib_streams.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/object_factory.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/picture_view.h"
#include "zivurozuzidev/core/engine/preview_services.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/units.h"
#include "zivurozuzidev/core/model/views.h"

#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

namespace {

// The smallest page record: end offset, paper size, width, height,
// orientation, bin, four margins, duplex.
constexpr qint64 MinPageRecordBytes = 4 + 2 + 4 + 4 + 1 + 4 + 16 + 1;
// The smallest background-picture entry: four integers and a picture's kind.
constexpr qint64 MinBkPictureBytes = 16 + 1;
// A record with this type byte carries a class name after it. StreamToObjects takes a larger type
// byte as the end of the page.
constexpr quint8 AddInTypeId = 100;

// Library exceptions carry a Unicode message, which is preferred; what() of other exceptions is
// decoded as local 8-bit text.
QString FailureText(const std::exception& failure)
{
    if (const auto* e = dynamic_cast<const platform::Exception*>(&failure))
        return e->Message();
    return QString::fromLocal8Bit(failure.what());
}

bool ReportCompresses(const TRMReport* report)
{
    return report != nullptr && report->CompressLevel() != TRMCompressionLevel::rmzcNone;
}

// Without a report this falls back to the fastest level, although ReportCompresses answers no in
// that case.
int CompressionIndex(const TRMReport* report)
{
    return report != nullptr ? int(report->CompressLevel()) : int(TRMCompressionLevel::rmzcFastest);
}

QByteArray Deflate(const QByteArray& bytes, int levelIndex)
{
    return platform::ZlibDeflate(bytes, RMCompressionLevel(levelIndex));
}

// Rounds halves to the even neighbour, as device coordinates are rounded.
int RoundEven(double value)
{
    return int(std::nearbyint(value));
}

// pageIndex counts from 0 and the text from 1, so index 2 reads as page 3. The -1 that
// StreamToObjects uses for a page not found in its list reads as page 0.
QString PageErrorLine(int pageIndex, const QString& reason)
{
    return QStringLiteral("预览页，第 %1 页：%2").arg(pageIndex + 1).arg(reason);
}

} // namespace

// --- background pictures --------------------------------------------------------

TRMBkPicture::TRMBkPicture(int left, int top, int width, int height, const platform::TPicture* picture)
    : Left(left)
    , Top(top)
    , Width(width)
    , Height(height)
    , picture_(std::make_unique<platform::TPicture>())
{
    // A null source leaves the entry with an empty picture rather than none.
    if (picture != nullptr)
        picture_->Assign(picture);
}

// --- one prepared page -----------------------------------------------------------

TRMEndPage::TRMEndPage(TRMEndPages* parent) : parent_(parent), stream_(std::make_unique<platform::TMemoryStream>()) {}

// Waits for a running worker but drops its result, since the stream goes with the page.
TRMEndPage::~TRMEndPage()
{
    if (compressing_.valid())
        compressing_.wait();
}

// Index 0 is left, 1 top, 2 right, 3 bottom. The mask wraps other values into that range: 4 is
// left again and -1 is bottom.
int TRMEndPage::spMargin(int index) const
{
    const qint32 values[] = {mmMarginLeft, mmMarginTop, mmMarginRight, mmMarginBottom};
    return RMConvertToScreenPixels(TRMUnitType::rmutMMThousandths, values[index & 3]);
}

// Uses the same index order as spMargin. The margin is kept in thousandths of a millimetre, so a
// pixel value read back has been through two conversions.
void TRMEndPage::SetspMargin(int index, int value)
{
    qint32* fields[] = {&mmMarginLeft, &mmMarginTop, &mmMarginRight, &mmMarginBottom};
    *fields[index & 3] = RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, value);
}

// The bytes may be plain or deflated; StreamCompressed() tells which. Do not keep the reference
// across InitFromReportPage, InitFromEndPage or ObjectsToStream, as they replace the stream
// object.
platform::TMemoryStream& TRMEndPage::EndPageStream()
{
    WaitForCompression();
    return *stream_;
}

// The future is valid only until its result is fetched, so repeated calls cost nothing. While a
// worker runs this blocks, and an exception thrown in the worker comes out here.
void TRMEndPage::WaitForCompression()
{
    if (compressing_.valid())
        CompressThreadDone();
}

void TRMEndPage::CompressThreadDone()
{
    // The worker only read its own copy of the page, so its result replaces
    // the stream here, on the caller's thread.
    stream_->SetBytes(compressing_.get());
}

// Deflates a finished page if its list compresses. The flag is set before a worker has finished,
// so it describes the bytes as they will be after WaitForCompression; until then stream_ still
// holds the plain ones.
void TRMEndPage::CompressStream()
{
    // The last test keeps a page from being deflated twice when this is called again.
    if (parent_ == nullptr || !parent_->StreamCompressed() || streamCompressed_)
        return;
    streamCompressed_ = true;
    TRMReport* report = parent_->ParentReport();
    const int levelIndex = CompressionIndex(report);
    if (report != nullptr && report->CompressThread()) {
        // The async policy makes the work start at once; the default policy could put it off until
        // get(), which would gain nothing.
        compressing_ = std::async(std::launch::async, [bytes = stream_->Bytes(), levelIndex] {
            return Deflate(bytes, levelIndex);
        });
        return;
    }
    stream_->SetBytes(Deflate(stream_->Bytes(), levelIndex));
}

// Starts the page afresh with an empty stream and the paper settings of a page definition.
// PageNumber is the 1-based place of that definition among the report's pages, not a running page
// count; Add compares it to see where another definition begins.
void TRMEndPage::InitFromReportPage(TRMReportPage* page, int bkIndex)
{
    // A pending result must be collected before the stream is replaced. Otherwise a later
    // WaitForCompression would put the old page's bytes into the new stream.
    WaitForCompression();
    stream_ = std::make_unique<platform::TMemoryStream>();
    streamCompressed_ = false;
    readFailureSaid_ = false;
    // What is written from here on may refer to pictures by their number in the list's
    // PagePictures, so reading it back needs that list.
    picturesByNumber_ = true;
    PageSize = quint16(page->PageSize());
    PageOrientation = page->PageOrientation();
    PageBin = page->PageBin();
    PrinterInfo = page->PrinterInfo;
    mmMarginLeft = page->mmMarginLeft();
    mmMarginTop = page->mmMarginTop();
    mmMarginRight = page->mmMarginRight();
    mmMarginBottom = page->mmMarginBottom();
    TRMReport* report = page->ParentReport();
    PageNumber = report != nullptr ? report->Pages().IndexOf(page) + 1 : 0;
    PageWidth = page->PageWidth();
    PageHeight = page->PageHeight();
    Duplex = page->Duplex();
    bkPictureIndex = page->ShowBackPicture() && page->BackPicture().Graphic() != nullptr ? bkIndex : 0;
}

// Takes over the paper settings but not the content: the stream starts empty, and NewPrintJob is
// not copied. The background picture index is taken unchanged, so it names the same entry only
// within the source's own list.
void TRMEndPage::InitFromEndPage(TRMEndPage* source)
{
    WaitForCompression();
    stream_ = std::make_unique<platform::TMemoryStream>();
    streamCompressed_ = false;
    readFailureSaid_ = false;
    picturesByNumber_ = true;
    PageSize = source->PageSize;
    PageOrientation = source->PageOrientation;
    PageBin = source->PageBin;
    PrinterInfo = source->PrinterInfo;
    mmMarginLeft = source->mmMarginLeft;
    mmMarginTop = source->mmMarginTop;
    mmMarginRight = source->mmMarginRight;
    mmMarginBottom = source->mmMarginBottom;
    PageNumber = source->PageNumber;
    PageWidth = source->PageWidth;
    PageHeight = source->PageHeight;
    Duplex = source->Duplex;
    bkPictureIndex = source->bkPictureIndex;
}

// Rebuilds page_ from the stream, record by record: a type byte, a class name for type 100, then
// the object's own data. An earlier page_ is dropped first, and without a report it stays null.
// After a failure the objects read so far are kept, so a damaged page may show in part; one that
// cannot be inflated comes out as bare paper.
void TRMEndPage::StreamToObjects(TRMReport* report, bool isPreview)
{
    WaitForCompression();
    page_.reset();
    if (report == nullptr)
        return;
    // Needed only for error texts. It is -1 when the page has no parent list or is not in it.
    const int pageIndex = [this] {
        for (int i = 0; parent_ != nullptr && i < parent_->Count(); ++i)
            if (parent_->Pages(i) == this)
                return i;
        return -1;
    }();
    // Reports the first failure only. A page may be dropped and rebuilt many times, and each
    // rebuild of the same bytes would fail in the same way; the flag is cleared when the stream is
    // replaced.
    const auto failed = [&](const QString& reason) {
        if (!readFailureSaid_) {
            if (parent_ != nullptr)
                parent_->SayReadError(pageIndex, reason);
            else
                report->AddLoadError(PageErrorLine(pageIndex, reason));
        }
        readFailureSaid_ = true;
    };
    try {
        page_ = std::make_unique<TRMReportPage>(report, PageSize, PageWidth, PageHeight, PageBin, PageOrientation);
        page_->SetMargins(mmMarginLeft, mmMarginTop, mmMarginRight, mmMarginBottom);
        // Inflated bytes go into a local stream, so stream_ stays deflated. It is declared outside
        // the branch because source may point to it through the whole loop.
        platform::TMemoryStream inflated;
        platform::TMemoryStream* source = stream_.get();
        if (streamCompressed_) {
            try {
                inflated.SetBytes(platform::ZlibInflate(stream_->Bytes()));
            } catch (const platform::EDecompressionError&) {
                // zlib's own words would tell the user nothing.
                failed(QStringLiteral("页的压缩数据已损坏，页上的对象都未能读出"));
                return;
            }
            source = &inflated;
        }
        source->SetPosition(0);
        // A page read from a file names no picture of this list.
        const TRMPagePictures::TReading pictures(picturesByNumber_ && parent_ != nullptr ? &parent_->PagePictures()
                                                                                         : nullptr);
        while (source->Position() < source->Size()) {
            const qint64 recordStart = source->Position();
            const quint8 type = RMReadByte(*source);
            // Type 101 or above ends the page without an error, 100 reads a class name first, and
            // 99 or below goes straight to RMCreateObject.
            if (type > AddInTypeId)
                break;
            const QString className = type == AddInTypeId ? RMReadString(*source) : QString();
            std::unique_ptr<TRMView> view;
            try {
                view = RMCreateObject(type, className);
            } catch (const platform::EClassNotFound&) {
                failed(QStringLiteral("位置 %1：未注册的对象类 %2，其后的对象未读").arg(recordStart).arg(className));
                return;
            }
            if (!view) {
                // Records carry no length: nothing after an unknown one can
                // be found again.
                failed(QStringLiteral("位置 %1：未知的对象类型 %2，其后的对象未读").arg(recordStart).arg(type));
                return;
            }
            view->NeedCreateName = false;
            // WriteObjects saves in printing mode, so the record has to be loaded in the same
            // mode. Designing mode is set again once the data is in.
            view->StreamMode = TRMStreamMode::rmsmPrinting;
            // The page owns the object before its data is read. The local pointer is empty after
            // the move, so the rest goes through placed.
            auto* placed = static_cast<TRMView*>(page_->AddObject(std::move(view)));
            try {
                placed->LoadFromStream(*source);
            } catch (const std::exception& failure) {
                // The half-read object is the last one added, so this removes it alone and keeps
                // those before it.
                page_->Delete(page_->Count() - 1);
                failed(QStringLiteral("位置 %1：%2，其后的对象未读").arg(recordStart).arg(FailureText(failure)));
                return;
            }
            placed->StreamMode = TRMStreamMode::rmsmDesigning;
            if (auto* memo = dynamic_cast<TRMCustomMemoView*>(placed); memo != nullptr && memo->AutoWidth())
                memo->ApplyAutoWidth();
        }
    } catch (const std::exception& failure) {
        failed(FailureText(failure));
        // If building the page itself failed there is nothing to bind. Otherwise the partly read
        // page goes on to the script binding below.
        if (!page_)
            return;
    }
    // Shown pages answer clicks through the report's script; printed and
    // exported ones run no script.
    if (isPreview && page_)
        page_->BindAllScriptEvents();
}

// Writes the loaded objects into a new stream, which CompressStream may then deflate. When no page
// is loaded the old stream is left as it is.
void TRMEndPage::ObjectsToStream(TRMReport* report)
{
    (void)report;
    if (!page_)
        return;
    WaitForCompression();
    // Must be cleared before CompressStream runs: that returns at once when the flag is set, and
    // the plain bytes would stay marked as deflated.
    streamCompressed_ = false;
    readFailureSaid_ = false;
    stream_ = std::make_unique<platform::TMemoryStream>();
    WriteObjects(*stream_, picturesByNumber_ && parent_ != nullptr ? &parent_->PagePictures() : nullptr);
    CompressStream();
}

// The layout must match the loop in StreamToObjects, which has no record lengths to recover by.
// page_ must not be null; both callers check it. With null pictures nothing is written by number.
void TRMEndPage::WriteObjects(platform::TStream& stream, TRMPagePictures* pictures)
{
    const TRMPagePictures::TWriting byNumber(pictures);
    for (int i = 0; i < page_->Count(); ++i) {
        auto* view = dynamic_cast<TRMView*>(page_->Objects(i));
        if (view == nullptr)
            continue;
        view->StreamMode = TRMStreamMode::rmsmPrinting;
        // Puts the mode back even if saving throws, so a page still in use is not left in printing
        // mode.
        const platform::TScopeExit restore([view] { view->StreamMode = TRMStreamMode::rmsmDesigning; });
        RMWriteByte(stream, view->Typ);
        if (view->Typ == AddInTypeId)
            RMWriteString(stream, view->ClassName());
        view->SetMemo1(view->Memo());
        view->SaveToStream(stream);
    }
}

// Gives plain bytes that stand without this list's numbered pictures, for a file that does not
// carry them. The loaded page is set aside and a temporary one is built from the stream, so
// changes not yet passed through ObjectsToStream are not in the result. It is empty if no page
// could be built.
QByteArray TRMEndPage::StreamWithPicturesWhole(TRMReport* report)
{
    WaitForCompression();
    std::unique_ptr<TRMReportPage> loaded = std::move(page_);
    // Declared after loaded, so it runs while loaded still exists. Moving the old page back also
    // destroys the temporary one.
    const platform::TScopeExit giveBack([this, &loaded] { page_ = std::move(loaded); });
    StreamToObjects(report, false);
    platform::TMemoryStream whole;
    if (page_)
        WriteObjects(whole, nullptr);
    return whole.Bytes();
}

// Loads the page for preview unless it is already loaded; the document mode changes only when a
// load takes place, and before it.
void TRMEndPage::GetCachePage(TRMReport* report)
{
    WaitForCompression();
    if (page_ || report == nullptr)
        return;
    report->SetDocMode(TRMDocMode::rmdmPreviewing);
    StreamToObjects(report, true);
}

// Until TakePageBack is called the page counts as not loaded. A Draw or GetCachePage in between
// builds another page, which TakePageBack then destroys.
std::unique_ptr<TRMReportPage> TRMEndPage::LendPage()
{
    return std::move(page_);
}

void TRMEndPage::TakePageBack(std::unique_ptr<TRMReportPage> page)
{
    page_ = std::move(page);
}

// Frees only the object form; the next draw rebuilds it from the stream. Changes to the objects
// are lost unless ObjectsToStream was called first.
void TRMEndPage::RemoveCachePage()
{
    WaitForCompression();
    page_.reset();
}

// Draws the page scaled to drawRect, loading it first if needed and leaving it loaded afterwards.
// The scale comes from PrinterInfo's page size in screen pixels, and each object gets it as a
// factor plus an offset.
void TRMEndPage::Draw(TRMReport* report, platform::TCanvas* canvas, platform::TRect drawRect)
{
    WaitForCompression();
    if (report == nullptr || canvas == nullptr)
        return;
    TRMPrinter* printer = report->ReportPrinter();
    const bool printing =
        canvas->Kind() == platform::TCanvasKind::ckPrinter && printer != nullptr && printer->Printing();
    // Printing mode needs a real print job at scale 100 with no page size scaling, that is, a
    // negative ScalePageSize. A job at scale 75 draws in previewing mode, though printing stays
    // true for the rest of this method.
    report->SetDocMode(printing && report->ScaleFactor == 100 && report->ScalePageSize < 0
                           ? TRMDocMode::rmdmPrinting
                           : TRMDocMode::rmdmPreviewing);
    if (!page_)
        StreamToObjects(report, !printing);
    // Loading can fail before a page exists, so the pointer is tested again.
    if (!page_)
        return;

    TRMCustomPage* savedPage = report->CurrentPage;
    const platform::TScopeExit restorePage([report, savedPage] { report->CurrentPage = savedPage; });
    report->CurrentPage = page_.get();
    // What a page holds beyond its paper (a sub-report's grid reaching past
    // the right edge) is cut there, as paper cuts it: not drawn over the
    // preview's grey or the next page, nor outside a page's picture or
    // metafile.
    const platform::TClipScope paper(*canvas, drawRect);

    // A drawRect 1200 wide for a page of 800 screen pixels gives 1.5. A page size of zero falls
    // back to 1.0 instead of dividing by it.
    const double kx = PrinterInfo.ScreenPageWidth != 0
                          ? double(drawRect.Right - drawRect.Left) / PrinterInfo.ScreenPageWidth
                          : 1.0;
    const double ky = PrinterInfo.ScreenPageHeight != 0
                          ? double(drawRect.Bottom - drawRect.Top) / PrinterInfo.ScreenPageHeight
                          : 1.0;
    const auto screen = [](qint32 mm) {
        return RMConvertFromMMThousandths(mm, TRMUnitType::rmutScreenPixels);
    };
    // Object positions are relative to the margins. At a factor of 1.5 a left margin of 40 screen
    // pixels gives an offset of 60.
    int offX = RoundEven(screen(mmMarginLeft) * kx);
    int offY = RoundEven(screen(mmMarginTop) * ky);
    // The report's print offsets shift the page on the printer only; a preview shows it without
    // them.
    if (printing) {
        offX += RoundEven(report->spPrintOffsetLeft() * kx);
        offY += RoundEven(report->spPrintOffsetTop() * ky);
    }
    if (report->OnBeginPrintPage) {
        platform::TRect printRect{spMargin(0), spMargin(1), PrinterInfo.ScreenPageWidth - spMargin(2),
                                  PrinterInfo.ScreenPageHeight - spMargin(3)};
        // The handler gets a rectangle in unscaled pixels along with the factors, so the origin is
        // divided back. With drawRect.Left at 300 and kx 1.5, dx is 200; a margin of 40 then gives
        // 240, and 240 times 1.5 is the 360 where the content starts. An empty drawRect makes the
        // factor zero, hence the test.
        const int dx = kx != 0 ? RoundEven(drawRect.Left / kx) : 0;
        const int dy = ky != 0 ? RoundEven(drawRect.Top / ky) : 0;
        printRect = platform::TRect{printRect.Left + dx, printRect.Top + dy, printRect.Right + dx, printRect.Bottom + dy};
        report->OnBeginPrintPage(canvas, printRect, kx, ky);
    }

    for (int i = 0; i < page_->Count(); ++i) {
        auto* view = dynamic_cast<TRMView*>(page_->Objects(i));
        if (view == nullptr || view->IsBand())
            continue;
        // Off the printer, objects outside the clip region are skipped. The bounds are widened by
        // 10 device pixels, so a small overhang is not lost: with kx 1.5, drawRect.Left 300 and
        // offX 60, an object at 100 lands on 510 and is tested from 500.
        if (!printing && canvas->HasClip()) {
            const QRect bounds(QPoint(RoundEven(view->spLeft() * kx) + drawRect.Left + offX - 10,
                                      RoundEven(view->spTop() * ky) + drawRect.Top + offY - 10),
                               QPoint(RoundEven(view->spRight() * kx) + drawRect.Left + offX + 10,
                                      RoundEven(view->spBottom() * ky) + drawRect.Top + offY + 10));
            if (!canvas->ClipRegion().intersects(bounds))
                continue;
        }
        // Objects marked as not printable are left out only on the printer and only while the flag
        // is off. With the flag on they print too, and a preview draws them either way.
        if (printing && !report->Flag_PrintBackGroundPicture) {
            auto* reportView = dynamic_cast<TRMReportView*>(view);
            if (reportView != nullptr && !reportView->Printable())
                continue;
        }
        // An object that knows no report would take itself for one being
        // designed and draw at the page's corner: it is the drawing report's.
        if (view->ParentReport() == nullptr)
            view->SetParentReport(report);
        view->IsPrinting = printing;
        // Runs at the end of each pass, and also if Draw throws, so the mark does not outlive the
        // drawing.
        const platform::TScopeExit clear([view] { view->IsPrinting = false; });
        view->FactorX = kx;
        view->FactorY = ky;
        view->OffsetLeft = drawRect.Left + offX;
        view->OffsetTop = drawRect.Top + offY;
        view->Draw(canvas);
    }
}

// --- the list -------------------------------------------------------------------

TRMEndPages::TRMEndPages(TRMReport* report) : report_(report)
{
    if (report != nullptr)
        streamCompressType_ = report->CompressType;
}

TRMEndPages::~TRMEndPages()
{
    // Not OnClearEvent: the pages go with the list whatever a handler does.
    for (const auto& page : pages_)
        Release(*page);
    pages_.clear();
}

// Takes this list off the page's holders, one entry for each Place. If it was the last, the
// caller's erase disposes of the page. If other lists still hold it, the loaded objects are
// dropped, and a page whose parent was this list gets the first remaining holder, so parent_ does
// not point to a list that is gone. The caller must still erase its own pointer, and only after
// this call.
void TRMEndPages::Release(TRMEndPage& page)
{
    auto& holders = page.holders_;
    const auto at = std::find(holders.begin(), holders.end(), this);
    if (at != holders.end())
        holders.erase(at);
    if (holders.empty())
        return;
    page.WaitForCompression();
    page.RemoveCachePage();
    if (page.parent_ == this)
        page.parent_ = holders.front();
}

// A shared page keeps the index of the list it was made in, so an entry recorded by AddShared
// takes precedence over the page's own field.
int TRMEndPages::bkPictureIndexOf(const TRMEndPage& page) const
{
    for (const auto& [shared, index] : sharedBkPictures_)
        if (shared == &page)
            return index;
    return page.bkPictureIndex;
}

// Puts the same page object, not a copy, into this list. A bad index, or this list itself as the
// source, does nothing.
void TRMEndPages::AddShared(const TRMEndPages& source, int index)
{
    if (index < 0 || index >= source.Count() || &source == this)
        return;
    std::shared_ptr<TRMEndPage> page = source.pages_[size_t(index)];
    // The page's stream may name pictures by number, and they are looked up in its parent list.
    // Release can make this list the parent later, so the pictures have to be here as well.
    pagePictures_.Merge(source.pagePictures_);
    const int ownIndex = source.bkPictureIndexOf(*page);
    // The background picture is added here as a new entry: if this list had 3, it becomes index 3,
    // and the pair recorded for the page says so. A page without one is recorded as -1, so that
    // its own index is not applied to this list's entries.
    if (const TRMBkPicture* picture = source.bkPicture(ownIndex)) {
        AddbkPicture(picture->Left, picture->Top, picture->Width, picture->Height, &picture->Picture());
        sharedBkPictures_.emplace_back(page.get(), bkPictureCount() - 1);
    } else {
        sharedBkPictures_.emplace_back(page.get(), -1);
    }
    Place(Count(), std::move(page));
}

QString TRMEndPages::Signature()
{
    // Stands first in the file and is compared whole, closing character included; a stream that
    // starts otherwise is refused.
    return QStringLiteral("ZivuroZuzidev Prepared Report File") + QChar(26);
}

TRMEndPage* TRMEndPages::Pages(int index) const
{
    return index >= 0 && index < Count() ? pages_[size_t(index)].get() : nullptr;
}

TRMBkPicture* TRMEndPages::bkPicture(int index) const
{
    return index >= 0 && index < bkPictureCount() ? bkPictures_[size_t(index)].get() : nullptr;
}

void TRMEndPages::AddbkPicture(int left, int top, int width, int height, const platform::TPicture* picture)
{
    bkPictures_.push_back(std::make_unique<TRMBkPicture>(left, top, width, height, picture));
}

// A handler takes the place of the clearing altogether. One that wants the list emptied must call
// ClearPages, as calling Clear would lead back to it.
void TRMEndPages::Clear()
{
    if (OnClearEvent) {
        OnClearEvent(this);
        return;
    }
    ClearPages();
}

// Empties the list together with the pictures and outline its pages relied on. The read error
// handler is dropped as well, so it has to be set again before a later read.
void TRMEndPages::ClearPages()
{
    while (!pages_.empty()) {
        Release(*pages_.front());
        pages_.erase(pages_.begin());
    }
    sharedBkPictures_.clear();
    bkPictures_.clear();
    outLines_.Clear();
    pagePictures_.Clear();
    OnPageReadError = nullptr;
    if (report_ != nullptr && report_->Preview() != nullptr)
        report_->Preview()->AssignReport(nullptr);
}

void TRMEndPages::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    TRMEndPage& page = *pages_[size_t(index)];
    Release(page);
    // Entries are keyed by the page's address, so they must go with it; a later page at the same
    // address would inherit the old index. The background picture itself stays, because removing
    // it would shift the indexes of other pages.
    std::erase_if(sharedBkPictures_, [&page](const auto& entry) { return entry.first == &page; });
    pages_.erase(pages_.begin() + index);
}

// The one place where a page enters the list, so that each entry has its holder mark for Release
// to remove. An index out of range appends.
TRMEndPage* TRMEndPages::Place(int index, std::shared_ptr<TRMEndPage> page)
{
    TRMEndPage* placed = page.get();
    placed->holders_.push_back(this);
    if (index >= 0 && index < Count())
        pages_.insert(pages_.begin() + index, std::move(page));
    else
        pages_.push_back(std::move(page));
    return placed;
}

TRMEndPage* TRMEndPages::Insert(int index, TRMReportPage* page)
{
    auto endPage = std::make_shared<TRMEndPage>(this);
    // The latest background picture is the one offered to the page, so it has to be added before
    // the page that shows it.
    endPage->InitFromReportPage(page, bkPictureCount() - 1);
    return Place(index, std::move(endPage));
}

TRMEndPage* TRMEndPages::InsertFromEndPage(int index, TRMEndPage* source)
{
    auto endPage = std::make_shared<TRMEndPage>(this);
    endPage->InitFromEndPage(source);
    return Place(index, std::move(endPage));
}

// Beginning a page finishes the one before it, which is deflated now that its content is complete.
// The last page of a run is therefore not deflated here.
TRMEndPage* TRMEndPages::Add(TRMReportPage* page)
{
    if (!pages_.empty())
        pages_.back()->CompressStream();
    if (report_ != nullptr && report_->OnBeginPage)
        report_->OnBeginPage(report_->PageNo);
    // Taken after the event, whose handler may change the list. For pages made by definitions 1, 1
    // and 2, the second has the same number as the first and stays in its job, while the third
    // starts a new one if its definition asks for it.
    const TRMEndPage* previous = pages_.empty() ? nullptr : pages_.back().get();
    TRMEndPage* added = Insert(Count(), page);
    // A page definition that asks for its own print job asks it of the
    // first page it makes: the pages it continues on stay in that job.
    added->NewPrintJob = page->NewPrintJob() && (previous == nullptr || previous->PageNumber != added->PageNumber);
    return added;
}

// The order of fields here is what ReadPreparedReport expects for the current FileVersion. A
// change to one needs the same change to the other, together with a version test for older files.
void TRMEndPages::SaveToStream(platform::TStream* stream)
{
    if (stream == nullptr)
        return;
    platform::TStream& out = *stream;
    RMWriteString(out, Signature());
    RMWriteByte(out, quint8(FileVersion));
    // One flag covers the whole file, so the page loop below brings each page's bytes into this
    // form.
    RMWriteBoolean(out, streamCompressed_);
    RMWriteByte(out, streamCompressType_);
    RMWriteInt32(out, bkPictureCount());
    for (const auto& entry : bkPictures_) {
        RMWriteInt32(out, entry->Left);
        RMWriteInt32(out, entry->Top);
        RMWriteInt32(out, entry->Width);
        RMWriteInt32(out, entry->Height);
        RMSavePictureToStream(out, entry->Picture());
    }
    // An empty list written when there is no script, so that the field keeps its place in the
    // file.
    platform::TStringList script;
    RMWriteString(out, report_ != nullptr ? report_->PrinterName() : QString());
    RMWriteString(out, report_ != nullptr ? report_->Title : QString());
    RMWriteString(out, report_ != nullptr ? report_->Author : QString());
    RMWriteString(out, report_ != nullptr ? report_->Company : QString());
    RMWriteString(out, report_ != nullptr ? report_->Copyright : QString());
    RMWriteString(out, report_ != nullptr ? report_->Comment : QString());
    RMWriteInt32(out, 0);
    RMWriteMemo(out, report_ != nullptr && report_->Script() != nullptr ? *report_->Script() : script);
    RMWriteMemo(out, outLines_);

    // Any recompression while saving is done in place, not on a worker.
    const bool threaded = report_ != nullptr && report_->CompressThread();
    if (report_ != nullptr)
        report_->SetCompressThread(false);
    const platform::TScopeExit restore([this, threaded] {
        if (report_ != nullptr)
            report_->SetCompressThread(threaded);
    });
    RMWriteInt32(out, Count());
    for (const auto& page : pages_) {
        // Room for the page's end, filled in once its bytes are written. The reader treats it as
        // an absolute position in the stream.
        const qint64 placeholder = RMBeginEndOffset(out);
        RMWriteWord(out, page->PageSize);
        RMWriteInt32(out, page->PageWidth);
        RMWriteInt32(out, page->PageHeight);
        RMWriteByte(out, quint8(page->PageOrientation));
        RMWriteInt32(out, page->PageBin);
        RMWriteInt32(out, page->mmMarginLeft);
        RMWriteInt32(out, page->mmMarginTop);
        RMWriteInt32(out, page->mmMarginRight);
        RMWriteInt32(out, page->mmMarginBottom);
        RMWriteByte(out, quint8(page->Duplex));
        RMWriteBoolean(out, page->NewPrintJob);
        // Written as this list's index, since the field of a shared page counts in another list.
        RMWriteInt32(out, bkPictureIndexOf(*page));
        // Reading a file through to its end clears CanRebuild, so this branch is taken for reports
        // that came from one.
        if (report_ != nullptr && !report_->CanRebuild) {
            // Pages read from a file are written in the current object
            // form; only the ones that were not loaded before are let go.
            const bool wasLoaded = page->Page() != nullptr;
            page->StreamToObjects(report_, false);
            page->ObjectsToStream(report_);
            if (!wasLoaded)
                page->RemoveCachePage();
        }
        QByteArray bytes;
        // Picture numbers mean nothing in a file, as pagePictures_ is not written to it. Such
        // pages are rewritten with their pictures in full; with no pictures in the list the stored
        // bytes will do.
        if (page->picturesByNumber_ && !pagePictures_.Empty()) {
            bytes = page->StreamWithPicturesWhole(report_);
            if (streamCompressed_ && !bytes.isEmpty())
                bytes = Deflate(bytes, CompressionIndex(report_));
        } else {
            bytes = page->EndPageStream().Bytes();
            // A page shared from another list may be stored the other way.
            if (page->StreamCompressed() != streamCompressed_ && !bytes.isEmpty())
                bytes = page->StreamCompressed() ? platform::ZlibInflate(bytes)
                                                 : Deflate(bytes, CompressionIndex(report_));
        }
        out.WriteBuffer(bytes.constData(), bytes.size());
        RMEndEndOffset(out, placeholder);
    }
}

// False means there was no stream or its header was refused. Damage further on is reported through
// SayReadError and still gives true, with the pages read up to there.
bool TRMEndPages::LoadFromStream(platform::TStream* stream)
{
    if (stream == nullptr || !ReadPreparedReport(*stream, true))
        return false;
    // Loaded pages are the whole report: "page k of N" texts and the page
    // total read this count until the next build, print or export.
    if (report_ != nullptr)
        report_->MasterReport()->TotalPages = Count();
    return true;
}

void TRMEndPages::LoadFromBlobField(const platform::TField& field)
{
    platform::TMemoryStream stream;
    field.SaveToStream(stream);
    stream.SetPosition(0);
    LoadFromStream(&stream);
}

void TRMEndPages::SaveToBlobField(platform::TField& field)
{
    platform::TMemoryStream stream;
    SaveToStream(&stream);
    field.SetAsBytes(stream.Bytes());
}

// The pages and background pictures already here stay, and TotalPages is not updated. The report's
// printer name, title and script are still taken from the appended stream if its version has them.
bool TRMEndPages::AppendFromStream(platform::TStream* stream)
{
    return stream != nullptr && ReadPreparedReport(*stream, false);
}

// While a file is read its own compress type is in force and its pages are converted to the
// report's setting. This brings the list's fields in line with the report again, also after a
// failed read.
void TRMEndPages::FinishReading()
{
    streamCompressed_ = ReportCompresses(report_);
    if (report_ != nullptr)
        streamCompressType_ = report_->CompressType;
}

// A handler takes precedence over the report's list of load errors. With neither, the message is
// dropped.
void TRMEndPages::SayReadError(int pageIndex, const QString& reason)
{
    if (OnPageReadError)
        OnPageReadError(PageErrorLine(pageIndex, reason));
    else if (report_ != nullptr)
        report_->AddLoadError(PageErrorLine(pageIndex, reason));
}

// The header is checked before anything is changed, so a stream that is refused leaves the list as
// it was. After that an error ends the reading but not the list: pages already placed stay.
bool TRMEndPages::ReadPreparedReport(platform::TStream& stream, bool replace)
{
    int version = 0;
    try {
        if (RMReadString(stream) == Signature()) {
            version = RMReadByte(stream);
        }
    } catch (const std::exception&) {
        // A stream too short or broken for a header is treated like one with a wrong signature.
        version = 0;
    }
    if (version == 0 || version > FileVersion) {
        platform::MessageBox(RMLoadStr(47501), RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    if (replace)
        Clear();
    const platform::TScopeExit finish([this] { FinishReading(); });
    const platform::TJpegDecodeBudget pictures;
    // Counted after the clearing, so it is the number of entries the new pages' indexes must be
    // moved past.
    const int baseBkPictures = bkPictureCount();
    int pageIndex = Count();
    bool fileCompressed = false;
    try {
        const auto remaining = [&stream] { return stream.Size() - stream.Position(); };
        // The version decides which fields are present: compression from 54, the print job mark
        // from 55, the report details from 56, script and outline from 57, the background index
        // from 62, and the memo form of script and outline from 65. Skipping a test would shift
        // every read after it.
        if (version >= 54) {
            fileCompressed = RMReadBoolean(stream);
            streamCompressType_ = RMReadByte(stream);
        } else if (report_ != nullptr) {
            streamCompressType_ = report_->CompressType;
        }
        const qint32 pictures = RMReadInt32(stream);
        // Each entry takes at least 17 bytes, so with 1700 bytes left a count above 100 cannot be
        // true and is refused before the loop starts.
        if (pictures < 0 || pictures > remaining() / MinBkPictureBytes)
            throw platform::EReadError(QStringLiteral("背景图片数 %1 超出文件").arg(pictures));
        for (qint32 i = 0; i < pictures; ++i) {
            const int left = RMReadInt32(stream);
            const int top = RMReadInt32(stream);
            const int width = RMReadInt32(stream);
            const int height = RMReadInt32(stream);
            platform::TPicture picture;
            RMLoadPictureFromStream(stream, picture);
            AddbkPicture(left, top, width, height, &picture);
        }
        const QString printerName = RMReadString(stream);
        if (report_ != nullptr)
            report_->SetPrinterName(printerName);
        if (version >= 56) {
            QString info[5];
            for (QString& text : info)
                text = RMReadString(stream);
            if (report_ != nullptr) {
                report_->Title = info[0];
                report_->Author = info[1];
                report_->Company = info[2];
                report_->Copyright = info[3];
                report_->Comment = info[4];
            }
        }
        if (version >= 57) {
            // Holds the place of the zero that SaveToStream writes here; the value is not used.
            RMReadInt32(stream);
            platform::TStringList script;
            if (version >= 65) {
                RMReadMemo(stream, script);
                RMReadMemo(stream, outLines_);
            } else {
                script.SetText(RMReadLongAnsiString(stream));
                outLines_.SetText(RMReadLongAnsiString(stream));
            }
            if (report_ != nullptr && report_->Script() != nullptr)
                report_->Script()->Assign(&script);
        }
        const qint32 count = RMReadInt32(stream);
        // The same test with 36 bytes for the smallest page: 3600 bytes left allow at most 100
        // pages.
        if (count < 0 || count > remaining() / MinPageRecordBytes)
            throw platform::EReadError(QStringLiteral("页数 %1 超出文件").arg(count));
        const bool compress = ReportCompresses(report_);
        for (qint32 i = 0; i < count; ++i) {
            if (report_ != nullptr && report_->OnReadOneEndPage)
                report_->OnReadOneEndPage(i + 1, count);
            const qint64 end = RMReadInt32(stream);
            auto page = std::make_shared<TRMEndPage>(this);
            page->PageSize = RMReadWord(stream);
            page->PageWidth = RMReadInt32(stream);
            page->PageHeight = RMReadInt32(stream);
            const quint8 orientation = RMReadByte(stream);
            // An unknown value becomes portrait, so the field holds only the two known ones.
            // Duplex below falls back to its default in the same way.
            page->PageOrientation = orientation == rmpoLandscape ? rmpoLandscape : rmpoPortrait;
            page->PageBin = RMReadInt32(stream);
            page->mmMarginLeft = RMReadInt32(stream);
            page->mmMarginTop = RMReadInt32(stream);
            page->mmMarginRight = RMReadInt32(stream);
            page->mmMarginBottom = RMReadInt32(stream);
            const quint8 duplex = RMReadByte(stream);
            page->Duplex = duplex <= rmdpVertical ? TRMDuplex(duplex) : rmdpDefault;
            if (version >= 55)
                page->NewPrintJob = RMReadBoolean(stream);
            if (version >= 62) {
                // With 3 entries already in the list, index 2 becomes 5. A negative index names no
                // entry and is kept.
                const qint32 index = RMReadInt32(stream);
                // Appended pages name the entries they brought with them.
                page->bkPictureIndex = index >= 0 ? index + baseBkPictures : index;
            }
            // Checked before the buffer is sized: an end before the current position would give a
            // negative size, and one past the stream would ask for bytes that are not there.
            if (end < stream.Position() || end > stream.Size())
                throw platform::EReadError(QStringLiteral("页的结尾 %1 不在文件内").arg(end));
            QByteArray bytes(int(end - stream.Position()), Qt::Uninitialized);
            stream.ReadBuffer(bytes.data(), bytes.size());
            // A page whose deflated bytes are damaged keeps them as they
            // are: it says so when it is first read, and the pages after it
            // still open.
            bool keptCompressed = false;
            // Bytes are converted only when the file and the report differ. If both are deflated
            // they are taken as they are, and damage shows when StreamToObjects inflates them.
            if (fileCompressed != compress && !bytes.isEmpty()) {
                if (!fileCompressed) {
                    bytes = Deflate(bytes, CompressionIndex(report_));
                } else {
                    try {
                        bytes = platform::ZlibInflate(bytes);
                    } catch (const platform::EDecompressionError&) {
                        keptCompressed = true;
                    }
                }
            }
            page->EndPageStream().SetBytes(std::move(bytes));
            // In a deflated file read for a report that does not compress, a damaged page still
            // gets true, so StreamToObjects tries to inflate it and reports the failure. An empty
            // page is marked plain, as it has nothing to inflate.
            page->streamCompressed_ = (compress || keptCompressed) && !page->EndPageStream().Bytes().isEmpty();
            // PrinterInfo is not in the file, so it is worked out from the paper settings just
            // read. Draw takes its scale from it.
            if (report_ != nullptr) {
                TRMPrinter* printer = report_->ReportPrinter();
                printer->SetPrinterInfo(page->PageSize, page->PageWidth, page->PageHeight, page->PageBin,
                                        page->PageOrientation, false);
                printer->FillPrinterInfo(page->PrinterInfo);
            }
            Place(Count(), std::move(page));
            // Follows the page being read, so an error names the right one: with 5 pages here
            // before, a failure in the third appended page has index 7 and is reported as page 8.
            ++pageIndex;
            stream.SetPosition(end);
        }
        // Reached only when every page was read. SaveToStream then writes the pages in the current
        // object form.
        if (report_ != nullptr)
            report_->CanRebuild = false;
    } catch (const std::exception& failure) {
        SayReadError(pageIndex, FailureText(failure) + QStringLiteral("，其后的内容未读"));
    }
    return true;
}

// --- the measuring canvas --------------------------------------------------------

struct TRMDrawCanvas::TSavedState {
    platform::TFont font;
    int characterExtra = 0;
};

// Defined here because saved_ owns TSavedState objects, and destroying them needs the complete
// type.
TRMDrawCanvas::TRMDrawCanvas() = default;
TRMDrawCanvas::~TRMDrawCanvas() = default;

// The bitmap is made on the first call and then reused, so font settings left on its canvas carry
// over to the next user. LockCanvas and UnLockCanvas exist to undo that for nested use.
platform::TCanvas* TRMDrawCanvas::Canvas()
{
    if (!bitmap_) {
        bitmap_ = std::make_unique<platform::TBitmap>();
        bitmap_->SetSize(8, 8);
    }
    return bitmap_->Canvas();
}

// Guards the canvas settings, not threads: it never blocks. The first lock only sets the flag, and
// each nested one saves the outer user's font and character spacing. For two locks and two
// unlocks, the second lock saves, the first unlock restores, and the second clears the flag.
void TRMDrawCanvas::LockCanvas()
{
    if (!locked_) {
        locked_ = true;
        return;
    }
    auto state = std::make_unique<TSavedState>();
    platform::TCanvas* canvas = Canvas();
    state->font.Assign(canvas->Font());
    state->characterExtra = canvas->TextCharacterExtra();
    saved_.push_back(std::move(state));
}

void TRMDrawCanvas::UnLockCanvas()
{
    // Nothing saved means the outermost level, whose settings stay on the canvas. A surplus call
    // ends here too and changes nothing more.
    if (saved_.empty()) {
        locked_ = false;
        return;
    }
    platform::TCanvas* canvas = Canvas();
    canvas->Font()->Assign(&saved_.back()->font);
    canvas->SetTextCharacterExtra(saved_.back()->characterExtra);
    saved_.pop_back();
}

} // namespace zivurozuzidev
