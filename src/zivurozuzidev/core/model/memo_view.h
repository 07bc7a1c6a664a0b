#pragma once

#include "platform/graphics/font.h"
#include "platform/runtime/variant.h"
#include "zivurozuzidev/core/model/views.h"

#include <QString>
#include <memory>
#include <vector>

// The memo: lines of text in a rectangle, whose bracketed expressions take
// their values while a report is built, with a font, alignments, line and
// character spacing, rotation, font scaling, a conditional look
// (Highlight), repeated-value options and a text style it may follow.
//
// Expansion (PrepareContent, ExpandMemo): the object's and the report's
// before-print handlers, then every bracketed expression of the template
// (Memo) replaced by its formatted value into the output lines (Memo1), or
// the whole text from a bound data field. A value is never expanded again.
namespace zivurozuzidev {

enum class TRMRotationType : quint8 { rmrtNone, rmrt90, rmrt180, rmrt270, rmrt360 };
enum class TRMScaleFontType : quint8 { rmstNone, rmstByWidth, rmstByHeight };

const platform::TTypeInfo& TypeInfoTRMRotationType();
const platform::TTypeInfo& TypeInfoTRMScaleFontType();

class TRMRepeatedOptions : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMRepeatedOptions)

    const QString& MasterMemoView() const { return masterMemoView_; }
    void SetMasterMemoView(const QString& value) { masterMemoView_ = value; }
    bool SuppressRepeated() const { return suppressRepeated_; }
    void SetSuppressRepeated(bool value) { suppressRepeated_ = value; }
    bool MergeRepeated() const { return mergeRepeated_; }
    void SetMergeRepeated(bool value) { mergeRepeated_ = value; }
    bool MergeStretchedHeight() const { return mergeStretchedHeight_; }
    void SetMergeStretchedHeight(bool value) { mergeStretchedHeight_ = value; }
    void Assign(const platform::TPersistent* source) override;
    bool IsDefault() const
    {
        return masterMemoView_.isEmpty() && !suppressRepeated_ && !mergeRepeated_ && !mergeStretchedHeight_;
    }

private:
    QString masterMemoView_;
    bool suppressRepeated_ = false;
    bool mergeRepeated_ = false;
    bool mergeStretchedHeight_ = false;
};

class TRMCustomMemoView : public TRMStretcheableView {
public:
    KELVORA_CLASS(TRMCustomMemoView)
    TRMCustomMemoView();
    ~TRMCustomMemoView() override;

    // --- published
    platform::TFont* Font() const { return const_cast<platform::TFont*>(&font_); }
    void SetFont(platform::TFont* value);
    // Made on first use.
    TRMHighlight* Highlight() const;
    void SetHighlight(TRMHighlight* value);
    bool HasHighlight() const { return highlight_ != nullptr; }
    TRMRepeatedOptions* RepeatedOptions() const;
    // Copies the master memo's name and the suppress and merge switches.
    void SetRepeatedOptions(TRMRepeatedOptions* value);
    int LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(int value) { lineSpacing_ = value; }
    int CharacterSpacing() const { return characterSpacing_; }
    void SetCharacterSpacing(int value) { characterSpacing_ = value; }
    TRMHAlign HAlign() const { return hAlign_; }
    void SetHAlign(TRMHAlign value);
    TRMVAlign VAlign() const { return vAlign_; }
    void SetVAlign(TRMVAlign value);
    TRMRotationType RotationType() const { return rotationType_; }
    void SetRotationType(TRMRotationType value) { rotationType_ = value; }
    TRMScaleFontType ScaleFontType() const { return scaleFontType_; }
    void SetScaleFontType(TRMScaleFontType value) { scaleFontType_ = value; }
    int FontScaleWidth() const { return fontScaleWidth_; }
    void SetFontScaleWidth(int value) { fontScaleWidth_ = value; }
    int DisplayBeginLine() const { return displayBeginLine_; }
    void SetDisplayBeginLine(int value) { displayBeginLine_ = value; }
    int DisplayEndLine() const { return displayEndLine_; }
    void SetDisplayEndLine(int value) { displayEndLine_ = value; }
    // The report text style the memo follows: writing one applies it, and
    // a name no style has leaves the memo following none.
    const QString& StyleName() const { return styleName_; }
    void SetStyleName(const QString& value);
    // Takes over the style's font, alignments and fill, its display format
    // unless plain text, and its size where set.
    void ApplyTextStyle(const TRMTextStyle& style);
    void SetFillColor(platform::TColor value) override;
    void SetDisplayFormat(const QString& value) override;
    void SetDataField(const QString& value) override;

    bool WordWrap() const { return Flag(rmflags::WordWrap); }
    void SetWordWrap(bool value) { SetFlag(rmflags::WordWrap, value); }
    bool WordBreak() const { return Flag(rmflags::WordBreak); }
    void SetWordBreak(bool value) { SetFlag(rmflags::WordBreak, value); }
    bool AutoWidth() const { return Flag(rmflags::AutoWidth); }
    void SetAutoWidth(bool value) { SetFlag(rmflags::AutoWidth, value); }
    bool DBFieldOnly() const { return Flag(rmflags::DBFieldOnly); }
    void SetDBFieldOnly(bool value) { SetFlag(rmflags::DBFieldOnly, value); }
    bool HideZeros() const override { return Flag(rmflags::HideZeros); }
    void SetHideZeros(bool value) { SetFlag(rmflags::HideZeros, value); }
    bool Underlines() const { return Flag(rmflags::Underlines); }
    void SetUnderlines(bool value) { SetFlag(rmflags::Underlines, value); }
    bool AllowHtmlTag() const { return Flag(rmflags::AllowHtmlTag); }
    void SetAllowHtmlTag(bool value) { SetFlag(rmflags::AllowHtmlTag, value); }
    bool ExportAsNumber() const { return Flag(rmflags::ExportAsNumber); }
    void SetExportAsNumber(bool value) { SetFlag(rmflags::ExportAsNumber, value); }
    bool CharWrap() const { return Flag(rmflags::CharWrap); }
    void SetCharWrap(bool value) { SetFlag(rmflags::CharWrap, value); }
    bool ShowAtAppendBlank() const { return Flag(rmflags::ShowAtAppendBlank); }
    void SetShowAtAppendBlank(bool value) { SetFlag(rmflags::ShowAtAppendBlank, value); }
    bool AutoAddBlank() const { return (NewFlags() & rmflags::AutoAddBlank) != 0; }
    void SetAutoAddBlank(bool value);

    // --- state of the build
    platform::Variant Value;
    TRMView* MasterView = nullptr;
    QString LastValue;
    QString LastValue1;
    int LastValuePage = -1;
    bool LastValueChanged = false;
    int VHeight = 0;
    int LastStreamPosition = 0;
    qint32 mmLastTop = 0;
    bool FMergeEmpty = false;
    int CurStrNo = 0;
    // Part drawing writes the first line even when it is taller than the
    // part (a line taller than a whole page, cut at its foot).
    bool PlaceFirstLineAlways = false;
    bool MergeEmpty = false;
    int LineHeight = 0;
    bool FlagPlaceOnEndPage = false;
    bool Exporting = false;
    // The wrapped output lines, and the tags open where the memo was split;
    // made on first use.
    platform::TStringList* SMemo();
    platform::TStringList* SaveHtmlTagList();

    // --- operations
    // The memo's own value formatted by a format, without a format text.
    QString FormatData(const platform::Variant& value, const TRMFormat& format) const;
    // LASTVALUE, VALUECHANGED and LASTVALUECHANGED; writing also
    // FONT.BOLD, FONT.ITALIC, FONT.UNDERLINE and FONT.STRIKEOUT.
    bool GetPropValue(platform::TObject* object, const QString& name, const TRMPropArguments& arguments,
                      platform::Variant& value) override;
    bool SetPropValue(platform::TObject* object, const QString& name, const platform::Variant& value) override;

    // Handlers in order (before-calculation, the object's before-print,
    // the report's before-print), then ExpandMemo unless a handler changed
    // the text, then the after-calculation handler.
    void PrepareContent() override;
    // The output lines from the template; blank rows leave them empty
    // unless ShowAtAppendBlank.
    virtual void ExpandMemo();
    // The height the wrapped text needs (a merged repeat keeps the height
    // it has), and the height of the lines a split left over
    // (memo_placement.cpp).
    qint32 CalcHeight() override;
    qint32 RemainHeight() override;
    // Writes the memo into a prepared page: in part mode only the lines that
    // fit, carrying the rest; a repeated value left out or joined to the
    // copy above.
    void PlaceOnEndPage(platform::TStream& stream) override;

    // The highlight condition compiled, once a build starts.
    const QString& CompiledHighlight() const;

    void PrepareObject() override;
    bool ReservedQuery1() const override { return false; }
    void ShowEditor() override;
    bool HasEditor() const override { return true; }
    void DefinePopupMenu(TRMPopupMenu& popup) override;
    void LoadFromStream(platform::TStream& stream) override;
    void SaveToStream(platform::TStream& stream) override;
    // Wraps the output lines, then draws background, frame, underlines and
    // the text lines by rotation and alignment (memo_layout.cpp).
    void Draw(platform::TCanvas* canvas) override;

    // --- layout (memo_layout.cpp)
    // Wraps Memo1 to the inner width into SMemo on the report's measuring
    // canvas, shrinking the font first when the memo scales by width and
    // after when it scales by height; sets VHeight and LineHeight (pixels at
    // 96 per inch).
    void WrapMemo(bool addBlank);
    // The memo font on canvas at the drawing scale, background transparent.
    void AssignCanvasFont(platform::TCanvas* canvas);
    // An upright memo takes the width its template text needs.
    void ApplyAutoWidth();
    // The size lines need on a screen canvas, gaps and frames included.
    void CalcSize(const platform::TStrings& lines, int& width, int& height);
    void LoadBlobData() override;
    void PrepareExport() override;
    TRMExportMode GetExportMode() const override { return TRMExportMode::rmemText; }
    QString GetExportText() override;

protected:
    void ScaleExtra(double factorX) override;
    void RestoreExtra() override;

private:
    friend class TRMHighlightSwap;
    // Memo1 becomes the wrapped lines, measured at scale 1.
    void WrapForDraw();
    // This output may join the copy of the memo written above it.
    bool MergeTest();
    void DrawUnderlines();
    void DrawLines();
    // The measuring canvas of the report (a private one without a report).
    platform::TCanvas* MeasureCanvas();
    void AssignMeasureFont(platform::TCanvas& canvas, bool turned);
    struct THighlightState;
    // Whether the report is in the designer's mode (edits there stop the
    // memo following its style).
    bool EditedInDesigner() const;

    platform::TFont font_{96};
    mutable std::unique_ptr<THighlightState> highlight_;
    mutable std::unique_ptr<TRMRepeatedOptions> repeated_;
    std::unique_ptr<platform::TStringList> sMemo_;
    std::unique_ptr<platform::TStringList> saveHtmlTags_;
    QString styleName_;
    int displayBeginLine_ = -1;
    int displayEndLine_ = -1;
    int lineSpacing_ = 2;
    int characterSpacing_ = 0;
    int fontScaleWidth_ = 0;
    TRMHAlign hAlign_ = TRMHAlign::rmhLeft;
    TRMVAlign vAlign_ = TRMVAlign::rmvTop;
    TRMRotationType rotationType_ = TRMRotationType::rmrtNone;
    TRMScaleFontType scaleFontType_ = TRMScaleFontType::rmstNone;
};

// Spreads target - sum(advances) pixels over all advances but the last, so
// that a line measured on one device fills the same width on another.
void RMFitAdvances(std::vector<int>& advances, int target);

class TRMMemoView : public TRMCustomMemoView {
public:
    KELVORA_CLASS(TRMMemoView)
    TRMMemoView();
};

// The memo's highlight for one measuring or output: while it lives, a
// condition that holds replaces the memo's font by the highlight font (and,
// withFill, the fill colour by the highlight colour); both come back when
// it ends. Nothing happens while blank rows print or without a condition.
// A failing condition goes to the report's build-error handler.
class TRMHighlightSwap {
public:
    TRMHighlightSwap(TRMCustomMemoView& memo, bool withFill);
    ~TRMHighlightSwap();
    TRMHighlightSwap(const TRMHighlightSwap&) = delete;
    TRMHighlightSwap& operator=(const TRMHighlightSwap&) = delete;
    bool Applied() const { return applied_; }

private:
    TRMCustomMemoView& memo_;
    bool applied_ = false;
    bool withFill_ = false;
    platform::TFont font_{96};
    platform::TColor fill_ = platform::clNone;
};

// The size a memo must stay under: the objects of a large report are made
// by the ten thousand.
inline constexpr std::size_t RMMemoViewMaxBytes = 1000;

} // namespace zivurozuzidev
