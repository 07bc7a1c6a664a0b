/*
 * Helper functions for geometry, text and number conversion, page lists, streams, temporary files
 * and bitmaps. Most keep no state and work on their arguments alone. The number readers all end in
 * frxTryTextToFloat, so checking and converting accept the same texts. Stream helpers rewind their
 * stream before they work, and bitmap helpers cut strips into image lists or draw through a
 * temporary one.
 */
#include "vizadivive/model/texts/utils.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/colors.h"
#include "platform/runtime/exceptions.h"
#include "platform/runtime/formatting.h"
#include "platform/widgets/image_list.h"
#include "platform/runtime/messages.h"
#include "platform/runtime/zlib_streams.h"
#include "vizadivive/model/components/component.h"
#include "vizadivive/model/texts/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryFile>
#include <cmath>

namespace vizadivive {

TfrxRect frxMakeRect(double left, double top, double right, double bottom)
{
    return TfrxRect{left, top, right, bottom};
}

TfrxPoint frxMakePoint(double x, double y)
{
    return TfrxPoint{x, y};
}

TfrxRectArea::TfrxRectArea(const TfrxComponent& component)
    : TfrxRectArea(component.AbsLeft(), component.AbsTop(), component.AbsLeft() + component.Width(),
                   component.AbsTop() + component.Height())
{
}

// The margin of 1e-4 keeps rounding errors from counting as an overlap. Spans 0 to 10 and 10 to 20
// only touch and give false; 0 to 10 and 9 to 20 give true.
bool TfrxRectArea::InterceptsX(const TfrxRectArea& other) const
{
    return other.X < X1 - 1e-4 && other.X1 > X + 1e-4;
}

bool TfrxRectArea::InterceptsY(const TfrxRectArea& other) const
{
    return other.Y < Y1 - 1e-4 && other.Y1 > Y + 1e-4;
}

// The common part on this axis, with zeros for the other one: 0 to 10 and 6 to 20 give 6 to 10.
// The result is null when InterceptsX is false, so callers must check it.
std::unique_ptr<TfrxRectArea> TfrxRectArea::InterceptX(const TfrxRectArea& other) const
{
    if (!InterceptsX(other))
        return nullptr;
    return std::make_unique<TfrxRectArea>(Max(X, other.X), 0, Min(X1, other.X1), 0);
}

std::unique_ptr<TfrxRectArea> TfrxRectArea::InterceptY(const TfrxRectArea& other) const
{
    if (!InterceptsY(other))
        return nullptr;
    return std::make_unique<TfrxRectArea>(0, Max(Y, other.Y), 0, Min(Y1, other.Y1));
}

double frxTextToFloat(const QString& s)
{
    return frxTextToFloat(QStringView(s));
}

// Raises a conversion error for a text that is not a number. The message shows the text without
// blanks and with both "," and "." turned into the platform's separator, so "1 2,x" appears as
// "12.x" where that is a point.
double frxTextToFloat(QStringView s)
{
    double value = 0;
    if (frxTryTextToFloat(s, value))
        return value;
    // A refused text is named with the platform's separator.
    const QChar separator = platform::FormatSettings().DecimalSeparator;
    QString text;
    text.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char(' '))
            continue;
        text += c == QLatin1Char(',') || c == QLatin1Char('.') ? separator : c;
    }
    // This call must not return, as no value follows it.
    platform::RaiseConvertError(platform::SInvalidFloat, text);
}

// Blanks count for nothing, so "1 234,5" is read as 1234.5. A refused text gives false and no
// exception.
bool frxTryTextToFloat(QStringView s, double& value)
{
    // The reader takes either separator as the decimal point already; only
    // blanks inside the number need the copy.
    if (!s.contains(QLatin1Char(' ')))
        return platform::TryStrToFloat(s, value, platform::FormatSettings());
    QString text;
    text.reserve(s.size());
    for (QChar c : s)
        if (c != QLatin1Char(' '))
            text += c;
    return platform::TryStrToFloat(QStringView(text), value, platform::FormatSettings());
}

bool frxIsValidFloat(const QString& s)
{
    double value = 0;
    return frxTryTextToFloat(s, value);
}

// Whole values are written without decimals and others with two, so 3 gives "3", 2.5 gets the
// decimals "50", and 0.001 shows as zero.
QString frxFloatToText(double value)
{
    if (value == std::trunc(value))
        return platform::FloatToStr(value);
    return platform::Format(QStringLiteral("%2.2f"), {value});
}

// QString::number writes a point in any locale and no thousands separators, so replacing the point
// touches the decimal separator alone. The digits are held between 0 and 32.
QString frxFloatToFixedText(double value, int digits, QChar decimalSeparator)
{
    QString text = QString::number(value, 'f', std::clamp(digits, 0, 32));
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

// Empty parts inside the text are kept, but a separator at the end adds none: "a;;b;" gives "a",
// "" and "b". An empty text gives an empty list.
void frxSplitText(const QString& s, QStringList& list, QChar separator)
{
    list.clear();
    qsizetype pos = 0;
    while (pos < s.size()) {
        qsizetype next = s.indexOf(separator, pos);
        if (next < 0)
            next = s.size();
        list.append(s.mid(pos, next - pos));
        pos = next + 1;
    }
}

// Differs from frxSplitText for a text without a separator: "abc" leaves the list empty and does
// not become its one entry. "a;b;c" gives the three parts.
void frxSplitBySeparator(QStringList& list, const QString& s, QChar separator)
{
    list.clear();
    if (s.isEmpty() || s == QString(separator))
        return;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (i == s.size() - 1) {
            // The last part is added only when a separator has already produced an entry.
            if (!list.isEmpty())
                list.append(s.mid(start));
        } else if (s.at(i) == separator && i > start) {
            list.append(s.mid(start, i - start));
            start = i + 1;
        }
    }
}

// Positions count from 1. For "[a]b" with startPos 1 the result is "a", startPos stays 1 and
// endPos becomes 3, the place of the closing bracket. Nested pairs are counted, so the text runs
// to the bracket that matches the first. Brackets inside single or double quotes do not count:
// "['x]']" gives 'x]' with its quotes. An empty text or a startPos outside it gives an empty
// result and endPos equal to startPos.
void frxExtractBracketedText(const QString& s, const QString& openBracket, const QString& closeBracket, QString& result,
                             int& endPos, int& startPos)
{
    result.clear();
    endPos = startPos;
    const int length = static_cast<int>(s.size());
    if (length == 0 || startPos > length || startPos < 1)
        return;
    int depth = 0;
    bool inDouble = false;
    bool inSingle = false;
    int i = endPos;
    int start = startPos;
    // Most characters start neither bracket: their first characters are
    // compared before the whole brackets are.
    const QChar* text = s.constData();
    const bool anyOpen = openBracket.isEmpty();
    const bool anyClose = closeBracket.isEmpty();
    const QChar openFirst = anyOpen ? QChar() : openBracket.front();
    const QChar closeFirst = anyClose ? QChar() : closeBracket.front();
    while (true) {
        const QChar c = text[i - 1];
        if (!inDouble && !inSingle) {
            const QStringView rest(text + i - 1, length - i + 1);
            if ((anyOpen || c == openFirst) && rest.startsWith(openBracket)) {
                if (depth == 0)
                    start = i;
                ++depth;
            } else if ((anyClose || c == closeFirst) && rest.startsWith(closeBracket)) {
                --depth;
            }
        }
        // A quote of one sort inside the other is plain text, so an apostrophe within double
        // quotes does not open a new quotation.
        if (c == QLatin1Char('"') && !inSingle)
            inDouble = !inDouble;
        else if (c == QLatin1Char('\'') && !inDouble)
            inSingle = !inSingle;
        // Depth 0 means the pair has closed, or that no bracket stood at startPos, in which case
        // the search ends on its first character.
        if (depth == 0 || i == length)
            break;
        ++i;
    }
    startPos = start;
    const int from = startPos + static_cast<int>(openBracket.size());
    if (i > from)
        result = s.mid(from - 1, i - from);
    // At this point i is at the first character of the closing bracket; the sum moves to its last.
    // For "<%x%>" that is 4 + 2 - 1 = 5.
    if (startPos != i)
        endPos = i + static_cast<int>(closeBracket.size()) - 1;
    else
        endPos = i;
}

// Turns "1,3-5" into "1", "3", "4" and "5". A closing "-" means up to the last page, so "8-" with
// lastPage 10 gives 8 to 10. A range written backwards adds nothing, and a single number is kept
// even past lastPage. StrToInt raises on a bad number.
void frxParsePageNumbers(const QString& s, QStringList& list, int lastPage)
{
    list.clear();
    QString text = s;
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return;
    if (text.endsWith(QLatin1Char('-')))
        text += QString::number(lastPage);
    // The added comma ends the last number too, so the loop needs no extra step after it.
    text += QLatin1Char(',');
    qsizetype numberStart = 0;
    bool inRange = false;
    int rangeStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('-') && c != QLatin1Char(','))
            continue;
        const int number = platform::StrToInt(text.mid(numberStart, i - numberStart));
        numberStart = i + 1;
        if (c == QLatin1Char('-')) {
            rangeStart = number;
            inRange = true;
        } else if (inRange) {
            // A range reaching past the last page stops there: the pages
            // after it do not exist, and "1-999999999" must not fill memory.
            // A range wholly past the end keeps its first page, so the list
            // does not turn empty, which callers read as "every page".
            const int rangeEnd = std::min(number, std::max(lastPage, rangeStart));
            // The counter is 64 bits wide so that it can pass a rangeEnd equal to the largest int
            // and the loop still ends.
            for (qint64 page = rangeStart; page <= rangeEnd; ++page)
                list.append(QString::number(page));
            inRange = false;
        } else {
            list.append(QString::number(number));
        }
    }
}

// An empty result means the text is valid. Parsing with a last page of 1 keeps the trial cheap,
// since a long range is cut to one page at most.
QString frxPageNumbersError(const QString& s)
{
    try {
        QStringList pages;
        frxParsePageNumbers(s, pages, 1);
    } catch (const platform::Exception& e) {
        return QStringLiteral("页码范围“%1”无效：%2").arg(s, e.Message());
    }
    return {};
}

// The red part sits in the lowest byte and HTML wants it first, so the bytes are written from low
// to high: 0xFF8000 gives "#0080FF".
QString frxColorToHTML(quint32 color)
{
    const quint32 rgb = quint32(platform::ColorToRGB(platform::TColor(color)));
    return QStringLiteral("#%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// This and the next two functions pass on to the object from frxModelPrompts, which keeps window
// code out of here.
void frxErrorMessageBox(const QString& text)
{
    frxModelPrompts().ErrorMessage(text);
}

TfrxPromptButton frxConfirmMessageBox(const QString& text, TfrxPromptButtons buttons)
{
    return frxModelPrompts().Confirm(text, buttons);
}

void frxInfoMessageBox(const QString& text)
{
    frxModelPrompts().InfoMessage(text);
}

// Covers the whole stream, whatever its position was, and does not put the position back.
QString frxStreamToHexText(platform::TStream& stream)
{
    stream.SetPosition(0);
    return QString::fromLatin1(stream.ReadAll().toHex().toUpper());
}

// Reads pairs of digits up to the first bad pair and writes what came before it. An odd digit at
// the end is dropped: "4A4" gives the single byte 0x4A.
void frxHexTextToStream(const QString& s, platform::TStream& stream)
{
    QByteArray bytes;
    bytes.reserve(s.size() / 2);
    for (qsizetype i = 0; i + 1 < s.size(); i += 2) {
        bool ok = false;
        const uint value = QStringView(s).mid(i, 2).toUInt(&ok, 16);
        // toUInt also takes a sign or a blank; only two digits make a pair.
        if (!ok || !isxdigit(s.at(i).toLatin1()) || !isxdigit(s.at(i + 1).toLatin1()))
            break;
        bytes.append(static_cast<char>(value));
    }
    stream.SetPosition(0);
    stream.WriteBuffer(bytes);
}

// Reads in blocks of 64 KB, feeding each result into the next call, so a large stream is not held
// in memory. The caller's position is restored.
quint32 frxStreamCRC32(platform::TStream& stream)
{
    const qint64 saved = stream.Position();
    stream.SetPosition(0);
    quint32 crc = platform::Crc32Initial;
    char block[65536];
    while (true) {
        const qint64 n = stream.Read(block, sizeof block);
        if (n <= 0)
            break;
        crc = platform::Crc32(QByteArrayView(block, n), crc);
    }
    stream.SetPosition(saved);
    return crc;
}

QString frxGetTempDir()
{
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString frxGetTempFileName()
{
    return frxGetTempFileNameIn(QString());
}

// The file is created here and stays on disk, which reserves the name; the caller has to delete
// it. An empty dir means the system's temporary folder.
QString frxGetTempFileNameIn(const QString& dir)
{
    QString folder = dir.isEmpty() ? frxGetTempDir() : dir;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QTemporaryFile file(folder + QLatin1String("frXXXXXX"));
    // Without this the file would vanish when the local object is destroyed, and its name would be
    // free again.
    file.setAutoRemove(false);
    if (!file.open())
        platform::RaiseFileCreateError(folder);
    return file.fileName();
}

QString frxGetModuleFileName()
{
    return QCoreApplication::applicationFilePath();
}

QString frxGetAppFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

QString frxReplaceChar(const QString& s, QChar c, QChar replacement)
{
    QString result = s;
    result.replace(c, replacement);
    return result;
}

QString frxSlashesToBackslashes(const QString& s)
{
    return frxReplaceChar(s, QLatin1Char('/'), QLatin1Char('\\'));
}

// Cells are added row by row from the left, so a cell's index is row * columns + column, counted
// from the list's former end. A strip of 50 x 40 with 16 x 16 cells has 3 columns, the last 2
// pixels being left out, and 3 rows, the last one partly filled.
void frxBitmapToImageLists(const platform::TBitmap& strip, int cellWidth, int cellHeight,
                           platform::TImageList* grayList, platform::TImageList& list)
{
    if (cellWidth <= 0 || cellHeight <= 0)
        return;
    const QImage image = strip.ToImage();
    const int columns = image.width() / cellWidth;
    for (int y = 0; y < image.height(); y += cellHeight) {
        for (int column = 0; column < columns; ++column) {
            // A cell of the last row that runs past the strip is black there.
            QImage cell(cellWidth, cellHeight, QImage::Format_RGB32);
            cell.fill(Qt::black);
            QPainter p(&cell);
            p.drawImage(0, 0, image, column * cellWidth, y, cellWidth, cellHeight);
            // Painting must end before the image is handed on.
            p.end();
            platform::TBitmap bitmap;
            bitmap.SetImage(cell);
            list.AddMasked(&bitmap, platform::clDefault);
            if (grayList != nullptr) {
                // Greys the same bitmap in place, so the coloured cell has to be added first.
                frxGrayBitmap(bitmap);
                grayList->AddMasked(&bitmap, platform::clDefault);
            }
        }
    }
}

void frxGrayBitmap(platform::TBitmap& bitmap)
{
    platform::GrayBitmap(bitmap);
}

// A temporary list with this one image does the masking, so the bitmap is drawn just as list
// images are.
void frxDrawBitmapMasked(platform::TCanvas& canvas, int x, int y, const platform::TBitmap& bitmap)
{
    if (bitmap.Empty())
        return;
    platform::TImageList list(nullptr, bitmap.Width(), bitmap.Height());
    list.AddMasked(&bitmap, platform::clDefault);
    list.Draw(canvas, x, y, 0);
}

// A scale of 1 stands for 96 dots per inch; a canvas with 300 gives 3.125.
void frxGetDeviceScale(const platform::TCanvas& canvas, bool, double& scaleX, double& scaleY)
{
    scaleX = canvas.DpiX() / 96.0;
    scaleY = canvas.DpiY() / 96.0;
}

} // namespace vizadivive
