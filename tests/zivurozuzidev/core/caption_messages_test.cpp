/*
 * Checks the defaults and the copying of the preview options and of the messages shown in
 * captions. Each test fills one object, assigns it to another, then changes one of the two to
 * prove that pens, fonts and text lists are not shared between them. Assigning an object of an
 * unrelated class must leave the target as it was.
 */
#include "zivurozuzidev/core/model/caption_messages.h"

#include "platform/graphics/font.h"
#include "platform/graphics/pen_brush.h"
#include "platform/runtime/string_list.h"
#include "zivurozuzidev/core/model/report_parts.h"

#include <gtest/gtest.h>

using namespace zivurozuzidev;

namespace {

// Shared by the band message, the title and the nested caption message, which must all start with
// the same font.
void ExpectDefaultCaptionFont(const platform::TFont& font)
{
    EXPECT_EQ(font.Name(), QStringLiteral("宋体"));
    EXPECT_EQ(font.Size(), 10);
    EXPECT_EQ(font.Charset(), 134);
}

TEST(PreviewOptions, DefaultsAndCopies)
{
    TRMPreviewOptions options;
    EXPECT_EQ(options.RulerUnit(), TRMUnitType::rmutScreenPixels);
    EXPECT_FALSE(options.RulerVisible());
    EXPECT_FALSE(options.DrawBorder());
    EXPECT_EQ(options.BorderPen()->Color(), 8421504);
    EXPECT_EQ(options.BorderPen()->Style(), platform::TPenStyle::psDash);
    EXPECT_EQ(options.BorderPen()->Width(), 1);

    TRMPreviewOptions changed;
    // The values set here differ from the defaults checked above, so a property that Assign forgot
    // would show.
    changed.SetRulerUnit(TRMUnitType::rmutCentimeters);
    changed.SetRulerVisible(true);
    changed.SetDrawBorder(true);
    changed.BorderPen()->SetColor(platform::clRed);
    changed.BorderPen()->SetWidth(3);
    options.Assign(&changed);
    EXPECT_EQ(options.RulerUnit(), TRMUnitType::rmutCentimeters);
    EXPECT_TRUE(options.RulerVisible());
    EXPECT_TRUE(options.DrawBorder());
    EXPECT_EQ(options.BorderPen()->Color(), platform::clRed);
    EXPECT_EQ(options.BorderPen()->Width(), 3);
    // The pen is copied, not shared.
    changed.BorderPen()->SetWidth(5);
    EXPECT_EQ(options.BorderPen()->Width(), 3);
}

TEST(CaptionMessages, NewMessagesUseTheDefaultFontAndCopiesAreIndependent)
{
    TRMBandMsg source;
    ExpectDefaultCaptionFont(*source.Font());
    source.LeftMemo()->Add(QStringLiteral("左"));
    source.CenterMemo()->Add(QStringLiteral("中"));
    source.RightMemo()->Add(QStringLiteral("右"));
    source.Font()->SetSize(14);

    TRMBandMsg copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.LeftMemo()->Text(), source.LeftMemo()->Text());
    EXPECT_EQ(copy.CenterMemo()->Text(), source.CenterMemo()->Text());
    EXPECT_EQ(copy.RightMemo()->Text(), source.RightMemo()->Text());
    EXPECT_EQ(copy.Font()->Size(), 14);
    // Changes the copy after the assignment; the source must still have its single line and size
    // 14.
    copy.LeftMemo()->Add(QStringLiteral("再"));
    copy.Font()->SetSize(8);
    EXPECT_EQ(source.LeftMemo()->Count(), 1);
    EXPECT_EQ(source.Font()->Size(), 14);

    // Anything but a band message changes nothing.
    platform::TStringList other;
    other.Add(QStringLiteral("x"));
    copy.Assign(&other);
    // The two lines are the one copied from source and the one added afterwards; the line of the
    // string list is not among them.
    EXPECT_EQ(copy.LeftMemo()->Count(), 2);

    TRMPageCaptionMsg caption;
    ExpectDefaultCaptionFont(*caption.TitleFont());
    ExpectDefaultCaptionFont(*caption.CaptionMsg()->Font());
    caption.TitleMemo()->Add(QStringLiteral("标题"));
    caption.SetCaptionMsg(&source);
    TRMPageCaptionMsg captionCopy;
    captionCopy.Assign(&caption);
    EXPECT_EQ(captionCopy.TitleMemo()->Text(), caption.TitleMemo()->Text());
    EXPECT_EQ(captionCopy.CaptionMsg()->RightMemo()->Text(), source.RightMemo()->Text());
    // Clears the nested message of the original, so the copy's remaining line proves that the
    // copying reaches down into CaptionMsg.
    caption.CaptionMsg()->RightMemo()->Clear();
    EXPECT_EQ(captionCopy.CaptionMsg()->RightMemo()->Count(), 1);
}

} // namespace
