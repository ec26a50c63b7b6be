// "Choose Accelerator Key" run headless as the user meets it: the keys
// pressed in its key box become the hot key on OK, "Run Async" follows the
// caller's choice, "Allow all keys" warns and is kept in the settings, and
// a text that names no key ends as no hot key.
#include "mainframe/dialogs/CHotkey.h"

#include "platform/base/profile.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"
#include "tests/controls/ModalStep.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;

// Serves as the finder for modal_step::WhenUp: it gives the foreground window only while its title
// is exactly that of the hot key dialog, else null. With no foreground window the title stays
// empty and cannot match, so a step is not handed some other window.
HWND HotkeyDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[64] = {};
    if (dialog) ::GetWindowText(dialog, title, 64);
    return std::u16string(title) == u"Choose Accelerator Key" ? dialog : nullptr;
}

// Reads the text a control shows at that moment, cut at 127 characters by the buffer. An id the
// dialog lacks leaves the buffer empty, so the result is "".
std::string ItemText(HWND dialog, int id)
{
    char16_t text[128] = {};
    ::GetDlgItemText(dialog, id, text, 128);
    return vesk::Utf16ToUtf8(text);
}

class CHotkeyTest : public TempTree {
protected:
    void SetUp() override
    {
        // The temporary tree comes first, because P() below names a path inside it.
        TempTree::SetUp();
        ini_ = P("Vesk Pro.ini");
        // The application object gets a heap copy, so its profile name does not depend on the
        // buffer of ini_.
        app_.m_pszProfileName = _wcsdup(ini_.c_str());
        // Keys another test left down must not show in the box.
        BYTE none[256] = {};
        ::SetKeyboardState(none);
        // Records the text of each message box and answers OK at once, since a real box would wait
        // for a user. The handler holds this fixture's address, so TearDown has to take it away
        // again.
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            boxes_.push_back(vesk::Utf16ToUtf8(text));
            return IDOK;
        });
    }
    void TearDown() override
    {
        AfxSetMessageBoxHandler({});
        // Disarming comes before the pumping, so that a step left over from a dialog that never
        // showed is not run while the queue drains.
        modal_step::Disarm();
        dt::PumpUntilIdle();
        TempTree::TearDown();
    }
    // The step is armed before DoModal, which returns only when the dialog has ended. The step
    // must therefore end the dialog itself, as the tests do with IDOK, or the test hangs.
    INT_PTR Run(CHotkey& dialog, std::function<void(HWND)> step)
    {
        modal_step::WhenUp(HotkeyDialog, std::move(step));
        return dialog.DoModal();
    }

    std::u16string ini_;
    CWinApp app_{u"HotkeyTest"};
    std::vector<std::string> boxes_;
};

TEST_F(CHotkeyTest, PressedKeysBecomeTheHotKeyOnOk)
{
    CHotkey dialog;
    dialog.m_strLabel = u"build.script";
    dialog.m_strKeyText = u"Ctrl+F9";
    // With the check disabled by the caller, m_bRunAsync is expected to stay FALSE after OK.
    dialog.m_bRunAsyncEnabled = FALSE;
    std::string shownLabel, shownKey;
    // Both start as the opposite of what is expected, so a step that never ran fails the checks.
    bool asyncEnabled = true, keyHasFocus = false;
    EXPECT_EQ(Run(dialog,
                  [&](HWND d) {
                      // The label, the key and the focus are read before any key is pressed,
                      // because the presses replace the text in the box.
                      shownLabel = ItemText(d, CHotkey::IDC_LABEL);
                      shownKey = ItemText(d, CHotkey::IDC_KEY);
                      asyncEnabled = ::IsWindowEnabled(::GetDlgItem(d, CHotkey::IDC_RUN_ASYNC));
                      keyHasFocus = ::GetFocus() == ::GetDlgItem(d, CHotkey::IDC_KEY);
                      // The keys are pressed as on a keyboard and not sent to the box, so they
                      // arrive there only if it has the focus. The modifiers go down before F5 and
                      // come up after it, so F5 is seen with both held.
                      dt::KeyDown(VK_CONTROL);
                      dt::KeyDown(VK_SHIFT);
                      dt::KeyDown(VK_F5);
                      dt::KeyUp(VK_F5);
                      dt::KeyUp(VK_SHIFT);
                      dt::KeyUp(VK_CONTROL);
                      // Lets the box work through the queued keys before the picture is taken and
                      // OK reads the result.
                      dt::PumpUntilIdle();
                      dt::SaveWindowPng(d, modal_step::SnapshotPath("hotkey_dialog.png"));
                      ::SendMessage(d, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(shownLabel, "build.script");
    EXPECT_EQ(shownKey, "Ctrl+F9");
    EXPECT_FALSE(asyncEnabled);
    EXPECT_TRUE(keyHasFocus);
    EXPECT_EQ(vesk::Utf16ToUtf8(dialog.m_strKeyText.View()), "Ctrl + Shift + F5");
    // The modifiers are bits: the rows of the next test give 1 for Alt and 4 for Shift, so Ctrl +
    // Shift is 2 + 4 = 6.
    EXPECT_EQ(dialog.m_wModifiers, 6);
    EXPECT_EQ(dialog.m_wVirtualKey, VK_F5);
    EXPECT_FALSE(dialog.m_bRunAsync);
}

TEST_F(CHotkeyTest, TheChecksClearAndAnUnparsableText)
{
    // `act` works on the open dialog just before OK. The fields after it are what the dialog
    // object, the settings and the recorded message boxes must show afterwards.
    struct Row {
        const char* what;
        const char16_t* start;
        std::function<void(HWND)> act;
        const char* keyText;
        WORD modifiers, key;
        BOOL runAsync, allowAll;
        size_t warnings;
    } rows[] = {
        {"Clear empties the key", u"Alt+X",
         [](HWND d) { ::SendMessage(d, WM_COMMAND, MAKEWPARAM(CHotkey::IDC_CLEAR, BN_CLICKED), 0); }, "", 0, 0, FALSE,
         FALSE, 0},
        {"a text naming no key is no hot key", u"Ctrl+Nothing", [](HWND) {}, "", 0, 0, FALSE, FALSE, 0},
        {"Run Async is kept", u"Alt+X",
         [](HWND d) {
             ::CheckDlgButton(d, CHotkey::IDC_RUN_ASYNC, BST_CHECKED);
             ::SendMessage(d, WM_COMMAND, MAKEWPARAM(CHotkey::IDC_RUN_ASYNC, BN_CLICKED), 0);
         },
         "Alt+X", 1, 'X', TRUE, FALSE, 0},
        {"Allow all keys warns and lets Shift keys stay", u"",
         [](HWND d) {
             ::CheckDlgButton(d, CHotkey::IDC_ALLOW_ALL_KEYS, BST_CHECKED);
             ::SendMessage(d, WM_COMMAND, MAKEWPARAM(CHotkey::IDC_ALLOW_ALL_KEYS, BN_CLICKED), 0);
             // The second argument holds Shift down, which is why the row expects "Shift + Q" with
             // modifier 4.
             dt::Press('Q', true);
             dt::PumpUntilIdle();
         },
         "Shift + Q", 4, 'Q', FALSE, TRUE, 1},
    };
    for (const Row& row : rows) {
        // Cleared at the start of a row and not at its end, so the warning of the last row is
        // still there for the checks after the loop.
        boxes_.clear();
        CHotkey dialog;
        dialog.m_strKeyText = row.start;
        EXPECT_EQ(Run(dialog,
                      [&](HWND d) {
                          row.act(d);
                          ::SendMessage(d, WM_COMMAND, IDOK, 0);
                      }),
                  IDOK)
            << row.what;
        // A text nobody changed keeps the caller's spelling, "Alt+X", while pressed keys are
        // written with spaces, "Shift + Q".
        EXPECT_EQ(vesk::Utf16ToUtf8(dialog.m_strKeyText.View()), row.keyText) << row.what;
        EXPECT_EQ(dialog.m_wModifiers, row.modifiers) << row.what;
        EXPECT_EQ(dialog.m_wVirtualKey, row.key) << row.what;
        EXPECT_EQ(dialog.m_bRunAsync, row.runAsync) << row.what;
        EXPECT_EQ(dialog.m_bAllowAllKeys, row.allowAll) << row.what;
        EXPECT_EQ(boxes_.size(), row.warnings) << row.what;
        // The choice outlives the dialog.
        EXPECT_EQ(static_cast<BOOL>(::GetPrivateProfileInt(u"Workspace", u"AllowShiftBasedHotKeys", 0, ini_.c_str())),
                  row.allowAll)
            << row.what;
        // Puts the stored choice back to off, so a row placed after this one starts from the same
        // settings.
        if (row.allowAll) ::WritePrivateProfileString(u"Workspace", u"AllowShiftBasedHotKeys", u"0", ini_.c_str());
    }
    // Stops the test here when the box is missing, since boxes_[0] would then read past the end.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "Warning: Defining plain or shift-plain hot keys\nwill interfere with input operations");
}

} // namespace
