// The floating frame of the size-dock frames: its frame styles, the system
// menu it keeps for each kind of bar, the floating size it gives a panel,
// what closing it does and where Alt with a letter goes.
#include "tests/framework/docking/DragTestFrame.h"

#include "framework/docking/COXSizableMiniDockFrameWnd.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxres.h"
#include "platform/win/menus/menus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dragtest;
namespace ht = vesk::display::test;

namespace {

constexpr UINT ID_PANEL = 0x7301;
constexpr UINT ID_PLAIN = 0x7302;

// A bar that is not sizeable, of a fixed or a dynamic size.
class CPlainBar : public CControlBar {
public:
    // Returns the same size whatever stretch or orientation is asked for, and it equals the 120 x
    // 30 rectangle the tests create the bar with.
    CSize CalcFixedLayout(BOOL, BOOL) override { return CSize(120, 30); }
    // MFC leaves this pure virtual in CControlBar, so the empty body is what lets the class be
    // instantiated.
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
};

// The system menu's items as "id:text".
std::vector<std::string> MenuItems(HWND hWnd)
{
    std::vector<std::string> out;
    // FALSE asks for the window's own copy of the menu. TRUE would reset it to the system default
    // and throw away the edits the tests want to read.
    HMENU menu = ::GetSystemMenu(hWnd, FALSE);
    for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
        // Zeroed for each item, so an item without text, such as a separator, reads as an empty
        // string and not as the text before it.
        WCHAR text[64] = {};
        ::GetMenuString(menu, static_cast<UINT>(i), text, 63, MF_BYPOSITION);
        std::string item = std::to_string(::GetMenuItemID(menu, i)) + ":";
        for (const WCHAR* p = text; *p; ++p) item.push_back(static_cast<char>(*p));
        out.push_back(item);
    }
    return out;
}

// Builds the same form as MenuItems, so both sides compare as plain strings: SC_CLOSE is 0xF060,
// which gives "61536:" and then the text.
std::string Item(WPARAM id, const char* text) { return std::to_string(id) + ":" + text; }

// The menu keys the main frame was sent (not run: a menu loop would wait
// for input).
std::vector<LPARAM> g_menuKeys;
// Holds the main frame's own window procedure while NotingMenuKeys stands in for it.
WNDPROC g_mainProc = nullptr;

LRESULT CALLBACK NotingMenuKeys(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are masked
    // off before the comparison.
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU) {
        g_menuKeys.push_back(lParam);
        return 0;
    }
    // A procedure returned by SetWindowLongPtr may be a handle and not a real address, so it has
    // to be called through CallWindowProc.
    return ::CallWindowProc(g_mainProc, hWnd, message, wParam, lParam);
}

} // namespace

class COXSizableMiniDockFrameWndTest : public ::testing::Test {
protected:
    void SetUp() override { frame.Create(); }
    void TearDown() override { frame.Destroy(); }

    // Adds a panel, floats it and lets the messages settle, so a caller finds it already inside
    // its floating frame. The border bits go in after the floating and so count only for layouts
    // from then on.
    CTestPanel* FloatingPanel(DWORD dwSizeBarStyle, DWORD dwBorders = 0)
    {
        CTestPanel* panel = frame.AddPanel(ID_PANEL, u"Panel", AFX_IDW_DOCKBAR_BOTTOM, CSize(400, 120),
                                           CSize(150, 300), CSize(220, 160), dwSizeBarStyle);
        // The object then goes with its window: a test that ends with DestroyWindow on the panel
        // needs no delete.
        panel->m_bAutoDelete = TRUE;
        // The qualified name picks CFrameWnd's own FloatControlBar, whatever the class of
        // frame.main declares under that name.
        frame.main->CFrameWnd::FloatControlBar(panel, CPoint(200, 150), CBRS_ALIGN_TOP);
        panel->m_dwStyle |= dwBorders;
        ht::PumpUntilIdle();
        return panel;
    }
    COXSizableMiniDockFrameWnd* FrameOf(CControlBar* bar)
    {
        // Gives null when the bar's parent frame is of another class, hence the ASSERT_NE after
        // each call.
        return DYNAMIC_DOWNCAST(COXSizableMiniDockFrameWnd, bar->GetParentFrame());
    }

    DragTestFrame frame;
};

// Looks at each floating frame twice: as created, when all of them are resizable, and after a
// click has prepared its menu, when a bar of fixed size loses the thick frame.
TEST_F(COXSizableMiniDockFrameWndTest, SystemMenuAndEdgesSuitTheBarInside)
{
    // The text a panel deleted on close must show. A panel that is only hidden shows "&Hide" under
    // the same command id.
    const std::string closeText = Item(SC_CLOSE, "&Close\tAlt+F4");
    struct Case {
        const char* what;
        int kind;  // 0 panel, 1 plain bar, 2 plain bar of dynamic size
        DWORD sizeBarStyle;
        int menuState;
        // Expected after the menu is prepared; before that the thick frame is there in every case.
        bool thickFrame;
        std::vector<std::string> items;  // empty: not looked at
    };
    const Case cases[] = {
        {"panel", 0, 0, 2, true, {Item(SC_MOVE, "&Move"), Item(SC_SIZE, "&Size"), Item(SC_CLOSE, "&Hide")}},
        {"panel deleted on close", 0, SIZEBAR_DESTROYONCLOSE, 2, true,
         {Item(SC_MOVE, "&Move"), Item(SC_SIZE, "&Size"), closeText}},
        {"plain bar", 1, 0, 1, false, {}},
        {"plain bar of dynamic size", 2, 0, 1, true, {}},
    };
    for (const Case& c : cases) {
        CControlBar* bar = nullptr;
        if (c.kind == 0) {
            bar = FloatingPanel(c.sizeBarStyle);
        } else {
            auto* plain = new CPlainBar;
            plain->m_bAutoDelete = TRUE;
            ASSERT_TRUE(plain->Create(nullptr, u"Plain", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 30), frame.main,
                                      ID_PLAIN));
            // Replaces the whole bar style and comes before the floating, so the frame sees
            // CBRS_SIZE_DYNAMIC from the start.
            plain->m_dwStyle = CBRS_ALIGN_TOP | (c.kind == 2 ? CBRS_SIZE_DYNAMIC : 0);
            plain->EnableDocking(CBRS_ALIGN_ANY);
            frame.main->CFrameWnd::FloatControlBar(plain, CPoint(300, 300), CBRS_ALIGN_TOP);
            bar = plain;
        }
        COXSizableMiniDockFrameWnd* floating = FrameOf(bar);
        ASSERT_NE(floating, nullptr) << c.what;
        EXPECT_TRUE(floating->GetExStyle() & WS_EX_TOOLWINDOW) << c.what;
        EXPECT_FALSE(floating->GetExStyle() & WS_EX_CLIENTEDGE) << c.what;
        EXPECT_TRUE(floating->GetStyle() & WS_THICKFRAME) << c.what << ": made resizable";
        // Prepared once, by the first click on its frame.
        ht::ClickWindowPoint(floating->m_hWnd, POINT{30, 8});
        ht::PumpUntilIdle();
        EXPECT_EQ(floating->m_nMenuState, c.menuState) << c.what;
        // Asking again must give the same state: preparing a frame that is already prepared
        // changes nothing.
        EXPECT_EQ(floating->PrepareSystemMenu(), c.menuState) << c.what;
        EXPECT_EQ((floating->GetStyle() & WS_THICKFRAME) != 0, c.thickFrame) << c.what;
        if (!c.items.empty()) EXPECT_EQ(MenuItems(floating->m_hWnd), c.items) << c.what;
        // The next case uses the same control ids, so this bar and its frame have to be gone
        // first.
        bar->DestroyWindow();
        ht::PumpUntilIdle();
    }
}

TEST_F(COXSizableMiniDockFrameWndTest, ClientSizeBecomesThePanelsFloatingSize)
{
    // The bar fills the client area whatever borders it draws: the client
    // size is its size, and laying the frame out again keeps it.
    struct Case {
        const char* what;
        DWORD borders;
        CSize expected;
    };
    const Case cases[] = {
        {"no borders", 0, CSize(300, 200)},
        {"left and top borders", CBRS_BORDER_LEFT | CBRS_BORDER_TOP, CSize(300, 200)},
        {"all borders", CBRS_BORDER_ANY, CSize(300, 200)},
    };
    for (const Case& c : cases) {
        CTestPanel* panel = FloatingPanel(0, c.borders);
        COXSizableMiniDockFrameWnd* floating = FrameOf(panel);
        ASSERT_NE(floating, nullptr) << c.what;
        CRect wanted(0, 0, 300, 200);
        // Grows the wanted client rectangle by the frame's edges and caption, so the window set
        // below has a client area of exactly 300 x 200.
        floating->CalcWindowRect(&wanted);
        floating->SetWindowPos(nullptr, 0, 0, wanted.Width(), wanted.Height(),
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ht::PumpUntilIdle();
        EXPECT_EQ(panel->m_sizeFloat, c.expected) << c.what;
        floating->RecalcLayout();
        ht::PumpUntilIdle();
        CRect client;
        floating->GetClientRect(&client);
        EXPECT_EQ(client.Size(), c.expected) << c.what << ": the frame does not creep";
        EXPECT_EQ(DragTestFrame::ScreenRect(panel).Size(), c.expected) << c.what;
        // A size of nothing (a minimised frame) keeps it.
        floating->SendMessage(WM_SIZE, SIZE_MINIMIZED, 0);
        EXPECT_EQ(panel->m_sizeFloat, c.expected) << c.what;
        // A hidden panel's frame does not change it.
        panel->ShowWindow(SW_HIDE);
        // 50 x 40 differs from the expected size, so storing it by mistake would show.
        floating->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(50, 40));
        EXPECT_EQ(panel->m_sizeFloat, c.expected) << c.what;
        panel->DestroyWindow();
        ht::PumpUntilIdle();
    }
}

TEST_F(COXSizableMiniDockFrameWndTest, ClosingHidesAPanelOrDeletesOneThatAsksForIt)
{
    struct Case {
        const char* what;
        DWORD sizeBarStyle;
        bool deleted;
    };
    const Case cases[] = {{"hidden", 0, false}, {"deleted", SIZEBAR_DESTROYONCLOSE, true}};
    for (const Case& c : cases) {
        CTestPanel* panel = FloatingPanel(c.sizeBarStyle);
        // Turned off so that a rise in the deleted count comes from the closing itself and not
        // from the window taking its object along.
        panel->m_bAutoDelete = FALSE;
        COXSizableMiniDockFrameWnd* floating = FrameOf(panel);
        ASSERT_NE(floating, nullptr) << c.what;
        // Copied now because closing may destroy the frame object, after which its m_hWnd could
        // not be read.
        const HWND floatingWnd = floating->m_hWnd;
        // The counter is static and runs on across cases and tests, so only the difference counts.
        const int deletedBefore = CTestPanel::s_nDeleted;
        floating->SendMessage(WM_CLOSE);
        ht::PumpUntilIdle();
        EXPECT_EQ(CTestPanel::s_nDeleted, deletedBefore + (c.deleted ? 1 : 0)) << c.what;
        EXPECT_EQ(::IsWindow(floatingWnd) != 0, !c.deleted) << c.what;
        // Only here are the panel and its frame still alive; in the deleted case neither pointer
        // may be touched.
        if (!c.deleted) {
            EXPECT_FALSE(panel->IsWindowVisible()) << c.what;
            EXPECT_FALSE(floating->m_bClosing) << c.what << ": a later close is served";
            // Set back so that destroying the window frees the panel too.
            panel->m_bAutoDelete = TRUE;
            panel->DestroyWindow();
        }
        ht::PumpUntilIdle();
    }
}

TEST_F(COXSizableMiniDockFrameWndTest, AltWithALetterOpensTheMenuOfTheFrameBelow)
{
    auto* plain = new CPlainBar;
    plain->m_bAutoDelete = TRUE;
    ASSERT_TRUE(plain->Create(nullptr, u"Plain", WS_CHILD | WS_VISIBLE, CRect(0, 0, 120, 30), frame.main, ID_PLAIN));
    plain->m_dwStyle = CBRS_ALIGN_TOP;
    plain->EnableDocking(CBRS_ALIGN_ANY);
    frame.main->CFrameWnd::FloatControlBar(plain, CPoint(300, 300), CBRS_ALIGN_TOP);
    COXSizableMiniDockFrameWnd* floating = FrameOf(plain);
    ASSERT_NE(floating, nullptr);
    // An edit field inside the bar gives the floating frame a focus of its own to keep.
    HWND field = ::CreateWindowEx(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, plain->m_hWnd, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    ::SetFocus(field);
    g_menuKeys.clear();
    // Put back before the bar and the frame are destroyed, so their teardown runs through the
    // frame's real procedure.
    g_mainProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(frame.main->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NotingMenuKeys)));

    // No message is pumped before the check, so the key must reach the main frame within this
    // call.
    floating->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 'e');
    EXPECT_EQ(g_menuKeys, std::vector<LPARAM>{'e'});
    EXPECT_EQ(::GetFocus(), field) << "the focus stays where the user typed";
    // A lone Alt stays with the floating frame (Alt+Space too, not sent
    // here: it would open the frame's window menu and wait for input).
    floating->SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 0);
    EXPECT_EQ(g_menuKeys.size(), 1u);

    ::SetWindowLongPtr(frame.main->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mainProc));
    plain->DestroyWindow();
    ht::PumpUntilIdle();
}
