/*
 * Checks that recorded calls become lines of script source with quotes, backslashes and line
 * breaks escaped, and that nothing is written while recording is off or no recorder is set.
 */
#include "app/shared/MacroLines.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MacroLines, RecordedCallsGiveTheirTextBackWhenTheScriptRuns)
{
    std::vector<std::string> lines;
    bool recording = false;
    // Both callbacks refer to locals, so flipping the flag takes effect at once and the recorder
    // must be cleared before the test returns.
    SetMacroRecorder({[&] { return recording; },
                      [&](const CString& line) { lines.push_back(vesk::Utf16ToUtf8(line.GetString())); }});
    RecordFileOpen(u"/p/a.txt");
    EXPECT_TRUE(lines.empty()); // not recording

    recording = true;
    RecordFileOpen(u"C:\\dir\\say \"hi\".txt");
    RecordFileOpen(u"/odd/line\nbreak\r.txt");
    RecordFileNew(u".java");
    RecordFileNewProject();
    const std::vector<std::string> expected = {
        "\tFileOpen(\"C:\\\\dir\\\\say \\\"hi\\\".txt\");\n",
        "\tFileOpen(\"/odd/line\\nbreak\\r.txt\");\n",
        "\tFileNew(\".java\"); //\n",
        "\tFileNewProject();\n",
    };
    EXPECT_EQ(lines, expected);
    SetMacroRecorder({});
    RecordFileOpen(u"/p/b.txt");
    EXPECT_EQ(lines.size(), expected.size());
}

} // namespace
