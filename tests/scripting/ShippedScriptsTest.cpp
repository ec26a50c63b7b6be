// Every handler or command script the installation ships must keep its
// code inside a script block: text outside one is dropped when the file is
// read, so a script written without the block silently never runs, and
// users copy these files as the starting point of their own.
#include "scripting/CXParseScript.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(ShippedScripts, EveryHandlerHasItsFunctionInsideAScriptBlock)
{
    const fs::path tools = fs::path(VESK_SOURCE_DIR) / "res" / "Tools";
    int seen = 0;
    for (const auto& entry : fs::recursive_directory_iterator(tools)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".script") continue;
        ++seen;
        SCOPED_TRACE(entry.path().string());
        CXParseScript parsed;
        ASSERT_TRUE(parsed.Parse(vesk::Utf8ToUtf16(entry.path().string()), nullptr));
        const std::u16string& code = parsed.ScriptText;
        // Event handlers have OnNotify or OnEvent; the scripts of menu
        // commands (the Java menu's) have DoCommand; a script the program
        // calls by name (the debugger's breakpoint handlers) has the
        // function its file is named after.
        const std::u16string named = u"function " + vesk::Utf8ToUtf16(entry.path().stem().string()) + u"(";
        EXPECT_TRUE(code.find(u"function OnNotify") != std::u16string::npos ||
                    code.find(u"function OnEvent") != std::u16string::npos ||
                    code.find(u"function DoCommand") != std::u16string::npos ||
                    code.find(named) != std::u16string::npos)
            << "no handler function in the script block";
    }
    EXPECT_GT(seen, 0);
}
