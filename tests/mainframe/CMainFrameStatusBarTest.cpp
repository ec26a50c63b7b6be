// The main window's status bar as the editors drive it: the panes that the
// editor messages set, the grey drawing of a disabled pane, the click on the
// line-end pane's button that changes the active document's line ends, and
// the bar's own handling of left and right clicks.
#include "app/shell/AppFolders.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/StartUpScripts.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "editor/document/CSourceDoc.h"
#include "editor/seams/OverwriteMode.h"
#include "editor/view/CEditorStatusBar.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/frames/CPadFrame.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxres.h"
#include "tests/app/AppInstallFixture.h"
#include "tests/mainframe/StartedMainFrameFixture.h"
#include "tests/platform/base/TempTree.h"

#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// The darkest pixel inside a pane (its border left out), as R + G + B.
int DarkestInPane(CStatusBar& bar, int pane)
{
    CRect r;
    bar.GetItemRect(pane, &r);
    int darkest = 3 * 255;
    for (int y = r.top + 3; y < r.bottom - 3; ++y)
        for (int x = r.left + 3; x < r.right - 3; ++x) {
            const COLORREF c = dt::PixelAt(bar.m_hWnd, x, y);
            if (c == CLR_INVALID) continue;
            darkest = std::min(darkest, GetRValue(c) + GetGValue(c) + GetBValue(c));
        }
    return darkest;
}

int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

class StatusBarTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        g_bOverwriteMode = 0;
        StartedMainFrameFixture::SetUp();
    }
    void TearDown() override
    {
        AppInstallFixture::TearDown();
        g_bOverwriteMode = 0;
    }
    CString Pane(int index) { return Frame()->StatusBar().GetPaneText(index); }
    CSourceDoc* OpenJava(const std::string& name, const std::string& text)
    {
        MakeFile("work/" + name, text);
        return dynamic_cast<CSourceDoc*>(app_->OpenDocumentFileEx(P("work/" + name).c_str(), TRUE, TRUE, 0));
    }
};

} // namespace

TEST_F(StatusBarTest, TheBarHasTheEditorPanesInOrder)
{
    CEditorStatusBar& bar = Frame()->StatusBar();
    ASSERT_EQ(bar.GetCount(), CMainFrame::kPaneCount);
    const struct {
        int pane;
        UINT id;
        bool ownerDrawn;
        const char* text;
    } panes[] = {
        {CMainFrame::kPaneMessage, 0, true, "Ready"},   {CMainFrame::kPaneEncoding, 0, false, ""},
        {CMainFrame::kPaneCaret, 0, false, ""},         {CMainFrame::kPaneLineEnd, 0, false, ""},
        {CMainFrame::kPaneCaps, ID_INDICATOR_CAPS, true, "CAP"},
        {CMainFrame::kPaneNum, ID_INDICATOR_NUM, true, "NUM"},
        {CMainFrame::kPaneScroll, ID_INDICATOR_SCRL, true, "SCRL"},
        {CMainFrame::kPaneOverwrite, ID_INDICATOR_OVR, true, "OVR"},
        {CMainFrame::kPaneReadOnly, CMainFrame::kReadOnlyIndicator, true, "READ"},
        {CMainFrame::kPaneRecord, 0, true, "REC"},
    };
    for (const auto& p : panes) {
        UINT id = 0, style = 0;
        int width = 0;
        bar.GetPaneInfo(p.pane, id, style, width);
        EXPECT_EQ(id, p.id) << p.pane;
        EXPECT_EQ((style & SBPS_OWNERDRAW) != 0, p.ownerDrawn) << p.pane;
        EXPECT_EQ(U8(bar.GetPaneText(p.pane)), p.text) << p.pane;
    }
    // The macro and overwrite panes start disabled.
    EXPECT_TRUE(bar.GetPaneStyle(CMainFrame::kPaneRecord) & SBPS_DISABLED);
    EXPECT_TRUE(bar.GetPaneStyle(CMainFrame::kPaneOverwrite) & SBPS_DISABLED);
    // The editor panes have their own widths and keep the message pane
    // stretching to the left of them.
    CRect encoding, caret, lineEnd;
    bar.GetItemRect(CMainFrame::kPaneEncoding, &encoding);
    bar.GetItemRect(CMainFrame::kPaneCaret, &caret);
    bar.GetItemRect(CMainFrame::kPaneLineEnd, &lineEnd);
    EXPECT_GT(encoding.Width(), caret.Width());
    EXPECT_GT(caret.Width(), lineEnd.Width());
    EXPECT_LT(encoding.right, caret.left + 1);
}

TEST_F(StatusBarTest, TheEditorMessagesSetTheirPanes)
{
    HWND main = Frame()->m_hWnd;
    // The caret pane: sent or posted, emptied by (0, 0).
    ::SendMessage(main, UM_SET_CARET_POSITION_TEXT, 5, 12);
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneCaret)), "Ln 12, Col 5");
    ::PostMessage(main, UM_SET_CARET_POSITION_TEXT, 1, 300);
    dt::PumpUntilIdle();
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneCaret)), "Ln 300, Col 1");
    ::SendMessage(main, UM_SET_CARET_POSITION_TEXT, 0, 0);
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneCaret)), "");

    // The line-end pane: its text, and the emphasis of fixed line ends.
    ::SendMessage(main, UM_SET_DOCUMENT_STATUS_TEXT, 1, reinterpret_cast<LPARAM>(u"MAC"));
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneLineEnd)), "MAC");
    EXPECT_TRUE(Frame()->StatusBar().GetPaneStyle(CMainFrame::kPaneLineEnd) & SBPS_EMPHASIS);
    ::SendMessage(main, UM_SET_DOCUMENT_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(u"UNIX"));
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneLineEnd)), "UNIX");
    EXPECT_FALSE(Frame()->StatusBar().GetPaneStyle(CMainFrame::kPaneLineEnd) & SBPS_EMPHASIS);

    // The encoding pane: a code page's name; a text first, kept when the
    // number has no name; emptied by a negative code.
    ::SendMessage(main, UM_SET_ENCODING_PANE, 1252, 0);
    EXPECT_NE(U8(Pane(CMainFrame::kPaneEncoding)).find("1252"), std::string::npos)
        << U8(Pane(CMainFrame::kPaneEncoding));
    EXPECT_NE(U8(Pane(CMainFrame::kPaneEncoding)), "1252");
    ::SendMessage(main, UM_SET_ENCODING_PANE, 98765, reinterpret_cast<LPARAM>(u"Own encoding"));
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneEncoding)), "Own encoding");
    ::SendMessage(main, UM_SET_ENCODING_PANE, WPARAM(-1), 0);
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneEncoding)), "");

    // While the window closes the document panes keep what they show.
    ::SendMessage(main, UM_SET_DOCUMENT_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(u"WIN"));
    g_bShuttingDown = 1;
    ::SendMessage(main, UM_SET_DOCUMENT_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(u""));
    ::SendMessage(main, UM_SET_ENCODING_PANE, 1252, 0);
    g_bShuttingDown = 0;
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneLineEnd)), "WIN");
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneEncoding)), "");

    // The message pane shows a text up to its first line end.
    Frame()->SetStatusPaneText(u"C:\\work\\a.java reloaded\r\nsecond line");
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneMessage)), "C:\\work\\a.java reloaded");
}

TEST_F(StatusBarTest, ADisabledPaneIsDrawnGreyAndTurnsToTheTextColourWhenEnabled)
{
    CEditorStatusBar& bar = Frame()->StatusBar();
    const int grey = Brightness(::GetSysColor(COLOR_GRAYTEXT));
    ASSERT_GT(grey - Brightness(::GetSysColor(COLOR_BTNTEXT)), 90) << "the colours must differ to be told apart";
    auto darkestOverwrite = [&] {
        bar.Invalidate();
        bar.UpdateWindow();
        dt::PumpUntilIdle();
        return DarkestInPane(bar, CMainFrame::kPaneOverwrite);
    };
    // Insert mode: OVR stays readable, in grey.
    Frame()->UpdateOverwritePane();
    const int off = darkestOverwrite();
    EXPECT_LT(off, 3 * 255 - 60) << "the disabled pane shows its text";
    EXPECT_GE(off, grey - 30);
    // Overwrite mode: the text colour.
    g_bOverwriteMode = 1;
    Frame()->UpdateOverwritePane();
    EXPECT_FALSE(bar.GetPaneStyle(CMainFrame::kPaneOverwrite) & SBPS_DISABLED);
    EXPECT_LT(darkestOverwrite(), grey - 60);
    // The idle update follows the flag as well.
    g_bOverwriteMode = 0;
    app_->OnIdle(0);
    EXPECT_TRUE(bar.GetPaneStyle(CMainFrame::kPaneOverwrite) & SBPS_DISABLED);
    EXPECT_GE(darkestOverwrite(), grey - 30);
}

TEST_F(StatusBarTest, TheActiveDocumentSetsTheReadOnlyPaneAndIsTheFindTarget)
{
    HWND main = Frame()->m_hWnd;
    EXPECT_EQ(::SendMessage(main, UM_GET_FIND_TARGET, 0, 0), 0) << "no editor, no target";
    CSourceDoc* doc = OpenJava("Shown.java", "class Shown {}\n");
    ASSERT_NE(doc, nullptr);
    dt::PumpUntilIdle();
    CSourceEdit* view = Frame()->GetActiveSourceEdit();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), doc);
    EXPECT_EQ(::SendMessage(main, UM_GET_FIND_TARGET, 0, 0), reinterpret_cast<LRESULT>(static_cast<CWnd*>(view)));

    CEditorStatusBar& bar = Frame()->StatusBar();
    ::SendMessage(main, UM_SET_READONLY_STATE, 1, reinterpret_cast<LPARAM>(doc));
    EXPECT_FALSE(bar.GetPaneStyle(CMainFrame::kPaneReadOnly) & SBPS_DISABLED);
    ::SendMessage(main, UM_SET_READONLY_STATE, 0, reinterpret_cast<LPARAM>(doc));
    EXPECT_TRUE(bar.GetPaneStyle(CMainFrame::kPaneReadOnly) & SBPS_DISABLED);
    // Another document than the active one leaves the pane alone.
    int notTheDocument = 0;
    ::SendMessage(main, UM_SET_READONLY_STATE, 1, reinterpret_cast<LPARAM>(&notTheDocument));
    EXPECT_TRUE(bar.GetPaneStyle(CMainFrame::kPaneReadOnly) & SBPS_DISABLED);
}

TEST_F(StatusBarTest, TheLineEndButtonChangesTheLineEndsOfTheActiveDocument)
{
    CSourceDoc* doc = OpenJava("Ends.java", "class Ends {\n}\n");
    ASSERT_NE(doc, nullptr);
    dt::PumpUntilIdle();
    ASSERT_EQ(doc->GetLineEndType(), LINE_END_LF);
    doc->UpdateStatusOnActivate();
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneLineEnd)), "UNIX");

    // A press on the right end of the pane opens the menu: Windows is its
    // first item. The choice goes to the document and back to the pane.
    CEditorStatusBar& bar = Frame()->StatusBar();
    CRect pane;
    bar.GetItemRect(CMainFrame::kPaneLineEnd, &pane);
    const POINT button{pane.right - 4, pane.CenterPoint().y};
    dt::MouseDown(bar.m_hWnd, button);
    dt::Press(VK_DOWN);
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    dt::MouseUp(bar.m_hWnd, button);
    dt::PumpUntilIdle();
    EXPECT_EQ(doc->GetLineEndType(), LINE_END_CRLF);
    EXPECT_EQ(U8(Pane(CMainFrame::kPaneLineEnd)), "WIN");
    EXPECT_TRUE(doc->IsModified());
}

namespace {

// A main window stand-in that records what the bar sends it.
class RecordingMain : public CFrameWnd {
public:
    std::vector<POINT> lineEndRequests;

protected:
    afx_msg LRESULT OnLineEndMenu(WPARAM wParam, LPARAM lParam)
    {
        lineEndRequests.push_back({static_cast<int>(wParam), static_cast<int>(lParam)});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(RecordingMain, CFrameWnd)
    ON_MESSAGE(UM_LINE_END_MENU, OnLineEndMenu)
END_MESSAGE_MAP()

} // namespace

TEST(EditorStatusBarTest, ALeftClickAsksForTheLineEndMenuAtTheScreenPointAndARightClickShowsNoMenu)
{
    auto* main = new RecordingMain;
    ASSERT_TRUE(main->Create(nullptr, u"bar host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(40, 60, 640, 300)));
    CEditorStatusBar bar;
    ASSERT_TRUE(bar.Create(main));
    const UINT ids[] = {ID_SEPARATOR, ID_SEPARATOR};
    bar.SetIndicators(ids, 2);
    main->RecalcLayout();
    CWnd* const before = g_pMainFrame;
    g_pMainFrame = main;
    dt::PumpUntilIdle();

    const POINT at{30, 5};
    dt::Click(bar.m_hWnd, at);
    dt::PumpUntilIdle();
    ASSERT_EQ(main->lineEndRequests.size(), 1u);
    const POINT screen = dt::ToScreen(bar.m_hWnd, at);
    EXPECT_EQ(main->lineEndRequests[0].x, screen.x);
    EXPECT_EQ(main->lineEndRequests[0].y, screen.y);

    // The right button and the context-menu request: no menu of the bar's
    // (one would hold this thread in its loop) and no line-end request.
    dt::Click(bar.m_hWnd, at, dt::Button::Right);
    dt::PumpUntilIdle();
    bar.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(bar.m_hWnd), MAKELPARAM(screen.x, screen.y));
    EXPECT_EQ(main->lineEndRequests.size(), 1u);

    // Without a main window a click goes nowhere.
    g_pMainFrame = nullptr;
    dt::Click(bar.m_hWnd, at);
    dt::PumpUntilIdle();
    EXPECT_EQ(main->lineEndRequests.size(), 1u);
    g_pMainFrame = before;
    bar.DestroyWindow();
    main->DestroyWindow();
}
