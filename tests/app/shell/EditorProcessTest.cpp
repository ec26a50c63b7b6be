// The real program opening a source file named on its command line: the
// file opens in an editor window of its type, which the main window's title
// names, and nothing is refused on the way.
#include "tests/app/ShellProcessFixture.h"

#include <string>

using shelltest::InstallTree;
using shelltest::Process;

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

class EditorProcessTest : public InstallTree {};

TEST_F(EditorProcessTest, AJavaFileOnTheCommandLineOpensInAnEditorWindow)
{
    MakeFile("work/Hello.java", "public class Hello {\n}\n");
    Process& first = Start({N("work/Hello.java")});
    // The tip's setting is written once start-up and its splash are over.
    // Only then is the main window looked up from here: another process
    // keeps the title it first saw.
    ASSERT_TRUE(WaitFor([&] { return Has(Ini(), "[Tip]"); }, 30000)) << Err(first);
    const std::string title = MainTitle();
    EXPECT_TRUE(Has(title, N("work/Hello.java"))) << title;
    EXPECT_FALSE(Has(Err(first), "Could not open")) << Err(first);
    EXPECT_FALSE(Has(Log(), "not processed")) << Log();
    ASSERT_EQ(first.Terminate(), 0) << Err(first);
}
