/*
 * Holds rich text as a Qt text document whose layout is measured on a private one-pixel device
 * instead of the screen. Paragraph and picture values stay in twips as custom format properties,
 * and the margins, line heights and sizes Qt works with are derived from them. A picture enters as
 * an image format carrying its raw bytes and size; layout asks the picture handler only for that
 * size, and the bytes are decoded and rendered when it is first painted. The layout can be dropped
 * and rebuilt, and each rebuild must attach the device and the handler again.
 */
#include "vizadivive/objects/rich_document.h"
#include "vizadivive/objects/rich_picture_handler.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/exceptions.h"
#include "platform/graphics/font.h"
#include "platform/graphics/font_resolver.h"
#include "platform/runtime/formatting.h"
#include "platform/graphics/metafile.h"
#include "platform/graphics/raster_images.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCryptographicHash>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QTextBlockFormat>
#include <QTextImageFormat>
#include <QTextOption>
#include <QUrl>
#include <cmath>
#include <mutex>

// The screen's resolution as Qt's text layout scales by it.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace vizadivive {

namespace {

// The fallback chain the platform's text drawing uses, so that a character
// the named face lacks is laid out with the face that will draw it.
const char* const kFallbacks[] = {"AR PL UMing CN", "DejaVu Sans"};

int DotsPerMeter(double dpi)
{
    // An inch is 0.0254 m, so 96 dpi gives 3779.5, rounded to 3780.
    return int(std::lround(dpi / 0.0254));
}

// A packed DIB as a BMP file: the 14-byte file header in front.
QByteArray DibAsBmp(const QByteArray& dib)
{
    // Sixteen bytes cover the size field and the bit count in either header form, at offset 14 or
    // 10, so the fixed reads below stay inside the data. The read at 32 is covered by the header
    // size check.
    if (dib.size() < 16)
        return {};
    // Little-endian read; the uchar casts keep bytes above 127 from being sign-extended.
    const auto u32 = [&dib](int at) {
        return quint32(uchar(dib[at])) | quint32(uchar(dib[at + 1])) << 8 | quint32(uchar(dib[at + 2])) << 16
            | quint32(uchar(dib[at + 3])) << 24;
    };
    const quint32 headerSize = u32(0);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    quint32 colours = 0;
    quint32 masks = 0;
    if (headerSize >= 40) {
        const int bits = uchar(dib[14]) | uchar(dib[15]) << 8;
        const quint32 used = u32(32);
        const quint32 compression = u32(16);
        // A palette count of zero means the full palette for up to 8 bits, 256 entries at 8 bits,
        // and no palette above that.
        colours = used != 0 ? used : (bits <= 8 ? 1u << bits : 0);
        // Compression 3 with a 40-byte header puts three 4-byte colour masks after the header;
        // longer headers already contain them.
        masks = compression == 3 && headerSize == 40 ? 12 : 0;
    } else {
        const int bits = uchar(dib[10]) | uchar(dib[11]) << 8;
        colours = bits <= 8 ? 1u << bits : 0;
    }
    // Where the pixels begin, counted from the start of the file. An 8-bit picture with a 40-byte
    // header and a full palette gives 14 + 40 + 256 * 4 = 1078. Palette entries take 3 bytes after
    // the short header. The 64-bit sum cannot wrap on a huge palette count, which the next check
    // then refuses.
    const quint64 offset = 14 + quint64(headerSize) + quint64(colours) * (headerSize >= 40 ? 4 : 3) + masks;
    if (colours > 256 || offset > quint64(dib.size()) + 14)
        return {};
    QByteArray file("BM", 2);
    const quint32 total = quint32(dib.size() + 14);
    // File size, a reserved zero and the pixel offset, low byte first: with the two letters, 14
    // bytes.
    for (quint32 v : {total, quint32(0), quint32(offset)})
        for (int i = 0; i < 4; ++i)
            file.append(char((v >> (8 * i)) & 0xFF));
    return file + dib;
}

// Decodes picture bytes into a new graphic owned by the caller. Null stands for every expected
// failure: a kind without a decoder, empty data, a DIB that DibAsBmp refused, or a platform
// exception while loading. Callers must test for it.
std::unique_ptr<platform::TGraphic> GraphicOf(TRxPictureKind kind, const QByteArray& data)
{
    std::unique_ptr<platform::TGraphic> graphic;
    QByteArray bytes = data;
    switch (kind) {
    case TRxPictureKind::pkPng: graphic = std::make_unique<platform::TPngImage>(); break;
    case TRxPictureKind::pkJpeg: graphic = std::make_unique<platform::TJPEGImage>(); break;
    case TRxPictureKind::pkDib:
        graphic = std::make_unique<platform::TBitmap>();
        bytes = DibAsBmp(data);
        break;
    case TRxPictureKind::pkEmf:
    case TRxPictureKind::pkWmf: graphic = std::make_unique<platform::TMetafile>(); break;
    default: return nullptr;
    }
    if (bytes.isEmpty())
        return nullptr;
    try {
        graphic->LoadFromBytes(bytes);
    } catch (const platform::Exception&) {
        return nullptr;
    }
    return graphic;
}

// An embedded object's picture: the picture its result carries, else none.
TRxPictureKind ShownKind(const QTextImageFormat& format)
{
    return TRxPictureKind(format.intProperty(rtf::PictureKind));
}

} // namespace

QStringList frxRichFontFamilies(const QString& fontName)
{
    // The resolved face leads the list. A fallback equal to it, ignoring case, is left out, so a
    // name resolved to DejaVu Sans yields that face and then AR PL UMing CN.
    const QString family = platform::FindFontFace(platform::SubstituteFontFamily(fontName), false, false)->Family;
    QStringList families{family};
    for (const char* fallback : kFallbacks)
        if (family.compare(QLatin1String(fallback), Qt::CaseInsensitive) != 0)
            families << QLatin1String(fallback);
    return families;
}

TRxDocument::TRxDocument(double twipsPerUnit, QObject* parent)
    : QTextDocument(parent), twipsPerUnit_(twipsPerUnit > 0 ? twipsPerUnit : 1), device_(1, 1, QImage::Format_Mono)
{
    // The device exists only for its resolution, which makes one device dot equal one document
    // unit: 15 twips per unit gives 1440 / 15 = 96 dpi. It must be set before ResumeLayout hands
    // the device to the layout.
    const int dpm = DotsPerMeter(1440.0 / twipsPerUnit_);
    device_.setDotsPerMeterX(dpm);
    device_.setDotsPerMeterY(dpm);
    pictures_ = new TRxPictureHandler(this);
    ResumeLayout();
    // Ratio of the device's resolution to the screen's, 1 when both are 96 dpi. The lower bound of
    // 1 prevents a division by zero.
    qtScale_ = double(device_.logicalDpiY()) / std::max(1, qt_defaultDpiY());
    setUseDesignMetrics(true);
    setDocumentMargin(0);
    setUndoRedoEnabled(false);
    defaultFormat_.setFontHintingPreference(QFont::PreferNoHinting);
    defaultFormat_.setFontKerning(false);
    SetFont(defaultFormat_, QStringLiteral("宋体"), 134);
    defaultFormat_.setFontPointSize(9);
    // The document's default font repeats defaultFormat_, families, size, hinting and kerning
    // alike; a change to one belongs in the other.
    QFont font;
    font.setFamilies(defaultFormat_.fontFamilies().toStringList());
    font.setPointSizeF(9);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(false);
    setDefaultFont(font);
    QTextOption option = defaultTextOption();
    option.setTabStopDistance(ToScaledUnits(720));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setDefaultTextOption(option);
    // Comes last because it stamps the finished defaultFormat_ on the empty document.
    Reset();
}

TRxDocument::~TRxDocument() = default;

int TRxDocument::ToTwips(double units) const
{
    const double twips = units * twipsPerUnit_;
    // Clamping a NaN would still leave a NaN to convert, so non-finite values become 0 first. The
    // clamp then keeps the result within int, and ties go to the even number: 7.5 and 8.5 both
    // give 8.
    if (!std::isfinite(twips))
        return 0;
    return int(platform::RoundTiesToEven(std::clamp(twips, -1e9, 1e9)));
}

void TRxDocument::SetFont(QTextCharFormat& format, const QString& name, int charset)
{
    // The requested name is kept beside the resolved families, so FontNameOf can return what was
    // asked for and not the substitute used for layout.
    format.setProperty(rtf::FontName, name);
    format.setProperty(rtf::Charset, charset);
    format.setFontFamilies(frxRichFontFamilies(name));
}

QString TRxDocument::FontNameOf(const QTextCharFormat& format) const
{
    const QString name = format.stringProperty(rtf::FontName);
    if (!name.isEmpty())
        return name;
    // Text formatted without SetFont has no stored name: its first family serves, then the default
    // font's name.
    const QStringList families = format.fontFamilies().toStringList();
    return families.isEmpty() ? defaultFormat_.stringProperty(rtf::FontName) : families.front();
}

quint8 TRxDocument::FontStyleOf(const QTextCharFormat& format)
{
    quint8 style = 0;
    // Weights from DemiBold up count as bold, and any underline style becomes the one underline
    // flag.
    if (format.fontWeight() >= QFont::DemiBold)
        style |= platform::fsBold;
    if (format.fontItalic())
        style |= platform::fsItalic;
    if (format.underlineStyle() != QTextCharFormat::NoUnderline)
        style |= platform::fsUnderline;
    if (format.fontStrikeOut())
        style |= platform::fsStrikeOut;
    return style;
}

void TRxDocument::ApplyBlockLayout(QTextBlockFormat& format, bool numbered) const
{
    // Indents are read in twips, an unset one as 0. With left 720 and first -360 the first line
    // starts at 360; a first indent of -1000 is held at -720, so the line cannot start left of the
    // text area.
    const int left = format.intProperty(rtf::LeftIndent);
    const int first = format.intProperty(rtf::FirstIndent);
    format.setLeftMargin(ToUnits(std::max(0, left)));
    format.setRightMargin(ToUnits(std::max(0, format.intProperty(rtf::RightIndent))));
    // A number stands in the hanging part of the first line; the text starts
    // where the following lines do.
    format.setTextIndent(numbered ? 0 : ToUnits(std::max(first, -std::max(0, left))));
    format.setTopMargin(ToUnits(std::max(0, format.intProperty(rtf::SpaceBefore))));
    format.setBottomMargin(ToUnits(std::max(0, format.intProperty(rtf::SpaceAfter))));
    // Zero means single spacing. With the multiple flag set the value counts 240ths of a line, so
    // 360 gives 150 percent. Otherwise the sign decides: 300 is a minimum height of 300 twips,
    // -300 an exact one.
    const int spacing = format.intProperty(rtf::LineSpacing);
    if (spacing == 0)
        format.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    else if (format.intProperty(rtf::LineSpacingMultiple) != 0)
        format.setLineHeight(std::abs(spacing) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (spacing > 0)
        format.setLineHeight(ToUnits(spacing), QTextBlockFormat::MinimumHeight);
    else
        format.setLineHeight(ToUnits(-spacing), QTextBlockFormat::FixedHeight);
}

void TRxDocument::SuspendLayout()
{
    // Until ResumeLayout runs, edits are not laid out, which saves work in long changes. Calling
    // documentLayout() in between would make Qt create a layout without the device and the picture
    // handler.
    setDocumentLayout(nullptr);
}

void TRxDocument::ResumeLayout()
{
    // A new layout would lay the text out at once, for the screen: it is
    // made with no page, and given the page once it knows its device.
    const QSizeF page = pageSize();
    setPageSize(QSizeF());
    // With no layout present, this call creates one, so the device and handler have to be set here
    // every time.
    QAbstractTextDocumentLayout* layout = documentLayout();
    layout->setPaintDevice(&device_);
    layout->registerHandler(QTextFormat::ImageObject, pictures_);
    setPageSize(page);
}

void TRxDocument::Reset()
{
    // Clearing leaves one empty block in Qt's own formats. An empty block format passed through
    // ApplyBlockLayout gives zero margins and single spacing, and the block's character format
    // gives the empty paragraph the default font's height.
    clear();
    QTextCursor cursor(this);
    QTextBlockFormat block;
    ApplyBlockLayout(block, false);
    cursor.setBlockFormat(block);
    cursor.setBlockCharFormat(defaultFormat_);
    cursor.setCharFormat(defaultFormat_);
}

QSizeF TRxPictureHandler::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    // The size was worked out by frxRichPictureFormat, so layout never decodes a picture; an unset
    // size counts as 0.
    return {std::max(0.0, image.width()), std::max(0.0, image.height())};
}

void TRxPictureHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                   const QTextFormat& format)
{
    const QTextImageFormat image = format.toImageFormat();
    auto it = images_.find(image.name());
    if (it == images_.end()) {
        // Rendered pictures are kept by name. Once more than 64 are held the whole cache is
        // dropped before the next insertion, which bounds memory without tracking use.
        if (images_.size() > 64)
            images_.clear();
        it = images_.insert(image.name(), frxRichPictureImage(image));
    }
    painter->drawImage(rect, *it);
}

QTextImageFormat frxRichPictureFormat(const TRxDocument& document, TRxPictureKind kind, const QByteArray& data,
                                      int sourceWidth, int sourceHeight, int goalWidth, int goalHeight, int scaleX,
                                      int scaleY)
{
    QTextImageFormat format;
    // The values are stored as given, before any default or limit below, so they can be read back
    // unchanged.
    format.setProperty(rtf::PictureKind, int(kind));
    format.setProperty(rtf::PictureData, data);
    format.setProperty(rtf::PictureSourceWidth, sourceWidth);
    format.setProperty(rtf::PictureSourceHeight, sourceHeight);
    format.setProperty(rtf::PictureGoalWidth, goalWidth);
    format.setProperty(rtf::PictureGoalHeight, goalHeight);
    format.setProperty(rtf::PictureScaleX, scaleX);
    format.setProperty(rtf::PictureScaleY, scaleY);
    // The size in twips: the goal when given, else the source size (pixels
    // for bitmaps, hundredths of a millimetre for metafiles), else what the
    // picture itself says.
    double w = goalWidth;
    double h = goalHeight;
    const bool metafile = kind == TRxPictureKind::pkEmf || kind == TRxPictureKind::pkWmf;
    // One missing goal dimension discards both, so width and height come from the same source.
    if (w <= 0 || h <= 0) {
        if (sourceWidth > 0 && sourceHeight > 0) {
            // 2540 hundredths of a millimetre are one inch, 1440 twips. Pixels count 15 twips
            // each, so 96 of them also make an inch.
            w = metafile ? sourceWidth * 1440.0 / 2540.0 : sourceWidth * 15.0;
            h = metafile ? sourceHeight * 1440.0 / 2540.0 : sourceHeight * 15.0;
        } else if (std::unique_ptr<platform::TGraphic> graphic = GraphicOf(kind, data)) {
            w = graphic->Width() * 15.0;
            h = graphic->Height() * 15.0;
        } else if (kind != TRxPictureKind::pkNone) {
            // An undecodable picture of unknown size yields an empty format. An object of kind
            // pkNone goes on and gets the one-inch square below.
            return {};
        }
    }
    if (w <= 0 || h <= 0)
        w = h = 1440;
    // Scales are percentages, and zero or less counts as 100: a goal of 2880 at 50 gives 1440
    // twips. The cap keeps extreme values from producing an enormous layout.
    w = std::min(w * (scaleX > 0 ? scaleX : 100) / 100.0, 1e7);
    h = std::min(h * (scaleY > 0 ? scaleY : 100) / 100.0, 1e7);
    format.setWidth(document.ToUnits(w));
    format.setHeight(document.ToUnits(h));
    // The name is the key of the handler's cache. Equal bytes of the same kind share one entry,
    // and the kind keeps apart equal bytes that are decoded differently.
    const QByteArray hash = QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex();
    format.setName(QStringLiteral("rtfpicture:%1:%2").arg(int(kind)).arg(QLatin1String(hash)));
    return format;
}

std::unique_ptr<platform::TGraphic> frxRichPictureGraphic(const QTextImageFormat& format)
{
    // Decodes afresh on each call; the caller owns the result, which is null when nothing can be
    // shown.
    return GraphicOf(ShownKind(format), format.property(rtf::PictureData).toByteArray());
}

QImage frxRichPictureImage(const QTextImageFormat& format)
{
    // Each side is held between 1 and 4096 pixels, separately: 6000 by 3000 becomes 4096 by 3000.
    // The proportions return when drawObject stretches the image to its rectangle.
    const QSize size(std::max(1, int(std::lround(format.width()))), std::max(1, int(std::lround(format.height()))));
    QImage image(std::min(size.width(), 4096), std::min(size.height(), 4096), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so without this fill the parts the graphic leaves
    // untouched would show garbage.
    image.fill(Qt::white);
    std::unique_ptr<platform::TGraphic> graphic = frxRichPictureGraphic(format);
    platform::TCanvas canvas;
    canvas.SetImageDevice(&image);
    if (graphic != nullptr) {
        graphic->Draw(canvas, {0, 0, image.width(), image.height()});
    } else {
        // An object without a picture of its own: a grey box.
        canvas.Brush()->SetColor(platform::clSilver);
        canvas.Pen()->SetColor(platform::clGray);
        canvas.Rectangle(0, 0, image.width(), image.height());
    }
    // The canvas lets go of the local image before it is returned.
    canvas.ReleaseDevice();
    return image;
}

} // namespace vizadivive
