// The modeless find and replace dialogs driven with real keys: what the
// owner learns through the registered message for each button, the record's
// texts and flags, the buttons that need a find text, the hook, a custom
// template, and the calls refused with their extended errors.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/commdlg/commdlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;
using U16 = std::u16string;

// Checks what the find and replace dialogs tell their owner by letting a real owner window record
// the find messages it receives. The fixture points g_seen at its own vector, creates the owner
// and fills one FINDREPLACE. A test then sets flags, opens a dialog, feeds it keys or commands and
// calls Pump before it looks at the recorded entries. FindText and ReplaceText return while the
// dialog is still open, so the record and both text buffers must outlive it.
struct Seen {
    DWORD flags;
    U16 find;
    U16 replace;
};

// Links the plain window procedure to the running fixture. While it is null, OwnerProc hands find
// messages to DefWindowProc like any other.
std::vector<Seen>* g_seen = nullptr;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The number is assigned at run time, so it cannot be a case label. The same string gives the
    // same number for the whole session, so one lookup is enough.
    static const UINT findMessage = RegisterWindowMessage(FINDMSGSTRING);
    if (msg == findMessage && g_seen) {
        auto* fr = reinterpret_cast<FINDREPLACE*>(lParam);
        // Texts and flags are copied now because the record and its buffers change with the next
        // notification. A null replace text becomes an empty string, since a std::u16string must
        // not be built from null.
        g_seen->push_back({fr->Flags, fr->lpstrFindWhat, fr->lpstrReplaceWith ? fr->lpstrReplaceWith : u""});
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeOwner()
{
    // A second RegisterClass with the same name would fail, so the static initialiser registers
    // once however many tests create an owner.
    static bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.lpszClassName = u"FindReplaceOwner";
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    return CreateWindow(u"FindReplaceOwner", u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 500, 400, nullptr,
                        nullptr, nullptr, nullptr);
}

// The message loop of a program with a modeless dialog: keys for the
// dialog go through the dialog manager.
void Pump(HWND dlg)
{
    MSG msg;
    // The loop ends only after three empty polls in a row. An empty poll lets the display side
    // run, which may queue more messages, and a message found sets the count back to zero.
    for (int quiet = 0; quiet < 3;) {
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ++quiet;
            dt::PumpUntilIdle();
            continue;
        }
        quiet = 0;
        // The window is tested for every message because a key handled here can destroy the dialog
        // halfway through the queue. A message that IsDialogMessage took must not be translated or
        // dispatched again.
        if (IsWindow(dlg) && IsDialogMessage(dlg, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

U16 Text(HWND dlg, int id)
{
    char16_t buf[256] = {};
    GetDlgItemText(dlg, id, buf, 256);
    return buf;
}

class FindReplaceDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = &seen;
        owner = MakeOwner();
        dt::PumpUntilIdle();
        fr.lStructSize = sizeof fr;
        fr.hwndOwner = owner;
        fr.lpstrFindWhat = findBuf;
        // The length counts characters including the terminator and must not exceed findBuf, so 80
        // leaves room for 79 characters of text.
        fr.wFindWhatLen = 80;
        fr.lpstrReplaceWith = replaceBuf;
        fr.wReplaceWithLen = 80;
    }
    void TearDown() override
    {
        // Cleared before the owner goes, so a message arriving during destruction cannot reach the
        // vector. Destroying the owner also destroys a dialog that a failed assertion left open.
        g_seen = nullptr;
        if (IsWindow(owner)) DestroyWindow(owner);
        dt::PumpUntilIdle();
    }

    std::vector<Seen> seen;
    HWND owner = nullptr;
    FINDREPLACE fr{};
    char16_t findBuf[80] = u"cat";
    char16_t replaceBuf[80] = u"dog";
};

TEST_F(FindReplaceDialogTest, FindDialogReportsEachFindNextWithTheTextAndOptionsAndEndsOnCancel)
{
    fr.Flags = FR_DOWN | FR_MATCHCASE;
    HWND dlg = FindText(&fr);
    ASSERT_NE(dlg, nullptr);
    Pump(dlg);
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), owner);
    EXPECT_TRUE(IsWindowVisible(dlg)) << "the dialog comes up shown";
    EXPECT_EQ(Text(dlg, FR_FIND_TEXT), u"cat");
    EXPECT_EQ(IsDlgButtonChecked(dlg, FR_MATCH_CASE), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dlg, FR_DOWN_BUTTON), BST_CHECKED);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dlg, FR_HELP_BUTTON))) << "help only with FR_SHOWHELP";

    // A new text typed in the field, then Enter: the default button.
    SetFocus(GetDlgItem(dlg, FR_FIND_TEXT));
    // Selects the whole field so that typing replaces "cat" instead of adding to it.
    SendDlgItemMessage(dlg, FR_FIND_TEXT, EM_SETSEL, 0, -1);
    dt::Type(u"mouse");
    dt::Press(VK_RETURN);
    Pump(dlg);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].find, u"mouse");
    // Masking all four action bits and comparing for equality shows that Find Next is set and the
    // other three are not.
    EXPECT_EQ(seen[0].flags & (FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM), FR_FINDNEXT);
    EXPECT_TRUE(seen[0].flags & FR_MATCHCASE);
    EXPECT_TRUE(seen[0].flags & FR_DOWN);

    // Up, whole word, case off: the next notification carries exactly those.
    CheckRadioButton(dlg, FR_UP, FR_DOWN_BUTTON, FR_UP);
    CheckDlgButton(dlg, FR_WHOLE_WORD, BST_CHECKED);
    CheckDlgButton(dlg, FR_MATCH_CASE, BST_UNCHECKED);
    SetFocus(GetDlgItem(dlg, FR_FIND_TEXT));
    dt::Press(VK_RETURN);
    Pump(dlg);
    ASSERT_EQ(seen.size(), 2u);
    // FR_DOWN and FR_MATCHCASE are in the mask but not in the expected value, so an option left
    // over from the first notification fails here.
    EXPECT_EQ(seen[1].flags & (FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE | FR_FINDNEXT), FR_WHOLEWORD | FR_FINDNEXT);

    // An empty find text disables Find Next; Enter then tells nobody.
    SetDlgItemText(dlg, FR_FIND_TEXT, u"");
    Pump(dlg);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dlg, IDOK)));
    SetFocus(GetDlgItem(dlg, FR_FIND_TEXT));
    dt::Press(VK_RETURN);
    Pump(dlg);
    EXPECT_EQ(seen.size(), 2u);

    // The dialog manager turns Escape into IDCANCEL while Pump runs, which leads to the third and
    // last notification.
    dt::Press(VK_ESCAPE);
    Pump(dlg);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[2].flags & FR_DIALOGTERM);
    EXPECT_FALSE(seen[2].flags & FR_FINDNEXT);
    EXPECT_FALSE(IsWindow(dlg)) << "the dialog destroys itself after telling its owner";
}

TEST_F(FindReplaceDialogTest, ReplaceDialogReportsReplaceAndReplaceAllAlwaysDownAndClosesFromTheCloseBox)
{
    // FR_DOWN is left out on purpose: when the notifications below carry it, the dialog must have
    // added it.
    fr.Flags = FR_SHOWHELP;
    HWND dlg = ReplaceText(&fr);
    ASSERT_NE(dlg, nullptr);
    Pump(dlg);
    EXPECT_EQ(Text(dlg, FR_REPLACE_TEXT), u"dog");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dlg, FR_HELP_BUTTON)));
    {
        const std::filesystem::path dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(dir);
        // The picture is only written, not compared; the check covers the saving itself.
        EXPECT_TRUE(dt::SaveWindowPng(dlg, (dir / "layer_replace_dialog.png").string()));
    }
    SetDlgItemText(dlg, FR_REPLACE_TEXT, u"bird");
    // The order matters: entry i describes notification i in the loop that compares them. IDOK is
    // the Find Next button.
    struct Case {
        int button;
        DWORD action;
    } cases[] = {{FR_REPLACE_BUTTON, FR_REPLACE}, {FR_REPLACE_ALL, FR_REPLACEALL}, {IDOK, FR_FINDNEXT}};
    for (const Case& c : cases) {
        SetFocus(GetDlgItem(dlg, c.button));
        // Space clicks the focused button. Pumping inside the loop delivers the key before the
        // focus moves to the next one.
        dt::Press(VK_SPACE);
        Pump(dlg);
    }
    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].flags & (FR_FINDNEXT | FR_REPLACE | FR_REPLACEALL | FR_DIALOGTERM), cases[i].action);
        EXPECT_TRUE(seen[i].flags & FR_DOWN) << "the replace dialog has no direction and searches down";
        EXPECT_EQ(seen[i].find, u"cat");
        EXPECT_EQ(seen[i].replace, u"bird");
    }
    PostMessage(dlg, WM_CLOSE, 0, 0);
    Pump(dlg);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[3].flags & FR_DIALOGTERM);
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(FindReplaceDialogTest, LongTextsAreCutToTheCallersBuffers)
{
    // Five characters include the terminator, so "abcdefgh" must arrive as "abcd". The real buffer
    // is still 80 long, so a dialog that ignored the length would show up as a longer text.
    fr.wFindWhatLen = 5;
    HWND dlg = FindText(&fr);
    ASSERT_NE(dlg, nullptr);
    SetDlgItemText(dlg, FR_FIND_TEXT, u"abcdefgh");
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dlg, IDOK)));
    Pump(dlg);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].find, u"abcd");
    DestroyWindow(dlg);
}

// A nonzero result tells the dialog that the message is dealt with. Cancel is swallowed only if
// WM_INITDIALOG came first with a nonzero lParam, so the test also proves that the hook received
// one.
UINT_PTR CALLBACK KeepCancelHook(HWND, UINT msg, WPARAM wParam, LPARAM lParam)
{
    static LPARAM record = 0;
    if (msg == WM_INITDIALOG) {
        record = lParam;
        return TRUE;
    }
    // The hook takes Cancel: the dialog stays and its owner hears nothing.
    return msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL && record != 0;
}

TEST_F(FindReplaceDialogTest, HookAndCustomTemplateTakePartAndBadCallsAreRefused)
{
    static const DLGTEMPLATE custom = [] {
        DLGTEMPLATE d;
        d.cx = 200;
        d.cy = 60;
        d.title = u"Own find";
        d.items = {
            {u"Edit", u"", FR_FIND_TEXT, 5, 5, 120, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP},
            {u"Button", u"Go", IDOK, 130, 5, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Stop", IDCANCEL, 130, 22, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    // Only 4711 is registered here; the refused template call below asks for 4712, which this test
    // leaves unregistered.
    RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(4711), &custom);
    fr.Flags = FR_ENABLETEMPLATE | FR_ENABLEHOOK;
    fr.lpTemplateName = MAKEINTRESOURCE(4711);
    fr.lpfnHook = KeepCancelHook;
    HWND dlg = FindText(&fr);
    ASSERT_NE(dlg, nullptr);
    char16_t caption[32] = {};
    GetWindowText(dlg, caption, 32);
    EXPECT_EQ(U16(caption), u"Own find");
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    Pump(dlg);
    EXPECT_TRUE(IsWindow(dlg));
    EXPECT_TRUE(seen.empty());
    SendMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    Pump(dlg);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].flags & FR_FINDNEXT) << "a custom template without direction buttons still reports";
    DestroyWindow(dlg);

    // Each row spoils one thing in a good record and names the expected error. The replace buffer
    // row goes through ReplaceText, the dialog that uses that buffer.
    struct Bad {
        const char* what;
        std::function<void(FINDREPLACE&)> spoil;
        bool replace;
        DWORD error;
    } bad[] = {
        {"size", [](FINDREPLACE& r) { r.lStructSize = 4; }, false, CDERR_STRUCTSIZE},
        {"owner", [](FINDREPLACE& r) { r.hwndOwner = nullptr; }, false, CDERR_DIALOGFAILURE},
        {"find buffer", [](FINDREPLACE& r) { r.wFindWhatLen = 0; }, false, FRERR_BUFFERLENGTHZERO},
        {"replace buffer", [](FINDREPLACE& r) { r.lpstrReplaceWith = nullptr; }, true, FRERR_BUFFERLENGTHZERO},
        {"hook", [](FINDREPLACE& r) { r.Flags = FR_ENABLEHOOK; r.lpfnHook = nullptr; }, false, CDERR_NOHOOK},
        {"template", [](FINDREPLACE& r) { r.Flags = FR_ENABLETEMPLATE; r.lpTemplateName = MAKEINTRESOURCE(4712); },
         false, CDERR_FINDRESFAILURE},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        // Every row starts from a fresh copy, so faults do not add up. The flags are cleared first
        // because fr still asks for the hook and template, and spoil runs afterwards because two
        // rows set flags of their own.
        FINDREPLACE r = fr;
        r.Flags = 0;
        b.spoil(r);
        EXPECT_EQ(b.replace ? ReplaceText(&r) : FindText(&r), nullptr);
        EXPECT_EQ(CommDlgExtendedError(), b.error);
    }
}

} // namespace
