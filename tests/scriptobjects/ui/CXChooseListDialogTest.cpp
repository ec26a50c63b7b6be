// The list chooser as scripts open it through Host.chooseFromList and
// Host.chooseItem: the rows (sorted or in list order, empty texts left out,
// the formatter's texts), the start row, and what comes back after OK or
// Cancel in the single and multiple modes; the copy command; bad lists.
#include "scriptobjects/ui/CXChooseListDialog.h"
#include "scriptobjects/ui/CXChooseListSingleSortDialog.h"

#include "tests/scriptobjects/ui/ChoiceDialogScript.h"

#include "platform/base/globalmem.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxres.h"
#include "platform/win/controls/stdctrls.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace dt = vesk::display::test;
using choice_script::Command;
using choice_script::Rows;
using choice_script::WhenUp;

// The selected rows' indexes, "," between them.
std::string Selected(CListBox& box)
{
    std::string out;
    for (int row = 0; row < box.GetCount(); ++row)
        if (box.GetSel(row) > 0) out += (out.empty() ? "" : ",") + std::to_string(row);
    return out;
}

std::string ClipboardText()
{
    std::string text;
    if (!::OpenClipboard(nullptr)) return "<no clipboard>";
    if (HANDLE block = ::GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const char16_t*>(::GlobalLock(block))) text = vesk::Utf16ToUtf8(chars);
        ::GlobalUnlock(block);
    }
    ::CloseClipboard();
    return text;
}

class ChooseListDialog : public ::testing::Test {
protected:
    void TearDown() override
    {
        choice_script::Release(items);
        dt::PumpUntilIdle();
    }
    // A number, an empty text (never a row) and three words.
    CXList* items = choice_script::ListOf(
        {CComVariant(u"beta"), CComVariant(u"alpha"), CComVariant(static_cast<LONG>(3)), CComVariant(u""), CComVariant(u"gamma")});
};

TEST_F(ChooseListDialog, TheModesShowTheirRowsAndAnswerTheChosenValues)
{
    // What the user does once the rows are read: select rows, press a
    // button, or double-click the current row.
    enum class Act { Ok, Cancel, SelectAllOk, DoubleClick };
    const struct {
        const char16_t* call;
        const char16_t* caption;
        const char* rows;
        const char* startSelection; // current row (single) or selected rows (multiple)
        std::vector<int> select;    // rows selected before acting; none: as the dialog started
        Act act;
        const char16_t* answer;
    } cases[] = {
        // chooseItem starts on the first row beginning with the text, case
        // aside; the value comes back, a number as a number.
        {u"Host.chooseItem('Pick', 'Which?', items, 'BE')", u"Pick", "3|alpha|beta|gamma", "2", {}, Act::Ok,
         u"string:beta"},
        {u"Host.chooseItem('Pick', 'Which?', items, 0, null, false)", u"Pick", "beta|alpha|3|gamma", "0", {2},
         Act::Ok, u"number:3"},
        {u"Host.chooseItem('Pick', 'Which?', items, '1')", u"Pick", "3|alpha|beta|gamma", "1", {}, Act::Ok,
         u"string:alpha"},
        // An index past the rows leaves none current: OK answers nothing.
        {u"Host.chooseItem('Pick', 'Which?', items, 9)", u"Pick", "3|alpha|beta|gamma", "", {}, Act::Ok, u"empty"},
        {u"Host.chooseItem('Pick', 'Which?', items, 'be')", u"Pick", "3|alpha|beta|gamma", "2", {}, Act::Cancel,
         u"empty"},
        // Several values, sorted by default: a new list in row order.
        {u"Host.chooseFromList('Which?', items)", u"Choose List", "3|alpha|beta|gamma", "", {}, Act::SelectAllOk,
         u"[number:3,string:alpha,string:beta,string:gamma]"},
        {u"Host.chooseFromList('Which?', items, null, true, false)", u"Choose List", "beta|alpha|3|gamma", "",
         {2, 0}, Act::Ok, u"[string:beta,number:3]"},
        // Nothing selected is nothing, not an empty list.
        {u"Host.chooseFromList('Which?', items, null, true, false)", u"Choose List", "beta|alpha|3|gamma", "", {},
         Act::Ok, u"empty"},
        {u"Host.chooseFromList('Which?', items, null, true)", u"Choose List", "3|alpha|beta|gamma", "", {1},
         Act::Cancel, u"empty"},
        // One value in list order; the formatter's texts, failures and
        // empty answers leaving their values out.
        {u"Host.chooseFromList('Which?', items, function (v) { if (v == 'alpha') throw 'no';"
         u" return v == 'beta' ? '' : String(v).toUpperCase(); }, false, false)",
         u"Choose List", "3|GAMMA", "", {1}, Act::DoubleClick, u"string:gamma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.call));
        std::string rows, start, prompt;
        bool selectAllShown = false;
        WhenUp<CXChooseListDialog>(c.caption, [&](CXChooseListDialog& dialog) {
            CListBox& list = dialog.GetList();
            rows = Rows(list);
            start = dialog.IsMultiple() ? Selected(list)
                                        : (list.GetCurSel() < 0 ? "" : std::to_string(list.GetCurSel()));
            CString text;
            dialog.GetDlgItemText(CXChooseListDialog::IDC_PROMPT, text);
            prompt = vesk::Utf16ToUtf8(text.GetString());
            selectAllShown = ::IsWindowVisible(::GetDlgItem(dialog.m_hWnd, CXChooseListDialog::IDC_SELECT_ALL));
            for (int row : c.select) {
                if (dialog.IsMultiple())
                    list.SetSel(row, TRUE);
                else
                    list.SetCurSel(row);
            }
            switch (c.act) {
            case Act::Ok: Command(dialog, IDOK); break;
            case Act::Cancel: Command(dialog, IDCANCEL); break;
            case Act::SelectAllOk:
                Command(dialog, CXChooseListDialog::IDC_SELECT_ALL);
                Command(dialog, IDOK);
                break;
            // The list asks its dialog for the default action (as on a
            // double click) when it gets Edit/Copy.
            case Act::DoubleClick: ::SendMessage(list.GetSafeHwnd(), WM_COMMAND, 57634, 0); break;
            }
        });
        EXPECT_EQ(choice_script::Run(u"show(" + std::u16string(c.call) + u")", {{u"items", items}}), c.answer);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(start, c.startSelection);
        EXPECT_EQ(prompt, "Which?");
        // "Select All" only where several rows can be chosen: every
        // chooseFromList case here but the last.
        EXPECT_EQ(selectAllShown, std::u16string(c.caption) == u"Choose List" && c.act != Act::DoubleClick);
    }
    // The caller's list is as it was.
    EXPECT_EQ(items->GetCount(), 5);
}

TEST_F(ChooseListDialog, SortedSingleChoiceStartsOnTheFirstRowAndAnswersItsValue)
{
    std::string rows;
    WhenUp<CXChooseListSingleSortDialog>(u"Choose List", [&](CXChooseListSingleSortDialog& dialog) {
        rows = Rows(dialog.GetList()) + " @" + std::to_string(dialog.GetList().GetCurSel());
        Command(dialog, IDOK);
    });
    EXPECT_EQ(choice_script::Run(u"show(Host.chooseFromList('Which?', items, null, false))", {{u"items", items}}),
              u"number:3");
    EXPECT_EQ(rows, "3|alpha|beta|gamma @0");
}

TEST_F(ChooseListDialog, CopyPutsTheChosenRowsTextsOnTheClipboardOneLineEach)
{
    choice_script::Release(items);
    items = choice_script::ListOf({CComVariant(u"a"), CComVariant(u"b"), CComVariant(u"c"), CComVariant(u"d")});
    std::string byCommand, byKeys, byInsertKeys, withNothing;
    WhenUp<CXChooseListDialog>(u"Choose List", [&](CXChooseListDialog& dialog) {
        CListBox& list = dialog.GetList();
        for (int row : {0, 1, 2}) list.SetSel(row, TRUE);
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, ID_EDIT_COPY, 0);
        byCommand = ClipboardText();
        auto only = [&list](std::initializer_list<int> rows) {
            for (int row = 0; row < list.GetCount(); ++row) list.SetSel(row, FALSE);
            for (int row : rows) list.SetSel(row, TRUE);
        };
        // Ctrl+C in the list, with another choice of rows.
        only({1, 3});
        ::SetFocus(list.m_hWnd);
        dt::Press('C', false, true);
        choice_script::PumpThrough(dialog);
        byKeys = ClipboardText();
        only({0});
        dt::Press(VK_INSERT, false, true);
        choice_script::PumpThrough(dialog);
        byInsertKeys = ClipboardText();
        // Nothing selected leaves the clipboard as it was.
        only({});
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, ID_EDIT_COPY, 0);
        withNothing = ClipboardText();
        Command(dialog, IDCANCEL);
    });
    EXPECT_EQ(choice_script::Run(u"show(Host.chooseFromList('Which?', items, null, true, false))",
                                 {{u"items", items}}),
              u"empty");
    EXPECT_EQ(byCommand, "a\nb\nc");
    EXPECT_EQ(byKeys, "b\nd");
    EXPECT_EQ(byInsertKeys, "a");
    EXPECT_EQ(withNothing, "a");
}

TEST_F(ChooseListDialog, AListThatIsNotAListIsRefusedAndAnEmptyOneAnswersNothing)
{
    const struct {
        const char16_t* call;
        const char16_t* error;
    } refused[] = {
        {u"Host.chooseFromList('Which?', 5)", u"Invalid parameter 2 in call to Host.chooseFromList(). Expected"},
        {u"Host.chooseFromList('Which?', null, null, false)", u"Invalid parameter 2 in call to Host.chooseFromList()"},
        {u"Host.chooseItem('Pick', 'Which?', 'items')", u"Invalid parameter 3 in call to Host.chooseItem(). Expected"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(r.call));
        bool opened = false;
        modal_step::WhenUp([] { return ::FindWindow(nullptr, u"Choose List"); }, [&](HWND window) {
            opened = true;
            ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
        });
        const std::u16string answer = choice_script::Run(u"show(" + std::u16string(r.call) + u")");
        EXPECT_NE(answer.find(r.error), std::u16string::npos) << vesk::Utf16ToUtf8(answer);
        EXPECT_FALSE(opened);
    }
    // An empty list, or one whose values all have empty texts, shows no
    // rows; OK then answers nothing.
    CXList* blank = choice_script::ListOf({CComVariant(u""), CComVariant(u"")});
    for (const char16_t* list : {u"empty", u"blank"}) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(list));
        int rows = -1;
        WhenUp<CXChooseListDialog>(u"Pick", [&](CXChooseListDialog& dialog) {
            rows = dialog.GetList().GetCount();
            Command(dialog, IDOK);
        });
        CXList* empty = new CXList;
        EXPECT_EQ(choice_script::Run(u"show(Host.chooseItem('Pick', 'Which?', " + std::u16string(list) + u", 'a'))",
                                     {{u"empty", empty}, {u"blank", blank}}),
                  u"empty");
        EXPECT_EQ(rows, 0);
        choice_script::Release(empty);
    }
    choice_script::Release(blank);
}

} // namespace
