/*
 * Writes prepared pages as pictures, one file for each selected page, in JPEG, BMP, WMF or EMF.
 * ShowModal settles the options, refuses unusable scales and asks before files are replaced; after
 * that OnBeginDoc restarts the numbering and OnExportPage runs once for each page. OnExportPage
 * works out the pixel size, opens the page's file, and sets ExportStream and the current page
 * before it hands over to the format's SavePage. The raster formats draw through DrawPageBitmap,
 * the metafile formats through SaveMetafilePage, and both rely on that state, so they work only
 * inside OnExportPage.
 */
#include "zivurozuzidev/preview/exports/graphic_export.h"

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphic.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/raster_images.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "platform/widgets/dialogs.h"
#include "zivurozuzidev/core/engine/graphic_drawing.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/preview/exports/graphic_export_forms.h"
#include "zivurozuzidev/preview/exports/main_export_filter.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

// --- the base -------------------------------------------------------------------------

const platform::TClassInfo& TRMGraphicExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMGraphicExport>;
    using F = TRMGraphicExport;
    // The four formats name this info as their parent, so the two scales are declared once, here.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMGraphicExport"), TRMExportFilter::StaticClassInfo(),
        {P::Float("ScaleX", &F::ScaleX, &F::SetScaleX, platform::TypeInfoDouble()),
         P::Float("ScaleY", &F::ScaleY, &F::SetScaleY, platform::TypeInfoDouble())});
    return info;
}

TRMGraphicExport::TRMGraphicExport(platform::TComponent* owner, const QString& extension)
    : TRMExportFilter(owner), fileExtension_(extension)
{
    SetShowDialog(true);
    // OnExportPage opens a stream for each page itself and points ExportStream at it.
    CreateFile = false;
}

// The scaled size of the first page that breaks a limit, or an empty string when every page fits
// or there is no report. All pages of the report are measured, also those the page selection
// leaves out.
QString RMOversizePagePicture(const TRMReport* report, double scaleX, double scaleY)
{
    const TRMEndPages* pages = report != nullptr ? report->EndPages() : nullptr;
    for (int i = 0; pages != nullptr && i < pages->Count(); ++i) {
        const TRMEndPage* page = pages->Pages(i);
        const double width = page->PrinterInfo.ScreenPageWidth * scaleX;
        const double height = page->PrinterInfo.ScreenPageHeight * scaleY;
        // Four bytes are counted for each pixel, whatever format is chosen: a page of 800 × 1100
        // at scale 2 becomes 1600 × 2200 and counts as 14,080,000 bytes. The product is taken in
        // double, so huge scales cannot overflow an integer before the comparison.
        if (width > platform::MaxPictureSidePixels || height > platform::MaxPictureSidePixels ||
            width * height * 4 > double(platform::MaxExportPictureBytes))
            return QStringLiteral("%1 × %2").arg(qint64(std::llround(width))).arg(qint64(std::llround(height)));
    }
    return {};
}

// Gives the message to show, or an empty string when the scales can be used. The rule is the same
// for all formats, metafiles included, although those make no page bitmap.
QString TRMGraphicExport::CheckScales(double scaleX, double scaleY) const
{
    // The finite test is needed beside the sign test: NaN compares false with everything, so "<=
    // 0" alone would let it through.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY) || scaleX <= 0 || scaleY <= 0)
        return QStringLiteral("缩放比例必须是大于 0 的数字。");
    if (const QString size = RMOversizePagePicture(ParentReport(), scaleX, scaleY); !size.isEmpty())
        return QStringLiteral("缩放后的页面图片 %1 像素过大，请减小缩放比例。").arg(size);
    return {};
}

// The files an export would write, in page order. The names must be built just as OnExportPage
// builds them, or ShowModal would ask about other files than the ones written.
QStringList TRMGraphicExport::PageFileNames() const
{
    QStringList names;
    const TRMEndPages* pages = ParentReport() != nullptr ? ParentReport()->EndPages() : nullptr;
    const QString folder = QFileInfo(FileName).absolutePath();
    int number = 0;
    for (int i = 0; pages != nullptr && i < pages->Count(); ++i) {
        // const_cast: the selection's reader is not const.
        TRMPageSelection& selection = const_cast<TRMGraphicExport*>(this)->ExportPageList();
        // An empty selection stands for all pages; the selection counts from 1, the loop from 0.
        if (!selection.IsEmpty() && !selection.Contains(i + 1))
            continue;
        // The number counts exported pages and is not the page's own number: with pages 2 and 5
        // selected, the files are numbered 1 and 2.
        names << QDir(folder).filePath(RMMakePageFileName(FileName, ++number, fileExtension_));
    }
    return names;
}

// Returns 1 to go ahead; a result other than 1 from the options dialog is passed on as it is, and
// a refusal here gives 0. With the dialog switched off the checks below still run.
int TRMGraphicExport::ShowModal()
{
    const int result = ShowDialog() ? ShowOptionsDialog() : 1;
    if (result != 1)
        return result;
    // Checked here and not only in a dialog, since the scales are properties and can be set
    // without one.
    const QString problem = CheckScales(scaleX_, scaleY_);
    if (!problem.isEmpty()) {
        platform::MessageBox(problem, RMLoadStr(47206), platform::MB_OK | platform::MB_ICONERROR);
        return 0;
    }
    const QStringList names = PageFileNames();
    // One question covers all the pages, naming a single file as an example. An answer other than
    // yes ends here, before a file is opened.
    const auto existing = std::count_if(names.begin(), names.end(), [](const QString& n) { return QFileInfo::exists(n); });
    if (existing > 0 &&
        platform::MessageBox(QStringLiteral("已有 %1 个同名的页面文件（如 %2），要替换它们吗？")
                                 .arg(existing)
                                 .arg(QFileInfo(*std::find_if(names.begin(), names.end(),
                                                              [](const QString& n) { return QFileInfo::exists(n); }))
                                          .fileName()),
                             RMLoadStr(47206), platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return 0;
    return 1;
}

void TRMGraphicExport::OnBeginDoc()
{
    // The count of pages written so far; without the reset a second export with the same filter
    // would go on numbering where the first one stopped.
    pageNo_ = 0;
}

void TRMGraphicExport::OnExportPage(TRMEndPage* page)
{
    // The whole-pixel size of this page, which SavePage reads: a width of 800 at scale 1.5 gives
    // 1200. It is worked out anew each time because pages may differ in size.
    pageWidth_ = RMRound(page->PrinterInfo.ScreenPageWidth * scaleX_);
    pageHeight_ = RMRound(page->PrinterInfo.ScreenPageHeight * scaleY_);
    const QString name = QDir(QFileInfo(FileName).absolutePath())
                             .filePath(RMMakePageFileName(FileName, pageNo_ + 1, fileExtension_));
    platform::TSaveFileStream file(name);
    currentPage_ = page;
    ExportStream = &file;
    // Declared after the file, so it runs before the file is destroyed, also when SavePage throws:
    // ExportStream never points at a dead stream.
    const platform::TScopeExit clear([this] {
        ExportStream = nullptr;
        currentPage_ = nullptr;
    });
    SavePage(page);
    // Reached only when SavePage has returned normally. An exception skips both the commit and the
    // count, so a page that failed uses up no number.
    file.Commit();
    ++pageNo_;
}

// Draws nothing without a report, outside OnExportPage, or when the page's background picture is
// missing or empty, so callers need no test of their own.
void TRMGraphicExport::DrawBackPicture(platform::TCanvas& canvas)
{
    const TRMEndPages* pages = ParentReport() != nullptr ? ParentReport()->EndPages() : nullptr;
    if (pages == nullptr || currentPage_ == nullptr)
        return;
    const TRMBkPicture* picture = pages->bkPicture(currentPage_->bkPictureIndex);
    if (picture == nullptr || picture->Picture().Graphic() == nullptr || picture->Picture().Graphic()->Empty())
        return;
    const int left = RMRound(picture->Left * scaleX_);
    const int top = RMRound(picture->Top * scaleY_);
    // Position and size are rounded separately and then added: Left 10 and Width 100 at scale 1.5
    // give the edges 15 and 165.
    const platform::TRect r{left, top, left + RMRound(picture->Width * scaleX_),
                            top + RMRound(picture->Height * scaleY_)};
    RMStretchDrawGraphic(canvas, r, *picture->Picture().Graphic(), false, false, false);
}

// The page as a bitmap of the size OnExportPage set. Drawing comes first and conversion last, so
// the page is drawn before its colours are reduced.
std::unique_ptr<platform::TBitmap> TRMGraphicExport::DrawPageBitmap(TRMEndPage* page, platform::TPixelFormat format,
                                                                    bool monochrome)
{
    auto bitmap = std::make_unique<platform::TBitmap>();
    bitmap->SetSize(pageWidth_, pageHeight_);
    // The size is read back because a bitmap that did not take it would otherwise be drawn on and
    // saved as a wrong picture; the exception leaves OnExportPage before the commit.
    if (bitmap->Width() != pageWidth_ || bitmap->Height() != pageHeight_)
        throw platform::EOutOfMemory(
            QStringLiteral("无法创建 %1 × %2 像素的页面图片").arg(pageWidth_).arg(pageHeight_));
    // The background goes first, so that the page's objects lie over it.
    DrawBackPicture(*bitmap->Canvas());
    page->Draw(ParentReport(), bitmap->Canvas(), platform::TRect{0, 0, pageWidth_, pageHeight_});
    // Monochrome wins over the pixel format, which is then ignored; pfDevice leaves the bitmap as
    // it was drawn.
    if (monochrome)
        bitmap->SetMonochrome(true);
    else if (format != platform::TPixelFormat::pfDevice)
        bitmap->SetPixelFormat(format);
    return bitmap;
}

// --- JPEG -----------------------------------------------------------------------------

const platform::TClassInfo& TRMJPEGExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMJPEGExport>;
    using F = TRMJPEGExport;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMJPEGExport>(
        QStringLiteral("TRMJPEGExport"), TRMGraphicExport::StaticClassInfo(),
        {P::Bool("Grayscale", &F::Grayscale, &F::SetGrayscale).Default(false),
         P::Bool("ProgressiveEncoding", &F::ProgressiveEncoding, &F::SetProgressiveEncoding).Default(true),
         P::Integer("Quality", &F::Quality, &F::SetQuality).Default(100),
         P::Enum("PixelFormat", TypeInfoTPixelFormat(), &F::PixelFormat, &F::SetPixelFormat)
             .Default(int(platform::TPixelFormat::pf24bit))});
    return info;
}

TRMJPEGExport::TRMJPEGExport(platform::TComponent* owner) : TRMGraphicExport(owner, QStringLiteral("jpg"))
{
    RMRegisterExportFilter(this, RMLoadStr(47488), QStringLiteral("*.jpg"));
}

void TRMJPEGExport::SetQuality(int value)
{
    // Values out of range are moved to the nearest end, not refused: 0 becomes 1 and 250 becomes
    // 100.
    quality_ = std::clamp(value, 1, 100);
}

void TRMJPEGExport::SavePage(TRMEndPage* page)
{
    const auto bitmap = DrawPageBitmap(page, pixelFormat_, false);
    platform::TJPEGImage jpeg;
    // Grey is left to the JPEG image; the bitmap is drawn in colour, with monochrome passed as
    // false.
    jpeg.SetGrayscale(grayscale_);
    jpeg.SetProgressiveEncoding(progressive_);
    jpeg.SetCompressionQuality(quality_);
    jpeg.SetImage(bitmap->ToImage());
    jpeg.SaveToStream(*ExportStream);
}

int TRMJPEGExport::ShowOptionsDialog()
{
    TRMJPEGExportForm form(nullptr);
    // The result goes back to ShowModal, which carries on only with 1.
    return form.Execute(*this);
}

// --- BMP ------------------------------------------------------------------------------

const platform::TClassInfo& TRMBMPExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMBMPExport>;
    using F = TRMBMPExport;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMBMPExport>(
        QStringLiteral("TRMBMPExport"), TRMGraphicExport::StaticClassInfo(),
        {P::Bool("Monochrome", &F::Monochrome, &F::SetMonochrome).Default(false),
         P::Enum("PixelFormat", TypeInfoTPixelFormat(), &F::PixelFormat, &F::SetPixelFormat)
             .Default(int(platform::TPixelFormat::pf24bit))});
    return info;
}

TRMBMPExport::TRMBMPExport(platform::TComponent* owner) : TRMGraphicExport(owner, QStringLiteral("bmp"))
{
    RMRegisterExportFilter(this, RMLoadStr(47217), QStringLiteral("*.bmp"));
}

void TRMBMPExport::SavePage(TRMEndPage* page)
{
    // The temporary bitmap lives until the end of the statement, so it outlasts the saving.
    DrawPageBitmap(page, pixelFormat_, monochrome_)->SaveToStream(*ExportStream);
}

int TRMBMPExport::ShowOptionsDialog()
{
    TRMBMPExportForm form(nullptr);
    return form.Execute(*this);
}

// --- metafiles ------------------------------------------------------------------------

namespace {

// The page drawn into a metafile of the page's size; the enhanced one on
// white, the other without a background.
void SaveMetafilePage(TRMGraphicExport& filter, TRMEndPage* page, bool enhanced)
{
    platform::TMetafile metafile;
    metafile.SetEnhanced(enhanced);
    metafile.SetWidth(filter.PageWidth());
    metafile.SetHeight(filter.PageHeight());
    {
        // The inner block ends the canvas's life before SaveToStream, so the drawing is finished
        // when the metafile is written.
        platform::TMetafileCanvas canvas(&metafile, 0);
        if (enhanced) {
            canvas.Brush()->SetColor(platform::clWhite);
            canvas.Brush()->SetStyle(platform::TBrushStyle::bsSolid);
            // Reaches one pixel past the page on the right and at the bottom: a page of 800 × 1100
            // is filled up to 801 and 1101.
            canvas.FillRect(platform::TRect{0, 0, filter.PageWidth() + 1, filter.PageHeight() + 1});
            filter.DrawBackPicture(canvas);
        }
        page->Draw(filter.ParentReport(), &canvas, platform::TRect{0, 0, filter.PageWidth(), filter.PageHeight()});
    }
    metafile.SaveToStream(*filter.ExportStream);
}

} // namespace

const platform::TClassInfo& TRMWMFExport::StaticClassInfo()
{
    // No properties of its own: only the inherited scales apply.
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMWMFExport>(
        QStringLiteral("TRMWMFExport"), TRMGraphicExport::StaticClassInfo(), {});
    return info;
}

TRMWMFExport::TRMWMFExport(platform::TComponent* owner) : TRMGraphicExport(owner, QStringLiteral("wmf"))
{
    RMRegisterExportFilter(this, RMLoadStr(47485), QStringLiteral("*.wmf"));
}

void TRMWMFExport::SavePage(TRMEndPage* page)
{
    SaveMetafilePage(*this, page, false);
}

int TRMWMFExport::ShowOptionsDialog()
{
    TRMWMFExportForm form(nullptr);
    return form.Execute(*this);
}

const platform::TClassInfo& TRMEMFExport::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMEMFExport>(
        QStringLiteral("TRMEMFExport"), TRMGraphicExport::StaticClassInfo(), {});
    return info;
}

TRMEMFExport::TRMEMFExport(platform::TComponent* owner) : TRMGraphicExport(owner, QStringLiteral("emf"))
{
    // The mask registered here and the extension given to the base are separate strings; page
    // files take their names from the latter, so the two have to be changed together.
    RMRegisterExportFilter(this, RMLoadStr(47486), QStringLiteral("*.emf"));
}

void TRMEMFExport::SavePage(TRMEndPage* page)
{
    SaveMetafilePage(*this, page, true);
}

int TRMEMFExport::ShowOptionsDialog()
{
    TRMEMFExportForm form(nullptr);
    return form.Execute(*this);
}

} // namespace zivurozuzidev
