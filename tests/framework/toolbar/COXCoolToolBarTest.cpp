// The cool toolbar in a small frame of its own: its index-keyed bookkeeping
// as buttons are inserted, deleted and moved, labels from the commands'
// strings, the customise notification, idle updates that leave unchanged
// buttons alone, its row layout, the gripper and the hot text colour by
// pixels, custom draw passed on to the frame, and the places of custom
// windows.
#include "framework/toolbar/COXCoolToolBar.h"

#include "platform/base/stringtable.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/imagelist.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CStatic.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/toolbar.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ht = vesk::display::test;

namespace {

constexpr UINT kOpen = 40101;   // "Open a file\nOpen"
constexpr UINT kClose = 40102;  // "Close" (no line feed)
constexpr UINT kBare = 40103;   // no string
constexpr UINT kCheck = 40104;  // "Check\nCheck"

const vesk::StringTableEntry kStrings[] = {
    {kOpen, u"Open a file\nOpen"},
    {kClose, u"Close"},
    {kCheck, u"Check it\nCheck"},
};

// A frame that answers what the bar asks of it and keeps what it is told.
class CToolTestFrame : public CFrameWnd {
public:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm->code == OXCTBN_CUSTOMIZECMD) {
            auto* c = reinterpret_cast<NMCTBCUSTOMIZE*>(lParam);
            customize.push_back(c->nCustomizeEventID);
            customizeIds.push_back(static_cast<UINT>(wParam));
            *pResult = customizeAnswer;
            return TRUE;
        }
        if (nm->code == NM_RCLICK) {
            rightClicks.push_back(reinterpret_cast<NMMOUSE*>(lParam)->dwItemSpec);
            *pResult = 0;
            return TRUE;
        }
        if (nm->code == OXCTBN_CUSTOMDRAW) {
            auto* f = reinterpret_cast<NMCTBCUSTOMDRAW*>(lParam);
            auto* cd = static_cast<NMTBCUSTOMDRAW*>(f->pCustomDraw);
            forwardedStages.push_back(cd->nmcd.dwDrawStage);
            if (takeOverDrawing) {
                f->bContinue = FALSE;
                f->nResult = CDRF_DODEFAULT;
            }
            *pResult = 0;
            return TRUE;
        }
        return CFrameWnd::OnNotify(wParam, lParam, pResult);
    }
    afx_msg void OnUpdateOpen(CCmdUI* pCmdUI) { pCmdUI->Enable(openEnabled); }
    afx_msg void OnUpdateCheck(CCmdUI* pCmdUI) { pCmdUI->SetCheck(checkState); }
    afx_msg void OnCommand(UINT) {}

    std::vector<UINT> customize;
    std::vector<UINT> customizeIds;
    LRESULT customizeAnswer = 0;
    std::vector<DWORD> forwardedStages;
    std::vector<DWORD_PTR> rightClicks;
    BOOL takeOverDrawing = FALSE;
    BOOL openEnabled = TRUE;
    int checkState = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CToolTestFrame, CFrameWnd)
    ON_UPDATE_COMMAND_UI(kOpen, OnUpdateOpen)
    ON_UPDATE_COMMAND_UI(kCheck, OnUpdateCheck)
    ON_COMMAND_RANGE(kOpen, kCheck, OnCommand)
END_MESSAGE_MAP()

// Counts what the bar sends its control.
class CCountingBar : public COXCoolToolBar {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == TB_SETSTATE) ++setStates;
        return COXCoolToolBar::WindowProc(message, wParam, lParam);
    }
    int setStates = 0;
};

// A custom button's object: a static window on the bar.
class CTestButtonObject : public COXCustomTBButtonTemplate {
public:
    CWnd* GetButtonWindow() const override { return window.m_hWnd ? const_cast<CStatic*>(&window) : nullptr; }
    BOOL CreateButtonWindow(UINT nID, COXCoolToolBar* pBar, DWORD, DWORD, LPCTSTR, LPCTSTR) override
    {
        return window.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), pBar, nID);
    }
    COXCustomTBButtonTemplate* CopyForBar(COXCoolToolBar*) override { return nullptr; }
    void OnButtonRemoved() override { ++removed; }
    CStatic window;
    int removed = 0;
};

HIMAGELIST ColourImages(int count)
{
    HIMAGELIST il = ImageList_Create(16, 15, ILC_COLOR24, count, 0);
    HDC screen = ::GetDC(nullptr);
    for (int i = 0; i < count; ++i) {
        HBITMAP bmp = ::CreateCompatibleBitmap(screen, 16, 15);
        HDC dc = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(dc, bmp);
        RECT r{0, 0, 16, 15};
        HBRUSH b = ::CreateSolidBrush(RGB(60 * i % 256, 160 - 40 * i % 160, 40 + 70 * i % 200));
        ::FillRect(dc, &r, b);
        ::DeleteObject(b);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ImageList_Add(il, bmp, nullptr);
        ::DeleteObject(bmp);
    }
    ::ReleaseDC(nullptr, screen);
    return il;
}

TBBUTTON Button(int id, BYTE style = TBSTYLE_BUTTON, int image = 0)
{
    TBBUTTON b{};
    b.iBitmap = id == 0 ? 8 : image;
    b.idCommand = id;
    b.fsState = TBSTATE_ENABLED;
    b.fsStyle = id == 0 ? TBSTYLE_SEP : style;
    b.iString = -1;
    return b;
}

class COXCoolToolBarTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vesk::RegisterStringTable(kStrings, std::size(kStrings)); }
    void SetUp() override
    {
        app = new CWinApp(u"CoolToolBarTest");
        frame = new CToolTestFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Cool", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 300)));
        app->m_pMainWnd = frame;
        ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_TOOLTIPS,
                               AFX_IDW_TOOLBAR));
        images = ColourImages(8);
        bar.SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (frame) frame->DestroyWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        delete app;
        if (images) ImageList_Destroy(images);
    }
    // Ids in order, 0 for a separator (ids of placeholders too).
    void Fill(const std::vector<int>& ids)
    {
        while (bar.GetCount() > 0) bar.DefWindowProc(TB_DELETEBUTTON, 0, 0);
        std::vector<TBBUTTON> buttons;
        int image = 0;
        for (int id : ids) {
            TBBUTTON b = Button(id, TBSTYLE_BUTTON, image);
            if (id >= 500 && id < 600) {  // a window's placeholder
                b.fsStyle = TBSTYLE_SEP;
                b.iBitmap = 40;
            } else if (id != 0) {
                ++image;
            }
            buttons.push_back(b);
        }
        bar.SendMessage(TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    }
    std::vector<int> Ids() const
    {
        std::vector<int> ids;
        for (int i = 0; i < bar.GetCount(); ++i) ids.push_back(static_cast<int>(bar.GetItemID(i)));
        return ids;
    }
    std::vector<int> CustomIndices()
    {
        std::vector<int> out;
        for (int i = 0; i < bar.GetCount() + 2; ++i)
            if (bar.IsCustomButton(i)) out.push_back(static_cast<int>(bar.GetCustomButton(i)->m_nID));
            else out.push_back(-1);
        while (!out.empty() && out.back() == -1) out.pop_back();
        return out;
    }
    void Custom(int index, UINT id)
    {
        OXCUSTOMBUTTONDESCRIPTOR d;
        d.m_nID = id;
        bar.SetCustomButton(index, d);
    }
    void Repaint()
    {
        bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        ht::PumpUntilIdle();
    }
    int CountColour(const CRect& r, COLORREF colour) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (ht::PixelAt(bar.m_hWnd, x, y) == colour) ++n;
        return n;
    }
    CRect Item(int index) const
    {
        CRect r;
        bar.GetItemRect(index, &r);
        return r;
    }

    CWinApp* app = nullptr;
    CToolTestFrame* frame = nullptr;
    CCountingBar bar;
    HIMAGELIST images = nullptr;
};

TEST_F(COXCoolToolBarTest, CreateMakesAFlatTransparentBarWithArrowsAndNoBorders)
{
    EXPECT_TRUE(bar.IsFlat());
    EXPECT_TRUE(bar.GetStyle() & TBSTYLE_TRANSPARENT);
    EXPECT_TRUE(bar.GetStyle() & WS_CLIPCHILDREN);
    EXPECT_TRUE(bar.GetDropDownArrows());
    EXPECT_EQ(bar.GetBorders(), CRect(0, 0, 0, 0));
    EXPECT_EQ(bar.GetButtonTextType(), 3);
    EXPECT_EQ(bar.GetCustomizedButton(), -1);
}

// Each case: buttons (0 a separator, 5xx a window's placeholder), custom
// buttons by index, the customised button and the derived item, one
// operation, and what the bar holds afterwards.
struct BookkeepingCase {
    const char* name;
    std::vector<int> ids;
    std::vector<int> customAt;  // the custom button's id is 500 + its index
    int customised;
    int derived;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;  // for an insert: the inserted id
    std::vector<int> idsAfter;
    std::vector<int> customAfter;  // custom ids by index, -1 for none
    int customisedAfter;
    int derivedAfter;
};

TEST_F(COXCoolToolBarTest, BookkeepingFollowsInsertDeleteAndMove)
{
    const BookkeepingCase cases[] = {
        {"insert before the customised button", {1, 0, 2, 3}, {}, 2, 3, TB_INSERTBUTTONA, 1, 9, {1, 9, 0, 2, 3}, {}, 3,
         4},
        {"insert after the customised button", {1, 0, 2, 3}, {}, 2, -1, TB_INSERTBUTTONA, 3, 9, {1, 0, 2, 9, 3}, {}, 2,
         -1},
        {"insert shifts the custom buttons above it", {1, 501, 2, 503}, {1, 3}, -1, -1, TB_INSERTBUTTONA, 2, 9,
         {1, 501, 9, 2, 503}, {-1, 501, -1, -1, 503}, -1, -1},
        {"the wide insert is not seen", {1, 0, 2, 3}, {}, 2, 3, TB_INSERTBUTTONW, 1, 9, {1, 9, 0, 2, 3}, {}, 2, 3},
        {"appending moves nothing", {1, 501, 2}, {1}, 1, 2, TB_ADDBUTTONSA, 1, 9, {1, 501, 2, 9}, {-1, 501}, 1, 2},
        {"delete the last button, two separators go along", {1, 0, 2, 0, 0, 3}, {}, -1, -1, TB_DELETEBUTTON, 5, 0,
         {1, 0, 2}, {}, -1, -1},
        {"delete the first button, separators at the front go", {1, 0, 0, 2, 3}, {}, 4, 3, TB_DELETEBUTTON, 0, 0,
         {2, 3}, {}, 1, 0},
        {"a custom placeholder stops the removal", {1, 0, 502, 0, 3}, {2}, -1, -1, TB_DELETEBUTTON, 4, 0,
         {1, 0, 502}, {-1, -1, 502}, -1, -1},
        {"a plain window's placeholder counts as a separator", {1, 0, 2, 503, 3}, {}, -1, -1, TB_DELETEBUTTON, 4, 0,
         {1, 0, 2}, {}, -1, -1},
        {"delete below the custom buttons moves them down", {1, 2, 502, 3, 504}, {2, 4}, 3, 4, TB_DELETEBUTTON, 0, 0,
         {2, 502, 3, 504}, {-1, 502, -1, 504}, 2, 3},
        {"delete the derived item clears it", {1, 2, 3}, {}, -1, 1, TB_DELETEBUTTON, 1, 0, {1, 3}, {}, -1, -1},
        {"move 1 to 4 carries the custom button", {1, 501, 2, 503, 504, 5}, {1, 3, 4}, 2, 2, TB_MOVEBUTTON, 1, 4,
         {1, 2, 503, 504, 501, 5}, {-1, -1, 503, 504, 501}, 2, 2},
        {"move 4 to 1 the other way", {1, 2, 502, 3, 504}, {2, 4}, -1, -1, TB_MOVEBUTTON, 4, 1,
         {1, 504, 2, 502, 3}, {-1, 504, -1, 502}, -1, -1},
        {"a refused move changes nothing", {1, 501, 2}, {1}, -1, -1, TB_MOVEBUTTON, 1, 9, {1, 501, 2}, {-1, 501}, -1,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(c.ids);
        bar.SetCustomizedButton(c.customised);
        bar.m_nDerivedItem = c.derived;
        for (int at : c.customAt) Custom(at, static_cast<UINT>(500 + at));
        frame->customize.clear();
        TBBUTTON inserted = Button(static_cast<int>(c.lParam), TBSTYLE_BUTTON, 5);
        LPARAM lParam = c.lParam;
        if (c.message == TB_INSERTBUTTONA || c.message == TB_INSERTBUTTONW) lParam = reinterpret_cast<LPARAM>(&inserted);
        WPARAM wParam = c.wParam;
        if (c.message == TB_ADDBUTTONSA) lParam = reinterpret_cast<LPARAM>(&inserted);
        bar.SendMessage(c.message, wParam, lParam);
        EXPECT_EQ(Ids(), c.idsAfter);
        EXPECT_EQ(CustomIndices(), c.customAfter);
        EXPECT_EQ(bar.GetCustomizedButton(), c.customisedAfter);
        EXPECT_EQ(bar.m_nDerivedItem, c.derivedAfter);
        // Deleting every button through the bar takes the descriptors along.
        bar.SetCustomizedButton(-1);
        bar.m_nDerivedItem = -1;
        while (bar.GetCount() > 0) bar.SendMessage(TB_DELETEBUTTON, 0);
        EXPECT_EQ(bar.GetCustomButtonCount(), 0);
    }
}

TEST_F(COXCoolToolBarTest, DeletingTheCustomisedButtonClearsItAndTellsTheOwner)
{
    Fill({1, 2, 3});
    CTestButtonObject object;
    OXCUSTOMBUTTONDESCRIPTOR d;
    d.m_pCBTemplate = &object;
    d.m_nID = 77;
    bar.SetCustomButton(1, d);
    bar.SetCustomizedButton(1);
    frame->customize.clear();
    frame->customizeIds.clear();
    bar.SendMessage(TB_DELETEBUTTON, 1);
    EXPECT_EQ(bar.GetCustomizedButton(), -1);
    EXPECT_EQ(frame->customize, std::vector<UINT>{ID_OXCUSTTB_SELCHANGED});
    EXPECT_EQ(frame->customizeIds, std::vector<UINT>{AFX_IDW_TOOLBAR});
    EXPECT_EQ(object.removed, 1) << "the custom button's object is told its button went";
    EXPECT_FALSE(bar.IsCustomButton(1));
}

TEST_F(COXCoolToolBarTest, CustomiseNotificationGoesToTheNotifyWindowOrTheParentOrNowhere)
{
    frame->customizeAnswer = 5;
    // The bar's parent is the frame: its answer comes back.
    EXPECT_EQ(bar.SendCustomizeNotify(32990), 5);
    ASSERT_EQ(frame->customize.size(), 1u);
    EXPECT_EQ(frame->customize[0], 32990u);

    // A bar with neither a notify window nor a parent sends nothing.
    COXCoolToolBar lone;
    EXPECT_EQ(lone.SendCustomizeNotify(32990), 0);

    // A notify window of its own takes precedence over the parent.
    auto* other = new CToolTestFrame;  // deletes itself with its window
    ASSERT_TRUE(other->Create(nullptr, u"Other", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100)));
    other->customizeAnswer = 9;
    bar.SetNotifyWindow(other->m_hWnd);
    EXPECT_EQ(bar.SendCustomizeNotify(32991), 9);
    EXPECT_EQ(other->customize, std::vector<UINT>{32991});
    EXPECT_EQ(frame->customize.size(), 1u);
    bar.SetNotifyWindow(nullptr);
    other->DestroyWindow();
}

TEST_F(COXCoolToolBarTest, TextTypesDeriveLabelsFromTheCommands)
{
    struct Case {
        int type;
        int typeAfter;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        {0, 0, {"Open a file", "Close", ""}},
        {1, 1, {"Open", "", ""}},
        {3, 3, {"x", "y", "z"}},  // left as they were
        {7, 4, {"", "", ""}},
    };
    Fill({static_cast<int>(kOpen), static_cast<int>(kClose), static_cast<int>(kBare)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Labels from before must not carry over to a command without a string.
        bar.SetButtonText(0, u"x");
        bar.SetButtonText(1, u"y");
        bar.SetButtonText(2, u"z");
        bar.SetButtonTextType(c.type);
        EXPECT_EQ(bar.GetButtonTextType(), c.typeAfter);
        std::vector<std::string> labels;
        for (int i = 0; i < 3; ++i) {
            const CString t = bar.GetButtonText(i);
            std::string s;
            for (int k = 0; k < t.GetLength(); ++k) s += static_cast<char>(t[k]);
            labels.push_back(s);
        }
        EXPECT_EQ(labels, c.labels);
    }
    // A bar without buttons keeps the odd type it was given.
    Fill({});
    bar.SetButtonTextType(7);
    EXPECT_EQ(bar.GetButtonTextType(), 7);
}

TEST_F(COXCoolToolBarTest, ARightClickStillReachesTheControl)
{
    // No tools folder holds the tool bars' script here: running it does
    // nothing, and the click goes on to the control, which tells the frame.
    Fill({static_cast<int>(kOpen), static_cast<int>(kClose)});
    frame->RecalcLayout();
    const CRect second = Item(1);
    ht::Click(bar.m_hWnd, second.CenterPoint(), ht::Button::Right);
    ht::PumpUntilIdle();
    EXPECT_EQ(frame->rightClicks, std::vector<DWORD_PTR>{kClose});
}

TEST_F(COXCoolToolBarTest, IdleUpdateSetsStatesOnlyWhenTheyChange)
{
    Fill({static_cast<int>(kOpen), 0, static_cast<int>(kCheck)});
    frame->openEnabled = FALSE;
    frame->checkState = 1;
    bar.setStates = 0;
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_FALSE(bar.SendMessage(TB_ISBUTTONENABLED, kOpen));
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONCHECKED, kCheck));
    EXPECT_EQ(bar.setStates, 2);
    // Nothing changed: the control is not touched.
    bar.setStates = 0;
    for (int i = 0; i < 3; ++i) bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(bar.setStates, 0);
    // The framework's view of the state keeps the enabled bit inverted.
    EXPECT_TRUE(bar.GetButtonStyle(0) & TBBS_DISABLED);
    frame->openEnabled = TRUE;
    frame->checkState = 2;
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(bar.setStates, 2);
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONENABLED, kOpen));
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONINDETERMINATE, kCheck));
    // A pressed button stays pressed through an enable that changes nothing.
    bar.SendMessage(TB_PRESSBUTTON, kOpen, TRUE);
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_TRUE(bar.SendMessage(TB_ISBUTTONPRESSED, kOpen));
}

// Rows of 23-pixel buttons and 8-pixel separators.
struct WrapCase {
    const char* name;
    std::vector<int> ids;  // 0 separator, 5xx placeholder, negative: hidden
    int width;
    int rows;
    std::vector<int> wrapsAt;
};

TEST_F(COXCoolToolBarTest, WrapToolBarBreaksAtSeparatorsButNeverAtAPlaceholder)
{
    bar.SetSizes(CSize(23, 22), CSize(16, 15));
    const WrapCase cases[] = {
        {"all in one row", {1, 2, 0, 3, 4}, 32767, 1, {}},
        {"breaks at the separator", {1, 2, 0, 3, 4}, 60, 2, {2}},
        {"placeholders only: breaks at a button", {1, 2, 503, 4, 5}, 60, 3, {1, 3}},
        {"a hidden separator is passed by", {1, 2, -1, 3, 4}, 60, 2, {1}},
        {"width 0: each button alone, separators end rows", {1, 2, 0, 3}, 0, 3, {0, 2}},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TBBUTTON> data;
        for (int id : c.ids) {
            TBBUTTON b = Button(id < 0 ? 0 : id);
            if (id >= 500) {
                b.fsStyle = TBSTYLE_SEP;
                b.iBitmap = 40;
            }
            if (id < 0) b.fsState |= TBSTATE_HIDDEN;
            data.push_back(b);
        }
        EXPECT_EQ(bar.WrapToolBar(data.data(), static_cast<int>(data.size()), c.width), c.rows);
        std::vector<int> wraps;
        for (size_t i = 0; i < data.size(); ++i)
            if (data[i].fsState & TBSTATE_WRAP) wraps.push_back(static_cast<int>(i));
        EXPECT_EQ(wraps, c.wrapsAt);
    }
}

TEST_F(COXCoolToolBarTest, CalcSizeAndTheSizeOfAnEmptyBar)
{
    bar.SetSizes(CSize(23, 22), CSize(16, 15));
    // Two rows: a button, then a button and a separator that wraps.
    std::vector<TBBUTTON> data = {Button(1), Button(2), Button(3), Button(0)};
    data[0].fsState |= TBSTATE_WRAP;
    data[3].fsState |= TBSTATE_WRAP;
    EXPECT_EQ(bar.CalcSize(data.data(), 4), CSize(46, 44 + 8));
    // A hidden button adds nothing.
    data[2].fsState |= TBSTATE_HIDDEN;
    EXPECT_EQ(bar.CalcSize(data.data(), 4), CSize(23, 44 + 8));

    // No buttons, docked at the top: half a button wide, one button high,
    // and the gripper's 7 pixels before it.
    Fill({});
    const CSize buttons(LOWORD(bar.SendMessage(TB_GETBUTTONSIZE)), HIWORD(bar.SendMessage(TB_GETBUTTONSIZE)));
    EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK), CSize(buttons.cx / 2 + 7, buttons.cy + 1));
}

TEST_F(COXCoolToolBarTest, DockedLayoutIsOneRowOrOneColumn)
{
    bar.SetSizes(CSize(23, 22), CSize(16, 15));
    Fill({1, 2, 0, 3, 4});
    // Along the top: the widths in one row, the gripper and the bottom border.
    EXPECT_EQ(bar.CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK), CSize(4 * 23 + 8 + 7, 22 + 1));
    // At a side: a column of buttons, the separator a gap of its width
    // below the row it ends, the gripper above and the border below.
    bar.SetBarStyle((bar.GetBarStyle() & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_LEFT);
    const CSize column = bar.CalcDynamicLayout(-1, LM_VERTDOCK);
    EXPECT_EQ(column, CSize(23, 4 * 22 + 8 + 7 + 1));
    // The control's rows follow: each button below the one before.
    for (int i : {1, 3, 4}) EXPECT_EQ(Item(i).left, Item(0).left) << i;
    EXPECT_GT(Item(4).top, Item(3).top);
}

TEST_F(COXCoolToolBarTest, GripperTakesSevenPixelsAndIsDrawnAsTwoRidges)
{
    Fill({1, 2, 0, 3});
    Repaint();
    CRect window, client;
    bar.GetWindowRect(&window);
    bar.GetClientRect(&client);
    bar.ClientToScreen(&client);
    EXPECT_EQ(client.left - window.left, 7);
    const COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const int mid = window.Height() / 2;
    // Two three-pixel ridges, light on the left and dark on the right; a bar
    // that can be dragged has them two pixels further in.
    struct Ridges {
        const char* name;
        int x;
    };
    for (const Ridges& r : {Ridges{"not dockable", 1}, Ridges{"dockable", 3}}) {
        SCOPED_TRACE(r.name);
        if (r.x == 3) bar.EnableDocking(CBRS_ALIGN_ANY);
        Repaint();
        EXPECT_EQ(ht::WindowPixelAt(bar.m_hWnd, r.x, mid), hi);
        EXPECT_EQ(ht::WindowPixelAt(bar.m_hWnd, r.x + 2, mid), shadow);
        EXPECT_EQ(ht::WindowPixelAt(bar.m_hWnd, r.x + 3, mid), hi);
        EXPECT_EQ(ht::WindowPixelAt(bar.m_hWnd, r.x - 1, mid), face);
    }

    // Without the gripper the space and the ridges are gone.
    bar.SetGripper(FALSE);
    bar.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    Repaint();
    bar.GetWindowRect(&window);
    bar.GetClientRect(&client);
    bar.ClientToScreen(&client);
    EXPECT_EQ(client.left - window.left, 0);
}

TEST_F(COXCoolToolBarTest, AFloatingBarHasNoGripper)
{
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    Fill({1, 2, 0, 3});
    frame->RecalcLayout();
    auto leftInset = [&] {
        CRect window, client;
        bar.GetWindowRect(&window);
        bar.GetClientRect(&client);
        bar.ClientToScreen(&client);
        return client.left - window.left;
    };
    // The dock bar may give the bar a border of its own: the gripper's seven
    // pixels are what the floating bar gives up.
    const int docked = leftInset();
    EXPECT_GE(docked, 7);
    frame->FloatControlBar(&bar, CPoint(200, 200));
    ht::PumpUntilIdle();
    ASSERT_TRUE(bar.GetBarStyle() & CBRS_FLOATING);
    EXPECT_EQ(leftInset(), docked - 7) << "a floating bar keeps no room for a gripper";
    Repaint();
    CRect window;
    bar.GetWindowRect(&window);
    const int mid = window.Height() / 2;
    int light = 0;
    for (int x = docked - 7 + 1; x < docked; ++x) light += ht::WindowPixelAt(bar.m_hWnd, x, mid) == ::GetSysColor(COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(light, 0) << "no ridges drawn on a floating bar";
}

TEST_F(COXCoolToolBarTest, HotButtonTextTakesTheHotColour)
{
    Fill({static_cast<int>(kOpen), static_cast<int>(kCheck)});
    bar.SetButtonTextType(1);
    frame->RecalcLayout();
    const COLORREF red = RGB(255, 0, 0);
    bar.SetHotTextColor(red);
    bar.SendMessage(TB_SETHOTITEM, 0);
    Repaint();
    EXPECT_GT(CountColour(Item(0), red), 5) << "the hot button's text";
    EXPECT_EQ(CountColour(Item(1), red), 0) << "a cold button's text";
    EXPECT_GT(CountColour(Item(1), ::GetSysColor(COLOR_BTNTEXT)), 5);

    // Hot colour equal to the default: the text keeps its usual colour.
    bar.SetHotTextColor(bar.GetDefaultTextColor());
    Repaint();
    EXPECT_EQ(CountColour(Item(0), red), 0);
    // A default colour of its own for every button.
    bar.SetDefaultTextColor(RGB(0, 0, 255));
    bar.SetHotTextColor(RGB(0, 0, 255));
    Repaint();
    EXPECT_GT(CountColour(Item(1), RGB(0, 0, 255)), 5);
}

TEST_F(COXCoolToolBarTest, CustomDrawGoesToTheFrameWhichMayTakeItOver)
{
    Fill({static_cast<int>(kOpen), static_cast<int>(kCheck)});
    bar.SetButtonTextType(1);
    frame->RecalcLayout();
    bar.SetHotTextColor(RGB(255, 0, 0));
    bar.SendMessage(TB_SETHOTITEM, 0);
    frame->forwardedStages.clear();
    Repaint();
    // Left alone, every stage is forwarded and the bar still does its part.
    ASSERT_FALSE(frame->forwardedStages.empty());
    EXPECT_EQ(frame->forwardedStages.front(), static_cast<DWORD>(CDDS_PREPAINT));
    EXPECT_NE(std::find(frame->forwardedStages.begin(), frame->forwardedStages.end(), CDDS_ITEMPREPAINT),
              frame->forwardedStages.end());
    EXPECT_GT(CountColour(Item(0), RGB(255, 0, 0)), 5);

    // The frame takes the pre-paint over and answers "default": no item
    // stages follow and the bar's colours are not applied.
    frame->takeOverDrawing = TRUE;
    frame->forwardedStages.clear();
    Repaint();
    EXPECT_EQ(frame->forwardedStages, std::vector<DWORD>{CDDS_PREPAINT});
    EXPECT_EQ(CountColour(Item(0), RGB(255, 0, 0)), 0);
}

TEST_F(COXCoolToolBarTest, CustomWindowsSitOnTheirPlaceholders)
{
    bar.SetSizes(CSize(23, 22), CSize(16, 15));
    struct Case {
        int height;
        int topOffset;  // from the item's top
        int heightAfter;
    };
    const Case cases[] = {{16, 3, 16}, {-1, 0, 22}, {30, 0, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Fill({1, 0, 2, 3});
        CTestButtonObject object;
        ASSERT_TRUE(object.CreateButtonWindow(777, &bar, 0, 0, nullptr, nullptr));
        OXCUSTOMBUTTONDESCRIPTOR d;
        d.m_pCBTemplate = &object;
        d.m_nID = 777;
        d.m_nWidth = 60;
        d.m_nHeight = c.height;
        d.m_nImage = 4;
        bar.SetCustomButton(1, d);
        bar.PositionCustomButton(1);
        // The placeholder is a separator of the window's id and width.
        UINT id = 0, style = 0;
        int image = 0;
        bar.GetButtonInfo(1, id, style, image);
        EXPECT_EQ(id, 777u);
        EXPECT_TRUE(style & TBBS_SEPARATOR);
        EXPECT_EQ(image, 60);
        const CRect item = Item(1);
        CRect r;
        object.window.GetWindowRect(&r);
        bar.ScreenToClient(&r);
        EXPECT_EQ(r.left, item.left + 2);
        EXPECT_EQ(r.right, item.right - 2);
        EXPECT_EQ(r.top, item.top + c.topOffset);
        EXPECT_EQ(r.Height(), c.heightAfter);
        EXPECT_TRUE(object.window.GetStyle() & WS_VISIBLE);
        bar.SendMessage(TB_DELETEBUTTON, 1);
        EXPECT_EQ(object.removed, 1);
        object.window.DestroyWindow();
    }
}

TEST_F(COXCoolToolBarTest, AWindowShownOnlyDockedAlongTheTopBecomesAButtonAtASide)
{
    bar.SetSizes(CSize(23, 22), CSize(16, 15));
    Fill({1, 0, 2});
    CTestButtonObject object;
    ASSERT_TRUE(object.CreateButtonWindow(778, &bar, 0, 0, nullptr, nullptr));
    OXCUSTOMBUTTONDESCRIPTOR d;
    d.m_pCBTemplate = &object;
    d.m_nID = 778;
    d.m_nWidth = 60;
    d.m_nFlags = 2;
    d.m_nImage = 4;
    bar.SetCustomButton(1, d);
    bar.PositionCustomButton(1);
    EXPECT_TRUE(object.window.GetStyle() & WS_VISIBLE);
    // At the left side: an ordinary auto-sized button with the image.
    bar.SetBarStyle((bar.GetBarStyle() & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_LEFT);
    bar.PositionCustomButton(1);
    UINT id = 0, style = 0;
    int image = 0;
    bar.GetButtonInfo(1, id, style, image);
    EXPECT_EQ(id, 778u);
    EXPECT_FALSE(style & TBBS_SEPARATOR);
    EXPECT_TRUE(style & TBBS_AUTOSIZE);
    EXPECT_EQ(image, 4);
    EXPECT_FALSE(object.window.GetStyle() & WS_VISIBLE);
    // The layout of a side counts it as a button; the placeholder comes back
    // along the top.
    bar.SetBarStyle((bar.GetBarStyle() & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP);
    bar.PositionCustomButton(1);
    bar.GetButtonInfo(1, id, style, image);
    EXPECT_TRUE(style & TBBS_SEPARATOR);
    EXPECT_EQ(image, 60);
    bar.SendMessage(TB_DELETEBUTTON, 1);
    object.window.DestroyWindow();
}

TEST_F(COXCoolToolBarTest, HelpersOfTheBarAndItsDescriptors)
{
    Fill({1, 2});
    EXPECT_TRUE(bar.SetButtonsWidth(30, 60));
    Fill({1, 2});
    EXPECT_EQ(Item(0).Width(), 30);
    bar.UpdateButtonSizes();
    EXPECT_EQ(bar.m_sizeButton.cx, LOWORD(bar.SendMessage(TB_GETBUTTONSIZE)));
    EXPECT_FALSE(bar.IsCustomButton(0));
    EXPECT_EQ(bar.GetCustomButtonWindow(0), nullptr);

    OXCUSTOMBUTTONDESCRIPTOR a, b;
    a.m_nID = 5;
    a.m_nWidth = 70;
    a.m_nHeight = 12;
    a.m_nFlags = 3;
    a.m_nImage = 2;
    b.m_nID = 6;
    EXPECT_FALSE(CopyCustomButtonSettings(a, b)) << "different control ids";
    EXPECT_EQ(b.m_nWidth, -1);
    b.m_nID = 5;
    EXPECT_TRUE(CopyCustomButtonSettings(a, b));
    EXPECT_EQ(b.m_nWidth, 70);
    EXPECT_EQ(b.m_nFlags, 3);
    OXCUSTOMBUTTONDESCRIPTOR c;
    CopyCustomButtonDescriptor(c, a);
    EXPECT_EQ(c.m_nID, 5u);
    EXPECT_EQ(c.m_nImage, 2);

    // The four settings as 32-bit values, and back.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WriteCustomButtonSettings(a, ar);
        bool thrown = false;
        try {
            ReadCustomButtonSettings(ar, c);
        } catch (CArchiveException* e) {
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown) << "reading from a storing archive";
    }
    EXPECT_EQ(file.GetLength(), 16u);
    file.SeekToBegin();
    OXCUSTOMBUTTONDESCRIPTOR read;
    {
        CArchive ar(&file, CArchive::load);
        ReadCustomButtonSettings(ar, read);
        bool thrown = false;
        try {
            WriteCustomButtonSettings(a, ar);
        } catch (CArchiveException* e) {
            thrown = true;
            e->Delete();
        }
        EXPECT_TRUE(thrown) << "writing to a loading archive";
    }
    EXPECT_EQ(read.m_nWidth, 70);
    EXPECT_EQ(read.m_nHeight, 12);
    EXPECT_EQ(read.m_nFlags, 3);
    EXPECT_EQ(read.m_nImage, 2);
}

} // namespace

namespace {

TEST_F(COXCoolToolBarTest, SnapshotsOfAFlatBarDockedAlongTheTopAndAtTheSide)
{
    // Labels, a drop-down arrow, a check button and a hot button, docked
    // along the top and then at the left side; the pictures are kept to look at.
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    Fill({static_cast<int>(kOpen), 0, static_cast<int>(kClose), static_cast<int>(kCheck), 0, 7});
    TBBUTTONINFO bi{};
    bi.cbSize = sizeof bi;
    bi.dwMask = TBIF_BYINDEX | TBIF_STYLE;
    bi.fsStyle = TBSTYLE_DROPDOWN;
    bar.SendMessage(TB_SETBUTTONINFOW, 2, reinterpret_cast<LPARAM>(&bi));
    bar.SendMessage(TB_CHECKBUTTON, kCheck, TRUE);
    bar.SetButtonTextType(1);
    bar.UpdateButtonSizes();
    bar.SetHotTextColor(RGB(0, 0, 200));
    frame->RecalcLayout();
    bar.SendMessage(TB_SETHOTITEM, 0);
    Repaint();
    frame->UpdateWindow();
    ht::PumpUntilIdle();
    // The hot button's label in the hot colour, the gripper before it.
    int blue = 0;
    const CRect hot = Item(0);
    for (int y = hot.top; y < hot.bottom; ++y)
        for (int x = hot.left; x < hot.right; ++x) {
            const COLORREF c = ht::PixelAt(bar.m_hWnd, x, y);
            if (GetBValue(c) > 150 && GetRValue(c) < 90 && GetGValue(c) < 90) ++blue;
        }
    EXPECT_GT(blue, 5);
    const CRect window = [&] {
        CRect r;
        bar.GetWindowRect(&r);
        return r;
    }();
    EXPECT_EQ(ht::WindowPixelAt(bar.m_hWnd, 3, window.Height() / 2), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    const std::filesystem::path snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(snapshots);
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, (snapshots / "cool_toolbar_docked_top.png").string()));

    frame->DockControlBar(&bar, AFX_IDW_DOCKBAR_LEFT);
    frame->RecalcLayout();
    bar.SendMessage(TB_SETHOTITEM, 2);
    Repaint();
    frame->UpdateWindow();
    ht::PumpUntilIdle();
    CRect side;
    bar.GetWindowRect(&side);
    EXPECT_GT(side.Height(), side.Width()) << "a column at the side";
    // The gripper lies across the top of a standing bar.
    EXPECT_EQ(ht::WindowPixelAt(bar.m_hWnd, side.Width() / 2, 2), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_TRUE(ht::SaveWindowPng(frame->m_hWnd, (snapshots / "cool_toolbar_docked_left.png").string()));
}

} // namespace
