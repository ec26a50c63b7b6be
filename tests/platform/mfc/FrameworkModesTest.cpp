// What the framework keeps across windows: the drag-ended flag of a bar
// drag, the cancelling of a focus window's mode before a click elsewhere,
// the help request, the application's object locks and the modal states it
// tells the application of.
#include "tests/platform/mfc/BarTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/CPropertyPage.h"
#include "platform/mfc/CPropertySheet.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/win/controls/stdctrls.h"

using namespace fwtest;
using namespace bartest;
namespace ht = vesk::display::test;

namespace {

// The scratch folder is a fixture member, so it already exists when SetUp hands its path to
// RegisterResources. A fatal assertion in MdiFixture::SetUp returns from that function alone; the
// registration after it still runs.
class FrameworkModesTest : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        RegisterResources(dir.dir_.string());
    }
};

TEST_F(FrameworkModesTest, ABarDragSetsTheDragEndedFlagOnlyWhenItDrops)
{
    Bars bars = MakeBars(main, true);
    CToolBar* tb = bars.toolbar;
    CRect inside;
    tb->GetClientRect(&inside);
    // A client rectangle starts at 0, so x = -4 lies left of it, outside the client area, and half
    // the height centres the press vertically. For a bar 26 high the point is (-4, 13).
    const POINT grip{-4, inside.Height() / 2};
    struct Case {
        const char* name;
        bool cancel; // Escape before the button comes up
        BOOL expected;
    };
    const Case cases[] = {{"dropped", false, TRUE}, {"cancelled with Escape", true, FALSE}};
    for (const Case& c : cases) {
        // Seeding the opposite value makes a drag that never writes the flag fail in both cases.
        CDockContext::s_bDragEnded = !c.expected; // the opposite of what must come
        // The drop in the first case may leave the bar floating. The next drag then has to start
        // on the frame around it, at y = -6, above that frame's client area; a docked bar is still
        // taken by its grip.
        CWnd* from = tb->IsFloating() ? static_cast<CWnd*>(tb->GetParentFrame()) : tb;
        const POINT start = tb->IsFloating() ? POINT{20, -6} : grip;
        ht::MouseDown(from->m_hWnd, start);
        ht::MouseMove(main->m_hWnd, POINT{200, 150});
        ht::MouseMove(main->m_hWnd, POINT{220, 160});
        // Escape goes in after the moves and before the release, so the button comes up on a drag
        // that has already been given up.
        if (c.cancel) ht::Press(VK_ESCAPE);
        ht::MouseUp(main->m_hWnd, POINT{220, 160});
        ht::PumpUntilIdle();
        EXPECT_EQ(CDockContext::s_bDragEnded, c.expected) << c.name;
    }
}

TEST_F(FrameworkModesTest, AClickElsewhereClosesAComboBoxesListThatHasTheFocus)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), main, 0x7300));
    combo.AddString(u"one");
    combo.AddString(u"two");
    struct Case {
        const char* name;
        bool toCombo; // the click is for the combo box itself
        BOOL droppedAfter;
    };
    const Case cases[] = {{"a click elsewhere", false, FALSE}, {"a click on the combo box", true, TRUE}};
    for (const Case& c : cases) {
        // The focus goes to the combo box first because the mode to be cancelled is that of the
        // focus window.
        combo.SetFocus();
        combo.ShowDropDown(TRUE);
        ASSERT_TRUE(combo.GetDroppedState()) << c.name;
        // The argument is the window about to be clicked. The MDI client stands for a click
        // elsewhere and must close the list; the combo box's own handle must leave it open.
        AfxCancelModes(c.toCombo ? combo.m_hWnd : main->m_hWndMDIClient);
        EXPECT_EQ(combo.GetDroppedState(), c.droppedAfter) << c.name;
        // The second case leaves the list open, so it is closed here whatever the outcome.
        combo.ShowDropDown(FALSE);
    }
    AfxCancelModes(nullptr); // no receiver: nothing to do, nothing breaks
    // The combo box is a local object whose window is a child of main, so the window goes before
    // the object does, and before TearDown destroys the frame.
    combo.DestroyWindow();
}

TEST_F(FrameworkModesTest, HelpIsRememberedAndObjectLocksKeepTheApplication)
{
    app->WinHelp(0x10042, HELP_CONTEXT);
    EXPECT_EQ(app->m_dwLastHelpData, 0x10042u);
    EXPECT_EQ(app->m_nLastHelpCmd, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(app->m_nHelpRequests, 1);

    EXPECT_TRUE(AfxOleCanExitApp());
    AfxOleLockApp();
    AfxOleLockApp();
    EXPECT_FALSE(AfxOleCanExitApp());
    AfxOleUnlockApp();
    EXPECT_FALSE(AfxOleCanExitApp()) << "one lock is still held";
    // The count runs 2, 1, 0 and stays at 0 on the extra unlock. Had it gone to -1, the next lock
    // would only bring it back to 0 and the application could still exit.
    AfxOleUnlockApp();
    AfxOleUnlockApp(); // one too many does not go below none
    EXPECT_TRUE(AfxOleCanExitApp());
    AfxOleLockApp();
    EXPECT_FALSE(AfxOleCanExitApp()) << "an unlock too many was not counted";
    AfxOleUnlockApp();
}

// --- Modal states ---------------------------------------------------------------------------

// Counts the modal states the framework announces; without a main frame, so
// that each case is the application's only window.
class CModalCountingApp : public CWinApp {
public:
    CModalCountingApp() : CWinApp(u"ModalStates") {}
    void EnableModeless(BOOL bEnable) override
    {
        // FALSE begins a modal state and TRUE ends one, so depth is the number of states open now.
        // calls counts both directions, which makes one complete run worth 2.
        depth += bEnable ? -1 : 1;
        ++calls;
    }
    int depth = 0;
    int calls = 0;
};

constexpr UINT IDD_MODAL_DIALOG = 7431, IDD_MODAL_PAGE = 7432;

// The initialiser runs during static initialisation, before the tests start. Both templates are
// static because their addresses are registered and must outlive the lambda.
const bool g_modalTemplates = [] {
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
        d.cx = 120;
        d.cy = 60;
        d.title = u"Modal";
        d.items = {{u"Button", u"OK", IDOK, 7, 40, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON}};
        return d;
    }();
    static const DLGTEMPLATE page = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
        d.cx = 120;
        d.cy = 60;
        d.title = u"Page";
        return d;
    }();
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_MODAL_DIALOG), &dialog);
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD_MODAL_PAGE), &page);
    return true;
}();

// Reads the application's depth once its window is up, runs `inside` (a
// nested question), then cancels the window it belongs to.
template <class Base>
class CDepthProbe : public Base {
public:
    using Base::Base;
    // Stays -1 if OnInitDialog never runs, which no expected depth matches.
    int seen = -1;
    std::function<void()> inside;
    bool cancelsParent = false; // a page: its sheet's Cancel
    BOOL OnInitDialog() override
    {
        Base::OnInitDialog();
        seen = static_cast<CModalCountingApp*>(AfxGetApp())->depth;
        if (inside) inside();
        CWnd* target = cancelsParent ? this->GetParent() : this;
        // Posted rather than sent, so that initialisation returns first and the modal loop then
        // picks up the Cancel. For a page the target is its parent, the sheet, since the page
        // template has no buttons.
        target->PostMessage(WM_COMMAND, IDCANCEL, 0);
        return TRUE;
    }
};

TEST(ModalStatesTest, EveryModalRunOfTheFrameworkIsOneModalStateOfTheApplication)
{
    CModalCountingApp app;
    // Static, so the lambdas below can use it without capturing anything.
    static int boxDepth;
    const AfxMessageBoxHandler previous = AfxSetMessageBoxHandler([](HWND, LPCTSTR, LPCTSTR, UINT) {
        boxDepth = static_cast<CModalCountingApp*>(AfxGetApp())->depth;
        return IDOK;
    });
    struct Case {
        const char* what;
        std::function<int()> run; // the depth seen inside
        int expected;
    };
    const Case cases[] = {
        {"message box", [] { AfxMessageBox(u"a question"); return boxDepth; }, 1},
        {"dialog", [] {
             CDepthProbe<CDialog> dialog(IDD_MODAL_DIALOG);
             EXPECT_EQ(dialog.DoModal(), IDCANCEL);
             return dialog.seen;
         }, 1},
        {"colour dialog", [] {
             CDepthProbe<CColorDialog> colour(RGB(1, 2, 3));
             EXPECT_EQ(colour.DoModal(), IDCANCEL);
             return colour.seen;
         }, 1},
        {"property sheet", [] {
             // Declared before the sheet and therefore destroyed after it, as the sheet is given a
             // pointer to this page.
             CDepthProbe<CPropertyPage> page(IDD_MODAL_PAGE);
             page.cancelsParent = true;
             CPropertySheet sheet(u"Sheet");
             sheet.AddPage(&page);
             sheet.DoModal();
             return page.seen;
         }, 1},
        {"message box over a dialog", [] {
             CDepthProbe<CDialog> dialog(IDD_MODAL_DIALOG);
             // The box opens from within OnInitDialog, while the dialog's own state is still open:
             // the dialog makes the depth 1 and the box makes it 2.
             dialog.inside = [] { AfxMessageBox(u"nested"); };
             EXPECT_EQ(dialog.DoModal(), IDCANCEL);
             EXPECT_EQ(dialog.seen, 1);
             return boxDepth;
         }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reset for each case, so a box that never appears shows as -1 instead of an earlier
        // case's depth.
        boxDepth = -1;
        app.calls = 0;
        EXPECT_EQ(c.run(), c.expected);
        EXPECT_EQ(app.depth, 0) << "every state begun has ended";
        // The expected depth is also the number of nested runs. The box over a dialog gives two
        // begins and two ends, so 4 calls; a run announced twice would give more even though depth
        // returned to 0.
        EXPECT_EQ(app.calls, 2 * c.expected) << "each run is announced once";
        vesk::display::test::PumpUntilIdle();
    }
    AfxSetMessageBoxHandler(previous);
}

} // namespace
