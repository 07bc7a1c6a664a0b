/*
 * The words shown in the platform's dialogs are kept here as one compile-time table and handed out
 * as QString. DialogText turns the enumerator into a row number and decodes that row's UTF-8
 * bytes, with no search. That direct lookup is right only while the rows stand in the
 * enumeration's order, so a static_assert runs InOrder during compilation and stops the build when
 * they do not.
 */
#include "platform/widgets/dialog_texts.h"

#include <iterator>

namespace platform {

namespace {

// Text is there for the compile-time check alone; the lookup reads Words and trusts the row's
// position.
struct TDialogTextEntry {
    TDialogText Text;
    const char* Words;
};

// An & marks the accelerator letter that follows it, and %1 is a place the caller fills with
// arg(), so both must survive an edit of the words. A new enumerator needs its row at the same
// position.
constexpr TDialogTextEntry kTexts[] = {
    {TDialogText::Ok, "确定"},
    {TDialogText::Cancel, "取消"},
    {TDialogText::Yes, "是(&Y)"},
    {TDialogText::No, "否(&N)"},
    {TDialogText::Abort, "中止(&A)"},
    {TDialogText::Retry, "重试(&R)"},
    {TDialogText::Ignore, "忽略(&I)"},
    {TDialogText::All, "全部(&A)"},
    {TDialogText::NoToAll, "全部否(&O)"},
    {TDialogText::YesToAll, "全部是(&L)"},
    {TDialogText::Help, "帮助(&H)"},
    {TDialogText::Warning, "警告"},
    {TDialogText::Error, "错误"},
    {TDialogText::Information, "信息"},
    {TDialogText::Confirm, "确认"},
    {TDialogText::Open, "打开"},
    {TDialogText::SaveAs, "另存为"},
    {TDialogText::Folder, "文件夹"},
    {TDialogText::File, "文件"},
    {TDialogText::FileOfType, "%1 文件"},
    {TDialogText::Bytes, "%1 字节"},
    {TDialogText::Custom, "自定义"},
    {TDialogText::Color, "颜色(&C):"},
    {TDialogText::Find, "查找"},
    {TDialogText::Replace, "替换"},
    {TDialogText::FindWhat, "查找内容(&N):"},
    {TDialogText::ReplaceWith, "替换为(&P):"},
    {TDialogText::WholeWord, "全字匹配(&W)"},
    {TDialogText::MatchCase, "区分大小写(&C)"},
    {TDialogText::Direction, "方向"},
    {TDialogText::Up, "向上(&U)"},
    {TDialogText::Down, "向下(&D)"},
    {TDialogText::FindNext, "查找下一个(&F)"},
    {TDialogText::ReplaceOne, "替换(&R)"},
    {TDialogText::ReplaceAll, "全部替换(&A)"},
    {TDialogText::Font, "字体"},
    {TDialogText::FontName, "字体(&F):"},
    {TDialogText::FontStyle, "字形(&Y):"},
    {TDialogText::FontSize, "大小(&S):"},
    {TDialogText::Effects, "效果"},
    {TDialogText::StrikeOut, "删除线(&K)"},
    {TDialogText::Underline, "下划线(&U)"},
    {TDialogText::Sample, "示例"},
    {TDialogText::SampleText, "AaBbYyZz 中文字体"},
    {TDialogText::Regular, "常规"},
    {TDialogText::Italic, "倾斜"},
    {TDialogText::Bold, "粗体"},
    {TDialogText::BoldItalic, "粗偏斜体"},
    {TDialogText::Black, "黑色"},
    {TDialogText::Maroon, "褐紫红色"},
    {TDialogText::Green, "绿色"},
    {TDialogText::Olive, "橄榄色"},
    {TDialogText::Navy, "藏青色"},
    {TDialogText::Purple, "紫色"},
    {TDialogText::Teal, "蓝绿色"},
    {TDialogText::Gray, "灰色"},
    {TDialogText::Silver, "银色"},
    {TDialogText::Red, "红色"},
    {TDialogText::Lime, "酸橙色"},
    {TDialogText::Yellow, "黄色"},
    {TDialogText::Blue, "蓝色"},
    {TDialogText::Fuchsia, "紫红色"},
    {TDialogText::Aqua, "水绿色"},
    {TDialogText::White, "白色"},
};

// The table is indexed by the enumeration: each entry stands at its own place.
constexpr bool InOrder()
{
    // Ok has the value 0 and must be in row 0, Cancel the value 1 in row 1, and so on; two swapped
    // rows end the loop with false.
    for (std::size_t i = 0; i < std::size(kTexts); ++i)
        if (static_cast<std::size_t>(kTexts[i].Text) != i)
            return false;
    // The count is taken from White, 63 + 1 = 64 rows, so White has to stay the last enumerator.
    return static_cast<std::size_t>(TDialogText::White) + 1 == std::size(kTexts);
}
static_assert(InOrder(), "every dialog text has its entry, in the enumeration's order");

} // namespace

QString DialogText(TDialogText text)
{
    // There is no range check here: text has to be one of the declared enumerators.
    return QString::fromUtf8(kTexts[static_cast<std::size_t>(text)].Words);
}

} // namespace platform
