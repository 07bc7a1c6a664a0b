/*
 * Drives a TQRCode through its setters and checks at once what the getters, the picture or an
 * event log then show. Tests build their components with NewCode and bring pictures to one pixel
 * format with PictureImage before comparing them, so apart from the application's clipboard
 * nothing passes from one test to the next. Most expectations are worked out by hand from the
 * smallest symbol, 29 pixels wide with its margin. The golden test compares whole blocks with
 * stored images first and then hands the same images to a barcode reader. The clipboard tests need
 * a running QGuiApplication and let events run by hand.
 */
#include "barcode_reader.h"
#include "expect_raises.h"
#include "golden_image.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/metafile.h"
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/objects/qrcode/qr_code.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTransform>
#include <gtest/gtest.h>
#include <memory>

// The QR Code image component: code text and data bytes, splitting over
// symbols and checking, geometry, numbering, rotation and mirroring, the
// PBM text, range errors, files, events, the clipboard and its watch, and
// drawn blocks compared with goldens and read by a scanner.
namespace {

using namespace zivurozuzidev;

// The tests count on the defaults of a fresh component: version 1, level 0, one pixel a module,
// angle 0, one symbol, 16 columns, and -1 for mode and mask. The "kept" values in
// SettingsOutsideTheirRangesAreIgnored pin them down.
std::unique_ptr<TQRCode> NewCode()
{
    return std::make_unique<TQRCode>(nullptr);
}

// Memory() is longer than the data, as four zero bytes follow it, so it is cut to Len() before a
// comparison.
QByteArray DataOf(const TQRCode& code)
{
    return code.Memory().left(code.Len());
}

// Gives a null image when the picture holds no graphic. The conversion matters because QImage
// compares images of different formats as unequal, even when they show the same colours.
QImage PictureImage(const TQRCode& code)
{
    const platform::TGraphic* graphic = code.Picture()->Graphic();
    return graphic == nullptr ? QImage() : graphic->ToImage().convertToFormat(QImage::Format_RGB32);
}

// Hex pairs between two tildes become bytes and a doubled tilde becomes one. Where an escape is
// malformed (an odd digit count, a character that is not hex, no closing tilde), the whole text is
// taken as it stands and BinaryOperation goes off.
TEST(QRCodeComponent, CodeTextBecomesDataBytes)
{
    const struct {
        QByteArray code;
        // The row with a zero byte gives its length, since a QByteArray made from a bare literal
        // would end at that byte.
        QByteArray bytes;
        bool binaryOperation; // after the decoding
        // Follows the decoded bytes and not the use of escapes: "~4142~" is escaped but decodes to
        // plain "AB", so it is false.
        bool binary;
    } rows[] = {
        {"A~~B", "A~B", true, false},
        {"~4142~", "AB", true, false},
        {"~414~", "~414~", false, false},
        {"~4G~", "~4G~", false, false},
        {"~41", "~41", false, false},
        {"x~00~y", QByteArray("x\0y", 3), true, true},
        {"~e4b8ad~!", "\xe4\xb8\xad!", true, true},
        {"plain", "plain", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code.constData());
        // A new component for each row, because a malformed row leaves BinaryOperation off and the
        // next row would then not be decoded.
        auto code = NewCode();
        code->SetCode(row.code);
        EXPECT_EQ(DataOf(*code), row.bytes);
        EXPECT_EQ(code->Len(), row.bytes.size());
        // mid() runs to the end of the buffer, so this fixes both the zeros and their number:
        // exactly four bytes follow the data.
        EXPECT_EQ(code->Memory().mid(code->Len()), QByteArray(4, '\0'));
        EXPECT_EQ(code->BinaryOperation(), row.binaryOperation);
        EXPECT_EQ(code->Binary(), row.binary);
        EXPECT_EQ(code->Code(), row.code);
    }
    // Escapes off: the text byte for byte.
    auto code = NewCode();
    // Switched off before SetCode, so that the text is already taken without decoding when it
    // arrives.
    code->SetBinaryOperation(false);
    code->SetCode("~4142~");
    EXPECT_EQ(DataOf(*code), "~4142~");
}

// The way back from bytes to text. Neighbouring unprintable bytes share one pair of tildes, with
// upper-case digits. A tilde in the data is doubled only when the data is binary: 01 02 ~ A FF
// gives "~0102~", "~~", "A", "~FF~", while "A~B" stays as it is.
TEST(QRCodeComponent, DataBytesBecomeCodeText)
{
    const struct {
        QByteArray bytes;
        QByteArray code;
        bool binary;
    } rows[] = {
        {QByteArray("A\0B", 3), "A~00~B", true},
        {"\x01\x02~A\xff", "~0102~~~A~FF~", true},
        {"A~B", "A~B", false},
    };
    for (const auto& row : rows) {
        auto code = NewCode();
        // Starts from another text, so that a load without effect would show up as "x".
        code->SetCode("x");
        code->LoadFromMemory(row.bytes.constData(), int(row.bytes.size()));
        EXPECT_EQ(code->Code(), row.code);
        EXPECT_EQ(code->Binary(), row.binary) << row.code.constData();
        EXPECT_EQ(DataOf(*code), row.bytes);
    }
    // Ignored without data.
    auto code = NewCode();
    code->SetCode("kept");
    code->LoadFromMemory(nullptr, 3);
    code->LoadFromMemory("x", 0);
    EXPECT_EQ(code->Code(), "kept");
    // Writing a byte rebuilds the text.
    code->SetData(1, 0);
    // Index 1 of "kept" is the "e"; as a zero byte it makes the data binary, hence the escape in
    // the middle.
    EXPECT_EQ(code->Code(), "k~00~pt");
}

// Symbol i holds the bytes from Offset(i) up to Offset(i + 1), so there is one offset more than
// there are symbols and the last equals the length. Ten bytes in three symbols are cut by 10 / 3
// rounded up: 4, 4 and 2.
TEST(QRCodeComponent, DataIsSplitOverSymbols)
{
    const struct {
        const char* name;
        QByteArray data;
        // The count asked for, which may be more than the data can fill: two bytes give two
        // symbols instead of five, and no data gives one empty symbol.
        int count;
        // In the last row six bytes in three symbols would be cut at 2 and 4. Both cuts fall on
        // the second byte of a double-byte character, so they move back to 1 and 3.
        std::vector<int> offsets;
        TQRMode mode;
    } rows[] = {
        {"ten bytes in three", "0123456789", 3, {0, 4, 8, 10}, qrConnect},
        {"two bytes asked for five", "AB", 5, {0, 1, 2}, qrConnect},
        {"one symbol", "ABC", 1, {0, 3}, qrSingle},
        {"no data", "", 4, {0, 0}, qrSingle},
        {"whole characters stay whole", "\xd6\xd0\xce\xc4" "ab", 3, {0, 2, 4, 6}, qrConnect},
        {"a cut character moves back", "a\xd6\xd0\xce\xc4" "b", 3, {0, 1, 3, 6}, qrConnect},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto code = NewCode();
        code->SetCode(row.data);
        code->SetCount(row.count);
        // Stops the test on a wrong count, since the loop below indexes the expected offsets by
        // Count().
        ASSERT_EQ(code->Count(), int(row.offsets.size()) - 1);
        for (int i = 0; i <= code->Count(); ++i)
            EXPECT_EQ(code->Offset(i), row.offsets[size_t(i)]) << i;
        EXPECT_EQ(code->Mode(), row.mode);
    }
    // Seventeen symbols and more are a plus block.
    auto code = NewCode();
    code->SetCode(QByteArray(40, 'P'));
    code->SetCount(17);
    EXPECT_EQ(code->Count(), 17);
    EXPECT_EQ(code->Mode(), qrPlus);
    // Pieces of 2 bytes, as 3 would need 48 bytes for sixteen symbols alone: 16 * 2 = 32, and the
    // last symbol takes the remaining 8.
    EXPECT_EQ(code->Offset(16), 32);
    EXPECT_EQ(code->Offset(17), 40);
    // A connected block carries the XOR of all its bytes.
    auto block = NewCode();
    block->SetCode("0123456789");
    block->SetCount(3);
    // The ten 0x30 parts cancel out, 0 to 7 cancel too, and 8 ^ 9 leaves 1. In the QR standard
    // this byte goes with each symbol of a set, so that a reader can tell which ones belong
    // together.
    EXPECT_EQ(block->Parity(), '0' ^ '1' ^ '2' ^ '3' ^ '4' ^ '5' ^ '6' ^ '7' ^ '8' ^ '9');
}

TEST(QRCodeComponent, InconsistentSplitsAndIndexesRaise)
{
    auto code = NewCode();
    // Four bytes of two double-byte characters asked for four symbols: a
    // boundary moved forward meets the next one, which the check refuses.
    code->SetCode("\xd6\xd0\xce\xc4");
    // One byte a symbol puts the first cut at 1, inside a character. Moving back would leave the
    // first symbol empty, so it goes to 2, where the second cut already stands.
    testsupport::ExpectRaises<platform::Exception>([&] { code->SetCount(4); }, "Illegal Offset[2] : 2");
    code->SetCode("0123456789");
    code->SetCount(1);
    testsupport::ExpectRaises<platform::ERangeError>([&] { code->Data(10); }, "10 is not within the valid range of 0..9");
    testsupport::ExpectRaises<platform::ERangeError>([&] { code->SetData(-1, 0); }, "-1 is not within the valid range of 0..9");
    // Offset accepts the count itself as an index, for the end of the data, so with one symbol 2
    // is the first index refused. Data stops one short of the length.
    testsupport::ExpectRaises<platform::ERangeError>([&] { code->Offset(2); }, "2 is not within the valid range of 0..1");
    EXPECT_EQ(code->Data(9), '9');
}

// Unlike a bad index, a setting out of range raises nothing: the setter leaves the old value in
// place.
TEST(QRCodeComponent, SettingsOutsideTheirRangesAreIgnored)
{
    auto code = NewCode();
    const struct {
        const char* name;
        std::function<void()> set;
        std::function<int()> get;
        // For Emode and Masktype -1 means that no value is fixed. EmodeR and MasktypeR report what
        // is in use.
        int kept;
    } rows[] = {
        {"Version 41", [&] { code->SetVersion(41); }, [&] { return code->Version(); }, 1},
        {"Eclevel 4", [&] { code->SetEclevel(4); }, [&] { return code->Eclevel(); }, 0},
        {"Emode 4", [&] { code->SetEmode(4); }, [&] { return code->Emode(); }, -1},
        {"Masktype 8", [&] { code->SetMasktype(8); }, [&] { return code->Masktype(); }, -1},
        {"Pxmag 11", [&] { code->SetPxmag(11); }, [&] { return code->Pxmag(); }, 1},
        {"Angle 45", [&] { code->SetAngle(45); }, [&] { return code->Angle(); }, 0},
        {"Count 1025", [&] { code->SetCount(1025); }, [&] { return code->Count(); }, 1},
        {"Column 0", [&] { code->SetColumn(0); }, [&] { return code->Column(); }, 16},
    };
    for (const auto& row : rows) {
        row.set();
        EXPECT_EQ(row.get(), row.kept) << row.name;
    }
    // A fixed mask and mode are their own results.
    code->SetMasktype(5);
    code->SetEmode(2);
    EXPECT_EQ(code->MasktypeR(), 5);
    EXPECT_EQ(code->EmodeR(), 2);
    // A metafile only while the component matches its symbols.
    code->SetMatch(false);
    code->SetSymbolPicture(picEMF);
    EXPECT_EQ(code->SymbolPicture(), picBMP);
    code->SetMatch(true);
    code->SetSymbolPicture(picWMF);
    EXPECT_EQ(code->SymbolPicture(), picWMF);
    // One setting pulls two others along: transparency turns Match off, and without Match the WMF
    // chosen just above falls back to a bitmap.
    code->SetTransparent(true);
    EXPECT_FALSE(code->Match());
    EXPECT_EQ(code->SymbolPicture(), picBMP);
}

TEST(QRCodeComponent, SymbolsSetTheGeometry)
{
    auto code = NewCode();
    code->SetCode("ABCDE");
    // A version 1 symbol has 21 modules a side and a quiet zone of 4 on both sides: 21 + 2 * 4 =
    // 29, at one pixel a module.
    EXPECT_EQ(code->Picture()->Width(), 29);
    EXPECT_EQ(code->Picture()->Height(), 29);
    EXPECT_EQ(code->Width(), 29);
    EXPECT_EQ(code->Height(), 29);
    // Without JIS the data is one byte segment.
    EXPECT_EQ(code->EmodeR(), 2);
    // Version 1 at level 0 holds 17 bytes in byte mode.
    EXPECT_EQ(code->Capacity(), 17);
    code->SetColumn(2);
    // Five bytes are just enough for five symbols; fewer would lower the count. In two columns
    // they fill three rows, so the block is 2 * 29 = 58 wide and 3 * 29 = 87 high.
    code->SetCount(5);
    EXPECT_EQ(code->SymbolWidthA(), 2 * code->SymbolWidthS());
    EXPECT_EQ(code->SymbolHeightA(), 3 * code->SymbolHeightS());
    EXPECT_EQ(code->Picture()->Width(), 58);
    EXPECT_EQ(code->Picture()->Height(), 87);
    code->SetSymbolSpaceUp(10);
    code->SetSymbolSpaceLeft(3);
    code->SetPxmag(2);
    // Pxmag scales the modules and the quiet zone but not the spaces around a symbol: 29 * 2 = 58,
    // plus the 3 and 10 pixels as given.
    EXPECT_EQ(code->SymbolWidthS(), 58 + 3);
    EXPECT_EQ(code->SymbolHeightS(), 58 + 10);
    EXPECT_EQ(code->QuietZone(), 8);
    // The capacity of the last segment's mode, for every symbol.
    code->SetCount(1);
    code->SetEclevel(3);
    code->SetEmode(2);
    // The highest correction level leaves 7 of the 17 bytes, still enough for the five of "ABCDE".
    EXPECT_EQ(code->Capacity(), 7);
}

// A comment that is empty still gets a bare number under nbrTail, while nbrIfVoid numbers the
// empty one alone. Under nbrNone an empty comment draws nothing, which leaves three texts instead
// of six.
TEST(QRCodeComponent, NumberingWritesTheCommentsOfEachSymbol)
{
    const struct {
        TNumbering numbering;
        QString up, down;
        QStringList texts; // in drawing order: up, then down, per symbol
    } rows[] = {
        {nbrTail, QStringLiteral("Box"), QString(), {"Box 1", "1", "Box 2", "2", "Box 3", "3"}},
        {nbrHead, QStringLiteral("Box"), QStringLiteral("x"), {"1 Box", "1 x", "2 Box", "2 x", "3 Box", "3 x"}},
        {nbrIfVoid, QStringLiteral("Box"), QString(), {"Box", "1", "Box", "2", "Box", "3"}},
        {nbrNone, QStringLiteral("Box"), QString(), {"Box", "Box", "Box"}},
    };
    for (const auto& row : rows) {
        auto code = NewCode();
        // A metafile keeps its texts as runs that can be read back; in a bitmap they would be mere
        // pixels.
        code->SetSymbolPicture(picEMF);
        code->SetSymbolSpaceUp(20);
        code->SetSymbolSpaceDown(20);
        code->SetCommentUp(row.up);
        code->SetCommentDown(row.down);
        code->SetNumbering(row.numbering);
        code->SetCode("0123456789");
        code->SetCount(3);
        const auto* metafile = dynamic_cast<const platform::TMetafile*>(code->Picture()->Graphic());
        ASSERT_NE(metafile, nullptr);
        QStringList texts;
        for (const platform::TTextRun& run : metafile->TextRuns())
            texts << run.text;
        EXPECT_EQ(texts, row.texts) << int(row.numbering);
        // The saved comments stay as set.
        EXPECT_EQ(code->CommentUp(), row.up);
        // One pixel more than the block, each way.
        EXPECT_EQ(metafile->Width(), 3 * 29 + 1);
        EXPECT_EQ(metafile->Height(), 29 + 40 + 1);
    }
}

TEST(QRCodeComponent, AngleTurnsAndReverseMirrorsThePicture)
{
    auto code = NewCode();
    // One column stacks the two symbols to 29 by 58. A picture that is not square shows in its
    // size whether it was turned.
    code->SetColumn(1);
    code->SetCode("TURN");
    code->SetCount(2);
    const QImage upright = PictureImage(*code);
    ASSERT_EQ(upright.size(), QSize(29, 58));
    const struct {
        int angle;
        bool reverse;
    } rows[] = {{90, false}, {180, false}, {270, false}, {0, true}, {90, true}};
    for (const auto& row : rows) {
        code->SetReverse(row.reverse);
        code->SetAngle(row.angle);
        // A positive angle turns clockwise in Qt's image coordinates, where y grows downwards, and
        // the component must turn the same way.
        QImage expected = upright.transformed(QTransform().rotate(row.angle));
        // The mirroring comes after the turn. The order counts in the row with 90 and reverse:
        // mirrored first, the result would stand upside down by comparison.
        if (row.reverse)
            expected = expected.mirrored(true, false);
        EXPECT_EQ(PictureImage(*code), expected) << row.angle << (row.reverse ? " reversed" : "");
        const bool turned = row.angle % 180 != 0;
        EXPECT_EQ(code->Width(), turned ? 58 : 29) << row.angle;
        EXPECT_EQ(code->Height(), turned ? 29 : 58) << row.angle;
        // Back to the upright, unmirrored state, so that each row starts from the same settings.
        code->SetAngle(0);
        code->SetReverse(false);
    }
}

TEST(QRCodeComponent, RotationKeepsEveryPixelFormat)
{
    // A 3 x 2 picture with six different pixels (two colours at 1 bit).
    const platform::TPixelFormat formats[] = {platform::TPixelFormat::pf1bit,  platform::TPixelFormat::pf4bit,
                                              platform::TPixelFormat::pf8bit,  platform::TPixelFormat::pf16bit,
                                              platform::TPixelFormat::pf24bit, platform::TPixelFormat::pf32bit};
    for (platform::TPixelFormat format : formats) {
        auto code = NewCode();
        auto bitmap = std::make_unique<platform::TBitmap>();
        QImage source(3, 2, QImage::Format_RGB32);
        const QRgb colours[6] = {qRgb(0, 0, 0),       qRgb(255, 255, 255), qRgb(255, 0, 0),
                                 qRgb(0, 255, 0),     qRgb(0, 0, 255),     qRgb(255, 255, 0)};
        // i % 3 is the column and i / 3 the row. At 1 bit black and white alternate, which still
        // tells a wrong turn from a right one.
        for (int i = 0; i < 6; ++i)
            source.setPixel(i % 3, i / 3, format == platform::TPixelFormat::pf1bit ? colours[i % 2] : colours[i]);
        bitmap->SetImage(source);
        bitmap->SetPixelFormat(format);
        // Read after the change of format, so that colours altered by that change are part of the
        // expectation, and before the bitmap is moved away.
        const QImage before = bitmap->ToImage().convertToFormat(QImage::Format_RGB32);
        code->Picture()->SetGraphic(std::move(bitmap));
        // Gives the component the size of the picture; RotatePicture must then swap it to 2 by 3
        // along with the pixels.
        code->SetBounds(0, 0, 3, 2);
        code->RotatePicture(90);
        const auto* rotated = dynamic_cast<const platform::TBitmap*>(code->Picture()->Graphic());
        ASSERT_NE(rotated, nullptr);
        EXPECT_EQ(rotated->PixelFormat(), format);
        EXPECT_EQ(PictureImage(*code), before.transformed(QTransform().rotate(90))) << int(format);
        EXPECT_EQ(code->Width(), 2);
        EXPECT_EQ(code->Height(), 3);
    }
}

TEST(QRCodeComponent, PBMTextHoldsTheModules)
{
    auto code = NewCode();
    code->SetCode("PBM");
    const QStringList lines = code->PBM()->Text().split(QStringLiteral("\r\n"));
    // Three header lines and two blank ones, 29 pixel rows, and the empty piece that split()
    // leaves after the final line break.
    ASSERT_EQ(lines.size(), 5 + 29 + 1);
    EXPECT_EQ(lines.mid(0, 5), (QStringList{"P1", "Single Mode (Count = 1)", "29 29", "", ""}));
    EXPECT_EQ(lines.last(), QString());
    for (int r = 0; r < 29; ++r)
        EXPECT_EQ(lines[5 + r].count(u' '), 29) << r;
    EXPECT_EQ(lines[5], QStringLiteral(" 0").repeated(29));
    // The first module row: quiet zone, the finder, its separator.
    EXPECT_TRUE(lines[9].startsWith(QStringLiteral(" 0 0 0 0 1 1 1 1 1 1 1 0"))) << lines[9].toStdString();
    code->SetPxmag(2);
    code->SetCount(2);
    const QStringList two = code->PBM()->Text().split(QStringLiteral("\r\n"));
    EXPECT_EQ(two.mid(0, 3), (QStringList{"P1", "Connect Mode (Count = 2)", "58 58"}));
    // The symbols follow one another instead of standing side by side, and the size line gives one
    // symbol. Each takes two lines and 29 * 2 = 58 rows: 3 + 2 * 60 + 1 = 124.
    EXPECT_EQ(two.size(), 3 + 2 * (2 + 58) + 1);
    // The list's values by name.
    TQRStringList list;
    list.Add(QStringLiteral("a=1"));
    list.Add(QStringLiteral("b=2"));
    list.SetValues(QStringLiteral("b"), QStringLiteral("22"));
    // Setting a value replaces that of a known name but adds no entry for an unknown one, so "c"
    // stays absent and the count stays 2.
    list.SetValues(QStringLiteral("c"), QStringLiteral("3"));
    EXPECT_EQ(list.Values(QStringLiteral("b")), QStringLiteral("22"));
    EXPECT_EQ(list.Values(QStringLiteral("c")), QString());
    EXPECT_EQ(list.Text(), QStringLiteral("a=1\r\nb=22\r\n"));
    EXPECT_EQ(list.Count(), 2);
}

TEST(QRCodeComponent, FailedPaintsTransparencyAndDebugging)
{
    auto code = NewCode();
    code->SetCode("FITS");
    const QImage fitting = PictureImage(*code);
    // Eighteen bytes do not fit 1-L: the picture stays, unless cleared.
    code->SetCode(QByteArray(18, 'a'));
    EXPECT_FALSE(code->SymbolDisped());
    EXPECT_EQ(PictureImage(*code), fitting);
    // The option acts at once on the failed code, without a new SetCode.
    code->SetClearOption(true);
    EXPECT_TRUE(code->Picture()->Graphic() == nullptr || code->Picture()->Graphic()->Empty());
    // Debugging encodes without drawing.
    code->SetClearOption(false);
    // Drawn again before debugging goes on, since the clearing above emptied the picture and the
    // comparison below needs it.
    code->SetCode("FITS");
    code->SetSymbolDebug(true);
    // A new mask asks for a new encoding. SymbolDisped reports its success, while the unchanged
    // picture shows that nothing was drawn.
    code->SetMasktype(6);
    EXPECT_TRUE(code->SymbolDisped());
    EXPECT_EQ(PictureImage(*code), fitting);
    // The background colour fills the block unless transparent.
    code->SetSymbolDebug(false);
    code->SetMatch(false);
    code->SetBackColor(0x0000FF);
    // Colours hold red in the lowest byte, so 0x0000FF is red and not blue.
    EXPECT_EQ(PictureImage(*code).pixel(0, 0), qRgb(255, 0, 0));
    // Removes the red of the paint before, so that the white corner below cannot be hidden by old
    // pixels.
    code->Clear();
    code->SetTransparent(true);
    EXPECT_EQ(PictureImage(*code).pixel(0, 0), qRgb(255, 255, 255));
}

// The painting falls between the two code events. With symbols disabled a new code is silent, and
// enabling them again paints it once without any code event.
TEST(QRCodeComponent, EventsSurroundCodeChangesAndPaints)
{
    auto code = NewCode();
    QStringList log;
    code->OnChangeCode = [&](platform::TObject*, bool watch) { log << QStringLiteral("change %1").arg(watch); };
    code->OnChangedCode = [&](platform::TObject*, bool watch) { log << QStringLiteral("changed %1").arg(watch); };
    code->OnPaintSymbol = [&](platform::TObject*, bool) { log << QStringLiteral("paint"); };
    code->OnPaintedSymbol = [&](platform::TObject*, bool) { log << QStringLiteral("painted"); };
    code->SetCode("E");
    EXPECT_EQ(log, (QStringList{"change 0", "paint", "painted", "changed 0"}));
    log.clear();
    code->SetSymbolEnabled(false);
    code->SetCode("F");
    EXPECT_TRUE(log.isEmpty());
    code->SetSymbolEnabled(true);
    EXPECT_EQ(log, (QStringList{"paint", "painted"}));
}

TEST(QRCodeComponent, FilesHoldTheData)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.bin"));
    auto code = NewCode();
    code->SetCode("~00FF~AB");
    code->SaveToFile(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The literal is split because a hex escape takes as many digits as follow: "\xffAB" would be
    // read as one number.
    EXPECT_EQ(file.readAll(), QByteArray("\x00\xff" "AB", 4));
    file.close();
    auto other = NewCode();
    other->LoadFromFile(path);
    EXPECT_EQ(other->Code(), "~00FF~AB");
    // A missing file changes nothing; one larger than any block is refused.
    other->LoadFromFile(dir.filePath(QStringLiteral("missing.bin")));
    EXPECT_EQ(other->Code(), "~00FF~AB");
    const QString large = dir.filePath(QStringLiteral("large.bin"));
    QFile big(large);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 1024 symbols of at most 7089 characters make 7259136, the limit named in the message; one
    // byte more is the smallest file refused.
    ASSERT_TRUE(big.resize(1024 * 7089 + 1));
    big.close();
    testsupport::ExpectRaises<platform::EReadError>([&] { other->LoadFromFile(large); },
                                       QStringLiteral("文件\"%1\"超过二维码所能容纳的 7259136 字节").arg(large));
    EXPECT_EQ(other->Code(), "~00FF~AB");
}

TEST(QRCodeClipboard, PicturesGoToTheClipboardInTheirKinds)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto code = NewCode();
    code->SetCode("CLIP");
    code->CopyToClipboard();
    EXPECT_EQ(clipboard->image().convertToFormat(QImage::Format_RGB32), PictureImage(*code));
    for (TPictures kind : {picEMF, picWMF}) {
        code->SetSymbolPicture(kind);
        code->CopyToClipboard();
        // Fetched anew for each kind, as the clipboard owns the object and may replace it when its
        // contents change.
        const QMimeData* mime = clipboard->mimeData();
        ASSERT_NE(mime, nullptr);
        const QString format = kind == picEMF ? QStringLiteral("image/x-emf") : QStringLiteral("image/x-wmf");
        ASSERT_TRUE(mime->hasFormat(format)) << int(kind);
        platform::TMetafile read;
        read.LoadFromBytes(mime->data(format));
        EXPECT_EQ(read.Enhanced(), kind == picEMF);
        EXPECT_EQ(read.Width(), 30);
        // A plain image goes along with the metafile, for programs that cannot read the format.
        // Both have the extra pixel of a metafile: 29 + 1 = 30.
        EXPECT_TRUE(mime->hasImage());
        EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).size(), QSize(30, 30));
    }
}

TEST(QRCodeClipboard, PastingAndWatchingTakeTheText)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto code = NewCode();
    clipboard->setText(QStringLiteral("中文 QR"));
    code->PasteFromClipboard();
    // The Unicode text is stored in a double-byte code page: D6 D0 and CE C4 are the two Chinese
    // characters.
    EXPECT_EQ(code->Code(), "\xd6\xd0\xce\xc4 QR");
    // A character the code page lacks: the code stays.
    clipboard->setText(QStringLiteral("QR \U0001F600"));
    code->PasteFromClipboard();
    EXPECT_EQ(code->Code(), "\xd6\xd0\xce\xc4 QR");

    QStringList pasted;
    code->OnChangedCode = [&](platform::TObject*, bool watch) {
        // A plus marks a change that came through the watch, a minus one made by a direct call.
        pasted << QString::fromLatin1(code->Code()) + (watch ? u'+' : u'-');
    };
    code->SetClipWatch(true);
    clipboard->setText(QStringLiteral("FIRST"));
    // No event loop runs in a test, so pending clipboard notices are delivered here, before the
    // next text replaces this one.
    QCoreApplication::processEvents();
    clipboard->setText(QStringLiteral("SECOND"));
    QCoreApplication::processEvents();
    EXPECT_EQ(pasted, (QStringList{"FIRST+", "SECOND+"}));
    code->SetClipWatch(false);
    clipboard->setText(QStringLiteral("THIRD"));
    QCoreApplication::processEvents();
    EXPECT_EQ(code->Code(), "SECOND");
    // Without its handler nothing is watched either.
    code->SetOnClipChange({});
    // The watching above worked without a handler being set, so the component has one from the
    // start. Once it is emptied, turning the watch on has no effect on the code.
    code->SetClipWatch(true);
    clipboard->setText(QStringLiteral("FOURTH"));
    QCoreApplication::processEvents();
    EXPECT_EQ(code->Code(), "SECOND");
}

// A block of three symbols with numbered comments at three pixels a module.
std::unique_ptr<TQRCode> GoldenBlock(TPictures kind, int angle, bool reverse)
{
    auto code = NewCode();
    platform::TFont font;
    font.SetName(QStringLiteral("Arial"));
    font.SetSize(9);
    code->SetComFont(&font);
    code->SetPxmag(3);
    code->SetEclevel(1);
    code->SetSymbolSpaceUp(18);
    code->SetSymbolSpaceDown(18);
    code->SetSymbolSpaceLeft(6);
    code->SetSymbolSpaceRight(6);
    code->SetCommentUp(QStringLiteral("QR"));
    code->SetCommentUpLoc(locCenter);
    code->SetCommentDownLoc(locRight);
    // The upper comments become "QR 1" to "QR 3"; the lower ones are empty and show the bare
    // number.
    code->SetNumbering(nbrTail);
    code->SetSymbolPicture(kind);
    code->SetReverse(reverse);
    code->SetAngle(angle);
    code->SetCode("KELVORA GOLDEN BLOCK");
    // Comes after the code because twenty bytes are too many for a single symbol of this size: the
    // block can be drawn only once they are split into 7, 7 and 6.
    code->SetCount(3);
    return code;
}

TEST(QRCodeGolden, ABlockOfThreeSymbolsTurnedAndMirrored)
{
    std::vector<QImage> readable;
    for (int angle : {0, 90, 180, 270})
        for (bool reverse : {false, true}) {
            auto code = GoldenBlock(picBMP, angle, reverse);
            const QImage image = PictureImage(*code);
            // A mismatch is recorded without ending the test, so that the other turns are still
            // compared and scanned.
            EXPECT_TRUE(testsupport::MatchesGolden(
                image, QStringLiteral("zivurozuzidev/objects/qr_block_%1%2").arg(angle).arg(reverse ? "_reverse" : "")));
            readable.push_back(image);
        }
    auto metafile = GoldenBlock(picEMF, 0, false);
    const QImage drawn = PictureImage(*metafile);
    EXPECT_TRUE(testsupport::MatchesGolden(drawn, QStringLiteral("zivurozuzidev/objects/qr_block_metafile")));
    readable.push_back(drawn);
    // A scanner reads the three symbols of each block, turned or mirrored,
    // and joins them (one image to a run, as the reader joins the symbols of
    // a run).
    for (size_t i = 0; i < readable.size(); ++i) {
        const auto found = testsupport::ReadBarcodes(readable[i], QStringLiteral("QRCode"));
        // Three results for the single symbols and a fourth for the joined text, which is
        // therefore read at index 3. The assertion guards that access.
        ASSERT_EQ(found.size(), 4u) << i;
        EXPECT_EQ(found[3].text, QStringLiteral("KELVORA GOLDEN BLOCK")) << i;
        EXPECT_TRUE(found[3].structuredAppend.startsWith(QStringLiteral("merged result from 3 symbols"))) << i;
    }
}

} // namespace
