// Matching of group delimiters in the source editor view: the forward scan
// over strings, comments, regular-expression literals and divisions, the
// backward scan that trusts the colour ranges, the two-position contract,
// the balance count, the expression walk that never reads outside its line,
// and the Go to / Select to Delimiter commands.
#include "tests/editor/view/SourceEditFixture.h"
#include "tests/languages/TagFixture.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/LanguageEditViews.h"
#include "framework/FrameworkMessageIds.h"

#include "app/shared/MainWndMessaging.h"
#include "platform/mfc/CCmdUI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Pos(TextPosition p) { return std::to_string(p.line) + ":" + std::to_string(p.character); }

// Stands in for the main window: keeps the status texts it is sent.
class CStatusRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_SET_STATUS_TEXT) {
            texts.push_back(lParam ? CString(reinterpret_cast<LPCTSTR>(lParam)) : CString());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<CString> texts;
};

class DelimiterMatchTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        EnsureBuiltinSyntaxColors();
        recorder_.CreateEx(0, AfxRegisterWndClass(0), u"main", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0);
        g_pMainFrame = &recorder_;
    }
    void TearDown() override
    {
        CloseFrame();
        g_pMainFrame = nullptr;
        recorder_.DestroyWindow();
        SourceEditFixture::TearDown();
    }
    // The partner of the delimiter at (line, character) by the two-position
    // contract: "open->L:C" with the second position for an opening
    // delimiter, "close->L:C" with the first for a closing one, "none".
    std::string Partner(int line, int character)
    {
        const CLineData* l = doc_->GetLine(line);
        const TCHAR ch = l && character < l->m_nLength ? l->m_pText[character] : 0;
        TextPosition first{line, character}, second{line, character};
        if (!view_->FindMatchingDelimiter(ch, &first, &second, 1)) return "none";
        if (first.line == line && first.character == character) return "open->" + Pos(second);
        EXPECT_EQ(Pos(second), Pos(TextPosition{line, character})) << "a closing delimiter keeps the second position";
        return "close->" + Pos(first);
    }
    bool Enabled(UINT id)
    {
        CTestCmdUI state;
        state.m_nID = id;
        view_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.m_bEnabled;
    }
    std::string Selection() const
    {
        return Pos(view_->GetSelectionStart()) + "-" + Pos(view_->GetSelectionEnd());
    }

    CStatusRecorder recorder_;
};

TEST_F(DelimiterMatchTest, TheForwardMatchPassesOverStringsCommentsAndLiteralsButNotDivisions)
{
    struct Case {
        const char* what;
        const char* text;
        int line, character; // the opening delimiter
        const char* expected;
    } const cases[] = {
        {"double-quoted string", "{ s = \"}\"; }", 0, 0, "open->0:12"},
        {"single-quoted character", "{ c = '}'; }", 0, 0, "open->0:12"},
        {"escaped quote inside a string", "{ s = \"\\\"}\"; }", 0, 0, "open->0:14"},
        {"doubled escape ends the string", "{ s = \"\\\\\"; }", 0, 0, "open->0:13"},
        {"block comment over two lines", "{ /* }\n } */ }", 0, 0, "open->1:7"},
        {"end-of-line comment", "{ // }\n}", 0, 0, "open->1:1"},
        {"literal after '='", "{ r = /}/; }", 0, 0, "open->0:12"},
        {"literal after '(' with an escaped slash", "{ t = f(/\\/}/); }", 0, 0, "open->0:17"},
        {"brace after a division", "{ x = a / 2; }\n}", 0, 0, "open->0:14"},
        {"division then a literal-looking pair", "{ x = a / b / c; }\n}", 0, 0, "open->0:18"},
        {"nested braces", "{ { } }", 0, 0, "open->0:7"},
        {"built-in parentheses", "f(a, (b), c)", 0, 1, "open->0:12"},
        {"across blank lines", "{\n\n   }", 0, 0, "open->2:4"},
        {"unmatched: only a quoted brace", "{ \"}\"", 0, 0, "none"},
        {"not a delimiter", "a { }", 0, 0, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(ShowFile("f.txt", c.text, RUNTIME_CLASS(CSourceEdit)), nullptr);
        EXPECT_EQ(Partner(c.line, c.character), c.expected);
        CloseFrame();
    }
}

TEST_F(DelimiterMatchTest, TheBackwardMatchSkipsOnlyWhatTheColoursMarkAsStringOrComment)
{
    const char text[] = "class A {\n"
                        "    String s = \"{\";\n"
                        "    // {\n"
                        "    /* { */ int x;\n"
                        "}\n";
    struct Case {
        const char* what;
        CRuntimeClass* viewClass;
        const char* name;
        const char* expected;
    } const cases[] = {
        // The Java tags colour the string and both comments.
        {"coloured", RUNTIME_CLASS(CJavaSourceEdit), "A.java", "close->0:8"},
        // Plain text: every brace counts, the nearest one matches.
        {"plain", RUNTIME_CLASS(CSourceEdit), "A.txt", "close->3:7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(ShowFile(c.name, text, c.viewClass), nullptr);
        EXPECT_EQ(Partner(4, 0), c.expected);
        // The forward match reads the text itself, coloured or not.
        EXPECT_EQ(Partner(0, 8), "open->4:1");
        CloseFrame();
    }
}

TEST_F(DelimiterMatchTest, TheSetsPairByPlaceAndOnlyTheLanguagesOwnDelimitersCount)
{
    ASSERT_NE(ShowFile("v.txt", "a [ ( ] )\nb { x ]\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    // The built-in brackets pair, but do not make a character a delimiter.
    EXPECT_TRUE(view_->IsDelimiter(u'{'));
    EXPECT_FALSE(view_->IsDelimiter(u'('));
    EXPECT_FALSE(view_->IsDelimiter(0));
    EXPECT_EQ(Partner(0, 2), "open->0:7");
    EXPECT_EQ(Partner(0, 4), "open->0:9");
    // A language whose own delimiters are "{[" and "}]": the pairs stay by place.
    view_->SetLanguageDelimiters(u"{[", u"}]");
    EXPECT_TRUE(view_->IsDelimiter(u']'));
    EXPECT_EQ(Partner(1, 6), "none");
    // Without end delimiters nothing matches at all.
    view_->SetLanguageDelimiters(u"{", u"");
    EXPECT_EQ(Partner(0, 4), "none");
}

TEST_F(DelimiterMatchTest, TheBalanceCountsDelimitersOutsideStringsAndComments)
{
    ASSERT_NE(ShowFile("b.txt",
                       "if (a) {\n"
                       "  s = \"{{\"; /* { */\n"
                       "  t = '}'; // }\n"
                       "  /* {\n"
                       "  } */ {\n"
                       "}}\n",
                       RUNTIME_CLASS(CSourceEdit)),
              nullptr);
    struct Case {
        int first, end, start, expected;
    } const cases[] = {
        {0, 1, 0, 1},  // "(" and "{" open, ")" closes: 0 + 2 - 1
        {1, 3, 0, 0},  // everything in strings and comments
        {3, 5, 0, 1},  // the block comment carries over; one "{" after it
        {0, 6, 5, 5},  // the whole text balances
        {5, 6, 0, -2}, // two closing braces
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.end));
        EXPECT_EQ(view_->CountDelimiterBalance(u"({", u")}", c.first, c.end, c.start), c.expected);
    }
}

TEST_F(DelimiterMatchTest, NearestAndPlainBackwardSearches)
{
    ASSERT_NE(ShowFile("n.txt",
                       "x = [1, \"(\", 2];\n"
                       "if (y) // {\n"
                       "<!-- <!-- a --> -->\n",
                       RUNTIME_CLASS(CSourceEdit)),
              nullptr);
    TextPosition at{-1, -1};
    // From the end of line 1: the comment is cut away by the forward pass; ')' of "(y)" is nearest.
    EXPECT_EQ(view_->FindNearestDelimiterBackward(u"([", u")]", &at, TextPosition{1, 11}), u')');
    EXPECT_EQ(Pos(at), "1:5");
    // From inside line 0 before the "]": the quoted "(" is passed at face value.
    EXPECT_EQ(view_->FindNearestDelimiterBackward(u"(", u")", &at, TextPosition{0, 14}), 0);
    EXPECT_EQ(view_->FindNearestDelimiterBackward(u"[", u"", &at, TextPosition{0, 14}), u'[');
    EXPECT_EQ(Pos(at), "0:4");
    // Whole texts over raw text: the inner pair nests.
    int depth = 1;
    EXPECT_TRUE(view_->FindMatchBackwardPlain(u"<!--", u"-->", &at, TextPosition{2, 16}, &depth));
    EXPECT_EQ(Pos(at), "2:0");
}

TEST_F(DelimiterMatchTest, SkipExpressionNeverReadsOutsideItsLine)
{
    ASSERT_NE(ShowFile("s.txt",
                       "a.b_c(1) + d\n"   // 0
                       "\n"               // 1
                       "arr[i]\n"         // 2
                       "m[1][2] x\n"      // 3
                       "q$r.s t\n"        // 4
                       "+ y\n"            // 5
                       "n[1]x[2]\n"       // 6
                       "w[k]",            // 7: the ']' ends the document
                       RUNTIME_CLASS(CSourceEdit)),
              nullptr);
    struct Case {
        int line, character;
        const char16_t* extra;
        bool ok;
        const char* out;
    } const cases[] = {
        {0, 0, u"", true, "0:8"},    // identifier chain, then a group: just after ')'
        {0, 9, u"", true, "0:8"},    // '+' stops at once: the character before the start
        {1, 0, u"", true, "1:0"},    // an empty line has nothing to read
        {2, 0, u"", true, "2:6"},    // "arr[i]": the ']' is the line's last character
        {3, 0, u"", true, "3:4"},    // "m[1][2]": the second character after ']' decides, here '2'
        {6, 0, u"", true, "6:0"},    // "n[1]x[": a '[' there ends the walk at the last character passed
        {4, 0, u"$", true, "4:4"},   // the extra characters are passed over
        {4, 0, u"", true, "4:0"},    // without them '$' stops the walk
        {5, 0, u"", true, "5:0"},    // stop at column 0 stays at column 0
        {7, 1, u"", true, "7:4"},    // the last line's ']' at the very end
        {0, 400, u"", true, "0:11"}, // past the end: the last character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
        TextPosition from{c.line, c.character}, out{-1, -1};
        EXPECT_EQ(view_->SkipExpression(&from, &out, c.extra), c.ok);
        EXPECT_EQ(Pos(out), c.out);
    }
}

TEST_F(DelimiterMatchTest, GoToDelimiterSelectsThePartnerAndSelectToDelimiterTheSpan)
{
    ASSERT_NE(ShowFile("g.txt",
                       "void f() {\n"      // 0
                       "  if (a) { b(); }\n" // 1
                       "}\n"               // 2
                       "x { y\n",          // 3
                       RUNTIME_CLASS(CSourceEdit)),
              nullptr);
    struct Case {
        const char* what;
        UINT command;
        int line, from, to; // the selection before
        bool enabled;
        const char* selected;
    } const cases[] = {
        {"opening: the closing partner", 40161, 0, 9, 10, true, "2:0-2:1"},
        {"closing: the opening partner", 40161, 2, 0, 1, true, "0:9-0:10"},
        {"inner pair", 40161, 1, 16, 17, true, "1:9-1:10"},
        {"span from an opening one", 40160, 1, 9, 10, true, "1:9-1:17"},
        {"span from a closing one leaves it outside", 40160, 2, 0, 1, true, "0:9-2:0"},
        {"a parenthesis is not the language's", 40161, 1, 5, 6, false, "1:5-1:6"},
        {"an empty selection", 40161, 0, 9, 9, false, "0:9-0:9"},
        {"unmatched: the selection stays", 40161, 3, 2, 3, true, "3:2-3:3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view_->SetSelection({c.line, c.from}, {c.line, c.to});
        EXPECT_EQ(Enabled(c.command), c.enabled);
        recorder_.texts.clear();
        if (c.enabled) view_->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(Selection(), c.selected);
    }
    // Only Go to Delimiter tells the user it found nothing.
    view_->SetSelection({3, 2}, {3, 3});
    recorder_.texts.clear();
    view_->SendMessage(WM_COMMAND, 40161, 0);
    const CString notFound(u"Delimiter not found");
    EXPECT_EQ(std::count(recorder_.texts.begin(), recorder_.texts.end(), notFound), 1);
    recorder_.texts.clear();
    view_->SendMessage(WM_COMMAND, 40160, 0);
    EXPECT_EQ(std::count(recorder_.texts.begin(), recorder_.texts.end(), notFound), 0);
}

TEST_F(DelimiterMatchTest, ADoubleClickOnABraceSelectsTheWholeGroup)
{
    ASSERT_NE(ShowFile("d.txt", "if (a) {\n  b(c);\n}\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    struct Case {
        const char* what;
        int row, character; // the character double-clicked
        const char* selected;
    } const cases[] = {
        {"opening brace: through its partner", 0, 7, "0:7-2:1"},
        {"closing brace: from its partner, itself outside", 2, 0, "0:7-2:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view_->SetCaretLineChar(0, 0, false);
        CPoint at = view_->PositionToPoint({c.row, c.character});
        at.x += view_->GetCharWidth() / 2;
        at.y += view_->GetLineHeight() / 2;
        vesk::display::test::DoubleClick(view_->m_hWnd, {at.x, at.y});
        vesk::display::test::PumpUntilIdle();
        EXPECT_EQ(Selection(), c.selected);
    }
    // A parenthesis is not this language's delimiter: the word rule takes
    // the click, not the group up to its partner.
    CPoint at = view_->PositionToPoint({1, 3});
    vesk::display::test::DoubleClick(view_->m_hWnd, {at.x + 1, at.y + view_->GetLineHeight() / 2});
    vesk::display::test::PumpUntilIdle();
    EXPECT_NE(Selection(), "1:3-1:6");
}

TEST_F(DelimiterMatchTest, TheTagsBracketSearchesAreAnsweredByTheViewThatColoursTheDocument)
{
    ASSERT_NE(ShowFile("T.java",
                       "class A {\n"
                       "  /* { */ String s = \"(\";\n"
                       "  int x = f(a, g(b));\n"
                       "}\n",
                       RUNTIME_CLASS(CJavaSourceEdit)),
              nullptr);
    ITagView* host = view_->GetColoringTagView();
    ASSERT_NE(host, nullptr);
    TextPosition found{-1, -1};
    // The brace in the comment is passed: the colours say it is one.
    int counter = 1;
    EXPECT_TRUE(host->FindOpenBracket(u"{", u"}", &found, TextPosition{2, 0}, &counter));
    EXPECT_EQ(Pos(found), "0:8");
    // An opening bracket goes forward to just after its partner, over the
    // parenthesis in the string; a closing one back to its partner.
    EXPECT_TRUE(host->FindMatchingBracket(u'{', TextPosition{0, 8}, &found, TRUE));
    EXPECT_EQ(Pos(found), "3:1");
    EXPECT_TRUE(host->FindMatchingBracket(u')', TextPosition{2, 19}, &found, FALSE));
    EXPECT_EQ(Pos(found), "2:11");
    // A reference passes names and a bracketed group.
    EXPECT_TRUE(host->FindReferenceEnd(TextPosition{2, 10}, &found, u""));
    EXPECT_EQ(Pos(found), "2:20");
    EXPECT_TRUE(host->FindMatchingOpener(u"/*", u"*/", &found, TextPosition{1, 7}));
    EXPECT_EQ(Pos(found), "1:2");
}

TEST_F(DelimiterMatchTest, TheScriptsRequestNamesThePartnersLineCharacterAndEnd)
{
    ASSERT_NE(ShowFile("r.txt", "f(x) {\n  g();\n}\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    view_->SetCaretLineChar(0, 5, false);
    struct Case {
        const char* what;
        int line, character;
        const char16_t* delimiter;
        LRESULT result;
        const char* answer; // line:character-end
    } const cases[] = {
        {"opening in the text: the partner itself", 0, 5, u"", 1, "2:0-1"},
        {"closing in the text", 2, 0, u"", 1, "0:5-6"},
        {"a position and a text together", 0, 5, u"{", 0, "0:5-0"},
        {"the text at the caret: just after the partner", 9, 0, u"{", 1, "2:1-2"},
        {"neither", 9, 0, u"", 0, "9:0-0"},
        {"no delimiter there", 1, 2, u"", 0, "1:2-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DelimiterMatchRequest request;
        request.line = c.line;
        request.character = c.character;
        request.delimiter = c.delimiter;
        EXPECT_EQ(view_->SendMessage(UM_EDITOR_FIND_MATCHING_DELIMITER, 0, reinterpret_cast<LPARAM>(&request)),
                  c.result);
        EXPECT_EQ(std::to_string(request.line) + ":" + std::to_string(request.character) + "-" +
                      std::to_string(request.endChar),
                  c.answer);
    }
}

TEST_F(DelimiterMatchTest, AMatchInsideAFoldedBlockUnfoldsIt)
{
    ASSERT_NE(ShowFile("fold.txt", "{\n  a\n  b }\nc\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    doc_->m_lines.DemoteLines(0, 2);
    view_->FoldLine(0, true);
    ASSERT_LT(view_->FindRow(2), 0);
    view_->SetSelection({0, 0}, {0, 1});
    view_->SendMessage(WM_COMMAND, 40161, 0);
    EXPECT_GE(view_->FindRow(2), 0);
    EXPECT_EQ(Pos(view_->GetSelectionStartLine()) + "-" + Pos(view_->GetSelectionEndLine()), "2:4-2:5");
}

} // namespace
