/*
 * Encodes byte strings as PDF417 symbols, draws each one as an image and has a barcode reader
 * decode it. Every row of the table pairs the bytes and options with the text the reader must
 * return and with whether it must report an ECI.
 */
#include "barcode_reader.h"
#include "platform/barcodes/barcode_eci.h"
#include "platform/barcodes/pdf417_symbol.h"
#include "platform/runtime/code_pages.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

// The one rule every PDF417 symbol of the system follows: data beyond ASCII
// starts with the ECI of the code page its bytes are in, so a scanner reads
// the text and not Latin-1 letters. Judged by ZXingReader.
namespace platform {
namespace {

QImage Picture(const TPDF417Symbol& symbol)
{
    // A module is 3 pixels wide and a symbol row three modules high, so each row takes 9 pixels.
    // No margin is drawn around the symbol.
    constexpr int module = 3;
    QImage image(symbol.Width * module, symbol.Rows * 3 * module, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int row = 0; row < symbol.Rows; ++row)
        for (int column = 0; column < symbol.Width; ++column)
            if (symbol.IsDark(column, row))
                for (int y = 0; y < 3 * module; ++y)
                    for (int x = 0; x < module; ++x)
                        image.setPixel(column * module + x, row * 3 * module + y, qRgb(0, 0, 0));
    return image;
}

TEST(BarcodeEci, APdf417SymbolNamesTheCodePageOfItsBytes)
{
    const QString chinese = QStringLiteral("测试");
    // The CP_ACP row passes code page 936 bytes, so it holds only where the runtime's ANSI code
    // page is 936.
    const struct {
        const char* name;
        QByteArray bytes;
        std::function<void(TPDF417Options&)> set;
        QString read;
        bool eci;
    } rows[] = {
        {"GBK bytes", UnicodeToCodePage(chinese, 936), [](TPDF417Options& o) { o.CodePage = 936; }, chinese, true},
        {"the ANSI code page's bytes", UnicodeToCodePage(chinese, 936), [](TPDF417Options& o) { o.CodePage = CP_ACP; },
         chinese, true},
        {"UTF-8 bytes", chinese.toUtf8(), [](TPDF417Options& o) { o.CodePage = CP_UTF8; }, chinese, true},
        {"Big5 bytes", UnicodeToCodePage(QStringLiteral("測試"), 950), [](TPDF417Options& o) { o.CodePage = 950; },
         QStringLiteral("測試"), true},
        {"ASCII needs none", QByteArray("KV-1001"), [](TPDF417Options& o) { o.CodePage = 936; },
         QStringLiteral("KV-1001"), false},
        {"an ECI of the caller's own wins", chinese.toUtf8(),
         [](TPDF417Options& o) {
             // The bytes are UTF-8 while the code page says 936. The text reads back right only if
             // the explicit Eci is used and the code page is not.
             o.CodePage = 936;
             o.Eci = 26;
         },
         chinese, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TPDF417Options options;
        row.set(options);
        const auto found = testsupport::ReadBarcodes(Picture(PDF417Encode(row.bytes, options)), QStringLiteral("PDF417"));
        // Has to stop the test here, because the lines below index the first result.
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].text, row.read);
        EXPECT_EQ(found[0].hasEci, row.eci);
    }
}

} // namespace
} // namespace platform
