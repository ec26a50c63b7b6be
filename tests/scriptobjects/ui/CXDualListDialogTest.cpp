// The two-list mover as a script opens it through the Dialog object: the
// rows' texts (formatter, failures, empty texts), rows of one text kept
// apart, selected and all rows moved, the caller's lists rewritten with the
// original values on OK only.
#include "scriptobjects/ui/CXDualListDialog.h"

#include "app/shared/CXList.h"
#include "scriptobjects/ui/CXDialog.h"

#include "controls/CDualListManager.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/stdctrls.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include "tests/scriptobjects/ui/ChoiceDialogScript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using choice_script::Rows;

namespace dt = vesk::display::test;
using script_values::ScriptRun;

std::function<void(CXDualListDialog&)> g_onDialog;
bool g_sawDialog = false;
bool g_waiting = false;

void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    if (!g_waiting) return;
    const HWND window = ::FindWindow(nullptr, u"Pick Tools");
    if (!window || !::IsWindowVisible(window)) {
        ::SetTimer(nullptr, 0, 20, ActOnDialog);
        return;
    }
    g_waiting = false;
    g_sawDialog = true;
    if (auto* dialog = dynamic_cast<CXDualListDialog*>(CWnd::FromHandlePermanent(window)); dialog && g_onDialog)
        g_onDialog(*dialog);
    else
        ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
}

// The values of a list as "type:text", "," between them.
std::string Values(CXList* list)
{
    std::string out;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        const VARIANT* item = list->GetNext(pos);
        VARIANT text;
        VariantInit(&text);
        VariantChangeType(&text, item, 0, VT_BSTR);
        if (!out.empty()) out += ",";
        out += std::to_string(item->vt) + ":" + (text.bstrVal ? vesk::Utf16ToUtf8(text.bstrVal) : "");
        VariantClear(&text);
    }
    return out;
}

void Command(CXDualListDialog& dialog, int id, int code = BN_CLICKED)
{
    ::SendMessage(dialog.m_hWnd, WM_COMMAND, MAKEWPARAM(id, code),
                  reinterpret_cast<LPARAM>(::GetDlgItem(dialog.m_hWnd, id)));
}

class DualListDialog : public ::testing::Test {
protected:
    void TearDown() override
    {
        g_onDialog = nullptr;
        dialogObject->GetIDispatch(FALSE)->Release();
        available->GetIDispatch(FALSE)->Release();
        chosen->GetIDispatch(FALSE)->Release();
    }
    // Opens the mover from JScript with `formatter` (a script expression)
    // as its last argument; "true"/"false", or the script's error.
    std::u16string Open(const std::u16string& formatter)
    {
        g_sawDialog = false;
        ScriptRun run(u"JScript");
        run.Add(u"a", available->GetIDispatch(FALSE));
        run.Add(u"c", chosen->GetIDispatch(FALSE));
        run.Add(u"Dialog", dialogObject->GetIDispatch(FALSE));
        auto* out = new CXList;
        run.Add(u"out", out->GetIDispatch(FALSE));
        g_waiting = true;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ActOnDialog);
        run.Run(u"out.addTail(String(Dialog.showMoveListItemsDialog('Pick Tools', 'Move the tools to use', "
                u"'Tools', 'In use', a, c" +
                (formatter.empty() ? u"" : u", " + formatter) + u")));");
        ::KillTimer(nullptr, timer);
        g_waiting = false;
        std::u16string result;
        if (!run.errors.empty())
            result = run.errors.back();
        else if (const VARIANT* first = out->GetAt(0))
            result = script_values::TextOf(*first);
        out->GetIDispatch(FALSE)->Release();
        return result;
    }
    CXList* available = new CXList;
    CXList* chosen = new CXList;
    CXDialog* dialogObject = new CXDialog;
};

TEST_F(DualListDialog, RowsShowTheFormattersTextsAndFailuresAsNoValue)
{
    // The formatter names numbers, fails for "bad", answers nothing for
    // "none" and an empty text for "blank"; the empty text still makes a row.
    for (const char16_t* text : {u"bad", u"none", u"blank"}) available->AddString(text);
    VARIANT number;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 7;
    chosen->AddVariant(number);
    std::string left, right, labels;
    g_onDialog = [&](CXDualListDialog& dialog) {
        left = Rows(dialog.GetAvailableList());
        right = Rows(dialog.GetChosenList());
        CString shown;
        dialog.GetDlgItemText(CXDualListDialog::IDC_AVAILABLE_LABEL, shown);
        labels = vesk::Utf16ToUtf8(shown.GetString());
        dialog.GetDlgItemText(CXDualListDialog::IDC_CHOSEN_LABEL, shown);
        labels += "/" + vesk::Utf16ToUtf8(shown.GetString());
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_EQ(Open(u"function (v) { if (v == 'bad') throw 'no'; if (v == 'none') return;"
                   u" return v == 'blank' ? '' : 'n' + v; }"),
              u"false");
    EXPECT_TRUE(g_sawDialog);
    // Sorted by text: the empty text first.
    EXPECT_EQ(left, "|No Value|No Value");
    EXPECT_EQ(right, "n7");
    EXPECT_EQ(labels, "Tools/In use");
    EXPECT_EQ(Values(available), "8:bad,8:none,8:blank") << "Cancel leaves the lists alone";
    EXPECT_EQ(Values(chosen), "3:7");
}

TEST_F(DualListDialog, SelectedRowsMoveByIdentityAndOKWritesTheValuesBackInRowOrder)
{
    // Two values with one text are two rows; moving one leaves the other.
    VARIANT one, other;
    VariantInit(&one);
    VariantInit(&other);
    one.vt = other.vt = VT_I4;
    one.lVal = 1;
    other.lVal = 2;
    available->AddVariant(one);
    available->AddString(u"cc");
    available->AddVariant(other);
    available->AddString(u"aa");
    std::string afterAdd, afterRemoveAll;
    g_onDialog = [&](CXDualListDialog& dialog) {
        CListBox& left = dialog.GetAvailableList();
        // Rows: aa, cc, same, same. Pick cc and the first "same".
        for (int row = 0; row < left.GetCount(); ++row) left.SetSel(row, FALSE);
        left.SetSel(1, TRUE);
        left.SetSel(2, TRUE);
        Command(dialog, CDualListManager::IDC_ADD);
        afterAdd = Rows(left) + " / " + Rows(dialog.GetChosenList());
        // Everything back, then everything across, then the second "same"
        // back by a double click.
        Command(dialog, CDualListManager::IDC_REMOVE_ALL);
        afterRemoveAll = Rows(left) + " / " + Rows(dialog.GetChosenList());
        Command(dialog, CDualListManager::IDC_ADD_ALL);
        CListBox& right = dialog.GetChosenList();
        for (int row = 0; row < right.GetCount(); ++row) right.SetSel(row, row == 3);
        Command(dialog, CXDualListDialog::IDC_CHOSEN, LBN_DBLCLK);
        dt::PumpUntilIdle();
        const auto snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(snapshots);
        dt::SaveWindowPng(dialog.m_hWnd, (snapshots / "dual_list_dialog.png").string());
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(Open(u"function (v) { return typeof v == 'number' ? 'same' : v; }"), u"true");
    EXPECT_EQ(afterAdd, "aa|same / cc|same");
    EXPECT_EQ(afterRemoveAll, "aa|cc|same|same / ");
    // The values themselves come back, numbers as numbers, sorted by text;
    // one of the two numbers went back to the left.
    EXPECT_EQ(Values(chosen), "8:aa,8:cc,3:" + std::string(Values(available) == "3:1" ? "2" : "1"));
    EXPECT_EQ(Values(available).substr(0, 2), "3:");
}

} // namespace
