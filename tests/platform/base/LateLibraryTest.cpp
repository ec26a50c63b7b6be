// Libraries loaded at first use: a function looked up in one is the
// library's own and works, a library that cannot be found is said, and a
// name the library lacks ends the process with a message instead of a call
// through a null pointer.
#include "platform/base/LateLibrary.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>

// zlib's version function, reached the way the program's callers reach
// theirs: through its own name.
#define zlibVersion VESK_LATE_CALL(Zlib().Function, zlibVersion)

namespace {

vesk::LateLibrary& Zlib()
{
    static vesk::LateLibrary zlib("libz.so.1", "zlib");
    return zlib;
}

TEST(LateLibrary, ACallSiteReachesTheLibrarysOwnFunction)
{
    ASSERT_TRUE(Zlib().Load());
    ASSERT_TRUE(Zlib().Load()) << "a second load must find the first one";
    EXPECT_STREQ(zlibVersion(), ZLIB_VERSION);
    EXPECT_EQ(Zlib().Function("zlibVersion"), Zlib().Function("zlibVersion"));
}

TEST(LateLibrary, ALibraryThatCannotBeFoundIsSaidAndNotLoaded)
{
    vesk::LateLibrary missing("libvesk-no-such-library.so.1", "The missing library");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(missing.Load());
    EXPECT_FALSE(missing.Load());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("The missing library could not be loaded"), std::string::npos) << said;
    EXPECT_EQ(said.find("could not", said.find("could not") + 1), std::string::npos) << "said twice: " << said;
}

TEST(LateLibraryDeathTest, AMissingFunctionOrLibraryEndsTheProcessWithAMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Zlib().Function("zlibNoSuchFunction"), "zlib has no function zlibNoSuchFunction");
    vesk::LateLibrary missing("libvesk-no-such-library.so.1", "The missing library");
    EXPECT_DEATH(missing.Function("anything"), "The missing library has no function anything");
}

} // namespace
