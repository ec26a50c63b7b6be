// The VM debugger's command line: the debugging option goes right after
// the program's name, whatever the name looks like.
#include "java/LaunchMsjDebuggee.h"

#include <gtest/gtest.h>

namespace {

TEST(LaunchMsjDebuggeeTest, TheDebuggingOptionFollowsTheProgramName)
{
    const std::u16string option = u" -agentlib:jdwp=transport=dt_socket,server=n,suspend=y,address=127.0.0.1:4321";
    const struct {
        const char16_t* line;
        std::u16string expected;
    } cases[] = {
        {u"java -cp . Main", u"java" + option + u" -cp . Main"},
        {u"  java Main", u"java" + option + u" Main"},
        {u"\"/opt/my jdk/bin/java\" -cp a Main", u"\"/opt/my jdk/bin/java\"" + option + u" -cp a Main"},
        {u"java", u"java" + option},
        {u"\"unclosed java Main", u"\"unclosed java Main" + option},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::u16string(MsjDebugCommandLine(c.line, 4321).View()), c.expected) << CString(c.line).View().size();
}

} // namespace
