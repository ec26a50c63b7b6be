// The progress dialog a script drives through messages: each message's
// effect on the bar and its answer, Cancel enabled only for the run the
// Stop menu would stop first, Cancel stopping that run once and hiding the
// dialog, and the posted close deleting it.
#include "controls/CProgressDialog.h"

#include "app/shell/CStopCommand.h"
#include "controls/ControlServices.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/progress.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

namespace dt = vesk::display::test;

// A stand-in for a script run: only its address is used.
CXScript* ScriptRun(int n) { return reinterpret_cast<CXScript*>(static_cast<uintptr_t>(0x1000 * n)); }

// Takes the place of the scripting services. The hooks are plain function pointers without a
// context argument, so the state is static and SetUp clears it for each test.
struct Fakes {
    static inline std::map<CXScript*, CStopCommand*> entries;
    static inline std::map<CXScript*, int> interrupts;
    static CStopCommand* EntryOf(CXScript* run)
    {
        // Looked up with find, so that asking about an unknown run gives null and adds no entry.
        const auto it = entries.find(run);
        return it == entries.end() ? nullptr : it->second;
    }
    static HRESULT Interrupt(CXScript* run)
    {
        ++interrupts[run];
        return S_OK;
    }
};

// Tells the test when it is deleted.
class WatchedProgress : public CProgressDialog {
public:
    // The flag belongs to the test and is written from the destructor, so it must outlive the
    // dialog.
    explicit WatchedProgress(bool* deleted) : deleted_(deleted) {}
    ~WatchedProgress() override { *deleted_ = true; }

private:
    bool* deleted_;
};

// Swaps the fakes into the shared control services for one test and owns the stop entries that
// Start() creates.
class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A copy of the whole table, taken before the two hooks are replaced, so that TearDown can
        // put it back in one assignment.
        saved_ = TheControlServices();
        TheControlServices().scriptStopEntry = &Fakes::EntryOf;
        TheControlServices().interruptScript = &Fakes::Interrupt;
        Fakes::entries.clear();
        Fakes::interrupts.clear();
    }
    void TearDown() override
    {
        for (CStopCommand* entry : linked_) {
            // Unlinked (0) before the delete; otherwise the stop list would keep a pointer to a
            // freed entry for the next test.
            LinkStopCommand(0, reinterpret_cast<LPARAM>(entry));
            delete entry;
        }
        TheControlServices() = saved_;
        dt::PumpUntilIdle();
    }
    // A stop entry for the run, linked at the head of the stop list.
    void Start(CXScript* run)
    {
        auto* entry = new CStopCommand(u"run", u"key", CStopCommand::DeferRegistration{});
        LinkStopCommand(1, reinterpret_cast<LPARAM>(entry));
        linked_.push_back(entry);
        Fakes::entries[run] = entry;
    }
    static bool CancelEnabled(CProgressDialog& d) { return ::IsWindowEnabled(::GetDlgItem(d.m_hWnd, IDCANCEL)); }
    static HWND Bar(CProgressDialog& d) { return ::GetDlgItem(d.m_hWnd, CProgressDialog::IDC_PROGRESS); }

    CWinApp app_{u"ProgressDialogTest"};
    ControlServices saved_;
    std::vector<CStopCommand*> linked_;
};

TEST_F(ProgressDialogTest, EachMessageReachesTheBarAndAnswersAsTheBarDoes)
{
    CProgressDialog dialog;
    ASSERT_TRUE(::IsWindow(dialog.m_hWnd)) << "made at construction";
    EXPECT_FALSE(::IsWindowVisible(dialog.m_hWnd)) << "hidden until the script shows it";
    EXPECT_FALSE(dialog.GetStyle() & WS_SYSMENU);
    EXPECT_TRUE(dialog.CreateIndirect(nullptr, nullptr)) << "a later creation finds it made";
    const HWND bar = Bar(dialog);
    ASSERT_NE(bar, nullptr);

    // The rows run in order on one dialog, and each starts from the state the row before left. The
    // position goes from 20 by a step of 5 to 25, by an offset of 7 to 32 and by -2 to 30.
    struct Row {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
        int low, high, pos;
    } rows[] = {
        {"range", UM_PROGRESS_SET_RANGE, 10, 60, 0, 10, 60, 10},
        {"step size: the old step", UM_PROGRESS_SET_STEP, 0, 5, 10, 10, 60, 10},
        {"position: the old one", UM_PROGRESS_SET_POS, 0, 20, 10, 10, 60, 20},
        {"step: the old position", UM_PROGRESS_STEP, 0, 0, 20, 10, 60, 25},
        {"offset: the old position", UM_PROGRESS_OFFSET, 0, 7, 25, 10, 60, 32},
        {"offset back", UM_PROGRESS_OFFSET, 0, -2, 32, 10, 60, 30},
        {"range with 16-bit ends", UM_PROGRESS_SET_RANGE, 0x10005, 0x20040, 0, 5, 0x40, 30},
        {"a low end not below the high one goes through as given", UM_PROGRESS_SET_RANGE, 50, 50, 0, 50, 50, 50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(dialog.SendMessage(r.message, r.wParam, r.lParam), r.answer);
        // Range and position are read from the bar itself, so the dialog's answers are checked
        // against what really happened. In the 16-bit row only the low words count: 0x10005 gives
        // 5 and 0x20040 gives 0x40, and position 30 still fits.
        PBRANGE range{};
        ::SendMessage(bar, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
        EXPECT_EQ(range.iLow, r.low);
        EXPECT_EQ(range.iHigh, r.high);
        EXPECT_EQ(::SendMessage(bar, PBM_GETPOS, 0, 0), r.pos);
    }

    EXPECT_EQ(dialog.SendMessage(UM_PROGRESS_SET_MESSAGE, 0, reinterpret_cast<LPARAM>(u"Copying files")), 0);
    char16_t text[64] = {};
    ::GetDlgItemText(dialog.m_hWnd, CProgressDialog::IDC_MESSAGE, text, 64);
    EXPECT_EQ(std::u16string(text), u"Copying files");
    // A null text clears the message instead of leaving the old one standing.
    EXPECT_EQ(dialog.SendMessage(UM_PROGRESS_SET_MESSAGE, 0, 0), 0);
    ::GetDlgItemText(dialog.m_hWnd, CProgressDialog::IDC_MESSAGE, text, 64);
    EXPECT_EQ(std::u16string(text), u"");

    // Closing by the window's own close request only hides it.
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd));
    EXPECT_FALSE(::IsWindowVisible(dialog.m_hWnd));
}

TEST_F(ProgressDialogTest, CancelIsForTheNewestRunAndStopsItOnce)
{
    // Start() links at the head of the stop list, so the order of these two calls decides which
    // run is the newest.
    Start(ScriptRun(1));
    Start(ScriptRun(2)); // the newest
    struct Row {
        const char* what;
        CXScript* run;
        bool enabled;
    } rows[] = {
        {"the newest run", ScriptRun(2), true},
        {"an older run", ScriptRun(1), false},
        {"a run without a stop entry", ScriptRun(3), false},
        {"no run", nullptr, false},
    };
    CProgressDialog dialog;
    // One dialog is bound again for each row, so Cancel also has to go back to disabled after the
    // first row enabled it.
    for (const Row& r : rows) {
        EXPECT_EQ(dialog.SendMessage(UM_PROGRESS_SET_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(r.run)), 0);
        EXPECT_EQ(CancelEnabled(dialog), r.enabled) << r.what;
    }
    // Without the scripting services no run is ever the newest.
    TheControlServices().scriptStopEntry = nullptr;
    // Run 2 is still at the head of the stop list, so only the missing hook can be what disables
    // Cancel.
    dialog.SendMessage(UM_PROGRESS_SET_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(ScriptRun(2)));
    EXPECT_FALSE(CancelEnabled(dialog));
    TheControlServices().scriptStopEntry = &Fakes::EntryOf;

    // Cancel by the user: hidden, the run stopped, the binding gone.
    dialog.SendMessage(UM_PROGRESS_SET_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(ScriptRun(2)));
    dialog.ShowWindow(SW_SHOW);
    dt::PumpUntilIdle();
    ASSERT_TRUE(CancelEnabled(dialog));
    CRect cancel;
    ::GetWindowRect(::GetDlgItem(dialog.m_hWnd, IDCANCEL), &cancel);
    // The button's rectangle was read in screen coordinates, while the click is aimed at a point
    // inside the dialog.
    dialog.ScreenToClient(&cancel);
    dt::Click(dialog.m_hWnd, cancel.CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_FALSE(::IsWindowVisible(dialog.m_hWnd));
    EXPECT_TRUE(::IsWindow(dialog.m_hWnd)) << "alive until its owner closes it";
    EXPECT_EQ(Fakes::interrupts[ScriptRun(2)], 1);
    EXPECT_EQ(dialog.GetBoundRun(), nullptr);
    // A second Cancel (Escape) has no run left to stop.
    dialog.ShowWindow(SW_SHOW);
    // The same command that Escape produces; it is sent directly, so it arrives whatever state the
    // button is in.
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
    EXPECT_EQ(Fakes::interrupts[ScriptRun(2)], 1);
    // One entry in the map means that no other run was interrupted either.
    EXPECT_EQ(Fakes::interrupts.size(), 1u);
}

TEST_F(ProgressDialogTest, ThePostedCloseDeletesTheDialogAfterWhatWasSentBefore)
{
    bool deleted = false;
    auto* dialog = new WatchedProgress(&deleted);
    // Kept separately, because the object must not be touched once the posted close has been
    // served.
    const HWND window = dialog->m_hWnd;
    dialog->SendMessage(UM_PROGRESS_SET_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(ScriptRun(1)));
    dialog->ShowWindow(SW_SHOW);
    ::PostMessage(window, UM_PROGRESS_CLOSE, 0, 0);
    // PostMessage only queues the close. The position message after it is sent, so it reaches the
    // dialog first, while the object still exists.
    EXPECT_FALSE(deleted) << "not before the queue is served";
    ::SendMessage(window, UM_PROGRESS_SET_POS, 0, 40);
    // Serves the queue until the destructor sets the flag; from here on the dialog pointer
    // dangles.
    dt::PumpUntil([&] { return deleted; });
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_TRUE(Fakes::interrupts.empty()) << "closing stops nothing";

    // Deleting the object directly takes its window along.
    CProgressDialog* other = new CProgressDialog;
    // Read before the delete, so that the window can still be asked about afterwards.
    const HWND otherWindow = other->m_hWnd;
    delete other;
    EXPECT_FALSE(::IsWindow(otherWindow));
}

TEST_F(ProgressDialogTest, Snapshot)
{
    CProgressDialog dialog;
    dialog.SetWindowText(u"Building the index");
    dialog.SendMessage(UM_PROGRESS_SET_RANGE, 0, 100);
    dialog.SendMessage(UM_PROGRESS_SET_POS, 0, 40);
    dialog.SendMessage(UM_PROGRESS_SET_MESSAGE, 0, reinterpret_cast<LPARAM>(u"Reading C:\\Work\\Sources\\main.cpp"));
    // The stop entry has to exist before the run is bound, or Cancel would be drawn disabled in
    // the picture.
    Start(ScriptRun(1));
    dialog.SendMessage(UM_PROGRESS_SET_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(ScriptRun(1)));
    dialog.ShowWindow(SW_SHOW);
    // Lets the dialog finish painting before the picture is taken.
    dt::PumpUntilIdle();
    EXPECT_TRUE(dt::SaveWindowPng(dialog.m_hWnd, modal_step::SnapshotPath("progress.png")));
}

} // namespace
