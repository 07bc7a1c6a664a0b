#include "platform/runtime/streams.h"
#include "platform/runtime/string_list.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// String-list text readers over arbitrary bytes: comma text, delimited text
// with a delimiter and quote taken from the input, CR LF text and the
// byte-order-mark detection of LoadFromStream. Whatever a list reads, its own
// comma and delimited text must read back to the same lines.
namespace {

void CheckRoundTrip(const platform::TStringList& list, bool comma)
{
    platform::TStringList back;
    back.SetDelimiter(list.Delimiter());
    back.SetQuoteChar(list.QuoteChar());
    if (comma)
        back.SetCommaText(list.CommaText());
    else
        back.SetDelimitedText(list.DelimitedText());
    if (!back.Equals(list))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    platform::TStringList list;
    list.SetCommaText(text);
    CheckRoundTrip(list, true);

    if (size >= 2) {
        platform::TStringList delimited;
        delimited.SetDelimiter(QChar(data[0]));
        delimited.SetQuoteChar(QChar(data[1]));
        delimited.SetDelimitedText(QString::fromUtf8(bytes.mid(2)));
        // Blanks also separate items, so a blank delimiter or quote cannot
        // carry every list through.
        if (data[0] > ' ' && data[1] > ' ' && data[0] != data[1])
            CheckRoundTrip(delimited, false);
        CheckRoundTrip(delimited, true);
    }

    platform::TStringList lines;
    lines.SetText(text);
    lines.Text();

    platform::TMemoryStream stream(bytes);
    platform::TStringList loaded;
    loaded.LoadFromStream(stream);
    loaded.CommaText();
    return 0;
}
