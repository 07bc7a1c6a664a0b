#pragma once

#include "platform/runtime/exceptions.h"
#include "platform/runtime/limits.h"
#include "platform/runtime/string_list.h"

#include <algorithm>

// How long a memo's text may be for the build to lay it out: wrapping
// measures every character, and a text cut at the foot of a page carries
// the rest page by page.
namespace zivurozuzidev {

// Characters of the lines, a line break counted as one.
inline qint64 RMTextChars(const platform::TStrings& lines)
{
    qint64 chars = std::max(0, lines.Count() - 1);
    for (int i = 0; i < lines.Count(); ++i)
        chars += lines.Strings(i).size();
    return chars;
}

inline bool RMTextTooLong(const platform::TStrings& lines)
{
    return RMTextChars(lines) > platform::MaxTextObjectChars;
}

// Raises, naming the object, when its text is longer than MaxTextObjectChars.
inline void RMRefuseLongText(const platform::TStrings& lines, const QString& objectName)
{
    if (const qint64 chars = RMTextChars(lines); chars > platform::MaxTextObjectChars)
        throw platform::Exception(QStringLiteral("文本对象 %1 的文本有 %2 个字符，超过了 %3 个字符的上限")
                                      .arg(objectName)
                                      .arg(chars)
                                      .arg(platform::MaxTextObjectChars));
}

} // namespace zivurozuzidev
