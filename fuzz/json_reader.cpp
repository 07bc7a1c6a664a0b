// The JSON reader and the sample-data conversion that feeds on it: hostile
// text must end in tables, a message or a clean exception.
#include "platform/runtime/json_reader.h"
#include "platform/runtime/exceptions.h"
#include "platform/data/sqlite_query.h"
#include "shell/sample_data_store.h"
#include "shell/shell_prompts.h"

#include <array>
#include <cstdint>
#include <memory>

namespace {

// The messages of a build go nowhere: only crashes matter here.
class SilentPrompts : public shell::ShellPrompts {
public:
    void ShowMessage(const QString&) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static platform::TSQLiteConnection connection;
    static platform::TSQLiteQuery textQuery(connection);
    static std::array<std::unique_ptr<platform::TSQLiteQuery>, shell::LetterCount> queries;
    static std::array<platform::TSQLiteQuery*, shell::LetterCount> pointers{};
    static shell::TUserTexts texts;
    if (!pointers[0]) {
        for (std::size_t i = 0; i < queries.size(); ++i) {
            queries[i] = std::make_unique<platform::TSQLiteQuery>(connection);
            pointers[i] = queries[i].get();
        }
        connection.SetDatabase(QStringLiteral(":memory:"));
    }
    static shell::SampleDataStore store(connection, textQuery, pointers, texts);

    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    platform::TJsonError error;
    platform::TJsonError checked;
    const bool valid = platform::IsValidJson(text, &checked);
    if (const auto value = platform::TryParseJson(text, &error)) {
        if (!valid)
            __builtin_trap();
        value->ToJson();
        for (int i = 0; i < value->Count(); ++i)
            value->Item(i).Text();
    } else if (error.index < 0 || error.index > text.size() || valid || checked.index != error.index) {
        // Checking a text without its tree refuses it where parsing does.
        __builtin_trap();
    }
    static SilentPrompts prompts;
    try {
        store.build_sample_tables(text, {}, prompts);
    } catch (const platform::Exception&) {
        // Conversion and database errors are reported, never fatal.
    }
    return 0;
}
