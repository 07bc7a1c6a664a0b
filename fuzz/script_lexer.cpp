#include "vizadivive/script/script_lexer.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// Drives every token reader over arbitrary text under the settings of each
// language family; the lexer must always make progress and never read past
// the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    vizadivive::TfsParser p;
    p.SetSkipEOL(!(mode & 1));
    if (mode & 2) {
        p.SetSpecStrChar(true);
        p.SetStringQuotes(QStringLiteral("\""));
        p.SetHexSequence(QStringLiteral("0x"));
    }
    if (mode & 4) {
        p.SetSkiPChar(QStringLiteral("_"));
        p.SetCommentLine2(QStringLiteral("'"));
    }
    if (mode & 8)
        p.SetCommentBlock1(QStringLiteral("/*"));
    if (mode & 16)
        p.ConstructCharset(text.left(8));
    p.SetText(text);

    while (p.Position() <= text.size()) {
        const int before = p.Position();
        p.GetEOL();
        p.GetXYPosition();
        if (!p.GetNumber().isEmpty() || !p.GetString().isEmpty() || !p.GetIdent().isEmpty() || !p.GetChar().isEmpty())
            continue;
        if (p.Position() == before)
            p.SetPosition(before + 1);
    }
    p.SetPosition(1);
    p.GetFRString();
    return 0;
}
