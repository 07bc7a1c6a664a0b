#pragma once

#include "platform/graphics/canvas.h"
#include "platform/runtime/component_storage.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/designer_base.h"
#include "zivurozuzidev/core/model/persistent.h"
#include "zivurozuzidev/core/model/report_types.h"
#include "zivurozuzidev/core/model/styles.h"
#include "zivurozuzidev/core/model/units.h"

#include <QRegion>
#include <QString>
#include <climits>
#include <cmath>
#include <memory>

// The objects that stand on a page: every memo, picture, line, shape,
// sub-report, outline entry, band, dialog component and add-in object is a
// TRMView. A view keeps its geometry in thousandths of a millimetre and shows
// it in the report's unit while the report is designed (screen pixels
// otherwise), carries its design text (Memo) and output text (Memo1), a frame
// of four lines with a shadow, a fill, restrictions, two option words, event
// bindings and the state of the drawing in progress. Scripts reach it by
// upper-case property names.
//
// TRMReportView adds what printed objects share: band alignment, shift and
// stretch partners, the display format, the before-print events and preview
// clicks, the common stream record (a template and a prepared-page variant),
// frame drawing, and the writing of an object into a prepared page.
//
// Views are allocated like components (platform/runtime/component_storage.h). What
// most objects leave at its default (events, hyperlinks, tags, script names,
// the mirrored control) lives in one block made on first write.
namespace zivurozuzidev {

class TRMBand;
class TRMCustomPage;
class TRMDataset;
class TRMRecordReader;
class TRMRecordWriter;
class TRMReport;

// Templates are written designing; prepared pages printing.
enum class TRMStreamMode : quint8 { rmsmDesigning, rmsmPrinting };
enum TRMRestriction : quint8 { rmrtDontModify, rmrtDontSize, rmrtDontMove, rmrtDontDelete, rmrtDontEditMemo };
// A set of TRMRestriction, bit k for member k; bits beyond them are kept as read.
using TRMRestrictions = quint8;
enum class TRMBandAlign : quint8 { rmbaNone, rmbaLeft, rmbaRight, rmbaBottom, rmbaTop, rmbaCenter };
enum class TRMExportMode : quint8 { rmemText, rmemPicture, rmemRtf };
// The designer's clipping region, or that region widened for redrawing.
enum class TRMRgnType : quint8 { rmrtNormal, rmrtExtended };
// How much of a stretchable object is drawn.
enum class TRMDrawMode : quint8 { rmdmAll, rmdmAfterCalcHeight, rmdmPart };

const platform::TTypeInfo& TypeInfoTRMRestrictions();
const platform::TTypeInfo& TypeInfoTRMBandAlign();
// The event types of views.
const platform::TTypeInfo& TypeInfoTRMPreviewClickEvent();
const platform::TTypeInfo& TypeInfoTRMPreviewClickUrlEvent();
const platform::TTypeInfo& TypeInfoTRMOnDesignerChangSizeEvent();

// Bits of the option word FFlags; what a bit means depends on the class
// that declares its property (bands give most bits their own meaning).
namespace rmflags {
constexpr quint32 WordWrap = 1u << 0;
constexpr quint32 WordBreak = 1u << 1;
constexpr quint32 AutoWidth = 1u << 2;
constexpr quint32 DBFieldOnly = 1u << 3;
constexpr quint32 SuppressRepeated = 1u << 4;
constexpr quint32 HideZeros = 1u << 5;
constexpr quint32 Underlines = 1u << 6;
constexpr quint32 MergeRepeated = 1u << 8;
constexpr quint32 CalcNoVisible = 1u << 10;
constexpr quint32 AllowHtmlTag = 1u << 11;
constexpr quint32 ExportAsNumber = 1u << 12;
constexpr quint32 CharWrap = 1u << 15;
constexpr quint32 StretchedMax = 1u << 16;
constexpr quint32 NeedsCalculation = 1u << 17;
constexpr quint32 SubObject = 1u << 18;
constexpr quint32 ParentWidth = 1u << 19;
constexpr quint32 Transparent = 1u << 20;
constexpr quint32 ReprintOnOverFlow = 1u << 21;
constexpr quint32 TextOnly = 1u << 22;
constexpr quint32 ShowAtAppendBlank = 1u << 24;
constexpr quint32 HookObject = 1u << 25;
constexpr quint32 ExcludedFromUndo = 1u << 26;
constexpr quint32 Printable = 1u << 27;
constexpr quint32 PrintFrame = 1u << 28;
constexpr quint32 ParentHeight = 1u << 29;
constexpr quint32 Stretched = 1u << 31;
// FNewFlags.
constexpr quint32 HiddenAtNewColumn = 1u << 0;
constexpr quint32 AutoAddBlank = 1u << 31;
} // namespace rmflags

// The members a view rarely leaves at their default.
struct TRMViewRare {
    QString Url;
    QString TagStr;
    QString FlowTo;
    QString Style;
    QString ShiftWith;
    QString StretchWith;
    QString SubReportName;
    QString DataFieldName;
    QString ExpressionDelimiters = QStringLiteral("[;]");
    qint32 Cursor = 0;
    qint32 TabOrder = -1;
    platform::TComponent* Component = nullptr;
    TRMDataset* DataSet = nullptr;
    platform::TMethod OnBeforePrint;
    platform::TMethod OnBeforeCalc;
    platform::TMethod OnAfterCalc;
    platform::TMethod OnPreviewClick;
    platform::TMethod OnPreviewClickUrl;
    platform::TMethod OnDesignerChangeSize;
    platform::TMethod OnAfterPrint;
    platform::TMethod OnBeforePrintRecord;
};

// The four sides of a frame and the shadow, made with the object.
struct TRMViewFrame {
    explicit TRMViewFrame(TRMCustomView* view) : Left(view), Top(view), Right(view), Bottom(view), Shadow(view) {}
    // Beside the objects, in their slabs.
    static void* operator new(std::size_t size) { return platform::component_storage::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        platform::component_storage::Free(block, size);
    }
    TRMFrameLine Left;
    TRMFrameLine Top;
    TRMFrameLine Right;
    TRMFrameLine Bottom;
    TRMShadowStyle Shadow;
};

class TRMView : public TRMCustomView {
public:
    KELVORA_CLASS(TRMView)
    TRMView();
    ~TRMView() override;

    static void* operator new(std::size_t size) { return platform::component_storage::Allocate(size); }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        platform::component_storage::Free(block, size);
    }

    // --- name and place
    // A name another object of a report being designed has already is
    // ignored. AfterNameChange and the mirrored component's rename follow;
    // when either fails the previous name comes back.
    void SetName(const QString& value) override;
    // Gives the object the name BaseName + n, n the first number after the
    // report's LastID that no object of the report has.
    void CreateName(TRMReport* report);
    TRMCustomPage* ParentPage() const { return parentPage_; }
    // The object leaves its page's list and enters the new page's, which
    // then owns it; it gets a generated name when NeedCreateName is set in
    // designing mode, and adopts the page's report. With none the object
    // leaves its page and its caller owns it.
    virtual void SetParentPage(TRMCustomPage* page);
    TRMReport* ParentReport() const { return parentReport_; }
    void SetParentReport(TRMReport* report) { parentReport_ = report; }
    // The page keeps the object's place: called as it enters or leaves a
    // page's list.
    void PlacedOnPage(TRMCustomPage* page) override;

    // --- geometry
    qint32 nmLeft() const { return nmLeft_; }
    void SetnmLeft(qint32 value) { nmLeft_ = value; }
    qint32 nmTop() const { return nmTop_; }
    void SetnmTop(qint32 value) { nmTop_ = value; }
    qint32 nmWidth() const { return nmWidth_; }
    void SetnmWidth(qint32 value) { nmWidth_ = value; }
    qint32 nmHeight() const { return nmHeight_; }
    void SetnmHeight(qint32 value) { nmHeight_ = value; }
    qint32 mmGapLeft() const { return mmGapLeft_; }
    void SetmmGapLeft(qint32 value) { mmGapLeft_ = value; }
    qint32 mmGapTop() const { return mmGapTop_; }
    void SetmmGapTop(qint32 value) { mmGapTop_ = value; }
    // Rounded screen pixels.
    int spLeft() const;
    void SetspLeft(int value);
    int spTop() const;
    void SetspTop(int value);
    int spWidth() const;
    void SetspWidth(int value);
    int spHeight() const;
    void SetspHeight(int value);
    int spRight() const;
    int spBottom() const;
    void SetspBounds(int left, int top, int width, int height);
    void SetBounds(double left, double top, double width, double height);
    // Zoomed designer pixels; writing is refused where a restriction forbids
    // the move or the resize, and a container moves its controls along.
    int spLeft_Designer() const;
    void SetspLeft_Designer(int value);
    int spTop_Designer() const;
    void SetspTop_Designer(int value);
    int spWidth_Designer() const;
    void SetspWidth_Designer(int value);
    int spHeight_Designer() const;
    void SetspHeight_Designer(int value);
    int spRight_Designer() const;
    int spBottom_Designer() const;
    double spLeft_Designer1() const;
    void SetspLeft_Designer1(double value);
    double spTop_Designer1() const;
    void SetspTop_Designer1(double value);
    double spWidth_Designer1() const;
    void SetspWidth_Designer1(double value);
    double spHeight_Designer1() const;
    void SetspHeight_Designer1(double value);
    double spRight_Designer1() const;
    void SetspRight_Designer1(double value);
    double spBottom_Designer1() const;
    void SetspBottom_Designer1(double value);
    // The unit sizes are shown in: screen pixels on a dialog page; else the
    // report's while it is in designing mode, screen pixels otherwise and
    // without a report.
    TRMUnitType GetUnits() const;
    TRMUnitType ShownUnits() const override { return GetUnits(); }
    // The report's document mode; designing without a report.
    TRMDocMode GetDocMode() const;
    // The designer's zoom in percent (100 without a designer).
    int DesignerFactor() const;

    // --- text
    // The design text (expressions, field references, file names).
    platform::TStringList* Memo() { return &memo_; }
    // The same for the property tables.
    platform::TStringList* MemoLines() const { return const_cast<platform::TStringList*>(&memo_); }
    const platform::TStrings* Memo() const override { return &memo_; }
    void SetMemo(const platform::TStrings* value);
    // The output text built from Memo while a report is built.
    platform::TStringList* Memo1() { return &memo1_; }
    const platform::TStringList* Memo1() const { return &memo1_; }
    void SetMemo1(const platform::TStrings* value);

    // --- look
    TRMFrameLine* LeftFrame() const { return &frame_->Left; }
    void SetLeftFrame(TRMFrameLine* value) { frame_->Left.Assign(value); }
    TRMFrameLine* TopFrame() const { return &frame_->Top; }
    void SetTopFrame(TRMFrameLine* value) { frame_->Top.Assign(value); }
    TRMFrameLine* RightFrame() const { return &frame_->Right; }
    void SetRightFrame(TRMFrameLine* value) { frame_->Right.Assign(value); }
    TRMFrameLine* BottomFrame() const { return &frame_->Bottom; }
    void SetBottomFrame(TRMFrameLine* value) { frame_->Bottom.Assign(value); }
    TRMShadowStyle* ShadowStyle() const { return &frame_->Shadow; }
    void SetShadowStyle(TRMShadowStyle* value) { frame_->Shadow.Assign(value); }
    quint16 LeftRightFrame() const { return leftRightFrame_; }
    void SetLeftRightFrame(quint16 value) { leftRightFrame_ = value; }
    void SetFrameVisible(bool visible);
    platform::TColor FillColor() const { return fillColor_; }
    virtual void SetFillColor(platform::TColor value);
    platform::TBrushStyle BrushStyle() const { return brushStyle_; }
    void SetBrushStyle(platform::TBrushStyle value) { brushStyle_ = value; }
    TRMRestrictions Restrictions() const { return restrictions_; }
    void SetRestrictions(TRMRestrictions value) { restrictions_ = value; }
    bool HasRestriction(TRMRestriction r) const { return (restrictions_ & (1u << r)) != 0; }
    // Whether the designer's commands must leave the object as it is: a
    // change of any property (rmrtDontModify), of its place (rmrtDontMove)
    // or of its size (rmrtDontSize), forbidden by its own restrictions or
    // by the designer's (rmdrDontModifyObj and the matching one), while
    // one is open. Don't modify holds the other two.
    bool ChangeForbidden(TRMRestriction change) const;
    bool ModifyForbidden() const { return ChangeForbidden(rmrtDontModify); }
    bool MoveForbidden() const { return ChangeForbidden(rmrtDontMove); }
    bool SizeForbidden() const { return ChangeForbidden(rmrtDontSize); }
    // The extra size the visible frame lines take, in thousandths of a
    // millimetre: half of each line, and twice its width more when double.
    qint32 TopBottomFrameSize() const;
    qint32 LeftRightFrameSize() const;

    // --- options
    quint32 Flags() const { return flags_; }
    void SetFlags(quint32 value) { flags_ = value; }
    bool Flag(quint32 mask) const { return (flags_ & mask) != 0; }
    void SetFlag(quint32 mask, bool value) { flags_ = (flags_ & ~mask) | (value ? mask : 0); }
    quint32 NewFlags() const { return newFlags_; }
    void SetNewFlags(quint32 value) { newFlags_ = value; }
    bool IsBand() const { return isBand_; }
    bool IsCrossBand() const { return isCrossBand_; }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool value) { parentFont_ = value; }
    qint32 Tag() const { return tag_; }
    void SetTag(qint32 value) { tag_ = value; }
    const QString& TagStr() const { return Rare().TagStr; }
    void SetTagStr(const QString& value);
    const QString& Url() const { return Rare().Url; }
    virtual void SetUrl(const QString& value);
    const QString& FlowTo() const { return Rare().FlowTo; }
    void SetFlowTo(const QString& value);
    const QString& Style() const { return Rare().Style; }
    void SetStyle(const QString& value);
    qint32 Cursor() const { return Rare().Cursor; }
    void SetCursor(qint32 value);
    const QString& ExpressionDelimiters() const { return Rare().ExpressionDelimiters; }
    void SetExpressionDelimiters(const QString& value);
    qint32 TabOrder() const { return Rare().TabOrder; }
    void SetTabOrder(qint32 value);
    // The platform component the object mirrors (dialog controls).
    platform::TComponent* Component() const { return Rare().Component; }
    void SetComponent(platform::TComponent* value);
    TRMDataset* DataSet() const { return Rare().DataSet; }
    void SetDataSet(TRMDataset* value);
    const QString& DataFieldName() const { return Rare().DataFieldName; }
    void SetDataFieldName(const QString& value);
    const platform::TMethod& OnDesignerChangeSize() const { return Rare().OnDesignerChangeSize; }
    void SetOnDesignerChangeSize(const platform::TMethod& value);
    bool IsStringValue() const { return isStringValue_; }
    void SetHoldsString(bool value) override { isStringValue_ = value; }
    bool IsSubObject() const { return Flag(rmflags::SubObject); }
    void SetSubObject(bool value) { SetFlag(rmflags::SubObject, value); }
    bool IsExcludedFromUndo() const { return Flag(rmflags::ExcludedFromUndo); }
    void SetExcludedFromUndo(bool value) { SetFlag(rmflags::ExcludedFromUndo, value); }
    // Whether view is one of the sub-objects this object keeps on its page
    // and writes in its own record.
    virtual bool OwnsSubObject(const TRMView&) const { return false; }
    // True when any event binding of the object names a procedure.
    bool HasEventHandlers() const;

    // --- script access
    // Upper-case names answered before the published properties: MEMO,
    // MEMO1, TEXT, ASSTRING, VALUE, CALCVALUE, ASFLOAT …, ASINTEGER,
    // ASBOOLEAN, PARENTPAGE, and the calls SETSPBOUNDS and SETFRAMEVISIBLE.
    // Dialog controls use only their published properties.
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;
    bool SetPropValue(platform::TObject* object, const QString& name, const platform::Variant& value) override;
    // By name, upper-cased; an unanswered read gives Null.
    platform::Variant GetProp(const QString& name);
    void SetProp(const QString& name, const platform::Variant& value);

    // --- designer support
    // Sets a published property on every selected object of the designer's
    // page, between its BeforeChange and AfterChange.
    void SetPropertyOnSelected(const QString& name, const platform::Variant& value);
    // The last band of the designer's page whose rectangle holds the
    // object's top-left corner.
    TRMView* FindDesignerBand() const;
    // A copy of another view through its designing record, then its name
    // and selection.
    void Assign(const platform::TPersistent* source) override;
    // Unless view is output-only, the report's before-print for lines.
    void DoReportBeforePrint(platform::TStrings* lines, TRMView* view);

    // --- virtual operations
    virtual void SetObjectSubType(int) {}
    virtual void ClearContents() { memo_.Clear(); }
    // After a rename, after CreateName, and to every object once a report
    // has been loaded.
    virtual void AfterNameChange() {}
    virtual void ReservedHook() {}
    virtual void AfterLoad() {}
    virtual void AfterLoadNonReportPage() {}
    // Scales geometry, gaps and line widths by FactorX and FactorY for a
    // drawing and computes RealRect; RestoreAfterDraw puts the stored
    // values back. In designing mode the factors are the designer's zoom.
    virtual void ScaleForDraw();
    virtual void RestoreAfterDraw();
    virtual void DrawBackground();
    virtual void PrepareObject() {}
    virtual void UnprepareObject() {}
    virtual QString GetDisplayCaption() const { return {}; }
    // True by default; memos, calc memos and sub-reports answer false.
    virtual bool ReservedQuery1() const { return true; }
    // Whether the report must keep its prepared pages uncompressed.
    virtual bool PreventsPageCompression() const { return false; }
    virtual bool IsContainerObject() const { return false; }
    virtual bool IsContainerControl() const { return false; }
    virtual bool ReservedQuery2() const { return false; }
    virtual void ShowEditor() {}
    // Whether ShowEditor opens an editor; the designer offers its edit
    // command only then. Every class with an editor answers true.
    virtual bool HasEditor() const { return false; }
    virtual void DefinePopupMenu(TRMPopupMenu& popup);
    // The object's area on the designer's page.
    virtual QRegion GetClipRgn(TRMRgnType type);
    virtual void LoadFromStream(platform::TStream& stream) = 0;
    virtual void SaveToStream(platform::TStream& stream) = 0;
    virtual void Draw(platform::TCanvas* canvas) = 0;
    // How far Draw reaches past the object's box on each side (left, top,
    // right, bottom), in pixels at the object's present geometry, so that a
    // picture of the object can hold all it draws. Most draw inside.
    virtual platform::TRect DrawnOutside() { return {}; }

    // A dialog control placed inside another control names it here.
    virtual QString ParentControlName() const { return {}; }
    virtual bool IsDialogControl() const { return false; }

    // --- fields of the build and of drawing
    quint8 Typ = 100;
    QString BaseName = QStringLiteral("View");
    platform::TCanvas* Canvas = nullptr;
    TRMStreamMode StreamMode = TRMStreamMode::rmsmDesigning;
    TRMBand* ParentBand = nullptr;
    qint32 ObjectID = 0;
    bool IsBlobField = false;
    bool NeedWrapped = false;
    bool IsPrinting = false;
    bool DrawFocusedFrame = true;
    bool DBComponent = false;
    bool Selected = false;
    bool NeedCreateName = true;
    double FactorX = 1;
    double FactorY = 1;
    qint32 OffsetLeft = 0;
    qint32 OffsetTop = 0;
    platform::TRect RealRect;
    qint32 OriginalTop = 0, OriginalHeight = 0, OriginalTop1 = 0, OriginalHeight1 = 0;
    // What ScaleForDraw keeps.
    struct TSaved {
        qint32 GapX = 0, GapY = 0, Left = 0, Top = 0, Width = 0, Height = 0;
        qint32 FWLeft = 0, FWTop = 0, FWRight = 0, FWBottom = 0, ShadowWidth = 0, FontWidth = 0;
    } nmSave;

protected:
    const TRMViewRare& Rare() const;
    TRMViewRare& RareForWrite();
    static const TRMViewRare& DefaultRare();
    // A rare member takes a value; its block is made only for a value other
    // than the default.
    template <class T>
    void SetRare(T TRMViewRare::*member, const T& value)
    {
        if (rare_ || !(value == DefaultRare().*member))
            RareForWrite().*member = value;
    }
    void SetBandMarks(bool band, bool crossBand)
    {
        isBand_ = band;
        isCrossBand_ = crossBand;
    }
    // What ScaleForDraw saves and scales beyond the view's own fields (a
    // memo's font width).
    virtual void ScaleExtra(double) {}
    virtual void RestoreExtra() {}
    // The report's load errors get a line (nothing without a report).
    void AddLoadError(const QString& line) const;
    // A name read from a record: stored as it is, then announced as a
    // rename is.
    void LoadName(const QString& name);
    // An enumeration byte: one outside the type's count reads as fallback
    // and adds a load error naming the field.
    quint8 ReadEnumByte(platform::TStream& stream, int count, quint8 fallback, const char* field) const;
    quint8 ReadEnumByte(TRMRecordReader& in, int count, quint8 fallback, const char* field) const;
    void ReadFrameLine(TRMRecordReader& in, TRMFrameLine& line, quint16 version) const;
    static void WriteFrameLine(TRMRecordWriter& out, const TRMFrameLine& line);

private:
    void MoveContainedControls(int dxPixels, int dyPixels, qint32 dxThousandths, qint32 dyThousandths);
    void StoreName(const QString& value);
    // AfterNameChange and the mirrored component's rename; previous comes
    // back when either fails.
    void AnnounceName(const QString& previous);

    TRMCustomPage* parentPage_ = nullptr;
    TRMReport* parentReport_ = nullptr;
    qint32 nmLeft_ = 0;
    qint32 nmTop_ = 0;
    qint32 nmWidth_ = 0;
    qint32 nmHeight_ = 0;
    qint32 mmGapLeft_ = 0;
    qint32 mmGapTop_ = 0;
    quint32 flags_ = 0;
    quint32 newFlags_ = 0;
    platform::TColor fillColor_ = platform::clNone;
    qint32 tag_ = 0;
    quint16 leftRightFrame_ = 0;
    TRMRestrictions restrictions_ = 0;
    platform::TBrushStyle brushStyle_ = platform::TBrushStyle::bsSolid;
    bool parentFont_ = true;
    bool isBand_ = false;
    bool isCrossBand_ = false;
    bool visible_ = true;
    bool isStringValue_ = false;
    platform::TStringList memo_;
    platform::TStringList memo1_;
    std::unique_ptr<TRMViewFrame> frame_;
    std::unique_ptr<TRMViewRare> rare_;
};

class TRMReportView : public TRMView {
public:
    KELVORA_CLASS(TRMReportView)
    TRMReportView();

    // --- published
    // In the unit of GetUnits; while the report is designed a forbidden move
    // or resize is refused.
    double Left() const;
    void SetLeft(double value);
    double Top() const;
    void SetTop(double value);
    double Width() const;
    void SetWidth(double value);
    double Height() const;
    void SetHeight(double value);
    double GapLeft() const;
    void SetGapLeft(double value);
    double GapTop() const;
    void SetGapTop(double value);
    int spGapLeft() const;
    void SetspGapLeft(int value);
    int spGapTop() const;
    void SetspGapTop(int value);
    // The first line of Memo; writing sets the text (and DBFieldOnly of a memo).
    QString DataField() const;
    virtual void SetDataField(const QString& value);
    const QString& DisplayFormat() const { return displayFormat_; }
    virtual void SetDisplayFormat(const QString& value);
    const TRMFormat& FormatFlag() const { return formatFlag_; }
    void SetFormatFlag(const TRMFormat& value) { formatFlag_ = value; }
    bool PrintFrame() const { return Flag(rmflags::PrintFrame); }
    void SetPrintFrame(bool value) { SetFlag(rmflags::PrintFrame, value); }
    bool Printable() const { return Flag(rmflags::Printable); }
    void SetPrintable(bool value) { SetFlag(rmflags::Printable, value); }
    bool TextOnly() const { return Flag(rmflags::TextOnly); }
    void SetTextOnly(bool value) { SetFlag(rmflags::TextOnly, value); }
    bool ReprintOnOverFlow() const { return Flag(rmflags::ReprintOnOverFlow); }
    void SetReprintOnOverFlow(bool value) { SetFlag(rmflags::ReprintOnOverFlow, value); }
    bool ParentWidth() const { return Flag(rmflags::ParentWidth); }
    void SetParentWidth(bool value) { SetFlag(rmflags::ParentWidth, value); }
    bool ParentHeight() const { return Flag(rmflags::ParentHeight); }
    void SetParentHeight(bool value) { SetFlag(rmflags::ParentHeight, value); }
    bool ShowAtNewColumn() const { return (NewFlags() & rmflags::HiddenAtNewColumn) == 0; }
    void SetShowAtNewColumn(bool value);
    bool Stretched() const { return Flag(rmflags::Stretched); }
    void SetStretched(bool value) { SetFlag(rmflags::Stretched, value); }
    bool StretchedMax() const { return Flag(rmflags::StretchedMax); }
    void SetStretchedMax(bool value) { SetFlag(rmflags::StretchedMax, value); }
    // Setting a non-empty one clears the other.
    const QString& ShiftWith() const { return Rare().ShiftWith; }
    void SetShiftWith(const QString& value);
    const QString& StretchWith() const { return Rare().StretchWith; }
    void SetStretchWith(const QString& value);
    TRMBandAlign BandAlign() const { return bandAlign_; }
    void SetBandAlign(TRMBandAlign value) { bandAlign_ = value; }
    void SetUrl(const QString& value) override;
    const QString& SubReportName() const { return Rare().SubReportName; }
    void SetSubReportName(const QString& value);

    const platform::TMethod& OnBeforePrint() const { return Rare().OnBeforePrint; }
    void SetOnBeforePrint(const platform::TMethod& value);
    const platform::TMethod& OnBeforeCalc() const { return Rare().OnBeforeCalc; }
    void SetOnBeforeCalc(const platform::TMethod& value);
    const platform::TMethod& OnAfterCalc() const { return Rare().OnAfterCalc; }
    void SetOnAfterCalc(const platform::TMethod& value);
    const platform::TMethod& OnPreviewClick() const { return Rare().OnPreviewClick; }
    void SetOnPreviewClick(const platform::TMethod& value);
    const platform::TMethod& OnPreviewClickUrl() const { return Rare().OnPreviewClickUrl; }
    void SetOnPreviewClickUrl(const platform::TMethod& value);

    // --- what the report asks of a printed object
    bool OutputOnly() const override { return outputOnly_; }
    void SetOutputOnly(bool value) { outputOnly_ = value; }
    void GetDisplayFormat(QString& formatText, TRMFormat& format) const override;

    // --- operations
    // Band alignment: places the object by its band or page before it is
    // printed or drawn; sets Canvas and makes it the report's current view.
    void BeginDraw(platform::TCanvas* canvas);
    // Evaluates the compiled Url; a leading "@" or "#" stays in front.
    void EvaluateUrl();
    // Every bracketed expression of the line replaced by its formatted
    // value. A value is not expanded again; an unmatched "[" gives the rest
    // of the line as the value of an empty expression.
    void ExpandExpressions(QString& line);
    // The canvas font height for a band's caption at FactorY.
    int ScaledFontHeight(int size) const;

    // --- virtual operations
    virtual void DrawFrame();
    // The before-print step: alignment, Memo1 from Memo, OnBeforePrint,
    // expansion, the report's before-print hand-off.
    virtual void PrepareForPrint(platform::TStream& stream);
    // Writes the object into a prepared page: type byte, class name for
    // add-ins, the printing record. An invisible object writes nothing.
    virtual void PlaceOnEndPage(platform::TStream& stream);
    virtual void AfterPrepareForPrint(platform::TStream&) {}
    void LoadBlobData() override {}
    virtual void PrepareExport() {}
    virtual TRMExportMode GetExportMode() const { return TRMExportMode::rmemPicture; }
    virtual QString GetExportText() { return {}; }
    // The object drawn into a new bitmap of (spWidth + 1) × (spHeight + 1)
    // pixels, widened by what it draws past its box (DrawnOutside), its
    // frame hidden unless withFrame.
    virtual QImage GetExportGraphic(bool withFrame);

    void PrepareObject() override;
    void DefinePopupMenu(TRMPopupMenu& popup) override;
    QRegion GetClipRgn(TRMRgnType type) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;

    bool NeedPrint = false;
    qint32 mmOldTop = 0;
    qint32 mmOldHeight = 0;
    bool UseBandHeight = false;
    TRMReportView* StretchWithView = nullptr;
    TRMReportView* ShiftWithView = nullptr;

protected:
    // Whether the object stretches (its popup menu shows the two items).
    virtual bool IsStretchable() const { return false; }
    // The class name written after type byte 100.
    virtual QString StreamClassName() const { return ClassName(); }
    // The Url compiled into reverse-Polish text, a leading marker kept.
    QString CompileMarked(const QString& text, bool keepMarker) const;
    // The value of a compiled text, as text.
    QString EvaluateCompiled(const QString& compiled, bool keepMarker) const;

private:
    void ApplyBandAlign();

    QString displayFormat_;
    TRMFormat formatFlag_;
    TRMBandAlign bandAlign_ = TRMBandAlign::rmbaNone;
    bool outputOnly_ = false;
};

// A printed object that can grow downwards and split across pages.
class TRMStretcheableView : public TRMReportView {
public:
    KELVORA_CLASS(TRMStretcheableView)
    TRMStretcheableView();

    // The height the content needs, stored in CalculatedHeight.
    virtual qint32 CalcHeight() = 0;
    // The height of what did not fit after a split.
    virtual qint32 RemainHeight() = 0;
    // The before-calculation and before-print steps and the output lines.
    virtual void PrepareContent() = 0;

    TRMDrawMode DrawMode = TRMDrawMode::rmdmAll;
    qint32 CalculatedHeight = 0;
    qint32 ActualHeight = 0;

protected:
    bool IsStretchable() const override { return true; }
};

// Popup menu entries: a separator, and a check item that sets the boolean
// property on the selected objects to the opposite of checked.
TRMMenuItem RMMenuSeparator();
TRMMenuItem RMMenuCheckItem(TRMView* view, int textId, const char* property, bool checked);

// A font like font, turned by angle degrees (its escapement, which the
// canvas also takes as the glyphs' orientation, in tenths of a degree) and,
// when width > 0, of that character width.
std::unique_ptr<platform::TFont> RMCreateRotatedFont(const platform::TFont& font, int angle, int width);

// The hatch a brush style draws on a view's background.
platform::TBrushStyle RMHatchOf(platform::TBrushStyle style);

// The rounding of every device and designer coordinate: ties to even.
inline int RMRound(double value)
{
    const double r = std::nearbyint(value);
    if (!(r > double(INT_MIN)))
        return INT_MIN;
    if (!(r < double(INT_MAX)))
        return INT_MAX;
    return int(r);
}
// Thousandths of a millimetre as screen pixels (to 1/100) and back.
inline double RMToPixels(qint64 thousandths)
{
    return std::nearbyint(double(thousandths) / 1000.0 * RMInchPerMM * RMScreenPixelsPerInch * 100) / 100;
}
qint32 RMFromPixels(double pixels);

// The designer's zoom in percent (100 without a designer), which every
// object's designer place is shown at.
int RMDesignerFactor();

// A stored length at a designer zoom of factor percent, as screen pixels to
// 1/100 (what the *_Designer1 readers give) and as whole pixels (the
// *_Designer ones). A caller that reads the places of many objects reads
// the zoom (RMDesignerFactor) once and converts each with these.
inline double RMDesignerPixels1(qint64 thousandths, int factor)
{
    // At 100 % the zoomed value is the value itself (a stored value times
    // 100 is exact in a double, and so is its quotient by 100).
    if (factor != 100)
        thousandths = qint64(std::nearbyint(double(thousandths) * factor / 100.0));
    return RMToPixels(thousandths);
}
inline int RMDesignerPixels(qint64 thousandths, int factor)
{
    return RMRound(RMDesignerPixels1(thousandths, factor));
}

} // namespace zivurozuzidev
