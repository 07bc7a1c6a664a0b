#pragma once

#include "platform/data/data_module.h"
#include "platform/runtime/string_list.h"
#include "platform/widgets/controls.h"

#include <memory>

// The standard controls of dialog pages and script forms: label, edit,
// memo, buttons, check and radio buttons, list and combo boxes, panel,
// group box, date picker, image, bevel, bit and speed buttons, masked edit,
// check-list box and scroll box. Each publishes the platform's properties
// with the platform's defaults; everything reads and writes its widget.
namespace platform {

class TStringList;
class TBitmap;
class TPicture;

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyle { bsLowered, bsRaised };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
enum TDateTimeKind { dtkDate, dtkTime };
enum TDTDateFormat { dfShort, dfLong };
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

const TTypeInfo& TypeInfoTBevelShape();
const TTypeInfo& TypeInfoTBevelStyle();
const TTypeInfo& TypeInfoTComboBoxStyle();
const TTypeInfo& TypeInfoTDateTimeKind();
const TTypeInfo& TypeInfoTDTDateFormat();
const TTypeInfo& TypeInfoTButtonLayout();
const TTypeInfo& TypeInfoTBitBtnKind();
const TTypeInfo& TypeInfoTBorderStyle();
const TTypeInfo& TypeInfoTListBoxStyle();
const TTypeInfo& TypeInfoTScrollBarKind();
const TTypeInfo& TypeInfoTStaticBorderStyle();

class TCustomLabel : public TGraphicControl {
public:
    KELVORA_CLASS(TCustomLabel)
    explicit TCustomLabel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const;
    void SetWordWrap(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

protected:
    void ApplyCaption() override;
    void AdjustSize() override;

private:
    void ApplyAlignment();
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    bool autoSize_ = true;
    bool transparent_ = false;
};

class TLabel : public TCustomLabel {
public:
    KELVORA_CLASS(TLabel)
    explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

// The shared base of the edit, memo and masked edit: text, length limit,
// read-only, selection, the clipboard, change notification. Made alone it
// is a one-line edit.
class TCustomEdit : public TWinControl {
public:
    KELVORA_CLASS(TCustomEdit)
    explicit TCustomEdit(TComponent* owner);

    QString Caption() const override;
    void SetCaption(const QString& value) override;
    virtual int MaxLength() const;
    virtual void SetMaxLength(int value);
    bool ReadOnly() const;
    void SetReadOnly(bool value);
    QChar PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(QChar value);
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase value);

    // The selection, in characters from the start of the text.
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    // Replaces the selection (or inserts at the caret).
    void SetSelText(const QString& value);
    void SelectAll();
    void ClearSelection();
    void Clear() { SetCaption(QString()); }
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // The user changed the text since Modified was last set false.
    bool Modified() const;
    void SetModified(bool value);

    TNotifyEvent OnChange;

protected:
    TCustomEdit(TComponent* owner, QWidget* widget, quint32 style);
    int ColorRole() const override;
    void Changed();

private:
    QChar passwordChar_;
    TEditCharCase charCase_ = ecNormal;
};

class TEdit : public TCustomEdit {
public:
    KELVORA_CLASS(TEdit)
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

class TMaskEdit : public TEdit {
public:
    KELVORA_CLASS(TMaskEdit)
    explicit TMaskEdit(TComponent* owner);

    const QString& EditMask() const { return editMask_; }
    void SetEditMask(const QString& value);
    // The text as shown, literals and blanks in place.
    QString EditText() const;
    // The text by the mask's rules (literals kept or not, blanks as spaces);
    // a written text is formatted by the mask first.
    QString Caption() const override;
    void SetCaption(const QString& value) override;

private:
    QString editMask_;
};

class TCustomMemo : public TCustomEdit {
public:
    KELVORA_CLASS(TCustomMemo)
    explicit TCustomMemo(TComponent* owner);
    ~TCustomMemo() override;

    QString Caption() const override;
    void SetCaption(const QString& value) override;
    TStrings* Lines() const;
    void SetLines(TStrings* value);
    int MaxLength() const override { return maxLength_; }
    void SetMaxLength(int value) override;
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle value);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);

private:
    void LinesChanged();
    std::unique_ptr<TStringList> lines_;
    bool syncing_ = false;
    int maxLength_ = 0;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;
    TAlignment alignment_ = taLeftJustify;
};

class TMemo : public TCustomMemo {
public:
    KELVORA_CLASS(TMemo)
    explicit TMemo(TComponent* owner) : TCustomMemo(owner) {}
};

class TButtonControl : public TWinControl {
public:
    KELVORA_CLASS(TButtonControl)
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value);

protected:
    TButtonControl(TComponent* owner, QWidget* widget, quint32 style);
    void ApplyCaption() override;

private:
    bool wordWrap_ = false;
};

class TButton : public TButtonControl {
public:
    KELVORA_CLASS(TButton)
    explicit TButton(TComponent* owner);

    bool Cancel() const { return cancel_; }
    void SetCancel(bool value) { cancel_ = value; }
    bool Default() const { return default_; }
    void SetDefault(bool value);
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int value) { modalResult_ = value; }

    // Hands the button's modal result to its form, then OnClick.
    void Click() override;

protected:
    TButton(TComponent* owner, QWidget* widget);

private:
    bool cancel_ = false;
    bool default_ = false;
    int modalResult_ = mrNone;
};

class TCustomCheckBox : public TButtonControl {
public:
    KELVORA_CLASS(TCustomCheckBox)
    explicit TCustomCheckBox(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    bool AllowGrayed() const;
    void SetAllowGrayed(bool value);
    bool Checked() const;
    void SetChecked(bool value);
    TCheckBoxState State() const;
    void SetState(TCheckBoxState value);

private:
    TAlignment alignment_ = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
public:
    KELVORA_CLASS(TCheckBox)
    explicit TCheckBox(TComponent* owner) : TCustomCheckBox(owner) {}
};

class TRadioButton : public TButtonControl {
public:
    KELVORA_CLASS(TRadioButton)
    explicit TRadioButton(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    bool Checked() const;
    void SetChecked(bool value);

private:
    TAlignment alignment_ = taRightJustify;
};

// What list and combo boxes share for items their owner draws: the fixed
// item height, the events, and the canvas the drawing goes to (bound to the
// item's painter while OnDrawItem runs).
struct TOwnerDrawItems {
    int itemHeight = 16;
    std::unique_ptr<TCanvas> canvas;
    bool painting = false;
};

// The shared base of the list box and the check-list box; made alone it is
// a list box.
class TCustomListBox : public TWinControl {
public:
    KELVORA_CLASS(TCustomListBox)
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;

    TStrings* Items() const;
    void SetItems(TStrings* value);
    void Clear() { items_->Clear(); }
    int ItemIndex() const;
    void SetItemIndex(int value);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    bool MultiSelect() const;
    void SetMultiSelect(bool value);
    bool Selected(int index) const;
    void SetSelected(int index, bool value);
    int SelCount() const;
    // The first item shown.
    int TopIndex() const;
    void SetTopIndex(int value);
    // The item at a point of the client area; where there is none, -1 when
    // existing is set, else Count.
    int ItemAtPos(TPoint pos, bool existing) const;
    // The item's box in the client area; the box below the last item for
    // Count, an empty one for any other index.
    TRect ItemRect(int index) const;

    // Owner-drawn styles draw their items through OnDrawItem, at
    // ItemHeight or (variable) at the height OnMeasureItem gives each.
    TListBoxStyle Style() const { return listStyle_; }
    void SetStyle(TListBoxStyle value);
    int ItemHeight() const { return ownerDraw_.itemHeight; }
    void SetItemHeight(int value);
    // While an item is drawn, the canvas over that item.
    TCanvas* Canvas() override;

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    TCustomListBox(TComponent* owner, QWidget* widget);
    int ColorRole() const override;
    virtual void ItemsChanged();

private:
    void Relayout();
    std::unique_ptr<TStringList> items_;
    bool sorted_ = false;
    TListBoxStyle listStyle_ = lbStandard;
    TOwnerDrawItems ownerDraw_;
};

class TListBox : public TCustomListBox {
public:
    KELVORA_CLASS(TListBox)
    explicit TListBox(TComponent* owner);
};

class TCheckListBox : public TCustomListBox {
public:
    KELVORA_CLASS(TCheckListBox)
    explicit TCheckListBox(TComponent* owner);

    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool value);
    bool Checked(int index) const;
    void SetChecked(int index, bool value);
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState value);

    TNotifyEvent OnClickCheck;

protected:
    void ItemsChanged() override;

private:
    bool allowGrayed_ = false;
};

class TCustomComboBox : public TWinControl {
public:
    KELVORA_CLASS(TCustomComboBox)
    explicit TCustomComboBox(TComponent* owner);
    ~TCustomComboBox() override;

    QString Caption() const override;
    void SetCaption(const QString& value) override;
    TStrings* Items() const;
    void SetItems(TStrings* value);
    void Clear();
    int ItemIndex() const;
    void SetItemIndex(int value);
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle value);
    bool Sorted() const { return sorted_; }
    void SetSorted(bool value);
    bool DroppedDown() const;
    void SetDroppedDown(bool value);
    // The selection in the edit part; none for the styles without one.
    int SelStart() const;
    void SetSelStart(int value);
    int SelLength() const;
    void SetSelLength(int value);
    QString SelText() const;
    void SetSelText(const QString& value);
    void SelectAll();
    // The owner-drawn styles draw the list's items as list boxes do.
    int ItemHeight() const { return ownerDraw_.itemHeight; }
    void SetItemHeight(int value);
    TCanvas* Canvas() override;

    TNotifyEvent OnChange;
    TNotifyEvent OnDropDown;
    TNotifyEvent OnCloseUp;
    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;

protected:
    TCustomComboBox(TComponent* owner, QWidget* widget);
    int ColorRole() const override;

private:
    void ItemsChanged();
    std::unique_ptr<TStringList> items_;
    TComboBoxStyle style_ = csDropDown;
    bool sorted_ = false;
    TOwnerDrawItems ownerDraw_;
};

class TComboBox : public TCustomComboBox {
public:
    KELVORA_CLASS(TComboBox)
    explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

// A scroll bar: Position runs from Min to Max; OnScroll may change where a
// scroll goes, OnChange follows every change of Position.
class TScrollBar : public TWinControl {
public:
    KELVORA_CLASS(TScrollBar)
    explicit TScrollBar(TComponent* owner);

    TScrollBarKind Kind() const { return kind_; }
    void SetKind(TScrollBarKind value);
    int Min() const;
    void SetMin(int value);
    int Max() const;
    void SetMax(int value);
    int Position() const;
    void SetPosition(int value);
    int SmallChange() const;
    void SetSmallChange(int value);
    int LargeChange() const;
    void SetLargeChange(int value);
    int PageSize() const { return pageSize_; }
    void SetPageSize(int value);
    // Range and position at once; a minimum above the maximum raises
    // EInvalidOperation "Scroll bar property out of range".
    void SetParams(int position, int min, int max);

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

private:
    TScrollBarKind kind_ = sbHorizontal;
    int pageSize_ = 0;
};

// A label in a window of its own, which can take part in the tab order.
class TCustomStaticText : public TWinControl {
public:
    KELVORA_CLASS(TCustomStaticText)
    explicit TCustomStaticText(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    TStaticBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TStaticBorderStyle value);
    // The control the text's accelerator key moves the focus to.
    TWinControl* FocusControl() const;
    void SetFocusControl(TWinControl* value);
    bool ShowAccelChar() const { return showAccelChar_; }
    void SetShowAccelChar(bool value);

protected:
    void ApplyCaption() override;
    void AdjustSize() override;

private:
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    TStaticBorderStyle borderStyle_ = sbsNone;
    quint64 focusControl_ = 0;
    bool showAccelChar_ = true;
};

class TStaticText : public TCustomStaticText {
public:
    KELVORA_CLASS(TStaticText)
    explicit TStaticText(TComponent* owner) : TCustomStaticText(owner) {}
};

class TPanel : public TCustomControl {
public:
    KELVORA_CLASS(TPanel)
    explicit TPanel(TComponent* owner);

    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment value);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int value);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);

protected:
    void ApplyCaption() override;

private:
    friend class TPanelWidget;
    TBorderStyle borderStyle_ = bsNone;
    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
};

class TGroupBox : public TCustomControl {
public:
    KELVORA_CLASS(TGroupBox)
    explicit TGroupBox(TComponent* owner);

protected:
    void ApplyCaption() override;
};

class TDateTimePicker : public TWinControl {
public:
    KELVORA_CLASS(TDateTimePicker)
    explicit TDateTimePicker(TComponent* owner);

    // Dates as the platform's date-time numbers (days since 1899-12-30).
    double Date() const;
    void SetDate(double value);
    double Time() const;
    void SetTime(double value);
    TDTDateFormat DateFormat() const { return dateFormat_; }
    void SetDateFormat(TDTDateFormat value);
    TDateTimeKind Kind() const { return kind_; }
    void SetKind(TDateTimeKind value);
    bool WeekNumbers() const { return weekNumbers_; }
    void SetWeekNumbers(bool value);

    TNotifyEvent OnChange;

protected:
    int ColorRole() const override;

private:
    void ApplyFormat();
    TDTDateFormat dateFormat_ = dfShort;
    TDateTimeKind kind_ = dtkDate;
    bool weekNumbers_ = false;
};

class TImage : public TGraphicControl {
public:
    KELVORA_CLASS(TImage)
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* value);

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool value);
    bool Center() const { return center_; }
    void SetCenter(bool value);
    bool Stretch() const { return stretch_; }
    void SetStretch(bool value);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool value);

protected:
    void AdjustSize() override;
    // Shows the picture again; drawing on a graphic's canvas tells no one.
    void PictureChanged();

private:
    friend class TImageWidget;
    std::unique_ptr<TPicture> picture_;
    bool autoSize_ = false;
    bool center_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
};

class TBevel : public TGraphicControl {
public:
    KELVORA_CLASS(TBevel)
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape value);
    TBevelStyle Style() const { return bevelStyle_; }
    void SetStyle(TBevelStyle value);

private:
    friend class TBevelWidget;
    TBevelShape shape_ = bsBox;
    TBevelStyle bevelStyle_ = bsLowered;
};

// A bar that fills from Min to Max as Position grows.
class TProgressBar : public TWinControl {
public:
    KELVORA_CLASS(TProgressBar)
    explicit TProgressBar(TComponent* owner);

    int Min() const { return min_; }
    void SetMin(int value);
    int Max() const { return max_; }
    void SetMax(int value);
    int Position() const { return position_; }
    // Kept between Min and Max.
    void SetPosition(int value);

private:
    void Apply();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

// Glyph settings shared by the bit button and the speed button. The glyph
// holds NumGlyphs images side by side (up, disabled, clicked, down); the
// colour of its lower-left pixel is left out.
struct TGlyphLayout {
    TButtonLayout layout = blGlyphLeft;
    int margin = -1;
    int numGlyphs = 1;
    int spacing = 4;
};

class TBitBtn : public TButton {
public:
    KELVORA_CLASS(TBitBtn)
    explicit TBitBtn(TComponent* owner);
    ~TBitBtn() override;

    TBitmap* Glyph() const { return glyphBitmap_.get(); }
    void SetGlyph(TBitmap* value);

    // Sets the caption and modal result of the standard kinds.
    TBitBtnKind Kind() const { return kind_; }
    void SetKind(TBitBtnKind value);
    TButtonLayout Layout() const { return glyph_.layout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return glyph_.margin; }
    void SetMargin(int value) { glyph_.margin = value; }
    int NumGlyphs() const { return glyph_.numGlyphs; }
    void SetNumGlyphs(int value);
    int Spacing() const { return glyph_.spacing; }
    void SetSpacing(int value);

private:
    void GlyphChanged();
    TBitBtnKind kind_ = bkCustom;
    TGlyphLayout glyph_;
    std::unique_ptr<TBitmap> glyphBitmap_;
};

class TSpeedButton : public TGraphicControl {
public:
    KELVORA_CLASS(TSpeedButton)
    explicit TSpeedButton(TComponent* owner);
    ~TSpeedButton() override;

    TBitmap* Glyph() const { return glyphBitmap_.get(); }
    void SetGlyph(TBitmap* value);

    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool value) { allowAllUp_ = value; }
    bool Down() const;
    // A button of a group (GroupIndex > 0) going down lifts the others of
    // the group on the same parent.
    void SetDown(bool value);
    bool Flat() const;
    void SetFlat(bool value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int value);
    TButtonLayout Layout() const { return glyph_.layout; }
    void SetLayout(TButtonLayout value);
    int Margin() const { return glyph_.margin; }
    void SetMargin(int value) { glyph_.margin = value; }
    int NumGlyphs() const { return glyph_.numGlyphs; }
    void SetNumGlyphs(int value);
    int Spacing() const { return glyph_.spacing; }
    void SetSpacing(int value) { glyph_.spacing = value; }

protected:
    void ApplyCaption() override;

private:
    void Pressed();
    void GlyphChanged();
    std::unique_ptr<TBitmap> glyphBitmap_;
    bool allowAllUp_ = false;
    int groupIndex_ = 0;
    TGlyphLayout glyph_;
};

class TScrollBox : public TScrollingWinControl {
public:
    KELVORA_CLASS(TScrollBox)
    explicit TScrollBox(TComponent* owner);

    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle value);
    void SetAutoScroll(bool value) override;
    QWidget* ClientWidget() const override;

protected:
    void ScrollBarChanged(TControlScrollBar& bar) override;
    int ScrollPosOf(const TControlScrollBar& bar) const override;

private:
    TBorderStyle borderStyle_ = bsSingle;
};

} // namespace platform
