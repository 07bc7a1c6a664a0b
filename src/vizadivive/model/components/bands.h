/*
 * Declares the band hierarchy, in which TfrxBand keeps the settings and links common to all,
 * TfrxDataBand adds records and columns, and the kinds on top differ mainly in class info and a
 * few flags. Most accessors only store a value; those with side effects are defined in bands.cpp.
 * A band owns its fill, gaps and frame, while child, dataset and subreport page are links that
 * free notifications keep valid. Public fields are working state outside the published properties.
 */
#pragma once

#include "vizadivive/model/components/component.h"
#include "vizadivive/model/data/dataset_link.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/views.h"

#include <QString>
#include <memory>
#include <vector>

// Bands: the horizontal strips a report page is stacked from, each printed
// by the engine on its own occasion (a title once, a data band per record, a
// group header when its condition changes). The classes carry what the
// engine reads and the few behaviours of their own: child chains without
// cycles, column positions, the fill carried into prepared pages, and the
// character grid of dot-matrix pages. TfrxSubreport prints another page.
namespace vizadivive {

class TfrxDataSet;
class TfrxUserDataSet;
class TfrxMemoView;
class TfrxChild;
class TfrxSubreport;

// The page side of a subreport: the report page implements it, so the
// page knows which subreport object shows it.
class TfrxSubreportPageLink {
public:
    // Virtual because the page is reached through this interface by a dynamic_cast from
    // TfrxComponent, so a subreport needs no knowledge of the page's class.
    virtual ~TfrxSubreportPageLink() = default;
    virtual TfrxSubreport* SubReport() const = 0;
    // SetSubPage passes the subreport itself. Its destructor passes null, but only if SubReport()
    // still returns that same object.
    virtual void SetSubReport(TfrxSubreport* value) = 0;
};

// Whole-number distances between the band's edges and the memo that carries its fill.
// CreateFillMemo applies them; TfrxBand::Draw does not and paints the full band in the designer. A
// negative gap lets the memo reach past the edge: a left gap of -5 starts it at -5 and widens it
// by 5.
class TfrxFillGaps : public platform::TPersistent {
public:
    KELVORA_CLASS(TfrxFillGaps)
    void Assign(const platform::TPersistent* source) override;
    int Top() const { return top_; }
    void SetTop(int value) { top_ = value; }
    int Left() const { return left_; }
    void SetLeft(int value) { left_ = value; }
    int Bottom() const { return bottom_; }
    void SetBottom(int value) { bottom_ = value; }
    int Right() const { return right_; }
    void SetRight(int value) { right_ = value; }

private:
    int top_ = 0;
    int left_ = 0;
    int bottom_ = 0;
    int right_ = 0;
};

// The base of every band kind. It can hold each shared setting, but which of them a kind publishes
// is decided in that kind's class info.
class TfrxBand : public TfrxReportComponent {
public:
    KELVORA_CLASS(TfrxBand)
    explicit TfrxBand(platform::TComponent* owner);
    // Defined out of line because it has to release the child link before the members go.
    ~TfrxBand() override;

    // The class name without its first "Tfrx" and its first "Band".
    QString BandName() const;
    // The index of the most derived of the eighteen band kinds this band is, 0 for none.
    int BandNumber() const;
    QString GetDescription() const override;

    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    // These three snap to the character grid when the direct parent is a dot-matrix page. Width
    // has no override here, so the band leaves it as given.
    void SetLeft(double value) override;
    void SetTop(double value) override;
    void SetHeight(double value) override;

    // The text object that carries the band's fill and frame into prepared pages.
    void CreateFillMemo();
    // Can be called without a memo. FillMemo() returns null afterwards.
    void DisposeFillMemo();
    // Null until CreateFillMemo finds a fill or frame worth carrying, so callers must check it.
    TfrxMemoView* FillMemo() const { return fillMemo_; }

    // This flag and the other plain ones below are only stored: nothing in this class acts on
    // them.
    bool AllowSplit() const { return allowSplit_; }
    void SetAllowSplit(bool value) { allowSplit_ = value; }
    // Not owned, and null again once the child has been freed.
    TfrxChild* Child() const { return child_; }
    // A chain that would lead back to this band raises "clCirRefNotAllow".
    void SetChild(TfrxChild* value);
    bool KeepChild() const { return keepChild_; }
    void SetKeepChild(bool value) { keepChild_ = value; }
    const QString& OnAfterCalcHeight() const { return onAfterCalcHeight_; }
    void SetOnAfterCalcHeight(const QString& value) { onAfterCalcHeight_ = value; }
    const QString& OutlineText() const { return outlineText_; }
    void SetOutlineText(const QString& value) { outlineText_ = value; }
    bool StartNewPage() const { return startNewPage_; }
    void SetStartNewPage(bool value) { startNewPage_ = value; }
    bool Stretched() const { return stretched_; }
    void SetStretched(bool value) { stretched_ = value; }
    bool PrintChildIfInvisible() const { return printChildIfInvisible_; }
    void SetPrintChildIfInvisible(bool value) { printChildIfInvisible_ = value; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool value) { vertical_ = value; }
    // The fill and the gaps are made when first asked for: most bands keep
    // the plain ones all their life.
    TfrxCustomFill* Fill() const;
    // Copies the values into the band's own fill, changing its kind first if needed. The caller
    // keeps its object, and null is ignored.
    void SetFill(const TfrxCustomFill* value);
    TfrxFillType FillType() const { return fillType_; }
    // A change of kind replaces the fill object, so do not hold on to a pointer from Fill() across
    // this call. Setting the current kind again keeps the object and its settings.
    void SetFillType(TfrxFillType value);
    TfrxFillGaps* FillGap() const;
    // Makes the gaps if they do not exist yet, then copies. Null leaves the values as they are.
    void SetFillGap(const TfrxFillGaps* value) { FillGap()->Assign(value); }
    // Never null, and the same object for the band's whole life, since SetFrame assigns into it.
    TfrxFrame* Frame() const { return frame_.get(); }
    void SetFrame(const TfrxFrame* value) { frame_->Assign(value); }

    // The handlers are plain inherited fields, while the property builder takes accessor
    // functions. These wrappers give it a pair for each.
    const QString& GetOnAfterPrint() const { return OnAfterPrint; }
    void SetOnAfterPrint(const QString& v) { OnAfterPrint = v; }
    const QString& GetOnBeforePrint() const { return OnBeforePrint; }
    void SetOnBeforePrint(const QString& v) { OnBeforePrint = v; }

    // From here on come working values without accessors or published properties.
    bool Overflow = false;
    // Plain pointers, as are Header, Footer and Group below. Notification clears only the child
    // link, so whoever fills these must also reset them before the bands they name are freed.
    std::vector<TfrxBand*> SubBands;
    TfrxBand* Header = nullptr;
    TfrxBand* Footer = nullptr;
    TfrxBand* Group = nullptr;
    int LineN = 0;
    int LineThrough = 0;
    // Starts at -1, which no real count can be, so that zero objects remains a distinct answer.
    int OriginalObjectsCount = -1;
    bool HasVBands = false;
    double StretchedHeight = 0;

private:
    // False without a parent, so the setters then store a value as given.
    bool OnDotMatrixPage() const;

    bool allowSplit_ = false;
    // SetChild registers for the child's end and Notification clears this pointer. Assigning it
    // directly would skip both that and the check for cycles.
    TfrxChild* child_ = nullptr;
    bool keepChild_ = false;
    QString onAfterCalcHeight_;
    QString outlineText_;
    bool startNewPage_ = false;
    bool stretched_ = false;
    bool printChildIfInvisible_ = false;
    bool vertical_ = false;
    // None stands for a plain brush fill, as fillType_ says.
    mutable std::unique_ptr<TfrxCustomFill> fill_;
    // Changed only together with fill_ in SetFillType. Fill() depends on it when it makes a
    // missing brush fill.
    TfrxFillType fillType_ = TfrxFillType::ftBrush;
    // Created with this band as owner. DisposeFillMemo deletes it and resets the pointer.
    TfrxMemoView* fillMemo_ = nullptr;
    mutable std::unique_ptr<TfrxFillGaps> fillGap_;
    // Made in the constructor, unlike the fill and the gaps, so it is used without a check.
    std::unique_ptr<TfrxFrame> frame_;
};

// The shared base of the six record-printing kinds. It binds a dataset, offers a counted set of
// its own in place of one, and moves the band sideways from column to column.
class TfrxDataBand : public TfrxBand {
public:
    KELVORA_CLASS(TfrxDataBand)
    explicit TfrxDataBand(platform::TComponent* owner);
    // Defined in bands.cpp, where the full type of the virtual dataset is included: the unique_ptr
    // needs it to delete the object.
    ~TfrxDataBand() override;

    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    QString GetDescription() const override;

    double ColumnGap() const { return columnGap_; }
    void SetColumnGap(double value) { columnGap_ = value; }
    double ColumnWidth() const { return columnWidth_; }
    void SetColumnWidth(double value) { columnWidth_ = value; }
    // Zero is the initial value and behaves like one column in SetCurColumn.
    int Columns() const { return columns_; }
    void SetColumns(int value) { columns_ = value; }
    // Counted from 1 once SetCurColumn has run, and 0 before that.
    int CurColumn() const { return curColumn_; }
    // Past the last column wraps to the first, which starts a new row.
    void SetCurColumn(int value);
    TfrxDataSet* DataSet() const { return dataSet_.DataSet(); }
    void SetDataSet(TfrxDataSet* value);
    // Read from the link and not kept in a field of the band, so name and dataset are held in one
    // place.
    QString DataSetName() const;
    void SetDataSetName(const QString& value);
    const QString& Filter() const { return filter_; }
    void SetFilter(const QString& value) { filter_ = value; }
    bool FooterAfterEach() const { return footerAfterEach_; }
    void SetFooterAfterEach(bool value) { footerAfterEach_ = value; }
    bool KeepFooter() const { return keepFooter_; }
    void SetKeepFooter(bool value) { keepFooter_ = value; }
    bool KeepHeader() const { return keepHeader_; }
    void SetKeepHeader(bool value) { keepHeader_ = value; }
    bool KeepTogether() const { return keepTogether_; }
    void SetKeepTogether(bool value) { keepTogether_ = value; }
    bool PrintIfDetailEmpty() const { return printIfDetailEmpty_; }
    void SetPrintIfDetailEmpty(bool value) { printIfDetailEmpty_ = value; }
    int RowCount() const { return rowCount_; }
    // Also updates the virtual dataset if it has already been made.
    void SetRowCount(int value);
    const QString& OnMasterDetail() const { return onMasterDetail_; }
    void SetOnMasterDetail(const QString& value) { onMasterDetail_ = value; }
    // The band's own record source: RowCount records when no dataset is bound.
    // Made when first asked for: most bands never are, and every dataset
    // joins the process-wide list.
    TfrxUserDataSet* VirtualDataSet() const;

    // Set back to 0 by SetCurColumn each time it arrives at column 1.
    double MaxY = 0;

private:
    double columnGap_ = 0;
    double columnWidth_ = 0;
    int columns_ = 0;
    int curColumn_ = 0;
    // Holds both the dataset and its name. The band must pass it every Notification so that it can
    // forget a freed dataset.
    TfrxDataSetLink dataSet_;
    QString filter_;
    bool footerAfterEach_ = false;
    bool keepFooter_ = false;
    bool keepHeader_ = false;
    bool keepTogether_ = false;
    bool printIfDetailEmpty_ = false;
    int rowCount_ = 0;
    QString onMasterDetail_;
    // Null until VirtualDataSet() is first called. The set has no component owner, so this pointer
    // alone deletes it.
    mutable std::unique_ptr<TfrxUserDataSet> virtualDataSet_;
};

#define KV_DECLARE_BAND(Name, Base)                                                                                    \
    class Name : public Base {                                                                                         \
    public:                                                                                                            \
        KELVORA_CLASS(Name)                                                                                            \
        using Base::Base;                                                                                              \
    };

// These kinds hold no data of their own and inherit their constructors. What sets them apart is
// the class info that KV_BAND_INFO defines in bands.cpp, so a kind added here needs an entry
// there. TfrxNullBand is the exception in behaviour: CreateFillMemo passes it over.
KV_DECLARE_BAND(TfrxReportTitle, TfrxBand)
KV_DECLARE_BAND(TfrxReportSummary, TfrxBand)
KV_DECLARE_BAND(TfrxFooter, TfrxBand)
KV_DECLARE_BAND(TfrxMasterData, TfrxDataBand)
KV_DECLARE_BAND(TfrxDetailData, TfrxDataBand)
KV_DECLARE_BAND(TfrxSubdetailData, TfrxDataBand)
KV_DECLARE_BAND(TfrxDataBand4, TfrxDataBand)
KV_DECLARE_BAND(TfrxDataBand5, TfrxDataBand)
KV_DECLARE_BAND(TfrxDataBand6, TfrxDataBand)
KV_DECLARE_BAND(TfrxChild, TfrxBand)
KV_DECLARE_BAND(TfrxColumnHeader, TfrxBand)
KV_DECLARE_BAND(TfrxColumnFooter, TfrxBand)
KV_DECLARE_BAND(TfrxNullBand, TfrxBand)

#undef KV_DECLARE_BAND

class TfrxPageHeader : public TfrxBand {
public:
    KELVORA_CLASS(TfrxPageHeader)
    using TfrxBand::TfrxBand;
    bool PrintOnFirstPage() const { return printOnFirstPage_; }
    void SetPrintOnFirstPage(bool value) { printOnFirstPage_ = value; }

private:
    // Must agree with the Default(true) in this kind's class info. If only one is changed, a newly
    // made band and the published default say different things.
    bool printOnFirstPage_ = true;
};

class TfrxPageFooter : public TfrxBand {
public:
    KELVORA_CLASS(TfrxPageFooter)
    using TfrxBand::TfrxBand;
    bool PrintOnFirstPage() const { return printOnFirstPage_; }
    void SetPrintOnFirstPage(bool value) { printOnFirstPage_ = value; }
    bool PrintOnLastPage() const { return printOnLastPage_; }
    void SetPrintOnLastPage(bool value) { printOnLastPage_ = value; }

private:
    // Both flags start as true, matching their published defaults, and are independent of each
    // other.
    bool printOnFirstPage_ = true;
    bool printOnLastPage_ = true;
};

class TfrxHeader : public TfrxBand {
public:
    KELVORA_CLASS(TfrxHeader)
    using TfrxBand::TfrxBand;
    bool ReprintOnNewPage() const { return reprintOnNewPage_; }
    void SetReprintOnNewPage(bool value) { reprintOnNewPage_ = value; }

private:
    // Off at first, as its published default says.
    bool reprintOnNewPage_ = false;
};

class TfrxGroupHeader : public TfrxBand {
public:
    KELVORA_CLASS(TfrxGroupHeader)
    using TfrxBand::TfrxBand;
    // Adds the drill name to the base's differences when DrillDown is set.
    QString Diff(const TfrxComponent* other) const override;

    const QString& Condition() const { return condition_; }
    void SetCondition(const QString& value) { condition_ = value; }
    const QString& DrillName() const { return drillName_; }
    void SetDrillName(const QString& value) { drillName_ = value; }
    bool DrillDown() const { return drillDown_; }
    void SetDrillDown(bool value) { drillDown_ = value; }
    bool ExpandDrillDown() const { return expandDrillDown_; }
    void SetExpandDrillDown(bool value) { expandDrillDown_ = value; }
    bool ShowFooterIfDrillDown() const { return showFooterIfDrillDown_; }
    void SetShowFooterIfDrillDown(bool value) { showFooterIfDrillDown_ = value; }
    bool ShowChildIfDrillDown() const { return showChildIfDrillDown_; }
    void SetShowChildIfDrillDown(bool value) { showChildIfDrillDown_ = value; }
    bool KeepTogether() const { return keepTogether_; }
    void SetKeepTogether(bool value) { keepTogether_ = value; }
    bool ReprintOnNewPage() const { return reprintOnNewPage_; }
    void SetReprintOnNewPage(bool value) { reprintOnNewPage_ = value; }
    bool ResetPageNumbers() const { return resetPageNumbers_; }
    void SetResetPageNumbers(bool value) { resetPageNumbers_ = value; }

    // Working state next to Condition. It has no accessors and is not among the published
    // properties.
    platform::Variant LastValue;

private:
    QString condition_;
    QString drillName_;
    // Decides whether Diff writes the drill name. The name itself may be set while this is false
    // and is then left out.
    bool drillDown_ = false;
    bool expandDrillDown_ = false;
    bool showFooterIfDrillDown_ = false;
    bool showChildIfDrillDown_ = false;
    bool keepTogether_ = false;
    bool reprintOnNewPage_ = false;
    bool resetPageNumbers_ = false;
};

class TfrxGroupFooter : public TfrxBand {
public:
    KELVORA_CLASS(TfrxGroupFooter)
    using TfrxBand::TfrxBand;
    bool HideIfSingleDataRecord() const { return hideIfSingleDataRecord_; }
    void SetHideIfSingleDataRecord(bool value) { hideIfSingleDataRecord_ = value; }

private:
    // Matches the published default of false.
    bool hideIfSingleDataRecord_ = false;
};

class TfrxOverlay : public TfrxBand {
public:
    KELVORA_CLASS(TfrxOverlay)
    using TfrxBand::TfrxBand;
    bool PrintOnTop() const { return printOnTop_; }
    void SetPrintOnTop(bool value) { printOnTop_ = value; }

private:
    bool printOnTop_ = false;
};

// A view placed among other objects, not a band, although it stands in for a whole page. It refers
// to that page without owning it, and the page can refer back through TfrxSubreportPageLink.
class TfrxSubreport : public TfrxView {
public:
    KELVORA_CLASS(TfrxSubreport)
    explicit TfrxSubreport(platform::TComponent* owner);
    // Clears the page's back link and the free notification, so that neither side keeps a pointer
    // to a dead object.
    ~TfrxSubreport() override;

    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    QString GetDescription() const override;

    // The page printed in place of this object (published as "Page").
    TfrxComponent* SubPage() const { return page_; }
    // A page that is not none learns this object as its subreport.
    void SetSubPage(TfrxComponent* value);
    bool PrintOnParent() const { return printOnParent_; }
    void SetPrintOnParent(bool value) { printOnParent_ = value; }

private:
    // Kept valid by the registration in SetSubPage and cleared in Notification. Any new code that
    // changes it should go through the setter.
    TfrxComponent* page_ = nullptr;
    bool printOnParent_ = false;
};

} // namespace vizadivive
