// Popup lists driven as the user drives them: keys, typing and clicks move
// the selection; Tab, Enter, Insert, '(' and a click pick a row and post
// one record to the main window, Escape and clicking elsewhere cancel; the
// program-wide list of lists keeps the newest showing; bad input shows
// nothing.
#include "tests/languages/views/popup/PopupFixture.h"

#include "languages/views/popup/CPopup.h"
#include "languages/views/popup/CPopupListBox.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXPoint.h"
#include "platform/base/utf.h"
#include "platform/win/sysparams.h"

#include <filesystem>

using namespace popuptest;

namespace {

bool IsOpen(const CPopupListBox* list)
{
    const auto& open = CPopupListBox::OpenLists();
    return std::find(open.begin(), open.end(), list) != open.end();
}

CPopup* PopupOf(const CPopupListBox* list)
{
    return IsOpen(list) ? dynamic_cast<CPopup*>(CWnd::FromHandlePermanent(::GetParent(list->m_hWnd))) : nullptr;
}

class PopupListTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        items_ = MakeList({u"alpha", u"beta", u"gamma", u"delta", u"epsilon", u"zeta", u"eta", u"theta"});
    }
    void TearDown() override
    {
        // A list a failed test left open goes with it.
        while (!CPopupListBox::OpenLists().empty()) {
            CPopupListBox* list = CPopupListBox::OpenLists().back();
            if (CPopup* popup = PopupOf(list))
                CPopup::Close(popup, 1, false);
            else
                delete list;
        }
        items_->ExternalRelease();
        MainWindowFixture::TearDown();
    }
    CPopupListBox* Show(const char16_t* prefix = u"", CPoint at = CPoint(60, 80), CXPoint* size = nullptr,
                        const CXList* items = nullptr)
    {
        CPopupListBox::Request request;
        request.at = at;
        request.size = size;
        request.items = items ? items : items_;
        request.notifyScript = u"/tools/picked.script";
        request.typedPrefix = prefix;
        request.parent = main_;
        CPopupListBox* list = CPopupListBox::ShowFor(request);
        Pump();
        return list;
    }
    static void Key(UINT vk)
    {
        test::Press(vk);
        Pump();
    }
    static void Type(const char16_t* text)
    {
        test::Type(text);
        Pump();
    }
    CXList* items_ = nullptr;
};

// A step of the user's: a key, or text typed.
struct Step {
    UINT key = 0;
    const char16_t* text = nullptr;
};
Step K(UINT key) { return {key, nullptr}; }
Step T(const char16_t* text) { return {0, text}; }

} // namespace

TEST_F(PopupListTest, KeysAndTypingMoveTheSelectionAndKeepTheListOpen)
{
    struct Case {
        const char* name;
        const char16_t* prefix; // what the script says was typed already
        std::vector<Step> steps;
        int selected;
        std::u16string typed;
    } cases[] = {
        {"the first row to start with", u"", {}, 0, u""},
        {"a prefix given by the script", u"th", {}, 7, u"th"},
        {"page up from the third row gives the first", u"", {K(VK_DOWN), K(VK_DOWN), K(VK_PRIOR)}, 0, u""},
        {"page up from the seventh moves five", u"", {K(VK_END), K(VK_UP), K(VK_PRIOR)}, 1, u""},
        {"page down moves five", u"", {K(VK_NEXT)}, 5, u""},
        {"page down stops at the last", u"", {K(VK_NEXT), K(VK_NEXT)}, 7, u""},
        {"end and home", u"", {K(VK_END), K(VK_HOME)}, 0, u""},
        {"up at the top stays", u"", {K(VK_UP)}, 0, u""},
        {"down at the bottom stays", u"", {K(VK_END), K(VK_DOWN)}, 7, u""},
        {"typing selects the first row that starts so, without case", u"", {T(u"GA")}, 2, u"GA"},
        {"typing goes on from the script's prefix", u"e", {T(u"t")}, 6, u"et"},
        {"a character no row starts with is not taken", u"", {T(u"gx")}, 2, u"g"},
        {"backspace on an empty prefix changes nothing", u"", {K(VK_DOWN), K(VK_BACK)}, 1, u""},
        {"backspace takes the last character back", u"", {T(u"et"), K(VK_BACK)}, 4, u"e"},
        {"delete does the same", u"", {T(u"ze"), K(VK_DELETE)}, 5, u"z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPopupListBox* list = Show(c.prefix);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(::GetFocus(), list->m_hWnd);
        for (const Step& step : c.steps) {
            if (step.text)
                Type(step.text);
            else
                Key(step.key);
        }
        ASSERT_TRUE(IsOpen(list));
        EXPECT_EQ(list->GetSelectedIndex(), c.selected);
        EXPECT_EQ(std::u16string(list->GetTypedPrefix().GetString()), c.typed);
        CPopup::Close(PopupOf(list), 1, false);
        EXPECT_TRUE(main_->picks.empty());
    }
}

TEST_F(PopupListTest, APickPostsOneRecordAndCancellingPostsNone)
{
    enum Action { PressKey, TypeText, ClickRow, Activate };
    struct Case {
        const char* name;
        Action action;
        UINT key;
        const char16_t* text;
        const char16_t* picked; // null: nothing posted
    } cases[] = {
        {"Tab", PressKey, VK_TAB, nullptr, u"gamma"},
        {"Enter", PressKey, VK_RETURN, nullptr, u"gamma"},
        {"Insert", PressKey, VK_INSERT, nullptr, u"gamma"},
        {"an opening parenthesis", TypeText, 0, u"(", u"gamma"},
        {"a click on a row", ClickRow, 0, nullptr, u"delta"},
        {"Escape", PressKey, VK_ESCAPE, nullptr, nullptr},
        {"the main window activated", Activate, 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main_->picks.clear();
        CPopupListBox* list = Show();
        ASSERT_NE(list, nullptr);
        Key(VK_DOWN);
        Key(VK_DOWN);
        switch (c.action) {
        case PressKey: Key(c.key); break;
        case TypeText: Type(c.text); break;
        case ClickRow: {
            CRect row;
            list->GetItemRect(3, &row, LVIR_BOUNDS);
            test::Click(list->m_hWnd, row.CenterPoint());
            Pump();
            break;
        }
        case Activate:
            main_->SetActiveWindow();
            Pump();
            break;
        }
        EXPECT_FALSE(IsOpen(list));
        EXPECT_EQ(CPopup::LastResult(), c.picked ? 0 : 1);
        if (!c.picked) {
            EXPECT_TRUE(main_->picks.empty());
            continue;
        }
        ASSERT_EQ(main_->picks.size(), 1u);
        EXPECT_EQ(main_->picks[0].value, c.picked);
        EXPECT_EQ(main_->picks[0].script, u"/tools/picked.script");
        EXPECT_EQ(main_->picks[0].owner, nullptr);
        EXPECT_EQ(main_->picks[0].window, nullptr);
    }
}

TEST_F(PopupListTest, APickWhileTheProgramClosesPostsNothing)
{
    CPopupListBox* list = Show();
    ASSERT_NE(list, nullptr);
    g_bShuttingDown = 1;
    Key(VK_RETURN);
    EXPECT_FALSE(IsOpen(list));
    EXPECT_TRUE(main_->picks.empty());
}

// Rows show Tokens by their string, Associations by their key and other
// values by their text; a value without text is left out, and the pick
// posts the value itself.
TEST_F(PopupListTest, RowsShowTheTextOfEachKindOfValueAndPostTheValue)
{
    auto* values = new CXList;
    values->AddString(u"");
    auto* association = new CXAssociation;
    association->SetStrings(u"key text", u"value text");
    values->AddObject(association->GetIDispatch(FALSE), false);
    VARIANT number;
    VariantInit(&number);
    V_VT(&number) = VT_I4;
    V_I4(&number) = 42;
    values->AddVariant(number);
    CPopupListBox* list = Show(u"", CPoint(60, 80), nullptr, values);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 0), CString(u"key text"));
    EXPECT_EQ(list->GetItemText(1, 0), CString(u"42"));
    Key(VK_DOWN);
    Key(VK_RETURN);
    ASSERT_EQ(main_->picks.size(), 1u);
    EXPECT_EQ(main_->picks[0].value, u"42");
    values->ExternalRelease();
}

TEST_F(PopupListTest, NothingToShowShowsNothing)
{
    auto* empty = new CXList;
    auto* blanks = MakeList({u"", u""});
    for (const CXList* items : {static_cast<const CXList*>(empty), static_cast<const CXList*>(blanks)}) {
        EXPECT_EQ(Show(u"", CPoint(60, 80), nullptr, items), nullptr);
        EXPECT_TRUE(CPopupListBox::OpenLists().empty());
    }
    EXPECT_EQ(::GetWindow(main_->m_hWnd, GW_CHILD), nullptr);
    empty->ExternalRelease();
    blanks->ExternalRelease();
}

// The size a script asks for: none or one with a side below 1 lets the
// list size itself to its rows and tells the script the size; a negative
// side is the most the list may take.
TEST_F(PopupListTest, TheListSizesItselfUnlessTheScriptGivesItsSize)
{
    struct Case {
        const char* name;
        long x, y;
        bool fixed;
        int maxWidth;
    } cases[] = {
        {"a size", 300, 90, true, 0},
        {"a width without height", 300, 0, false, 0},
        {"at most 20 wide", -20, 0, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* size = new CXPoint(c.x, c.y);
        CPopupListBox* list = Show(u"", CPoint(60, 80), size);
        ASSERT_NE(list, nullptr);
        CRect r;
        list->GetWindowRect(&r);
        if (c.fixed) {
            EXPECT_EQ(r.Width(), c.x);
            EXPECT_EQ(r.Height(), c.y);
            EXPECT_EQ(size->m_x, c.x); // left as given
        } else {
            EXPECT_EQ(size->m_x, r.Width());
            EXPECT_EQ(size->m_y, r.Height());
            // Eight rows fit in the 200 pixels a list shows at most.
            CRect row;
            list->GetItemRect(0, &row, LVIR_BOUNDS);
            EXPECT_GE(r.Height(), 8 * row.Height());
            if (c.maxWidth) EXPECT_EQ(r.Width(), c.maxWidth);
        }
        CPopup::Close(PopupOf(list), 1, false);
        size->ExternalRelease();
    }
}

// More rows than 200 pixels hold: the list shows what fits with a scroll
// bar beside them, and a key that moves past them scrolls the row in.
TEST_F(PopupListTest, ALongListShowsTwoHundredPixelsOfRowsAndScrollsToTheSelection)
{
    auto* many = new CXList;
    std::vector<std::u16string> words;
    for (int i = 0; i < 30; ++i) words.push_back(u"word" + vesk::Utf8ToUtf16(std::to_string(i)));
    for (const auto& w : words) many->AddString(w.c_str());
    CPopupListBox* list = Show(u"", CPoint(60, 80), nullptr, many);
    ASSERT_NE(list, nullptr);
    CRect row, client;
    list->GetItemRect(0, &row, LVIR_BOUNDS);
    list->GetClientRect(&client);
    const int h = row.Height();
    ASSERT_GT(h, 0);
    EXPECT_LE(client.Height(), 200 + h / 4 + 10);
    EXPECT_GE(client.Height(), 200 - h);
    // The widest word is not cut by the scroll bar.
    EXPECT_GE(client.Width(), list->GetColumnWidth(0));
    EXPECT_EQ(list->GetTopIndex(), 0);
    Key(VK_END);
    EXPECT_EQ(list->GetSelectedIndex(), 29);
    EXPECT_GT(list->GetTopIndex(), 0);
    CRect last;
    list->GetItemRect(29, &last, LVIR_BOUNDS);
    EXPECT_LE(last.bottom, client.bottom);
    Key(VK_PRIOR);
    EXPECT_EQ(list->GetSelectedIndex(), 24);
    CPopup::Close(PopupOf(list), 1, false);
    many->ExternalRelease();
}

// A second list hides the first until it goes; a list that goes out of
// turn leaves the newer one where it is and working.
TEST_F(PopupListTest, TheNewestListShowsAndOneClosedOutOfTurnLeavesTheOthersWorking)
{
    auto* first = new CPopupListBox(u"/tools/first.script", nullptr, u"");
    ASSERT_TRUE(first->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 100), main_, 1));
    auto* second = new CPopupListBox(u"/tools/second.script", nullptr, u"");
    ASSERT_TRUE(second->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 100), main_, 1));
    EXPECT_FALSE(first->IsWindowVisible());
    delete second;
    Pump();
    EXPECT_TRUE(first->IsWindowVisible());
    EXPECT_EQ(::GetFocus(), first->m_hWnd);
    ASSERT_EQ(CPopupListBox::OpenLists().size(), 1u);

    // Now a shown list above the first; the first goes before it.
    CPopupListBox* top = Show();
    ASSERT_NE(top, nullptr);
    EXPECT_FALSE(first->IsWindowVisible());
    delete first;
    Pump();
    ASSERT_EQ(CPopupListBox::OpenLists().size(), 1u);
    EXPECT_EQ(CPopupListBox::OpenLists().back(), top);
    EXPECT_TRUE(top->IsWindowVisible());
    Key(VK_DOWN);
    Key(VK_RETURN);
    EXPECT_TRUE(CPopupListBox::OpenLists().empty());
    ASSERT_EQ(main_->picks.size(), 1u);
    EXPECT_EQ(main_->picks[0].value, u"beta");
}

// Where the popup goes for a point's rectangle near the screen's edges.
TEST_F(PopupListTest, ThePopupStaysOnTheScreen)
{
    const int sw = ::GetSystemMetrics(SM_CXSCREEN);
    const int sh = ::GetSystemMetrics(SM_CYSCREEN);
    const int w = 200, h = 150;
    // The frame is 10 pixels wider and taller than what it shows.
    const int fw = w + 10, fh = h + 10;
    struct Case {
        const char* name;
        CRect at;
        CSize hosted;
        CPoint expected;
    } cases[] = {
        {"room below and to the right", CRect(100, 100, 120, 116), CSize(w, h), CPoint(100, 100)},
        {"right edge: right-aligned to the rectangle", CRect(sw - 50, 100, sw - 10, 116), CSize(w, h),
         CPoint(sw - 10 - fw, 100)},
        {"bottom edge: above it", CRect(100, sh - 40, 120, sh - 24), CSize(w, h), CPoint(100, sh - 40 - fh)},
        {"both edges", CRect(sw - 50, sh - 40, sw - 10, sh - 24), CSize(w, h), CPoint(sw - 10 - fw, sh - 40 - fh)},
        {"a rectangle past the edge: against it", CRect(sw - 50, 100, sw + 100, 116), CSize(w, h),
         CPoint(sw - fw, 100)},
        {"taller than the screen: at its top", CRect(10, 10, 20, 26), CSize(w, sh + 20), CPoint(10, 0)},
        {"wider than the screen: at its left", CRect(30, 10, 40, 26), CSize(sw + 20, h), CPoint(0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* hosted = new CWnd;
        ASSERT_TRUE(hosted->CreateEx(0, AfxRegisterWndClass(0), u"", WS_CHILD, 0, 0, c.hosted.cx, c.hosted.cy,
                                     main_->m_hWnd, nullptr));
        auto* popup = static_cast<CPopup*>(RUNTIME_CLASS(CPopup)->CreateObject());
        ASSERT_TRUE(CPopup::ShowAt(hosted, nullptr, popup, c.at));
        Pump();
        CRect frame;
        popup->GetWindowRect(&frame);
        EXPECT_EQ(frame.TopLeft(), c.expected);
        EXPECT_EQ(frame.Size(), CSize(c.hosted.cx + 10, c.hosted.cy + 10));
        EXPECT_LE(frame.right, std::max(sw, frame.Width()));
        EXPECT_LE(frame.bottom, std::max(sh, frame.Height()));
        EXPECT_EQ(hosted->GetParent(), popup);
        CPopup::Close(popup, 1, false); // deletes the hosted window too
        Pump();
    }
}

TEST_F(PopupListTest, ARefusedOrHostlessPopupIsDeleted)
{
    auto* popup = static_cast<CPopup*>(RUNTIME_CLASS(CPopup)->CreateObject());
    EXPECT_FALSE(CPopup::ShowAt(nullptr, nullptr, popup, CRect(0, 0, 1, 1)));
    EXPECT_FALSE(CPopup::IsOpen(popup));
    // Closing a popup that is gone records a cancel.
    CPopup::Close(popup, 0, false);
    EXPECT_EQ(CPopup::LastResult(), 1);
}

// A list at the screen's bottom-right corner, for a look by eye.
TEST_F(PopupListTest, AListAtTheBottomRightCornerOfTheScreen)
{
    const int sw = ::GetSystemMetrics(SM_CXSCREEN);
    const int sh = ::GetSystemMetrics(SM_CYSCREEN);
    CPopupListBox* list = Show(u"", CPoint(sw - 2, sh - 2));
    ASSERT_NE(list, nullptr);
    Key(VK_DOWN);
    CPopup* popup = PopupOf(list);
    ASSERT_NE(popup, nullptr);
    CRect frame;
    popup->GetWindowRect(&frame);
    EXPECT_LE(frame.right, sw);
    EXPECT_LE(frame.bottom, sh);
    EXPECT_GT(frame.left, sw / 2);
    EXPECT_GT(frame.top, sh / 2);
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(test::SaveWindowPng(popup->m_hWnd, (dir / "PopupListBottomRight.png").string()));
}
