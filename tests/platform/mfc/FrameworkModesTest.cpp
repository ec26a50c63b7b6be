// What the framework keeps across windows: the drag-ended flag of a bar
// drag, the cancelling of a focus window's mode before a click elsewhere,
// the help request and the application's object locks.
#include "tests/platform/mfc/BarTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/win/controls/stdctrls.h"

using namespace fwtest;
using namespace bartest;
namespace ht = vesk::display::test;

namespace {

class FrameworkModesTest : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        RegisterResources(dir.dir_.string());
    }
};

TEST_F(FrameworkModesTest, ABarDragSetsTheDragEndedFlagOnlyWhenItDrops)
{
    Bars bars = MakeBars(main, true);
    CToolBar* tb = bars.toolbar;
    CRect inside;
    tb->GetClientRect(&inside);
    const POINT grip{-4, inside.Height() / 2};
    struct Case {
        const char* name;
        bool cancel; // Escape before the button comes up
        BOOL expected;
    };
    const Case cases[] = {{"dropped", false, TRUE}, {"cancelled with Escape", true, FALSE}};
    for (const Case& c : cases) {
        CDockContext::s_bDragEnded = !c.expected; // the opposite of what must come
        CWnd* from = tb->IsFloating() ? static_cast<CWnd*>(tb->GetParentFrame()) : tb;
        const POINT start = tb->IsFloating() ? POINT{20, -6} : grip;
        ht::MouseDown(from->m_hWnd, start);
        ht::MouseMove(main->m_hWnd, POINT{200, 150});
        ht::MouseMove(main->m_hWnd, POINT{220, 160});
        if (c.cancel) ht::Press(VK_ESCAPE);
        ht::MouseUp(main->m_hWnd, POINT{220, 160});
        ht::PumpUntilIdle();
        EXPECT_EQ(CDockContext::s_bDragEnded, c.expected) << c.name;
    }
}

TEST_F(FrameworkModesTest, AClickElsewhereClosesAComboBoxesListThatHasTheFocus)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), main, 0x7300));
    combo.AddString(u"one");
    combo.AddString(u"two");
    struct Case {
        const char* name;
        bool toCombo; // the click is for the combo box itself
        BOOL droppedAfter;
    };
    const Case cases[] = {{"a click elsewhere", false, FALSE}, {"a click on the combo box", true, TRUE}};
    for (const Case& c : cases) {
        combo.SetFocus();
        combo.ShowDropDown(TRUE);
        ASSERT_TRUE(combo.GetDroppedState()) << c.name;
        AfxCancelModes(c.toCombo ? combo.m_hWnd : main->m_hWndMDIClient);
        EXPECT_EQ(combo.GetDroppedState(), c.droppedAfter) << c.name;
        combo.ShowDropDown(FALSE);
    }
    AfxCancelModes(nullptr); // no receiver: nothing to do, nothing breaks
    combo.DestroyWindow();
}

TEST_F(FrameworkModesTest, HelpIsRememberedAndObjectLocksKeepTheApplication)
{
    app->WinHelp(0x10042, HELP_CONTEXT);
    EXPECT_EQ(app->m_dwLastHelpData, 0x10042u);
    EXPECT_EQ(app->m_nLastHelpCmd, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(app->m_nHelpRequests, 1);

    EXPECT_TRUE(AfxOleCanExitApp());
    AfxOleLockApp();
    AfxOleLockApp();
    EXPECT_FALSE(AfxOleCanExitApp());
    AfxOleUnlockApp();
    EXPECT_FALSE(AfxOleCanExitApp()) << "one lock is still held";
    AfxOleUnlockApp();
    AfxOleUnlockApp(); // one too many does not go below none
    EXPECT_TRUE(AfxOleCanExitApp());
    AfxOleLockApp();
    EXPECT_FALSE(AfxOleCanExitApp()) << "an unlock too many was not counted";
    AfxOleUnlockApp();
}

} // namespace
