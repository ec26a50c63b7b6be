// The property list dialog: the editor each action gives, the rows the three
// lists make, values edited in place and written back as text on OK only,
// a row that cannot be edited, and a choice taken from a drop-down.
#include "scriptobjects/ui/CXPropertyListDialog.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "scriptobjects/data/CXOption.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/commctrl/commctrl.h"

#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;

// Holds what the current test does to the open dialog. Its lambda captures the test's locals by
// reference, which works because it runs inside Run(), while those locals still exist; TearDown
// empties it so the next test can't call it.
std::function<void(CXPropertyListDialog&)> g_onDialog;

// DoModal blocks the test, so the test's steps run from this timer, which the dialog's own message
// loop dispatches. Each firing kills its timer and sets a new one only while the window is not yet
// visible, so the handler runs once per dialog.
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    const HWND window = ::FindWindow(nullptr, u"Settings");
    if (!window || !::IsWindowVisible(window)) {
        ::SetTimer(nullptr, 0, 20, ActOnDialog);
        return;
    }
    // Each test's handler ends the dialog; without one it is cancelled.
    auto* dialog = dynamic_cast<CXPropertyListDialog*>(CWnd::FromHandlePermanent(window));
    if (dialog && g_onDialog)
        g_onDialog(*dialog);
    else
        ::SendMessage(window, WM_COMMAND, IDCANCEL, 0);
}

VARIANT Text(const char16_t* text) { return dispatch_calls::Str(text); }
VARIANT Int(LONG n) { return dispatch_calls::Int(n); }

// VT_NULL differs from the VT_EMPTY that VariantInit leaves: as an action, null gives the text
// editor and empty gives none.
VARIANT Null()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_NULL;
    return v;
}

// No reference is added, so the variant takes over the one the new object started with, and
// VariantClear on it gives that up.
VARIANT Object(CCmdTarget* object)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object->GetIDispatch(FALSE); // the object's one reference
    return v;
}

// A list of the values, which it copies; the values are cleared.
CXList* ListOf(std::initializer_list<VARIANT> values)
{
    auto* list = new CXList;
    // v is a bitwise copy that shares its string or object with the caller's variant. Clearing it
    // frees that content, so variants passed in must not be used or cleared again.
    for (VARIANT v : values) {
        list->AddVariant(v);
        VariantClear(&v);
    }
    return list;
}

// A test fills the three lists, sets g_onDialog, calls Run() and then checks ValuesNow(). The
// fixture holds each list's first reference until TearDown.
class PropertyListDialog : public ::testing::Test {
protected:
    void SetUp() override { InitCommonControls(); }
    void TearDown() override
    {
        g_onDialog = nullptr;
        for (CXList* list : {names, values, actions})
            if (list) list->GetIDispatch(FALSE)->Release();
    }
    bool Run()
    {
        // The title must stay the one ActOnDialog searches for; with another, the timer would keep
        // renewing itself and DoModal would not return.
        CXPropertyListDialog dialog(u"Settings", u"Change the settings", u"Name", u"Value", names, values, actions);
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, ActOnDialog);
        const bool ok = dialog.DoModal() == IDOK;
        ::KillTimer(nullptr, timer);
        return ok;
    }
    // A point in the value cell of a row, in the list's coordinates.
    static POINT ValuePoint(CXPropertyListDialog& dialog, int row)
    {
        CListCtrl* list = static_cast<CListCtrl*>(dialog.GetDlgItem(CXPropertyListDialog::IDC_LIST));
        CRect rect;
        list->GetItemRect(row, &rect, LVIR_BOUNDS);
        // Ten pixels into the second column, halfway down the row: a first column 120 wide and a
        // row from 20 to 36 give (130, 28).
        return POINT{list->GetColumnWidth(0) + 10, rect.top + rect.Height() / 2};
    }
    // The values list's items as "type:text," each.
    std::string ValuesNow() const
    {
        std::string out;
        for (POSITION pos = values->GetHeadPosition(); pos;) {
            const VARIANT* item = values->GetNext(pos);
            // Converting into a separate variant leaves the list's item with its own type, which
            // the output reports: VT_I4 is 3 and VT_BSTR is 8, so a number 5 gives "3:5," and a
            // text 5 gives "8:5,".
            VARIANT text;
            VariantInit(&text);
            VariantChangeType(&text, item, 0, VT_BSTR);
            out += std::to_string(item->vt) + ":" + (text.bstrVal ? vesk::Utf16ToUtf8(text.bstrVal) : "") + ",";
            VariantClear(&text);
        }
        return out;
    }
    CXList* names = nullptr;
    CXList* values = nullptr;
    CXList* actions = nullptr;
};

TEST(PropertyListEditors, TheActionChoosesTheEditor)
{
    using E = CXPropertyListDialog::Editor;
    VARIANT none;
    VariantInit(&none);
    VARIANT number = Int(3);
    VARIANT null = Null();
    VARIANT text = Text(u"pick");
    VARIANT list = Object(new CXList);
    VARIANT option = Object(new CXOption);
    const struct {
        const char* what;
        const VARIANT* action;
        E editor;
    } cases[] = {
        {"null", &null, E::Text},       {"a list", &list, E::Choices}, {"another object", &option, E::Button},
        {"a text", &text, E::Button},   {"empty", &none, E::None},     {"a number", &number, E::None},
        {"no action", nullptr, E::None},
    };
    for (const auto& c : cases) EXPECT_EQ(CXPropertyListDialog::EditorFor(c.action), c.editor) << c.what;
    // Only these three own a string or an object; the number, null and empty variants have nothing
    // to free.
    for (VARIANT* v : {&text, &list, &option}) VariantClear(v);
}

TEST_F(PropertyListDialog, RowsEndWithTheShortestListAndOKWritesEveryValueAsText)
{
    // Three names and three actions against two values: the row count follows the values, so
    // "Extra" gets no row.
    names = ListOf({Text(u"Level"), Text(u"Mode"), Text(u"Extra")});
    values = ListOf({Int(5), Text(u"fast")});
    actions = ListOf({Null(), Null(), Null()});
    int rows = -1;
    g_onDialog = [&](CXPropertyListDialog& dialog) {
        rows = dialog.GetRowCount();
        // The second value edited in place.
        dialog.EditRowAt(ValuePoint(dialog, 1));
        // The handler's checks are EXPECT, not ASSERT: a fatal one would return before the command
        // that ends the dialog, leaving DoModal running.
        EXPECT_EQ(dialog.GetEditRow(), 1);
        CString shown;
        dialog.GetEditBox().GetWindowText(shown);
        EXPECT_EQ(shown, CString(u"fast"));
        // The edit is still open when OK arrives, so "slow" in the result shows that OK commits a
        // pending edit.
        dialog.GetEditBox().SetWindowText(u"slow");
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    };
    EXPECT_TRUE(Run());
    EXPECT_EQ(rows, 2);
    // The number comes back as text although it was never edited.
    EXPECT_EQ(ValuesNow(), "8:5,8:slow,");
}

TEST_F(PropertyListDialog, CancelWritesNothing)
{
    names = ListOf({Text(u"Level")});
    values = ListOf({Int(5)});
    actions = ListOf({Null()});
    g_onDialog = [&](CXPropertyListDialog& dialog) {
        dialog.EditRowAt(ValuePoint(dialog, 0));
        dialog.GetEditBox().SetWindowText(u"9");
        // The commit changes only the dialog's row. The values list keeps the number 5, type
        // included, because Cancel follows.
        dialog.CommitEdit();
        EXPECT_EQ(dialog.GetValueAt(0), CString(u"9"));
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
    };
    EXPECT_FALSE(Run());
    EXPECT_EQ(ValuesNow(), "3:5,");
}

TEST_F(PropertyListDialog, ARowWithoutAnEditorStillEndsTheEditBeforeIt)
{
    VARIANT empty;
    VariantInit(&empty);
    names = ListOf({Text(u"Level"), Text(u"Fixed")});
    values = ListOf({Text(u"1"), Text(u"locked")});
    actions = ListOf({Null(), empty});
    g_onDialog = [&](CXPropertyListDialog& dialog) {
        dialog.EditRowAt(ValuePoint(dialog, 0));
        dialog.GetEditBox().SetWindowText(u"2");
        // Row 1 has an empty action, so no editor opens there, but the call first commits "2" to
        // row 0 and hides the edit box; -1 means no row is being edited.
        dialog.EditRowAt(ValuePoint(dialog, 1));
        EXPECT_EQ(dialog.GetEditRow(), -1);
        EXPECT_FALSE(dialog.GetEditBox().IsWindowVisible());
        EXPECT_EQ(dialog.GetValueAt(0), CString(u"2"));
        EXPECT_EQ(dialog.GetValueAt(1), CString(u"locked"));
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    };
    EXPECT_TRUE(Run());
    EXPECT_EQ(ValuesNow(), "8:2,8:locked,");
}

TEST_F(PropertyListDialog, AnAssociationOffersItsKeyAndGivesItsValue)
{
    auto* debug = new CXAssociation;
    debug->SetStrings(u"Debug", u"D");
    // The list shows the association's key "Debug", while choosing it stores its value "D". The
    // plain text "Release" is listed as it stands.
    auto* choices = ListOf({Text(u"Release"), Object(debug)});
    names = ListOf({Text(u"Build")});
    values = ListOf({Text(u"R")});
    VARIANT action;
    VariantInit(&action);
    action.vt = VT_DISPATCH;
    action.pdispVal = choices->GetIDispatch(FALSE);
    actions = ListOf({action}); // the list's reference goes to the actions
    std::string offered;
    g_onDialog = [&](CXPropertyListDialog& dialog) {
        dialog.EditRowAt(ValuePoint(dialog, 0));
        EXPECT_EQ(dialog.GetEditRow(), 0);
        // Sends the notification a click on the drop-down button would give, which fills and shows
        // the choice list.
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CXPropertyListDialog::IDC_DROP_DOWN, BN_CLICKED),
                           reinterpret_cast<LPARAM>(dialog.GetDlgItem(CXPropertyListDialog::IDC_DROP_DOWN)->m_hWnd));
        CItemListBox& list = dialog.GetChoiceList();
        EXPECT_TRUE(list.IsWindowVisible());
        for (int i = 0; i < list.GetCount(); ++i) {
            CString entry;
            list.GetText(i, entry);
            offered += vesk::Utf16ToUtf8(entry.GetString()) + ";";
        }
        const int at = list.FindStringExact(-1, u"Debug");
        EXPECT_GE(at, 0);
        // A missing entry gives -1; the handler then skips the choice but still goes on to end the
        // dialog.
        if (at >= 0) {
            // Selecting from code sends no notification, so the message after it tells the dialog
            // that an entry was clicked.
            list.SetCurSel(at);
            dialog.SendMessage(UM_CHILD_CLICKED, 0, 0);
        }
        ::SendMessage(dialog.m_hWnd, WM_COMMAND, IDOK, 0);
    };
    EXPECT_TRUE(Run());
    EXPECT_EQ(offered, "Release;Debug;"); // in the list's order
    EXPECT_EQ(ValuesNow(), "8:D,");
}

} // namespace
