#pragma once

#include "platform/graphics/canvas.h"
#include "platform/widgets/control_events.h"
#include "platform/graphics/graphic.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/data/dataset_link.h"
#include "vizadivive/model/components/fills.h"
#include "vizadivive/model/components/frame.h"
#include "vizadivive/model/components/hyperlink.h"

#include <QString>
#include <memory>

// The visible objects of a report: TfrxView gives every one of them a frame,
// a fill, a hyperlink, a dataset binding and the three-step drawing contract
// (device rectangle, background, frame); shapes, lines and pictures are drawn
// on it. All geometry is in document units; drawing converts with a scale and
// an offset per axis, so one code path serves designer, preview, printers and
// exports.
namespace vizadivive {

class TfrxDataSet;
class TfrxReportBase;

enum class TfrxAlign : quint8 { baNone, baLeft, baRight, baCenter, baWidth, baBottom, baClient };
enum class TfrxShiftMode : quint8 { smDontShift, smAlways, smWhenOverlapped };
enum TfrxVisibilityType : quint8 { vsPreview = 1, vsExport = 2, vsPrint = 4 };
enum class TfrxShapeKind : quint8 {
    skRectangle,
    skRoundRectangle,
    skEllipse,
    skTriangle,
    skDiamond,
    skDiagonal1,
    skDiagonal2
};
enum class TfrxStretchMode : quint8 { smDontStretch, smActualHeight, smMaxHeight };

const platform::TTypeInfo& TypeInfoTfrxAlign();
const platform::TTypeInfo& TypeInfoTfrxShiftMode();
const platform::TTypeInfo& TypeInfoTfrxVisibilityTypes();
const platform::TTypeInfo& TypeInfoTfrxShapeKind();
const platform::TTypeInfo& TypeInfoTfrxStretchMode();

// The result code of a stream that holds no picture kind we know.
constexpr quint32 frxNoPictureResult = 0x80070057;

// A text as a string literal of the report's script language, so a value
// taken from report data can never end the literal early and run as script.
QString frxQuoteScriptString(const QString& value, const QString& scriptLanguage);

// Every bracketed expression of text replaced by its value in the report of
// component; text without a report, or without "[", comes back unchanged.
QString frxExpandExpressions(const TfrxComponent& component, const QString& text);

// Parallel one-pixel lines, width of them (0 counts as 1), in the canvas's
// current pen.
void frxDrawThickLine(platform::TCanvas& canvas, int x1, int y1, int x2, int y2, int width);

class TfrxView : public TfrxReportComponent {
public:
    KELVORA_CLASS(TfrxView)
    explicit TfrxView(platform::TComponent* owner);
    ~TfrxView() override;

    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    virtual void BeginDraw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY);
    virtual void DrawBackground();
    virtual void DrawFrame();
    // Mouse hooks the preview calls with coordinates relative to the object;
    // interactive objects override them and set refresh to be repainted.
    virtual void DoMouseMove(int, int, platform::TMouseButton, platform::TShiftState, bool&) {}
    virtual void DoMouseUp(int, int, platform::TMouseButton, platform::TShiftState, bool&) {}
    virtual void DoMouseEnter(TfrxComponent*, bool&) {}
    virtual void DoMouseLeave(TfrxComponent*, bool&) {}
    virtual void DoMouseClick(TfrxComponent*, bool, bool&, bool&) {}
    void BeforePrint() override;
    void GetData() override;
    void AfterPrint() override;
    QString Diff(const TfrxComponent* other) const override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;

    TfrxAlign Align() const { return align_; }
    void SetAlign(TfrxAlign value) { align_ = value; }
    qint16 Cursor() const { return cursor_; }
    void SetCursor(qint16 value) { cursor_ = value; }
    const QString& DataField() const { return dataField_; }
    void SetDataField(const QString& value) { dataField_ = value; }
    TfrxDataSet* DataSet() const { return dataSet_ != nullptr ? dataSet_->DataSet() : nullptr; }
    void SetDataSet(TfrxDataSet* value);
    QString DataSetName() const;
    void SetDataSetName(const QString& value);
    bool IsDataField() const { return DataSet() != nullptr && !dataField_.isEmpty(); }
    TfrxFrame* Frame() const { return &frame_; }
    void SetFrame(const TfrxFrame* value) { frame_.Assign(value); }
    TfrxHyperlink* Hyperlink() const { return &hyperlink_; }
    void SetHyperlink(const TfrxHyperlink* value) { hyperlink_.Assign(value); }
    // Made on first request; until then the view reads as a plain brush fill.
    TfrxCustomFill* Fill() const;
    void SetFill(const TfrxCustomFill* value);
    TfrxFillType FillType() const { return fill_ != nullptr ? frxFillKindOf(fill_.get()) : TfrxFillType::ftBrush; }
    void SetFillType(TfrxFillType value);
    platform::TBrushStyle BrushStyle() const;
    void SetBrushStyle(platform::TBrushStyle value);
    platform::TColor Color() const;
    void SetColor(platform::TColor value);
    TfrxShiftMode ShiftMode() const { return shiftMode_; }
    void SetShiftMode(TfrxShiftMode value) { shiftMode_ = value; }
    const QString& TagStr() const { return tagStr_; }
    void SetTagStr(const QString& value) { tagStr_ = value; }
    const QString& Hint() const { return hint_; }
    void SetHint(const QString& value) { hint_ = value; }
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }
    // Legacy: "@n" a page number, "#name" an anchor, anything else a URL.
    QString URL() const { return {}; }
    void SetURL(const QString& value);
    bool PlainText() const { return plainText_; }
    void SetPlainText(bool value) { plainText_ = value; }
    quint8 Visibility() const { return visibility_; }
    void SetVisibility(quint8 value) { visibility_ = value & 7; }
    bool Printable() const { return (visibility_ & vsPrint) != 0; }
    void SetPrintable(bool value);
    bool DrawAsMask() const { return drawAsMask_; }
    void SetDrawAsMask(bool value) { drawAsMask_ = value; }

    // Script procedure names, published through the type information.
    const QString& GetOnAfterData() const { return OnAfterData; }
    void SetOnAfterData(const QString& v) { OnAfterData = v; }
    const QString& GetOnAfterPrint() const { return OnAfterPrint; }
    void SetOnAfterPrint(const QString& v) { OnAfterPrint = v; }
    const QString& GetOnBeforePrint() const { return OnBeforePrint; }
    void SetOnBeforePrint(const QString& v) { OnBeforePrint = v; }
    const QString& GetOnPreviewClick() const { return OnPreviewClick; }
    void SetOnPreviewClick(const QString& v) { OnPreviewClick = v; }
    const QString& GetOnPreviewDblClick() const { return OnPreviewDblClick; }
    void SetOnPreviewDblClick(const QString& v) { OnPreviewDblClick = v; }

    TfrxRareString OnMouseEnter;
    TfrxRareString OnMouseLeave;
    TfrxRareString OnMouseDown;
    TfrxRareString OnMouseMove;
    TfrxRareString OnMouseUp;
    // The tag and link value of the template while a print pass changes them.
    TfrxRareString TempTag;
    TfrxRareString TempHyperlink;

    // The device rectangle and parameters of the last drawing.
    int X = 0, Y = 0, X1 = 0, Y1 = 0, DX = 0, DY = 0;
    double ScaleX = 1, ScaleY = 1, OffsetX = 0, OffsetY = 0;
    platform::TCanvas* Canvas = nullptr;

protected:
    TfrxReportBase* ReportBase() const;

private:
    // The fill to read: the view's own, or the default every view starts with.
    const TfrxCustomFill* FillOrDefault() const;

    // Made when the view is first bound to a dataset or given one's name.
    std::unique_ptr<TfrxDataSetLink> dataSet_;
    // The frame and the hyperlink live in the view (allocations fewer per
    // object); mutable because the type information edits them through the
    // const getters.
    mutable TfrxFrame frame_;
    mutable TfrxHyperlink hyperlink_;
    // Most views keep the default fill; they share it until theirs is asked for.
    mutable std::unique_ptr<TfrxCustomFill> fill_;
    qint16 cursor_ = 0;
    TfrxAlign align_ = TfrxAlign::baNone;
    TfrxShiftMode shiftMode_ = TfrxShiftMode::smAlways;
    bool showHint_ = false;
    bool plainText_ = false;
    quint8 visibility_ = vsPreview | vsExport | vsPrint;
    bool drawAsMask_ = false;

public:
    // With the flags, where it takes no room of its own.
    int FrameWidth = 0;

private:
    // One byte each (rare_value.h), so after the flags.
    TfrxRareString dataField_;
    TfrxRareString tagStr_;
    TfrxRareString hint_;
};

class TfrxShapeView : public TfrxView {
public:
    KELVORA_CLASS(TfrxShapeView)
    explicit TfrxShapeView(platform::TComponent* owner);

    // The palette has one entry per shape kind; flags is the kind.
    void ApplyDesignFlags(quint16 flags) override { shape_ = TfrxShapeKind(flags % 7); }
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    QString Diff(const TfrxComponent* other) const override;
    QString GetDescription() const override;

    int Curve() const { return curve_; }
    void SetCurve(int value) { curve_ = value; }
    TfrxShapeKind Shape() const { return shape_; }
    void SetShape(TfrxShapeKind value) { shape_ = value; }

private:
    void DrawShape();
    void DrawWithPenAndBrush();

    int curve_ = 0;
    TfrxShapeKind shape_ = TfrxShapeKind::skRectangle;
};

// Objects that grow with their content and split across pages.
class TfrxStretcheable : public TfrxView {
public:
    KELVORA_CLASS(TfrxStretcheable)
    explicit TfrxStretcheable(platform::TComponent* owner);

    virtual double CalcHeight() { return Height(); }
    // Prepares the next part and returns the unused space of this one.
    virtual double DrawPart() { return 0; }
    virtual void InitPart() {}
    virtual bool HasNextDataPart(double freeSpace) { return freeSpace < Top() + SaveHeight; }

    TfrxStretchMode StretchMode() const { return stretchMode_; }
    void SetStretchMode(TfrxStretchMode value) { stretchMode_ = value; }

private:
    // First, in the room the view's last fields leave.
    TfrxStretchMode stretchMode_ = TfrxStretchMode::smDontStretch;

public:
    double SaveHeight = 0;
    double SavedTop = 0;
};

class TfrxCustomLineView : public TfrxStretcheable {
public:
    KELVORA_CLASS(TfrxCustomLineView)
    explicit TfrxCustomLineView(platform::TComponent* owner);

    // Palette flags 0..4: straight, diagonal, diagonal with an end arrow,
    // with a start arrow, with both.
    void ApplyDesignFlags(quint16 flags) override;
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    QString GetDescription() const override;

    platform::TColor LineColor() const { return color_; }
    void SetLineColor(platform::TColor value) { color_ = value; }
    bool Diagonal() const { return diagonal_; }
    void SetDiagonal(bool value) { diagonal_ = value; }
    bool ArrowEnd() const { return arrowEnd_; }
    void SetArrowEnd(bool value) { arrowEnd_ = value; }
    int ArrowLength() const { return arrowLength_; }
    void SetArrowLength(int value) { arrowLength_ = value; }
    bool ArrowSolid() const { return arrowSolid_; }
    void SetArrowSolid(bool value) { arrowSolid_ = value; }
    bool ArrowStart() const { return arrowStart_; }
    void SetArrowStart(bool value) { arrowStart_ = value; }
    int ArrowWidth() const { return arrowWidth_; }
    void SetArrowWidth(int value) { arrowWidth_ = value; }

private:
    void DrawArrow(double x1, double y1, double x2, double y2);
    void DrawArrows();

    platform::TColor color_ = platform::clNone;
    bool diagonal_ = false;
    bool arrowEnd_ = false;
    int arrowLength_ = 20;
    bool arrowSolid_ = false;
    bool arrowStart_ = false;
    int arrowWidth_ = 5;
};

class TfrxLineView : public TfrxCustomLineView {
public:
    KELVORA_CLASS(TfrxLineView)
    using TfrxCustomLineView::TfrxCustomLineView;
};

class TfrxPictureView : public TfrxView {
public:
    KELVORA_CLASS(TfrxPictureView)
    explicit TfrxPictureView(platform::TComponent* owner);

    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void GetData() override;
    QString Diff(const TfrxComponent* other) const override;
    QString GetDescription() const override;
    // 0 on success, frxNoPictureResult when no picture kind is recognised;
    // a recognised kind whose data does not decode raises the graphic's error.
    quint32 LoadPictureFromStream(platform::TStream& s, bool resetStreamPos = true);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value) { center_ = value; }
    const QString& FileLink() const { return fileLink_; }
    void SetFileLink(const QString& value) { fileLink_ = value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int value) { imageIndex_ = value; }
    bool KeepAspectRatio() const { return keepAspectRatio_; }
    void SetKeepAspectRatio(bool value) { keepAspectRatio_ = value; }
    platform::TPicture* Picture() const { return picture_.get(); }
    void SetPicture(const platform::TPicture* value) { picture_->Assign(value); }
    bool Stretched() const { return stretched_; }
    void SetStretched(bool value) { stretched_ = value; }
    bool HightQuality() const { return hightQuality_; }
    void SetHightQuality(bool value) { hightQuality_ = value; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value) { transparent_ = value; }
    platform::TColor TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(platform::TColor value) { transparentColor_ = value; }

    bool IsImageIndexStored = false;
    bool IsPictureStored = true;
    mutable bool PictureChanged = false;

private:
    void PictureChangedStep();

    bool autoSize_ = false;
    bool center_ = false;
    QString fileLink_;
    int imageIndex_ = 0;
    bool keepAspectRatio_ = true;
    std::unique_ptr<platform::TPicture> picture_;
    bool stretched_ = true;
    bool hightQuality_ = false;
    bool transparent_ = false;
    platform::TColor transparentColor_ = platform::clWhite;
};

} // namespace vizadivive
