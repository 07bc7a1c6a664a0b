/*
 * Holds the settings for how memos, frames and shadows look, and the report's list of named text
 * styles, with the property tables that expose them. Lengths are stored in thousandths of a
 * millimetre and converted when read or set, so a width's number depends on the unit its owning
 * view shows at that moment. The Assign methods copy font contents into the target's own font
 * instead of sharing it. Named styles come from a stream through LoadFromStream and reach the
 * memos on report pages through Apply, which is a separate call. LoadFromStream and SaveToStream
 * share one field order and must change together.
 */
#include "zivurozuzidev/core/model/styles.h"

#include "platform/runtime/down_cast.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/names.h"
#include "platform/runtime/messages.h"
#include "zivurozuzidev/core/model/memo_view.h"
#include "zivurozuzidev/core/model/report.h"
#include "zivurozuzidev/core/model/resource_manager.h"
#include "zivurozuzidev/core/model/stream_primitives.h"
#include "zivurozuzidev/core/model/units.h"

#include <cmath>

using platform::TStream;

namespace zivurozuzidev {

namespace {

// Rounds to the nearest whole pixel; an exact half goes to the even neighbour under the default
// floating-point rounding mode. Several stored widths share one pixel count, so a trip through
// pixels can alter the stored value.
int RoundedPixels(qint32 thousandths)
{
    return int(std::nearbyint(RMConvertFromMMThousandths(thousandths, TRMUnitType::rmutScreenPixels)));
}

// The stored value is rebuilt from whole pixels, so finer detail the length had before is gone
// after a pixel setter.
qint32 FromPixels(int pixels)
{
    return RMConvertToMMThousandths(TRMUnitType::rmutScreenPixels, pixels);
}

// A width may have no owning view; it is then read and set in screen pixels.
TRMUnitType UnitsOf(const TRMCustomView* view)
{
    return view != nullptr ? view->ShownUnits() : TRMUnitType::rmutScreenPixels;
}

} // namespace

// The names stand in the order of the enum's values, so a value added to TRMHAlign needs its name
// at the same place here. rmhEuqal is spelled as in the enum.
const platform::TTypeInfo& TypeInfoTRMHAlign()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Enumeration(QStringLiteral("TRMHAlign"), {"rmhLeft", "rmhCenter", "rmhRight", "rmhEuqal"});
    return t;
}

const platform::TTypeInfo& TypeInfoTRMVAlign()
{
    static const platform::TTypeInfo t =
        platform::TTypeInfo::Enumeration(QStringLiteral("TRMVAlign"), {"rmvTop", "rmvCenter", "rmvBottom"});
    return t;
}

// --- TRMViewWidth ------------------------------------------------------------

TRMUnitType TRMViewWidth::Units() const
{
    return UnitsOf(parentView_);
}

// Asks the owner for its unit on each call: the result changes when the owner's unit does, while
// nmWidth_ stays as it is.
double TRMViewWidth::Width() const
{
    return RMConvertFromMMThousandths(nmWidth_, Units());
}

// The number is taken in the unit shown at the time of the call, so switch the owner's unit first
// if value is meant in the new one.
void TRMViewWidth::SetWidth(double value)
{
    nmWidth_ = RMConvertToMMThousandths(Units(), value);
}

int TRMViewWidth::spWidth() const
{
    return RoundedPixels(nmWidth_);
}

void TRMViewWidth::SetspWidth(int value)
{
    nmWidth_ = FromPixels(value);
}

// --- TRMHighlight ------------------------------------------------------------

const platform::TClassInfo& TRMHighlight::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMHighlight>;
    // Built on the first call and shared from then on. The default given for Color is the value
    // color_ starts with, and the two must stay equal.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMHighlight"), TRMPersistent::StaticClassInfo(),
        {
            P::Ordinal("Color", platform::TypeInfoTColor(), &TRMHighlight::Color, &TRMHighlight::SetColor)
                .Default(platform::clNone),
            P::String("Condition", &TRMHighlight::Condition, &TRMHighlight::SetCondition),
            P::Object("Font", &TRMHighlight::Font, &TRMHighlight::SetFont),
        });
    return info;
}

TRMHighlight::TRMHighlight() : font_(std::make_unique<platform::TFont>()) {}

// The contents are copied into the font the highlight already owns, so a pointer obtained from
// Font stays valid and value remains the caller's. Null leaves the font as it is.
void TRMHighlight::SetFont(platform::TFont* value)
{
    if (value != nullptr)
        font_->Assign(value);
}

void TRMHighlight::Assign(const platform::TPersistent* source)
{
    if (const auto* other = platform::DownCast<const TRMHighlight>(source)) {
        condition_ = other->condition_;
        font_->Assign(other->font_.get());
        color_ = other->color_;
        return;
    }
    TRMPersistent::Assign(source);
}

// --- TRMFrameLine ------------------------------------------------------------

const platform::TClassInfo& TRMFrameLine::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMFrameLine>;
    // Width goes through the converting getter and setter, so the property holds a number in the
    // owner's shown unit, not thousandths.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMFrameLine"), TRMPersistent::StaticClassInfo(),
        {
            P::Bool("Visible", &TRMFrameLine::Visible, &TRMFrameLine::SetVisible),
            P::Enum("Style", platform::TypeInfoTPenStyle(), &TRMFrameLine::Style, &TRMFrameLine::SetStyle),
            P::Ordinal("Color", platform::TypeInfoTColor(), &TRMFrameLine::Color, &TRMFrameLine::SetColor),
            P::Float("Width", &TRMFrameLine::Width, &TRMFrameLine::SetWidth, platform::TypeInfoDouble()),
            P::Bool("DoubleFrame", &TRMFrameLine::DoubleFrame, &TRMFrameLine::SetDoubleFrame),
        });
    return info;
}

// 265 thousandths come to one pixel after rounding: at 96 pixels per inch, 265 × 96 / 25400 is
// about 1.002.
TRMFrameLine::TRMFrameLine(TRMCustomView* parentView) : TRMViewWidth(parentView, 265) {}

void TRMFrameLine::Assign(const platform::TPersistent* source)
{
    if (const auto* other = platform::DownCast<const TRMFrameLine>(source)) {
        visible_ = other->visible_;
        style_ = other->style_;
        color_ = other->color_;
        // Reads in the source owner's unit and writes in this owner's, so the length is kept when
        // both show the same unit. TRMShadowStyle copies the thousandths instead.
        SetWidth(other->Width());
        doubleFrame_ = other->doubleFrame_;
        return;
    }
    TRMPersistent::Assign(source);
}

bool TRMFrameLine::IsEqual(const TRMFrameLine& other) const
{
    // Widths are compared as they appear on screen: 265 and 270 thousandths both round to 1 pixel
    // and count as equal.
    return visible_ == other.visible_ && color_ == other.color_ && spWidth() == other.spWidth()
        && doubleFrame_ == other.doubleFrame_;
}

// --- TRMShadowStyle ----------------------------------------------------------

const platform::TClassInfo& TRMShadowStyle::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMShadowStyle>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMShadowStyle"), platform::TPersistent::StaticClassInfo(),
        {
            P::Bool("Visible", &TRMShadowStyle::Visible, &TRMShadowStyle::SetVisible),
            P::Ordinal("Color", platform::TypeInfoTColor(), &TRMShadowStyle::Color, &TRMShadowStyle::SetColor),
            P::Float("Width", &TRMShadowStyle::Width, &TRMShadowStyle::SetWidth, platform::TypeInfoDouble()),
        });
    return info;
}

// 1058 × 96 / 25400 is about 3.999, which rounds to four pixels.
TRMShadowStyle::TRMShadowStyle(TRMCustomView* parentView) : TRMViewWidth(parentView, 1058) {}

void TRMShadowStyle::Assign(const platform::TPersistent* source)
{
    if (const auto* other = platform::DownCast<const TRMShadowStyle>(source)) {
        visible_ = other->visible_;
        color_ = other->color_;
        // The thousandths are copied directly, so the shadow keeps its length even when the two
        // owners show different units.
        SetnmWidth(other->nmWidth());
        return;
    }
    platform::TPersistent::Assign(source);
}

// --- TRMTextStyle ------------------------------------------------------------

const platform::TClassInfo& TRMTextStyle::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMTextStyle>;
    // The size and the display format are not in this table; Assign and the stream record carry
    // them.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMTextStyle"), platform::TCollectionItem::StaticClassInfo(),
        {
            P::String("StyleName", &TRMTextStyle::StyleName, &TRMTextStyle::SetStyleName),
            P::Object("Font", &TRMTextStyle::Font, &TRMTextStyle::SetFont),
            P::Enum("HAlign", TypeInfoTRMHAlign(), &TRMTextStyle::HAlign, &TRMTextStyle::SetHAlign),
            P::Enum("VAlign", TypeInfoTRMVAlign(), &TRMTextStyle::VAlign, &TRMTextStyle::SetVAlign),
            P::Ordinal("FillColor", platform::TypeInfoTColor(), &TRMTextStyle::FillColor, &TRMTextStyle::SetFillColor),
        });
    return info;
}

TRMTextStyle::TRMTextStyle() : font_(std::make_unique<platform::TFont>())
{
    // The default face and character set are read at construction, so a style made earlier keeps
    // the values it was given then.
    const TRMSharedTexts& texts = RMSharedTexts();
    font_->SetName(texts.DefaultFontName);
    font_->SetSize(10);
    font_->SetColor(platform::clBlack);
    font_->SetCharset(texts.DefaultCharset);
}

void TRMTextStyle::SetFont(platform::TFont* value)
{
    if (value != nullptr)
        font_->Assign(value);
}

// A size that is not set, stored as 0, comes out as 0 pixels as well.
int TRMTextStyle::spWidth() const
{
    return RoundedPixels(nmWidth_);
}

void TRMTextStyle::SetspWidth(int value)
{
    nmWidth_ = FromPixels(value);
}

int TRMTextStyle::spHeight() const
{
    return RoundedPixels(nmHeight_);
}

void TRMTextStyle::SetspHeight(int value)
{
    nmHeight_ = FromPixels(value);
}

// Unlike the other classes here, a source of another kind is ignored without going on to the base
// class. The name is copied too, so a copy within one list answers to the same name until it is
// renamed.
void TRMTextStyle::Assign(const platform::TPersistent* source)
{
    const auto* other = platform::DownCast<const TRMTextStyle>(source);
    if (other == nullptr)
        return;
    styleName_ = other->styleName_;
    hAlign_ = other->hAlign_;
    vAlign_ = other->vAlign_;
    fillColor_ = other->fillColor_;
    font_->Assign(other->font_.get());
    displayFormat_ = other->displayFormat_;
    nmWidth_ = other->nmWidth_;
    nmHeight_ = other->nmHeight_;
}

void TRMTextStyle::CreateUniqueName()
{
    // A style outside a TRMTextStyles list has nothing to be unique in and keeps its name.
    const auto* styles = platform::DownCast<TRMTextStyles>(Collection());
    if (styles == nullptr)
        return;
    // With Style1 and Style2 in a list of two, n starts at 2, finds Style2 taken, and the style
    // becomes Style3. A finite list cannot hold every number, so the search ends.
    for (int n = styles->Count();; ++n) {
        const QString name = QStringLiteral("Style%1").arg(n);
        if (styles->IndexOfName(name) == nullptr) {
            styleName_ = name;
            return;
        }
    }
}

// --- TRMTextStyles -----------------------------------------------------------

const platform::TClassInfo& TRMTextStyles::StaticClassInfo()
{
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMTextStyles"), platform::TCollection::StaticClassInfo(), {});
    return info;
}

// The factory makes the items the collection creates TRMTextStyle objects, which is what lets Add
// and GetColumn use static_cast. An item of another class must not get into this list.
TRMTextStyles::TRMTextStyles(platform::TComponent* report)
    : platform::TCollection([] { return std::make_unique<TRMTextStyle>(); }, report)
    , report_(report)
{
}

TRMTextStyle* TRMTextStyles::Add()
{
    return static_cast<TRMTextStyle*>(TCollection::Add());
}

TRMTextStyle* TRMTextStyles::GetColumn(int index) const
{
    return static_cast<TRMTextStyle*>(Items(index));
}

// Copies value into the style already at index; the item itself is not replaced, so pointers to it
// stay valid.
void TRMTextStyles::SetColumn(int index, const TRMTextStyle* value)
{
    GetColumn(index)->Assign(value);
}

TRMTextStyle* TRMTextStyles::IndexOfName(const QString& styleName) const
{
    for (int i = 0; i < Count(); ++i)
        if (platform::SameName(GetColumn(i)->StyleName(), styleName))
            return GetColumn(i);
    return nullptr;
}

void TRMTextStyles::Apply()
{
    // Without a TRMReport as the owner there are no pages to go through.
    const auto* report = platform::DownCast<TRMReport>(report_);
    if (report == nullptr)
        return;
    for (int i = 0; i < report->Pages().Count(); ++i) {
        const TRMCustomPage* page = report->Pages().Pages(i);
        if (!page->IsReportPage())
            continue;
        for (int j = 0; j < page->Count(); ++j) {
            if (auto* memo = platform::DownCast<TRMCustomMemoView>(page->Objects(j))) {
                // A copy of the name is handed over, so the setter can rewrite the memo's own
                // string while it works. Setting the same name again is what makes the memo fetch
                // the style's settings.
                const QString name = memo->StyleName();
                memo->SetStyleName(name);
            }
        }
    }
}

namespace {

// Raise this when the record changes, and keep a branch for the older layout in LoadFromStream, as
// there is for version 0.
constexpr quint16 TextStylesVersion = 1;

// Raises the same exception class as a short stream, so callers handle both kinds of damage alike.
[[noreturn]] void Damaged(const QString& what)
{
    throw platform::EReadError(QStringLiteral("文本样式数据损坏：%1").arg(what));
}

} // namespace

// The styles are read into a local list and the collection is touched after the last one is
// complete, so an error part way leaves the present styles in place.
void TRMTextStyles::LoadFromStream(TStream& stream)
{
    const quint16 version = RMReadWord(stream);
    if (version > TextStylesVersion)
        Damaged(QStringLiteral("版本 %1").arg(version));
    // The check below multiplies in 64 bits: the largest count, 4294967295, times 34 is about 146
    // billion and cannot wrap to a small number.
    const quint32 count = RMReadLongWord(stream);
    // A style takes at least 34 bytes: empty name, alignments, a font with
    // an empty name, colour, size and format.
    if (qint64(count) * 34 > stream.Remaining())
        platform::RaiseReadError();
    std::vector<std::unique_ptr<TRMTextStyle>> read;
    for (quint32 i = 0; i < count; ++i) {
        auto style = std::make_unique<TRMTextStyle>();
        style->styleName_ = RMReadString(stream);
        const quint8 hAlign = RMReadByte(stream);
        const quint8 vAlign = RMReadByte(stream);
        // Checked before the casts, so neither enum field can receive a value past its last name.
        if (hAlign > quint8(TRMHAlign::rmhEuqal) || vAlign > quint8(TRMVAlign::rmvBottom))
            Damaged(QStringLiteral("对齐方式 %1, %2").arg(hAlign).arg(vAlign));
        style->hAlign_ = TRMHAlign(hAlign);
        style->vAlign_ = TRMVAlign(vAlign);
        RMReadFont(stream, *style->font_);
        style->fillColor_ = RMReadInt32(stream);
        style->nmWidth_ = RMReadInt32(stream);
        style->nmHeight_ = RMReadInt32(stream);
        style->displayFormat_.FormatIndex1 = RMReadByte(stream);
        style->displayFormat_.FormatIndex2 = RMReadByte(stream);
        style->displayFormat_.FormatPercent = RMReadByte(stream);
        // Version 0 stored the delimiter in one byte; version 1 stores a UTF-16 code unit in two.
        style->displayFormat_.FormatdelimiterChar =
            QChar(char16_t(version == 0 ? RMReadByte(stream) : RMReadWord(stream)));
        read.push_back(std::move(style));
    }
    BeginUpdate();
    Clear();
    for (auto& style : read)
        TCollection::Add(std::move(style));
    EndUpdate();
}

void TRMTextStyles::SaveToStream(TStream& stream) const
{
    // The current version is written whatever version the styles were loaded from, which fixes the
    // delimiter's form as a word.
    RMWriteWord(stream, TextStylesVersion);
    RMWriteLongWord(stream, quint32(Count()));
    for (int i = 0; i < Count(); ++i) {
        const TRMTextStyle* style = GetColumn(i);
        // The records carry no field tags: one field more or less here, without the same change in
        // LoadFromStream, shifts everything read after it.
        RMWriteString(stream, style->StyleName());
        RMWriteByte(stream, quint8(style->HAlign()));
        RMWriteByte(stream, quint8(style->VAlign()));
        RMWriteFont(stream, *style->Font());
        RMWriteInt32(stream, style->FillColor());
        RMWriteInt32(stream, style->nmWidth());
        RMWriteInt32(stream, style->nmHeight());
        const TRMFormat& format = style->DisplayFormat();
        RMWriteByte(stream, format.FormatIndex1);
        RMWriteByte(stream, format.FormatIndex2);
        RMWriteByte(stream, format.FormatPercent);
        RMWriteWord(stream, format.FormatdelimiterChar.unicode());
    }
}

} // namespace zivurozuzidev
