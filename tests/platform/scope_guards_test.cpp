#include "platform/runtime/scope_guards.h"

#include "platform/runtime/exceptions.h"
#include "platform/runtime/string_list.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// An update guard ends the update on every exit; while another exception
// unwinds, a failing EndUpdate (its change handler raising) does not replace
// it or end the program.
TEST(ScopeGuards, UpdateGuardEndsTheUpdateOnEveryExit)
{
    TStringList list;
    int changes = 0;
    list.OnChange = [&](TObject*) { ++changes; };
    {
        TUpdateGuard update(list);
        list.Add("a");
        list.Add("b");
        EXPECT_EQ(list.UpdateCount(), 1);
    }
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_EQ(changes, 1);

    list.OnChange = [](TObject*) { throw EAbort("handler"); };
    try {
        TUpdateGuard update(list);
        list.Add("c");
        throw EConvertError("first");
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "first");
    }
    EXPECT_EQ(list.UpdateCount(), 0);

    // On a normal exit the closing step's exception is the call's own.
    EXPECT_THROW(
        {
            TUpdateGuard update(list);
            list.Add("d");
        },
        EAbort);
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(ScopeGuards, ScopeExitRunsOnReturnAndOnException)
{
    int runs = 0;
    {
        const TScopeExit count([&] { ++runs; });
    }
    EXPECT_THROW(
        {
            const TScopeExit count([&] { ++runs; });
            throw EAbort("stop");
        },
        EAbort);
    EXPECT_EQ(runs, 2);
}

} // namespace
