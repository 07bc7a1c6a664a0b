#include "platform/runtime/locale_text.h"

#include <QCollator>

namespace platform {

const QLocale& TextLocale()
{
    static const QLocale locale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China);
    return locale;
}

int AnsiCompareText(const QString& a, const QString& b)
{
    // The collator's own case-insensitive mode ignores accents as well, so
    // case is taken out by lowering both texts and accents still count. A
    // collator is not safe to share between threads; each keeps its own.
    thread_local const QCollator collator(TextLocale());
    const int result = collator.compare(AnsiLowerCase(a), AnsiLowerCase(b));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int AnsiCompareStr(const QString& a, const QString& b)
{
    thread_local const QCollator collator = [] {
        QCollator c(TextLocale());
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    const int result = collator.compare(a, b);
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

QString AnsiUpperCase(const QString& s)
{
    return TextLocale().toUpper(s);
}

QString AnsiLowerCase(const QString& s)
{
    return TextLocale().toLower(s);
}

} // namespace platform
