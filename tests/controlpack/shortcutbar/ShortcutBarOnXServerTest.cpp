// The shortcut bar of the sample Customize dialog on an X server with the
// real pointer: a click on a header expands its group and a click on an
// item of its list selects it. Skipped without an X server named in
// VESK_TEST_DISPLAY.
#include "ShortcutBarSample.h"

#include "platform/display/GtkDisplay.h"
#include "tests/platform/display/XServerFixture.h"

#include <gtk/gtk.h>

using namespace shb_sample;
namespace ht = vesk::display::test;

namespace {

class ShortcutBarOnXServer : public XServerFixture {
protected:
    void SetUp() override
    {
        XServerFixture::SetUp();
        if (!gtk_) return;
        sample = std::make_unique<Sample>();
        sample->Open();
    }
    void TearDown() override
    {
        if (!gtk_) return;
        sample->Close();
        sample.reset();
        XServerFixture::TearDown();
    }
    bool Mapped(HWND w)
    {
        GtkWidget* widget = gtk_->WidgetOf(w);
        return widget && gtk_widget_get_mapped(widget);
    }
    // The sample fixture's dialog and pages, opened on the X server.
    struct Sample : ShortcutBarSampleTest {
        void TestBody() override {}
        void Open()
        {
            SetUp();
            const Page pages[] = {{u"Toolbars", u"Commands"}, {u"Toolbars", u"Toolbars"}, {u"Windows", u"Tabbed MDI"},
                                  {u"Windows", u"Instances"}};
            for (int i = 0; i < 4; ++i) AddPage(pages[i], i);
            Initialise();
        }
        void Close() { TearDown(); }
        using ShortcutBarSampleTest::dialog;
        using ShortcutBarSampleTest::HeaderCentre;
        using ShortcutBarSampleTest::ItemCentre;
    };
    std::unique_ptr<Sample> sample;
};

TEST_F(ShortcutBarOnXServer, RealClicksExpandAGroupAndSelectAnItem)
{
    COXShortcutBar& bar = sample->dialog.bar;
    ASSERT_TRUE(ht::PumpUntil([&] { return Mapped(sample->dialog.m_hWnd); }, 5000));
    ht::PumpUntil([] { return false; }, 300); // the first exposure paints
    const HSHBGROUP windows = bar.FindGroupByTitle(u"Windows");
    ASSERT_NE(windows, 0u);
    ASSERT_NE(bar.GetExpandedGroup(), windows);
    ASSERT_TRUE(ClickAt(bar.m_hWnd, sample->HeaderCentre(windows)));
    ASSERT_TRUE(ht::PumpUntil([&] { return bar.GetExpandedGroup() == windows; }, 3000));
    COXSHBListCtrl* list = bar.GetGroupList(windows);
    ASSERT_TRUE(list);
    ASSERT_TRUE(ht::PumpUntil([&] { return ::IsWindowVisible(list->m_hWnd) != FALSE; }, 3000));
    EXPECT_EQ(list->GetItemText(1, 0), CString(u"Tabbed MDI"));
    ASSERT_TRUE(ClickAt(list->m_hWnd, sample->ItemCentre(list, 1)));
    ASSERT_TRUE(ht::PumpUntil([&] { return list->GetSelectedItem() == 1; }, 3000));
    ht::PumpUntil([] { return false; }, 200);
    CRect window;
    sample->dialog.GetWindowRect(&window);
    EXPECT_TRUE(SaveXScreen("shortcutbar_on_xserver.png", &window));
}

} // namespace
