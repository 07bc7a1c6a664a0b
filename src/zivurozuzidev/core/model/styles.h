#pragma once

#include "platform/graphics/colors.h"
#include "platform/graphics/font.h"
#include "platform/runtime/object_lists.h"
#include "platform/graphics/pen_brush.h"
#include "platform/runtime/streams.h"
#include "zivurozuzidev/core/expressions/display_formats.h"
#include "zivurozuzidev/core/model/persistent.h"

#include <QString>
#include <memory>

// How an object looks: the conditional appearance of a memo (TRMHighlight),
// one side of a frame (TRMFrameLine), a shadow (TRMShadowStyle) and the
// report's named text styles (TRMTextStyles), which memos refer to by name.
// Widths are kept in thousandths of a millimetre and shown in the unit of the
// owning object (TRMCustomView::ShownUnits).
namespace zivurozuzidev {

enum class TRMHAlign : quint8 { rmhLeft, rmhCenter, rmhRight, rmhEuqal };
enum class TRMVAlign : quint8 { rmvTop, rmvCenter, rmvBottom };

const platform::TTypeInfo& TypeInfoTRMHAlign();
const platform::TTypeInfo& TypeInfoTRMVAlign();

class TRMHighlight : public TRMPersistent {
public:
    KELVORA_CLASS(TRMHighlight)
    TRMHighlight();

    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value) { color_ = value; }
    platform::TFont* Font() const { return font_.get(); }
    // Keeps a copy.
    void SetFont(platform::TFont* value);
    // The expression that switches the highlight on.
    const QString& Condition() const { return condition_; }
    void SetCondition(const QString& value) { condition_ = value; }
    void Assign(const platform::TPersistent* source) override;

private:
    platform::TColor color_ = platform::clNone;
    std::unique_ptr<platform::TFont> font_;
    QString condition_;
};

// A width kept in thousandths of a millimetre and shown in the unit of the
// object it belongs to: frame lines and shadows have one.
class TRMViewWidth {
public:
    TRMViewWidth(TRMCustomView* parentView, qint32 nmWidth) : parentView_(parentView), nmWidth_(nmWidth) {}

    // In the owning object's unit.
    double Width() const;
    void SetWidth(double value);
    qint32 nmWidth() const { return nmWidth_; }
    void SetnmWidth(qint32 value) { nmWidth_ = value; }
    // Rounded screen pixels.
    int spWidth() const;
    void SetspWidth(int value);
    TRMCustomView* ParentView() const { return parentView_; }

private:
    TRMUnitType Units() const;

    TRMCustomView* parentView_;
    qint32 nmWidth_;
};

class TRMFrameLine : public TRMPersistent, public TRMViewWidth {
public:
    KELVORA_CLASS(TRMFrameLine)
    // An invisible, black, solid, single line one screen pixel wide.
    explicit TRMFrameLine(TRMCustomView* parentView);

    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    platform::TPenStyle Style() const { return style_; }
    void SetStyle(platform::TPenStyle value) { style_ = value; }
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value) { color_ = value; }
    bool DoubleFrame() const { return doubleFrame_; }
    void SetDoubleFrame(bool value) { doubleFrame_ = value; }

    // Copies the width through Width, so in the unit of each line's object.
    void Assign(const platform::TPersistent* source) override;
    // Visibility, colour, pixel width and the double flag (not the style).
    bool IsEqual(const TRMFrameLine& other) const;

private:
    bool visible_ = false;
    platform::TPenStyle style_ = platform::TPenStyle::psSolid;
    platform::TColor color_ = platform::clBlack;
    bool doubleFrame_ = false;
};

class TRMShadowStyle : public platform::TPersistent, public TRMViewWidth {
public:
    KELVORA_CLASS(TRMShadowStyle)
    // An invisible, black shadow four screen pixels wide.
    explicit TRMShadowStyle(TRMCustomView* parentView);

    bool Visible() const { return visible_; }
    void SetVisible(bool value) { visible_ = value; }
    platform::TColor Color() const { return color_; }
    void SetColor(platform::TColor value) { color_ = value; }

    // Visibility, colour and the stored width.
    void Assign(const platform::TPersistent* source) override;

private:
    bool visible_ = false;
    platform::TColor color_ = platform::clBlack;
};

class TRMTextStyle : public platform::TCollectionItem {
public:
    KELVORA_CLASS(TRMTextStyle)
    // The default font (text 47444, 10 points, black, the default character
    // set) and no fill.
    TRMTextStyle();

    const QString& StyleName() const { return styleName_; }
    void SetStyleName(const QString& value) { styleName_ = value; }
    platform::TFont* Font() const { return font_.get(); }
    void SetFont(platform::TFont* value);
    TRMHAlign HAlign() const { return hAlign_; }
    void SetHAlign(TRMHAlign value) { hAlign_ = value; }
    TRMVAlign VAlign() const { return vAlign_; }
    void SetVAlign(TRMVAlign value) { vAlign_ = value; }
    platform::TColor FillColor() const { return fillColor_; }
    void SetFillColor(platform::TColor value) { fillColor_ = value; }
    const TRMFormat& DisplayFormat() const { return displayFormat_; }
    void SetDisplayFormat(const TRMFormat& value) { displayFormat_ = value; }
    // 0 = not set.
    qint32 nmWidth() const { return nmWidth_; }
    void SetnmWidth(qint32 value) { nmWidth_ = value; }
    qint32 nmHeight() const { return nmHeight_; }
    void SetnmHeight(qint32 value) { nmHeight_ = value; }
    int spWidth() const;
    void SetspWidth(int value);
    int spHeight() const;
    void SetspHeight(int value);

    // Only from another text style.
    void Assign(const platform::TPersistent* source) override;
    // Names the style "Style" + n, n counting up from the number of styles
    // until no style has that name.
    void CreateUniqueName();

private:
    friend class TRMTextStyles;
    QString styleName_;
    std::unique_ptr<platform::TFont> font_;
    TRMHAlign hAlign_ = TRMHAlign::rmhLeft;
    TRMVAlign vAlign_ = TRMVAlign::rmvTop;
    TRMFormat displayFormat_;
    platform::TColor fillColor_ = platform::clNone;
    qint32 nmWidth_ = 0;
    qint32 nmHeight_ = 0;
};

class TRMTextStyles : public platform::TCollection {
public:
    KELVORA_CLASS(TRMTextStyles)
    explicit TRMTextStyles(platform::TComponent* report);

    platform::TComponent* Report() const { return report_; }
    TRMTextStyle* Add();
    TRMTextStyle* GetColumn(int index) const;
    void SetColumn(int index, const TRMTextStyle* value);
    // The first style of that name (ASCII case ignored), or nullptr.
    TRMTextStyle* IndexOfName(const QString& styleName) const;
    // Every memo on the report's report pages (not dialog or data pages)
    // takes its style's settings again, after the styles changed.
    void Apply();

    // Version 1 records: a version word, a count, then each style's name,
    // alignments, font, fill colour, size and display format. Reading
    // replaces the styles; damaged data raises EReadError and keeps none.
    void LoadFromStream(platform::TStream& stream);
    void SaveToStream(platform::TStream& stream) const;

private:
    platform::TComponent* report_;
};

} // namespace zivurozuzidev
