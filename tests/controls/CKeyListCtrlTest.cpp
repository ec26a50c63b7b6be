// The key list as a user drives it: typed letters pick the first row whose
// name begins with them and a letter that matches nothing is dropped, the
// page, arrow and Home/End keys move the selection (with Shift they extend
// it from the anchor), clicks and double clicks reach the window it
// notifies, and the last column fills the width.
#include "controls/CKeyListCtrl.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// Counts what the list posts to it.
class Recorder : public CFrameWnd {
public:
    int selectionChanges = 0;
    int defaultActions = 0;

protected:
    afx_msg LRESULT OnSelection(WPARAM, LPARAM)
    {
        ++selectionChanges;
        return 0;
    }
    afx_msg LRESULT OnDefault(WPARAM, LPARAM)
    {
        ++defaultActions;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Recorder, CFrameWnd)
    ON_MESSAGE(UM_KEYLIST_SELECTION_CHANGED, OnSelection)
    ON_MESSAGE(UM_LIST_DEFAULT_ACTION, OnDefault)
END_MESSAGE_MAP()

const char16_t* const kNames[] = {u"alpha.java", u"Beta.java", u"beta.txt", u"gamma",
                                  u"my-notes", u"Zeta 1", u"zeta 2", u"2nd.c"};
constexpr int kCount = 8;

class KeyListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&classes);
        frame_ = new Recorder;
        ASSERT_TRUE(frame_->Create(nullptr, u"keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300)));
        ASSERT_TRUE(list_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                                 CRect(0, 0, 300, 200), frame_, 100));
        list_.InsertColumn(0, u"File", LVCFMT_LEFT, 80);
        list_.InsertColumn(1, u"Path", LVCFMT_LEFT, 60);
        for (int i = 0; i < kCount; ++i) list_.InsertItem(i, kNames[i]);
        list_.SetNotifyWindow(frame_);
        list_.SetFocus();
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (list_.m_hWnd) list_.DestroyWindow();
        if (frame_ && ::IsWindow(frame_->m_hWnd)) frame_->DestroyWindow();
        dt::PumpUntilIdle();
    }
    std::vector<int> Selected() const
    {
        std::vector<int> rows;
        for (int row = -1; (row = list_.GetNextItem(row, LVNI_SELECTED)) >= 0;) rows.push_back(row);
        return rows;
    }
    void Select(std::vector<int> rows)
    {
        list_.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        for (int row : rows) list_.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    std::string Search() const
    {
        const CString& s = list_.GetSearchText();
        return std::string(s.GetString(), s.GetString() + s.GetLength());
    }

    Recorder* frame_ = nullptr;
    CKeyListCtrl list_;
};

} // namespace

TEST_F(KeyListTest, TypedKeysSelectTheFirstRowBeginningWithThemAndKeepTheLongestMatch)
{
    struct Step {
        UINT key;
        LRESULT taken;
        std::vector<int> selected;
        const char* search;
    };
    const Step steps[] = {
        {'B', 1, {1}, "B"},
        {'E', 1, {1}, "BE"}, // still the first "be..." row
        {'T', 1, {1}, "BET"},
        {'Q', 1, {1}, "BET"}, // matches nothing: dropped, the row stays
        {VK_BACK, 1, {1}, "BE"},
        {VK_BACK, 1, {1}, "B"},
        {VK_BACK, 1, {0}, ""}, // an empty text begins every row
        {VK_BACK, 0, {0}, ""}, // nothing to erase: the list's own handling
        {'M', 1, {4}, "M"},
        {'Y', 1, {4}, "MY"},
        {VK_OEM_MINUS, 1, {4}, "MY-"},
        {VK_HOME, 1, {0}, ""}, // navigation starts a new search
        {'Z', 1, {5}, "Z"},
        {'E', 1, {5}, "ZE"},
        {'T', 1, {5}, "ZET"},
        {'A', 1, {5}, "ZETA"},
        {VK_SPACE, 1, {5}, "ZETA "},
        {'2', 1, {6}, "ZETA 2"},
        {VK_F5, 0, {6}, "ZETA 2"}, // no key of the list's
        {VK_END, 1, {7}, ""},
        {'2', 1, {7}, "2"},
        {VK_OEM_PERIOD, 1, {7}, "2"}, // "2." begins no row
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " search " << s.search);
        EXPECT_EQ(list_.SearchByKey(s.key), s.taken);
        EXPECT_EQ(Selected(), s.selected);
        EXPECT_EQ(Search(), s.search);
    }
}

TEST_F(KeyListTest, NavigationKeysMoveOneSelectionAndShiftExtendsItFromTheAnchor)
{
    struct Step {
        std::vector<int> before; // selected first; empty: none
        UINT key;
        bool shift;
        std::vector<int> after;
    };
    const Step steps[] = {
        {{}, VK_DOWN, false, {0}},
        {{}, VK_NEXT, false, {0}},
        {{}, VK_PRIOR, false, {0}},
        {{}, VK_UP, false, {0}}, // not every row: the first, as Page Up
        {{3}, VK_DOWN, false, {4}},
        {{7}, VK_DOWN, false, {7}},
        {{3}, VK_UP, false, {2}},
        {{0}, VK_UP, false, {0}},
        {{0}, VK_NEXT, false, {5}},
        {{5}, VK_NEXT, false, {7}}, // 10 is past the end: the last row
        {{1}, VK_NEXT, false, {6}},
        {{2}, VK_NEXT, false, {7}}, // 7 is not below the last row
        {{7}, VK_PRIOR, false, {2}},
        {{3}, VK_PRIOR, false, {0}},
        {{2, 5}, VK_HOME, false, {0}},
        {{2, 5}, VK_END, false, {7}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "key " << s.key << " from " << (s.before.empty() ? -1 : s.before[0]));
        Select(s.before);
        dt::Press(s.key, s.shift);
        dt::PumpUntilIdle();
        EXPECT_EQ(Selected(), s.after);
    }

    // With Shift the selection grows from the anchor the last move left.
    Select({});
    list_.SearchByKey('G'); // "gamma", row 3, becomes the anchor
    dt::Press(VK_DOWN, true);
    dt::Press(VK_DOWN, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4, 5}));
    dt::Press(VK_UP, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4})) << "a row below the anchor is let go";
    dt::Press(VK_UP, true);
    dt::Press(VK_UP, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3})) << "past the anchor the other side grows";
    dt::Press(VK_END, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(list_.GetNextItem(-1, LVNI_FOCUSED), 7);
}

TEST_F(KeyListTest, TheNotifyWindowLearnsOfSelectionsAndTheDefaultAction)
{
    frame_->selectionChanges = frame_->defaultActions = 0;
    list_.SearchByKey('G');
    list_.SearchByKey('A'); // the same row: no change to tell
    list_.SearchByKey('Q'); // no row: nothing either
    dt::PumpUntilIdle();
    EXPECT_EQ(frame_->selectionChanges, 1);
    list_.SearchByKey(VK_DOWN);
    dt::PumpUntilIdle();
    EXPECT_EQ(frame_->selectionChanges, 2);

    CRect row;
    ASSERT_TRUE(list_.GetItemRect(1, &row, LVIR_BOUNDS));
    dt::Click(list_.m_hWnd, row.CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(frame_->selectionChanges, 4) << "the press and the release";
    EXPECT_EQ(frame_->defaultActions, 0);
    dt::DoubleClick(list_.m_hWnd, row.CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_EQ(frame_->defaultActions, 1);

    // Without a window to notify nothing is posted.
    list_.SetNotifyWindow(nullptr);
    frame_->selectionChanges = 0;
    list_.SearchByKey(VK_HOME);
    dt::PumpUntilIdle();
    EXPECT_EQ(frame_->selectionChanges, 0);
}

TEST_F(KeyListTest, TheLastColumnTakesTheWidthTheOthersLeave)
{
    for (int width : {320, 420, 150, 100}) {
        list_.SetWindowPos(nullptr, 0, 0, width, 200, SWP_NOMOVE | SWP_NOZORDER);
        dt::PumpUntilIdle();
        CRect client;
        list_.GetClientRect(&client);
        EXPECT_EQ(list_.GetColumnWidth(0), 80) << width;
        EXPECT_EQ(list_.GetColumnWidth(1), std::max(0, client.Width() - 80 - 1)) << width;
    }
}
