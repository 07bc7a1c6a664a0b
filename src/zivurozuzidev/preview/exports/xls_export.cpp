/*
 * Exports prepared pages to an Excel workbook. OnBeginDoc sets up an empty grid and workbook,
 * OnBeginPage counts the page, and OnExportPage files the page's objects in the grid. When enough
 * pages are collected, or the next one would not fit, WriteSheet turns the grid into a sheet and
 * empties it. The file is written only in AfterExport, which OnBeginDoc hooks into the
 * after-export event and which first writes the pages still waiting. The grid, the workbook and
 * the page count are shared by all these steps, so their order matters.
 */
#include "zivurozuzidev/preview/exports/xls_export.h"

#include "platform/graphics/graphic.h"
#include "platform/office/biff8_writer.h"
#include "platform/runtime/formatting.h"
#include "platform/runtime/process.h"
#include "platform/runtime/scope_guards.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/engine/prepared_pages.h"
#include "zivurozuzidev/core/engine/progress_form.h"
#include "zivurozuzidev/core/model/class_registries.h"
#include "zivurozuzidev/core/model/pages.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/simple_objects.h"
#include "zivurozuzidev/core/model/text_helpers.h"
#include "zivurozuzidev/core/scripting/script_model_bindings.h"
#include "zivurozuzidev/preview/exports/main_export_filter.h"
#include "zivurozuzidev/preview/exports/xls_export_form.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace zivurozuzidev {

namespace {

using platform::TwawXLSBorderType;
using platform::TwawXLSLineStyleType;

// The format's limits: rows and columns of one sheet.
constexpr int kSheetRows = 65536;
// The last column is number 255, counted from 0; WriteSheet cuts wider grids off and reports it.
constexpr int kSheetColumns = 256;

// Inches to the hundredth from page pixels.
double HundredthsOfInches(int pixels)
{
    // At 96 pixels per inch, 100 pixels are 104.17 hundredths, rounded to 104, which gives 1.04.
    return RMRound(pixels / 96.0 * 100) / 100.0;
}

TwawXLSLineStyleType LineStyleOf(platform::TPenStyle style)
{
    switch (style) {
    case platform::TPenStyle::psSolid:
        return TwawXLSLineStyleType::wawlsThin;
    case platform::TPenStyle::psDash:
        return TwawXLSLineStyleType::wawlsDashed;
    case platform::TPenStyle::psDot:
        return TwawXLSLineStyleType::wawlsDotted;
    case platform::TPenStyle::psDashDot:
        return TwawXLSLineStyleType::wawlsDashDot;
    case platform::TPenStyle::psDashDotDot:
        return TwawXLSLineStyleType::wawlsDashDotDot;
    // A pen style with no counterpart here draws no border.
    default:
        return TwawXLSLineStyleType::wawlsNone;
    }
}

platform::TwawXLSHorizontalAlignmentType HorizontalOf(TRMHAlign align)
{
    using H = platform::TwawXLSHorizontalAlignmentType;
    switch (align) {
    case TRMHAlign::rmhLeft:
        return H::wawxlHAlignLeft;
    case TRMHAlign::rmhCenter:
        return H::wawxlHAlignCenter;
    case TRMHAlign::rmhRight:
        return H::wawxlHAlignRight;
    case TRMHAlign::rmhEuqal:
        return H::wawxlHAlignJustify;
    }
    return H::wawxlHAlignGeneral;
}

platform::TwawXLSVerticalAlignmentType VerticalOf(TRMVAlign align)
{
    using V = platform::TwawXLSVerticalAlignmentType;
    switch (align) {
    case TRMVAlign::rmvTop:
        return V::wawxlVAlignTop;
    case TRMVAlign::rmvCenter:
        return V::wawxlVAlignCenter;
    case TRMVAlign::rmvBottom:
        return V::wawxlVAlignBottom;
    }
    return V::wawxlVAlignJustify;
}

// A number as the platform's settings write it: the settings' decimal
// separator only, so "12,5" stays a text where the separator is ".".
bool NumberText(const QString& text, double& value)
{
    // The separator is read on each call, so a changed setting applies to the next cell. A text
    // with grouping such as "1,234.5" is refused as well where the separator is ".".
    const QChar separator = platform::FormatSettings().DecimalSeparator;
    for (const QChar c : text)
        if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && c != separator)
            return false;
    return platform::TryStrToFloat(text, value);
}

} // namespace

// The routine ExportTo runs after a completed export: the filter's own, then
// whatever the user had assigned.
struct TRMXLSExport::TAfterExport {
    // Not owned; the filter keeps this object in its own event, so the pointer refers to the
    // object that holds it.
    TRMXLSExport* filter;
    TRMAfterExportEvent chained;
    void operator()(const QString& fileName) const
    {
        // The filter goes first, so that a written file is already in place when the user's
        // handler gets its name. The handler is also called when a stop kept the file from being
        // written, but not when AfterExport throws.
        filter->AfterExport(fileName);
        if (chained)
            chained(fileName);
    }
};

const platform::TClassInfo& TRMXLSExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMXLSExport>;
    using F = TRMXLSExport;
    static const platform::TClassInfo info = platform::TClassInfo::Component<TRMXLSExport>(
        QStringLiteral("TRMXLSExport"), TRMExportFilter::StaticClassInfo(),
        {P::Bool("ShowAfterExport", &F::ShowAfterExport, &F::SetShowAfterExport).Default(true),
         P::Integer("ExportPrecision", &F::ExportPrecision, &F::SetExportPrecision).Default(1),
         P::Integer("PagesOfSheet", &F::PagesOfSheet, &F::SetPagesOfSheet).Default(1),
         P::Bool("ExportImages", &F::ExportImages, &F::SetExportImages).Default(true),
         P::Bool("ExportFrames", &F::ExportFrames, &F::SetExportFrames).Default(true),
         P::Enum("ExportImageFormat", TypeInfoTRMEFImageFormat(), &F::ExportImageFormat, &F::SetExportImageFormat)
             .Default(int(TRMEFImageFormat::ifBMP)),
         P::Integer("JPEGQuality", &F::JPEGQuality, &F::SetJPEGQuality).Default(100),
         P::Enum("PixelFormat", TypeInfoTPixelFormat(), &F::PixelFormat, &F::SetPixelFormat)
             .Default(int(platform::TPixelFormat::pf24bit)),
         P::Float("ScaleX", &F::ScaleX, &F::SetScaleX, platform::TypeInfoDouble()),
         P::Float("ScaleY", &F::ScaleY, &F::SetScaleY, platform::TypeInfoDouble()),
         P::Bool("CompressFile", &F::CompressFile, &F::SetCompressFile).Default(false),
         P::Bool("ExportHighQualityPicture", &F::ExportHighQualityPicture, &F::SetExportHighQualityPicture)
             .Default(false)});
    return info;
}

TRMXLSExport::TRMXLSExport(platform::TComponent* owner) : TRMExportFilter(owner)
{
    SetShowDialog(true);
    // AfterExport opens the output file itself, once the workbook is complete.
    CreateFile = false;
    isXLSExport_ = true;
    RMRegisterExportFilter(this, RMLoadStr(47219) + QStringLiteral(" (*.xls)"), QStringLiteral("*.xls"));
}

TRMXLSExport::~TRMXLSExport() = default;

void TRMXLSExport::SetPagesOfSheet(int value)
{
    // A value of 0 or less becomes 1, which means one sheet per page.
    pagesOfSheet_ = std::clamp(value, 1, 32767);
}

void TRMXLSExport::SetJPEGQuality(int value)
{
    jpegQuality_ = std::clamp(value, 1, 100);
}

int TRMXLSExport::ShowModal()
{
    // Cleared before the dialog test, so entries from an earlier run are gone in both cases. With
    // ShowDialog off the options stay as they are and the answer is 1.
    ExportPageList().Clear();
    if (!ShowDialog())
        return 1;
    TRMXLSExportForm form(nullptr);
    return form.Execute(*this);
}

bool TRMXLSExport::Stopped() const
{
    // Without a parent report there is nothing that could signal a stop, so the export runs
    // through.
    return ParentReport() != nullptr && ParentReport()->Terminated();
}

void TRMXLSExport::OnBeginDoc()
{
    TRMExportFilter::OnBeginDoc();
    if (!matrixList_)
        matrixList_ = std::make_unique<TRMIEMList>(this);
    // The grid object is reused if an earlier export left one behind, so it is emptied before it
    // gets the current options; both must happen before the first object is added.
    matrixList_->Clear(true);
    matrixList_->FExportPrecision = exportPrecision_;
    matrixList_->FExportImage = exportImages_;
    matrixList_->FExportHighQualityPicture = exportHighQualityPicture_;
    // A stop left over from an earlier run would otherwise end the loops of WriteSheet at once and
    // keep AfterExport from saving.
    if (ParentReport() != nullptr)
        ParentReport()->SetTerminated(false);
    totalPage_ = 0;
    sheetCount_ = 1;
    // Ours runs first, then the user's; a handler ours already wraps stays
    // the one chained.
    TRMAfterExportEvent chained = OnAfterExport;
    // The event still holds our wrapper from the previous export. Taking its inner handler keeps
    // wrappers from nesting, which would run AfterExport and the user's handler through ever more
    // layers. The copy must be made before the event is overwritten, as own points into it.
    if (const auto* own = OnAfterExport.target<TAfterExport>())
        chained = own->chained;
    OnAfterExport = TAfterExport{this, chained};
    workBook_ = std::make_unique<platform::TwawXLSWorkbook>();
}

void TRMXLSExport::OnBeginPage()
{
    // Counts the pages on the current sheet, not in the document; OnExportPage relies on it having
    // been raised for its page.
    ++totalPage_;
}

void TRMXLSExport::OnExportPage(TRMEndPage* page)
{
    for (int i = 0; i < 4; ++i)
        margins_[i] = page->spMargin(i);
    landscape_ = page->PageOrientation != rmpoPortrait;
    pageSize_ = page->PageSize;
    TRMReportPage* objects = page->Page();
    std::vector<TRMReportView*> views;
    QSet<int> rowEdges;
    for (int i = 0; objects != nullptr && i < objects->Count(); ++i) {
        auto* view = dynamic_cast<TRMReportView*>(static_cast<TRMView*>(objects->Objects(i)));
        // Bands and subreports are left out; only the objects that can fill cells go into the
        // grid.
        if (view == nullptr || view->IsBand() || dynamic_cast<TRMSubReportView*>(view) != nullptr)
            continue;
        views.push_back(view);
        // Distinct edges estimate the rows this page adds: views from 10 to 30 and from 30 to 50
        // give 10, 30 and 50, so 3.
        rowEdges.insert(view->spTop());
        rowEdges.insert(view->spBottom());
    }
    // A sheet that would pass the format's rows goes out before this page,
    // which starts the next sheet.
    if (totalPage_ > 1 && matrixList_->RowCount() + rowEdges.size() > kSheetRows) {
        WriteSheet();
        // The page at hand is now the first of the new sheet.
        totalPage_ = 1;
    }
    for (TRMReportView* view : views)
        matrixList_->AddObject(view);
    // With three pages to a sheet, pages 1 and 2 only end a page in the grid; page 3 resets the
    // count and writes the sheet. Of seven pages the last stays in the grid with a count of 1, and
    // AfterExport writes it.
    if (totalPage_ < pagesOfSheet_) {
        matrixList_->EndPage();
    } else {
        totalPage_ = 0;
        WriteSheet();
    }
}

void TRMXLSExport::StartProgress(int count, const QString& caption)
{
    SetProgress(count, caption);
    // An invalid timer makes the next StepProgress show at once instead of waiting out the
    // previous loop's interval.
    pumped_.invalidate();
}

void TRMXLSExport::StepProgress(int done)
{
    // The first step of a loop is shown, later ones at most every 10 ms.
    if (pumped_.isValid() && pumped_.elapsed() < 10)
        return;
    if (TRMProgressForm* form = RMActiveProgressForm())
        form->ProgressBar1->SetPosition(done);
    // Handling messages also lets a stop request come in while a loop runs; the loops ask Stopped
    // for it. The timer starts afterwards, so time spent in the messages does not count towards
    // the 10 ms.
    platform::ProcessMessages();
    pumped_.start();
}

void TRMXLSExport::WriteSheet()
{
    TRMIEMList& grid = *matrixList_;
    // The grid must be prepared before its rows, columns and cells are read below.
    grid.Prepare();
    platform::TwawXLSWorksheet& sheet = workBook_->AddSheet();
    platform::TwawXLSPageSetup& setup = sheet.PageSetup;
    if (pageSize_ < 66) {
        // The page's size number is used directly as the paper type; numbers from 66 up leave the
        // paper and the fitting to one page at their defaults.
        setup.PaperSize = platform::TwawXLSPaperSizeType(pageSize_);
        setup.FitToPagesWide = 1;
        setup.FitToPagesTall = 1;
    }
    if (landscape_)
        setup.Orientation = platform::TwawXLSOrientationType::wawxlLandscape;
    // The spreadsheet adds its own edge of 0.18 inch; a margin never goes
    // below nothing.
    const auto margin = [](int pixels) { return std::max(0.0, HundredthsOfInches(pixels) - 0.18); };
    // A margin of 96 pixels gives 1.00 - 0.18 = 0.82 inch; one of 10 pixels gives 0.10 - 0.18 and
    // so becomes 0.
    setup.LeftMargin = margin(margins_[0]);
    setup.TopMargin = margin(margins_[1]);
    setup.RightMargin = margin(margins_[2]);
    setup.BottomMargin = margin(margins_[3]);
    setup.HeaderMargin = 0;
    setup.FooterMargin = 0;
    // The number runs on through the document and starts at 1 again in OnBeginDoc, so titles do
    // not repeat within a workbook.
    sheet.SetTitle(QStringLiteral("Sheet%1").arg(sheetCount_++));

    // The loops below use these limited counts, so no row or column index passes what the format
    // can hold.
    const int rowCount = std::min(grid.RowCount(), kSheetRows);
    const int colCount = std::min(grid.ColCount(), kSheetColumns);
    if (grid.ColCount() > kSheetColumns && ParentReport() != nullptr)
        ParentReport()->AddLoadError(QStringLiteral("工作表 %1 有 %2 列，超出 %3 列的部分未导出")
                                         .arg(sheet.Title())
                                         .arg(grid.ColCount())
                                         .arg(kSheetColumns));
    StartProgress(rowCount * colCount, QStringLiteral("Exporting Row Height"));
    int pageBreak = 0;
    for (int r = 0; r < rowCount && !Stopped(); ++r) {
        sheet.GetRow(r).SetInchHeight(HundredthsOfInches(grid.GetRowHeight(r)));
        if (grid.GetCellRowPos(r) >= grid.GetPageBreak(pageBreak)) {
            sheet.AddPageBreakAfterRow(r + 1);
            ++pageBreak;
        }
        StepProgress(r);
    }
    StartProgress(rowCount * colCount, QStringLiteral("Exporting Column Width"));
    for (int c = 0; c < colCount && !Stopped(); ++c) {
        // Divided by 104 and not by 100, so columns come out a little narrower: 96 pixels give 100
        // / 104, about 0.96 inch.
        sheet.GetCol(c).SetInchWidth(RMRound(grid.GetColWidth(c) / 96.0 * 100) / 104.0);
        StepProgress(c);
    }
    StartProgress(rowCount * colCount, QStringLiteral("Exporting Cells"));
    for (int r = 0; r < rowCount && !Stopped(); ++r) {
        for (int c = 0; c < colCount; ++c) {
            TRMIEMData* item = grid.GetCell(c, r);
            // An object covering several cells is met in each of them. The counter lets only the
            // first meeting, its top left cell, write the whole range; an empty cell has no item.
            if (item == nullptr || item->FCounter != 0)
                continue;
            item->FCounter = 1;
            if (item->ObjType == TRMExportMode::rmemPicture) {
                // A picture is marked as done above even when images are off, so its other cells
                // are skipped quickly too.
                if (exportImages_)
                    WritePicture(sheet, *item);
            } else {
                WriteTextRange(sheet, *item);
            }
        }
        // Progress is counted in cells here: after row 2 of a grid with 5 columns it stands at 10.
        // A stop takes effect between rows, not within one.
        StepProgress(r * colCount);
    }
    // Reached after a stop as well, so the next sheet does not start with this one's objects.
    grid.Clear(false);
}

void TRMXLSExport::WriteTextRange(platform::TwawXLSWorksheet& sheet, TRMIEMData& item)
{
    // The grid counts from 1 and the sheet from 0, with both ends included: grid columns 1 to 2
    // become 0 to 1.
    platform::TwawXLSRange& range =
        sheet.GetRangeSp(item.FStartCol - 1, item.FStartRow - 1, item.FEndCol - 1, item.FEndRow - 1);
    QString text = item.HasMemo() ? item.Memo().Text() : QString();
    // The justify mark only serves drawing and must not appear in a cell. After it, a single
    // closing line break is cut off, so it does not force wrapping below; a second one would
    // remain.
    text.remove(RMJustifyMark);
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    const TRMIEMCellStyle* style = matrixList_->GetCellStyle(&item);
    double number = 0;
    // An empty text is written as one blank, so the range has a value and still gets its style
    // below.
    if (text.isEmpty()) {
        range.SetValue(platform::Variant(QStringLiteral(" ")));
        range.WrapText = false;
    } else if ((item.FExportAsNum || (style != nullptr && style->FDisplayFormat.FormatIndex1 == 1)) &&
               NumberText(text, number)) {
        // Both conditions are needed: the object must ask for a number and its text must be one.
        // "12 pcs" in a numeric object is therefore written as text.
        range.SetValue(platform::Variant(number));
    } else {
        // A text stays a text, also one that starts with "=".
        range.SetValue(platform::Variant(text));
        range.WrapText = text.contains(QLatin1Char('\n')) || item.FWrapText;
    }
    // Without a style the value stays in the sheet's default look.
    if (style == nullptr)
        return;
    range.Font.Assign(&style->FFont);
    if (exportFrames_) {
        const std::pair<const TRMFrameLine*, TwawXLSBorderType> sides[] = {
            {&style->FLeftFrame, TwawXLSBorderType::wawxlEdgeLeft},
            {&style->FTopFrame, TwawXLSBorderType::wawxlEdgeTop},
            {&style->FRightFrame, TwawXLSBorderType::wawxlEdgeRight},
            {&style->FBottomFrame, TwawXLSBorderType::wawxlEdgeBottom},
        };
        // Each side is set on its own, so a cell can have any mix of borders; the style carries
        // the dash pattern and the weight stays thin.
        for (const auto& [line, side] : sides)
            if (line->Visible())
                range.Borders.SetAttributes(platform::BorderBit(side), line->Color(), LineStyleOf(line->Style()),
                                            platform::TwawXLSWeightType::wawxlThin);
    }
    // White and no colour leave the cell unfilled, which keeps the sheet's grid lines visible
    // there.
    if (style->FFillColor != platform::clNone && style->FFillColor != platform::clWhite) {
        range.FillPattern = platform::TwawXLSFillPattern::wawfpSolid;
        // In a solid pattern the foreground colour is the one that fills the cell.
        range.ForegroundFillPatternColor = style->FFillColor;
        range.BackgroundFillPatternColor = platform::clWhite;
    }
    range.VerticalAlignment = VerticalOf(style->FVAlign);
    range.HorizontalAlignment = HorizontalOf(style->FHAlign);
}

void TRMXLSExport::WritePicture(platform::TwawXLSWorksheet& sheet, TRMIEMData& item)
{
    // An object without an image leaves its cells empty instead of adding an empty picture.
    if (!item.HasGraphic() || item.Graphic()->Empty())
        return;
    // The end is passed without subtracting 1, so counted from 0 it names the cell just past the
    // picture: grid columns 1 to 2 become 0 to 2.
    sheet.AddImage(item.FStartCol - 1, item.FStartRow - 1, item.FEndCol, item.FEndRow,
                   platform::TwawPicture::FromGraphic(*item.Graphic()));
}

void TRMXLSExport::AfterExport(const QString& fileName)
{
    // The grid and the workbook go whatever happens.
    const platform::TScopeExit release([this] {
        // Runs on each way out, including an exception while saving.
        matrixList_.reset();
        workBook_.reset();
    });
    // Without a preceding OnBeginDoc there is nothing to save, and the file is left alone.
    if (!matrixList_ || !workBook_)
        return;
    // Pages are waiting when the document ended before a sheet was full; a count of 0 means the
    // last page has already gone out.
    if (totalPage_ > 0)
        WriteSheet();
    // A stop while the last sheet was written leaves the old file.
    if (Stopped())
        return;
    platform::TSaveFileStream file(fileName);
    platform::TwawExcelWriter().SaveToStream(*workBook_, file);
    // Comes after the writer has finished, so an exception in SaveToStream skips it.
    file.Commit();
    if (showAfterExport_)
        RMShellExecute(QStringLiteral("open"), fileName, QString(), QString());
}

} // namespace zivurozuzidev
