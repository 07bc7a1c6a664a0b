#include "platform/runtime/exceptions.h"
#include "zivurozuzidev/core/expressions/parser.h"

#include <QString>
#include <cstddef>
#include <cstdint>

// Report expressions from arbitrary text: compiled and evaluated, and the
// text evaluated as if it were compiled already, with callbacks that answer
// every name and evaluate every argument once. Errors are the parser's,
// conversions' and Variants'; nothing hangs and the stack stays bounded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace zivurozuzidev;
    using platform::Variant;
    static TRMCustomReport report(nullptr);
    static TRMParser parser;
    static const bool prepared = [] {
        parser.SetParentReport(&report);
        parser.OnGetValue = [](const QString& name, Variant& value) {
            switch (name.size() % 4) {
            case 0: value = Variant(name.size()); break;
            case 1: value = Variant(name.left(8)); break;
            case 2: value = Variant::Null(); break;
            default: value = Variant(true); break;
            }
        };
        parser.OnFunction = [](const QString& name, TRMParamArray& params, Variant& value, bool& found) {
            found = !name.isEmpty();
            value = Variant(0);
            for (const Variant& argument : params)
                if (!argument.IsNull())
                    value = platform::VarOp(value, parser.Calc(argument), platform::TVarOp::opAdd);
        };
        return true;
    }();
    Q_UNUSED(prepared);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    report.SetConvertNulls(size % 2 == 0);
    try {
        parser.Calc(Variant(text));
    } catch (const platform::Exception&) {
    }
    try {
        parser.CalcOPZ(text);
    } catch (const platform::Exception&) {
    }
    return 0;
}
