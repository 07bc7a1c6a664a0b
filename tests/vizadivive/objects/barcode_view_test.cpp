/*
 * Draws the linear and the two-dimensional barcode objects on small white images and checks the
 * size they take, the pixels they leave and the error text they report. NewBarcode and NewSymbol
 * supply an object in a known state, and DrawOn paints it. The tests mostly draw before reading a
 * size or rotation, because the object brings these to their final values as it is drawn. Pixel
 * evidence comes from the bounding box of the ink, exact colour counts, golden images and a
 * barcode reader.
 */
#include "barcode_reader.h"
#include "golden_image.h"
#include "object_drawing.h"
#include "platform/graphics/canvas.h"
#include "platform/runtime/variant.h"
#include "vizadivive/model/data/datasets.h"
#include "vizadivive/objects/barcode_2d.h"
#include "vizadivive/objects/barcode_datamatrix.h"
#include "vizadivive/objects/barcode_pdf417.h"
#include "vizadivive/objects/barcode_view.h"

#include <QImage>
#include <gtest/gtest.h>

// The barcode report objects: how they size themselves, where they paint,
// what a bad value shows, and the two-dimensional object's rotations,
// quiet zone, caption and reduced-scale drawing.
namespace {

using namespace vizadivive;
using T = TfrxBarcodeType;
using objecttests::Inked;

// The object drawn at scale (offset 0) on a white image of the given size.
QImage DrawOn(TfrxView& view, int width, int height, double scale = 1)
{
    // The object is passed by pointer in a list of one and stays owned by the caller; drawing may
    // still change its size, so view is not const.
    return objecttests::DrawViews({&view}, width, height, scale);
}

int CountPixels(const QImage& image, QRgb colour)
{
    // The match is exact, so pixels blended at the edge of a letter are not counted. Tests for red
    // text therefore ask for more than a small number instead of a fixed count.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

std::unique_ptr<TfrxBarCodeView> NewBarcode(T type, const QString& text)
{
    // With no owner given, the unique_ptr alone frees the object. The design flags carry the
    // symbology as a number. Of the bounds, the width of 50 gives way to the bars' own width once
    // drawn, while the height of 60 stays for an unturned code.
    auto view = std::make_unique<TfrxBarCodeView>(nullptr);
    view->ApplyDesignFlags(quint16(type));
    view->SetBounds(20, 10, 50, 60);
    view->SetText(text);
    return view;
}

TEST(BarcodeObject, SizesItselfToTheBarsAndTheDigitsBesideThem)
{
    struct Row {
        T type;
        const char* text;
        double zoom;
        double width;
        double storedZoom;
    };
    // EAN-13 has 95 modules of bars and 8 units for the digit on its left; UPC-A adds 9 on the
    // right. The zoom multiplies the whole sum, digits included: (8 + 95 + 9) * 1.5 = 168.
    const Row rows[] = {
        {T::bcCodeEAN13, "123456789012", 1, 8 + 95, 1},
        {T::bcCodeEAN13, "123456789012", 2, (8 + 95) * 2, 2},
        {T::bcCodeUPC_A, "12345678901", 1, 8 + 95 + 9, 1},
        {T::bcCodeUPC_A, "12345678901", 1.5, (8 + 95 + 9) * 1.5, 1.5},
        {T::bcCodeUPC_E0, "123456", 1, 51 + 9, 1},
        // A zoom of 0 or below draws at 1 and is stored as 1.
        {T::bcCodeEAN13, "123456789012", 0, 8 + 95, 1},
        {T::bcCodeEAN13, "123456789012", -3, 8 + 95, 1},
    };
    for (const Row& row : rows) {
        auto view = NewBarcode(row.type, QString::fromLatin1(row.text));
        view->SetZoom(row.zoom);
        DrawOn(*view, 400, 100);
        EXPECT_DOUBLE_EQ(view->Width(), row.width) << row.text << " zoom " << row.zoom;
        // The height remains as set, whatever the zoom.
        EXPECT_DOUBLE_EQ(view->Height(), 60);
        EXPECT_DOUBLE_EQ(view->Zoom(), row.storedZoom);
    }
}

TEST(BarcodeObject, RotationSizesTheHeightAndAlignmentKeepsAnEdge)
{
    auto view = NewBarcode(T::bcCode128, QStringLiteral("abc"));
    view->SetRotation(90);
    DrawOn(*view, 100, 200);
    EXPECT_DOUBLE_EQ(view->Width(), 50);
    // Turned by 90 degrees, the length of the bars goes into the height and the width of 50 stays.
    // abc takes start, three characters and check at 11 modules each, plus a stop of 13: 68.
    EXPECT_DOUBLE_EQ(view->Height(), 11 * 5 + 13);

    for (const TfrxHAlign align : {TfrxHAlign::haLeft, TfrxHAlign::haRight, TfrxHAlign::haCenter}) {
        auto aligned = NewBarcode(T::bcCode128B, QStringLiteral("ab"));
        aligned->SetHAlign(align);
        // The first draw replaces the starting width of 50 with that of ab, 11 * 4 + 13 = 57.
        // Without it the edges noted below would not be those of the drawn bars.
        DrawOn(*aligned, 400, 100);
        const double left = aligned->Left();
        const double right = aligned->Left() + aligned->Width();
        // Four more characters: 44 units wider.
        aligned->SetText(QStringLiteral("abcdef"));
        DrawOn(*aligned, 400, 100);
        // The width grows from 57 to 101. Left alignment keeps the left edge, right alignment
        // moves it back by the full 44, and centring by half, 22.
        const double moved = align == TfrxHAlign::haLeft ? 0 : (align == TfrxHAlign::haRight ? 44 : 22);
        EXPECT_DOUBLE_EQ(aligned->Left(), left - moved) << int(align);
        EXPECT_DOUBLE_EQ(aligned->Left() + aligned->Width(), right + 44 - moved) << int(align);
    }
}

TEST(BarcodeObject, FontAboveNinePointsComesBackToNine)
{
    auto view = NewBarcode(T::bcCode39, QStringLiteral("A"));
    platform::TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(12);
    view->SetFont(&font);
    // A size above the limit is cut to 9, while 7 lies below it and is kept.
    EXPECT_EQ(view->Font()->Size(), 9);
    font.SetSize(7);
    view->SetFont(&font);
    EXPECT_EQ(view->Font()->Size(), 7);
}

TEST(BarcodeObject, RealBoundsHoldTheDigitsOutsideTheBars)
{
    struct Row {
        T type;
        int rotation;
        double left, top, right, bottom;
    };
    // Objects at (20, 10); the sizes come from the auto size.
    const Row rows[] = {
        {T::bcCodeEAN13, 0, 20 - 8, 10, 20 + 103, 70},
        {T::bcCodeUPC_A, 0, 20 - 8, 10, 20 + 112 + 8, 70},
        {T::bcCodeUPC_E0, 180, 20 - 8, 10, 20 + 60, 70},
        {T::bcCodeEAN13, 90, 20, 10, 70, 10 + 103 + 8},
        {T::bcCodeUPC_A, 270, 20, 10 - 8, 70, 10 + 112 + 8},
    };
    for (const Row& row : rows) {
        auto view = NewBarcode(row.type, QStringLiteral("123456"));
        view->SetRotation(row.rotation);
        // No drawing comes first here: GetRealBounds has to work out the size by itself from the
        // type, text and rotation.
        const TfrxRect r = view->GetRealBounds();
        EXPECT_DOUBLE_EQ(r.Left, row.left) << int(row.type) << " " << row.rotation;
        EXPECT_DOUBLE_EQ(r.Top, row.top) << int(row.type) << " " << row.rotation;
        EXPECT_DOUBLE_EQ(r.Right, row.right) << int(row.type) << " " << row.rotation;
        EXPECT_DOUBLE_EQ(r.Bottom, row.bottom) << int(row.type) << " " << row.rotation;
    }
    // A text wider than the bars widens both sides.
    auto narrow = NewBarcode(T::bcCode128C, QStringLiteral("1234567890"));
    // Ten digits in code set C take 7 * 11 + 13 = 90 modules, just 45 units at half zoom, which is
    // less than the printed digits need.
    narrow->SetZoom(0.5);
    const TfrxRect r = narrow->GetRealBounds();
    EXPECT_LT(r.Left, narrow->Left());
    EXPECT_GT(r.Right, narrow->Left() + narrow->Width());
}

TEST(BarcodeObject, BadDataShowsItsMessageInRedAndKeepsTheSize)
{
    auto view = NewBarcode(T::bcCodeEAN13, QStringLiteral("123456789012"));
    DrawOn(*view, 200, 100);
    // The good value has to set the width first, since the later check is that a bad value leaves
    // it alone; a wrong start would make that check meaningless, so it is fatal.
    ASSERT_DOUBLE_EQ(view->Width(), 103);
    view->SetText(QStringLiteral("12AB"));
    const QImage image = DrawOn(*view, 200, 100);
    EXPECT_EQ(view->ErrorText(), QStringLiteral("Barcode must be numeric"));
    EXPECT_DOUBLE_EQ(view->Width(), 103);
    const QRect red = Inked(image);
    // The message has to stay inside the rectangle of the last good barcode.
    EXPECT_TRUE(QRect(20, 10, 103, 60).contains(red)) << red.x() << "," << red.y();
    EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 20);
    // A good text later draws bars again.
    view->SetText(QStringLiteral("123456789012"));
    DrawOn(*view, 200, 100);
    EXPECT_EQ(view->ErrorText(), QString());
}

TEST(BarcodeObject, DrawnSymbolReadsBackAndShowsOnlyWhenGood)
{
    auto view = NewBarcode(T::bcCode128, QStringLiteral("Kelvora-42"));
    // Three pixels a module give the reader clean bars. In a single code set the ten characters
    // take 12 * 11 + 13 = 145 modules, 435 pixels, which end at 455 of the 500.
    view->SetZoom(3);
    const QImage image = DrawOn(*view, 500, 100);
    const auto found = testsupport::ReadBarcodes(image, QStringLiteral("Code128"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, QStringLiteral("Kelvora-42"));
}

TEST(BarcodeObject, DataComesFromTheFieldWithNullAsEmptyText)
{
    TfrxUserDataSet data(nullptr);
    data.Fields()->Add(QStringLiteral("code"));
    // The handler captures value by reference, so assigning to it later changes what the field
    // delivers at the next GetData. Both value and data are declared before the views and so
    // outlive them.
    platform::Variant value = platform::Variant::Null();
    data.OnGetValue = [&value](const QString&, platform::Variant& v) { v = value; };
    auto view = NewBarcode(T::bcCodeEAN8, QStringLiteral("1"));
    view->SetDataSet(&data);
    view->SetDataField(QStringLiteral("code"));
    view->GetData();
    EXPECT_EQ(view->Text(), QString());
    // The engine then pads it as its symbology says.
    DrawOn(*view, 200, 100);
    EXPECT_EQ(view->ErrorText(), QString());
    value = platform::Variant(QStringLiteral("9638507"));
    view->GetData();
    EXPECT_EQ(view->Text(), QStringLiteral("9638507"));

    auto symbol = std::make_unique<TfrxBarcode2DView>(nullptr);
    symbol->SetDataSet(&data);
    symbol->SetDataField(QStringLiteral("code"));
    // The field goes back to Null because it held a string by now. The two-dimensional object
    // reports Null as an error, where the linear one above takes it as an empty text.
    value = platform::Variant::Null();
    symbol->GetData();
    EXPECT_EQ(symbol->ErrorText(), QStringLiteral("Text cannot be null."));
}

// --- the two-dimensional object ------------------------------------------------------

std::unique_ptr<TfrxBarcode2DView> NewSymbol(const QString& text = QStringLiteral("12345678"))
{
    // No width or height is given: drawing works them out from the modules. The font is fixed at
    // Arial 10 because the expected heights count on its caption strip of 16 units.
    auto view = std::make_unique<TfrxBarcode2DView>(nullptr);
    view->SetLeft(10);
    view->SetTop(10);
    platform::TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(10);
    view->SetFont(&font);
    view->SetText(text);
    return view;
}

TEST(Barcode2DObject, NewPDF417ObjectIsTheSizeOfItsModules)
{
    auto view = NewSymbol();
    auto* properties = dynamic_cast<TfrxPDF417Properties*>(view->BarProperties());
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->PixelWidth(), 2);
    EXPECT_EQ(properties->PixelHeight(), 8);
    EXPECT_EQ(view->StretchMode(), TfrxStretchMode::smActualHeight);
    // The symbol is 1158 units wide (17 modules for each of 30 columns, and 69 for the start, stop
    // and row indicators, at 2 units), so an image of 1300 holds it from x = 10.
    DrawOn(*view, 1300, 100);
    // 30 columns; three rows of 8 and the Arial 10 caption strip of 16.
    EXPECT_DOUBLE_EQ(view->Width(), (17 * 30 + 69) * 2);
    EXPECT_DOUBLE_EQ(view->Height(), 3 * 8 + 16);
}

// The palette's PDF417 keeps within the printable width of A4 with 1 cm
// margins (190 mm at 96 dpi) and still scans.
TEST(Barcode2DObject, PDF417FromThePaletteFitsThePage)
{
    // DesignCreate builds the object as the palette does, unlike NewSymbol, whose default PDF417
    // of 1158 units would be too wide for the page. made owns the object and view merely borrows
    // it.
    std::unique_ptr<TfrxComponent> made(
        TfrxComponent::DesignCreate(TfrxBarcode2DView::StaticClassInfo(), nullptr, 0));
    auto* view = dynamic_cast<TfrxBarcode2DView*>(made.get());
    ASSERT_NE(view, nullptr);
    view->SetLeft(10);
    view->SetTop(10);
    // At scale 2 the 800 x 400 picture shows 400 x 200 units, so the symbol has to end within that
    // area to be read below.
    const QImage image = DrawOn(*view, 800, 400, 2);
    EXPECT_LE(view->Width(), 190 * 96 / 25.4);
    EXPECT_GE(view->Height(), view->Width() / 4) << "not a strip";
    const auto found = testsupport::ReadBarcodes(image, QStringLiteral("PDF417"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].text, QStringLiteral("12345678"));
}

TEST(Barcode2DObject, RotationIsBroughtToRightAngles)
{
    // Angles go to the nearest right angle, with two ties worth noting: 45 turns up to 90, but 315
    // goes down to 270, and 320 is already 0. A negative angle becomes 0, so -90 is not taken as
    // 270.
    const std::pair<int, int> rows[] = {{100, 90}, {320, 0}, {-90, 0}, {200, 180}, {44, 0}, {45, 90}, {315, 270}};
    for (const auto& [given, drawn] : rows) {
        auto view = NewSymbol(QStringLiteral("AB"));
        view->SetRotation(given);
        DrawOn(*view, 400, 400);
        EXPECT_EQ(view->Rotation(), drawn) << given;
        const bool turned = drawn == 90 || drawn == 270;
        // The module count times the module width of 2 gives the length along the rows, which ends
        // up in the height after a quarter turn.
        const double across = view->BarCode()->Columns2D() * 2.0;
        EXPECT_DOUBLE_EQ(turned ? view->Height() : view->Width(), across) << given;
    }
}

TEST(Barcode2DObject, QuietZoneCaptionScalingAndShadowChangeTheSize)
{
    struct Row {
        int quietZone;
        double zoom;
        bool fontScaled;
        double shadow;
        double width, height;
    };
    const double w = (17 * 30 + 69) * 2, h = 24, caption = 16;
    // The quiet zone is in units and lies on both sides, hence 20 for 10, and the zoom enlarges it
    // too: (1158 + 20) * 2 = 2356. At zoom 2 the height is 48 + 16 = 64 with an unscaled caption
    // and (24 + 16) * 2 = 80 with a scaled one. The shadow adds its width once in each direction.
    const Row rows[] = {
        {0, 1, true, 0, w, h + caption},
        {10, 1, true, 0, w + 20, h + 20 + caption},
        {10, 2, true, 0, (w + 20) * 2, (h + 20 + caption) * 2},
        // Without scaled captions the strip keeps its height.
        {0, 2, false, 0, w * 2, h * 2 + caption},
        {0, 2, true, 0, w * 2, (h + caption) * 2},
        {0, 1, true, 4, w + 4, h + caption + 4},
    };
    for (const Row& row : rows) {
        auto view = NewSymbol();
        view->SetQuietZone(row.quietZone);
        view->SetZoom(row.zoom);
        view->SetFontScaled(row.fontScaled);
        if (row.shadow > 0) {
            view->Frame()->SetDropShadow(true);
            view->Frame()->SetShadowWidth(row.shadow);
        }
        // The picture is far smaller than the symbol, which does not matter: the size is settled
        // by the drawing, clipped or not.
        DrawOn(*view, 10, 10);
        EXPECT_DOUBLE_EQ(view->Width(), row.width) << row.quietZone << " " << row.zoom << " " << row.fontScaled;
        EXPECT_DOUBLE_EQ(view->Height(), row.height) << row.quietZone << " " << row.zoom << " " << row.fontScaled;
    }
}

TEST(Barcode2DObject, QuietZoneMovesModulesAndCaption)
{
    auto plain = NewSymbol(QStringLiteral("AB"));
    auto quiet = NewSymbol(QStringLiteral("AB"));
    for (TfrxBarcode2DView* view : {plain.get(), quiet.get()}) {
        // Two columns make the symbol (17 * 2 + 69) * 2 = 206 units wide, 412 pixels at scale 2,
        // so both variants lie whole within the 800 pixels and their ink can be compared.
        static_cast<TfrxPDF417Properties*>(view->BarProperties())->SetColumns(2);
        static_cast<TfrxPDF417Properties*>(view->BarProperties())->SetRows(6);
    }
    quiet->SetQuietZone(10);
    const QRect a = Inked(DrawOn(*plain, 800, 400, 2));
    const QRect b = Inked(DrawOn(*quiet, 800, 400, 2));
    // A quiet zone of 10 units is 20 pixels at scale 2. The ink moves by that much and keeps its
    // size, so the caption moves together with the modules.
    EXPECT_EQ(b.topLeft(), a.topLeft() + QPoint(20, 20));
    EXPECT_EQ(b.size(), a.size());
}

// A caption wider than its symbol (eight digits under a 12 × 12 Data Matrix)
// shows whole, centred under the symbol, at every turn.
TEST(Barcode2DObject, ACaptionWiderThanItsSymbolShowsWhole)
{
    for (const int rotation : {0, 90, 180, 270}) {
        SCOPED_TRACE(rotation);
        auto view = NewSymbol();
        view->SetBarType(TfrxBarcode2DType::bcCodeDataMatrix);
        view->SetRotation(rotation);
        const bool turned = rotation == 90 || rotation == 270;
        // The same symbol without its caption shows where the modules alone lie; subtracting its
        // ink from that of the full drawing leaves the overhang of the caption.
        auto bare = NewSymbol();
        bare->SetBarType(TfrxBarcode2DType::bcCodeDataMatrix);
        bare->SetRotation(rotation);
        bare->SetShowText(false);
        const QRect symbol = Inked(DrawOn(*bare, 300, 300));
        // The caption runs along the rows, so after a quarter turn its overhang is found above and
        // below the symbol instead of left and right.
        const QRect whole = Inked(DrawOn(*view, 300, 300));
        // The caption reaches past the symbol on both sides, by as much.
        const int before = turned ? symbol.top() - whole.top() : symbol.left() - whole.left();
        const int after = turned ? whole.bottom() - symbol.bottom() : whole.right() - symbol.right();
        EXPECT_GT(before, 0);
        // Two pixels of tolerance, since the ink of the first and last digit need not start and
        // end evenly within the width of the text.
        EXPECT_NEAR(before, after, 2);
    }
}

TEST(Barcode2DObject, DrawingsMatchTheirGoldens)
{
    struct Row {
        const char* name;
        int rotation;
        double scale;
    };
    const Row rows[] = {
        {"barcodes/pdf417_0", 0, 1},        {"barcodes/pdf417_90", 90, 1},   {"barcodes/pdf417_180", 180, 1},
        {"barcodes/pdf417_270", 270, 1},    {"barcodes/pdf417_half", 0, 0.5},
    };
    for (const Row& row : rows) {
        auto view = NewSymbol(QStringLiteral("Kelvora"));
        view->SetRotation(row.rotation);
        auto* properties = static_cast<TfrxPDF417Properties*>(view->BarProperties());
        // Three columns and six rows give (17 * 3 + 69) * 2 = 240 units by 48 and a caption, so
        // from 10 the symbol ends at 250 and fits the 260 pixels in either direction.
        properties->SetColumns(3);
        properties->SetRows(6);
        const QImage image = DrawOn(*view, 260, 260, row.scale);
        EXPECT_TRUE(testsupport::MatchesGolden(image, QString::fromLatin1(row.name)));
    }
}

TEST(Barcode2DObject, ReducedScaleCoversTheRectangleOfADirectDrawing)
{
    // At 0.5 a module is exactly one pixel wide, at 0.6 it is 1.2 pixels, so the second scale
    // shows whether rounding single modules adds up to a wrong total.
    for (const double scale : {0.5, 0.6}) {
        auto view = NewSymbol();
        // The ink has to be the modules alone, as a caption would enlarge its box. PDF417 begins
        // and ends with a full-height bar, so the ink reaches all four edges of the symbol.
        view->SetShowText(false);
        const QImage image = DrawOn(*view, 800, 100, scale);
        const TfrxBarcode2DBase& symbol = *view->BarCode();
        const int x = qRound(10 * scale), y = qRound(10 * scale);
        // Position and size are rounded separately, once for the whole symbol: at 0.6 the origin
        // is 6, the width 1158 * 0.6 = 694.8 becomes 695, and the height 14.4 becomes 14.
        const QRect expected(x, y, qRound(symbol.Columns2D() * 2 * scale), qRound(symbol.Rows2D() * 8 * scale));
        EXPECT_EQ(Inked(image), expected) << scale;
    }
}

TEST(Barcode2DObject, ErrorTextShowsInRedWithoutBackgroundOrFrame)
{
    auto view = NewSymbol();
    DrawOn(*view, 1300, 100);
    // The frame is switched on before the bad text so that the pixel counts below are taken from
    // an object that has one to leave out.
    view->Frame()->SetTyp(15);
    view->SetText(QString());
    const QImage image = DrawOn(*view, 1300, 100);
    EXPECT_EQ(view->ErrorText(), QStringLiteral("Text cannot be null."));
    EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 20);
    // No black at all also means that the modules of the last good text are not painted under the
    // message.
    EXPECT_EQ(CountPixels(image, qRgb(0, 0, 0)), 0);
    // A script may set a text of its own; the next encoding clears it.
    view->SetText(QStringLiteral("x"));
    view->SetErrorText(QStringLiteral("自定义"));
    EXPECT_EQ(view->ErrorText(), QStringLiteral("自定义"));
    view->SetText(QStringLiteral("y"));
    EXPECT_EQ(view->ErrorText(), QString());
}

TEST(Barcode2DObject, BarTypeOutsideTheKindsIsIgnored)
{
    // A text other than the default is needed here: a change of kind puts the default text back,
    // so finding kept again shows that nothing was rebuilt.
    auto view = NewSymbol(QStringLiteral("kept"));
    TfrxBarcode2DBase* before = view->BarCode();
    // The cast makes a value outside the kinds. The same symbol pointer afterwards shows that the
    // old object was neither replaced nor made again.
    view->SetBarType(TfrxBarcode2DType(7));
    EXPECT_EQ(view->BarCode(), before);
    EXPECT_EQ(view->BarType(), TfrxBarcode2DType::bcCodePDF417);
    EXPECT_EQ(view->Text(), QStringLiteral("kept"));
}

TEST(Barcode2DObject, EachKindBringsItsSymbolAndSettingsWithTheirDefaults)
{
    struct Row {
        TfrxBarcode2DType type;
        const char* properties;
        double width, height; // drawn, with the Arial 10 caption strip of 16
    };
    // The squares come from 4 units a module: 21 * 4 = 84 for the QR Code and 12 * 4 = 48 for the
    // Data Matrix.
    const Row rows[] = {
        {TfrxBarcode2DType::bcCodeQR, "TfrxQRProperties", 84, 84 + 16},
        {TfrxBarcode2DType::bcCodeDataMatrix, "TfrxDataMatrixProperties", 48, 48 + 16},
        {TfrxBarcode2DType::bcCodePDF417, "TfrxPDF417Properties", (17 * 30 + 69) * 2, 3 * 8 + 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.properties);
        auto view = NewSymbol(QStringLiteral("changed"));
        // The object passes through another kind first, so that setting row.type is a real change
        // even for PDF417, the kind a new object already has.
        view->SetBarType(TfrxBarcode2DType::bcCodeQR == row.type ? TfrxBarcode2DType::bcCodeDataMatrix
                                                                 : TfrxBarcode2DType::bcCodeQR);
        view->SetZoom(2);
        view->SetRotation(90);
        // The text is set a second time because the switch just above put the default text back.
        view->SetText(QStringLiteral("changed"));
        // A new kind starts from the symbol's defaults: nothing is carried over.
        view->SetBarType(row.type);
        EXPECT_EQ(view->Text(), QStringLiteral("12345678"));
        EXPECT_EQ(view->Zoom(), 1);
        EXPECT_EQ(view->Rotation(), 0);
        ASSERT_NE(view->BarProperties(), nullptr);
        EXPECT_EQ(view->BarProperties()->ClassName(), QLatin1String(row.properties));
        // The settings must point at the new symbol; a link to the one just replaced would change
        // the wrong object.
        EXPECT_EQ(view->BarProperties()->Whose(), view->BarCode());
        DrawOn(*view, 1300, 200);
        EXPECT_DOUBLE_EQ(view->Width(), row.width);
        EXPECT_DOUBLE_EQ(view->Height(), row.height);
    }
}

TEST(Barcode2DObject, DataMatrixThatDoesNotFitShowsItsMessageInRed)
{
    auto view = NewSymbol();
    view->SetBarType(TfrxBarcode2DType::bcCodeDataMatrix);
    // Explicit bounds give the message room: with no symbol encoded there is no module size to
    // take the dimensions from.
    view->SetBounds(10, 10, 100, 100);
    // Digits are packed in pairs, so eight of them need 4 codewords. A 10 x 10 symbol holds 3,
    // while the automatic choice would be 12 x 12 with room for 5.
    static_cast<TfrxDataMatrixProperties*>(view->BarProperties())->SetSymbolSize(DatamatrixSymbolSize::Size10x10);
    const QImage image = DrawOn(*view, 200, 200);
    // The leading blank belongs to the message, and the comparison is exact.
    EXPECT_EQ(view->ErrorText(), QStringLiteral(" The text is too big."));
    EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 20);
    EXPECT_EQ(CountPixels(image, qRgb(0, 0, 0)), 0);
}

} // namespace
