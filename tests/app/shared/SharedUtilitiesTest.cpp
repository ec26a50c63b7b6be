/*
 * Checks shared helpers for text and files: wildcard matching, list splitting, `$(name)`
 * expansion, system error texts, cutting text at tab stops and appending to a log. Several tests
 * walk a table of inputs and convert strings to UTF-8 for comparison and for failure messages.
 * Tool parameters, the message box handler and the log path outlive a single call, so the tests
 * that set them also reset them. The log test writes inside the directory tree provided by
 * TempTree.
 */
#include "app/shell/AppFolders.h"
#include "app/shared/AppServices.h"
#include "app/shared/SharedUtilities.h"
#include "platform/base/codepage.h"
#include "platform/base/collections.h"
#include "tests/platform/base/TempTree.h"

#include <string>
#include <thread>
#include <vector>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

std::vector<std::string> Items(const CStringList& list)
{
    std::vector<std::string> out;
    // GetNext returns the current item and moves `p` on, leaving it null after the last one, so
    // the loop needs no step of its own.
    for (POSITION p = list.GetHeadPosition(); p;) out.push_back(U8(list.GetNext(p)));
    return out;
}

// Each pair is matched twice, since the last argument decides whether case counts. The "abab" case
// shows why a star must be able to take more: `*ab` first fits the leading "ab", but text is left
// over, so the star has to grow by two characters.
TEST(MatchWildcard, GlobWithCaseFlag)
{
    struct Case {
        LPCTSTR name, pattern;
        bool noCase, withCase;
    } cases[] = {
        {u"Main.JAVA", u"*.java", true, false}, // the flag holds after '*' too
        {u"Main.java", u"M?in.*", true, true},
        {u"abab", u"*ab", true, true},          // needs backtracking
        {u"xab", u"*ab", true, true},
        {u"abcabd", u"*ab?", true, true},
        {u"aXbXc", u"a*b*c", true, true},
        {u"aXbX", u"a*b*c", false, false},
        {u"ABC", u"abc", true, false},
        {u"abc", u"abc*", true, true},
        {u"abc", u"abc**", true, true},
        {u"abc", u"ab", false, false},
        {u"ab", u"abc", false, false},
        {u"", u"*", true, true},
        {u"", u"", true, true},
        {u"a", u"", false, false},
        {u"a", u"?", true, true},
        {u"", u"?", false, false},
        {u"mississippi", u"*sip*", true, true},
        {u"mississippi", u"m*iss*ppi", true, true},
        {u"\u00c9t\u00e9.txt", u"\u00e9t\u00c9.*", true, false}, // beyond ASCII
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MatchWildcard(c.name, c.pattern, false), c.noCase) << U8(c.name) << " ~ " << U8(c.pattern);
        EXPECT_EQ(MatchWildcard(c.name, c.pattern, true), c.withCase) << U8(c.name) << " ~ " << U8(c.pattern);
    }
    // A null name matches nothing, not even `*`, whereas the empty name does match `*`.
    EXPECT_FALSE(MatchWildcard(nullptr, u"*", false));
    // A long run of stars and near-misses finishes quickly.
    const std::u16string name(5000, u'a');
    // The final b never occurs in the 5000 letters, so a matcher that retried every position for
    // each of the seven stars would take far too long to fail.
    EXPECT_FALSE(MatchWildcard(name.c_str(), u"*a*a*a*a*a*a*b", false));
}

TEST(Lists, SplittingAndParsing)
{
    // Empty pieces are kept: "a;;b;" gives four, the last one empty, and an empty text still gives
    // one empty piece.
    struct Split {
        LPCTSTR text;
        std::vector<std::string> pieces;
    } splits[] = {
        {u"a;;b;", {"a", "", "b", ""}},
        {u"one", {"one"}},
        {u"", {""}},
    };
    for (const auto& s : splits) {
        CStringList list;
        // The item already in the list must survive, because SplitToStringList appends.
        // ParseListToStrings, tested below, replaces the contents instead.
        list.AddTail(u"kept");
        SplitToStringList(s.text, u';', list);
        std::vector<std::string> expected {"kept"};
        expected.insert(expected.end(), s.pieces.begin(), s.pieces.end());
        EXPECT_EQ(Items(list), expected) << U8(s.text);
    }

    // A dot starts a new extension pattern, so ".c.h" becomes "*.c" and "*.h", while a word
    // without a leading dot stays as it is. Empty entries and stray dots vanish, which leaves
    // "..x.;;" with just "*.x".
    struct Parse {
        LPCTSTR text;
        std::vector<std::string> items;
    } parses[] = {
        {u"java;.c.h;;txt", {"java", "*.c", "*.h", "txt"}},
        {u".java.jav", {"*.java", "*.jav"}},
        {u"..x.;;", {"*.x"}},
        {u"", {}},
    };
    for (const auto& p : parses) {
        CStringList list;
        list.AddTail(u"old");
        ParseListToStrings(list, p.text);
        EXPECT_EQ(Items(list), p.items) << U8(p.text);
    }

    LPCTSTR text = u"a,bc,,d";
    CList<LPCTSTR, LPCTSTR> pieces;
    SplitAtCommas(text, pieces);
    std::vector<LPCTSTR> starts;
    for (POSITION p = pieces.GetHeadPosition(); p;) starts.push_back(pieces.GetNext(p));
    // The pieces are pointers into the original text and not copies, so addresses are compared and
    // the text must outlive the list. Offset 5 is the second of the two adjacent commas, where the
    // empty piece starts.
    EXPECT_EQ(starts, (std::vector<LPCTSTR>{text, text + 2, text + 5, text + 6}));
}

TEST(Parameters, EvaluateParameterString)
{
    SetToolParameter(u"Source Path", u"/p/src");
    SetToolParameter(u"name", u"A");
    std::vector<std::string> boxes;
    // Replaces the message box with a recorder. It captures `boxes` by reference, so it has to be
    // removed before this test returns.
    AppServices::SetMessageBoxHandler([&](const CString& text, UINT type) {
        boxes.push_back(U8(text));
        // The mask leaves just the button style, so an icon flag in `type` does not matter.
        EXPECT_EQ(type & MB_TYPEMASK, MB_OK);
        return IDOK;
    });
    struct Case {
        LPCTSTR text;
        bool ok;
        const char* result;
    } cases[] = {
        {u"$(Source Path)\\x", true, "/p/src\\x"},
        {u"$(SOURCE PATH)/$(name).java", true, "/p/src/A.java"},
        {u"$(missing)/$(name)", false, "$(missing)/A"}, // unknown names stay as written
        {u"no parameters", true, "no parameters"},
        {u"$(name", false, "$(name"},
        {u"$()", false, "$()"},
        {u"", true, ""},
    };
    for (const auto& c : cases) {
        CString out;
        EXPECT_EQ(EvaluateParameterString(out, c.text), c.ok) << U8(c.text);
        EXPECT_EQ(U8(out), c.result) << U8(c.text);
    }
    // Of all the cases only the unclosed "$(name" shows a box; unknown and empty names fail
    // through the return value alone.
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Closing ')' not found while trying to evaluate parameter string \"$(name\""}));
    // Removal ignores case like the lookup does, so the parameter set as "Source Path" is gone
    // afterwards.
    RemoveToolParameter(u"SOURCE path");
    CString out;
    EXPECT_FALSE(EvaluateParameterString(out, u"$(source path)"));
    RemoveToolParameter(u"name");
    AppServices::SetMessageBoxHandler({});
}

TEST(SystemErrorText, KnownAndUnknownCodes)
{
    CString text;
    EXPECT_TRUE(GetSystemErrorText(ERROR_FILE_NOT_FOUND, text));
    EXPECT_FALSE(text.IsEmpty());
    EXPECT_FALSE(GetSystemErrorText(0x7FFFFFF0, text));
}

TEST(ChunkToTabStop, StopsAtATabStopAfter256)
{
    const std::u16string shortText(100, u'x');
    // Text shorter than 256 characters is taken whole, whatever the tab stops.
    EXPECT_EQ(ChunkToTabStop(4, shortText.c_str()), 100);
    const std::u16string plain(600, u'x');
    EXPECT_EQ(ChunkToTabStop(4, plain.c_str()), 256);
    // Column 256 is no multiple of 5, so the chunk runs on to 260, which is 52 * 5.
    EXPECT_EQ(ChunkToTabStop(5, plain.c_str()), 260);
    std::u16string tabbed = u"\tab" + std::u16string(300, u'x'); // column 8 + 2 + ...
    // The tab alone reaches column 8, so 257 characters end at 8 + 256 = 264, which is 33 * 8.
    // Column 256 is a stop too, but it is reached after 249 characters, and the minimum of 256
    // counts characters, not columns.
    EXPECT_EQ(ChunkToTabStop(8, tabbed.c_str()), 257);            // column 264 after 257 characters
    EXPECT_EQ(ChunkToTabStop(0, plain.c_str()), 256) << "no tab width: every column is a stop";
    EXPECT_EQ(ChunkToTabStop(4, nullptr), 0);
}

class LogFileTest : public TempTree {
protected:
    // Runs even when an ASSERT ended the test early, so no later test goes on logging to a path in
    // this tree.
    void TearDown() override
    {
        g_logPath.Empty();
        TempTree::TearDown();
    }
};

TEST_F(LogFileTest, AppendsInTheLocaleCodePage)
{
    // The expected bytes below are UTF-8, so under another code page the comparisons would mean
    // nothing.
    ASSERT_EQ(GetACP(), CP_UTF8) << "tests run under a UTF-8 locale";
    g_logPath = P("log.txt").c_str();
    AppendToLogFile(u"Start \u00e9\u4e2d\r\n");
    AppendToLogFile(u"second\r\n");
    // A high surrogate without its partner has no UTF-8 form and is written as U+FFFD, the bytes
    // EF BF BD.
    const char16_t lone[] = {u'x', 0xD800, u'\n', 0};
    AppendToLogFile(lone);
    const std::string first = Read("log.txt");
    EXPECT_EQ(first, "Start \xc3\xa9\xe4\xb8\xad\r\nsecond\r\nx\xef\xbf\xbd\n");

    // Writers on several threads each land whole at the end.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i) AppendToLogFile(u"line\n");
        });
    for (auto& t : threads) t.join();
    const std::string log = Read("log.txt");
    // The first three entries take 13 + 8 + 5 = 26 bytes; four threads then add 50 lines each, 5
    // bytes per line, for 1026 in all.
    EXPECT_EQ(log.size(), 26u + 200 * 5);
    // Interleaved writes could leave the size right but the lines mixed, which this looks for.
    EXPECT_EQ(log.find("lline"), std::string::npos);

    // The parent folder does not exist: the text is dropped without an exception, and the folder
    // is not created.
    g_logPath = P("missing/log.txt").c_str();
    AppendToLogFile(u"dropped");
    EXPECT_FALSE(Exists("missing"));
    g_logPath.Empty();
    AppendToLogFile(u"nowhere");
}

} // namespace
