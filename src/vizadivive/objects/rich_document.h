#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFormat>
#include <memory>

class QTextBlockFormat;
class QTextImageFormat;
class QTextListFormat;

namespace platform {
class TGraphic;
}

// The rich-text document behind the rich-edit control: a QTextDocument laid
// out on a fixed device of its own, so line breaks never depend on a screen
// or printer. A document for reports measures in twips (1,440 per inch); the
// editor's shows 15 twips per unit (96 per inch). Fonts are design-metric,
// unhinted, and taken from the substitution table.
//
// What RTF says that Qt's formats cannot hold travels on the formats as the
// properties below: the font name the text names (Qt lays out the face that
// name stands for), its character set, paragraph geometry in twips, the
// numbering, and a picture's own bytes, so that a text written out again is
// the text that was read.
namespace vizadivive {

namespace rtf {

enum Property : int {
    // Character formats.
    FontName = QTextFormat::UserProperty + 1, // the name the text asks for
    Charset, // the font's character set
    FontFamily, // 0 nil, 1 roman, 2 swiss, 3 modern, 4 script, 5 decor, 6 tech, 7 bidi
    FontPitch, // 0 default, 1 fixed, 2 variable
    Offset, // half points up (negative: down)
    Protected,
    UnderlineType, // TUnderlineType, when not a solid line
    RevAuthor,
    Link, // the text of a link: true, or the address it goes to
    Hidden, // hidden text: the size in points it shows at when shown again
    Disabled,
    // Block formats, in twips.
    LeftIndent, // where the following lines start
    FirstIndent, // the first line's start relative to LeftIndent
    RightIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing, // RTF's \sl
    LineSpacingMultiple, // \slmult
    HeadingStyle, // -1 … -9: a heading of that level (RTF's \outlinelevel 0 … 8)
    // List formats: the numbering of the paragraphs in the list.
    NumberingKind, // TRxNumbering
    NumberingStyle, // TRxNumberingStyle
    NumberingTab, // twips
    NumberingStart,
    NumberingFont, // the name of the font the bullet or number is drawn in
    // Image formats: a picture or an embedded object.
    PictureKind, // TRxPictureKind
    PictureData, // the picture's bytes as stored
    PictureSourceWidth, // \picw and \pich
    PictureSourceHeight,
    PictureGoalWidth, // twips
    PictureGoalHeight,
    PictureScaleX, // percent
    PictureScaleY,
    ObjectGroup, // an embedded object's whole RTF group, kept as read
    // Table formats, in twips.
    TableGap, // half the space between cells
    TableLeft,
    TableCellEdges, // one QList<int> per row: right edge of each cell
    TableBorderWidth, // 0: no borders
};

} // namespace rtf

// Hidden text is laid out at this size, so that it takes no room; its own
// size is kept in rtf::Hidden.
constexpr double kHiddenPointSize = 0.05;

// pkNone: an embedded object whose result holds no picture.
enum class TRxPictureKind : int { pkNone, pkPng, pkJpeg, pkDib, pkEmf, pkWmf };

// Numbering of paragraphs (the control's TRxNumbering and TRxNumberingStyle).
enum class TRxNumbering : int {
    nsNone,
    nsBullet,
    nsArabicNumbers,
    nsLoCaseLetter,
    nsUpCaseLetter,
    nsLoCaseRoman,
    nsUpCaseRoman
};
enum class TRxNumberingStyle : int { nsParenthesis, nsPeriod, nsEnclosed, nsSimple };

// The face a font name lays out with, and the fallback chain after it.
QStringList frxRichFontFamilies(const QString& fontName);

class TRxDocument : public QTextDocument {
public:
    // twipsPerUnit: 1 lays the text out in twips, 15 in 96-dpi pixels.
    explicit TRxDocument(double twipsPerUnit = 1, QObject* parent = nullptr);
    ~TRxDocument() override;

    double TwipsPerUnit() const { return twipsPerUnit_; }
    double ToUnits(double twips) const { return twips / twipsPerUnit_; }
    int ToTwips(double units) const;
    // Tab positions and the sizes of tables Qt scales by the document
    // device's resolution over the screen's; these two undo that, so a
    // layout does not depend on the screen either.
    double ToScaledUnits(double twips) const { return ToUnits(twips) / qtScale_; }
    int FromScaledUnits(double units) const { return ToTwips(units * qtScale_); }

    // The format text takes when nothing else is said: 宋体 of 9 points.
    QTextCharFormat DefaultCharFormat() const { return defaultFormat_; }
    void SetDefaultCharFormat(const QTextCharFormat& format) { defaultFormat_ = format; }
    // Puts the geometry kept in twips into Qt's layout properties: margins,
    // first-line indent (none where a number hangs in it), spacing, tabs.
    void ApplyBlockLayout(QTextBlockFormat& format, bool numbered) const;
    // Puts the font a name stands for into a character format.
    static void SetFont(QTextCharFormat& format, const QString& name, int charset);
    // The font name a character format's text asks for.
    QString FontNameOf(const QTextCharFormat& format) const;
    // Bold, italic, underline and strike-out as platform::TFontStyle bits.
    static quint8 FontStyleOf(const QTextCharFormat& format);

    // Empties the document and puts the default formats back.
    void Reset();

    // While the text is put together, nothing is laid out: Qt would lay the
    // document out again after every insertion. Resuming makes the layout
    // once, when it is next needed.
    void SuspendLayout();
    void ResumeLayout();

private:
    double twipsPerUnit_;
    double qtScale_ = 1;
    QObject* pictures_ = nullptr;
    QImage device_;
    QTextCharFormat defaultFormat_;
};

// The image format of a picture: its kind and bytes, its size in twips and
// scale. Returns an invalid format for bytes that do not hold the kind.
QTextImageFormat frxRichPictureFormat(const TRxDocument& document, TRxPictureKind kind, const QByteArray& data,
                                      int sourceWidth, int sourceHeight, int goalWidth, int goalHeight, int scaleX,
                                      int scaleY);
// The graphic that draws a picture format (nullptr for an object shown as a
// placeholder, or bytes that no longer decode).
std::unique_ptr<platform::TGraphic> frxRichPictureGraphic(const QTextImageFormat& format);
// What a picture format shows in the editor.
QImage frxRichPictureImage(const QTextImageFormat& format);

} // namespace vizadivive
