#pragma once

#include "platform/runtime/components.h"

#include <memory>

namespace platform {
class TFont;
class TStringList;
class TStrings;
} // namespace platform

// The caption lines and page titles of grid reports: a line in three parts
// (left, centred, right) in one font, and a page caption made of a title
// and such a line.
namespace zivurozuzidev {

class TRMBandMsg : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMBandMsg)
    // The font is the library's default face at 10 points.
    TRMBandMsg();
    ~TRMBandMsg() override;
    // Another band message's font and lines; anything else changes nothing.
    void Assign(const platform::TPersistent* source) override;

    platform::TFont* Font() const { return font_.get(); }
    platform::TStringList* LeftMemo() const { return leftMemo_.get(); }
    platform::TStringList* CenterMemo() const { return centerMemo_.get(); }
    platform::TStringList* RightMemo() const { return rightMemo_.get(); }
    // Each setter copies what it is given.
    void SetFont(platform::TFont* value);
    void SetLeftMemo(platform::TStringList* value);
    void SetCenterMemo(platform::TStringList* value);
    void SetRightMemo(platform::TStringList* value);

private:
    std::unique_ptr<platform::TFont> font_;
    std::unique_ptr<platform::TStringList> leftMemo_;
    std::unique_ptr<platform::TStringList> centerMemo_;
    std::unique_ptr<platform::TStringList> rightMemo_;
};

class TRMPageCaptionMsg : public platform::TPersistent {
public:
    KELVORA_CLASS(TRMPageCaptionMsg)
    TRMPageCaptionMsg();
    ~TRMPageCaptionMsg() override;
    void Assign(const platform::TPersistent* source) override;

    TRMBandMsg* CaptionMsg() const { return captionMsg_.get(); }
    platform::TFont* TitleFont() const { return titleFont_.get(); }
    platform::TStringList* TitleMemo() const { return titleMemo_.get(); }
    // Each setter copies what it is given.
    void SetCaptionMsg(TRMBandMsg* value);
    void SetTitleFont(platform::TFont* value);
    void SetTitleMemo(platform::TStringList* value);

private:
    std::unique_ptr<platform::TFont> titleFont_;
    std::unique_ptr<TRMBandMsg> captionMsg_;
    std::unique_ptr<platform::TStringList> titleMemo_;
};

// The library's default face at 10 points in its default character set.
void RMSetDefaultCaptionFont(platform::TFont& font);

} // namespace zivurozuzidev
