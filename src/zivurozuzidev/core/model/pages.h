#pragma once

#include "platform/graphics/colors.h"
#include "platform/widgets/controls.h"
#include "platform/graphics/font.h"
#include "platform/graphics/graphic.h"
#include "zivurozuzidev/core/engine/printers.h"
#include "zivurozuzidev/core/model/report_parts.h"
#include "zivurozuzidev/core/model/report_types.h"

#include <QString>
#include <memory>
#include <vector>

// The page classes of a report definition: the report page (paper, margins,
// page columns, background picture), the dialog page (a form of dialog
// controls the report shows before it builds) and the data page (a surface
// for data components), each with its record in report streams.
namespace platform {
class TForm;
class TMemoryStream;
class TStream;
class TStringList;
} // namespace platform

namespace zivurozuzidev {

class TRMBand;
class TRMEndPage;
class TRMEndPages;
class TRMReport;
class TRMReportPage;
class TRMReportView;
class TRMStretcheableView;
class TRMSubReportView;
class TRMView;

// Page building: the bands of one kind in page order. SortInsert puts a
// band before the first entry whose top (cross bands: left) is greater, so
// equal positions keep the order they came in.
class TRMSortList {
public:
    void SortInsert(TRMBand* band, bool byLeft = false);
    int Count() const { return int(Items.size()); }
    TRMBand* operator[](int index) const { return Items[size_t(index)]; }
    std::vector<TRMBand*> Items;
};

// Data loops: the bands waiting to print until a record of their detail
// prints, shared by every level of one page's loops.
class TRMPendingBands {
public:
    // Nothing for no band.
    void Push(TRMBand* band);
    // Prints every waiting band through the page's ShowBand and empties the
    // list, also when a print raises.
    void Flush(TRMReportPage* page);
    void DropLast();
    int Count() const { return int(Items.size()); }
    std::vector<TRMBand*> Items;
};

// Margins and offsets of a report page by index, in screen pixels.
enum TRMPageMarginIndex { pmLeft, pmTop, pmRight, pmBottom, pmBackGroundLeft, pmBackGroundTop, pmColumnGap };

class TRMReportPage : public TRMCustomPage {
public:
    KELVORA_CLASS(TRMReportPage)
    // A page on the given paper (tenths of a millimetre; bin 0xFFFF the
    // printer's default) with 15 mm margins and one column.
    TRMReportPage(TRMReport* report, int size, int width, int height, int bin, TRMPrinterOrientation orientation);
    ~TRMReportPage() override;

    bool IsReportPage() const override { return true; }
    bool HasBackgroundPicture() const override { return true; }
    void ApplyPaperToPrinter() override;

    // Asks the page's printer for the paper; a printer that refuses it gets
    // a custom paper of the same size in its default bin instead. The page
    // then reads back what the printer took.
    void ChangePaper(int size, int width, int height, int bin, TRMPrinterOrientation orientation);

    int PageWidth() const { return pageWidth_; }
    int PageHeight() const { return pageHeight_; }
    int PageSize() const { return pageSize_; }
    TRMPrinterOrientation PageOrientation() const { return orientation_; }
    int PageBin() const { return pageBin_; }
    void SetPageBin(int value) { pageBin_ = value; }
    TRMDuplex Duplex() const { return duplex_; }
    void SetDuplex(TRMDuplex value) { duplex_ = value; }
    bool PrintToPrevPage() const { return printToPrevPage_; }
    void SetPrintToPrevPage(bool value) { printToPrevPage_ = value; }
    bool ResetPageNo() const { return resetPageNo_; }
    void SetResetPageNo(bool value) { resetPageNo_ = value; }
    bool NewPrintJob() const { return newPrintJob_; }
    void SetNewPrintJob(bool value) { newPrintJob_ = value; }
    bool AutoHCenter() const { return autoHCenter_; }
    void SetAutoHCenter(bool value) { autoHCenter_ = value; }
    bool AutoVCenter() const { return autoVCenter_; }
    void SetAutoVCenter(bool value) { autoVCenter_ = value; }
    bool ShowBackPicture() const { return showBackPicture_; }
    void SetShowBackPicture(bool value) { showBackPicture_ = value; }
    quint16 Flags() const { return flags_; }
    void SetFlags(quint16 value) { flags_ = value; }
    int ColumnCount() const { return columnCount_; }
    // Values below 1 are ignored.
    void SetColumnCount(int value);
    qint32 mmColumnGap() const { return mmColumnGap_; }
    void SetmmColumnGap(qint32 value) { mmColumnGap_ = value; }
    qint32 mmbkPictureLeft() const { return mmbkPictureLeft_; }
    qint32 mmbkPictureTop() const { return mmbkPictureTop_; }
    const QString& OutlineText() const { return outlineText_; }
    void SetOutlineText(const QString& value) { outlineText_ = value.trimmed(); }
    platform::TPicture& BackPicture() const { return *bkPicture_; }
    void SetBackPicture(const platform::TPicture& value);
    // In the report's unit.
    double BackPictureLeft() const;
    void SetBackPictureLeft(double value);
    double BackPictureTop() const;
    void SetBackPictureTop(double value);
    double ColumnGap() const;
    void SetColumnGap(double value);

    // Screen pixels, read and written through the thousandths.
    int spMargin(TRMPageMarginIndex index) const;
    void SetspMargin(TRMPageMarginIndex index, int value);
    // The four margins in screen pixels. Writing moves every object of the
    // page by the change of the top margin and, except on a sub-report page,
    // of the left margin, so the content keeps its place on the paper; then
    // the margins are stored.
    platform::TRect PageMargins() const;
    void SetPageMargins(const platform::TRect& value);

    TRMPageInfo PrinterInfo;
    // The background picture's natural size at 96 dpi; -1 not measured.
    int bkPictureWidth = -1;
    int bkPictureHeight = -1;

    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;
    bool SetPropValue(platform::TObject* object, const QString& name, const platform::Variant& value) override;

    // Build-time start of this page among the prepared pages.
    int StartPageNo = 0;
    // Set while the page is printed by a sub-report object: the page and
    // object that print it, the chain of pages it prints inside (the
    // outermost last), and the object's place for a fixed sub-report.
    bool IsSubReportPage = false;
    TRMReportPage* ParentReportPage = nullptr;
    TRMView* SubReportView = nullptr;
    std::vector<TRMReportPage*> ParentPages;
    qint32 SubReport_MMLeft = 0;
    qint32 SubReport_MMTop = 0;
    int CurPageColumn = 0;
    // Master records printed on the page so far, from 1.
    int CurrentPos = 1;

    // --- Page building: preparation, the page loop, page and column breaks
    // Sorts the bands, attaches the objects to them, links headers, footers,
    // groups and details, and registers aggregates; on the final pass of a
    // two-pass build only the datasets start again.
    void PreparePage() override;
    void UnpreparePage() override;
    // Builds the page from its current state into prepared pages.
    void BuildPage();
    // Prints the band when the report's OnBeforePrintBand agrees; nothing
    // for no band.
    void ShowBand(TRMBand* band);
    // The first band of that name (any case) or of that kind, printed
    // without asking OnBeforePrintBand.
    void ShowBandByName(const QString& bandName);
    void ShowBandByType(TRMBandType bandType);
    void NewPage();
    // band did not fit: the next page column, else a new page.
    void NewColumn(TRMBand* band);
    // nullptr when the page has no band of the kind (or is not prepared).
    TRMBand* FirstBand(TRMBandType bandType) const;
    // The first band of the kind; a child sub-report page takes it from its
    // parent page.
    TRMBand* ParentBandOf(TRMBandType bandType) const;
    // Thousandths of a millimetre.
    qint32 nmPageWidth() const;
    qint32 nmPageHeight() const;
    qint32 nmHeaderHeight() const;
    qint32 nmFooterHeight() const;
    qint32 nmFreeSpace() const;
    // Moves the objects of the prepared page so that its content stands in
    // the middle of the printable area, as AutoHCenter and AutoVCenter ask.
    void CenterEndPage(TRMEndPage* endPage);
    // The prepared pages the page writes into now.
    TRMEndPages* EndPages() const;
    // Memos of master and detail bands that suppress and merge repeated
    // values print their next value again.
    void ForgetRepeatedValues();
    // A child sub-report page: run by a sub-report object inside a band,
    // with its parent's page header, page footer and column bands.
    bool IsChildSubReportPage() const;

    // The bands by kind while the page is prepared; empty otherwise.
    std::vector<TRMSortList> Bands;
    qint32 nmCurrentX = 0;
    qint32 nmCurrentX1 = 0;
    qint32 nmCurrentBottomY = 0;
    qint32 nmLastStaticColumnY = 0;
    qint32 nmOffsetX = 0;
    qint32 nmOffsetY = 0;
    qint32 mmColumnWidth = 0;
    TRMBand* LastPrintBand = nullptr;
    bool EmptyPageFlag = false;
    bool Flag_NewPage = false;
    bool Flag_ColumnNewPage = false;
    bool DisableRepeatHeader = false;
    bool DrawRepeatHeader = false;
    bool InDrawPageHeader = false;
    bool HaveDrillDown = false;
    bool AlwayPlaceOnEndPage = false;
    int BaseOutlineLevel = 0;
    int NowOutlineLevel = 0;
    int MaxLevel = 0;
    int CrossMaxLevel = 0;
    int ColumnPos = 1;
    // The 1-based place of the page among the report's pages.
    int PageNumber = 0;
    // Objects go here instead of into a prepared page while set.
    platform::TStream* SubPageStream = nullptr;
    // Sub-reports: the fixed ones of the page, the band that runs the page
    // as a child, the page's own prepared pages while it is built into them,
    // the index it started at, and the list it writes into now.
    std::vector<TRMSubReportView*> SubReports;
    TRMBand* SubReport_ParentBand = nullptr;
    bool PrintChildTypeSubReportPage = false;
    std::unique_ptr<TRMEndPages> ChildEndPages;
    int ChildPageBegin = 0;
    TRMEndPages* CurrentEndPages = nullptr;
    // Run with the page (sender) and the prepared-page index.
    platform::TMethod OnBeginPage;
    platform::TMethod OnEndPage;

    // --- Band printing: one band's print, placing, breaking and its objects
    void PrintBand(TRMBand* band);
    void PlaceBand(TRMBand* band);
    // True when the band must break before top + height.
    bool CheckBreak(TRMBand* band, qint32 top, qint32 height, bool canMove);
    void NewColumnOrPage(TRMBand* band);
    void PlaceObjects(TRMBand* band, bool onlyMarked);
    void PlaceObject(TRMBand* band, TRMReportView* view);
    qint32 CalcBandHeight(TRMBand* band);

    // --- Data loops: records, groups and keep-together blocks
    // master none: the master-data bands of the level in top order.
    void PrintDataBands(TRMBand* master, TRMBandType bandType, TRMPendingBands& pending, int level);
    void KeepBegin();
    void KeepEnd();
    void KeepMoveOut();
    void KeepPlaceAgain();
    int KeepPage_Count = 0;
    platform::TMemoryStream* KeepPage_SaveStream = nullptr;
    std::unique_ptr<platform::TMemoryStream> KeepPage_Stream;
    qint64 KeepPage_SavePos = -1;
    qint32 KeepPage_OffsetLeft = 0;
    qint32 KeepPage_OffsetTop = 0;
    std::unique_ptr<platform::TStringList> KeepPage_OutLines;

    // --- Calc memos: the calculating memos of the page for a build
    void PrepareCalcMemos();
    std::vector<TRMView*> AggrList;

    // --- Cross bands: the columns that cross a band's print
    // Some object of the band's list belongs to a cross band (a cell).
    bool HasCrossObjects(const TRMBand* band) const;
    // Every cross band printed for one print of the band.
    void PrintCrossBands(TRMBand* band);
    // The record loop of the cross data bands of the kind and level (of
    // master, when given) across one print of row.
    void CrossDataBands(TRMBand* row, TRMBand* master, TRMBandType bandType, std::vector<TRMBand*>& pending,
                        int level);
    // The cells where cross crosses row; nothing for no cross band.
    void PrintCrossCell(TRMBand* row, TRMBand* cross);
    // Whether cross fits to the right of row's columns so far; when it does
    // not and canMove, row goes on at the same height on the next page.
    bool CrossFits(TRMBand* row, TRMBand* cross, bool canMove);

private:
    // Page building: headers, footers, groups and details find their
    // partners (cross: across the page).
    void LinkBands(bool cross);
    void BindDataFields();
    void RegisterAggregates();
    void RunFilterDialogs();
    // A forced break places kept content again; NewColumn places it itself
    // after its header reprints.
    void BreakPage(bool placeKeptAgain);
    void ColumnFooterStep(bool closing);
    void PageFooterStep(bool lastPage);
    // A band a child sub-report borrows from the page its band stands on
    // (that page's footers) prints where that page prints it, at x, not at
    // the sub-report's left.
    void ShowParentPageBand(TRMBand* band, qint32 x);
    void RunEndPageHandlers();
    void PageOutline();
    void BuildFixedSubReports();
    // Moves the fixed sub-reports' page of that index into the prepared page.
    void MergeFixedSubReports(int pageIndex);
    // The child pages still to merge, counted from ChildPageBegin.
    int FixedSubReportPages() const;

    // Band printing: the steps of one band's print.
    void ApplyDrillDown(TRMBand* band);
    void ApplyBandHeight(TRMBand* band);
    void RestoreBandObjects(TRMBand* band);
    void PlaceWhole(TRMBand* band, qint32 height);
    void NextColumnAcross(TRMBand* band);
    qint32 ColumnX(const TRMBand* band) const;
    void ReprintHeadersInColumn(TRMBand* band);
    bool KeepWithChildAndFooter(TRMBand* band);
    void PrintSplit(TRMBand* band, qint32 height, bool breakFirst, bool firstPieceOnly = false);
    void PrepareForParts(TRMStretcheableView* view);
    void NextPieceLayout(TRMBand* band);
    // The sub-page stream, else the current prepared page's stream at its end.
    platform::TStream* TargetStream() const;
    void AddBandOutline(TRMBand* band);
    void GiveSubReportPaper(TRMReportPage* subPage) const;
    void PrintChildSubReports(TRMBand* band);
    qint64 StretchableSubReportsBottom(TRMBand* band);
    // Cross bands: a stretched band's height over every cross column.
    qint32 CalcCrossBandHeight(TRMBand* band);

    TRMPrinter* PagePrinter() const;
    qint32& IndexedField(TRMPageMarginIndex index);
    qint32 IndexedValue(TRMPageMarginIndex index) const;

    int pageWidth_ = 0;
    int pageHeight_ = 0;
    int pageSize_ = 0;
    TRMPrinterOrientation orientation_ = rmpoPortrait;
    int pageBin_ = RMDefaultBin;
    TRMDuplex duplex_ = rmdpDefault;
    bool printToPrevPage_ = false;
    bool resetPageNo_ = false;
    bool newPrintJob_ = false;
    bool autoHCenter_ = false;
    bool autoVCenter_ = false;
    bool showBackPicture_ = true;
    quint16 flags_ = 0;
    int columnCount_ = 1;
    qint32 mmColumnGap_ = 0;
    qint32 mmbkPictureLeft_ = 0;
    qint32 mmbkPictureTop_ = 0;
    QString outlineText_;
    std::unique_ptr<platform::TPicture> bkPicture_;
};

class TRMDialogPage : public TRMCustomPage {
public:
    KELVORA_CLASS(TRMDialogPage)
    explicit TRMDialogPage(TRMReport* report);
    ~TRMDialogPage() override;

    bool IsNonReportPage() const override { return true; }
    void AfterLoad() override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

    // Makes the run-time form from the page and its controls and shows it
    // modally; a result other than OK tells the report not to go on.
    void PreparePage() override;
    // Takes the controls out of the form and frees the form; the page's
    // objects stay, so the page runs again without a reload.
    void UnpreparePage() override;
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;

    platform::TBorderStyle BorderStyle = platform::bsDialog;
    QString Caption = QStringLiteral("Form");
    platform::TColor Color = platform::clBtnFace;
    int Left = 220;
    int Top = 180;
    int Width = 380;
    int Height = 300;
    // A platform form position; poScreenCenter.
    int Position = 4;
    // Holds the window's place and size to what a screen shows; true when
    // they changed.
    bool BoundToScreen();
    // The form shown while the report builds; none otherwise.
    platform::TForm* Form() const { return form_.get(); }

private:
    // How many containers hold view, up to one past the nesting limit.
    int NestingDepth(const TRMView& view) const;

    std::unique_ptr<platform::TForm> form_;
};

} // namespace zivurozuzidev
