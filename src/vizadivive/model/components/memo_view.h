#pragma once

#include "platform/graphics/font.h"
#include "platform/runtime/variant.h"
#include "vizadivive/model/texts/draw_text.h"
#include "vizadivive/model/data/variables.h"
#include "vizadivive/model/components/views.h"
#include "vizadivive/model/texts/wide_strings.h"

#include <QString>
#include <memory>

// The text object: lines that may hold bracketed expressions evaluated when
// the report runs, display formats, conditional highlights, repeated-value
// suppression, font fitting, automatic width, and splitting across pages.
// Layout and drawing of the text go to the shared renderer TfrxDrawText,
// always under its lock.
namespace vizadivive {

enum class TfrxFormatKind : quint8 { fkText, fkNumeric, fkDateTime, fkBoolean };
enum class TfrxScaleFontSize : quint8 { sfsWidth, sfsHeight, sfsNone };

const platform::TTypeInfo& TypeInfoTfrxFormatKind();
const platform::TTypeInfo& TypeInfoTfrxHAlign();
const platform::TTypeInfo& TypeInfoTfrxVAlign();
const platform::TTypeInfo& TypeInfoTfrxScaleFontSize();

class TfrxCustomMemoView;
class TfrxStyleItem;

// LastValue starts as Null, which suppressing repeated values tells from
// any value, the empty string included.
struct TfrxNullDefault {
    static const platform::Variant& Value();
    static bool Is(const platform::Variant& value) { return value.IsNull(); }
};

// Expressions are bracketed unless a text object says otherwise.
struct TfrxDelimitersDefault {
    static const QString& Value();
    static bool Is(const QString& value) { return value == Value(); }
};

class TfrxFormat : public TfrxCollectionItem {
public:
    KELVORA_CLASS(TfrxFormat)
    void Assign(const platform::TPersistent* source) override;

    const QString& DecimalSeparator() const { return decimalSeparator_; }
    void SetDecimalSeparator(const QString& value) { decimalSeparator_ = value; }
    const QString& ThousandSeparator() const { return thousandSeparator_; }
    void SetThousandSeparator(const QString& value) { thousandSeparator_ = value; }
    const QString& FormatStr() const { return formatStr_; }
    void SetFormatStr(const QString& value) { formatStr_ = value; }
    TfrxFormatKind Kind() const { return kind_; }
    void SetKind(TfrxFormatKind value) { kind_ = value; }

private:
    QString decimalSeparator_;
    QString thousandSeparator_;
    QString formatStr_;
    TfrxFormatKind kind_ = TfrxFormatKind::fkText;
};

class TfrxFormatCollection : public TfrxCollection {
public:
    KELVORA_CLASS(TfrxFormatCollection)
    TfrxFormatCollection();
    TfrxFormat* Items(int index) const { return static_cast<TfrxFormat*>(TfrxCollection::Items(index)); }
    TfrxFormat* Add() { return static_cast<TfrxFormat*>(TfrxCollection::Add()); }
};

class TfrxHighlight : public TfrxCollectionItem {
public:
    KELVORA_CLASS(TfrxHighlight)
    TfrxHighlight();
    ~TfrxHighlight() override;
    void Assign(const platform::TPersistent* source) override;

    bool Active() const { return active_; }
    void SetActive(bool value);
    bool ApplyFont() const { return applyFont_; }
    void SetApplyFont(bool value) { applyFont_ = value; }
    bool ApplyFill() const { return applyFill_; }
    void SetApplyFill(bool value) { applyFill_ = value; }
    bool ApplyFrame() const { return applyFrame_; }
    void SetApplyFrame(bool value) { applyFrame_ = value; }
    const QString& Condition() const { return condition_; }
    void SetCondition(const QString& value) { condition_ = value; }
    platform::TFont* Font() const { return font_.get(); }
    void SetFont(const platform::TFont* value) { font_->Assign(value); }
    TfrxCustomFill* Fill() const { return fill_.get(); }
    void SetFill(const TfrxCustomFill* value);
    TfrxFillType FillType() const { return frxFillKindOf(fill_.get()); }
    void SetFillType(TfrxFillType value);
    platform::TColor Color() const;
    void SetColor(platform::TColor value);
    TfrxFrame* Frame() const { return frame_.get(); }
    void SetFrame(const TfrxFrame* value) { frame_->Assign(value); }
    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }

    // The text object the collection belongs to, for Active.
    TfrxCustomMemoView* Memo = nullptr;

private:
    bool active_ = false;
    bool applyFont_ = true;
    bool applyFill_ = true;
    bool applyFrame_ = false;
    QString condition_;
    std::unique_ptr<platform::TFont> font_;
    std::unique_ptr<TfrxCustomFill> fill_;
    std::unique_ptr<TfrxFrame> frame_;
    bool visible_ = true;
};

class TfrxHighlightCollection : public TfrxCollection {
public:
    KELVORA_CLASS(TfrxHighlightCollection)
    explicit TfrxHighlightCollection(TfrxCustomMemoView* memo = nullptr);
    TfrxHighlight* Items(int index) const { return static_cast<TfrxHighlight*>(TfrxCollection::Items(index)); }
    TfrxHighlight* Add() { return static_cast<TfrxHighlight*>(TfrxCollection::Add()); }
};

class TfrxCustomMemoView : public TfrxStretcheable {
public:
    KELVORA_CLASS(TfrxCustomMemoView)
    explicit TfrxCustomMemoView(platform::TComponent* owner);
    ~TfrxCustomMemoView() override;

    // --- drawing and measuring ---
    void BeginDraw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    void Draw(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY) override;
    double CalcHeight() override;
    virtual double CalcWidth();
    void InitPart() override;
    double DrawPart() override;
    // With wrapWords the text as the renderer wraps it, else without its tags.
    QString WrapText(bool wrapWords);
    // The renderer's lines of WrapText(true), without joining them; false
    // (lines left empty) when a line holds a break of its own, so that the
    // caller parts the joined text instead.
    bool WrappedLines(QStringList& lines);

    // --- print pass ---
    void BeforePrint() override;
    void GetData() override;
    void AfterPrint() override;
    QString Diff(const TfrxComponent* other) const override;
    QString GetComponentText() const override;
    bool ExpressionSource(QString& text, QString& delimiters) const override;
    void Notification(platform::TComponent* component, platform::TOperation operation) override;
    // aFormat none means DisplayFormat.
    QString FormatData(const platform::Variant& value, TfrxFormat* aFormat = nullptr);
    void ApplyHighlight(const TfrxHighlight* highlight);
    // The style's font, fill and frame, as far as its flags say; none
    // changes nothing.
    void ApplyStyle(const TfrxStyleItem* style);
    void ApplyPreviewHighlight();
    void ExtractMacros();
    void ResetSuppress() { LastValue = platform::Variant(QString()); }

    // --- template storage ---
    bool HasSerializedText() const override { return true; }
    QString SerializedText() const override { return Text(); }
    void SetSerializedText(const QString& value) override { SetText(value); }
    void WriteNestedProperties(TfrxXMLItem* item) override;
    bool ReadNestedProperty(TfrxXMLItem* item) override;

    // --- properties ---
    QString Text() const;
    void SetText(const QString& value);
    // The text through the 8-bit code page of the font's character set.
    QByteArray AnsiText() const;
    void SetAnsiText(const QByteArray& value);
    TfrxWideStrings* Memo() const { return &memo_; }
    void SetMemo(const TfrxWideStrings* value) { memo_.Assign(value); }
    TfrxWideStrings* Lines() const { return &memo_; }
    TfrxFormatCollection* Formats() const { return &Lists().formats; }
    TfrxHighlightCollection* Highlights() const { return &Lists().highlights; }
    // Counted without making the lists.
    int FormatCount() const { return lists_ != nullptr ? lists_->formats.Count() : 0; }
    int HighlightCount() const { return lists_ != nullptr ? lists_->highlights.Count() : 0; }
    TfrxFormat* DisplayFormat() const;
    void SetDisplayFormat(const TfrxFormat* value) { DisplayFormat()->Assign(value); }
    TfrxHighlight* Highlight() const;
    void SetHighlight(const TfrxHighlight* value) { Highlight()->Assign(value); }

    bool AllowExpressions() const { return allowExpressions_; }
    void SetAllowExpressions(bool value) { allowExpressions_ = value; }
    bool AllowHTMLTags() const { return allowHTMLTags_; }
    void SetAllowHTMLTags(bool value) { allowHTMLTags_ = value; }
    bool AutoWidth() const { return autoWidth_; }
    void SetAutoWidth(bool value) { autoWidth_ = value; }
    double CharSpacing() const { return charSpacing_; }
    void SetCharSpacing(double value) { charSpacing_ = value; }
    bool Clipped() const { return clipped_; }
    void SetClipped(bool value) { clipped_ = value; }
    const QString& ExpressionDelimiters() const { return expressionDelimiters_; }
    void SetExpressionDelimiters(const QString& value) { expressionDelimiters_ = value; }
    TfrxCustomMemoView* FlowTo() const { return flowTo_; }
    void SetFlowTo(TfrxCustomMemoView* value);
    bool FirstParaBreak() const { return firstParaBreak_; }
    void SetFirstParaBreak(bool value) { firstParaBreak_ = value; }
    bool LastParaBreak() const { return lastParaBreak_; }
    void SetLastParaBreak(bool value) { lastParaBreak_ = value; }
    double GapX() const { return gapX_; }
    void SetGapX(double value) { gapX_ = value; }
    double GapY() const { return gapY_; }
    void SetGapY(double value) { gapY_ = value; }
    TfrxHAlign HAlign() const { return hAlign_; }
    void SetHAlign(TfrxHAlign value) { hAlign_ = value; }
    bool HideZeros() const { return hideZeros_; }
    void SetHideZeros(bool value) { hideZeros_ = value; }
    double LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(double value) { lineSpacing_ = value; }
    double ParagraphGap() const { return paragraphGap_; }
    void SetParagraphGap(double value) { paragraphGap_ = value; }
    int Rotation() const { return rotation_; }
    void SetRotation(int value) { rotation_ = value % 360; }
    bool RTLReading() const { return rtlReading_; }
    void SetRTLReading(bool value) { rtlReading_ = value; }
    const QString& Style() const { return style_; }
    // Stores the name and, in a report, gives the object that style of the
    // report's set (a name the set lacks changes nothing else).
    void SetStyle(const QString& value);
    bool SuppressRepeated() const { return suppressRepeated_; }
    void SetSuppressRepeated(bool value) { suppressRepeated_ = value; }
    bool Underlines() const { return underlines_; }
    void SetUnderlines(bool value) { underlines_ = value; }
    TfrxVAlign VAlign() const { return vAlign_; }
    void SetVAlign(TfrxVAlign value) { vAlign_ = value; }
    bool WordBreak() const { return wordBreak_; }
    void SetWordBreak(bool value) { wordBreak_ = value; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool value) { wordWrap_ = value; }
    bool Wysiwyg() const { return wysiwyg_; }
    void SetWysiwyg(bool value) { wysiwyg_ = value; }
    bool UseDefaultCharset() const { return useDefaultCharset_; }
    void SetUseDefaultCharset(bool value) { useDefaultCharset_ = value; }
    TfrxScaleFontSize ScaleFontSize() const { return scaleFontSize_; }
    void SetScaleFontSize(TfrxScaleFontSize value) { scaleFontSize_ = value; }

    platform::Variant Value;
    TfrxRareValue<platform::Variant, TfrxNullDefault> LastValue;
    // The text left for the next part and the template's text while a print
    // pass splits or replaces it.
    TfrxRareString PartMemo;
    TfrxRareString TempMemo;
    int TotalPages = 0;
    int CopyNo = 0;
    platform::TRect TextRect;
    double PrintScale = 1;

protected:
    // Whether a template writes DisplayFormat and Highlight as attributes:
    // one format, one highlight with a condition.
    static bool OneFormat(const platform::TObject& o);
    static bool OneHighlightWithCondition(const platform::TObject& o);
    TfrxDrawText& Renderer() const;
    void PrepareRenderer(platform::TCanvas* canvas, double scaleX, double scaleY, double offsetX, double offsetY);
    void SetRendererOptions(TfrxDrawText& renderer);
    double VerticalAllowance() const;
    double HorizontalAllowance() const;

private:
    QString CalcAndFormat(const QString& expression, TfrxFormat* format);

    // The display formats and highlights, which most text objects never
    // fill: made on first request, and counted without making them.
    struct TLists {
        explicit TLists(TfrxCustomMemoView* memo) : highlights(memo) {}
        TfrxFormatCollection formats;
        TfrxHighlightCollection highlights;
    };
    TLists& Lists() const;

    // Mutable because the type information edits them through the const
    // getters; the text lives in the object, one allocation fewer.
    mutable std::unique_ptr<TLists> lists_;
    mutable TfrxWideStrings memo_;
    TfrxCustomMemoView* flowTo_ = nullptr;
    // What a highlight replaced during a print pass, given back after it;
    // made when a highlight first applies.
    struct TSavedLook;
    std::unique_ptr<TSavedLook> savedLook_;
    double charSpacing_ = 0;
    double gapX_ = 2;
    double gapY_ = 1;
    double lineSpacing_ = 2;
    double paragraphGap_ = 0;
    int rotation_ = 0;
    // The flags last, packed together.
    bool allowExpressions_ = true;
    bool allowHTMLTags_ = false;
    bool autoWidth_ = false;
    bool clipped_ = true;
    bool firstParaBreak_ = false;
    TfrxHAlign hAlign_ = TfrxHAlign::haLeft;
    bool hideZeros_ = false;
    bool lastParaBreak_ = false;
    bool rtlReading_ = false;
    bool suppressRepeated_ = false;
    bool underlines_ = false;
    TfrxVAlign vAlign_ = TfrxVAlign::vaTop;
    bool wordBreak_ = false;
    bool wordWrap_ = true;
    bool wysiwyg_ = true;
    bool useDefaultCharset_ = false;
    TfrxScaleFontSize scaleFontSize_ = TfrxScaleFontSize::sfsNone;
    // One byte each (rare_value.h), so with the flags.
    TfrxRareValue<QString, TfrxDelimitersDefault> expressionDelimiters_;
    TfrxRareString style_;

public:
    // Among the flags, where it takes no room of its own.
    bool HighlightActivated = false;
};

class TfrxMemoView : public TfrxCustomMemoView {
public:
    KELVORA_CLASS(TfrxMemoView)
    using TfrxCustomMemoView::TfrxCustomMemoView;
    QString GetDescription() const override;
};

// Prepared reports hold tens of thousands of text objects: what reading,
// printing and freeing one touches grows with its size.
static_assert(sizeof(TfrxMemoView) <= 1000, "a text object must stay a small allocation");

class TfrxSysMemoView : public TfrxCustomMemoView {
public:
    KELVORA_CLASS(TfrxSysMemoView)
    using TfrxCustomMemoView::TfrxCustomMemoView;
    QString GetDescription() const override;
};

} // namespace vizadivive
