#include "zivurozuzidev/script/interpreter_errors.h"
#include "zivurozuzidev/script/interpreter_parser.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Reads ZivuroZuzidev script tokens from every start position of arbitrary
// text, as the interpreter does when it re-reads code from saved
// positions: every token must lie after where reading started, every token
// but the last must move forward, and values and comment errors must come
// out as script errors, never as a crash or a hang.
namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads up to limit tokens from start; false once the end is reached.
void Walk(zivurozuzidev::TZsInterpreterParser& p, qint32 start, int limit)
{
    p.SetPos(start);
    for (int i = 0; i < limit; ++i) {
        const qint32 before = p.Pos();
        try {
            const zivurozuzidev::TZsToken& t = p.NextToken();
            Check(t.Start >= before && t.End >= t.Start && p.Pos() == t.End);
            Check(t.End <= p.Source().size());
            if (t.Kind == zivurozuzidev::ztEnd)
                return;
            Check(t.End > before);
            Check(zivurozuzidev::TZsInterpreterParser::TokenPriority(t.Kind) >= 0);
            p.TokenValue();
        } catch (const zivurozuzidev::EZsInterpreterError& e) {
            Check(e.ErrCode() == zivurozuzidev::zeErrorInRemark || e.ErrCode() == zivurozuzidev::zeInternal);
            Check(e.ErrPos() >= before && e.ErrPos() <= p.Source().size());
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    zivurozuzidev::TZsInterpreterParser p;
    p.SetSource(text);
    // The whole text once, then a few tokens from every position, twice:
    // the second pass reads what the first one kept.
    Walk(p, 0, int(text.size()) + 2);
    for (int pass = 0; pass < 2; ++pass)
        for (qint32 start = 0; start <= text.size(); ++start)
            Walk(p, start, 8);
    return 0;
}
