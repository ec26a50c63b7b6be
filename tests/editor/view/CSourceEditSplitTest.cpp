// The source editor view as a pane of a splitter (what a new pane copies,
// where it starts, who takes the margin when a pane goes), the top-line
// markers that keep a view's first line while another view changes the
// document, and the Ctrl chord, Help and Smart Keys of the view.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "scripting/HostScriptData.h"
#include "platform/com/objbase.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/seams/EditorAppHooks.h"

#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CSplitterWnd.h"

#include <filesystem>
#include <vector>

namespace test = vesk::display::test;

namespace {

std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

// An editor frame whose view is the first pane of a two-by-two splitter.
class CSplitEditFrame : public CFrameWnd {
public:
    CSplitterWnd split;
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        return split.Create(this, 2, 2, CSize(10, 10), pContext);
    }
};

class SourceEditSplitTest : public SourceEditFixture {
protected:
    CSourceEdit* ShowSplit(const std::string& text, CSize size = CSize(600, 420))
    {
        WriteBytes(Path("split.java"), text);
        doc_ = new CSourceDoc;
        if (!doc_->OpenFile(WidePath("split.java"), true)) return nullptr;
        CCreateContext ctx;
        ctx.m_pNewViewClass = RUNTIME_CLASS(CSourceEdit);
        ctx.m_pCurrentDoc = doc_;
        auto* frame = new CSplitEditFrame;
        frame_ = frame;
        if (!frame->Create(nullptr, u"split", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(CPoint(0, 0), size), nullptr,
                           nullptr, 0, &ctx))
            return nullptr;
        frame->InitialUpdateFrame(nullptr, TRUE);
        split_ = &frame->split;
        view_ = dynamic_cast<CSourceEdit*>(split_->GetPane(0, 0));
        if (view_) view_->SetFocus();
        test::PumpUntilIdle();
        return view_;
    }
    CSourceEdit* Pane(int row, int col) const { return dynamic_cast<CSourceEdit*>(split_->GetPane(row, col)); }
    std::string TopText(CSourceEdit* view) const
    {
        const CLineData* line = view->GetRowData(view->GetTopRow());
        return line ? vesk::Utf16ToUtf8(std::u16string(line->m_pText, static_cast<size_t>(line->m_nLength))) : "";
    }

    CSplitterWnd* split_ = nullptr;
};

} // namespace

TEST_F(SourceEditSplitTest, ANewRightPaneCopiesTheSettingsShowsNoMarginAndGetsItBackWhenTheLeftGoes)
{
    ASSERT_NE(ShowSplit(Lines(300)), nullptr);
    EditorTabSettings tabs = view_->GetTabSettings();
    tabs[EditorTabSettings::tabWidth] = 8;
    view_->SetTabSettings(tabs);
    view_->SendMessage(WM_COMMAND, 40430);  // zoom in
    view_->ScrollByLines(40, 0);
    CRect whole;
    view_->GetClientRect(&whole);
    ASSERT_TRUE(split_->SplitColumn(300));
    test::PumpUntilIdle();
    CSourceEdit* right = Pane(0, 1);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->GetDocument(), doc_);
    EXPECT_TRUE(view_->IsMarginShown());
    EXPECT_FALSE(right->IsMarginShown());
    EXPECT_EQ(right->GetMargin(), 0);
    EXPECT_EQ(right->GetTabSize(), 8);
    EXPECT_EQ(right->GetZoomDelta(), view_->GetZoomDelta());
    EXPECT_NE(right->GetZoomDelta(), 0);
    // Side by side the two show the same rows; the right one goes on with
    // the columns the left one no longer has room for.
    EXPECT_EQ(right->GetTopRow(), 40);
    CRect part;
    right->GetClientRect(&part);
    EXPECT_EQ(right->GetFirstColumn(), (whole.Width() - view_->GetMargin() - part.Width()) / view_->GetCharWidth() - 1);
    EXPECT_GT(right->GetFirstColumn(), 0);
    test::SaveWindowPng(frame_->m_hWnd, "/tmp/editor-split-columns.png");

    // The left pane goes: the right one takes the margin and the left one's place.
    view_->ScrollByLines(10, 0);
    const int leftTop = view_->GetTopRow();
    split_->DeleteColumn(0);
    test::PumpUntilIdle();
    CSourceEdit* left = Pane(0, 0);
    ASSERT_EQ(left, right);
    view_ = nullptr;
    EXPECT_TRUE(right->IsMarginShown());
    EXPECT_GT(right->GetMargin(), 0);
    EXPECT_EQ(right->GetTopRow(), leftTop);
}

TEST_F(SourceEditSplitTest, ANewLowerPaneContinuesWhereTheUpperPageEndedAndHasNoRulers)
{
    ASSERT_NE(ShowSplit(Lines(300)), nullptr);
    view_->ScrollByLines(20, 0);
    CRect whole;
    view_->GetClientRect(&whole);
    ASSERT_TRUE(split_->SplitRow(whole.Height() / 2));
    test::PumpUntilIdle();
    CSourceEdit* lower = Pane(1, 0);
    ASSERT_NE(lower, nullptr);
    CRect part;
    lower->GetClientRect(&part);
    EXPECT_EQ(lower->GetTopRow(), 20 + (whole.Height() - part.Height()) / view_->GetLineHeight());
    EXPECT_TRUE(view_->AreRulersAllowed());
    EXPECT_FALSE(lower->AreRulersAllowed());
    EXPECT_TRUE(lower->IsMarginShown());
    // Each row has its own vertical bar: scrolling the lower pane leaves the upper one.
    lower->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    test::PumpUntilIdle();
    EXPECT_EQ(view_->GetTopRow(), 20);
    EXPECT_GT(lower->GetTopRow(), 20);
    EXPECT_EQ(lower->GetScrollPos(SB_VERT), lower->GetTopMargin() + lower->GetLineHeight() * lower->GetTopRow());
    EXPECT_EQ(view_->GetScrollPos(SB_VERT), view_->GetTopMargin() + view_->GetLineHeight() * 20);
    test::SaveWindowPng(frame_->m_hWnd, "/tmp/editor-split-rows.png");
}

TEST_F(SourceEditSplitTest, AnotherViewsEditKeepsTheTopLineThroughItsMarker)
{
    ASSERT_NE(ShowSplit(Lines(600)), nullptr);
    ASSERT_TRUE(split_->SplitRow(150));
    CSourceEdit* other = Pane(1, 0);
    ASSERT_NE(other, nullptr);
    other->ScrollByLines(500 - other->GetTopRow(), 0);
    ASSERT_EQ(TopText(other), "line 500");
    // The first update after a change elsewhere pins the top line.
    other->OnUpdate(view_, 0, nullptr);
    const CString marker = other->GetTopLineMarker();
    EXPECT_EQ(marker.Left(9), CString(u"splitview"));
    view_->OnUpdate(other, 0, nullptr);
    EXPECT_NE(view_->GetTopLineMarker(), marker) << "each view has its own marker";
    EXPECT_EQ(doc_->GetBookmarkLine(marker), 500);

    // Lines 10-19 go: the other view still shows the same text at its top.
    delete doc_->DeleteLines(10, 19);
    other->OnUpdate(view_, 0, nullptr);
    EXPECT_EQ(other->GetTopRow(), 490);
    EXPECT_EQ(TopText(other), "line 500");

    // Scrolling by itself (up as well as down) takes the marker along, so
    // the next change elsewhere keeps the new top line.
    other->ScrollByLines(-3, 0);
    EXPECT_EQ(other->GetTopLineMarker(), marker);
    EXPECT_EQ(doc_->GetBookmarkLine(marker), 487);
    other->OnUpdate(view_, 0, nullptr);
    EXPECT_EQ(TopText(other), "line 497");
}

TEST_F(SourceEditSplitTest, ATopLineFoldedAwayGivesItsShownParentsRow)
{
    std::string text;
    for (int i = 0; i < 40; ++i) text += "\tline " + std::to_string(i) + "\n";
    ASSERT_NE(ShowSplit(text), nullptr);
    // A second pane: a view alone has nobody moving its lines.
    ASSERT_TRUE(split_->SplitRow(150));
    view_->ScrollByLines(4, 0);
    view_->OnUpdate(view_, 0, nullptr);
    ASSERT_EQ(doc_->GetBookmarkLine(view_->GetTopLineMarker()), 4);
    // Lines 3 and 4 become folded children of line 2.
    doc_->m_lines.DemoteLines(2, 4);
    ASSERT_LT(view_->FindRow(4), 0);
    view_->OnUpdate(view_, 0, nullptr);
    EXPECT_EQ(view_->GetTopRow(), 2);
    EXPECT_EQ(doc_->m_lines.GetLineNumber(view_->GetTopRow()), 2);
    // The view's own line stays pinned: unfolded again, the top goes back.
    doc_->m_lines.UnfoldRow(2);
    view_->OnUpdate(view_, 0, nullptr);
    EXPECT_EQ(view_->GetTopRow(), 4);
}

namespace {

// A document type that knows one smart key and writes down what it is asked.
class ChordTemplate : public CEditorMultiDocTemplate {
public:
    ChordTemplate() : CEditorMultiDocTemplate(0, RUNTIME_CLASS(CSourceDoc), nullptr, nullptr, u"Chord", u"Chord",
                                              u"Chord", u"", FALSE, nullptr)
    {
    }
    BOOL HasSmartKey(LPCTSTR key) const override
    {
        asked.push_back(CString(key));
        return CString(key) == known;
    }
    BOOL RunSmartKey(TCHAR character, int caretLine, int caretChar, LPCTSTR key, const CString& lineText, IDispatch*,
                     bool) override
    {
        // Typed characters are offered too (Ctrl+A types 0x01): only known
        // keys run, as with a real type.
        if (CString(key) != known) return FALSE;
        ran.push_back(CString(key));
        runCharacter = character;
        runCaret = {caretLine, caretChar};
        runLine = lineText;
        return TRUE;
    }
    CString known;
    mutable std::vector<CString> asked;
    std::vector<CString> ran;
    TCHAR runCharacter = 0;
    TextPosition runCaret{-1, -1};
    CString runLine;
};

} // namespace

TEST_F(SourceEditSplitTest, TheCtrlChordIsOfferedToTheDocumentTypeWhenCtrlIsReleased)
{
    ASSERT_NE(ShowFile("chord.java", "alpha\nbeta gamma\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    const int savedSmartKeys = g_bSmartKeys;
    ChordTemplate tpl;
    tpl.AddDocument(doc_);
    const CString ctrlA = CString(TCHAR(0x11), 1) + u"A";
    const CString ctrlA1 = ctrlA + u"1";
    struct Case {
        const char* what;
        int smartKeys;
        std::vector<UINT> keys;  // pressed while Ctrl is held
        CString known;
        std::vector<CString> asked;
        bool ran;
    };
    const Case cases[] = {
        {"a known chord runs", 1, {'A'}, ctrlA, {ctrlA}, true},
        {"an unknown chord is only asked", 1, {'A'}, u"x", {ctrlA}, false},
        {"two keys make one chord", 1, {'A', '1'}, ctrlA1, {ctrlA1}, true},
        {"Ctrl alone offers nothing", 1, {}, ctrlA, {}, false},
        {"a key that is no letter or digit is no part of it", 1, {VK_OEM_MINUS}, ctrlA, {}, false},
        {"smart keys off offers nothing", 0, {'A'}, ctrlA, {}, false},
    };
    view_->SetCaretLineChar(1, 3, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_bSmartKeys = c.smartKeys;
        tpl.known = c.known;
        tpl.asked.clear();
        tpl.ran.clear();
        test::KeyDown(VK_CONTROL);
        for (UINT k : c.keys) test::Press(k);
        test::PumpUntilIdle();
        test::KeyUp(VK_CONTROL);
        test::PumpUntilIdle();
        EXPECT_EQ(tpl.asked, c.asked);
        EXPECT_EQ(tpl.ran.size(), c.ran ? 1u : 0u);
        // Emptied whether or not the type knew it.
        EXPECT_TRUE(view_->GetCtrlChord().IsEmpty());
        if (c.ran) {
            EXPECT_EQ(tpl.runCharacter, static_cast<TCHAR>(-1));
            EXPECT_TRUE(TextPosIsEqual(tpl.runCaret, TextPosition{1, 3}));
            EXPECT_EQ(tpl.runLine, CString(u"beta gamma"));
        }
    }
    g_bSmartKeys = savedSmartKeys;
    tpl.RemoveDocument(doc_);
}

TEST_F(SourceEditSplitTest, HelpRunsTheContextHelpScriptAndSmartKeysFollowsItsPreference)
{
    ASSERT_NE(ShowFile("help.java", "alpha\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    const CString savedTools = g_toolsPath;
    auto* savedRun = g_pfnEditorRunDoCommand;
    const int savedSmartKeys = g_bSmartKeys;
    std::filesystem::create_directories(Path("Tools/Help"));
    WriteBytes(Path("Tools/Help/textContextHelp.script"), "!!script\nfunction DoCommand() {}\n!!/script\n");
    // The Tools folder is the named folder when one is set, else g_toolsPath.
    const CString savedNamed = ExpandNamedPath(u"@Tools", 0);
    g_toolsPath = WidePath("Tools");
    SetNamedDirectory(u"Tools", WidePath("Tools"), 0);
    static std::vector<CString> runs;
    runs.clear();
    g_pfnEditorRunDoCommand = [](const CString& path) {
        runs.push_back(path);
        return true;
    };
    view_->SendMessage(WM_COMMAND, 40180);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].Find(u"textContextHelp.script") >= 0);
    // WM_HELP is answered with 0 and runs nothing.
    EXPECT_EQ(view_->SendMessage(WM_HELP, 0, 0), 0);
    EXPECT_EQ(runs.size(), 1u);

    struct Probe : CCmdUI {
        int enabled = -1;
        void Enable(BOOL on) override { enabled = on ? 1 : 0; }
    };
    for (int on : {1, 0}) {
        g_bSmartKeys = on;
        Probe probe;
        probe.m_nID = 40228;
        view_->OnCmdMsg(40228, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        EXPECT_EQ(probe.enabled, on);
    }
    g_bSmartKeys = savedSmartKeys;
    g_pfnEditorRunDoCommand = savedRun;
    g_toolsPath = savedTools;
    SetNamedDirectory(u"Tools", savedNamed.Left(1) == u"@" ? CString() : savedNamed, 0);
}

TEST_F(SourceEditSplitTest, TheMouseDownScriptSeesTheClickedPlaceAndOnlyTrueTakesTheClick)
{
    CoInitialize(nullptr);
    ASSERT_NE(ShowFile("mouse.java", "alpha\nbeta gamma\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    ChordTemplate tpl;
    tpl.AddDocument(doc_);
    // A type folder of its own for each case: the host keeps a script it
    // has loaded until its file changes, and a rewrite within the same
    // second may not look changed.
    std::string folder;
    int made = 0;
    SetDocumentEventFolderLookup([&](CDocument*, CString& path) {
        path = WidePath(folder);
        return true;
    });
    const auto script = [&](const std::string& body) {
        folder = "Handlers" + std::to_string(++made);
        std::filesystem::create_directories(Path(folder));
        WriteBytes(Path(folder + "/onMouseDown.script"), "!!script\nfunction OnEvent(r, e) {\n" + body + "\n}\n!!/script\n");
    };
    const auto clickAt = [&](TextPosition rowPos, bool inMargin) {
        CPoint pt = view_->PositionToPoint(rowPos);
        pt.y += view_->GetLineHeight() / 2;
        if (inMargin) pt.x = view_->GetMargin() / 2;
        test::Click(view_->m_hWnd, pt);
        test::PumpUntilIdle();
    };
    struct Case {
        const char* what;
        std::string body;
        TextPosition at;
        bool inMargin;
        bool taken;
    };
    const Case cases[] = {
        {"the clicked line and character", "return r.startLineIndex == 1 && r.startCharIndex == 3 && r.empty();",
         {1, 3}, false, true},
        {"another place is not taken", "return r.startLineIndex == 1 && r.startCharIndex == 3;", {1, 1}, false, false},
        {"left of the text the character is -1", "return r.startLineIndex == 0 && r.startCharIndex == -1;", {0, 0},
         true, true},
        {"a script that throws leaves the click", "throw 'broken';", {1, 3}, false, false},
        {"no answer leaves the click", "", {1, 2}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script(c.body);
        view_->SetCaretLineChar(0, 2, false);
        clickAt(c.at, c.inMargin);
        if (c.taken) {
            // The caret stays and no line is selected.
            EXPECT_FALSE(view_->HasSelection());
            EXPECT_TRUE(TextPosIsEqual(view_->GetSelectionStart(), TextPosition{0, 2}));
        } else {
            EXPECT_TRUE(TextPosIsEqual(view_->GetSelectionStart(), c.at));
        }
    }
    SetDocumentEventFolderLookup({});
    tpl.RemoveDocument(doc_);
    CloseFrame();
    ReleaseThreadScripts();
    CoUninitialize();
}

TEST_F(SourceEditSplitTest, TheColumnMarkerFollowsTheOverlayColumnWhileTheOptionIsOn)
{
    auto* savedCreate = g_pfnEditorCreateOverlay;
    const bool savedShow = g_bShowOverlay;
    const int savedOffset = g_overlayCharOffset;
    static int made = 0;
    made = 0;
    g_pfnEditorCreateOverlay = [](CWnd* editor) -> CWnd* {
        auto* marker = new CWnd;
        if (!marker->CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD, 0, 0, 4, 30, editor->m_hWnd, nullptr)) {
            delete marker;
            return nullptr;
        }
        ++made;
        return marker;
    };
    g_overlayCharOffset = 10;
    g_bShowOverlay = false;
    ASSERT_NE(ShowFile("overlay.java", std::string(200, 'x') + "\n", RUNTIME_CLASS(CSourceEdit)), nullptr);
    EXPECT_EQ(view_->GetOverlay(), nullptr);
    const auto markerX = [&] {
        CRect rc;
        view_->GetOverlay()->GetWindowRect(&rc);
        view_->ScreenToClient(&rc);
        return rc.left;
    };
    // Switched on: at column 10 right of the margin, shown.
    g_bShowOverlay = true;
    view_->RefreshAll();
    ASSERT_NE(view_->GetOverlay(), nullptr);
    EXPECT_TRUE(view_->GetOverlay()->IsWindowVisible());
    EXPECT_EQ(markerX(), view_->GetMargin() + 10 * view_->GetCharWidth());
    // It moves with the text, and hides once its column is scrolled out.
    view_->ScrollByLines(0, 4);
    EXPECT_EQ(markerX(), view_->GetMargin() + 6 * view_->GetCharWidth());
    view_->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), 0);
    EXPECT_EQ(markerX(), view_->GetMargin() + 5 * view_->GetCharWidth());
    view_->ScrollByLines(0, 20);
    EXPECT_FALSE(view_->GetOverlay()->IsWindowVisible());
    view_->ScrollByLines(0, -25);
    EXPECT_TRUE(view_->GetOverlay()->IsWindowVisible());
    EXPECT_EQ(made, 1) << "one marker, moved";
    // Switched off: gone.
    g_bShowOverlay = false;
    view_->RefreshAll();
    EXPECT_EQ(view_->GetOverlay(), nullptr);
    g_pfnEditorCreateOverlay = savedCreate;
    g_bShowOverlay = savedShow;
    g_overlayCharOffset = savedOffset;
}
