/*
 * Builds and copies the caption objects of grid reports and publishes their properties. A page
 * caption owns a title font, title lines and a nested band message, which in turn owns a font and
 * three line lists. The constructors make these parts; after that the setters and Assign only copy
 * contents into them. A pointer taken from a getter therefore stays the same for the life of its
 * object, and no two captions share a part.
 */
#include "zivurozuzidev/core/model/caption_messages.h"

#include "platform/runtime/down_cast.h"
#include "platform/graphics/font.h"
#include "platform/runtime/string_list.h"
#include "platform/runtime/typeinfo.h"
#include "zivurozuzidev/core/model/resource_manager.h"

namespace zivurozuzidev {

// The face name and the character set come from string resources, so they can differ by language.
// The character set is stored as text and has to be a plain number: toInt gives 0 for anything
// else.
void RMSetDefaultCaptionFont(platform::TFont& font)
{
    font.SetName(RMLoadStr(47444));
    font.SetSize(10);
    font.SetCharset(RMLoadStr(47337).toInt());
}

const platform::TClassInfo& TRMBandMsg::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMBandMsg>;
    // The table is built once, on the first call, and asks the base class for its own table at
    // that moment, so neither depends on the order in which static objects are initialized.
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMBandMsg"), platform::TPersistent::StaticClassInfo(),
        {
            P::Object("Font", &TRMBandMsg::Font, &TRMBandMsg::SetFont),
            P::Object("LeftMemo", &TRMBandMsg::LeftMemo, &TRMBandMsg::SetLeftMemo),
            P::Object("CenterMemo", &TRMBandMsg::CenterMemo, &TRMBandMsg::SetCenterMemo),
            P::Object("RightMemo", &TRMBandMsg::RightMemo, &TRMBandMsg::SetRightMemo),
        });
    return info;
}

TRMBandMsg::TRMBandMsg()
    : font_(std::make_unique<platform::TFont>())
    , leftMemo_(std::make_unique<platform::TStringList>())
    , centerMemo_(std::make_unique<platform::TStringList>())
    , rightMemo_(std::make_unique<platform::TStringList>())
{
    RMSetDefaultCaptionFont(*font_);
}

TRMBandMsg::~TRMBandMsg() = default;

void TRMBandMsg::Assign(const platform::TPersistent* source)
{
    const auto* other = platform::DownCast<const TRMBandMsg>(source);
    // Any other kind of source ends here without going to the base class, unlike the page
    // caption's Assign.
    if (other == nullptr)
        return;
    font_->Assign(other->font_.get());
    leftMemo_->Assign(other->leftMemo_.get());
    centerMemo_->Assign(other->centerMemo_.get());
    rightMemo_->Assign(other->rightMemo_.get());
}

void TRMBandMsg::SetFont(platform::TFont* value)
{
    font_->Assign(value);
}

void TRMBandMsg::SetLeftMemo(platform::TStringList* value)
{
    leftMemo_->Assign(value);
}

void TRMBandMsg::SetCenterMemo(platform::TStringList* value)
{
    centerMemo_->Assign(value);
}

void TRMBandMsg::SetRightMemo(platform::TStringList* value)
{
    rightMemo_->Assign(value);
}

const platform::TClassInfo& TRMPageCaptionMsg::StaticClassInfo()
{
    using P = platform::TPropBuilder<TRMPageCaptionMsg>;
    static const platform::TClassInfo info = platform::TClassInfo::Plain(
        QStringLiteral("TRMPageCaptionMsg"), platform::TPersistent::StaticClassInfo(),
        {
            P::Object("CaptionMsg", &TRMPageCaptionMsg::CaptionMsg, &TRMPageCaptionMsg::SetCaptionMsg),
            P::Object("TitleFont", &TRMPageCaptionMsg::TitleFont, &TRMPageCaptionMsg::SetTitleFont),
            P::Object("TitleMemo", &TRMPageCaptionMsg::TitleMemo, &TRMPageCaptionMsg::SetTitleMemo),
        });
    return info;
}

// The nested message sets its own font in its constructor, so only the title font needs the
// default here. The two start alike but are separate objects.
TRMPageCaptionMsg::TRMPageCaptionMsg()
    : titleFont_(std::make_unique<platform::TFont>())
    , captionMsg_(std::make_unique<TRMBandMsg>())
    , titleMemo_(std::make_unique<platform::TStringList>())
{
    RMSetDefaultCaptionFont(*titleFont_);
}

TRMPageCaptionMsg::~TRMPageCaptionMsg() = default;

void TRMPageCaptionMsg::Assign(const platform::TPersistent* source)
{
    const auto* other = platform::DownCast<const TRMPageCaptionMsg>(source);
    if (other == nullptr) {
        // The base class decides what happens with a source that is not a page caption; none of
        // the parts has been touched by then.
        platform::TPersistent::Assign(source);
        return;
    }
    titleFont_->Assign(other->titleFont_.get());
    titleMemo_->Assign(other->titleMemo_.get());
    // This goes through the band message's Assign, so its font and three line lists are copied
    // too.
    captionMsg_->Assign(other->captionMsg_.get());
}

void TRMPageCaptionMsg::SetCaptionMsg(TRMBandMsg* value)
{
    captionMsg_->Assign(value);
}

void TRMPageCaptionMsg::SetTitleFont(platform::TFont* value)
{
    titleFont_->Assign(value);
}

void TRMPageCaptionMsg::SetTitleMemo(platform::TStringList* value)
{
    titleMemo_->Assign(value);
}

} // namespace zivurozuzidev
