// An output line opened with a click-handler script: the script's OnClick
// is asked first with the line (leading blanks gone) and an association to
// fill; when it takes the line, its file opens at its line and nothing else
// is tried (a line of -1 opens the file only and counts as not opened);
// when it declines, fails or is missing, the line's own form decides.
#include "app/shared/EventScripts.h"
#include "editor/view/CSourceEdit.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/output/OutputLocations.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

class OutputClickHandlerTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        MakeFile("src/First.java", "one\ntwo\nthree\nfour\n");
        MakeFile("src/Second.java", "alpha\nbeta\ngamma\ndelta\n");
        // "GO <path> <line>" is the script's own form; "THROW" fails.
        MakeFile("click.script", "!!script\n"
                                 "function OnClick(t, a) {\n"
                                 "  if (t == 'THROW') throw 'no such thing';\n"
                                 "  if (t.substr(0, 3) != 'GO ') return false;\n"
                                 "  var p = t.split(' ');\n"
                                 "  a.key = p[1]; a.value = parseInt(p[2]);\n"
                                 "  return true;\n"
                                 "}\n"
                                 "!!/script\n");
        MakeFile("other.script", "!!script\nfunction OnNotify() { }\n!!/script\n");
    }
    // The active editor's file name and caret line (from 0); empty when none.
    std::string ActivePlace()
    {
        dt::PumpUntilIdle();
        CSourceEdit* view = Frame()->GetActiveSourceEdit();
        if (!view || !view->GetDocument()) return {};
        const std::string path = vesk::Utf16ToUtf8(view->GetDocument()->GetPathName().GetString());
        return path.substr(path.rfind('/') + 1) + ":" + std::to_string(view->GetSelectionStart().line);
    }
    CString Line(const std::string& text) const
    {
        std::string expanded = text;
        for (size_t at; (at = expanded.find("{d}")) != std::string::npos;) expanded.replace(at, 3, N("src"));
        return CString(vesk::Utf8ToUtf16(expanded).c_str());
    }
};

} // namespace

TEST_F(OutputClickHandlerTest, TheScriptIsAskedFirstAndTheLinesOwnFormOnlyWhenItDeclines)
{
    const struct {
        const char* script; // under the fixture folder; empty: none
        const char* line;
        bool opened;
        const char* place; // active editor afterwards, "" for none
    } cases[] = {
        // Taken by the script: its file and line, even for a line that names nothing itself.
        {"click.script", "GO {d}/Second.java 3", true, "Second.java:2"},
        {"click.script", "   \tGO {d}/First.java 4", true, "First.java:3"},
        // Taken with the line -1: the file opens, nothing else happens, and
        // it counts as not opened (a double click then selects a word).
        {"click.script", "GO {d}/Second.java -1", false, "Second.java:0"},
        // Taken, but the file does not open.
        {"click.script", "GO {d}/Missing.java 2", false, ""},
        // Declined, failed, missing handler or script: the compiler form decides.
        {"click.script", "{d}/First.java:2: error: x", true, "First.java:1"},
        {"click.script", "THROW", false, ""},
        {"other.script", "{d}/Second.java:4: error", true, "Second.java:3"},
        {"", "{d}/First.java:3: error", true, "First.java:2"},
        {"missing.script", "{d}/First.java:2: error", true, "First.java:1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " | " + c.line);
        // Each case starts without open documents.
        app_->CloseAllDocuments(FALSE);
        dt::PumpUntilIdle();
        const CString script = *c.script ? CString(vesk::Utf8ToUtf16(N(c.script)).c_str()) : CString();
        EXPECT_EQ(OpenOutputLocation(Line(c.line), script), c.opened);
        EXPECT_EQ(ActivePlace(), c.place);
    }
}

TEST_F(OutputClickHandlerTest, TheHandlerReadsTheAssociationAsTextAndNumber)
{
    CString path;
    int line = 7;
    const CString script(vesk::Utf8ToUtf16(N("click.script")).c_str());
    EXPECT_TRUE(AskClickHandler(script, Line("GO {d}/First.java 12"), path, line));
    EXPECT_EQ(vesk::Utf16ToUtf8(path.GetString()), N("src/First.java"));
    EXPECT_EQ(line, 12);
    // Declined: nothing comes back.
    EXPECT_FALSE(AskClickHandler(script, Line("no"), path, line));
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(line, -1);
    // A number too large for a line is no line.
    EXPECT_TRUE(AskClickHandler(script, Line("GO {d}/First.java 99999999999"), path, line));
    EXPECT_EQ(line, -1);
}

TEST_F(OutputClickHandlerTest, ParseErrorsStayOutOfTheOutputWhileAPlaceOpens)
{
    // The program asks for a document's event folder while the document
    // opens: what the report flag says at that moment is what a parser
    // running then would see.
    std::vector<int> seen;
    SetDocumentEventFolderLookup([&](CDocument*, CString&) {
        seen.push_back(g_bReportParseErrors);
        return false;
    });
    const CString script(vesk::Utf8ToUtf16(N("click.script")).c_str());
    for (const char* line : {"{d}/First.java:2: error", "GO {d}/Second.java 3", "GO {d}/First.java -1"}) {
        SCOPED_TRACE(line);
        app_->CloseAllDocuments(FALSE);
        dt::PumpUntilIdle();
        seen.clear();
        OpenOutputLocation(Line(line), script);
        EXPECT_FALSE(seen.empty()) << "the file did not open";
        for (int flag : seen) EXPECT_EQ(flag, 0);
        EXPECT_EQ(g_bReportParseErrors, 1) << "reporting is on again afterwards";
    }
    SetDocumentEventFolderLookup(nullptr);
}
