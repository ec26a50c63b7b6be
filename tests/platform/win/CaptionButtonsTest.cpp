// The caption buttons the layer draws in a window's frame: each shows its
// symbol where the hit test finds it, pushed while the mouse holds it,
// disabled when the window cannot do it, restore when the window is maximised.
#include "WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/mdi.h"
#include "platform/win/menus/menus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

int Luma(COLORREF c) { return (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10; }

// A caption button as the hit test finds it along the caption's middle row
// (window coordinates).
struct Found {
    LRESULT hit;
    RECT rect;
};

std::vector<Found> ButtonsOnCaption(HWND h)
{
    RECT win;
    GetWindowRect(h, &win);
    int fx = 0, fy = 0;
    LONG style = GetWindowLong(h, GWL_STYLE);
    if (!(style & WS_MINIMIZE)) {
        fx = (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
        fy = fx;
    } else {
        fx = fy = GetSystemMetrics(SM_CXEDGE);
    }
    const int mid = fy + GetSystemMetrics(SM_CYCAPTION) / 2 - 1;
    std::vector<Found> out;
    for (int x = win.right - win.left - 1; x >= 0; --x) {
        LRESULT hit = SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(win.left + x, win.top + mid));
        if (hit != HTCLOSE && hit != HTMAXBUTTON && hit != HTMINBUTTON && hit != HTHELP) continue;
        if (!out.empty() && out.back().hit == hit && out.back().rect.left == x + 1) {
            out.back().rect.left = x;
            continue;
        }
        out.push_back(Found{hit, RECT{x, mid - 5, x + 1, mid + 6}});
    }
    return out;
}

// The inside of a button (its bevel left out) as a picture: 'X' dark ink,
// 'g' grey (disabled) ink, '.' anything lighter.
std::string Picture(HWND h, const RECT& r)
{
    std::string s;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left + 2; x < r.right - 2; ++x) {
            int l = Luma(dt::WindowPixelAt(h, x, y));
            s += l < 60 ? 'X' : l < 150 ? 'g' : '.';
        }
        s += '\n';
    }
    return s;
}

int Count(const std::string& s, char c) { return static_cast<int>(std::count(s.begin(), s.end(), c)); }

const Found* Find(const std::vector<Found>& v, LRESULT hit)
{
    for (auto& f : v)
        if (f.hit == hit) return &f;
    return nullptr;
}

class CaptionButtons : public ::testing::Test, public WinTest {};

TEST_F(CaptionButtons, EachButtonShowsItsSymbolWhereTheHitTestFindsIt)
{
    struct Case {
        const char* name;
        DWORD style, exStyle;
        bool maximise;
        std::vector<LRESULT> buttons; // right to left
    };
    const Case cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, 0, false, {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}},
        {"maximised", WS_OVERLAPPEDWINDOW, 0, true, {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}},
        {"minimise box only", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, false,
         {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}},
        {"context help", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, WS_EX_CONTEXTHELP, false, {HTCLOSE, HTHELP}},
        {"close only", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, false, {HTCLOSE}},
    };
    std::map<std::string, std::string> glyphs; // picture -> the case and button that drew it
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make(c.style | WS_VISIBLE, nullptr, RECT{20, 20, 320, 220}, c.exStyle);
        ASSERT_TRUE(h);
        if (c.maximise) ShowWindow(h, SW_MAXIMIZE);
        dt::PumpUntilIdle();
        auto found = ButtonsOnCaption(h);
        ASSERT_EQ(found.size(), c.buttons.size());
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].hit, c.buttons[i]);
            std::string pic = Picture(h, found[i].rect);
            const bool disabled = (found[i].hit == HTMAXBUTTON && !(c.style & WS_MAXIMIZEBOX)) ||
                                  (found[i].hit == HTMINBUTTON && !(c.style & WS_MINIMIZEBOX));
            if (disabled) {
                EXPECT_EQ(Count(pic, 'X'), 0) << pic;
                EXPECT_GE(Count(pic, 'g'), 4) << pic;
            } else {
                EXPECT_GE(Count(pic, 'X'), 6) << found[i].hit << "\n" << pic;
                glyphs.emplace(pic, std::string(c.name) + "/" + std::to_string(found[i].hit));
            }
        }
        DestroyWindow(h);
    }
    // Close, maximise, minimise, restore and help: five different symbols
    // (the same button of the same kind draws the same one).
    std::set<std::string> kinds;
    for (auto& [pic, who] : glyphs) kinds.insert(pic);
    EXPECT_GE(kinds.size(), 5u);
    // The maximised window's maximise button shows another symbol than the normal one's.
    std::string normalMax, restore;
    for (auto& [pic, who] : glyphs) {
        if (who == "overlapped/" + std::to_string(HTMAXBUTTON)) normalMax = pic;
        if (who == "maximised/" + std::to_string(HTMAXBUTTON)) restore = pic;
    }
    EXPECT_FALSE(normalMax.empty());
    EXPECT_FALSE(restore.empty());
    EXPECT_NE(normalMax, restore);
}

// A class without Close, or a system menu whose Close is greyed or gone: the
// close button is drawn disabled and a click on it does nothing.
// The title stands whole inside its caption bar, in the caption font: a
// tool window's small caption too, where a larger font was cut by the bar.
TEST_F(CaptionButtons, TheTitleStandsWholeInsideTheCaptionBar)
{
    const struct {
        const char* name;
        DWORD exStyle;
    } cases[] = {{"caption", 0}, {"small caption", WS_EX_TOOLWINDOW}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND h = Make(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, nullptr, RECT{20, 20, 320, 120},
                      c.exStyle);
        ASSERT_TRUE(h);
        SetWindowText(h, u"Typing Jq");
        dt::PumpUntilIdle();
        const int frame = GetSystemMetrics(SM_CXFRAME);
        // The bar's rows: those of the bar's colour just inside the frame.
        const COLORREF bar = dt::WindowPixelAt(h, frame + 1, frame + 3);
        int top = -1, bottom = -1;
        for (int y = 0; y < 40; ++y)
            if (dt::WindowPixelAt(h, frame + 1, y) == bar) {
                if (top < 0) top = y;
                bottom = y;
            }
        ASSERT_GE(top, 0);
        // (The caption's last row is the line between bar and client.)
        EXPECT_EQ(bottom - top + 2, GetSystemMetrics(c.exStyle ? SM_CYSMCAPTION : SM_CYCAPTION));
        // The title's ink: rows with a pixel far from the bar's colour.
        int first = -1, last = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = frame + 3; x < frame + 120; ++x)
                if (std::abs(Luma(dt::WindowPixelAt(h, x, y)) - Luma(bar)) > 60) {
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        ASSERT_GE(first, 0) << "no title drawn";
        EXPECT_GT(first, top) << "the title touches the bar's top";
        EXPECT_LT(last, bottom) << "the title is cut by the bar's bottom";
        DestroyWindow(h);
    }
}

TEST_F(CaptionButtons, CloseIsDisabledByTheClassOrTheSystemMenu)
{
    static bool registered = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_NOCLOSE;
        wc.lpfnWndProc = LogProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = u"NoCloseWnd";
        return RegisterClassEx(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    enum How { ByClass, Greyed, Removed };
    for (How how : {ByClass, Greyed, Removed}) {
        SCOPED_TRACE(how);
        HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{20, 20, 320, 220}, 0,
                      how == ByClass ? u"NoCloseWnd" : u"LogWnd");
        ASSERT_TRUE(h);
        if (how == Greyed) EnableMenuItem(GetSystemMenu(h, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        if (how == Removed) DeleteMenu(GetSystemMenu(h, FALSE), SC_CLOSE, MF_BYCOMMAND);
        RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        dt::PumpUntilIdle();
        auto found = ButtonsOnCaption(h);
        const Found* close = Find(found, HTCLOSE);
        ASSERT_TRUE(close);
        std::string pic = Picture(h, close->rect);
        EXPECT_EQ(Count(pic, 'X'), 0) << pic;
        EXPECT_GE(Count(pic, 'g'), 4) << pic;
        // The maximise button beside it keeps its ink.
        EXPECT_GE(Count(Picture(h, Find(found, HTMAXBUTTON)->rect), 'X'), 6);
        MessageLog::Get().Clear();
        dt::ClickWindowPoint(h, POINT{(close->rect.left + close->rect.right) / 2, (close->rect.top + close->rect.bottom) / 2});
        dt::PumpUntilIdle();
        EXPECT_TRUE(IsWindow(h));
        EXPECT_EQ(MessageLog::Get().Count(h, WM_SYSCOMMAND), 0);
        DestroyWindow(h);
    }
}

// Held down, a button is drawn pushed while the mouse is over it and up when
// the mouse leaves; released away from it, it does nothing; released on it,
// it acts.
TEST_F(CaptionButtons, PressedWhileHeldAndActingOnlyWhenReleasedOnIt)
{
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{20, 20, 320, 220});
    ASSERT_TRUE(h);
    dt::PumpUntilIdle();
    const Found close = *Find(ButtonsOnCaption(h), HTCLOSE);
    const std::string up = Picture(h, close.rect);
    RECT win;
    GetWindowRect(h, &win);
    auto client = [&](POINT window) {
        POINT p{win.left + window.x, win.top + window.y};
        ScreenToClient(h, &p);
        return p;
    };
    const POINT on = client(POINT{(close.rect.left + close.rect.right) / 2, (close.rect.top + close.rect.bottom) / 2});
    const POINT away = client(POINT{40, 8});

    // While the button's tracking loop runs, a timer looks and moves the mouse on.
    static std::function<void()> step;
    std::vector<std::string> pictures;
    int phase = 0;
    step = [&] {
        if (phase >= 4 || GetCapture() != h) return;
        pictures.push_back(Picture(h, close.rect));
        if (phase == 0) dt::MouseMove(h, away);
        else if (phase == 1) dt::MouseMove(h, on);
        else if (phase == 2) dt::MouseMove(h, away);
        else dt::MouseUp(h, away);
        ++phase;
    };
    UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) { step(); });
    dt::MouseMove(h, on);
    dt::MouseDown(h, on);
    ASSERT_TRUE(dt::PumpUntil([&] { return phase >= 4; }));
    KillTimer(nullptr, timer);
    dt::PumpUntilIdle();
    ASSERT_GE(pictures.size(), 4u);
    EXPECT_NE(pictures[0], up) << "held on the button:\n" << pictures[0];
    EXPECT_EQ(pictures[1], up) << "moved away:\n" << pictures[1];
    EXPECT_NE(pictures[2], up) << "back on it:\n" << pictures[2];
    EXPECT_GE(Count(pictures[0], 'X'), 6);
    // Released away: the window stays, drawn up again.
    EXPECT_TRUE(IsWindow(h));
    EXPECT_EQ(Picture(h, close.rect), up);

    // Released on the minimise button, it minimises.
    const Found min = *Find(ButtonsOnCaption(h), HTMINBUTTON);
    dt::ClickWindowPoint(h, POINT{(min.rect.left + min.rect.right) / 2, (min.rect.top + min.rect.bottom) / 2});
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsIconic(h));
}

// MDI children draw the same buttons in their own captions; only the active
// child's caption shows active.
TEST_F(CaptionButtons, MdiChildrenDrawTheirButtonsAndOnlyTheActiveOneShowsActive)
{
    vesk::win::EnsureMDIClientClass();
    static bool registered = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefMDIChildProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = u"CaptionKid";
        return RegisterClassEx(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND frame = Make(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, nullptr, RECT{0, 0, 640, 480});
    CLIENTCREATESTRUCT ccs{nullptr, 100};
    HWND client = CreateWindowEx(WS_EX_CLIENTEDGE, u"MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                 600, 400, frame, nullptr, nullptr, &ccs);
    ASSERT_TRUE(client);
    SetHandler(frame, [client](HWND hw, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
        *r = DefFrameProc(hw, client, m, w, l);
        return true;
    });
    auto create = [&](int x) {
        MDICREATESTRUCT mcs{u"CaptionKid", u"Kid", nullptr, x, x, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0};
        return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    };
    HWND first = create(0), second = create(40);
    ASSERT_TRUE(first && second);
    dt::PumpUntilIdle();
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(client, WM_MDIGETACTIVE, 0, 0)), second);
    for (HWND kid : {first, second}) {
        auto found = ButtonsOnCaption(kid);
        ASSERT_EQ(found.size(), 3u);
        for (auto& f : found) EXPECT_GE(Count(Picture(kid, f.rect), 'X'), 6) << f.hit;
    }
    const int capY = GetSystemMetrics(SM_CXFRAME) + 3, capX = GetSystemMetrics(SM_CXFRAME) + 60;
    EXPECT_EQ(dt::WindowPixelAt(second, capX, capY), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(dt::WindowPixelAt(first, capX, capY), GetSysColor(COLOR_INACTIVECAPTION));
    SendMessage(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(first), 0);
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::WindowPixelAt(first, capX, capY), GetSysColor(COLOR_ACTIVECAPTION));
}

// A maximised MDI child's caption lies outside the client: the frame's bar
// carries its system menu first and its minimise, restore and close buttons at
// the right, drawn as caption buttons and acting on the child.
TEST_F(CaptionButtons, AMaximisedMdiChildPutsItsButtonsIntoTheFramesBar)
{
    vesk::win::EnsureMDIClientClass();
    static bool registered = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefMDIChildProc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = u"BarKid";
        return RegisterClassEx(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    HWND frame = Make(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE, nullptr, RECT{0, 0, 640, 480});
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 1, u"&Open");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    SetMenu(frame, bar);
    CLIENTCREATESTRUCT ccs{nullptr, 100};
    HWND client = CreateWindowEx(0, u"MDIClient", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0, 600, 380,
                                 frame, nullptr, nullptr, &ccs);
    ASSERT_TRUE(client);
    SetHandler(frame, [client](HWND hw, UINT m, WPARAM w, LPARAM l, LRESULT* r) {
        *r = DefFrameProc(hw, client, m, w, l);
        return true;
    });
    auto create = [&]() {
        MDICREATESTRUCT mcs{u"BarKid", u"Kid", nullptr, 10, 10, 300, 200, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0};
        return reinterpret_cast<HWND>(SendMessage(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    };
    HWND kid = create();
    ASSERT_TRUE(kid);
    SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(kid), 0);
    dt::PumpUntilIdle();
    ASSERT_TRUE(IsZoomed(kid));
    ASSERT_EQ(GetMenuItemCount(bar), 5);
    EXPECT_EQ(GetSubMenu(bar, 0), GetSystemMenu(kid, FALSE));
    EXPECT_EQ(GetMenuItemID(bar, 2), static_cast<UINT>(SC_MINIMIZE));
    EXPECT_EQ(GetMenuItemID(bar, 3), static_cast<UINT>(SC_RESTORE));
    EXPECT_EQ(GetMenuItemID(bar, 4), static_cast<UINT>(SC_CLOSE));
    RECT win;
    GetWindowRect(frame, &win);
    std::vector<std::string> pictures;
    RECT barRect;
    GetMenuItemRect(frame, bar, 1, &barRect);
    for (int i = 2; i <= 4; ++i) {
        RECT r;
        ASSERT_TRUE(GetMenuItemRect(frame, bar, static_cast<UINT>(i), &r));
        EXPECT_GT(r.left, barRect.right + 100) << "at the bar's right";
        OffsetRect(&r, -win.left, -win.top);
        std::string pic = Picture(frame, RECT{r.left + 2, r.top + 4, r.right - 2, r.bottom - 4});
        EXPECT_GE(Count(pic, 'X'), 6) << i << "\n" << pic;
        pictures.push_back(pic);
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);

    // The restore button restores the child and the bar is the frame's own again.
    RECT restore;
    GetMenuItemRect(frame, bar, 3, &restore);
    dt::ClickWindowPoint(frame, POINT{(restore.left + restore.right) / 2 - win.left, (restore.top + restore.bottom) / 2 - win.top});
    ASSERT_TRUE(dt::PumpUntil([&] { return !IsZoomed(kid); }));
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    EXPECT_TRUE(IsMenu(GetSystemMenu(kid, FALSE)));

    // Maximised again, its close button closes it and the decorations go with it.
    SendMessage(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(kid), 0);
    dt::PumpUntilIdle();
    ASSERT_EQ(GetMenuItemCount(bar), 5);
    RECT close;
    GetMenuItemRect(frame, bar, 4, &close);
    dt::ClickWindowPoint(frame, POINT{(close.left + close.right) / 2 - win.left, (close.top + close.bottom) / 2 - win.top});
    ASSERT_TRUE(dt::PumpUntil([&] { return !IsWindow(kid); }));
    EXPECT_EQ(GetMenuItemCount(bar), 1);
}

} // namespace
