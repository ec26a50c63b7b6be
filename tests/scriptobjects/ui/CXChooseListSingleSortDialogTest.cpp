// The sorted single-choice list: the items sorted under the prompt, the
// first one selected; OK and a double click give the chosen value, Cancel
// gives nothing.
#include "scriptobjects/ui/CXChooseListSingleSortDialog.h"

#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/controls/ModalStep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// Finds the dialog by its title in the foreground window. It gives null while no window, or one
// with another title, is in front, so the step below acts on the right dialog.
HWND ChooseDialog()
{
    const HWND dialog = ::GetForegroundWindow();
    // The zeroed buffer reads as an empty title, so with no foreground window the comparison fails
    // and null comes back.
    char16_t title[32] = {};
    if (dialog) ::GetWindowText(dialog, title, 32);
    return std::u16string(title) == u"Pick one" ? dialog : nullptr;
}

std::vector<std::string> Rows(HWND dialog)
{
    std::vector<std::string> out;
    const HWND list = ::GetDlgItem(dialog, CXChooseListSingleSortDialog::IDC_LIST);
    const int n = static_cast<int>(::SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        // LB_GETTEXT takes no buffer size, so a row's text must stay under 128 characters here.
        char16_t text[128] = {};
        ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(vesk::Utf16ToUtf8(text));
    }
    return out;
}

} // namespace

TEST(ChooseListSingleSortDialogTest, TheChosenTextComesBackAfterOkOrADoubleClick)
{
    const struct {
        // "double click" sends LBN_DBLCLK from the list; other words send the expected result as
        // the command id.
        const char* how;
        // -1 clears the selection, so OK is tried with nothing chosen.
        int row; // selected before the action
        INT_PTR result;
        // An empty string stands for a VT_EMPTY value, not for an empty BSTR.
        const char* chosen;
    } cases[] = {
        {"ok", 1, IDOK, "beta"},
        {"ok", -1, IDOK, ""},
        {"double click", 2, IDOK, "gamma"},
        {"cancel", 2, IDCANCEL, ""},
    };
    auto* items = new CXList;
    // Added out of order, so the sorted rows checked below cannot come from the insertion order.
    for (const char16_t* s : {u"gamma", u"alpha", u"beta"}) items->AddString(s);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.row));
        CXChooseListSingleSortDialog dialog(u"Pick one", u"Which one?", items, nullptr);
        std::vector<std::string> rows;
        // -2 is neither a row nor LB_ERR (-1), so a step that did not run fails the check for row
        // 0.
        int initial = -2;
        std::string prompt;
        // Set up before DoModal, which does not return until the dialog closes. The lambda fills
        // this round's locals by reference.
        modal_step::WhenUp(ChooseDialog, [&](HWND d) {
            rows = Rows(d);
            const HWND list = ::GetDlgItem(d, CXChooseListSingleSortDialog::IDC_LIST);
            initial = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
            char16_t text[64] = {};
            ::GetDlgItemText(d, CXChooseListSingleSortDialog::IDC_PROMPT, text, 64);
            prompt = vesk::Utf16ToUtf8(text);
            ::SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(c.row), 0);
            if (std::string(c.how) == "double click")
                ::SendMessage(d, WM_COMMAND, MAKEWPARAM(CXChooseListSingleSortDialog::IDC_LIST, LBN_DBLCLK),
                              reinterpret_cast<LPARAM>(list));
            else
                ::SendMessage(d, WM_COMMAND, c.result, 0);
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
        modal_step::Disarm();
        EXPECT_EQ(rows, (std::vector<std::string>{"alpha", "beta", "gamma"}));
        EXPECT_EQ(initial, 0);
        EXPECT_EQ(prompt, "Which one?");
        const VARIANT& chosen = dialog.GetChosenValue();
        // The first character decides: "beta" expects VT_BSTR, "" expects VT_EMPTY.
        EXPECT_EQ(chosen.vt, *c.chosen ? VT_BSTR : VT_EMPTY);
        EXPECT_EQ(vesk::Utf16ToUtf8(StringFromVariant(chosen, u"")), c.chosen);
    }
    items->GetIDispatch(FALSE)->Release();
    dt::PumpUntilIdle();
}
