// CFindReplaceDialog over the layer's modeless dialog: the object becomes
// the dialog's window from its first message (OnInitDialog, data exchange),
// its owner finds it again from the registered message's record, the
// accessors read what the button reported, and closing deletes the object.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxdlgs.h"
#include "platform/mfc/afxmsg.h"

#include <gtest/gtest.h>

#include <functional>

namespace dt = vesk::display::test;

namespace {

// Drives find and replace dialogs with messages and records what their owner and the main window
// see. A click sent by Click makes the dialog send its registered message, and OnFind copies the
// accessors' answers into reports for the test to compare. The test dialog's destructor sets
// g_destroyed, so a test clears it before making its dialog. The last two tests raise a modal box
// over a find dialog; a timer routed through g_tick samples the windows while the modal loop holds
// the test.
bool g_destroyed = false;

class CCountingFindDialog : public CFindReplaceDialog {
public:
    ~CCountingFindDialog() override { g_destroyed = true; }
    int inits = 0;
    // Bound to the whole-word box by the exchange below. A value set before Create decides how the
    // box starts.
    int extra = 0;

protected:
    BOOL OnInitDialog() override
    {
        ++inits;
        return CFindReplaceDialog::OnInitDialog();
    }
    void DoDataExchange(CDataExchange* pDX) override
    {
        CFindReplaceDialog::DoDataExchange(pDX);
        DDX_Check(pDX, FR_WHOLE_WORD, extra);
    }
};

// Values are copied while the message is being handled, because each report describes one button
// and the dialog may be gone when the test looks. After the closing report, notifier is an address
// to compare and must not be followed.
struct Report {
    CFindReplaceDialog* notifier;
    CString find, replace;
    BOOL next, current, all, terminating, down, matchCase, wholeWord;
};

class CFindOwner : public CFrameWnd {
public:
    std::vector<Report> reports;
    static UINT s_message;

protected:
    afx_msg LRESULT OnFind(WPARAM, LPARAM lParam)
    {
        CFindReplaceDialog* d = CFindReplaceDialog::GetNotifier(lParam);
        // An unknown record still adds an entry, with a null notifier and false flags, so a stray
        // message shows up in the tests' counts.
        if (!d) {
            reports.push_back({});
            return 0;
        }
        reports.push_back({d, d->GetFindString(), d->GetReplaceString(), d->FindNext(), d->ReplaceCurrent(),
                           d->ReplaceAll(), d->IsTerminating(), d->SearchDown(), d->MatchCase(),
                           d->MatchWholeWord()});
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

// The number is known only at run time. Registering the same string again gives the same number,
// which is how the map recognises the dialog's message.
UINT CFindOwner::s_message = ::RegisterWindowMessage(FINDMSGSTRING);

BEGIN_MESSAGE_MAP(CFindOwner, CFrameWnd)
    ON_REGISTERED_MESSAGE(CFindOwner::s_message, OnFind)
END_MESSAGE_MAP()

void Click(CFindReplaceDialog* dlg, int id)
{
    // Builds what a button sends its parent: the id in the low word, BN_CLICKED in the high word
    // and the button's handle in lParam. With IDCANCEL the dialog is deleted during this call, so
    // dlg is not touched afterwards.
    dlg->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dlg->m_hWnd, id)));
    dt::PumpUntilIdle();
}

TEST(CFindReplaceDialog, OwnerHearsEachButtonThroughTheObjectAndClosingDeletesIt)
{
    auto* owner = new CFindOwner;
    ASSERT_TRUE(owner->Create(nullptr, u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
    dt::PumpUntilIdle();
    g_destroyed = false;
    auto* dlg = new CCountingFindDialog;
    // Set before Create because the exchange at initialisation copies it to the box. It is also
    // why wholeWord is expected in the reports, although Create is passed FR_MATCHCASE alone.
    dlg->extra = TRUE;
    ASSERT_TRUE(dlg->Create(FALSE, u"needle", u"thread", FR_MATCHCASE, owner));
    dt::PumpUntilIdle();
    EXPECT_EQ(dlg->inits, 1) << "the hook hands WM_INITDIALOG to the object";
    EXPECT_EQ(::IsDlgButtonChecked(dlg->m_hWnd, FR_WHOLE_WORD), BST_CHECKED)
        << "the object's data exchange filled the box at initialisation";
    EXPECT_EQ(CWnd::FromHandlePermanent(dlg->m_hWnd), dlg);

    ::SetDlgItemText(dlg->m_hWnd, FR_REPLACE_TEXT, u"rope");
    Click(dlg, FR_REPLACE_BUTTON);
    Click(dlg, FR_REPLACE_ALL);
    Click(dlg, IDOK);
    ASSERT_EQ(owner->reports.size(), 3u);
    for (const Report& r : owner->reports) {
        EXPECT_EQ(r.notifier, dlg);
        EXPECT_EQ(r.find, CString(u"needle"));
        EXPECT_EQ(r.replace, CString(u"rope"));
        EXPECT_TRUE(r.down);
        EXPECT_TRUE(r.matchCase);
        EXPECT_TRUE(r.wholeWord);
        EXPECT_FALSE(r.terminating);
    }
    EXPECT_TRUE(owner->reports[0].current && !owner->reports[0].all && !owner->reports[0].next);
    EXPECT_TRUE(owner->reports[1].all && !owner->reports[1].current);
    EXPECT_TRUE(owner->reports[2].next && !owner->reports[2].all);

    // A record of no live dialog maps to nothing.
    FINDREPLACE stray{};
    EXPECT_EQ(CFindReplaceDialog::GetNotifier(reinterpret_cast<LPARAM>(&stray)), nullptr);

    // From here dlg points to a deleted object, so the checks that follow use the owner's reports
    // and g_destroyed.
    Click(dlg, IDCANCEL);
    ASSERT_EQ(owner->reports.size(), 4u);
    EXPECT_TRUE(owner->reports[3].terminating);
    EXPECT_TRUE(g_destroyed) << "the dialog object deletes itself with its window";
    owner->DestroyWindow();
    dt::PumpUntilIdle();
}

TEST(CFindReplaceDialog, CreateFailsWithoutAnOwnerAndLeavesTheObjectToTheCaller)
{
    g_destroyed = false;
    auto* dlg = new CCountingFindDialog;
    CWnd none;
    // No main window and no parent: there is nobody to tell.
    EXPECT_FALSE(dlg->Create(TRUE, u"x", nullptr, FR_DOWN, &none));
    EXPECT_EQ(dlg->m_hWnd, nullptr);
    EXPECT_EQ(dlg->inits, 0);
    EXPECT_FALSE(g_destroyed);
    // No window was made, so no window's end will delete the object, and the caller still owns it.
    delete dlg;
}

// A message box of the program (a modal dialog without a parent) raised
// from the modeless find dialog: it is owned by the dialog, the main window
// is disabled too while it runs, and when it closes the dialog is active
// again, with the main window enabled.
class MessageOverFindDialog : public fwtest::MdiFixture {};

// A timer procedure is a plain function and cannot carry captures, so it reaches the test's lambda
// through this pointer. The lambda is a local of the test, which resets the pointer once the modal
// call returns.
std::function<void(UINT_PTR)>* g_tick = nullptr;
void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD)
{
    if (g_tick) (*g_tick)(id);
}

TEST_F(MessageOverFindDialog, GivesTheActivationBackToTheFindDialog)
{
    auto* find = new CFindReplaceDialog;
    ASSERT_TRUE(find->Create(TRUE, u"x", nullptr, FR_DOWN, main));
    find->SetActiveWindow();
    dt::PumpUntilIdle();
    ASSERT_EQ(::GetActiveWindow(), find->m_hWnd);

    static const DLGTEMPLATE box = [] {
        DLGTEMPLATE d;
        d.cx = 120;
        d.cy = 50;
        d.title = u"Notice";
        d.items = {{u"Button", u"OK", IDOK, 35, 25, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON}};
        return d;
    }();
    CDialog notice;
    notice.InitModalIndirect(&box);
    HWND owner = nullptr;
    BOOL mainEnabled = TRUE, findEnabled = TRUE;
    std::function<void(UINT_PTR)> tick = [&](UINT_PTR id) {
        HWND active = ::GetActiveWindow();
        // Early ticks can come before the box is active. The timer runs on until another window is
        // active; killing it sooner would leave nobody to close the box.
        if (!active || active == find->m_hWnd) return;
        ::KillTimer(nullptr, id);
        // Sampled here because the state exists only while the modal loop runs: after DoModal
        // returns, both windows are enabled again.
        owner = ::GetWindow(active, GW_OWNER);
        mainEnabled = ::IsWindowEnabled(main->m_hWnd);
        findEnabled = ::IsWindowEnabled(find->m_hWnd);
        ::PostMessage(active, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    g_tick = &tick;
    ::SetTimer(nullptr, 0, 10, &Tick);
    // DoModal's own loop dispatches the timer, and the IDOK posted by the tick ends it.
    EXPECT_EQ(notice.DoModal(), IDOK);
    g_tick = nullptr;
    EXPECT_EQ(owner, find->m_hWnd) << "a dialog without a parent is owned by the last active popup";
    EXPECT_FALSE(findEnabled);
    EXPECT_FALSE(mainEnabled) << "the main window is disabled while the dialog runs";
    EXPECT_EQ(::GetActiveWindow(), find->m_hWnd);
    EXPECT_TRUE(::IsWindowEnabled(main->m_hWnd));
    EXPECT_TRUE(::IsWindowEnabled(find->m_hWnd));
    find->DestroyWindow();
    dt::PumpUntilIdle();
}

TEST_F(MessageOverFindDialog, AMessageBoxToo)
{
    auto* find = new CFindReplaceDialog;
    ASSERT_TRUE(find->Create(TRUE, u"x", nullptr, FR_DOWN, main));
    find->SetActiveWindow();
    dt::PumpUntilIdle();
    ASSERT_EQ(::GetActiveWindow(), find->m_hWnd);
    HWND owner = nullptr;
    BOOL mainEnabled = TRUE;
    // The test never holds an object for this box, so the tick finds it as the active window that
    // is not the find dialog.
    std::function<void(UINT_PTR)> tick = [&](UINT_PTR id) {
        HWND active = ::GetActiveWindow();
        if (!active || active == find->m_hWnd) return;
        ::KillTimer(nullptr, id);
        owner = ::GetWindow(active, GW_OWNER);
        mainEnabled = ::IsWindowEnabled(main->m_hWnd);
        ::PostMessage(active, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    };
    g_tick = &tick;
    ::SetTimer(nullptr, 0, 10, &Tick);
    EXPECT_EQ(AfxMessageBox(u"Item 'x' not found", MB_OK), IDOK);
    g_tick = nullptr;
    EXPECT_EQ(owner, find->m_hWnd);
    EXPECT_FALSE(mainEnabled);
    EXPECT_EQ(::GetActiveWindow(), find->m_hWnd);
    EXPECT_TRUE(::IsWindowEnabled(main->m_hWnd));
    find->DestroyWindow();
    dt::PumpUntilIdle();
}

} // namespace
