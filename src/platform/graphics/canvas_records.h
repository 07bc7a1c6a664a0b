#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTransform>
#include <vector>

// The one recorded-drawing model: a list of canvas operations, each with the
// drawing state it uses. A metafile canvas records into it, EMF and WMF files
// are read into it, and it is played onto any canvas, written as EMF or WMF,
// searched for text runs, and logged for tests that assert on draw calls.
//
// Values follow the device-independent drawing conventions the files use:
// colours are 0x00BBGGRR, pen and brush styles are the platform's numbers
// (solid 0 … null 5, inside-frame 6; brush solid 0, null 1, hatched 2,
// pattern 3), lengths are logical units that the state's transform maps to
// picture pixels at 96 per inch.
namespace platform {

struct TRecordPen {
    TRecordPen() = default;
    TRecordPen(int style, int width, quint32 color) : style(style), width(width), color(color) {}

    int style = 0;
    int width = 0; // logical units; 0 draws one device pixel wide
    quint32 color = 0;
    // A geometric pen is exactly its width wide, with its end caps (round 0,
    // square 1, flat 2), joins (round 0, bevel 1, miter 2) and user dashes.
    bool geometric = false;
    int endCap = 0;
    int join = 0;
    std::vector<int> dashes;
    bool operator==(const TRecordPen&) const = default;
};

struct TRecordBrush {
    int style = 0;
    int hatch = 0;
    quint32 color = 0xFFFFFF;
    QImage pattern; // pattern brushes only
    bool operator==(const TRecordBrush& o) const
    {
        return style == o.style && hatch == o.hatch && color == o.color && pattern == o.pattern;
    }
};

struct TRecordFont {
    QString name = QStringLiteral("Arial");
    int height = -16; // logical; negative is the character height, positive the cell height
    int width = 0;
    int escapement = 0; // tenths of a degree, anticlockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1;
    bool operator==(const TRecordFont&) const = default;
};

// Text alignment flags and text output options of the records.
enum : int { kTaUpdateCp = 1, kTaRight = 2, kTaCenter = 6, kTaBottom = 8, kTaBaseline = 24 };
enum : int { kEtoOpaque = 2, kEtoClipped = 4 };
enum : int { kBkTransparent = 1, kBkOpaque = 2 };
enum : int { kR2CopyPen = 13 };

struct TDrawState {
    TRecordPen pen;
    TRecordBrush brush;
    TRecordFont font;
    quint32 textColor = 0;
    quint32 bkColor = 0xFFFFFF;
    int bkMode = kBkOpaque;
    int rop2 = kR2CopyPen;
    int polyFillMode = 1; // 1 alternate, 2 winding
    int textAlign = 0;
    int stretchMode = 3; // 3 colour-on-colour, 4 halftone
    QTransform transform; // logical units → picture pixels
    bool clipped = false;
    QPainterPath clip; // picture pixels, valid when clipped

    bool operator==(const TDrawState& o) const;
};

enum class TRecordKind : quint8 {
    Polyline,
    Polygon,
    PolyPolygon,
    PolyPolyline,
    PolyBezier,
    Rectangle,
    RoundRect,
    Ellipse,
    Arc,
    Chord,
    Pie,
    Path, // path in picture pixels: stroked, filled or both (pathMode 1, 2, 3)
    Text,
    Image, // an image stretched into rect; source is the part of the image used
    FillRect, // rect filled with the brush, no outline
    Pixel,
};

struct TDrawRecord {
    TRecordKind kind = TRecordKind::Polyline;
    int state = 0;
    QPolygon points; // poly shapes; for arcs, chords and pies the two radial points
    std::vector<int> counts; // poly-poly shapes: points per part
    QRect rect; // box of rectangles, ellipses, arcs; destination of images; text clip/opaque box
    QSize corner; // corner ellipse of rounded rectangles
    QPainterPath path;
    int pathMode = 0; // paths: 1 stroke, 2 fill, 3 both; arcs, chords and pies: 1 when clockwise
    QString text;
    std::vector<int> dx; // text advances in logical units, one per character (may be empty)
    int textOptions = 0;
    QPoint origin; // text reference point
    QImage image;
    QRect source;
    quint32 color = 0; // pixels
    int sourceRecord = -1; // the file record this came from, when read from a file
};

// A text output in drawing order: its text, its box in picture pixels and
// the number of the record that drew it.
struct TTextRun {
    QString text;
    QRect bounds;
    int record = 0;
};

class TDrawing {
public:
    QSize size; // picture pixels at 96 per inch
    std::vector<TDrawState> states; // shared by the records
    std::vector<TDrawRecord> records;

    // Appends a record with the given state, sharing it with the previous record when equal.
    TDrawRecord& Add(TRecordKind kind, const TDrawState& state);
    bool IsEmpty() const { return records.empty(); }
    void Clear();

    // Text outputs in drawing order with their boxes, from the font metrics of the faces that draw them.
    std::vector<TTextRun> TextRuns() const;
    // One line per record, e.g. "Rectangle 10,10 50,40 pen 0/1/000000 brush 0/ff0000" for tests and logs.
    QStringList Log() const;
};

// The box a text record covers in picture pixels.
QRect TextRecordBounds(const TDrawRecord& record, const TDrawState& state);

// The outline in logical units of a box shape, an arc, a chord, a pie or a
// bezier, for drawing or writing it where a transform turns or shears it.
QPainterPath RecordOutline(const TDrawRecord& record);

// The code page of 8-bit text in a font's character set; character sets
// without one (symbol fonts, numbers no font uses) take the ANSI code page.
int FontCodePage(int charset);

// How many picture pixels one logical unit of height covers under a transform.
double VerticalScale(const QTransform& transform);

// The integer region of a recorded clip path, each outline on its own and
// combined by the path's fill rule, so rectangles stay rectangles.
QRegion ClipPathRegion(const QPainterPath& path);

} // namespace platform
