// Dialogs from template tables: creation in dialog units with the dialog
// font, the modal loop with its owner disabled, the dialog manager's
// keyboard (Tab, groups, Enter, Escape, mnemonics), DefDlgProc and the
// dialog-item calls.
#include "tests/platform/win/controls/StdControlsFixture.h"

#include "platform/base/thread.h"

#include <atomic>
#include <thread>

using namespace stdctl;

namespace {

// Runs dialogs on the fixture's host window and checks focus, commands, results and the owner's
// state. Most use the Form template, and ScriptProc serves them all: it records clicks in the
// Script that g_script points to, then leaves the message to the test's own proc or, without one,
// closes on OK and Cancel. Modal tests act from inside the loop, mostly by posting WM_APP from
// WM_INITDIALOG. Modeless tests call Pump after their key presses, because no modal loop is there
// to hand the keys to the dialog manager.
enum : WORD { IdName = 101, IdKind = 102, IdList = 103, IdWrap = 104, IdLabel = 105, IdApply = 106, IdNotes = 107 };

// Table order is Tab order. The hidden IdNotes and the disabled IdApply are tab stops too, so the
// tests can see them skipped. The template is built once and keeps its address, which the lookup
// test compares.
const DLGTEMPLATE& Form()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        // WS_VISIBLE is left out, so a modeless dialog made from this needs a ShowWindow call.
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        d.cx = 220;
        d.cy = 150;
        d.title = u"Form";
        d.items = {
            {u"Static", u"&Name:", IdLabel, 7, 9, 40, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"preset", IdName, 50, 7, 100, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"ComboBox", u"", IdKind, 50, 24, 100, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0,
             {u"Class", u"Interface", u"Enum"}},
            {u"ListBox", u"", IdList, 50, 42, 100, 40, WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_NOTIFY, 0, {u"one", u"two"}},
            {u"Button", u"&Wrap", IdWrap, 50, 86, 60, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Edit", u"", IdNotes, 50, 98, 100, 12, WS_BORDER | WS_TABSTOP}, // hidden: skipped
            {u"Button", u"OK", IDOK, 50, 128, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 104, 128, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"&Apply", IdApply, 158, 128, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_DISABLED},
        };
        return d;
    }();
    return t;
}

// A dialog procedure whose behaviour each test sets.
struct Script {
    // Once set, it answers every message in place of the default closing, so a modal test's proc
    // has to call EndDialog itself.
    std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> proc;
    // Ids of the clicked controls in order, recorded whether or not proc is set. BN_CLICKED is 0,
    // so a command posted with a bare id counts as a click too.
    std::vector<int> commands;
};
// A dialog procedure is a plain function without access to the test object, so it finds the script
// through this pointer.
Script* g_script = nullptr;

INT_PTR CALLBACK ScriptProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // After TearDown has cleared the pointer, the remaining messages of a dying dialog end here.
    if (!g_script) return FALSE;
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) g_script->commands.push_back(LOWORD(wParam));
    if (g_script->proc) return g_script->proc(h, msg, wParam, lParam);
    // TRUE lets the dialog manager put the focus on the first tab stop.
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(h, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

class Dialog : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        g_script = &script;
    }
    void TearDown() override
    {
        // Must come before the base TearDown, which still pumps messages: proc may refer to locals
        // of the test body, and those are gone by now.
        g_script = nullptr;
        ControlTest::TearDown();
    }
    // A modeless dialog and a pump that gives its keys to the dialog manager.
    HWND Modeless()
    {
        HWND d = CreateDialogIndirectParam(nullptr, &Form(), host, ScriptProc, 0);
        ShowWindow(d, SW_SHOW);
        // Works off the messages from creating and showing the dialog, so a test starts with an
        // empty queue.
        Pump(d);
        return d;
    }
    // Each message goes to IsDialogMessage first, which turns Tab, Enter, Escape and mnemonics
    // into dialog actions. What it accepts it has already dispatched, so only the rest is
    // translated and dispatched here. PeekMessage does not wait, so the loop ends when the queue
    // is empty.
    static void Pump(HWND d)
    {
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!IsDialogMessage(d, &m)) {
                TranslateMessage(&m);
                DispatchMessage(&m);
            }
        }
    }
    Script script;
};

TEST_F(Dialog, ModalFromTableEndsOnEnterWithDefaultButtonAndOwnerDisabled)
{
    bool ownerWasDisabled = false;
    int focusAtStart = 0;
    LPARAM initParam = 0;
    script.proc = [&](HWND h, UINT msg, WPARAM wParam, LPARAM lParam) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            initParam = lParam;
            // Posted rather than sent, so that it arrives after the initialisation, when the modal
            // loop is running and passes the keys to the dialog manager.
            PostMessage(h, WM_APP, 0, 0);
            return TRUE;
        }
        if (msg == WM_APP) {
            // Keys typed once the dialog is up.
            dt::Press(VK_TAB);
            dt::Press(VK_RETURN);
            return TRUE;
        }
        if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
            // Has to be read before the dialog ends, because the owner is enabled again by the
            // time the call returns.
            ownerWasDisabled = !IsWindowEnabled(host);
            // Enter leaves the focus where it was, so this is still the control Tab moved to.
            focusAtStart = GetDlgCtrlID(GetFocus());
            // A value other than IDOK shows that the result comes from EndDialog and not from the
            // button's id.
            EndDialog(h, 42);
            return TRUE;
        }
        return FALSE;
    };
    INT_PTR r = DialogBoxIndirectParam(nullptr, &Form(), host, ScriptProc, 0x5150);
    EXPECT_EQ(r, 42);
    EXPECT_EQ(initParam, 0x5150);
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(host));
    // Tab moved from the name to the combo box; Enter went to the default button.
    EXPECT_EQ(focusAtStart, IdKind);
    EXPECT_EQ(script.commands, (std::vector<int>{IDOK}));
}

TEST_F(Dialog, AModalDialogInsideAnotherOnTheSameOwnerLeavesTheOwnerDisabledAtItsEnd)
{
    // The outer dialog opens an inner one (a message box, say) on the same
    // owner; the owner is enabled again only when the outer one ends.
    bool ownerDisabledAfterInner = false;
    int depth = 0;
    script.proc = [&](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            PostMessage(h, WM_APP, 0, 0);
            return TRUE;
        }
        if (msg != WM_APP) return FALSE;
        // Both dialogs run this same proc. The outer one finds depth 0 and raises it before
        // opening the inner one, which finds 1 and goes straight to its end.
        if (depth++ == 0) {
            // Returns only when the inner dialog has ended, so the next line sees the owner
            // between the two endings.
            DialogBoxIndirectParam(nullptr, &Form(), host, ScriptProc, 0);
            ownerDisabledAfterInner = !IsWindowEnabled(host);
        }
        EndDialog(h, IDOK);
        return TRUE;
    };
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &Form(), host, ScriptProc, 0), IDOK);
    EXPECT_EQ(depth, 2);
    EXPECT_TRUE(ownerDisabledAfterInner);
    EXPECT_TRUE(IsWindowEnabled(host));
}

TEST_F(Dialog, ModalEndsOnEscapeWithCancel)
{
    int focusAtEnd = 0;
    script.proc = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            PostMessage(h, WM_APP, 0, 0);
            return TRUE;
        }
        if (msg == WM_APP) {
            // Escape while the list box has the focus.
            SendMessage(h, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(h, IdList)), TRUE);
            dt::Press(VK_ESCAPE);
            return TRUE;
        }
        // Compares the whole wParam, so the notification code must be BN_CLICKED, just as from a
        // real click on Cancel.
        if (msg == WM_COMMAND && wParam == MAKEWPARAM(IDCANCEL, BN_CLICKED)) {
            focusAtEnd = GetDlgCtrlID(GetFocus());
            EndDialog(h, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    };
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &Form(), host, ScriptProc, 0), IDCANCEL);
    // Escape cancels without moving the focus to the Cancel button.
    EXPECT_EQ(focusAtEnd, IdList);
    EXPECT_EQ(script.commands, (std::vector<int>{IDCANCEL}));
    // The owner has the activation back.
    EXPECT_EQ(GetActiveWindow(), host);
}

// A box raised over a window that an outer modal dialog keeps disabled (a
// message box owned by the main window while a dialog of it runs) must leave
// it disabled: enabling it let the activation fall to the main window, whose
// keys then reached no control of the dialog.
TEST_F(Dialog, AModalDialogLeavesAnOwnerItFoundDisabledDisabled)
{
    HWND outer = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, host, {60, 60, 300, 200});
    SetActiveWindow(outer);
    // Sets up by hand what an outer modal dialog does to its owner. The popup is activated first,
    // so the activation is already off the host when it is disabled.
    EnableWindow(host, FALSE);
    script.proc = [&](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            PostMessage(h, WM_APP, 0, 0);
            return TRUE;
        }
        if (msg == WM_APP) {
            EndDialog(h, IDOK);
            return TRUE;
        }
        return FALSE;
    };
    // The second round starts from what the first one left, so a change to the owner or the
    // activation that builds up would show.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(DialogBoxIndirectParam(nullptr, &Form(), host, ScriptProc, 0), IDOK) << round;
        EXPECT_FALSE(IsWindowEnabled(host)) << round;
        EXPECT_EQ(GetActiveWindow(), outer) << round;
    }
    // The dialogs leave the host disabled, so the test itself has to undo its own EnableWindow.
    EnableWindow(host, TRUE);
    DestroyWindow(outer);
}

TEST_F(Dialog, TabOrderSkipsHiddenAndDisabledAndWraps)
{
    HWND d = Modeless();
    // The first tab stop has the focus, its text selected.
    HWND name = GetDlgItem(d, IdName);
    EXPECT_EQ(GetFocus(), name);
    // Start and end are packed into one value: 0 to 6 covers all of "preset".
    EXPECT_EQ(SendMessage(name, EM_GETSEL, 0, 0), MAKELONG(0, 6));
    std::vector<int> order;
    // The form has six reachable stops, so six Tabs make one full round and end on the name field
    // again.
    for (int i = 0; i < 6; ++i) {
        dt::Press(VK_TAB);
        Pump(d);
        order.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(order, (std::vector<int>{IdKind, IdList, IdWrap, IDOK, IDCANCEL, IdName}));
    // Going backwards from the first stop wraps to the last usable one. That is Cancel, as Apply
    // after it is disabled.
    dt::Press(VK_TAB, true);
    Pump(d);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
    // With no control given, the search starts from the outside: forwards it answers the first
    // stop, backwards the last.
    EXPECT_EQ(GetNextDlgTabItem(d, nullptr, FALSE), name);
    EXPECT_EQ(GetNextDlgTabItem(d, nullptr, TRUE), GetDlgItem(d, IDCANCEL));
    // Init data filled the combo and list boxes.
    EXPECT_EQ(SendDlgItemMessage(d, IdKind, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendDlgItemMessage(d, IdList, LB_GETCOUNT, 0, 0), 2);
    // A push button with the focus is the default for Enter.
    SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDCANCEL)), TRUE);
    // With the focus on Cancel, the OK button gives up its default state and reports itself as an
    // ordinary push button.
    EXPECT_EQ(SendDlgItemMessage(d, IDOK, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);
    dt::Press(VK_RETURN);
    Pump(d);
    EXPECT_EQ(script.commands.back(), IDCANCEL);
    DestroyWindow(d);
}

TEST_F(Dialog, MnemonicsDefaultIdAndEnterInMultiLineEdits)
{
    HWND d = Modeless();
    // Starts away from the name field, so that the label's mnemonic has to move the focus there.
    SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDOK)), TRUE);
    // A label's mnemonic focuses the control after it; a button's clicks it.
    dt::Press('N', false, false, true);
    Pump(d);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IdName);
    dt::Press('W', false, false, true);
    Pump(d);
    EXPECT_EQ(IsDlgButtonChecked(d, IdWrap), BST_CHECKED);
    // Disabled buttons do not answer their mnemonic.
    dt::Press('A', false, false, true);
    Pump(d);
    EXPECT_TRUE(std::find(script.commands.begin(), script.commands.end(), IdApply) == script.commands.end());
    // DM_SETDEFID moves the default; Enter in an edit goes to it.
    EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    SendMessage(d, DM_SETDEFID, IDCANCEL, 0);
    EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), MAKELONG(IDCANCEL, DC_HASDEFID));
    // An edit has no click of its own for Enter, so the key goes to the default id, which by now
    // is Cancel and not OK.
    SetFocus(GetDlgItem(d, IdName));
    dt::Press(VK_RETURN);
    Pump(d);
    EXPECT_EQ(script.commands.back(), IDCANCEL);
    DestroyWindow(d);

}

TEST_F(Dialog, EnterAndTabInMultiLineEdits)
{
    // Multi-line edits: Enter is the dialog's unless ES_WANTRETURN; Tab moves on.
    DLGTEMPLATE t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
    t.cx = 200;
    t.cy = 100;
    t.items = {
        {u"Edit", u"", 21, 5, 5, 150, 30, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE},
        {u"Edit", u"", 22, 5, 40, 150, 30, WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | ES_WANTRETURN},
        {u"Button", u"OK", IDOK, 5, 75, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    };
    // The dialog stays up: commands are only recorded.
    script.proc = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR { return msg == WM_INITDIALOG; };
    HWND d = CreateDialogIndirectParam(nullptr, &t, host, ScriptProc, 0);
    ShowWindow(d, SW_SHOW);
    Pump(d);
    // Drops whatever was recorded while the dialog was starting, so the counts below come from the
    // keys alone.
    script.commands.clear();
    dt::Type(u"a");
    dt::Press(VK_RETURN);
    Pump(d);
    EXPECT_EQ(script.commands, (std::vector<int>{IDOK}));
    // Only the typed letter is in the edit; Enter pressed OK and added no line break.
    EXPECT_EQ(GetWindowTextLength(GetDlgItem(d, 21)), 1);
    dt::Press(VK_TAB);
    Pump(d);
    EXPECT_EQ(GetFocus(), GetDlgItem(d, 22));
    dt::Press(VK_RETURN);
    Pump(d);
    // The line break is stored as two characters, carriage return and line feed.
    EXPECT_EQ(GetWindowTextLength(GetDlgItem(d, 22)), 2);
    // Still the one command from the first edit: here Enter stayed in the control.
    EXPECT_EQ(script.commands.size(), 1u);
    DestroyWindow(d);
}

TEST_F(Dialog, ControlParentChildDialogJoinsTheTabOrder)
{
    DLGTEMPLATE page;
    // DS_CONTROL makes the page part of its parent's keyboard handling: it brings
    // WS_EX_CONTROLPARENT, which lets Tab enter the page.
    page.style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT;
    page.cx = 100;
    page.cy = 40;
    page.items = {
        {u"Edit", u"", 201, 5, 5, 80, 12, WS_VISIBLE | WS_TABSTOP | WS_BORDER},
        {u"Button", u"In", 202, 5, 20, 40, 12, WS_VISIBLE | WS_TABSTOP},
    };
    HWND d = Modeless();
    HWND child = CreateDialogIndirectParam(nullptr, &page, d, ScriptProc, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(GetWindowLong(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    EXPECT_FALSE(GetWindowLong(child, GWL_STYLE) & WS_CAPTION);
    // The page sits last in z-order: after Cancel come its controls.
    SetFocus(GetDlgItem(d, IDCANCEL));
    dt::Press(VK_TAB);
    Pump(d);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 201);
    dt::Press(VK_TAB);
    Pump(d);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 202);
    dt::Press(VK_TAB);
    Pump(d);
    // After the page's last control the order wraps to the first stop of the outer dialog.
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IdName);
    // Destroys the page as well, since it is a child window of this dialog.
    DestroyWindow(d);
}

TEST_F(Dialog, DefDlgProcResultsUserDataAndClose)
{
    script.proc = [&](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) return TRUE;
        if (msg == WM_APP) {
            // The return value of a dialog procedure only says whether the message was handled;
            // the answer for the sender goes through this slot.
            SetWindowLongPtr(h, DWLP_MSGRESULT, 1234);
            return TRUE;
        }
        if (msg == WM_APP + 1) return 99; // handled, but the answer is DWLP_MSGRESULT
        return FALSE;
    };
    HWND d = Modeless();
    EXPECT_EQ(SendMessage(d, WM_APP, 0, 0), 1234);
    // Neither the 99 nor the 1234 left by the previous message comes through: the slot starts at 0
    // for each message.
    EXPECT_EQ(SendMessage(d, WM_APP + 1, 0, 0), 0);
    SetWindowLongPtr(d, DWLP_USER, 0x77);
    EXPECT_EQ(GetWindowLongPtr(d, DWLP_USER), 0x77);
    EXPECT_EQ(GetWindowLongPtr(d, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(&ScriptProc));
    WCHAR cls[16];
    GetClassName(d, cls, 16);
    EXPECT_EQ(std::u16string(cls), u"#32770");
    EXPECT_NE(SendMessage(d, WM_GETFONT, 0, 0), 0);
    // WM_CLOSE becomes IDCANCEL.
    script.commands.clear();
    // The proc answers FALSE, so the default handling deals with the message and turns it into a
    // Cancel command.
    SendMessage(d, WM_CLOSE, 0, 0);
    // The command may be queued and not sent, so it is pumped before the check.
    Pump(d);
    EXPECT_EQ(script.commands, (std::vector<int>{IDCANCEL}));
    DestroyWindow(d);
}

TEST_F(Dialog, ItemCallsTextIntsChecksAndUnits)
{
    HWND d = Modeless();
    WCHAR buf[32];
    EXPECT_EQ(GetDlgItemText(d, IdName, buf, 32), 6u);
    EXPECT_EQ(std::u16string(buf), u"preset");
    // A missing control gives length 0 and an empty buffer, so the earlier "preset" must be gone.
    EXPECT_EQ(GetDlgItemText(d, 999, buf, 32), 0u);
    EXPECT_EQ(buf[0], 0);
    // Blanks around a number are accepted, while a sign in unsigned mode, trailing letters and an
    // empty text are not. The limits are tested from both sides: 4294967295 is the largest
    // unsigned value, and 2147483648 is one more than a signed one can hold.
    struct Case {
        LPCWSTR text;
        BOOL isSigned;
        UINT want;
        BOOL ok;
    } cases[] = {
        {u"42", FALSE, 42, TRUE},      {u"  -17 ", TRUE, static_cast<UINT>(-17), TRUE},
        {u"-17", FALSE, 0, FALSE},     {u"12x", TRUE, 0, FALSE},
        {u"", TRUE, 0, FALSE},         {u"4294967295", FALSE, 4294967295u, TRUE},
        {u"4294967296", FALSE, 0, FALSE}, {u"2147483648", TRUE, 0, FALSE},
    };
    for (const Case& c : cases) {
        SetDlgItemText(d, IdName, c.text);
        // 7 is neither TRUE nor FALSE, so the check also fails if the call leaves the flag
        // untouched.
        BOOL ok = 7;
        EXPECT_EQ(GetDlgItemInt(d, IdName, &ok, c.isSigned), c.want) << std::string(c.text, c.text + 0);
        EXPECT_EQ(ok, c.ok);
    }
    // The signed flag makes the same bits print as -5 and not as a large positive number.
    SetDlgItemInt(d, IdName, static_cast<UINT>(-5), TRUE);
    EXPECT_EQ(GetDlgItemText(d, IdName, buf, 32), 2u);
    EXPECT_EQ(std::u16string(buf), u"-5");
    EXPECT_TRUE(CheckDlgButton(d, IdWrap, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(d, IdWrap), BST_CHECKED);
    EXPECT_FALSE(CheckDlgButton(d, 999, BST_CHECKED));
    EXPECT_EQ(SendDlgItemMessage(d, 999, WM_GETTEXTLENGTH, 0, 0), 0);
    // Dialog units scale with the font: 4 horizontal units are one average character.
    RECT r{0, 0, 4, 8};
    ASSERT_TRUE(MapDialogRect(d, &r));
    EXPECT_GT(r.right, 3);
    EXPECT_GT(r.bottom, 8);
    RECT name;
    GetWindowRect(GetDlgItem(d, IdName), &name);
    // The template gives position and size, this rectangle gives edges: 50 + 100 = 150 and 7 + 12
    // = 19.
    RECT want{50, 7, 150, 19};
    MapDialogRect(d, &want);
    EXPECT_EQ(name.right - name.left, want.right - want.left);
    // The host is an ordinary window without a dialog font to measure by, so the call refuses it.
    EXPECT_FALSE(MapDialogRect(host, &r));
    EXPECT_FALSE(MapDialogRect(d, nullptr));
    LONG units = GetDialogBaseUnits();
    EXPECT_GT(LOWORD(units), 0);
    EXPECT_GT(HIWORD(units), 0);
    DestroyWindow(d);
}

TEST_F(Dialog, TemplatesByIdAndBadArguments)
{
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(300), &Form());
    EXPECT_EQ(FindDialogTemplate(nullptr, MAKEINTRESOURCE(300)), &Form());
    // The entry was registered without an instance but is found for another one as well, so the
    // lookup does not depend on an exact instance match.
    EXPECT_EQ(FindDialogTemplate(reinterpret_cast<HINSTANCE>(0x10), MAKEINTRESOURCE(300)), &Form());
    script.proc = [](HWND h, UINT msg, WPARAM, LPARAM) -> INT_PTR {
        // The modal call must notice that the dialog has already ended and return 7 without
        // waiting for input.
        if (msg == WM_INITDIALOG) EndDialog(h, 7); // ends before it is ever shown
        return msg == WM_INITDIALOG;
    };
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(300), host, ScriptProc, 0), 7);
    // An unknown id gives -1, which keeps a failure apart from ordinary results such as 7. The
    // error code is read at once, before another call can replace it.
    EXPECT_EQ(DialogBoxParam(nullptr, MAKEINTRESOURCE(301), host, ScriptProc, 0), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(CreateDialogParam(nullptr, u"nothing", host, ScriptProc, 0), nullptr);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, nullptr, host, ScriptProc, 0), -1);
    EXPECT_EQ(CreateDialogIndirectParam(nullptr, nullptr, host, ScriptProc, 0), nullptr);
    EXPECT_FALSE(EndDialog(host, 1));
    EXPECT_FALSE(EndDialog(nullptr, 1));
    EXPECT_FALSE(IsDialogMessage(nullptr, nullptr));
    EXPECT_EQ(GetNextDlgTabItem(nullptr, nullptr, FALSE), nullptr);
    // A null template removes the entry, so id 300 does not stay registered for later tests.
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(300), nullptr);
    EXPECT_EQ(FindDialogTemplate(nullptr, MAKEINTRESOURCE(300)), nullptr);
}

TEST_F(Dialog, SendsFromAnotherThreadAreServedInTheModalLoop)
{
    // A worker asks the UI thread something while a dialog runs there.
    std::atomic<LRESULT> answer{0};
    // Runs on the UI thread as part of the host's message handling, and provides the 55 the worker
    // waits for.
    extra = [](UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_APP + 5) return false;
        *r = 55;
        return true;
    };
    HWND owner = host;
    std::thread worker;
    script.proc = [&](HWND h, UINT msg, WPARAM wParam, LPARAM) -> INT_PTR {
        if (msg == WM_INITDIALOG) {
            // The worker gets copies of owner and h, as h is a parameter that is gone once this
            // handler returns. The other locals are taken by reference and live until the join.
            worker = std::thread([&, owner, h] {
                // Blocks the worker until the UI thread handles messages again, so waiting for the
                // worker inside WM_INITDIALOG would leave both stuck.
                answer = SendMessage(owner, WM_APP + 5, 0, 0);
                // Posted only after the answer is stored, so the dialog cannot end before the send
                // was served.
                PostMessage(h, WM_COMMAND, IDOK, 0);
            });
            return TRUE;
        }
        if (msg == WM_COMMAND && wParam == IDOK) {
            EndDialog(h, 1);
            return TRUE;
        }
        return FALSE;
    };
    // The dialog runs inside a second, outer loop, which returns the 3 given to EndModalLoop.
    int loop = dt::RunModalLoop([&] {
        EXPECT_EQ(DialogBoxIndirectParam(nullptr, &Form(), host, ScriptProc, 0), 1);
        dt::EndModalLoop(3);
    });
    // By now the worker has only its last post behind it, so this does not wait on the UI thread.
    // A thread object must be joined before it is destroyed.
    worker.join();
    EXPECT_EQ(loop, 3);
    EXPECT_EQ(answer.load(), 55);
}

} // namespace
