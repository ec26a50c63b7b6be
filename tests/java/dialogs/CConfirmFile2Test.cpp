// What "Run Application" shows: an extra button only with a callback (with
// its caption), the program's browse button only with a filter; and a file
// chosen for the parameters goes in at the caret.
#include "java/dialogs/CConfirmFile2.h"

#include "app/shared/CXList.h"
#include "java/dialogs/ToolDialogButtons.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens the real modal dialog twice, without and with a filter, and records its state while it is
// up. RunDialog finds the window by its title, and Open sets the dialog's members, reads the
// controls from a callback and cancels. The result comes back as a Look, because the controls no
// longer exist once DoModal has returned. The test then compares plain values.
HWND RunDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t text[64] = {};
    if (dialog) ::GetWindowText(dialog, text, 64);
    return std::u16string(text) == u"Run Application" ? dialog : nullptr;
}

std::string Text(HWND dialog, int id)
{
    char16_t text[256] = {};
    ::GetDlgItemText(dialog, id, text, 256);
    return vesk::Utf16ToUtf8(text);
}

// The flags start false and the texts empty, so the checks for a visible button or a caption fail
// if the callback never ran.
struct Look {
    bool button1 = false, button2 = false, browse = false;
    std::string caption1, parameters;
};

Look Open(bool withFilter)
{
    auto* callback = new CXList; // any script object stands in for the callback
    Look look;
    {
        // The inner block destroys the dialog, which was given the callback's IDispatch, before
        // the callback is released below.
        CConfirmFile2 dialog;
        dialog.SetButton1(u"Build", callback->GetIDispatch(FALSE));
        dialog.SetButton2(u"Folder", nullptr);
        dialog.m_parameters = u"before after";
        if (withFilter) dialog.m_filter = u"*";
        modal_step::WhenUp(RunDialog, [&](HWND d) {
            // The extra buttons are judged by visibility, the browse button by whether it is
            // enabled.
            look.button1 = ::IsWindowVisible(::GetDlgItem(d, CConfirmFile2::IDC_BUTTON1)) != FALSE;
            look.button2 = ::IsWindowVisible(::GetDlgItem(d, CConfirmFile2::IDC_BUTTON2)) != FALSE;
            look.browse = ::IsWindowEnabled(::GetDlgItem(d, CConfirmFile2::IDC_BROWSE)) != FALSE;
            look.caption1 = Text(d, CConfirmFile2::IDC_BUTTON1);
            ::SendDlgItemMessage(d, CConfirmFile2::IDC_PARAMETERS, EM_SETSEL, 7, 7);
            // The caret was put at 7, right after "before ", so the inserted path with its
            // trailing space gives "before /x/in.txt after".
            InsertAtCaret(dialog, CConfirmFile2::IDC_PARAMETERS, u"/x/in.txt ");
            look.parameters = Text(d, CConfirmFile2::IDC_PARAMETERS);
            ::SendMessage(d, WM_COMMAND, IDCANCEL, 0);
        });
        dialog.DoModal();
    }
    callback->ExternalRelease();
    return look;
}

TEST(ConfirmFile2, ExtraButtonsNeedACallbackAndBrowsingAFilter)
{
    CoInitialize(nullptr);
    {
        // This block ends the application object before CoUninitialize.
        CWinApp app(u"ConfirmFile2Test");
        const Look without = Open(false);
        EXPECT_TRUE(without.button1);
        EXPECT_EQ(without.caption1, "Build");
        EXPECT_FALSE(without.button2) << "no callback, whatever its caption";
        EXPECT_FALSE(without.browse);
        EXPECT_EQ(without.parameters, "before /x/in.txt after");
        EXPECT_TRUE(Open(true).browse);
    }
    CoUninitialize();
}

} // namespace
