#pragma once

#include "platform/runtime/exceptions.h"

#include <QString>
#include <gtest/gtest.h>
#include <source_location>
#include <type_traits>
#include <utility>

namespace testsupport {

// Runs call and expects it to raise exactly the exception class E (not a class
// derived from it) with exactly the given message, the text a user or script
// would see. A failure is reported at the caller's line.
//
//     ExpectRaises<EStringListError>([&] { list.Strings(3); }, "List index out of bounds (3)");
template <class E, class F>
void ExpectRaises(F&& call, const QString& message, std::source_location where = std::source_location::current())
{
    static_assert(std::is_base_of_v<platform::Exception, E>, "ExpectRaises checks the system's exceptions");
    const char* const expected = E(QString()).ClassName();
    auto fail = [&](const std::string& what) {
        ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
            << "expected " << expected << " \"" << message.toStdString() << "\"\n  " << what;
    };
    try {
        std::forward<F>(call)();
    } catch (const platform::Exception& e) {
        if (qstrcmp(e.ClassName(), expected) != 0 || e.Message() != message)
            fail(std::string("raised ") + e.ClassName() + " \"" + e.Message().toStdString() + "\"");
        return;
    } catch (const std::exception& e) {
        fail(std::string("raised a foreign exception: ") + e.what());
        return;
    }
    fail("nothing was raised");
}

} // namespace testsupport
