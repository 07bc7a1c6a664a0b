#pragma once

#include "platform/data/sqlite_query.h"
#include "shell/sample_data_store.h"

#include <array>
#include <memory>

namespace shelltest {

// The sample store over its own connection, with a query for each letter's
// table and one for the stored texts.
struct TLetterStore {
    TLetterStore()
    {
        std::array<platform::TSQLiteQuery*, shell::LetterCount> ptrs{};
        for (int i = 0; i < shell::LetterCount; ++i) {
            queries[std::size_t(i)] = std::make_unique<platform::TSQLiteQuery>(connection);
            ptrs[std::size_t(i)] = queries[std::size_t(i)].get();
        }
        textQuery = std::make_unique<platform::TSQLiteQuery>(connection);
        store = std::make_unique<shell::SampleDataStore>(connection, *textQuery, ptrs, texts);
    }

    shell::TUserTexts texts;
    platform::TSQLiteConnection connection;
    std::array<std::unique_ptr<platform::TSQLiteQuery>, shell::LetterCount> queries;
    std::unique_ptr<platform::TSQLiteQuery> textQuery;
    std::unique_ptr<shell::SampleDataStore> store;
};

} // namespace shelltest
