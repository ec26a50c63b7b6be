// The editor view's column ruler: shown with the "Show Ruler" setting, scaled
// to the view's characters and margin, following sideways scrolling, and
// hidden again without detaching when the setting goes off.
#include "tests/editor/view/SourceEditFixture.h"

#include "app/shell/AppSettings.h"

namespace {

class CSourceEditRulersTest : public SourceEditFixture {
protected:
    void TearDown() override
    {
        g_bShowRuler = 0;
        SourceEditFixture::TearDown();
    }
    std::string LongLines()
    {
        std::string text;
        for (int i = 0; i < 30; ++i) text += "    // " + std::string(200, 'x') + "\n";
        return text;
    }
    CRect Client() const
    {
        CRect rc;
        view_->GetClientRect(&rc);
        return rc;
    }
};

} // namespace

TEST_F(CSourceEditRulersTest, TheRulerCountsTheViewsCharactersAndFollowsSidewaysScrolling)
{
    ASSERT_TRUE(ShowFile("Plain.java", LongLines(), RUNTIME_CLASS(CSourceEdit)));
    EXPECT_FALSE(view_->m_rulers.IsAttached());  // off by default
    const int fullHeight = Client().Height();

    g_bShowRuler = 1;
    view_->RefreshAll();
    vesk::display::test::PumpUntilIdle();
    ASSERT_TRUE(view_->m_rulers.IsAttached());
    EXPECT_TRUE(view_->m_rulers.IsHorizontalRulerShown());
    EXPECT_FALSE(view_->m_rulers.IsVerticalRulerShown());
    EXPECT_EQ(Client().Height(), fullHeight - 20);  // the strip and its line
    const COXRulerBar& ruler = view_->m_rulers.m_horzRuler;
    EXPECT_EQ(ruler.GetUnits(), view_->GetCharWidth());
    EXPECT_EQ(ruler.GetOrigin(), view_->GetMargin());
    EXPECT_NE(ruler.GetFontChecksum(), 0);
    EXPECT_EQ(ruler.GetScrollOffset(), view_->GetMargin());

    // Ten columns to the right: the ruler reads the new position.
    view_->ScrollByLines(0, 10);
    vesk::display::test::PumpUntilIdle();
    EXPECT_EQ(ruler.GetScrollOffset(), view_->GetMargin() + 10 * view_->GetCharWidth());
    view_->ScrollByLines(0, -10);
    vesk::display::test::PumpUntilIdle();
    EXPECT_EQ(ruler.GetScrollOffset(), view_->GetMargin());

    // Off again: hidden, still attached, the client area whole.
    g_bShowRuler = 0;
    view_->RefreshAll();
    EXPECT_TRUE(view_->m_rulers.IsAttached());
    EXPECT_FALSE(view_->m_rulers.IsHorizontalRulerShown());
    EXPECT_EQ(Client().Height(), fullHeight);
}

TEST_F(CSourceEditRulersTest, AViewOpenedWithTheSettingOnHasItsRulerAndClosesCleanly)
{
    g_bShowRuler = 1;
    ASSERT_TRUE(ShowFile("Opened.java", LongLines(), RUNTIME_CLASS(CSourceEdit)));
    EXPECT_TRUE(view_->m_rulers.IsAttached());
    EXPECT_EQ(view_->m_rulers.m_horzRuler.GetUnits(), view_->GetCharWidth());
    const HWND hView = view_->m_hWnd;
    CloseFrame();
    EXPECT_EQ(COXHookWnd::GetHookMap().FindHook(hView), nullptr);
}
