// The second engine's QR Code image component from hostile settings and code
// text: the first bytes choose the mode, count, column, version, level, mask,
// segment mode, pixels per module, angle, picture kind and the flags (escapes,
// JIS, match, reverse, comments); the rest is the code text, decoded as the
// component decodes it and split over the symbols. Every paint gives a
// picture or raises its "Illegal" message; the PBM text is then read.
#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/objects/qrcode/qr_code.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zivurozuzidev;
    if (size < 12)
        return 0;
    auto code = std::make_unique<TQRCode>(nullptr);
    const QByteArray text(reinterpret_cast<const char*>(data + 12), qsizetype(std::min<size_t>(size - 12, 20000)));
    const int angles[] = {0, 90, 180, 270, 45};
    try {
        // Painting is what is fuzzed, not the number of paints: the settings
        // go in with painting off.
        code->SetSymbolEnabled(false);
        code->SetBinaryOperation((data[11] & 1) != 0);
        code->SetUseJIS((data[11] & 2) != 0);
        code->SetMatch((data[11] & 4) != 0);
        code->SetReverse((data[11] & 8) != 0);
        code->SetClearOption((data[11] & 16) != 0);
        if ((data[11] & 32) != 0) {
            code->SetCommentUp(QStringLiteral("上"));
            code->SetCommentDown(QStringLiteral("Box"));
            code->SetSymbolSpaceUp(data[10] % 24);
        }
        code->SetMode(TQRMode(data[0] % 4));
        code->SetCount(1 + data[1] % 20);
        code->SetColumn(1 + data[2] % 8);
        code->SetVersion(1 + data[3] % 41);
        code->SetEclevel(data[4] % 5);
        code->SetMasktype(data[5] % 10 - 1);
        code->SetEmode(data[6] % 6 - 1);
        code->SetPxmag(1 + data[7] % 3);
        code->SetAngle(angles[data[8] % 5]);
        code->SetSymbolPicture(TPictures(data[9] % 4));
        code->SetCode(text);
        code->SetSymbolEnabled(true);
        code->PBM();
    } catch (const platform::Exception&) {
    }
    return 0;
}
