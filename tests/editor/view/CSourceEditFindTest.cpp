// Find and replace of the editor view, driven through the shared dialog with
// real keys: Find Next wrapping once, Replace Next selecting before it
// replaces, Replace All ending when the replacement holds the find text,
// Replace All in a selection as one undo step, Tools/Stop in the middle of a
// Replace All, patterns that do not compile, and the plain search rules.
#include "tests/editor/view/SourceEditFixture.h"
#include "tests/app/TestMainFrame.h"

#include "app/shared/EventScripts.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/commands/CSourceEditCommand.h"
#include "editor/dialogs/CEditorsFindReplaceDialog.h"
#include "editor/search/CRegexInfo.h"
#include "editor/seams/MainWindowMessages.h"
#include "editor/view/EditorViewClasses.h"
#include "platform/com/objbase.h"
#include "platform/mfc/afxres.h"
#include "scripting/HostScriptData.h"
#include "scriptobjects/data/CXFindParameters.h"
#include "scripting/CRecordMacro.h"

#include <filesystem>

namespace dt = vesk::display::test;

namespace {

// The notices of the alert dialog, answered with OK as they come up.
std::vector<std::string>* g_notices = nullptr;

void CALLBACK CloseNotices(HWND, UINT, UINT_PTR, DWORD)
{
    HWND active = ::GetActiveWindow();
    if (!active) return;
    char16_t title[32] = {};
    ::GetWindowText(active, title, 32);
    if (std::u16string(title) != u"Notice") return;
    char16_t text[256] = {};
    ::GetDlgItemText(active, 1105, text, 256);
    if (g_notices) g_notices->push_back(vesk::Utf16ToUtf8(text));
    ::PostMessage(active, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

class FindTest : public SourceEditFixture {
protected:
    void SetUp() override
    {
        SourceEditFixture::SetUp();
        g_notices = &notices;
        timer = ::SetTimer(nullptr, 0, 10, CloseNotices);
        CXFindParameters* s = GetFindParameters();
        s->findWhat = u"";
        s->replaceWith = u"";
        s->replaceValue = u"";
        s->caseSensitive = s->wholeWord = s->regularExpression = s->smartReplace = false;
        s->searchDown = true;
        s->DropRegex();
        main.handler = [this](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            // As the main window does: the find dialog's notice goes on to the find target.
            if (msg == CSourceEdit::s_findReplaceMessage) {
                result = view_ ? view_->SendMessage(msg, wParam, lParam) : 0;
                return true;
            }
            if (msg == UM_GET_FIND_TARGET) {
                result = noTarget ? 0 : reinterpret_cast<LRESULT>(static_cast<CWnd*>(view_));
                return true;
            }
            if (msg == UM_SET_CARET_POSITION_TEXT) {
                caretPane = "Ln " + std::to_string(lParam) + ", Col " + std::to_string(wParam);
                result = 0;
                return true;
            }
            if (msg == UM_ACTIVATE_EDITOR) {
                activated.push_back(lParam);
                result = 0;
                return true;
            }
            if (msg == UM_RUN_IDLE_UPDATE) {
                ++pumps;
                if (view_) caretAtPump.push_back(view_->GetCaretShowCount());
                if (stopAtPump && pumps == stopAtPump) StopNewestCommand();  // Tools/Stop
                if (closeAtPump && pumps == closeAtPump) frame_->DestroyWindow();
                result = 0;
                return true;
            }
            return false;
        };
    }
    void TearDown() override
    {
        if (CEditorsFindReplaceDialog* d = GetFindParameters()->dialog) d->DestroyWindow();
        dt::PumpUntilIdle();
        ::KillTimer(nullptr, timer);
        g_notices = nullptr;
        main.handler = nullptr;
        SourceEditFixture::TearDown();
    }

    CSourceEdit* Show(const std::string& text)
    {
        return ShowFile("find.txt", text, RUNTIME_CLASS(CSourceEdit));
    }
    CEditorsFindReplaceDialog* Open(UINT command)
    {
        view_->SendMessage(WM_COMMAND, command, 0);
        Pump();
        return GetFindParameters()->dialog;
    }
    // The program's loop: keys for the modeless dialog go through the dialog manager.
    void Pump()
    {
        MSG msg;
        for (int quiet = 0; quiet < 3;) {
            if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
                ++quiet;
                dt::PumpUntilIdle();
                continue;
            }
            quiet = 0;
            CEditorsFindReplaceDialog* d = GetFindParameters()->dialog;
            if (d && ::IsWindow(d->m_hWnd) && ::IsDialogMessage(d->m_hWnd, &msg)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    void TypeFind(CEditorsFindReplaceDialog* d, const std::u16string& text)
    {
        ::SetFocus(::GetDlgItem(d->m_hWnd, FR_FIND_TEXT));
        ::SendDlgItemMessage(d->m_hWnd, FR_FIND_TEXT, EM_SETSEL, 0, -1);
        dt::Type(text);
        Pump();
    }
    void TypeReplace(CEditorsFindReplaceDialog* d, const std::u16string& text)
    {
        ::SetFocus(::GetDlgItem(d->m_hWnd, FR_REPLACE_TEXT));
        ::SendDlgItemMessage(d->m_hWnd, FR_REPLACE_TEXT, EM_SETSEL, 0, -1);
        dt::Type(text);
        Pump();
    }
    // A button of the dialog pressed with the space bar.
    void Press(CEditorsFindReplaceDialog* d, int id)
    {
        ::SetFocus(::GetDlgItem(d->m_hWnd, id));
        dt::Press(VK_SPACE);
        Pump();
    }
    TextRange Selection() const { return {view_->GetSelectionStartLine(), view_->GetSelectionEndLine()}; }
    static std::string Range(const TextRange& r)
    {
        return std::to_string(r.start.line) + ":" + std::to_string(r.start.character) + "-" +
               std::to_string(r.end.line) + ":" + std::to_string(r.end.character);
    }

    TestMainFrame main;
    std::vector<std::string> notices;
    UINT_PTR timer = 0;
    int pumps = 0;
    int stopAtPump = 0;
    int closeAtPump = 0;
    std::vector<int> caretAtPump; // the view's caret show count at each pump
    bool noTarget = false;
    std::string caretPane;
    std::vector<LPARAM> activated;
    bool Enabled(UINT id)
    {
        CTestCmdUI state;
        state.m_nID = id;
        view_->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state.m_bEnabled;
    }
};

TEST_F(FindTest, FindNextThroughTheDialogWrapsOnceAndKeepsTheDialogsFocusInTheField)
{
    ASSERT_TRUE(Show("cat and dog\nno match\nbobcat cat"));
    CEditorsFindReplaceDialog* d = Open(ID_EDIT_FIND);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsFindOnly());
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(d->m_hWnd, FR_FIND_TEXT));
    TypeFind(d, u"cat");
    std::vector<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        dt::Press(VK_RETURN);
        Pump();
        seen.push_back(Range(Selection()));
    }
    // Forward through all three (the one inside "bobcat" too), then round to the first once.
    EXPECT_EQ(seen, (std::vector<std::string>{"0:0-0:3", "2:3-2:6", "2:7-2:10", "0:0-0:3"}));
    EXPECT_EQ(caretPane, "Ln 1, Col 1");
    dt::Press(VK_RETURN);
    Pump();
    EXPECT_EQ(caretPane, "Ln 3, Col 4") << "the status bar follows the match while the dialog has the keyboard";
    EXPECT_TRUE(notices.empty()) << "a wrap that finds something is no failure";
    EXPECT_EQ(GetFindParameters()->findWhat, CString(u"cat"));

    // Whole word now: "bobcat" no longer counts; Up searches backwards.
    ::CheckDlgButton(d->m_hWnd, FR_WHOLE_WORD, BST_CHECKED);
    ::CheckRadioButton(d->m_hWnd, FR_UP, FR_DOWN_BUTTON, FR_UP);
    ::SetFocus(::GetDlgItem(d->m_hWnd, FR_FIND_TEXT));
    dt::Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Range(Selection()), "0:0-0:3") << "up from the second match, whole words only";
    {
        const std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(dt::SaveWindowPng(d->m_hWnd, (dir / "editor_find_dialog.png").string()));
    }

    // Not there at all: the notice, and the selection stays.
    TypeFind(d, u"zebra");
    dt::Press(VK_RETURN);
    Pump();
    EXPECT_EQ(notices, (std::vector<std::string>{"Item 'zebra' not found"}));
    EXPECT_EQ(Range(Selection()), "0:0-0:0") << "the search up started from the collapsed selection";
}

TEST_F(FindTest, TheDialogGoesOnWorkingWhenTheViewThatOwnedItIsGone)
{
    ASSERT_TRUE(Show("a cat and a cat"));
    CEditorsFindReplaceDialog* d = Open(ID_EDIT_FIND);
    ASSERT_NE(d, nullptr);
    // The view that opened the dialog last closed with its document window;
    // the main window, and the dialog it owns, stay.
    HWND gone = ::CreateWindow(u"Static", u"", WS_CHILD, 0, 0, 10, 10, frame_->m_hWnd, nullptr, nullptr, nullptr);
    d->m_fr.hwndOwner = gone;
    ::DestroyWindow(gone);
    TypeFind(d, u"cat");
    dt::Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Range(Selection()), "0:2-0:5");
    dt::Press(VK_RETURN);
    Pump();
    EXPECT_EQ(Range(Selection()), "0:12-0:15");
}

TEST_F(FindTest, F3AndShiftF3FollowTheSettingsAndASingleSelectedMatchIsFoundAgain)
{
    ASSERT_TRUE(Show("One one ONE\nalone"));
    CXFindParameters* s = GetFindParameters();
    s->SetFindWhat(u"one");
    struct Case {
        const char* what;
        bool matchCase, wholeWord, forward;
        std::vector<std::string> expected;
    } cases[] = {
        {"without case", false, false, true, {"0:0-0:3", "0:4-0:7", "0:8-0:11", "1:2-1:5", "0:0-0:3"}},
        {"with case", true, false, true, {"0:4-0:7", "1:2-1:5", "0:4-0:7"}},
        {"whole words", false, true, true, {"0:0-0:3", "0:4-0:7", "0:8-0:11", "0:0-0:3"}},
        {"backwards", false, false, false, {"1:2-1:5", "0:8-0:11", "0:4-0:7", "0:0-0:3", "1:2-1:5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->caseSensitive = c.matchCase;
        s->wholeWord = c.wholeWord;
        view_->SetSelection({0, 0}, {0, 0});
        std::vector<std::string> seen;
        for (size_t i = 0; i < c.expected.size(); ++i) {
            view_->SendMessage(WM_COMMAND, c.forward ? 40066 : 40067, 0);
            seen.push_back(Range(Selection()));
        }
        EXPECT_EQ(seen, c.expected);
    }
    EXPECT_TRUE(notices.empty());

    // The only occurrence, already selected: passed the end, selected again.
    s->SetFindWhat(u"alone");
    s->caseSensitive = s->wholeWord = false;
    view_->SetSelection({1, 0}, {1, 5});
    view_->SendMessage(WM_COMMAND, 40066, 0);
    EXPECT_EQ(Range(Selection()), "1:0-1:5");
    EXPECT_TRUE(notices.empty());

    // No find text and a selection in one line: an empty match at its end.
    s->findWhat = u"";
    view_->SetSelection({0, 4}, {0, 7});
    view_->SendMessage(WM_COMMAND, 40066, 0);
    EXPECT_EQ(Range(Selection()), "0:7-0:7");
    EXPECT_TRUE(notices.empty());
}

TEST_F(FindTest, CommandsAreEnabledByTheSettingsAndTheDocumentAndTheButtonsBringTheirViewUp)
{
    ASSERT_TRUE(Show("one two\nthree"));
    CXFindParameters* s = GetFindParameters();
    struct Case {
        const char* what;
        const char16_t* findWhat;
        TextPosition from, to;
        bool readOnly;
        bool findNext, replace, replaceDialog;
    } cases[] = {
        {"nothing to find", u"", {0, 0}, {0, 0}, false, false, false, true},
        {"a word in one line selected", u"", {0, 0}, {0, 3}, false, true, false, true},
        {"a selection over lines", u"", {0, 4}, {1, 2}, false, false, false, true},
        {"a find text", u"two", {0, 0}, {0, 0}, false, true, true, true},
        {"read-only", u"two", {0, 0}, {0, 0}, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        s->findWhat = c.findWhat;
        doc_->SetEditable(!c.readOnly);
        view_->SetSelection(c.from, c.to);
        for (UINT id : {40066u, 40067u, 40380u, 40381u}) EXPECT_EQ(Enabled(id), c.findNext) << id;
        for (UINT id : {40215u, 40382u, 40216u}) EXPECT_EQ(Enabled(id), c.replace) << id;
        EXPECT_EQ(Enabled(ID_EDIT_REPLACE), c.replaceDialog);
        EXPECT_TRUE(Enabled(ID_EDIT_FIND));
    }
    doc_->SetEditable(TRUE);

    // The dialog's buttons bring their view up first when find targets another window.
    s->SetFindWhat(u"t");
    noTarget = true;
    struct Activation {
        UINT id;
        bool activates;
    } activations[] = {{40380, true}, {40381, true}, {40382, true}, {40066, false}, {40067, false}, {40215, false}};
    for (const Activation& a : activations) {
        SCOPED_TRACE(a.id);
        activated.clear();
        view_->SendMessage(WM_COMMAND, a.id, 0);
        EXPECT_EQ(activated, a.activates ? std::vector<LPARAM>{reinterpret_cast<LPARAM>(static_cast<CView*>(view_))}
                                         : std::vector<LPARAM>{});
    }
    noTarget = false;
    activated.clear();
    view_->SendMessage(WM_COMMAND, 40380, 0);
    EXPECT_TRUE(activated.empty()) << "the view that find targets is up already";
}

TEST_F(FindTest, ReplaceNextFirstSelectsThenReplacesAndSelectsTheNextMatch)
{
    ASSERT_TRUE(Show("xa ya\nza"));
    CEditorsFindReplaceDialog* d = Open(ID_EDIT_REPLACE);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsFindOnly());
    TypeFind(d, u"a");
    TypeReplace(d, u"bb");
    Press(d, FR_REPLACE_BUTTON);
    EXPECT_EQ(DocumentText(), "xa ya\nza") << "the first press only selects";
    EXPECT_EQ(Range(Selection()), "0:1-0:2");
    Press(d, FR_REPLACE_BUTTON);
    EXPECT_EQ(DocumentText(), "xbb ya\nza");
    EXPECT_EQ(Range(Selection()), "0:5-0:6") << "the next match is selected at once";
    Press(d, FR_REPLACE_BUTTON);
    Press(d, FR_REPLACE_BUTTON);
    EXPECT_EQ(DocumentText(), "xbb ybb\nzbb");
    // Each replacement is its own step.
    view_->OnEditUndo();
    EXPECT_EQ(DocumentText(), "xbb ybb\nza");
}

TEST_F(FindTest, ReplaceAllEndsWhenTheReplacementHoldsTheFindTextAndIsOneUndoStep)
{
    ASSERT_TRUE(Show("a b a\nba\n\na"));
    CEditorsFindReplaceDialog* d = Open(ID_EDIT_REPLACE);
    ASSERT_NE(d, nullptr);
    TypeFind(d, u"a");
    TypeReplace(d, u"aa");
    Press(d, FR_REPLACE_ALL);
    EXPECT_EQ(DocumentText(), "aa b aa\nbaa\n\naa");
    EXPECT_EQ(notices, (std::vector<std::string>{"4 items replaced"}));
    EXPECT_EQ(::GetActiveWindow(), d->m_hWnd) << "the notice gives the keyboard back to the dialog";
    ASSERT_NE(view_->GetUndoTop(), nullptr);
    EXPECT_EQ(CString(view_->GetUndoTop()->GetUndoText()), CString(u"&Undo Replace All"));
    EXPECT_TRUE(doc_->IsModified());
    view_->OnEditUndo();
    EXPECT_EQ(DocumentText(), "a b a\nba\n\na");

    // Nothing to replace from the dialog: the notice, and no undo step.
    notices.clear();
    TypeFind(d, u"q");
    CSourceEditCommand* top = view_->GetUndoTop();
    Press(d, FR_REPLACE_ALL);
    EXPECT_EQ(notices, (std::vector<std::string>{"No items replaced"}));
    EXPECT_EQ(view_->GetUndoTop(), top);
    // The command does nothing at all in the same case.
    notices.clear();
    d->SaveSearchOptions();
    view_->SendMessage(WM_COMMAND, 40216, 0);
    EXPECT_TRUE(notices.empty());
}

TEST_F(FindTest, ReplaceAllInASelectionTouchesOnlyMatchesInsideIt)
{
    ASSERT_TRUE(Show("cat cat cat\ncat cat"));
    // From inside the second "cat" to inside the last line's first one.
    view_->SetSelection({0, 5}, {1, 3});
    CEditorsFindReplaceDialog* d = Open(ID_EDIT_REPLACE);
    ASSERT_NE(d, nullptr);
    TypeFind(d, u"cat");
    TypeReplace(d, u"dog");
    Press(d, FR_REPLACE_ALL);
    EXPECT_EQ(DocumentText(), "cat cat dog\ndog cat");
    EXPECT_EQ(notices, (std::vector<std::string>{"2 items replaced"}));
    view_->OnEditUndo();
    EXPECT_EQ(DocumentText(), "cat cat cat\ncat cat") << "one undo step takes every replacement back";
}

TEST_F(FindTest, ToolsStopDuringReplaceAllKeepsWhatWasReplacedAndReportsItsCount)
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "x\n";
    ASSERT_TRUE(Show(text));
    CEditorsFindReplaceDialog* d = Open(ID_EDIT_REPLACE);
    ASSERT_NE(d, nullptr);
    TypeFind(d, u"x");
    TypeReplace(d, u"y");
    pumps = 0;
    // Two pumps per replacement: the stop comes after the fifth.
    stopAtPump = 10;
    Press(d, FR_REPLACE_ALL);
    const std::string after = DocumentText();
    const auto replaced = std::count(after.begin(), after.end(), 'y');
    EXPECT_EQ(replaced, 5);
    EXPECT_EQ(std::count(after.begin(), after.end(), 'x'), 35);
    EXPECT_EQ(notices, (std::vector<std::string>{"5 items replaced"}));
    EXPECT_EQ(GetStopCommandAt(0), nullptr) << "the stop entry is gone";
    EXPECT_TRUE(view_->IsReplaceAllPermitted()) << "the next Replace All may run";
    view_->OnEditUndo();
    EXPECT_EQ(DocumentText(), text.substr(0, text.size() - 1));
}

// The caret is hidden once for a whole Replace All rather than hidden and
// drawn again for every match, and is shown again when the run ends.
TEST_F(FindTest, ReplaceAllKeepsTheCaretHiddenUntilItEnds)
{
    ASSERT_TRUE(Show("x x\nx"));
    const int shownBefore = view_->GetCaretShowCount();
    ASSERT_GE(shownBefore, 0) << "the focused view shows its caret";
    CXFindParameters* s = GetFindParameters();
    s->SetFindWhat(u"x");
    s->SetReplaceWith(u"y");
    caretAtPump.clear();
    view_->SendMessage(WM_COMMAND, 40216, 0);
    EXPECT_EQ(DocumentText(), "y y\ny");
    ASSERT_FALSE(caretAtPump.empty());
    for (int count : caretAtPump) EXPECT_LT(count, 0);
    EXPECT_EQ(view_->GetCaretShowCount(), shownBefore);
}

TEST_F(FindTest, ClosingTheWindowDuringReplaceAllEndsItWithoutTouchingTheGoneView)
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "x\n";
    ASSERT_TRUE(Show(text));
    CXFindParameters* s = GetFindParameters();
    s->SetFindWhat(u"x");
    s->SetReplaceWith(u"y");
    // The window goes while the main window dispatches messages.
    pumps = 0;
    closeAtPump = 6;
    const HWND frame = frame_->m_hWnd;
    view_->SendMessage(WM_COMMAND, 40216, 0);
    EXPECT_FALSE(::IsWindow(frame));
    frame_ = nullptr;
    view_ = nullptr;
    EXPECT_EQ(GetStopCommandAt(0), nullptr) << "the stop entry went with the run";
    EXPECT_EQ(pumps, 6) << "nothing ran after the window went";
}

TEST_F(FindTest, APatternThatDoesNotCompileIsReportedAndSearchedAsPlainTextOnlyWhereThatIsTheRule)
{
    ASSERT_TRUE(Show("f(x) = (y"));
    CXFindParameters* s = GetFindParameters();
    s->SetRegularExpression(true);
    s->SetFindWhat(u"(");
    view_->SetSelection({0, 0}, {0, 0});
    view_->SendMessage(WM_COMMAND, 40066, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(SawBoxContaining(u"in regular expression: '('")) << vesk::Utf16ToUtf8(boxes[0].GetString());
    EXPECT_EQ(Range(Selection()), "0:0-0:0") << "Find Next ends without searching";

    // Replace All from the dialog searches the pattern as it stands.
    CEditorsFindReplaceDialog* d = Open(ID_EDIT_REPLACE);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(::IsDlgButtonChecked(d->m_hWnd, CEditorsFindReplaceDialog::IDC_REGEX), BST_CHECKED);
    TypeFind(d, u"(");
    TypeReplace(d, u"[");
    Press(d, FR_REPLACE_ALL);
    EXPECT_EQ(DocumentText(), "f[x) = [y");

    // A good expression with a back reference in the replacement.
    notices.clear();
    TypeFind(d, u"(\\w)\\)");
    TypeReplace(d, u"<$1>");
    Press(d, FR_REPLACE_ALL);
    EXPECT_EQ(DocumentText(), "f[<x> = [y");

    // Empty matches count for nothing: an expression that matches only the
    // empty text replaces nothing and comes to an end.
    notices.clear();
    TypeFind(d, u"z*");
    TypeReplace(d, u"-");
    Press(d, FR_REPLACE_ALL);
    EXPECT_EQ(DocumentText(), "f[<x> = [y");
    EXPECT_EQ(notices, (std::vector<std::string>{"No items replaced"}));
}

TEST_F(FindTest, TheDialogsOptionsBecomeTheSettingsAsTheRulesSay)
{
    ASSERT_TRUE(Show("text"));
    CXFindParameters* s = GetFindParameters();
    s->SetRegularExpression(true);
    s->SetFindWhat(u"t.x");
    s->smartReplace = true;
    CRegexInfo* first = s->GetRegex();
    ASSERT_NE(first, nullptr);
    CEditorsFindReplaceDialog* d = Open(ID_EDIT_FIND);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(::IsDlgButtonChecked(d->m_hWnd, CEditorsFindReplaceDialog::IDC_SMART_REPLACE), BST_UNCHECKED);
    d->SaveSearchOptions();
    EXPECT_TRUE(s->smartReplace) << "the find-only dialog leaves smart replace alone";
    EXPECT_EQ(s->GetRegex(), first) << "nothing changed: the expression is kept";
    ::CheckDlgButton(d->m_hWnd, FR_MATCH_CASE, BST_CHECKED);
    d->SaveSearchOptions();
    EXPECT_TRUE(s->caseSensitive);
    CRegexInfo* second = s->GetRegex();
    ASSERT_NE(second, nullptr);

    // Ctrl+H while the find dialog is open replaces it with the replace dialog.
    CEditorsFindReplaceDialog* r = Open(ID_EDIT_REPLACE);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->IsFindOnly());
    EXPECT_EQ(::IsDlgButtonChecked(r->m_hWnd, CEditorsFindReplaceDialog::IDC_SMART_REPLACE), BST_CHECKED);
    // Closing it leaves the settings without a dialog.
    dt::Press(VK_ESCAPE);
    Pump();
    EXPECT_EQ(s->dialog, nullptr);
}

// A document of a type whose event handlers lie in the test's folder.
class ReplaceScriptTest : public FindTest {
protected:
    void SetUp() override
    {
        FindTest::SetUp();
        CoInitialize(nullptr);
        std::filesystem::create_directories(folder / "handlers");
        SetDocumentEventFolderLookup([this](CDocument*, CString& path) {
            path = WidePath("handlers");
            return true;
        });
    }
    void TearDown() override
    {
        FindTest::TearDown();
        delete template_;
        ReleaseThreadScripts();
        SetDocumentEventFolderLookup({});
        CoUninitialize();
    }
    CSourceEdit* ShowTyped(const std::string& text)
    {
        template_ = new CEditorMultiDocTemplate(0, RUNTIME_CLASS(CSourceDoc), nullptr, RUNTIME_CLASS(CSourceEdit),
                                                u"Text", u"Text", u"Text", u".txt", TRUE, nullptr);
        CSourceEdit* view = Show(text);
        if (view) template_->AddDocument(doc_);
        return view;
    }
    CEditorMultiDocTemplate* template_ = nullptr;
};

TEST_F(ReplaceScriptTest, SmartReplaceLetsTheTypesReplaceScriptChooseEachReplacement)
{
    // The script sees the editor object, the found text and the replacement;
    // null keeps the replacement.
    WriteBytes(Path("handlers/onReplace.script"),
               "!!script\nfunction OnEvent(editor, found, replacement) {\n"
               "  if (found == 'Cat') return null;\n"
               "  return replacement + '-' + found.toUpperCase() + (typeof editor == 'object' ? '' : '!');\n"
               "}\n!!/script\n");
    ASSERT_TRUE(ShowTyped("cat Cat cAt"));
    CXFindParameters* s = GetFindParameters();
    s->SetFindWhat(u"cat");
    s->SetReplaceWith(u"dog");
    struct Case {
        bool smart;
        const char* expected;
    } cases[] = {{true, "dog-CAT dog dog-CAT"}, {false, "dog dog dog"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smart);
        view_->SetSelection({0, 0}, {0, 0});
        EXPECT_EQ(view_->ReplaceAll(s->findWhat, s->replaceValue, false, false, nullptr, c.smart), 3);
        EXPECT_EQ(DocumentText(), c.expected);
        view_->OnEditUndo();
    }
    // Replace Next runs it too.
    s->smartReplace = true;
    view_->SetSelection({0, 0}, {0, 0});
    view_->SendMessage(WM_COMMAND, 40215, 0);
    view_->SendMessage(WM_COMMAND, 40215, 0);
    EXPECT_EQ(DocumentText(), "dog-CAT Cat cAt");
    EXPECT_TRUE(boxes.empty()) << vesk::Utf16ToUtf8(boxes.empty() ? u"" : boxes[0].GetString());
}

TEST(FindParametersTest, ReplaceEscapesExpand)
{
    struct Case {
        const char16_t* typed;
        const char16_t* used;
    } cases[] = {
        {u"a\\nb", u"a\nb"}, {u"\\t", u"\t"}, {u"\\\\n", u"\\n"}, {u"\\{41}\\{3b1}", u"A\u03b1"},
        {u"\\{zz}", u"\\{zz}"}, {u"\\{41", u"\\{41"}, {u"end\\", u"end\\"}, {u"\\q", u"\\q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.typed));
        EXPECT_EQ(CXFindParameters::ExpandEscapes(c.typed), CString(c.used));
    }
}

} // namespace

// "Auto update Find What": a selection within one row made with keys or a
// double click becomes the find text; a selection over rows does not, nor
// anything while the preference is off.
TEST_F(FindTest, ASelectionWithinARowBecomesTheFindTextWhileThePreferenceIsOn)
{
    ASSERT_NE(Show("alpha beta gamma\nsecond line\n"), nullptr);
    CXFindParameters* s = GetFindParameters();
    const bool saved = g_bAutoUpdateFindWhat;
    g_bAutoUpdateFindWhat = true;
    view_->SetCaretLineChar(0, 6, true);
    ASSERT_TRUE(view_->HandleKey(VK_RIGHT, true, true)); // Ctrl+Shift+Right: "beta "
    EXPECT_EQ(s->findWhat.Trim(), CString(u"beta"));
    // A double click on a word.
    const CPoint at = view_->PositionToPoint({1, 2});
    dt::DoubleClick(view_->m_hWnd, {at.x + 1, at.y + view_->GetLineHeight() / 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(s->findWhat, CString(u"second"));
    // Over two rows: the find text stays.
    view_->SetCaretLineChar(0, 2, true);
    ASSERT_TRUE(view_->HandleKey(VK_DOWN, true, false));
    EXPECT_EQ(s->findWhat, CString(u"second"));
    // Off: nothing changes it.
    g_bAutoUpdateFindWhat = false;
    view_->SetCaretLineChar(0, 0, true);
    ASSERT_TRUE(view_->HandleKey(VK_RIGHT, true, true));
    EXPECT_EQ(s->findWhat, CString(u"second"));
    g_bAutoUpdateFindWhat = saved;
}

// While a macro is recorded every find that selects a match, and every
// Replace, becomes a line that repeats it; a Replace replaces the first
// match from the selection start at once and stops at the end instead of
// wrapping, as its line does when replayed.
TEST_F(FindTest, FindStepsAreRecordedAsLinesThatRepeatThem)
{
    ASSERT_TRUE(Show("cat dog\ncat bird cat"));
    CXFindParameters* s = GetFindParameters();
    s->SetFindWhat(u"cat");
    s->caseSensitive = true;
    CRecordMacro::Push();
    view_->SendMessage(WM_COMMAND, 40066, 0); // F3
    EXPECT_EQ(Range(Selection()), "0:0-0:3");
    view_->SendMessage(WM_COMMAND, 40067, 0); // Shift+F3 wraps to the last one
    EXPECT_EQ(Range(Selection()), "1:9-1:12");
    s->SetFindWhat(u"zebra");
    view_->SendMessage(WM_COMMAND, 40066, 0); // nothing found: nothing recorded
    EXPECT_EQ(notices, (std::vector<std::string>{"Item 'zebra' not found"}));

    CEditorsFindReplaceDialog* d = Open(ID_EDIT_REPLACE);
    ASSERT_NE(d, nullptr);
    view_->SetSelection({0, 0}, {0, 0});
    TypeFind(d, u"cat");
    TypeReplace(d, u"Cat");
    Press(d, IDOK); // Find Next
    EXPECT_EQ(Range(Selection()), "0:0-0:3");
    Press(d, FR_REPLACE_BUTTON); // the selected match goes at once
    EXPECT_EQ(DocumentText(), "Cat dog\ncat bird cat");
    Press(d, FR_REPLACE_BUTTON);
    Press(d, FR_REPLACE_BUTTON);
    EXPECT_EQ(DocumentText(), "Cat dog\nCat bird Cat");
    // "dog" stands only before the selection: no wrap while recording.
    notices.clear();
    view_->SetSelection({1, 0}, {1, 0});
    TypeFind(d, u"dog");
    Press(d, FR_REPLACE_BUTTON);
    EXPECT_EQ(DocumentText(), "Cat dog\nCat bird Cat");
    EXPECT_EQ(notices, (std::vector<std::string>{"Item 'dog' not found"}));

    std::u16string macro, library;
    bool outermost = false;
    ASSERT_TRUE(CRecordMacro::Pop(macro, library, outermost));
    const std::u16string forward = u"GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), ";
    const std::u16string replace =
        u"\tFindReplace(\"cat\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), true, true, false, "
        u"false, false, \"Cat\");\n";
    EXPECT_EQ(macro, u"\tFind(\"cat\", " + forward + u"true, true, false, false, \"\");\n"
                     u"\tFind(\"cat\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), false, true, "
                     u"false, false, \"\");\n"
                     u"\tFind(\"cat\", " + forward + u"true, true, false, false, \"\");\n" +
                     replace + replace + replace);

    // Not recording: Replace selects first again.
    view_->SetSelection({0, 0}, {0, 0});
    TypeFind(d, u"dog");
    Press(d, FR_REPLACE_BUTTON);
    EXPECT_EQ(DocumentText(), "Cat dog\nCat bird Cat");
    EXPECT_EQ(Range(Selection()), "0:4-0:7");
}

// A word selected with the keys, whichever way the selection grew, becomes
// the find text; F3 then goes on from the selection's end and Shift+F3 from
// its start, so neither finds the selected word again.
TEST_F(FindTest, AKeySelectionInEitherDirectionIsWhereTheNextFindStarts)
{
    ASSERT_NE(Show("beta alpha beta gamma beta"), nullptr);
    const bool saved = g_bAutoUpdateFindWhat;
    g_bAutoUpdateFindWhat = true;
    struct Case {
        const char* what;
        int caret;
        UINT key;
        UINT command;
        const char* found;
    } const cases[] = {
        {"grown leftwards, F3", 15, VK_LEFT, 40066, "0:22-0:26"},
        {"grown leftwards, Shift+F3", 15, VK_LEFT, 40067, "0:0-0:4"},
        {"grown rightwards, F3", 11, VK_RIGHT, 40066, "0:22-0:26"},
        {"grown rightwards, Shift+F3", 11, VK_RIGHT, 40067, "0:0-0:4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view_->SetCaretLineChar(0, c.caret, true);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(view_->HandleKey(c.key, true, false)); // Shift+arrow
        EXPECT_EQ(Range(Selection()), "0:11-0:15");
        EXPECT_EQ(GetFindParameters()->findWhat, CString(u"beta"));
        view_->SendMessage(WM_COMMAND, c.command, 0);
        EXPECT_EQ(Range(Selection()), c.found);
    }
    g_bAutoUpdateFindWhat = saved;
    EXPECT_TRUE(notices.empty());
}
