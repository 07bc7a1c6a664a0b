#pragma once

#include "platform/graphics/font.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/engine/band_aggregates.h"
#include "zivurozuzidev/core/model/datasets.h"
#include "zivurozuzidev/core/model/views.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

// Bands: the horizontal (cross bands: vertical) strips of a report page that
// the builder prints once, per record, per group or per page, by kind. A
// band is a printed object of its page with a dataset name (or a record
// count), a range, band columns, conditions, partners by name and two option
// words: the view's FFlags and its own FFlags1. It prepares its dataset and
// range before a build and puts them back after, and draws itself in the
// designer as a checkered strip with its caption.
namespace zivurozuzidev {

class TRMBand;
class TRMVariables;

// The band kind's object type id in streams.
quint8 RMBandTypeId(TRMBandType kind);
// A new band of the kind.
std::unique_ptr<TRMBand> RMNewBand(TRMBandType kind);

class TRMCustomBandView;
// Whether a band prints the objects lying within its height with each of
// its runs: every kind but the cross bands, which are columns, and the
// kind-less band a build makes for the objects no band holds.
bool RMBandTakesObjects(const TRMCustomBandView& band);
// Whether such a band holds an object: the object's top and bottom lie
// within the band's, edges included. An object no band holds prints once,
// where it stands on the page, whatever record the data is at.
bool RMBandHoldsObject(const TRMCustomBandView& band, const TRMView& view);

// Bits of FFlags a band gives meanings of its own.
namespace rmbandflags {
constexpr quint32 NewPageAfter = 0x1;
constexpr quint32 PrintIfSubsetEmpty = 0x2;
constexpr quint32 AllowSplit = 0x4;
constexpr quint32 PrintOnFirstPage = 0x8;
constexpr quint32 PrintOnLastPage = 0x10;
constexpr quint32 ReprintOnNewPage = 0x20;
constexpr quint32 AutoAppendBlank = 0x80;
constexpr quint32 PrintColumnFirst = 0x200;
constexpr quint32 ReprintOnNewColumn = 0x400;
constexpr quint32 PrintIfEmpty = 0x800;
constexpr quint32 HideIfEmpty = 0x2000;
constexpr quint32 PrintBeforeSummaryBand = 0x20000;
constexpr quint32 AlignToBottom = 0x80000;
// FFlags1.
constexpr quint32 KeepChild = 0x1;
constexpr quint32 KeepFooter = 0x2;
constexpr quint32 KeepTogether = 0x4;
constexpr quint32 AdjustColumns = 0x8;
constexpr quint32 CalcPriority = 0x10;
constexpr quint32 AppendBlankOnce = 0x20;
constexpr quint32 DrillDown = 0x40;
constexpr quint32 ResetPageNo = 0x80;
constexpr quint32 ExpandDrillDown = 0x200;
constexpr quint32 ShowFooterIfDrillDown = 0x400;
constexpr quint32 ShowDBFilter = 0x800;
constexpr quint32 PrintChildIfInvisible = 0x1000;
} // namespace rmbandflags

// The objects attached to a band for a build, top to bottom; scripts get
// it as an object.
class TRMBandObjects : public platform::TObject {
public:
    KELVORA_CLASS(TRMBandObjects)
    std::vector<TRMReportView*> Items;
};

// The flag options of bands, each reading and writing only its mask.
#define RM_BAND_FLAG(Name, Word, Mask)                                                                                 \
    bool Name() const { return Word(Mask); }                                                                           \
    void Set##Name(bool value) { Set##Word(Mask, value); }

class TRMCustomBandView : public TRMReportView {
public:
    KELVORA_CLASS(TRMCustomBandView)
    TRMCustomBandView();
    ~TRMCustomBandView() override;

    TRMBandType BandType() const { return bandType_; }
    platform::TFont* Font() const { return const_cast<platform::TFont*>(&font_); }
    void SetFont(platform::TFont* value);

    // Trimmed. A text starting with "-" or 1 to 9 makes the band loop over
    // a count of empty records, kept only when it is a positive integer;
    // any other text names a dataset.
    const QString& DataSetName() const { return dataSetName_; }
    void SetDataSetName(const QString& value);
    bool IsVirtualDataSet() const { return isVirtualDataSet_; }
    int LinesPerPage() const { return linesPerPage_; }
    void SetLinesPerPage(int value) { linesPerPage_ = value; }
    // Conditions are compiled at once while a build runs.
    const QString& NewPageCondition() const { return newPageCondition_; }
    void SetNewPageCondition(const QString& value);
    const QString& GroupCondition() const { return groupCondition_; }
    void SetGroupCondition(const QString& value);
    const QString& OutlineText() const { return outlineText_; }
    void SetOutlineText(const QString& value);
    TRMRangeBegin RangeBegin() const { return rangeBegin_; }
    void SetRangeBegin(TRMRangeBegin value) { rangeBegin_ = value; }
    TRMRangeEnd RangeEnd() const { return rangeEnd_; }
    void SetRangeEnd(TRMRangeEnd value) { rangeEnd_ = value; }
    int RangeEndCount() const { return rangeEndCount_; }
    // While a build runs also the dataset's count, for a positive count of a
    // band with a range end of its own or a record count.
    void SetRangeEndCount(int value);
    qint32 mmColumnGap() const { return mmColumnGap_; }
    void SetmmColumnGap(qint32 value) { mmColumnGap_ = value; }
    qint32 mmColumnWidth() const { return mmColumnWidth_; }
    void SetmmColumnWidth(qint32 value) { mmColumnWidth_ = value; }
    qint32 mmColumnOffset() const { return mmColumnOffset_; }
    void SetmmColumnOffset(qint32 value) { mmColumnOffset_ = value; }
    int Columns() const { return columns_; }
    void SetColumns(int value) { columns_ = value; }
    // In the unit of GetUnits.
    double ColumnGap() const;
    void SetColumnGap(double value);
    double ColumnWidth() const;
    void SetColumnWidth(double value);
    double ColumnOffset() const;
    void SetColumnOffset(double value);
    // While a build runs the name is looked up on the page: only a child
    // band becomes the resolved child.
    const QString& ChildBand() const { return childBandName_; }
    void SetChildBand(const QString& value);
    TRMBand* ResolvedChild() const { return bandChild_; }
    const QString& MasterBandName() const { return masterBand_; }
    void SetMasterBandName(const QString& value);
    const QString& DataBandName() const { return dataBandName_; }
    void SetDataBandName(const QString& value);
    const QString& DrillDownTag() const { return drillDownTag_; }
    void SetDrillDownTag(const QString& value) { drillDownTag_ = value; }
    quint32 Flags1() const { return flags1_; }
    void SetFlags1(quint32 value) { flags1_ = value; }
    bool Flag1(quint32 mask) const { return (flags1_ & mask) != 0; }
    void SetFlag1(quint32 mask, bool value) { flags1_ = (flags1_ & ~mask) | (value ? mask : 0); }

    RM_BAND_FLAG(NewPageAfter, Flag, rmbandflags::NewPageAfter)
    RM_BAND_FLAG(PrintIfSubsetEmpty, Flag, rmbandflags::PrintIfSubsetEmpty)
    RM_BAND_FLAG(AllowSplit, Flag, rmbandflags::AllowSplit)
    RM_BAND_FLAG(PrintOnFirstPage, Flag, rmbandflags::PrintOnFirstPage)
    RM_BAND_FLAG(PrintOnLastPage, Flag, rmbandflags::PrintOnLastPage)
    RM_BAND_FLAG(ReprintOnNewPage, Flag, rmbandflags::ReprintOnNewPage)
    RM_BAND_FLAG(AutoAppendBlank, Flag, rmbandflags::AutoAppendBlank)
    RM_BAND_FLAG(PrintColumnFirst, Flag, rmbandflags::PrintColumnFirst)
    RM_BAND_FLAG(ReprintOnNewColumn, Flag, rmbandflags::ReprintOnNewColumn)
    RM_BAND_FLAG(PrintIfEmpty, Flag, rmbandflags::PrintIfEmpty)
    RM_BAND_FLAG(HideIfEmpty, Flag, rmbandflags::HideIfEmpty)
    RM_BAND_FLAG(PrintBeforeSummaryBand, Flag, rmbandflags::PrintBeforeSummaryBand)
    RM_BAND_FLAG(AlignToBottom, Flag, rmbandflags::AlignToBottom)
    RM_BAND_FLAG(KeepChild, Flag1, rmbandflags::KeepChild)
    RM_BAND_FLAG(KeepFooter, Flag1, rmbandflags::KeepFooter)
    RM_BAND_FLAG(KeepTogether, Flag1, rmbandflags::KeepTogether)
    RM_BAND_FLAG(AdjustColumns, Flag1, rmbandflags::AdjustColumns)
    RM_BAND_FLAG(CalcPriority, Flag1, rmbandflags::CalcPriority)
    RM_BAND_FLAG(AppendBlankOnce, Flag1, rmbandflags::AppendBlankOnce)
    RM_BAND_FLAG(DrillDown, Flag1, rmbandflags::DrillDown)
    RM_BAND_FLAG(ResetPageNo, Flag1, rmbandflags::ResetPageNo)
    RM_BAND_FLAG(ExpandDrillDown, Flag1, rmbandflags::ExpandDrillDown)
    RM_BAND_FLAG(ShowFooterIfDrillDown, Flag1, rmbandflags::ShowFooterIfDrillDown)
    RM_BAND_FLAG(ShowDBFilter, Flag1, rmbandflags::ShowDBFilter)
    RM_BAND_FLAG(PrintChildIfInvisible, Flag1, rmbandflags::PrintChildIfInvisible)

    const platform::TMethod& OnAfterPrint() const { return Rare().OnAfterPrint; }
    void SetOnAfterPrint(const platform::TMethod& value);
    const platform::TMethod& OnBeforePrintRecord() const { return Rare().OnBeforePrintRecord; }
    void SetOnBeforePrintRecord(const platform::TMethod& value);

    bool CanPlaceOnGridView() const override { return false; }
    void DefinePopupMenu(TRMPopupMenu& popup) override;
    QRegion GetClipRgn(TRMRgnType type) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    // In the designer only: the checkered strip, its frame, band columns
    // and the caption, in a title strip when band titles are shown.
    void Draw(platform::TCanvas* canvas) override;
    // In the designer a band spans the page's printable width (a cross band
    // its printable height). Its picture stretches it, and so does the
    // designer when it shows the page, so what Save writes never depends on
    // whether the band was painted before.
    void StretchAcrossPage();

    // The kind's name, a colon and the band's name.
    QString Caption() const;
    // The title strip in designer pixels, empty without band titles.
    QRect TitleRect() const;

protected:
    void SetBandType(TRMBandType kind, quint8 typeId, const QString& baseName);
    // The conditions in the reverse-Polish form a build evaluates.
    void CompileNewPageCondition() { newPageCondition_ = Compiled(newPageCondition_); }
    void CompileGroupCondition() { groupCondition_ = Compiled(groupCondition_); }
    TRMBand* bandChild_ = nullptr;
    bool isVirtualDataSet_ = false;

private:
    QString Compiled(const QString& text) const;
    bool BuildRunning() const;

    platform::TFont font_{96};
    TRMBandType bandType_ = TRMBandType::rmbtReportTitle;
    TRMRangeBegin rangeBegin_ = TRMRangeBegin::rmrbDefault;
    TRMRangeEnd rangeEnd_ = TRMRangeEnd::rmreDefault;
    QString dataSetName_;
    int linesPerPage_ = 0;
    QString newPageCondition_;
    int rangeEndCount_ = 0;
    qint32 mmColumnGap_ = 0;
    int columns_ = 1;
    qint32 mmColumnWidth_ = 0;
    qint32 mmColumnOffset_ = 0;
    QString groupCondition_;
    QString childBandName_;
    quint32 flags1_ = 0;
    QString masterBand_;
    QString dataBandName_;
    QString outlineText_;
    QString drillDownTag_;
};

class TRMBand : public TRMCustomBandView {
public:
    KELVORA_CLASS(TRMBand)
    TRMBand();
    ~TRMBand() override;

    // ROWNO, ROWCOUNT, CURRENTCOLUMN, COLUMNS, DATASET, OBJECTS, CURPAGENO.
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;
    // Compiles the conditions, binds the dataset (a record count makes one
    // of empty records) and puts the band's range into it, keeping the
    // dataset's own.
    void PrepareObject() override;
    // Puts the dataset's range back, lets the dataset go, frees a record
    // count's rows and, after the data-filter dialog, restores its filter.
    void UnprepareObject() override;
    // The band's drill-down key from its row counter, then its record.
    void PlaceOnEndPage(platform::TStream& stream) override;

    // --- state of a build
    int Positions[2] = {1, 1};
    platform::Variant LastGroupValue;
    TRMRangeBegin SaveRangeBegin = TRMRangeBegin::rmrbFirst;
    TRMRangeEnd SaveRangeEnd = TRMRangeEnd::rmreLast;
    qint32 SaveRangeEndCount = 0;
    int CurrentColumn = 1;
    int NowLine = 0;
    int Level = 0;
    bool FirstPage = false;
    bool InPageBreakFlag = false;
    int LastPageNo = 0;
    int StartPageNo = 0;
    int AggrCount = 0;
    std::unique_ptr<TRMVariables> AggrValues;
    qint32 CrossCurX = 0;
    std::vector<TRMBand*> AryAggrBand;
    TRMBand* AggrBand = nullptr;
    // Records each aggregate entry took in since its last reset, by name.
    QHash<QString, int> AggrTaken;
    // The entries' names already taken apart, by name: every record reads
    // them all.
    QHash<QString, TRMAggregateName> AggrNames;
    bool DisableBandScript = false;
    TRMBand* NextGroup = nullptr;
    TRMBand* PrevGroup = nullptr;
    TRMBand* FirstGroup = nullptr;
    TRMBand* LastGroup = nullptr;
    TRMBand* HeaderBand = nullptr;
    TRMBand* FooterBand = nullptr;
    TRMBand* DataBand = nullptr;
    TRMBand* LastBand = nullptr;
    TRMBand* MasterDataBand = nullptr;
    qint32 CalculatedHeight = 0;
    bool NeedChangeHeight = false;
    bool NeedUnStretchObjects = false;
    qint32 mmColumnXAdjust = 0, SaveXAdjust = 0, SaveLastY = 0, SaveTop = 0, SaveMaxY = 0, MaxY = 0;
    TRMBandObjects Objects;
    std::vector<TRMReportView*> SubReports;
    bool KeepPage_FirstTime = false;
    bool NeedDecKeepPageCount = false;
    int OriginalObjectsCount = 0;
    bool PrintedFlag = false;

    // Data loops: a new run of a data or cross band over its dataset.
    // Rewinds the dataset and restarts the band's and its groups' counters;
    // false when there is nothing to run (no dataset, or an empty one and a
    // band that does not print for it).
    bool StartDataRun();
    // The band's memos print their next value even when it repeats the one
    // they printed last.
    void ForgetLastValues();

private:
    // The record source of a record count, made by the preparation.
    TRMDataset* virtualDataSet_ = nullptr;
};

#undef RM_BAND_FLAG

class TRMBandReportTitle : public TRMBand {
public:
    KELVORA_CLASS(TRMBandReportTitle)
    TRMBandReportTitle();
};
class TRMBandReportSummary : public TRMBand {
public:
    KELVORA_CLASS(TRMBandReportSummary)
    TRMBandReportSummary();
};
class TRMBandPageHeader : public TRMBand {
public:
    KELVORA_CLASS(TRMBandPageHeader)
    TRMBandPageHeader();
};
class TRMBandPageFooter : public TRMBand {
public:
    KELVORA_CLASS(TRMBandPageFooter)
    TRMBandPageFooter();
};
class TRMBandHeader : public TRMBand {
public:
    KELVORA_CLASS(TRMBandHeader)
    TRMBandHeader();
};
class TRMBandFooter : public TRMBand {
public:
    KELVORA_CLASS(TRMBandFooter)
    TRMBandFooter();
};
class TRMBandMasterData : public TRMBand {
public:
    KELVORA_CLASS(TRMBandMasterData)
    TRMBandMasterData();
    // The platform dataset's filter before the data-filter dialog changed it.
    bool SaveFiltered = false;
    QString SaveFilter;
};
class TRMBandDetailData : public TRMBandMasterData {
public:
    KELVORA_CLASS(TRMBandDetailData)
    TRMBandDetailData();
};
class TRMBandOverlay : public TRMBand {
public:
    KELVORA_CLASS(TRMBandOverlay)
    TRMBandOverlay();
};
class TRMBandColumnHeader : public TRMBand {
public:
    KELVORA_CLASS(TRMBandColumnHeader)
    TRMBandColumnHeader();
};
class TRMBandColumnFooter : public TRMBand {
public:
    KELVORA_CLASS(TRMBandColumnFooter)
    TRMBandColumnFooter();
};
class TRMBandGroupHeader : public TRMBand {
public:
    KELVORA_CLASS(TRMBandGroupHeader)
    TRMBandGroupHeader();
};
class TRMBandGroupFooter : public TRMBand {
public:
    KELVORA_CLASS(TRMBandGroupFooter)
    TRMBandGroupFooter();
};
class TRMBandChild : public TRMBand {
public:
    KELVORA_CLASS(TRMBandChild)
    TRMBandChild();
};
class TRMBandNone : public TRMBand {
public:
    KELVORA_CLASS(TRMBandNone)
    TRMBandNone();
};
class TRMBandCrossHeader : public TRMBandHeader {
public:
    KELVORA_CLASS(TRMBandCrossHeader)
    TRMBandCrossHeader();
};
class TRMBandCrossFooter : public TRMBandFooter {
public:
    KELVORA_CLASS(TRMBandCrossFooter)
    TRMBandCrossFooter();
};
class TRMBandCrossMasterData : public TRMBandMasterData {
public:
    KELVORA_CLASS(TRMBandCrossMasterData)
    TRMBandCrossMasterData();
};
class TRMBandCrossDetailData : public TRMBandDetailData {
public:
    KELVORA_CLASS(TRMBandCrossDetailData)
    TRMBandCrossDetailData();
};
class TRMBandCrossGroupHeader : public TRMBandGroupHeader {
public:
    KELVORA_CLASS(TRMBandCrossGroupHeader)
    TRMBandCrossGroupHeader();
};
class TRMBandCrossGroupFooter : public TRMBandGroupFooter {
public:
    KELVORA_CLASS(TRMBandCrossGroupFooter)
    TRMBandCrossGroupFooter();
};
class TRMBandCrossChild : public TRMBandChild {
public:
    KELVORA_CLASS(TRMBandCrossChild)
    TRMBandCrossChild();
};

// The dataset an unqualified field name reads while a report is built:
// the band's own for data bands; the first master-data band's of the page
// for titles, summaries, page, column and group bands; the report's own for
// the others. None without a current band or outside a report page.
TRMDataset* RMGetCurrentDataset(TRMReport* report);

} // namespace zivurozuzidev
