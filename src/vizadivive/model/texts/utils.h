#pragma once

#include "platform/runtime/streams.h"
#include "vizadivive/model/interfaces/model_prompts.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace platform {
class TBitmap;
class TCanvas;
class TImageList;
} // namespace platform

// Free routines the whole VizaDivive tree shares: number text in the
// template conventions, expression splitting, page ranges, hexadecimal and
// CRC-32 of streams, temporary files, message boxes (through the model's
// prompts) and tool-button image strips.
namespace vizadivive {

struct TfrxRect {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

struct TfrxPoint {
    double X = 0;
    double Y = 0;
};

TfrxRect frxMakeRect(double left, double top, double right, double bottom);
TfrxPoint frxMakePoint(double x, double y);

class TfrxComponent;

// An axis-aligned area in report units.
class TfrxRectArea {
public:
    TfrxRectArea(double left, double top, double right, double bottom) : X(left), Y(top), X1(right), Y1(bottom) {}
    // The component's area on its page.
    explicit TfrxRectArea(const TfrxComponent& component);

    // Overlap beyond 0.0001 on the axis.
    bool InterceptsX(const TfrxRectArea& other) const;
    bool InterceptsY(const TfrxRectArea& other) const;
    // The overlap on the axis (the other axis 0), or none.
    std::unique_ptr<TfrxRectArea> InterceptX(const TfrxRectArea& other) const;
    std::unique_ptr<TfrxRectArea> InterceptY(const TfrxRectArea& other) const;
    // On a tie Max returns the first.
    static double Max(double a, double b) { return b > a ? b : a; }
    static double Min(double a, double b) { return b < a ? b : a; }

    double X;
    double Y;
    double X1;
    double Y1;
};

// Either "." or "," is the decimal separator; blanks are ignored.
// Raises EConvertError for a text that is not a number.
double frxTextToFloat(const QString& s);
double frxTextToFloat(QStringView s);
// The same reading without raising: false for a text that is not a number.
bool frxTryTextToFloat(QStringView s, double& value);
bool frxIsValidFloat(const QString& s);
// Whole numbers as the general float text, others with two decimals.
QString frxFloatToText(double value);
QString frxFloatToFixedText(double value, int digits, QChar decimalSeparator);

// A trailing separator adds no empty last part.
void frxSplitText(const QString& s, QStringList& list, QChar separator);
// Only parts followed by a separator count, except that the rest is added
// once a part was found; a text without separator gives nothing.
void frxSplitBySeparator(QStringList& list, const QString& s, QChar separator);
// From the opening bracket at startPos (1-based), the text up to its
// matching closing bracket, skipping brackets inside single or double
// quotes; endPos ends on the closing bracket's last character.
void frxExtractBracketedText(const QString& s, const QString& openBracket, const QString& closeBracket, QString& result,
                             int& endPos, int& startPos);
// "1,3-5,8-" with last page 10 gives 1, 3, 4, 5, 8, 9, 10. Raises
// EConvertError for a part that is not a number.
void frxParsePageNumbers(const QString& s, QStringList& list, int lastPage);
// The message for a page-range text that frxParsePageNumbers refuses, which
// the print and export dialogs show on OK; empty when the text is good.
QString frxPageNumbersError(const QString& s);

// Colours are the platform's: 0x00BBGGRR, or a system colour with the top bit set.
constexpr quint32 clNone = 0x1FFFFFFF;
QString frxColorToHTML(quint32 color);

// Shown through frxModelPrompts().
void frxErrorMessageBox(const QString& text);
TfrxPromptButton frxConfirmMessageBox(const QString& text, TfrxPromptButtons buttons);
void frxInfoMessageBox(const QString& text);

QString frxStreamToHexText(platform::TStream& stream);
// Stops at the first pair that is not hexadecimal, so nothing past it is written.
void frxHexTextToStream(const QString& s, platform::TStream& stream);
quint32 frxStreamCRC32(platform::TStream& stream);

QString frxGetTempDir();
QString frxGetTempFileName();
QString frxGetTempFileNameIn(const QString& dir);
QString frxGetModuleFileName();
QString frxGetAppFolder();
QString frxReplaceChar(const QString& s, QChar c, QChar replacement);
QString frxSlashesToBackslashes(const QString& s);

// Cells from every row that begins inside the strip, left to right; the
// colour of a cell's lower-left pixel is left out. A grey list gets the
// greyed copy of each cell.
void frxBitmapToImageLists(const platform::TBitmap& strip, int cellWidth, int cellHeight,
                           platform::TImageList* grayList, platform::TImageList& list);
// Every pixel becomes round((R + G + B) / 9) + 150, at most 255, in all three channels.
void frxGrayBitmap(platform::TBitmap& bitmap);
// The bitmap unscaled at (x, y), the colour of its lower-left pixel left out.
void frxDrawBitmapMasked(platform::TCanvas& canvas, int x, int y, const platform::TBitmap& bitmap);
// The device's pixels per inch over 96, horizontally and vertically. Nothing
// here reads the screen, so the correction for a scaled display (taken
// when the flag is off and a scale is 1) finds nothing to correct.
void frxGetDeviceScale(const platform::TCanvas& canvas, bool noDisplayCorrection, double& scaleX, double& scaleY);

} // namespace vizadivive
