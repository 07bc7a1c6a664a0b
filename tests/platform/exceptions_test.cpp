/*
 * Throws a derived exception and catches it by reference to a base class, so message and class
 * name must survive without being sliced away.
 */
#include "platform/runtime/exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Exceptions, CarryMessageAndClassNameThroughTheBase)
{
    try {
        throw platform::EZeroDivide(QStringLiteral("Floating point division by zero"));
    } catch (const platform::EMathError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Floating point division by zero"));
        EXPECT_STREQ(e.ClassName(), "EZeroDivide");
        EXPECT_STREQ(e.what(), "Floating point division by zero");
    }
}

} // namespace
