// The table forms as a panel makes them: each kind's table and combo box
// over its template's controls, empty tables without columns, the combo
// box beside its label, sizes that follow the form, and the getters'
// answers, and the tables' row look.
#include "scriptobjects/ui/CXComboListForm.h"
#include "scriptobjects/ui/CXComboTreeForm.h"
#include "scriptobjects/ui/CXListForm.h"
#include "scriptobjects/ui/CXListTable.h"
#include "scriptobjects/ui/CXToolBarComboBoxButton.h"
#include "scriptobjects/ui/CXTreeForm.h"
#include "scriptobjects/ui/CXTreeTable.h"
#include "tests/app/shared/ScriptValueCalls.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class TableFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"TableFormTest");
        // The forms' tables and combo boxes are common controls, made ready
        // as the program does at start.
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Forms", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 360)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        if (form) form->ExternalRelease();
        if (frame) frame->DestroyWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        delete app;
    }
    void Make(CXTableForm* made)
    {
        form = made;
        CRect client;
        frame->GetClientRect(&client);
        ASSERT_TRUE(form->Create(nullptr, u"Form", WS_CHILD | WS_VISIBLE, client, frame, 100));
        form->SendMessage(WM_INITIALUPDATE);
        vesk::display::test::PumpUntilIdle();
    }
    // The window's rectangle in the form's client coordinates.
    CRect Place(CWnd* window)
    {
        CRect r;
        window->GetWindowRect(&r);
        form->ScreenToClient(&r);
        return r;
    }

    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    CXTableForm* form = nullptr;
};

TEST_F(TableFormTest, EachKindMakesItsTableAndComboEmptyAndWithoutColumns)
{
    const struct {
        std::function<CXTableForm*()> make;
        bool list;
        bool combo;
        const char16_t* getter;
        const char16_t* type;
    } kKinds[] = {
        {[] { return new CXListForm; }, true, false, u"getListTable", u"ListForm"},
        {[] { return new CXTreeForm; }, false, false, u"getTreeTable", u"TreeForm"},
        {[] { return new CXComboListForm; }, true, true, u"getListTable", u"ComboListForm"},
        {[] { return new CXComboTreeForm; }, false, true, u"getTreeTable", u"ComboTreeForm"},
    };
    for (const auto& kind : kKinds) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(kind.type));
        Make(kind.make());
        CXTreeTable* table = form->GetTable();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->IsKindOf(RUNTIME_CLASS(CXListTable)) != FALSE, kind.list);
        EXPECT_EQ(table->GetItemCount(), 0);
        EXPECT_EQ(table->GetHeaderCtrl()->GetItemCount(), 0);
        EXPECT_EQ(form->GetCombo() != nullptr, kind.combo);
        // A selected row takes the selection colours across all its columns,
        // a click anywhere on a row acts on it, and cut-off cells show tips.
        constexpr DWORD kRowLook = TVOXS_ROWSEL | TVOXS_PICKANYWHERE | TVOXS_ITEMTIPS;
        EXPECT_EQ(table->GetExStyle() & kRowLook, kRowLook);
        {
            script_values::ScriptRun run(u"JScript");
            run.Add(u"form", form->GetIDispatch(FALSE));
            EXPECT_TRUE(run.Run(std::u16string(u"if (form.type != '") + kind.type + u"') throw 'type';" +
                                u"if (!form." + kind.getter + u"()) throw 'table';" +
                                (kind.combo ? u"if (form.getComboBox().type != 'ToolBarComboBoxButton') throw 'combo';"
                                            : u"")));
        }
        form->ExternalRelease();
        form = nullptr;
    }
}

TEST_F(TableFormTest, TheComboFollowsItsLabelAndBothFollowTheFormsSize)
{
    Make(new CXComboListForm);
    CWnd* label = form->GetDlgItem(CXTableForm::IDC_LABEL);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(form->GetCombo(), nullptr);
    CWnd* combo = form->GetCombo()->Window();
    ASSERT_NE(combo, nullptr);
    CRect client;
    form->GetClientRect(&client);
    // The table starts a pixel left of the form and fills it below the combo.
    const CRect table = Place(form->GetTable());
    EXPECT_EQ(table.left, -1);
    EXPECT_GT(table.top, Place(combo).bottom - 1);

    // An empty text leaves both where they are.
    const CRect labelBefore = Place(label), comboBefore = Place(combo);
    form->SetComboBoxLabel(u"");
    EXPECT_EQ(Place(label), labelBefore);
    EXPECT_EQ(Place(combo), comboBefore);
    // A long label pushes the combo right; it still reaches the right edge.
    form->SetComboBoxLabel(u"A rather long context label:");
    const CRect longLabel = Place(label);
    EXPECT_GT(longLabel.Width(), labelBefore.Width());
    EXPECT_EQ(longLabel.Height(), labelBefore.Height());
    EXPECT_EQ(Place(combo).left, longLabel.right);
    EXPECT_EQ(Place(combo).right, client.right);

    // A new size: the combo and the table reach the new edges, in their places.
    form->MoveWindow(0, 0, 420, 300);
    vesk::display::test::PumpUntilIdle();
    form->GetClientRect(&client);
    EXPECT_EQ(Place(combo).right, client.right);
    const CRect resized = Place(form->GetTable());
    EXPECT_EQ(resized.left, table.left);
    EXPECT_EQ(resized.top, table.top);
    EXPECT_EQ(resized.Width(), client.Width());
    EXPECT_EQ(resized.bottom, client.bottom + 2);
}

} // namespace
