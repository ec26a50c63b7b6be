// The list view's rows as a tree built on it uses them: owner-drawn rows
// measured by their owner, hit tests across an owner-drawn row, the label
// editor there while the parent hears of it, and finding rows by lParam
// through any mix of insertions, deletions, changes and sorting.
#include "tests/platform/win/commctrl/ListViewFixture.h"

#include <algorithm>
#include <random>

using namespace cctest;

namespace {

// Drives list views in report view and checks their row heights, hit tests, label editor and
// searches by lParam. The fixture puts its own handler in front of the inherited `extra` hook:
// measure requests are counted and answered from `height`, draw requests are claimed without
// painting, and other messages go on to the earlier handler. Since a list asks for its row height
// while it is being created, a test sets `height` before it calls Report. The search test applies
// the same random changes to the control and to a plain vector, then compares their answers.
class ListViewRows : public CommonControlTest {
protected:
    void SetUp() override
    {
        CommonControlTest::SetUp();
        // Copied before `extra` is overwritten and captured by value, so the new handler forwards
        // to the earlier one and not to itself.
        auto notify = extra;
        extra = [this, notify](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* r) {
            if (msg == WM_MEASUREITEM) {
                auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
                ++measured;
                lastType = mis->CtlType;
                // Read before the next line can overwrite it: on arrival itemHeight holds the
                // list's own proposal.
                offered = static_cast<int>(mis->itemHeight);
                // With `height` left at 0 the proposal stands, which is what the hit test case
                // uses.
                if (height > 0) mis->itemHeight = static_cast<UINT>(height);
                *r = TRUE;
                return true;
            }
            if (msg == WM_DRAWITEM) {
                *r = TRUE;
                return true;
            }
            return notify(msg, wParam, lParam, r);
        };
    }
    HWND Report(DWORD style)
    {
        HWND lv = Ctl(WC_LISTVIEW, u"", LVS_REPORT | WS_BORDER | style, {10, 10, 410, 260}, 100);
        LvAddColumn(lv, 0, u"Name", 120);
        LvAddColumn(lv, 1, u"Size", 80);
        return lv;
    }
    // The distance between the tops of rows 0 and 1, so the list needs two items first.
    int RowHeight(HWND lv)
    {
        RECT a = LvRect(lv, 0, LVIR_BOUNDS), b = LvRect(lv, 1, LVIR_BOUNDS);
        return b.top - a.top;
    }
    int measured = 0;
    int height = 0;
    int offered = 0;
    UINT lastType = 0;
};

TEST_F(ListViewRows, OwnerDrawnRowsAskTheirOwnerForTheirHeight)
{
    height = 23;
    HWND lv = Report(LVS_OWNERDRAWFIXED);
    EXPECT_GE(measured, 1); // at creation
    EXPECT_EQ(lastType, ODT_LISTVIEW);
    EXPECT_GT(offered, 0); // the list's own height is offered first
    LvInsert(lv, 0, u"a");
    LvInsert(lv, 1, u"b");
    EXPECT_EQ(RowHeight(lv), 23);
    // A moved or sized list asks again: the way an owner changes the height.
    height = 31;
    const int before = measured;
    RECT r;
    GetWindowRect(lv, &r);
    // The size is the present one and nothing moves. Leaving out SWP_NOSIZE makes the structure
    // describe a sizing, and that is enough for the list to ask again.
    WINDOWPOS pos{lv, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                  SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER};
    SendMessage(lv, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    EXPECT_GT(measured, before);
    EXPECT_EQ(RowHeight(lv), 31);
    // A list its owner does not draw never asks.
    measured = 0;
    HWND plain = Report(0);
    SetWindowPos(plain, nullptr, 0, 0, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(measured, 0);
}

TEST_F(ListViewRows, OwnerDrawnRowsHitTestAcrossTheirWidth)
{
    HWND lv = Report(LVS_OWNERDRAWFIXED);
    LvInsert(lv, 0, u"a");
    RECT b = LvRect(lv, 0, LVIR_BOUNDS);
    LVHITTESTINFO ht{};
    // The columns are 120 and 80 wide, so 150 lies 30 pixels into the second one, far from the
    // label.
    ht.pt = POINT{b.left + 150, (b.top + b.bottom) / 2}; // over the second column
    EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 0);
    EXPECT_TRUE(ht.flags & LVHT_ONITEM);
    HWND plain = Report(0);
    LvInsert(plain, 0, u"a");
    LVHITTESTINFO ht2{};
    ht2.pt = ht.pt;
    // Without owner drawing or full-row select, a point over the second column belongs to no item.
    EXPECT_EQ(SendMessage(plain, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht2)), -1);
}

TEST_F(ListViewRows, TheLabelEditorExistsWhileTheParentHearsOfIt)
{
    HWND lv = Report(LVS_EDITLABELS);
    LvInsert(lv, 0, u"first");
    HWND during = nullptr;
    // Starts as true so that the check below fails if the notification never arrives.
    bool visibleDuring = true;
    bool refuse = false;
    answer = [&](NMHDR* h, LRESULT* r) {
        if (h->code != LVN_BEGINLABELEDIT) return;
        during = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0));
        visibleDuring = during && IsWindowVisible(during);
        *r = refuse ? TRUE : FALSE;
    };
    SetFocus(lv);
    HWND edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(during, edit);
    EXPECT_FALSE(visibleDuring); // shown only once the parent lets it go on
    EXPECT_TRUE(IsWindowVisible(edit));
    EXPECT_EQ(GetFocus(), edit);
    dt::Press(VK_ESCAPE);
    dt::PumpUntilIdle();
    // Refused: the editor the parent saw is gone and the list edits nothing.
    refuse = true;
    during = nullptr;
    EXPECT_EQ(SendMessage(lv, LVM_EDITLABEL, 0, 0), 0);
    // IsWindow(nullptr) is false too, so without this check the next one would pass even if no
    // editor had been made.
    ASSERT_NE(during, nullptr);
    EXPECT_FALSE(IsWindow(during));
    EXPECT_EQ(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0), 0);
    EXPECT_EQ(Seen(LVN_ENDLABELEDIT), 1); // only the escaped edit ended
}

TEST_F(ListViewRows, FindingByParamFollowsEveryChange)
{
    HWND lv = Report(0);
    std::vector<LPARAM> model;
    // The fixed seed repeats the same run each time, so a step number printed by a failure can be
    // reached again.
    std::mt19937 rng(7);
    // An index below n. The lower bound of 1 avoids a modulo by zero, and n of 0 gives 0.
    auto pick = [&](size_t n) { return static_cast<size_t>(rng() % std::max<size_t>(n, 1)); };
    auto find = [&](LPARAM p, int start, UINT extra) {
        LVFINDINFO fi{};
        fi.flags = LVFI_PARAM | extra;
        fi.lParam = p;
        return static_cast<int>(SendMessage(lv, LVM_FINDITEM, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(&fi)));
    };
    // The rule the control must match: look after `start`, then, when wrapping, from 0 up to and
    // including `start`. With 5 rows and start 2 the order is 3, 4, 0, 1, 2. As lParams repeat,
    // the order decides which row wins.
    auto expected = [&](LPARAM p, int start, bool wrap) {
        const int n = static_cast<int>(model.size());
        for (int i = start + 1; i < n; ++i)
            if (model[static_cast<size_t>(i)] == p) return i;
        if (wrap)
            for (int i = 0; i <= start && i < n; ++i)
                if (model[static_cast<size_t>(i)] == p) return i;
        return -1;
    };
    for (int step = 0; step < 3000; ++step) {
        // An empty list can only be inserted into. Otherwise 5 in 10 steps insert and 3 in 10
        // delete, so the list grows by about one row in five steps.
        const int op = model.empty() ? 0 : static_cast<int>(rng() % 10);
        if (op < 5) { // insert somewhere; a few lParams repeat
            const size_t at = pick(model.size() + 1);
            const LPARAM p = static_cast<LPARAM>(rng() % 700);
            ASSERT_EQ(LvInsert(lv, static_cast<int>(at), u"x", p), static_cast<int>(at));
            model.insert(model.begin() + static_cast<long>(at), p);
        } else if (op < 8) {
            const size_t at = pick(model.size());
            ASSERT_TRUE(SendMessage(lv, LVM_DELETEITEM, at, 0));
            model.erase(model.begin() + static_cast<long>(at));
        } else if (op == 8) {
            const size_t at = pick(model.size());
            LVITEM it{};
            it.mask = LVIF_PARAM;
            it.iItem = static_cast<int>(at);
            it.lParam = static_cast<LPARAM>(rng() % 700);
            ASSERT_TRUE(SendMessage(lv, LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)));
            model[at] = it.lParam;
        } else if (step % 50 == 9) {
            // Runs when op 9 falls on step 9, 59, 109 and so on; other op 9 steps just probe. The
            // callback gets lParams, not indexes, and the unary plus turns the lambda into the
            // function pointer that the cast needs.
            SendMessage(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(+[](LPARAM a, LPARAM b, LPARAM) -> int {
                            return a < b ? -1 : a > b ? 1 : 0;
                        }));
            std::stable_sort(model.begin(), model.end());
        }
        ASSERT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(model.size()));
        for (int probe = 0; probe < 4; ++probe) {
            // Three probes look for a value known to be present, the fourth for a random one that
            // may be absent.
            const LPARAM p = model.empty() || probe == 3 ? static_cast<LPARAM>(rng() % 700)
                                                         : model[pick(model.size())];
            // Ranges from -1, which searches from the first row, to the last index, after which
            // nothing is left unless the search wraps.
            const int start = static_cast<int>(pick(model.size() + 1)) - 1;
            ASSERT_EQ(find(p, start, 0), expected(p, start, false)) << "step " << step;
            ASSERT_EQ(find(p, start, LVFI_WRAP), expected(p, start, true)) << "step " << step;
        }
    }
    SendMessage(lv, LVM_DELETEALLITEMS, 0, 0);
    // The model is not cleared, so model[0] is a value the list held until just now; finding it
    // would mean a stale entry had survived.
    EXPECT_EQ(find(static_cast<LPARAM>(model.empty() ? 1 : model[0]), -1, 0), -1);
}

} // namespace
