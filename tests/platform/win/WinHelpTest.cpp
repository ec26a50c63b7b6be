// The help engine call on a system without the engine.
#include "platform/win/winhelp.h"

#include <gtest/gtest.h>

// Expects each command that would show help to fail with ERROR_FILE_NOT_FOUND, and the remaining
// one to succeed.
TEST(WinHelp, ShowingHelpFailsAndQuittingSucceeds)
{
    struct Case {
        UINT command;
        BOOL result;
    } cases[] = {{HELP_KEY, FALSE}, {HELP_FINDER, FALSE}, {HELP_CONTENTS, FALSE}, {HELP_PARTIALKEY, FALSE}, {0x0002, TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // Cleared so that an error left by the previous case cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(WinHelp(nullptr, u"/tmp/none.hlp", c.command, reinterpret_cast<ULONG_PTR>(u"key")), c.result);
        if (!c.result) EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    }
}
