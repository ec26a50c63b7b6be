// The locals of a stopped frame against a real VM: values of every kind in
// their rows, variables coming into scope after a step, a caller's frame
// shown from the frames already read, and a class compiled without
// local-variable information.
#include "java/jdwp/CJPDAStackFrameValuesCommandFor.h"

#include "tests/java/jdwp/JDWPRealVMFixture.h"

#include "java/jdwp/CJPDABreakpointCommand.h"
#include "java/jdwp/CJPDAStackFrameCommand.h"
#include "java/jdwp/CJPDAStepCommand.h"
#include "java/jdwp/CJPDAValueCommand.h"
#include "java/jdwp/JDWPConstants.h"

#include <gtest/gtest.h>

namespace {

using namespace jdwptest;

// Drives a real Java VM through the session and compares what the frame list and the locals tree
// show, read back as text from a transcript. Two small Java programs are compiled, a breakpoint is
// queued before attaching, and the VM is resumed once its version has arrived. After each stop the
// tests queue a frame command and wait for its "<locals>" block before they look at it. The
// numbers at the right are the Java lines that the breakpoints and the expected hits refer to.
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

// Resumes the session that is active at the moment, so a connection must exist.
void Continue() { Resume(CJPDASession::Active()); }

// The part of the transcript after the last mark.
std::string After(Connection& c, const std::string& mark)
{
    const std::string t = c.transcript.Text();
    // The transcript keeps growing, so the search runs from the back to find the newest block. The
    // text returned starts with the mark itself.
    const auto at = t.rfind(mark);
    return at == std::string::npos ? std::string() : t.substr(at);
}

class LocalsVM : public RealVM {};

TEST_F(LocalsVM, ValuesOfEveryKindStepsAndTheCallersFrame)
{
    const fs::path dir = CompileProgram("locals", {{"Main.java", kMain}});
    // Without a compiler there is no program to run, so the test is skipped and not failed.
    if (dir.empty()) GTEST_SKIP() << "javac is not installed";
    Connection c;
    // Queued before attaching and before the VM is resumed, so the request can be in place by the
    // time main runs.
    c.session->QueueCommand(new CJPDABreakpointCommand(u"Main", 18), false);
    Attach(c, dir);
    ASSERT_TRUE(c.transcript.WaitFor("<Version>"));
    Continue();
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:18\n")) << c.transcript.Text();
    Queue(new CJPDAStackFrameCommand(-1));
    ASSERT_TRUE(c.transcript.WaitFor("<locals>")) << c.transcript.Text();
    {
        // The text is copied once, so all checks in this block look at the same state.
        const std::string t = After(c, "<frames>");
        EXPECT_NE(t.find("<frames>Main.main(java.lang.String[]) line 18|\n"), std::string::npos) << t;
        // In slot order; "later" is not in scope yet.
        EXPECT_NE(t.find("<locals>args:java.lang.String[]=[...]|count:int=7|name:java.lang.String=caf\xC3\xA9|"
                         "empty:java.lang.String=|three:int[]=[...]|none:java.lang.Object={...} - null value|"
                         "half:double=       0.5|letter:char=0x78 - x|yes:boolean=true|big:long=-5000000000|"
                         "minus:short=-1|when:java.util.Date="),
                  std::string::npos)
            << t;
        // A Date shows what its toString() says.
        const std::string when = t.substr(t.find("when:java.util.Date="));
        // The row must end the block, which also shows that nothing follows "when" in the list.
        // Just the year at the end is compared, since the rest of the text depends on the time
        // zone.
        EXPECT_NE(when.find("1970|\n"), std::string::npos) << when;
    }

    // A step: the same rows, the int changed in place, a variable coming into scope.
    Queue(new CJPDAStepCommand(jdwp::STEP_OVER), true);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:19\n")) << c.transcript.Text();
    Queue(new CJPDAStackFrameCommand(-1));
    // The third argument is the number of blocks to wait for. Without the 2, the block of the
    // first stop would satisfy the wait at once and the old values would be compared.
    ASSERT_TRUE(c.transcript.WaitFor("<locals>", 20, 2)) << c.transcript.Text();
    EXPECT_NE(After(c, "<locals>").find("|count:int=8|"), std::string::npos) << c.transcript.Text();
    EXPECT_EQ(After(c, "<locals>").find("later:"), std::string::npos) << c.transcript.Text();
    Queue(new CJPDAStepCommand(jdwp::STEP_OVER), true);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:20\n")) << c.transcript.Text();
    Queue(new CJPDAStackFrameCommand(-1));
    ASSERT_TRUE(c.transcript.WaitFor("<locals>", 20, 3)) << c.transcript.Text();
    EXPECT_NE(After(c, "<locals>").find("|later:int=16|"), std::string::npos) << c.transcript.Text();
    Continue();
    // The VM's end is awaited before the directory with its classes is removed.
    EXPECT_TRUE(c.transcript.WaitFor("The Java VM has died\r\n")) << c.transcript.Text();
    fs::remove_all(dir);
}

TEST_F(LocalsVM, CallerFrameAndAClassWithoutVariableInformation)
{
    // The last argument turns the compiler's local-variable information off, so the VM can't name
    // any variables.
    const fs::path dir = CompileProgram("nolocals", {{"Main.java", kMain}}, false);
    if (dir.empty()) GTEST_SKIP() << "javac is not installed";
    Connection c;
    // Given by method name, so the hit is matched below without a line number.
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
    // Just the parameter can be derived from the signature of main. Its own locals, such as count,
    // are not shown.
    EXPECT_NE(After(c, "<locals>").find("<locals>param 0:java.lang.String[]=[...]|\n"), std::string::npos)
        << c.transcript.Text();
    // No such frame: nothing is posted.
    Queue(new CJPDAViewStackFrameCommand(9));
    // Resuming comes after the request for frame 9, and the transcript is examined once the VM has
    // ended, so a block posted late would still be found.
    Continue();
    EXPECT_TRUE(c.transcript.WaitFor("The Java VM has died\r\n")) << c.transcript.Text();
    const std::string t = c.transcript.Text();
    // Looks for another "<locals>" behind the caller's block. The + 1 steps past the block's own
    // mark, which would otherwise be found again.
    EXPECT_EQ(t.find("<locals>", t.find("<locals>param 0:java.lang.String[]") + 1), std::string::npos) << t;
    EXPECT_EQ(c.transcript.Text().find("VM error"), std::string::npos) << c.transcript.Text();
    fs::remove_all(dir);
}

} // namespace

namespace {

const char* const kObjects = "class Base { int baseField = 5; static String label = \"base\"; }\n"
                             "class Thing extends Base { int own = 3; String text = \"hi\"; Thing next; }\n"
                             "class Empty {}\n"
                             "public class Main {\n"                                                        // 4
                             "    public static void main(String[] args) {\n"                              // 5
                             "        Thing thing = new Thing();\n"                                         // 6
                             "        int[] three = {7, -1, 3};\n"                                          // 7
                             "        int[] many = new int[600];\n"                                         // 8
                             "        char[] chars = \"abcdefghijklmnopqrstuvwxyz0123456789ABCD\".toCharArray();\n" // 9
                             "        Empty empty = new Empty();\n"                                         // 10
                             "        long[] longs = {1L};\n"                                               // 11
                             "        String[] names = {\"a\", null};\n"                                    // 12
                             "        System.out.println(thing.own);\n"                                     // 13
                             "        three = new int[] {9};\n"                                             // 14
                             "        thing.own = 4;\n"                                                     // 15
                             "        System.out.println(three.length);\n"                                  // 16
                             "    }\n"
                             "}\n";

// Asks for the frame until its locals read as expected (expansions run
// while other requests are served) or the tries run out.
bool LocalsReach(Connection& c, const std::string& part)
{
    // The transcript is examined before a new request is made, so a part that already occurs in
    // the newest block returns at once. Callers therefore have to pass text that the state before
    // their change could not have produced.
    for (int i = 0; i < 20; ++i) {
        const std::string t = c.transcript.Text();
        // Just the newest block counts; a match in an older one would be out of date.
        const auto last = t.rfind("<locals>");
        if (last != std::string::npos && t.find(part, last) != std::string::npos) return true;
        // Counts the blocks so far, so that the wait below asks for one more than these and can't
        // be met by an old block.
        int seen = 0;
        for (auto at = t.find("<locals>"); at != std::string::npos; at = t.find("<locals>", at + 1)) ++seen;
        Queue(new CJPDAStackFrameCommand(-1));
        // No new block in time means that further tries are pointless.
        if (!c.transcript.WaitFor("<locals>", 20, seen + 1)) return false;
    }
    return false;
}

TEST_F(LocalsVM, ObjectsAndArraysExpandAndFollowTheProgram)
{
    const fs::path dir = CompileProgram("objects", {{"Main.java", kObjects}});
    if (dir.empty()) GTEST_SKIP() << "javac is not installed";
    Connection c;
    c.session->QueueCommand(new CJPDABreakpointCommand(u"Main", 13), false);
    Attach(c, dir);
    ASSERT_TRUE(c.transcript.WaitFor("<Version>"));
    Continue();
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:13\n")) << c.transcript.Text();
    // Makes sure the rows exist before one of them is looked up by name.
    ASSERT_TRUE(LocalsReach(c, "thing:Thing={...}|")) << c.transcript.Text();
    // The tree of the last locals shown. The test goes on using this root after further frame
    // requests, so it relies on the tree being updated and not replaced.
    CXTreeNode* root = c.lastLocals;
    ASSERT_NE(root, nullptr);

    // Expanding: each row's source runs on the connection.
    for (const char* name : {"thing", "three", "many", "chars", "empty", "longs", "names"})
        EXPECT_TRUE(CJPDAValueCommand::QueueFor(ChildNamed(root, name))) << name;
    // "names" was queued last, so once its expansion shows, those of the rows before it are
    // expected to be there as well.
    ASSERT_TRUE(LocalsReach(c, "names:java.lang.String[]=[...] - length: 2{")) << c.transcript.Text();
    {
        const std::string t = After(c, "<locals>");
        // The superclass is a row of its own before the object's fields, still closed, so
        // baseField doesn't appear at this level. The null field shows its declared type.
        EXPECT_NE(t.find("thing:Thing={...}{Superclass:Base={...}|own:int=3|text:java.lang.String=hi|"
                         "next:Thing={...} - null value|}|"),
                  std::string::npos)
            << t;
        // Hex is padded with blanks to eight places, so 7 has seven blanks before it, while -1
        // fills all eight digits.
        EXPECT_NE(t.find("three:int[]=[...] - length: 3{three[0]:=0x       7 - 7|three[1]:=0xffffffff - -1|"
                         "three[2]:=0x       3 - 3|}|"),
                  std::string::npos)
            << t;
        // The length shown is the array's full 600, although just the elements 0 to 511 get rows.
        EXPECT_NE(t.find("many:int[]=[...] - length: 600{many[0]:="), std::string::npos) << t;
        EXPECT_NE(t.find("many[511]:="), std::string::npos) << t;
        EXPECT_EQ(t.find("many[512]"), std::string::npos) << "one page of 512" << t;
        // Characters are shown 16 to a row, named by the index of the first: 40 characters give
        // rows at 0, 16 and 32, the last with 8.
        EXPECT_NE(t.find("chars:char[]=[...] - length: 40{chars[0]:=abcdefghijklmnop|chars[16]:=qrstuvwxyz012345|"
                         "chars[32]:=6789ABCD|}|"),
                  std::string::npos)
            << t;
        // An object without fields gets one explaining row instead of an empty expansion.
        EXPECT_NE(t.find("empty:Empty={...} - no fields{This object has no fields:=|}|"), std::string::npos) << t;
        // Longs are padded with zeros to sixteen digits, unlike the blanks used for int.
        EXPECT_NE(t.find("longs:long[]=[...] - length: 1{longs[0]:=0x0000000000000001 - 1|}|"), std::string::npos)
            << t;
        // A null element is named by the array's element type, as there is no object to ask for
        // its class.
        EXPECT_NE(t.find("names:java.lang.String[]=[...] - length: 2{names[0]:java.lang.String=a|"
                         "names[1]:java.lang.String={...} - null value|}|"),
                  std::string::npos)
            << t;
    }

    // The superclass part of the same object, with its static field; its
    // own superclass declares nothing.
    EXPECT_TRUE(CJPDAValueCommand::QueueFor(ChildNamed(ChildNamed(root, "thing"), "Superclass")));
    ASSERT_TRUE(LocalsReach(c, "{Superclass:java.lang.Object={...} - no fields|baseField:int=5|"
                               "label:java.lang.String=base|}"))
        << c.transcript.Text();

    // After steps the expanded rows show the new values; the shorter array
    // keeps no stale rows.
    Queue(new CJPDAStepCommand(jdwp::STEP_OVER), true);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:14\n")) << c.transcript.Text();
    Queue(new CJPDAStepCommand(jdwp::STEP_OVER), true);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:15\n")) << c.transcript.Text();
    Queue(new CJPDAStepCommand(jdwp::STEP_OVER), true);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:16\n")) << c.transcript.Text();
    ASSERT_TRUE(LocalsReach(c, "three:int[]=[...] - length: 1{three[0]:=0x       9 - 9|}|")) << c.transcript.Text();
    ASSERT_TRUE(LocalsReach(c, "|own:int=4|")) << c.transcript.Text();

    Continue();
    EXPECT_TRUE(c.transcript.WaitFor("The Java VM has died\r\n")) << c.transcript.Text();
    // Searched at the very end, so that an error from any request in the whole run is noticed.
    EXPECT_EQ(c.transcript.Text().find("VM error"), std::string::npos) << c.transcript.Text();
    // Without a connection a row's source is not run.
    EXPECT_EQ(c.Ended(), 0u);
    fs::remove_all(dir);
}

} // namespace
