// The one-line prompt: it comes up with the caller's prompt and value, the
// typing goes into the value box at once, and only OK hands the typed text
// back.
#include "controls/CPromptDialog.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace dt = vesk::display::test;

// Gives the foreground window only if its title is exactly "Prompt", and null otherwise, so the
// step given to WhenUp is handed no unrelated window.
HWND Prompt()
{
    const HWND dialog = ::GetForegroundWindow();
    // Zeroed, so with no foreground window the title compares as empty and the result is null.
    char16_t title[32] = {};
    if (dialog) ::GetWindowText(dialog, title, 32);
    return std::u16string(title) == u"Prompt" ? dialog : nullptr;
}

std::string ItemText(HWND dialog, int id)
{
    char16_t text[128] = {};
    ::GetDlgItemText(dialog, id, text, 128);
    return vesk::Utf16ToUtf8(text);
}

class PromptDialogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        modal_step::Disarm();
        dt::PumpUntilIdle();
    }
    CWinApp app_{u"PromptDialogTest"};
};

TEST_F(PromptDialogTest, OnlyOkHandsTheTypedValueBack)
{
    struct Case {
        const char* why;
        UINT key; // how the dialog ends
        INT_PTR result;
        const char16_t* value;
    } cases[] = {
        {"Enter takes the typed text", VK_RETURN, IDOK, u"release-2"},
        {"Escape keeps the caller's value", VK_ESCAPE, IDCANCEL, u"draft"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CPromptDialog dialog;
        dialog.m_strPrompt = u"Name of the branch:";
        dialog.m_strValue = u"draft";
        std::string shownPrompt, shownValue;
        bool focusInBox = false;
        // DoModal blocks until the dialog ends, so this step is registered first and runs while
        // DoModal is waiting. It writes to the locals of this round by reference, and they outlive
        // the call.
        modal_step::WhenUp(Prompt, [&](HWND d) {
            shownPrompt = ItemText(d, CPromptDialog::IDC_PROMPT);
            shownValue = ItemText(d, CPromptDialog::IDC_VALUE);
            // Read before any text is changed, because the typing below goes to whichever control
            // has the focus.
            focusInBox = ::GetFocus() == ::GetDlgItem(d, CPromptDialog::IDC_VALUE);
            if (c.key == VK_RETURN) {
                ::SetDlgItemText(d, CPromptDialog::IDC_VALUE, u"");
                // The box was emptied just before, so the result is "release-2" alone and not
                // mixed with "draft".
                dt::Type(u"release-2");
            }
            if (c.key == VK_RETURN) {
                dt::PumpUntilIdle();
                EXPECT_TRUE(dt::SaveWindowPng(d, modal_step::SnapshotPath("prompt.png")));
            }
            // The key ends the dialog, so whatever is read from its windows has to be read above
            // this line.
            dt::Press(c.key);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(shownPrompt, "Name of the branch:");
        EXPECT_EQ(shownValue, "draft");
        EXPECT_TRUE(focusInBox);
        EXPECT_EQ(std::u16string(dialog.m_strValue.GetString()), c.value);
    }
}

} // namespace
