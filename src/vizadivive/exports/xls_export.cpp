/*
 * Collects a report's pages into one cell matrix and turns that matrix into an in-memory
 * spreadsheet, which is then written to the export's target. Start opens the target and makes the
 * matrix, the page and object calls fill it, and Finish does the rest: it prepares the matrix,
 * fills the sheet by the fast or the standard procedure, drops the matrix and saves. Both
 * procedures share the steps for columns, styles, objects, values and pictures, and differ mainly
 * in how row heights, number formats and values reach the sheet. A cancel noted in any progress
 * step stays set, so the later stages stop at their first check and nothing is saved. The dialog
 * at the end copies the filter's options to check boxes and back.
 */
#include "vizadivive/exports/xls_export.h"

#include "platform/runtime/down_cast.h"
#include "platform/graphics/bitmap.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/process.h"
#include "vizadivive/engine/progress.h"
#include "vizadivive/exports/export_filter_support.h"
#include "vizadivive/exports/export_matrix.h"
#include "vizadivive/exports/xls_automation.h"
#include "vizadivive/model/components/memo_view.h"
#include "vizadivive/model/components/report.h"
#include "vizadivive/model/texts/resources.h"
#include "vizadivive/model/components/views.h"

#include <QCheckBox>
#include <QGroupBox>
#include <algorithm>
#include <cmath>
#include <map>

namespace vizadivive {

namespace {

// The binary format's last column is IV, the 256th. Objects that reach past it are cut and the
// columns behind it are named in a note.
constexpr int kMaxSheetColumns = 256;
// The most characters one spreadsheet cell can hold.
constexpr int kMaxCellText = 32767;
// Applies only with TruncateLongTexts. As it is below kMaxCellText, a text cut to it is never
// counted as too long.
constexpr int kTruncatedText = 900;

QString Res(const char* key)
{
    return frxResources().Get(QString::fromLatin1(key));
}

// Left and every value without a case of its own give xlLeft.
int HorizontalConstant(TfrxHAlign align)
{
    switch (align) {
    case TfrxHAlign::haRight: return xlRight;
    case TfrxHAlign::haCenter: return xlCenter;
    case TfrxHAlign::haBlock: return xlJustify;
    default: return xlLeft;
    }
}

// Top and every value without a case of its own give xlTop.
int VerticalConstant(TfrxVAlign align)
{
    switch (align) {
    case TfrxVAlign::vaBottom: return xlBottom;
    case TfrxVAlign::vaCenter: return xlCenter;
    default: return xlTop;
    }
}

} // namespace

const platform::TClassInfo& TfrxXLSExport::StaticClassInfo()
{
    using P = platform::TPropBuilder<TfrxXLSExport>;
    using F = TfrxXLSExport;
// The published name is the member's own name turned into text, so renaming a member renames the
// property as well.
#define XLS_BOOL(name, value)                                                                                          \
    P::Bool(                                                                                                           \
        #name, [](const F& f) { return f.name; }, [](F& f, bool v) { f.name = v; })                                    \
        .Default(value)
    // Built once, on the first call, and shared by all filters of this class. The accessors
    // capture nothing and work on the object handed to them.
    static const platform::TClassInfo info =
        platform::TClassInfo::Plain(QStringLiteral("TfrxXLSExport"), TfrxCustomExportFilter::StaticClassInfo(),
                                    {
                                        XLS_BOOL(ExportStyles, true),
                                        XLS_BOOL(ExportPictures, true),
                                        XLS_BOOL(MergeCells, true),
                                        XLS_BOOL(OpenExcelAfterExport, false),
                                        XLS_BOOL(Wysiwyg, true),
                                        XLS_BOOL(AsText, false),
                                        XLS_BOOL(Background, true),
                                        XLS_BOOL(FastExport, true),
                                        XLS_BOOL(PageBreaks, true),
                                        XLS_BOOL(EmptyLines, true),
                                        XLS_BOOL(ExportEMF, true),
                                        XLS_BOOL(TruncateLongTexts, true),
                                        XLS_BOOL(GridLines, true),
                                        XLS_BOOL(SuppressPageHeadersFooters, false),
                                    });
#undef XLS_BOOL
    return info;
}

TfrxXLSExport::TfrxXLSExport(platform::TComponent* owner) : TfrxCustomExportFilter(owner)
{
    SetDefaults();
}

TfrxXLSExport::TfrxXLSExport(Unregistered tag) : TfrxCustomExportFilter(tag)
{
    SetDefaults();
}

std::unique_ptr<TfrxXLSExport> TfrxXLSExport::CreateNoRegister()
{
    return std::unique_ptr<TfrxXLSExport>(new TfrxXLSExport(Unregistered{}));
}

TfrxXLSExport::~TfrxXLSExport() = default;

// Both constructors come through here, so a filter made with the tag has the same description and
// extension as any other.
void TfrxXLSExport::SetDefaults()
{
    FilterDesc = Res("8009");
    DefaultExt = Res("8010");
}

QString TfrxXLSExport::GetDescription() const
{
    return Res("XlsOLEexport");
}

int TfrxXLSExport::ShowModal()
{
    TfrxXLSExportDialog dialog(*this);
    return dialog.Execute();
}

// Returns false before any state is touched when the target does not open. Otherwise it resets
// what an earlier run of the same filter left behind and makes a new matrix from the current
// options, so options changed after this call no longer reach the matrix.
bool TfrxXLSExport::Start()
{
    if (!target_.Open(*this, true))
        return false;
    // The sheet is built whole in memory: free pages the allocator still
    // holds from earlier work, scattered among pages in use, go back to the
    // system first instead of staying resident beneath the sheet.
    platform::GiveBackFreedHeapPages();
    const auto* report = dynamic_cast<const TfrxReport*>(Report);
    FFirstPage = true;
    // Must start at zero with each new sheet: PastePicture uses the count as the index of the
    // picture it has just pasted.
    pictureCount_ = 0;
    longTexts_ = 0;
    // The format string and its translation are one cached pair and are cleared together;
    // CellValue compares the first to decide whether the second still holds.
    lastFormatStr_.clear();
    lastNumberFormat_.clear();
    cancelled_ = false;
    FMatrix = frxNewExportMatrix(*this);
    FMatrix->DotMatrix = report != nullptr && report->DotMatrixReport();
    FMatrix->ShowProgress = ShowProgress;
    // 409 points, the sheet's tallest row.
    FMatrix->MaxCellHeight = 537.835;
    FMatrix->BackgroundImage = false;
    // The background is taken only when empty lines are kept too.
    FMatrix->Background = Background && EmptyLines;
    FMatrix->RichText = !ExportEMF;
    FMatrix->PlainRich = !ExportEMF;
    // ExportObject also uses this value as the top of the page, so the two stay in step.
    FMatrix->Inaccuracy = Wysiwyg ? 0.5 : 5;
    FMatrix->RotatedAsImage = false;
    FMatrix->DeleteHTMLTags = true;
    FMatrix->Printable = ExportNotPrintable;
    FMatrix->EmptyLines = EmptyLines;
    FMatrix->EMFPictures = ExportEMF;
    // The sheet takes every page's objects into one matrix.
    FMatrix->CompactTexts = true;
    return true;
}

// The sheet has a single page setup, so only the first page sets margins and orientation. The
// values wait in fields until a fill procedure passes them to SetPageMargin.
void TfrxXLSExport::StartPage(TfrxComponent* page, int)
{
    if (!FFirstPage)
        return;
    if (auto* reportPage = dynamic_cast<TfrxReportPage*>(page)) {
        FPageLeft = reportPage->LeftMargin() * 2.6;
        FPageTop = reportPage->TopMargin() * 2.6;
        FPageBottom = reportPage->BottomMargin() * 2.6;
        FPageRight = reportPage->RightMargin() * 2.6;
        FPageOrientation = reportPage->Orientation();
    }
    FFirstPage = false;
}

// Memos go into the matrix whatever the options say; any other view needs ExportPictures. Objects
// that are no views, and views without the export flag, are left out.
void TfrxXLSExport::ExportObject(TfrxComponent* obj)
{
    // Objects are measured from the page's top edge.
    if (TfrxComponent* page = obj->Page(); page != nullptr && obj->Parent() != nullptr)
        page->SetTop(FMatrix->Inaccuracy);
    if (obj->Name() == QLatin1String("_pagebackground"))
        return;
    auto* view = platform::DownCast<TfrxView>(obj);
    if (view == nullptr || (view->Visibility() & vsExport) == 0)
        return;
    if (platform::DownCast<TfrxCustomMemoView>(view) != nullptr || ExportPictures) {
        TfrxExportFailGuard guard(target_);
        FMatrix->AddObject(view);
    }
}

// A page that is no report page adds nothing to the matrix.
void TfrxXLSExport::FinishPage(TfrxComponent* page, int index)
{
    auto* p = dynamic_cast<TfrxReportPage*>(page);
    if (p == nullptr)
        return;
    FMatrix->AddPage(p->Orientation(), p->Width(), p->Height(), p->LeftMargin(), p->TopMargin(), p->RightMargin(),
                     p->BottomMargin(), p->MirrorMargins(), index);
}

void TfrxXLSExport::AddNote(const QString& note)
{
    frxAddExportNote(*this, note);
}

// The order matters: the matrix is prepared before its sizes are read, the sheet is complete
// before the matrix goes, and the notes on cut texts follow the fill that counts them. An
// exception at any stage fails the target and goes on to the caller.
void TfrxXLSExport::Finish()
{
    try {
        FExcel = std::make_unique<TfrxExcel>();
        FExcel->OpenExcel();
        FExcel->WorkBook->DisplayGridlines = GridLines;
        FMatrix->Prepare();

        // Where each report page begins on the sheet, so that a sheet too
        // long for the file format is continued from a page's first row.
        std::vector<int>& starts = FExcel->WorkSheet->PageStarts;
        // Rows and pages advance together, with at most one page start per row. With a page break
        // at 1000 and edges 0, 400, 1000, 1400, position 2 is the first to reach it, so sheet row
        // 3 is noted. Unlike PageBreakTest this runs whatever PageBreaks says, as SaveAs needs the
        // rows to split a long sheet.
        for (int i = 1, page = 0; i < FMatrix->Height() && page < FMatrix->PagesCount(); ++i)
            if (FMatrix->GetCellYPos(i) >= FMatrix->GetPageBreak(page)) {
                starts.push_back(i + 1);
                ++page;
            }
        // The matrix counts edges, one more than the columns between them. A Width of 301 means
        // 300 columns, and the note then names columns 257 to 300.
        if (FMatrix->Width() - 1 > kMaxSheetColumns)
            AddNote(QStringLiteral("电子表格只能容纳 %1 列:第 %2 列到第 %3 列未导出")
                        .arg(kMaxSheetColumns)
                        .arg(kMaxSheetColumns + 1)
                        .arg(FMatrix->Width() - 1));

        // Either procedure can go over a matrix only once, as WalkObjects marks its objects and
        // releases them.
        if (FastExport)
            FillSheetFast();
        else
            FillSheetStandard();
        FProgress.reset();
        // CellValueText counts during the fill, so the number is complete only here.
        if (longTexts_ > 0)
            AddNote(QStringLiteral("%1 个单元格的文字超过 %2 个字符,超出部分未导出").arg(longTexts_).arg(kMaxCellText));

        // The sheet holds all the matrix gave it: the matrix goes before the
        // file is made, so the two are not held at once.
        FMatrix.reset();
        platform::GiveBackFreedHeapPages();
        FExcel->SetRange(1, 1, 1, 1);
        FExcel->Range.Select();
        if (OpenExcelAfterExport)
            FExcel->SetVisible(true);
        // A cancelled export fails the target instead of saving a partly filled sheet. A target
        // that is not open gets nothing.
        if (cancelled_ || frxExportTerminated(*this)) {
            target_.Fail();
        } else if (target_.IsOpen()) {
            // Saving moves the cells out of the worksheet, so nothing may read them from here on.
            FExcel->WorkBook->SaveAs(target_.Stream(), xlWorkbookNormal);
        }
        FExcel->Excel->DisplayAlerts = true;
        FExcel->Excel->ScreenUpdating = true;
        // Quit destroys the workbook. The wrapper's WorkBook, WorkSheet and Range still point into
        // it and must not be used before FExcel itself is reset.
        FExcel->Excel->Quit();
    } catch (...) {
        // Nothing of a failed export replaces the old file.
        FProgress.reset();
        FMatrix.reset();
        FExcel.reset();
        // Fail comes before Close, so that Close meets a target already marked as failed.
        target_.Fail();
        target_.Close();
        throw;
    }
    FMatrix.reset();
    FExcel.reset();
    // The sheet, the writer's cells and the file's bytes are gone; the
    // allocator gives their pages back rather than keeping them for later.
    platform::GiveBackFreedHeapPages();
    // The file is opened only after Close has reported success, and not when the export goes to a
    // Stream.
    const bool written = target_.Close();
    if (written && OpenExcelAfterExport && Stream == nullptr)
        frxOpenExportedFile(FileName);
}

// Starts a stage of the progress display, reusing the window of an earlier stage, and returns the
// check that the stage's loop calls once per step. Each call ticks and then asks for a cancel.
// cancelled_ is only ever set by it, not cleared, so one cancel ends this stage and all later
// ones. Without a window the check just returns cancelled_. It holds this and must not outlive the
// filter.
std::function<bool()> TfrxXLSExport::ProgressStep(const QString& message, int maxValue)
{
    if (ShowProgress && !FProgress) {
        FProgress = std::make_unique<TfrxProgress>();
        // A stage may have no steps, such as a report without styles; the maximum is then 1, not
        // 0.
        FProgress->Execute(std::max(maxValue, 1), message, true, true);
    } else if (FProgress) {
        FProgress->Execute(std::max(maxValue, 1), message, true, true);
    }
    return [this] {
        if (FProgress) {
            FProgress->Tick();
            if (FProgress->Terminated())
                cancelled_ = true;
        }
        return cancelled_;
    };
}

// To be called with rising i and the same counter, which holds the number of page breaks already
// passed. A call sets one break at most, so the caller must not skip rows.
void TfrxXLSExport::PageBreakTest(int i, int& counter)
{
    if (!PageBreaks || counter >= FMatrix->PagesCount())
        return;
    if (FMatrix->GetCellYPos(i) >= FMatrix->GetPageBreak(counter)) {
        // Row position i is the first row of the next page; it is sheet row i + 1.
        FExcel->WorkSheet->SetRowPageBreak(i + 1, xlPageBreakManual);
        ++counter;
    }
}

// Joins the lines with single line feeds and drops the empty lines at the end: "a", "b", ""
// becomes "a\nb". Empty lines between others stay, and an empty list gives an empty text.
QString TfrxXLSExport::CleanCellText(const QStringList& lines)
{
    // One line without line ends is its own cell text, shared, not copied.
    if (lines.size() == 1 && !lines.front().contains(QLatin1Char('\r')) && !lines.front().endsWith(QLatin1Char('\n')))
        return lines.front();
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1String("\r\n");
    // The carriage returns go first: with them in place the loop below would take one line feed
    // off and stop at the "\r" before it.
    text.remove(QLatin1Char('\r'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// The short limit is applied before the cell limit. A text of 40,000 characters becomes 900 with
// TruncateLongTexts and is not counted; without it the text becomes 32,767 and adds one to the
// count that Finish reports.
QString TfrxXLSExport::CellValueText(const TfrxIEMObject& obj)
{
    QString text = CleanCellText(obj.Memo);
    if (TruncateLongTexts && text.size() > kTruncatedText)
        text.truncate(kTruncatedText);
    if (text.size() > kMaxCellText) {
        text.truncate(kMaxCellText);
        ++longTexts_;
    }
    return text;
}

// The name "S" plus the matrix index is how both fill procedures find the style again. Each index
// may be defined only once per workbook, as AddStyle refuses a name that exists.
void TfrxXLSExport::DefineStyle(int index, const TfrxIEMStyle& style, bool fast)
{
    TfrxExcelStyle& s = FExcel->WorkBook->AddStyle(QStringLiteral("S") + QString::number(index));
    const quint8 fontStyle = style.Font->Style();
    s.Bold = (fontStyle & platform::fsBold) != 0;
    s.Italic = (fontStyle & platform::fsItalic) != 0;
    s.Underline = (fontStyle & platform::fsUnderline) != 0;
    s.Strikethrough = (fontStyle & platform::fsStrikeOut) != 0;
    s.FontName = style.Font->Name();
    s.FontSize = style.Font->Size();
    s.FontColor = platform::ColorToRGB(style.Font->Color());
    // clNone is no colour to convert; it is kept as it is so that the tests below can recognise
    // it.
    const platform::TColor fill =
        style.Color == platform::clNone ? platform::clNone : platform::ColorToRGB(style.Color);
    // The standard procedure fills every cell, with white where the style has no colour, and
    // leaves rotation out.
    if (!fast) {
        s.HasInterior = true;
        s.InteriorColor = fill == platform::clNone ? platform::clWhite : fill;
        s.HorizontalAlignment = HorizontalConstant(style.HAlign);
        s.VerticalAlignment = VerticalConstant(style.VAlign);
        return;
    }
    // No colour and white both leave the cell unfilled here, so the sheet's gridlines stay visible
    // through it.
    s.HasInterior = fill != platform::clNone && fill != platform::clWhite;
    s.InteriorColor = fill;
    // The sheet takes -90 to 90 degrees, so angles from 270 up turn negative: 45 stays 45, 315
    // becomes -45 and 270 becomes -90. Angles from 91 to 269 leave the text upright.
    const int rotation = style.Rotation;
    if (rotation >= 1 && rotation <= 90)
        s.Orientation = rotation;
    else if (rotation >= 270 && rotation <= 359)
        s.Orientation = rotation - 360;
    // Rotated text turns the axes: the text's own horizontal alignment runs
    // up or down the cell.
    if (rotation == 90) {
        // At 90 degrees the text reads upwards, so its left end is at the bottom of the cell and
        // its top side faces left. The lookups use at(), which throws for an alignment missing
        // from the map: a new alignment value needs an entry in all four maps.
        static const std::map<TfrxHAlign, int> vertical = {{TfrxHAlign::haLeft, xlBottom},
                                                           {TfrxHAlign::haRight, xlTop},
                                                           {TfrxHAlign::haCenter, xlCenter},
                                                           {TfrxHAlign::haBlock, xlJustify}};
        static const std::map<TfrxVAlign, int> horizontal = {{TfrxVAlign::vaTop, xlLeft},
                                                             {TfrxVAlign::vaBottom, xlRight},
                                                             {TfrxVAlign::vaCenter, xlCenter}};
        s.VerticalAlignment = vertical.at(style.HAlign);
        s.HorizontalAlignment = horizontal.at(style.VAlign);
    } else if (rotation == 270) {
        // At 270 degrees the text reads downwards and everything is reversed: the left end is at
        // the top and the top side faces right.
        static const std::map<TfrxHAlign, int> vertical = {{TfrxHAlign::haLeft, xlTop},
                                                           {TfrxHAlign::haRight, xlBottom},
                                                           {TfrxHAlign::haCenter, xlCenter},
                                                           {TfrxHAlign::haBlock, xlJustify}};
        static const std::map<TfrxVAlign, int> horizontal = {{TfrxVAlign::vaTop, xlRight},
                                                             {TfrxVAlign::vaBottom, xlLeft},
                                                             {TfrxVAlign::vaCenter, xlCenter}};
        s.VerticalAlignment = vertical.at(style.HAlign);
        s.HorizontalAlignment = horizontal.at(style.VAlign);
    } else {
        // Any other angle, 45 for example, keeps the cell's ordinary axes.
        s.HorizontalAlignment = HorizontalConstant(style.HAlign);
        s.VerticalAlignment = VerticalConstant(style.VAlign);
    }
}

// Returns false and leaves the sheet alone for a text object or one without a picture at least one
// unit wide. The metafile is preferred when ExportEMF is set; otherwise, or when it is empty, the
// bitmap is used.
bool TfrxXLSExport::PastePicture(TfrxIEMObject& obj, int c, int r, int dx, int dy, bool fast)
{
    if (obj.IsText)
        return false;
    platform::TwawPicture picture;
    if (platform::TMetafile* metafile = ExportEMF ? obj.Metafile() : nullptr;
        metafile != nullptr && metafile->Width() >= 1) {
        picture = platform::TwawPicture::FromGraphic(*metafile);
    } else if (platform::TBitmap* bitmap = obj.Image(); bitmap != nullptr && bitmap->Width() >= 1) {
        picture = platform::TwawPicture::FromGraphic(*bitmap);
    } else {
        return false;
    }
    FExcel->SetRange(c, r, dx, dy);
    // Pictures are counted from 1 in the order they are pasted, so the count must grow exactly
    // once per paste to name the new one.
    ++pictureCount_;
    FExcel->Range.PasteSpecial(std::move(picture));
    TfrxExcelPicture& pasted = FExcel->WorkSheet->Pictures(pictureCount_);
    if (fast) {
        pasted.IncrementLeft(1);
        pasted.IncrementTop(1);
    }
    // An object 138 wide gives 100 points. Row heights are divided by 1.315 instead, so a picture
    // comes out a little smaller than rows of the same extent: 131.5 gives 100 points of rows but
    // about 95 of picture.
    pasted.Width = obj.Width / 1.38;
    pasted.Height = obj.Height / 1.38;
    // The metafile or bitmap used above came from the object, so it is unloaded only after the
    // last use.
    obj.UnloadImage();
    return true;
}

// Has to run before WalkObjects, as applying a style needs its name in the workbook. The styles
// are defined even when ExportStyles is off; they are just not applied then.
void TfrxXLSExport::ColumnsAndStyles(bool fast)
{
    TfrxIEMatrix& m = *FMatrix;
    auto stop = ProgressStep(Res("ProgressColumns"), m.Width());
    // Column i lies between edges i - 1 and i, so the loop ends one short of Width. Edges at 100
    // and 180 give a size of 80 / 8 = 10.
    for (int i = 1; i < m.Width() && !cancelled_ && !stop(); ++i)
        FExcel->SetColSize(i, (m.GetCellXPos(i) - m.GetCellXPos(i - 1)) / 8);
    stop = ProgressStep(Res("ProgressStyles"), m.StylesCount());
    for (int s = 0; s < m.StylesCount() && !cancelled_ && !stop(); ++s)
        DefineStyle(s, *m.GetStyleById(s), fast);
}

// Calls visit once per object, at the first of its cells met going by rows and then by columns,
// with a 1-based column and row and the size in cells. The object is released right after, so a
// visitor must not keep the pointer. A cancel takes effect between rows, not within one.
void TfrxXLSExport::WalkObjects(int width, const std::function<void(TfrxIEMObject*, int, int, int, int)>& visit)
{
    TfrxIEMatrix& m = *FMatrix;
    const auto stop = ProgressStep(Res("ProgressObjects"), m.Height());
    for (int r = 1; r <= m.Height() && !cancelled_ && !stop(); ++r) {
        for (int c = 1; c <= width; ++c) {
            // The matrix counts cells from 0, the sheet from 1. A negative id is a cell without an
            // object.
            const int id = m.GetCell(c - 1, r - 1);
            if (id < 0)
                continue;
            TfrxIEMObject* obj = m.GetObjectById(id);
            // An object covering several cells is met again in each; the mark set at its first
            // cell makes the others pass.
            if (obj == nullptr || obj->Counter != 0)
                continue;
            obj->Counter = 1;
            int x = 0;
            int y = 0;
            int dx = 1;
            int dy = 1;
            m.GetObjectPos(id, x, y, dx, dy);
            // The width is cut at the last sheet column: an object 10 columns wide at column 250
            // keeps min(10, 256 - 250 + 1) = 7. The height is not cut.
            visit(obj, c, r, std::min(dx, kMaxSheetColumns - c + 1), dy);
            // The object is in the sheet: its memory goes to the sheet's cells.
            m.ReleaseObject(id);
        }
    }
}

// Decides how a cell's text enters the sheet. A text "1,234.50" with the numeric format "%2.2f"
// becomes the number 1234.5 with number format "0.00"; "n/a" with the same format stays a text.
// quoted tells the caller that a text must remain one even if it looks like a number.
platform::Variant TfrxXLSExport::CellValue(const TfrxIEMObject& obj, bool& quoted, bool& hasFormat,
                                           QString& numberFormat)
{
    quoted = false;
    hasFormat = false;
    QString text = CellValueText(obj);
    const TfrxIEMStyle* style = obj.Style;
    const TfrxFormat* format = style != nullptr ? style->DisplayFormat.get() : nullptr;
    // An object without a style or a format counts as text.
    const TfrxFormatKind kind = format != nullptr ? format->Kind() : TfrxFormatKind::fkText;
    // An empty cell gets no value and no number format.
    if (text.isEmpty())
        return {};
    // Leaves before any number format is made, so AsText gives plain texts without formats.
    if (AsText || kind == TfrxFormatKind::fkText) {
        quoted = true;
        return platform::Variant(std::move(text));
    }
    if (kind == TfrxFormatKind::fkNumeric) {
        if (!format->FormatStr().isEmpty()) {
            hasFormat = true;
            // The cells of a column share their format string.
            if (format->FormatStr() != lastFormatStr_) {
                lastFormatStr_ = format->FormatStr();
                lastNumberFormat_ = ExcelNumberFormat(lastFormatStr_);
            }
            numberFormat = lastNumberFormat_;
        }
        double number = 0;
        // Only a money format lets ParseNumber take out the currency string.
        const bool money = format->FormatStr().endsWith(QLatin1Char('m'), Qt::CaseInsensitive);
        // A text that is no plain number stays as it was shown.
        if (ParseNumber(text, format->DecimalSeparator(), format->ThousandSeparator(), money, number))
            return platform::Variant(number);
        quoted = true;
    }
    // Other kinds are not quoted, so the sheet turns a text that reads as a plain number into a
    // number.
    return platform::Variant(std::move(text));
}

// The form the standard procedure needs: the format goes to the list as "0.00=B3", and a quoted
// text gets an apostrophe in front, because the value array has no place for the flag. SetValue
// takes the apostrophe off again.
platform::Variant TfrxXLSExport::CellValue(const TfrxIEMObject& obj, int c, int r, QStringList& formats)
{
    bool quoted = false;
    bool hasFormat = false;
    QString numberFormat;
    platform::Variant value = CellValue(obj, quoted, hasFormat, numberFormat);
    if (hasFormat)
        formats << numberFormat + QLatin1Char('=') + TfrxExcel::CellAddress(c, r);
    return quoted ? platform::Variant(QLatin1Char('\'') + value.AsString()) : value;
}

// --- the standard procedure: cell by cell ---

void TfrxXLSExport::FillSheetStandard()
{
    // Rows, columns and styles come first, then each object sets style, merged area and frame on
    // its own range. Values are only gathered during the walk and go into the sheet in one call at
    // the end.
    TfrxIEMatrix& m = *FMatrix;
    TfrxExcel& excel = *FExcel;
    excel.SetPageMargin(FPageLeft, FPageRight, FPageTop, FPageBottom, FPageOrientation == poLandscape);

    auto stop = ProgressStep(Res("ProgressRows"), m.Height() - 1);
    int counter = 0;
    for (int i = 1; i < m.Height() && !stop(); ++i) {
        // 1.315 matrix units make a point: edges 26.3 apart give a row of 20 points. MaxCellHeight
        // follows the same rule, 537.835 / 1.315 = 409, which is the most SetRowHeight accepts.
        excel.SetRowSize(i, (m.GetCellYPos(i) - m.GetCellYPos(i - 1)) / 1.315);
        PageBreakTest(i, counter);
    }
    ColumnsAndStyles(false);

    const int width = std::min(m.Width(), kMaxSheetColumns);
    TfrxExcelArray values(m.Height(), width);
    QStringList formats;
    WalkObjects(width, [&](TfrxIEMObject* obj, int c, int r, int dx, int dy) {
        excel.SetRange(c, r, dx, dy);
        if (obj->IsText) {
            if (ExportStyles && obj->StyleIndex >= 0)
                excel.Range.SetStyle(QStringLiteral("S") + QString::number(obj->StyleIndex));
            if (MergeCells && (dx > 1 || dy > 1))
                excel.MergeCells();
            if (ExportStyles && obj->Style != nullptr)
                excel.SetCellFrame(obj->Style->FrameTyp);
            platform::Variant value = CellValue(*obj, c, r, formats);
            if (!value.IsEmpty())
                values.Put(r, c, std::move(value));
        } else {
            PastePicture(*obj, c, r, dx, dy, false);
        }
    });
    if (ExportStyles)
        excel.ApplyNumberFormats(formats, ProgressStep(QStringLiteral("Data formats"), int(formats.size())));
    // The walk leaves the range at its last object. The array is laid out from the range's
    // top-left cell, so the range must go back to A1.
    excel.SetRange(1, 1, width, m.Height());
    excel.Range.SetValue(values);
    // CleanCellText leaves line feeds in the texts, and a sheet shows them as separate lines only
    // where wrapping is on.
    excel.WorkSheet->Cells().SetWrapText(true);
}

// --- the fast procedure: calls grouped over many cells ---

QString TfrxXLSExport::ExcelNumberFormat(const QString& formatStr)
{
    // The last letter of the format string chooses the pattern and the digits after the point the
    // decimals: "%2.2f" gives "0.00", "%2.0n" gives "#,##0". A letter other than d, f, n or m
    // gives an empty format.
    if (formatStr.isEmpty())
        return {};
    const QChar kind = formatStr.back().toLower();
    const int point = formatStr.indexOf(QLatin1Char('.'));
    int digits = 0;
    bool precise = false;
    if (point >= 0) {
        precise = true;
        // Reads what stands between the point and the final letter; nothing there, or no number,
        // counts as 0.
        digits = std::clamp(formatStr.mid(point + 1, formatStr.size() - point - 2).toInt(), 0, 30);
    }
    const auto decimals = [](int n) { return n > 0 ? QLatin1Char('.') + QString(n, QLatin1Char('0')) : QString(); };
    // For whole numbers the precision is the least number of digits: "%.3d" gives "000", so 7
    // shows as 007.
    if (kind == QLatin1Char('d'))
        return digits > 0 ? QString(digits, QLatin1Char('0')) : QStringLiteral("0");
    // Without a precision the report shows two decimals, money its currency's.
    const int shown = precise ? digits : (kind == QLatin1Char('m') ? platform::FormatSettings().CurrencyDecimals : 2);
    if (kind == QLatin1Char('f'))
        return QStringLiteral("0") + decimals(shown);
    if (kind == QLatin1Char('n') || kind == QLatin1Char('m'))
        return QStringLiteral("#,##0") + decimals(shown);
    return {};
}

bool TfrxXLSExport::ParseNumber(const QString& text, const QString& decimalSeparator, const QString& thousandSeparator,
                                bool currency, double& value)
{
    // Undoes the formatting of a shown number. With "," as decimal and "." as thousand separator,
    // "1.234,50" becomes "1234,50", then "1234.50", then 1234.5. An empty separator stands for the
    // platform's own.
    const platform::TFormatSettings& fs = platform::FormatSettings();
    const QString decimal = decimalSeparator.isEmpty() ? QString(fs.DecimalSeparator) : decimalSeparator;
    const QString thousand = thousandSeparator.isEmpty() ? QString(fs.ThousandSeparator) : thousandSeparator;
    // Most texts have nothing to take out: they are read as they are.
    QString s = text;
    // Thousand separators go before the decimal one is turned into a point; the other way round, a
    // "." for thousands would take the new point with it. If both separators are the same, nothing
    // is removed, so the decimal place is not lost.
    if (thousand != decimal && s.contains(thousand))
        s.remove(thousand);
    if (decimal != QLatin1String(".") && s.contains(decimal))
        s.replace(decimal, QStringLiteral("."));
    if (currency && !fs.CurrencyString.isEmpty() && s.contains(fs.CurrencyString))
        s.remove(fs.CurrencyString);
    // Taking out a currency string can leave a space at either end.
    s = s.trimmed();
    // "12." is read as "12".
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return frxIsPlainNumber(s, value);
}

void TfrxXLSExport::FillSheetFast()
{
    TfrxIEMatrix& m = *FMatrix;
    TfrxExcel& excel = *FExcel;
    excel.SetPageMargin(FPageLeft, FPageRight, FPageTop, FPageBottom, FPageOrientation == poLandscape);

    // Row heights, to the quarter point, grouped by height.
    auto stop = ProgressStep(Res("ProgressRows") + QStringLiteral(" - 1"), m.Height());
    // heights and counts run in parallel, one entry per distinct height, and common is the index
    // of the height most rows have so far.
    std::vector<double> heights;
    std::vector<int> counts;
    int common = -1;
    struct Group {
        QString address;
        int heightIndex;
    };
    std::vector<Group> groups;
    int counter = 0;
    int groupStart = 1;
    int groupIndex = -1;
    // Ends the current run of equal rows: rows 1 to 3 give "A1:A3", a single row 4 gives "A4".
    // Before the first row there is no run and nothing is added.
    const auto closeGroup = [&groups, &groupStart, &groupIndex](int last) {
        if (groupIndex < 0)
            return;
        QString address = QStringLiteral("A") + QString::number(groupStart);
        if (last > groupStart)
            address += QStringLiteral(":A") + QString::number(last);
        groups.push_back({address, groupIndex});
    };
    for (int i = 1; i < m.Height() && !stop(); ++i) {
        PageBreakTest(i, counter);
        // Quarters are exact as floating-point values, so rounding lets the search below compare
        // with plain equality. A difference of 26.4 is 20.08 points and becomes 20.
        const double h = platform::RoundTiesToEven((m.GetCellYPos(i) - m.GetCellYPos(i - 1)) / 1.315 * 4) / 4;
        const auto found = std::find(heights.begin(), heights.end(), h);
        const int index = int(found - heights.begin());
        if (found == heights.end()) {
            heights.push_back(h);
            counts.push_back(1);
        } else {
            ++counts[std::size_t(index)];
        }
        // On equal counts the height found first stays the common one.
        if (common < 0 || counts[std::size_t(index)] > counts[std::size_t(common)])
            common = index;
        if (index != groupIndex) {
            // The finished run is closed before its start and height are overwritten.
            closeGroup(i - 1);
            groupStart = i;
            groupIndex = index;
        }
    }
    // The last run has no following height to end it.
    closeGroup(m.Height() - 1);
    if (common >= 0) {
        // Brings the runs of one height together, so that they can share calls; being stable, the
        // sort keeps them in row order within a height.
        std::stable_sort(groups.begin(), groups.end(),
                         [](const Group& a, const Group& b) { return a.heightIndex < b.heightIndex; });
        std::vector<std::pair<QString, double>> rows;
        rows.reserve(groups.size());
        for (const Group& g : groups)
            rows.emplace_back(g.address, heights[std::size_t(g.heightIndex)]);
        excel.ApplyRowHeights(rows, m.Height(), heights[std::size_t(common)],
                              ProgressStep(Res("ProgressRows") + QStringLiteral(" - 2"), int(rows.size())));
    }

    ColumnsAndStyles(true);

    // Each object's style, frame, merged area, number format and value go
    // into the sheet as the object is met. The objects' areas never share a
    // cell, so the sheet ends as the calls grouped by style, frame and
    // format over the same areas would leave it, without every cell's calls
    // held in lists beside the matrix and the sheet.
    const int width = std::min(m.Width(), kMaxSheetColumns);
    TfrxExcelWorksheet& sheet = *excel.WorkSheet;
    // Maps the matrix's style index to the workbook's, so the name is looked up once per style
    // rather than once per object. A negative entry means no style is applied.
    std::vector<int> sheetStyles(std::size_t(std::max(m.StylesCount(), 0)), -1);
    for (int s = 0; s < m.StylesCount(); ++s)
        sheetStyles[std::size_t(s)] = excel.WorkBook->StyleIndex(QStringLiteral("S") + QString::number(s));
    WalkObjects(width, [&](TfrxIEMObject* obj, int c, int r, int dx, int dy) {
        // Column and row are x and y, and the size counts cells, all 1-based as the sheet has
        // them.
        const TfrxExcelRange range(&sheet, {QRect(c, r, dx, dy)});
        const TfrxIEMStyle* style = obj->Style;
        if (ExportStyles && obj->StyleIndex >= 0) {
            const int index =
                obj->StyleIndex < int(sheetStyles.size()) ? sheetStyles[std::size_t(obj->StyleIndex)] : -1;
            if (index >= 0)
                range.SetStyleIndex(index);
            if (style != nullptr && style->FrameTyp != 0)
                excel.SetFrame(range, style->FrameTyp);
        }
        if (MergeCells && (dx > 1 || dy > 1))
            range.SetMergeCells(true);

        bool quoted = false;
        bool hasFormat = false;
        QString numberFormat;
        platform::Variant value = CellValue(*obj, quoted, hasFormat, numberFormat);
        // Only the top-left cell gets the format, as it is the one that holds the value of a
        // merged area.
        if (ExportStyles && hasFormat)
            TfrxExcelRange(&sheet, {QRect(c, r, 1, 1)}).SetNumberFormat(numberFormat);
        // The flag goes along with the value, so no apostrophe has to be put before a long text
        // and taken off again.
        if (!value.IsEmpty())
            sheet.SetCellValue(r, c, std::move(value), quoted);
        // Called for every object; a text returns at once. A picture object has thus already been
        // given its style, frame and merged area above.
        PastePicture(*obj, c, r, dx, dy, true);
    });
    // Needed for the line feeds in the texts, as in the standard procedure.
    excel.WorkSheet->Cells().SetWrapText(true);
}

// --- the dialog ---

TfrxXLSExportDialog::TfrxXLSExportDialog(TfrxXLSExport& filter)
    : TfrxExportDialog(filter, "TfrxXLSExportDialog", "8000", 277, 320, "8009", "8010"), xls_(filter)
{
    GroupQuality->setTitle(Res("8"));
    // Two columns of boxes start at 12 and 140. The fixed width of 124 ends the first at 136,
    // short of the second.
    const auto box = [this](const char* name, const char* key, int left, int top) {
        QCheckBox* check = AddCheckBox(name, key, left, top);
        check->setFixedWidth(124);
        return check;
    };
    MergeCB = box("MergeCB", "8003", 12, 20);
    WCB = box("WCB", "8005", 12, 40);
    ContinuousCB = box("ContinuousCB", "8950", 12, 60);
    PicturesCB = box("PicturesCB", "8002", 12, 80);
    AsTextCB = box("AsTextCB", "8006", 12, 100);
    BackgrCB = box("BackgrCB", "8007", 140, 20);
    FastExpCB = box("FastExpCB", "8004", 140, 40);
    PageBreaksCB = box("PageBreaksCB", "6", 140, 60);
    cbGrid = box("cbGrid", "9155", 140, 80);
    // The base dialog's own check box under a second name, not a new one; it is renamed,
    // relabelled and moved here.
    OpenExcelCB = OpenCB;
    OpenExcelCB->setObjectName(QStringLiteral("OpenExcelCB"));
    OpenExcelCB->setText(Res("8008"));
    // Its text is longer than the room left of the buttons: it takes a row
    // of its own between the settings and the buttons.
    GroupQuality->resize(GroupQuality->width(), GroupQuality->height() - 22);
    // The gap of 5 and the height of 17 together use the 22 taken from the group box.
    OpenExcelCB->setGeometry(8, GroupQuality->geometry().bottom() + 5, width() - 16, 17);
    // Comes last, so that it finds the controls in their final places.
    MirrorForRightToLeft();
}

void TfrxXLSExportDialog::LoadOptions()
{
    // A slave export switches the option off in the filter itself, before the check box reads it.
    if (xls_.SlaveExport)
        xls_.OpenExcelAfterExport = false;
    // One box stands for two options and is checked when either calls for continuous pages.
    ContinuousCB->setChecked(!xls_.EmptyLines || xls_.SuppressPageHeadersFooters);
    PicturesCB->setChecked(xls_.ExportPictures);
    MergeCB->setChecked(xls_.MergeCells);
    WCB->setChecked(xls_.Wysiwyg);
    OpenExcelCB->setChecked(xls_.OpenExcelAfterExport);
    AsTextCB->setChecked(xls_.AsText);
    BackgrCB->setChecked(xls_.Background);
    FastExpCB->setChecked(xls_.FastExport);
    PageBreaksCB->setChecked(xls_.PageBreaks);
    cbGrid->setChecked(xls_.GridLines);
}

void TfrxXLSExportDialog::StoreOptions()
{
    // Both options are written from the one box, in opposite senses, so a filter that had only one
    // of them set leaves the dialog with both. ExportStyles, ExportEMF and TruncateLongTexts have
    // no box and are not touched here.
    xls_.EmptyLines = !ContinuousCB->isChecked();
    xls_.SuppressPageHeadersFooters = ContinuousCB->isChecked();
    xls_.ExportPictures = PicturesCB->isChecked();
    xls_.MergeCells = MergeCB->isChecked();
    xls_.Wysiwyg = WCB->isChecked();
    xls_.OpenExcelAfterExport = OpenExcelCB->isChecked();
    xls_.AsText = AsTextCB->isChecked();
    xls_.Background = BackgrCB->isChecked();
    xls_.FastExport = FastExpCB->isChecked();
    xls_.PageBreaks = PageBreaksCB->isChecked();
    xls_.GridLines = cbGrid->isChecked();
}

} // namespace vizadivive
