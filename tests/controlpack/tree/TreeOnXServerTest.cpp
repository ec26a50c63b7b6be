// The sample tree on an X server with the real pointer: a click on an
// expand button and on the header, and a tip over a clipped cell that maps
// and goes again soon after the pointer leaves. Skipped without an X server
// named in VESK_TEST_DISPLAY.
#include "TreeSample.h"

#include "platform/display/GtkDisplay.h"
#include "tests/platform/display/XServerFixture.h"

#include <gtk/gtk.h>

#include <cairo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace ht = vesk::display::test;
using namespace treetest;

namespace {

int RunWhilePumping(const std::string& cmd, DWORD timeoutMs = 15000)
{
    std::atomic<bool> done{false};
    int status = -1;
    std::thread t([&] {
        status = std::system(cmd.c_str());
        done.store(true);
    });
    ht::PumpUntil([&] { return done.load(); }, timeoutMs);
    t.join();
    return status;
}

std::string Xy(CPoint p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

class TreeOnXServer : public TreeFixture {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no X server for display tests (VESK_TEST_DISPLAY unset)";
        turn_ = std::make_unique<XServerTurn>(d);
        setenv("DISPLAY", d, 1);
        setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        previous_ = vesk::CurrentDisplayBackend();
        ASSERT_TRUE(vesk::InstallGtkDisplayIfAvailable());
        gtk_ = vesk::display::GtkDisplay::Instance();
        ASSERT_NE(gtk_, nullptr);
        vesk::SetDisplayBackend(gtk_);
        TreeFixture::SetUp();
    }
    void TearDown() override
    {
        if (!gtk_) return;
        TreeFixture::TearDown();
        ht::PumpUntilIdle();
        vesk::SetDisplayBackend(previous_);
        ::SetCursor(nullptr);
    }
    bool Mapped(HWND w)
    {
        GtkWidget* widget = gtk_->WidgetOf(w);
        return widget && gtk_widget_get_mapped(widget);
    }
    CPoint Screen(CWnd* w, CPoint p)
    {
        w->ClientToScreen(&p);
        return p;
    }
    void Shot(const std::string& name)
    {
        CRect window;
        frame->GetWindowRect(&window);
        // From the screen, so that the tip's own window is in the picture.
        EXPECT_TRUE(SaveXScreen(name, &window));
    }
    vesk::display::GtkDisplay* gtk_ = nullptr;
    vesk::DisplayBackend* previous_ = nullptr;
    std::unique_ptr<XServerTurn> turn_;
};

TEST_F(TreeOnXServer, ButtonsHeaderAndTipsWithTheRealPointer)
{
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, TVOXS_COLUMNHDR | TVOXS_ITEMTIPS);
    tree->CListCtrl::InsertColumn(1, u"Value", LVCFMT_LEFT, 70);
    HTREEITEM top = tree->Add(u"top");
    HTREEITEM kid = tree->Add(u"kid", top);
    CSampleTree::Item(kid)->SetSubItem(1, COXTreeSubItem::kText, u"a value much wider than its column", 0);
    tree->Add(u"b");
    tree->Add(u"a");
    ASSERT_TRUE(ht::PumpUntil([&] { return Mapped(frame->m_hWnd); }));
    ht::PumpUntil([] { return false; }, 300); // the first exposure paints

    // The expand button.
    CRect row;
    tree->GetItemRect(top, &row, FALSE);
    const CPoint button(row.left + tree->GetIndent() / 2, row.CenterPoint().y);
    ASSERT_EQ(RunWhilePumping("timeout 10 xdotool mousemove " + Xy(Screen(tree, button)) + " click 1"), 0);
    ASSERT_TRUE(ht::PumpUntil([&] { return CSampleTree::Item(top)->expanded != FALSE; }, 3000));
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"top", u"kid", u"b", u"a"}));

    // The header sorts.
    CRect item;
    tree->GetTreeHeader().GetItemRect(0, &item);
    ASSERT_EQ(RunWhilePumping("timeout 10 xdotool mousemove " + Xy(Screen(&tree->GetTreeHeader(), item.CenterPoint())) +
                              " click 1"),
              0);
    ASSERT_TRUE(ht::PumpUntil([&] { return tree->GetTreeHeader().GetSortOrder() == 1; }, 3000));
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"a", u"b", u"top", u"kid"}));

    // A tip over the clipped cell maps; it goes soon after the pointer leaves.
    CRect kidRow;
    tree->GetItemRect(kid, &kidRow, FALSE);
    const CPoint cell(kidRow.left + tree->GetColumnWidth(0) + 10, kidRow.CenterPoint().y);
    COXItemTipWnd& tip = tree->GetItemTip().GetTipWnd();
    ASSERT_EQ(RunWhilePumping("timeout 10 xdotool mousemove " + Xy(Screen(tree, cell)) + " sleep 0.1 mousemove_relative 1 0"), 0);
    ASSERT_TRUE(ht::PumpUntil([&] { return Mapped(tip.m_hWnd); }, 3000));
    ht::PumpUntil([] { return false; }, 150);
    Shot("tree_tip_gtk.png");
    ASSERT_EQ(RunWhilePumping("timeout 10 xdotool mousemove " + Xy(Screen(frame, CPoint(5, 5)))), 0);
    const auto left = std::chrono::steady_clock::now();
    ASSERT_TRUE(ht::PumpUntil([&] { return !Mapped(tip.m_hWnd); }, 3000));
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - left).count();
    // A 100 ms check with room for a loaded X server; a tip left up waits
    // for the next pointer event, which never comes here.
    EXPECT_LT(ms, 600);
}

} // namespace
