// The locals of a stopped frame against a real VM: values of every kind in
// their rows, variables coming into scope after a step, a caller's frame
// shown from the frames already read, and a class compiled without
// local-variable information.
#include "java/jdwp/CJPDAStackFrameValuesCommandFor.h"

#include "tests/java/jdwp/JDWPRealVMFixture.h"

#include "java/jdwp/CJPDABreakpointCommand.h"
#include "java/jdwp/CJPDAStackFrameCommand.h"
#include "java/jdwp/CJPDAStepCommand.h"
#include "java/jdwp/JDWPConstants.h"

#include <gtest/gtest.h>

namespace {

using namespace jdwptest;

const char* const kMain = "public class Main {\n"                                       // 1
                          "    static int twice(int v, long w) {\n"                     // 2
                          "        int r = v * 2;\n"                                    // 3
                          "        return r;\n"                                         // 4
                          "    }\n"                                                     // 5
                          "    public static void main(String[] args) {\n"              // 6
                          "        int count = 7;\n"                                    // 7
                          "        String name = \"caf\\u00e9\";\n"                     // 8
                          "        String empty = \"\";\n"                              // 9
                          "        int[] three = {1, 2, 3};\n"                          // 10
                          "        Object none = null;\n"                               // 11
                          "        double half = 0.5;\n"                                // 12
                          "        char letter = 'x';\n"                                // 13
                          "        boolean yes = true;\n"                               // 14
                          "        long big = -5000000000L;\n"                          // 15
                          "        short minus = -1;\n"                                 // 16
                          "        java.util.Date when = new java.util.Date(0);\n"     // 17
                          "        count = count + 1;\n"                                // 18
                          "        int later = twice(count, big);\n"                    // 19
                          "        System.out.println(later);\n"                        // 20
                          "    }\n"
                          "}\n";

void Continue() { Resume(CJPDASession::Active()); }

// The part of the transcript after the last mark.
std::string After(Connection& c, const std::string& mark)
{
    const std::string t = c.transcript.Text();
    const auto at = t.rfind(mark);
    return at == std::string::npos ? std::string() : t.substr(at);
}

class LocalsVM : public RealVM {};

TEST_F(LocalsVM, ValuesOfEveryKindStepsAndTheCallersFrame)
{
    const fs::path dir = CompileProgram("locals", {{"Main.java", kMain}});
    if (dir.empty()) GTEST_SKIP() << "javac is not installed";
    Connection c;
    c.session->QueueCommand(new CJPDABreakpointCommand(u"Main", 18), false);
    Attach(c, dir);
    ASSERT_TRUE(c.transcript.WaitFor("<Version>"));
    Continue();
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:18\n")) << c.transcript.Text();
    Queue(new CJPDAStackFrameCommand(-1));
    ASSERT_TRUE(c.transcript.WaitFor("<locals>")) << c.transcript.Text();
    {
        const std::string t = After(c, "<frames>");
        EXPECT_NE(t.find("<frames>Main.main(java.lang.String[]) line 18|\n"), std::string::npos) << t;
        // In slot order; "later" is not in scope yet.
        EXPECT_NE(t.find("<locals>args:java.lang.String[]=[...]|count:int=7|name:java.lang.String=caf\xC3\xA9|"
                         "empty:java.lang.String=|three:int[]=[...]|none:java.lang.Object={...} - null value|"
                         "half:double=       0.5|letter:char=0x78 - x|yes:boolean=true|big:long=-5000000000|"
                         "minus:short=-1|when:java.util.Date={...}|\n"),
                  std::string::npos)
            << t;
    }

    // A step: the same rows, the int changed in place, a variable coming into scope.
    Queue(new CJPDAStepCommand(jdwp::STEP_OVER), true);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:19\n")) << c.transcript.Text();
    Queue(new CJPDAStackFrameCommand(-1));
    ASSERT_TRUE(c.transcript.WaitFor("<locals>", 20, 2)) << c.transcript.Text();
    EXPECT_NE(After(c, "<locals>").find("|count:int=8|"), std::string::npos) << c.transcript.Text();
    EXPECT_EQ(After(c, "<locals>").find("later:"), std::string::npos) << c.transcript.Text();
    Queue(new CJPDAStepCommand(jdwp::STEP_OVER), true);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:20\n")) << c.transcript.Text();
    Queue(new CJPDAStackFrameCommand(-1));
    ASSERT_TRUE(c.transcript.WaitFor("<locals>", 20, 3)) << c.transcript.Text();
    EXPECT_NE(After(c, "<locals>").find("|later:int=16|"), std::string::npos) << c.transcript.Text();
    Continue();
    EXPECT_TRUE(c.transcript.WaitFor("The Java VM has died\r\n")) << c.transcript.Text();
    fs::remove_all(dir);
}

TEST_F(LocalsVM, CallerFrameAndAClassWithoutVariableInformation)
{
    const fs::path dir = CompileProgram("nolocals", {{"Main.java", kMain}}, false);
    if (dir.empty()) GTEST_SKIP() << "javac is not installed";
    Connection c;
    c.session->QueueCommand(new CJPDABreakpointCommand(u"Main", u"twice"), false);
    Attach(c, dir);
    ASSERT_TRUE(c.transcript.WaitFor("<Version>"));
    Continue();
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:")) << c.transcript.Text();
    Queue(new CJPDAStackFrameCommand(-1));
    ASSERT_TRUE(c.transcript.WaitFor("<locals>")) << c.transcript.Text();
    // Made from the signature: the long takes two slots.
    EXPECT_NE(After(c, "<locals>").find("<locals>param 0:int=8|param 1:long=-5000000000|\n"), std::string::npos)
        << c.transcript.Text();
    // The caller, shown without reading the frames again.
    Queue(new CJPDAViewStackFrameCommand(1));
    ASSERT_TRUE(c.transcript.WaitFor("<locals>", 20, 2)) << c.transcript.Text();
    EXPECT_NE(After(c, "<locals>").find("<locals>param 0:java.lang.String[]=[...]|\n"), std::string::npos)
        << c.transcript.Text();
    // No such frame: nothing is posted.
    Queue(new CJPDAViewStackFrameCommand(9));
    Continue();
    EXPECT_TRUE(c.transcript.WaitFor("The Java VM has died\r\n")) << c.transcript.Text();
    const std::string t = c.transcript.Text();
    EXPECT_EQ(t.find("<locals>", t.find("<locals>param 0:java.lang.String[]") + 1), std::string::npos) << t;
    EXPECT_EQ(c.transcript.Text().find("VM error"), std::string::npos) << c.transcript.Text();
    fs::remove_all(dir);
}

} // namespace
