// The editor's small dialogs run as the user sees them: the font dialog
// hands a character format in and the chosen one back, the plain replace
// dialog comes up on the replace template with its find field.
#include "editor/dialogs/CEditorsFontDialog.h"
#include "editor/dialogs/CEditorsReplaceDialog.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/commdlg/commdlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace dt = vesk::display::test;

namespace {

std::function<void(HWND)>* g_onDialog = nullptr;

// Acts once on the dialog that comes up, then leaves it alone.
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND active = ::GetActiveWindow();
    if (!active || !g_onDialog) return;
    ::KillTimer(nullptr, id);
    (*g_onDialog)(active);
}

INT_PTR RunWith(CDialog& dialog, std::function<void(HWND)> act)
{
    g_onDialog = &act;
    ::SetTimer(nullptr, 0, 10, ActOnDialog);
    const INT_PTR result = dialog.DoModal();
    g_onDialog = nullptr;
    return result;
}

TEST(EditorsDialogs, TheFontDialogStartsFromTheCharacterFormatAndGivesTheChoiceBackAsOne)
{
    CHARFORMAT in{};
    in.cbSize = sizeof in;
    in.dwMask = CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_FACE | CFM_COLOR;
    in.yHeight = 200;  // 10 points in twips
    in.dwEffects = CFE_BOLD;
    in.crTextColor = RGB(200, 0, 0);
    CEditorsFontDialog dialog(in, CF_SCREENFONTS | CF_EFFECTS);
    std::u16string shownSize;
    const INT_PTR result = RunWith(dialog, [&](HWND box) {
        char16_t text[16] = {};
        ::GetDlgItemText(box, FONT_SIZE, text, 16);
        shownSize = text;
        ::SetDlgItemText(box, FONT_SIZE, u"14");
        ::PostMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(shownSize, u"10");
    CHARFORMAT out{};
    dialog.GetCharFormat(out);
    EXPECT_TRUE(out.dwMask & CFM_SIZE);
    EXPECT_EQ(out.yHeight, 280);
    EXPECT_TRUE(out.dwEffects & CFE_BOLD) << "the style came through unchanged";
    EXPECT_FALSE(out.dwEffects & CFE_ITALIC);
    EXPECT_EQ(out.crTextColor, RGB(200, 0, 0));
}

TEST(EditorsDialogs, ThePlainReplaceDialogUsesTheReplaceTemplate)
{
    CEditorsReplaceDialog dialog;
    std::u16string caption;
    bool fieldBound = false;
    const INT_PTR result = RunWith(dialog, [&](HWND box) {
        char16_t text[32] = {};
        ::GetWindowText(box, text, 32);
        caption = text;
        fieldBound = dialog.m_editFindText.m_hWnd == ::GetDlgItem(box, FR_FIND_TEXT);
        ::PostMessage(box, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(caption, u"Replace");
    EXPECT_TRUE(fieldBound);
}

} // namespace
