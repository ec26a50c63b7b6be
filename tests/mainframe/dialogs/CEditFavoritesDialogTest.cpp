// The favourites item dialog: it shows the label and target it is given
// and returns what the user left in them after OK.
#include "mainframe/dialogs/CEditFavoritesDialog.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <string>

namespace dt = vesk::display::test;

namespace {

// Gives null until a window with this title is in front, which lets modal_step ask for it until
// the dialog is up. With no foreground window the title stays empty and the comparison fails.
HWND FavoritesDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    char16_t title[64] = {};
    if (dialog) ::GetWindowText(dialog, title, 64);
    return std::u16string(title) == u"Edit Favorites Item" ? dialog : nullptr;
}

std::string Text(HWND dialog, int id)
{
    char16_t text[256] = {};
    ::GetDlgItemText(dialog, id, text, 256);
    return vesk::Utf16ToUtf8(text);
}

// Sends the dialog the notification a pressed button would send, and returns when the dialog has
// handled it.
void Click(HWND dialog, int id)
{
    ::SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

class CEditFavoritesDialogTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A step that never ran must not act on a dialog of a later test.
        modal_step::Disarm();
        dt::PumpUntilIdle();
    }
    CWinApp app_{u"CEditFavoritesDialogTest"};
};

} // namespace

TEST_F(CEditFavoritesDialogTest, ShowsTheLabelAndTargetItIsGivenAndReturnsTheEditedOnes)
{
    CEditFavoritesDialog dialog;
    dialog.m_strLabel = u"Docs";
    dialog.m_strTarget = u"/docs/index.html";
    std::string label, target;
    // Armed before DoModal, which does not return until this step has ended the dialog with OK.
    modal_step::WhenUp([] { return FavoritesDialog(); },
                       [&](HWND d) {
                           // Both fields are read before the target is changed, so they show what
                           // the dialog was given.
                           label = Text(d, CEditFavoritesDialog::IDC_LABEL);
                           target = Text(d, CEditFavoritesDialog::IDC_TARGET);
                           ::SetDlgItemText(d, CEditFavoritesDialog::IDC_TARGET, u"/docs/new.html");
                           dt::SaveWindowPng(d, modal_step::SnapshotPath("edit_favorites_dialog.png"));
                           Click(d, IDOK);
                       });
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(label, "Docs");
    EXPECT_EQ(target, "/docs/index.html");
    EXPECT_EQ(vesk::Utf16ToUtf8(dialog.m_strTarget.View()), "/docs/new.html");
    // The label was not touched and has to come back as it went in.
    EXPECT_EQ(vesk::Utf16ToUtf8(dialog.m_strLabel.View()), "Docs");
}
