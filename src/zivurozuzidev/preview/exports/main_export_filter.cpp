/*
 * Turns a prepared page into a list of placed items that descendants write out in their own
 * format. OnExportPage walks the page's objects, scales their place and size, passes them to
 * CaptureText or CapturePicture, and ends by calling ExportPageData with the finished list. Text
 * takes a detour: CaptureText points nowDataRec_ at the item and runs the memo's PrepareExport,
 * whose lines come back through OnText. OnExportPage only appends, so OnBeginPage has to empty the
 * list first, while the view names and their index last from OnBeginDoc to OnEndDoc.
 */
#include "zivurozuzidev/preview/exports/main_export_filter.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/scope_guards.h"
#include "zivurozuzidev/core/engine/calc_memo.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/simple_objects.h"

#include <algorithm>

namespace zivurozuzidev {

const platform::TTypeInfo& TypeInfoTRMEFImageFormat()
{
    static const platform::TTypeInfo info =
        platform::TTypeInfo::Enumeration(QStringLiteral("TRMEFImageFormat"), {"ifGIF", "ifJPG", "ifBMP"});
    return info;
}

const platform::TTypeInfo& TypeInfoTPixelFormat()
{
    static const platform::TTypeInfo info = platform::TTypeInfo::Enumeration(
        QStringLiteral("TPixelFormat"),
        {"pfDevice", "pf1bit", "pf4bit", "pf8bit", "pf15bit", "pf16bit", "pf24bit", "pf32bit", "pfCustom"});
    return info;
}

const platform::TClassInfo& TRMMainExportFilter::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMMainExportFilter>;
    using F = TRMMainExportFilter;
    // The defaults given here repeat the members' initial values in the header, so the two have to
    // be changed together.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMMainExportFilter"), TRMExportFilter::StaticClassInfo(),
        {P::Float("ScaleX", &F::ScaleX, &F::SetScaleX, platform::TypeInfoDouble()),
         P::Float("ScaleY", &F::ScaleY, &F::SetScaleY, platform::TypeInfoDouble()),
         P::Bool("ExportImages", &F::ExportImages, &F::SetExportImages).Default(true),
         P::Bool("ExportFrames", &F::ExportFrames, &F::SetExportFrames).Default(true),
         P::Enum("ExportImageFormat", TypeInfoTRMEFImageFormat(), &F::ExportImageFormat, &F::SetExportImageFormat)
             .Default(int(TRMEFImageFormat::ifJPG)),
         P::Integer("JPEGQuality", &F::JPEGQuality, &F::SetJPEGQuality).Default(100)});
    return info;
}

TRMMainExportFilter::TRMMainExportFilter(platform::TComponent* owner) : TRMExportFilter(owner)
{
    SetShowDialog(true);
}

TRMMainExportFilter::~TRMMainExportFilter() = default;

void TRMMainExportFilter::SetJPEGQuality(int value)
{
    // A value out of range is pulled in, not refused: 0 becomes 1 and 250 becomes 100.
    jpegQuality_ = std::clamp(value, 1, 100);
}

void TRMMainExportFilter::ClearDataList()
{
    // The current record points to an item the list owns, so it is dropped before the items are
    // freed.
    nowDataRec_ = nullptr;
    dataList_.clear();
}

void TRMMainExportFilter::OnBeginDoc()
{
    ClearDataList();
    // The names and their index are cleared together, because the index holds positions in the
    // name list.
    viewNames_.Clear();
    viewIndexOfName_.clear();
    pageNo_ = 0;
    const TRMEndPages* pages = ParentReport() != nullptr ? ParentReport()->EndPages() : nullptr;
    if (pages != nullptr && pages->Count() > 0) {
        // The first page's unscaled size holds until OnExportPage sets the scaled size of the page
        // at hand.
        pageWidth_ = pages->Pages(0)->PrinterInfo.ScreenPageWidth;
        pageHeight_ = pages->Pages(0)->PrinterInfo.ScreenPageHeight;
    }
}

void TRMMainExportFilter::OnEndDoc()
{
    ClearDataList();
    viewNames_.Clear();
    viewIndexOfName_.clear();
    TRMExportFilter::OnEndDoc();
}

void TRMMainExportFilter::OnBeginPage()
{
    ClearDataList();
}

void TRMMainExportFilter::OnEndPage()
{
    // The counter moves only here, so during ExportPageData it is the number of pages already
    // ended.
    ++pageNo_;
}

void TRMMainExportFilter::OnExportPage(TRMEndPage* page)
{
    // A page 800 pixels wide at ScaleX 1.5 is reported as 1200, in the same scaled units as the
    // items.
    pageWidth_ = RMRound(page->PrinterInfo.ScreenPageWidth * scaleX_);
    pageHeight_ = RMRound(page->PrinterInfo.ScreenPageHeight * scaleY_);
    TRMReportPage* objects = page->Page();
    for (int i = 0; objects != nullptr && i < objects->Count(); ++i) {
        auto* view = static_cast<TRMView*>(objects->Objects(i));
        if (view->IsBand() || dynamic_cast<TRMSubReportView*>(view) != nullptr)
            continue;
        auto item = std::make_unique<TRMIEMData>();
        item->ObjType = TRMExportMode::rmemText;
        // Views of the same name share one index across the whole document, not just within a
        // page.
        item->ViewIndex = ViewIndexOf(view->Name());
        item->Left = RMRound(view->spLeft() * scaleX_);
        item->Top = RMRound(view->spTop() * scaleY_);
        item->Width = RMRound(view->spWidth() * scaleX_);
        item->Height = RMRound(view->spHeight() * scaleY_);
        // Null when the view is not a TRMReportView; OnText takes no lines for such an item.
        item->Obj = dynamic_cast<TRMReportView*>(view);

        // Only the plain memo classes are read as text, descendants draw
        // more than their lines.
        const QString className = view->ClassName();
        auto* memo = dynamic_cast<TRMCustomMemoView*>(view);
        const bool textual = memo != nullptr &&
                             (className == QLatin1String("TRMMemoView") ||
                              className == QLatin1String("TRMCalcMemoView")) &&
                             (CanMangeRotationText || memo->RotationType() == TRMRotationType::rmrtNone);
        if (textual)
            CaptureText(*item, view);
        else
            CapturePicture(*item, view);
        dataList_.push_back(std::move(item));
    }
    nowDataRec_ = nullptr;
    ExportPageData(page);
}

int TRMMainExportFilter::ViewIndexOf(const QString& name)
{
    // The list compares names regardless of case, and a page can hold a
    // hundred thousand objects: the index keys them by their folded case,
    // and a key whose entry the list would not match falls back to the
    // list's own search.
    const auto [at, added] = viewIndexOfName_.try_emplace(name.toCaseFolded(), viewNames_.Count());
    // The map has just stored the list's count from before this Add, which is the position of an
    // appended name. "Memo1" as the first name gets 0, and a later "MEMO1" folds to the same key
    // and gets 0 again.
    if (added)
        return viewNames_.Add(name);
    if (QString::compare(viewNames_.Strings(at->second), name, Qt::CaseInsensitive) == 0)
        return at->second;
    // The key stays tied to the first name that folded to it, so this name takes the slower search
    // each time it comes up.
    const int index = viewNames_.IndexOf(name);
    return index >= 0 ? index : viewNames_.Add(name);
}

void TRMMainExportFilter::CaptureText(TRMIEMData& item, TRMView* view)
{
    auto* memo = static_cast<TRMCustomMemoView*>(view);
    // A text item is one pixel wider than its scaled view: 100 pixels at scale 1 give 101.
    item.Width += 1;
    QString whole = memo->Memo()->Text();
    // Only one closing line break is taken off, so a memo ending in an empty line keeps the break
    // before it.
    if (whole.endsWith(QLatin1String("\r\n")))
        whole.chop(2);
    // Measured from the font and the text alone, so unlike Width it is not multiplied by ScaleX.
    item.TextWidth = RMTextSize(*memo->Font(), whole).width();
    const qint32 offsetLeft = view->OffsetLeft;
    const qint32 offsetTop = view->OffsetTop;
    // The view belongs to the prepared page, so its offsets are put back even when PrepareExport
    // throws; the record is released too, so later text cannot land in this item.
    const platform::TScopeExit restore([&] {
        view->OffsetLeft = offsetLeft;
        view->OffsetTop = offsetTop;
        nowDataRec_ = nullptr;
    });
    view->OffsetLeft = 0;
    view->OffsetTop = 0;
    // Has to be set before PrepareExport, since OnText drops lines that arrive without a record.
    nowDataRec_ = &item;
    memo->PrepareExport();
}

void TRMMainExportFilter::CapturePicture(TRMIEMData& item, TRMView* view)
{
    // The kind is set before the early return: with ExportImages off the item stays in the list as
    // a picture that was given no graphic.
    item.ObjType = TRMExportMode::rmemPicture;
    if (!exportImages_)
        return;
    // The bitmap is the scaled size plus one, rounded.
    const int width = RMRound(view->spWidth() * scaleX_ + 1) - 1;
    const int height = RMRound(view->spHeight() * scaleY_ + 1) - 1;
    platform::TRect outside;
    item.SetGraphic(RMDrawViewToBitmap(*view, width, height, true, FPixelFormat, &outside));
    RMWidenByOutside(item, outside);
}

void TRMMainExportFilter::OnText(platform::TRect&, int x, int y, const QString& text, TRMView*)
{
    if (nowDataRec_ == nullptr || nowDataRec_->Obj == nullptr)
        return;
    auto* memo = dynamic_cast<TRMCustomMemoView*>(nowDataRec_->Obj);
    // A default QSize measures -1 by -1, which marks a line whose extent was not measured. The
    // position and extent are stored unscaled.
    const QSize size = memo != nullptr ? RMTextSize(*memo->Font(), text) : QSize();
    nowDataRec_->TextList().push_back({x, y, text, size.width(), size.height()});
}

void TRMMainExportFilter::SaveGraphic(platform::TBitmap& graphic, TRMEFImageFormat format,
                                      platform::TPicture& picture)
{
    // This changes the caller's own bitmap, not a copy of it.
    graphic.SetPixelFormat(FPixelFormat);
    if (format == TRMEFImageFormat::ifBMP) {
        picture.Assign(&graphic);
        return;
    }
    platform::TJPEGImage jpeg;
    if (format == TRMEFImageFormat::ifJPG)
        jpeg.SetCompressionQuality(jpegQuality_);
    jpeg.SetImage(graphic.ToImage());
    picture.Assign(&jpeg);
}

} // namespace zivurozuzidev
