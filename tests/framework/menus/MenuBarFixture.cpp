/*
 * Builds a live frame, menu bar and menu around each test, feeds the bar input through two hooks
 * on the test's thread and keeps a record of what the frame receives. SetUp publishes the bar
 * through g_bar, which the hooks read because a hook procedure gets no context argument. Input the
 * hooks do not consume goes down the hook chain and on to the windows. While a popup's modal loop
 * runs, the test's own code is blocked, so WindowProc advances the queued steps from idle
 * messages. TearDown removes the hooks before it destroys the bar, then the frame.
 */
#include "tests/framework/menus/MenuBarFixture.h"

#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/toolbar.h"

#include <unistd.h>

namespace menubartest {

namespace {

COXMenuBar* g_bar = nullptr;
HHOOK g_keyHook = nullptr;
HHOOK g_mouseHook = nullptr;
bool g_altAlone = false;
POINT g_lastMouse{-1, -1};

// The high bit of GetKeyState means held. The state follows the messages this thread has read, so
// it fits the key being handled.
bool Down(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// Bit 31 of flags marks a release, bit 30 a key that was already down, bit 29 that Alt is held.
// Returning 1 swallows the key, so the focus window never sees it.
LRESULT CALLBACK KeyHook(int code, WPARAM vk, LPARAM flags)
{
    if (code == HC_ACTION && g_bar && ::IsWindow(g_bar->m_hWnd)) {
        const bool up = (flags & 0x80000000) != 0;
        const bool repeat = (flags & 0x40000000) != 0;
        if (COXMenuBar::IsItemDroppedDown(g_bar)) {
            if (!up && (vk == VK_LEFT || vk == VK_RIGHT || vk == VK_ESCAPE) &&
                g_bar->HandleKey(static_cast<UINT>(vk)))
                return 1;
        } else if (vk == VK_MENU) {
            // Only the first press arms the flag; auto-repeats of a held Alt pass on down the
            // chain.
            if (!up && !repeat) {
                g_altAlone = true;
                return 1;
            }
            if (up && g_altAlone) {
                g_altAlone = false;
                g_bar->HandleKey(0);
                return 1;
            }
        } else if ((flags & (1 << 29)) || Down(VK_MENU) || g_bar->IsInMenuMode()) {
            // Any other key spoils "Alt alone": for Alt down, F down, F up, Alt up, the last
            // release finds the flag false and HandleKey(0) is not called.
            g_altAlone = false;
            // While F4 is down nothing is offered to the bar, which leaves Alt+F4 to the system.
            if (!up && !Down(VK_F4) && g_bar->HandleKey(static_cast<UINT>(vk))) return 1;
        }
    }
    return ::CallNextHookEx(g_keyHook, code, vk, flags);
}

LRESULT CALLBACK MouseHook(int code, WPARAM msg, LPARAM lParam)
{
    if (code == HC_ACTION && g_bar && ::IsWindow(g_bar->m_hWnd) && COXMenuBar::IsItemDroppedDown(g_bar)) {
        const auto* mh = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
        CRect window;
        g_bar->GetWindowRect(&window);
        // Messages addressed to the bar itself need no forwarding. WindowFromPoint rules out a
        // spot where another window covers the bar.
        if (window.PtInRect(mh->pt) && mh->hwnd != g_bar->m_hWnd && ::WindowFromPoint(mh->pt) == g_bar->m_hWnd) {
            if (msg == WM_LBUTTONDOWN) {
                g_bar->OnHookLButtonDown(CPoint(mh->pt));
            } else if (msg == WM_MOUSEMOVE && (mh->pt.x != g_lastMouse.x || mh->pt.y != g_lastMouse.y)) {
                // A move the bar takes leaves g_lastMouse unchanged, so a further move at the same
                // point is offered again. Otherwise the point is remembered and repeats there are
                // ignored.
                if (g_bar->OnHookMouseMove(CPoint(mh->pt), mh->hwnd)) return 0;
                g_lastMouse = mh->pt;
            }
        }
    }
    return ::CallNextHookEx(g_mouseHook, code, msg, lParam);
}

} // namespace

LRESULT CBarTestFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Each popup's own loop starts a new record.
    if (message == WM_ENTERMENULOOP && wParam) lastOpened = -2;
    switch (message) {
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
    case WM_INITMENU:
    case WM_MENUSELECT:
    case WM_COMMAND: heard.push_back({message, wParam, lParam, CString()}); break;
    case UM_MENUBAR_STATE_SAVED:
    case UM_MENUBAR_STATE_LOADED:
        // The section name is copied during the message, since the pointer in lParam need not stay
        // valid afterwards.
        heard.push_back({message, wParam, lParam, CString(reinterpret_cast<LPCTSTR>(lParam))});
        return 0;
    case WM_TIMER:
        // The timer message has done its work by waking the loop.
        if (wParam == kHeartbeat) return 0;
        break;
    case WM_NOTIFY: {
        const auto* nm = reinterpret_cast<NMHDR*>(lParam);
        if (nm->code == OXCTBN_CUSTOMIZECMD) {
            const auto* c = reinterpret_cast<NMCTBCUSTOMIZE*>(lParam);
            customizeEvents.push_back(c->nCustomizeEventID);
            if (c->nCustomizeEventID == OXCTBN_MENUBAR_POPUP)
                handedPopups.push_back(*reinterpret_cast<OXMENUBAR_POPUPDATA*>(c->lParam));
            return customizeAnswer;
        }
        if (nm->code == TBN_BEGINDRAG && bar && nm->hwndFrom == bar->m_hWnd) {
            beginDrags.push_back(reinterpret_cast<const NMTOOLBARW*>(lParam)->iItem);
            return 0;
        }
        break;
    }
    case WM_ENTERIDLE:
        if (wParam == MSGF_MENU) {
            lastPopup = reinterpret_cast<HWND>(lParam);
            const int dropped = bar ? bar->GetDroppedItem() : -1;
            // Logs changes, not idle calls: item 0 for several calls and then item 1 gives 0, 1.
            // The reset to -2, which matches neither an item nor -1, lets the same item be logged
            // again in a new loop.
            if (dropped != lastOpened) {
                lastOpened = dropped;
                opened.push_back(dropped);
            }
            // The count is not reset here between popups, so the limit covers all of them
            // together. With only the 30 ms heartbeat, 300 calls take about 9 seconds.
            if (++idleCalls > 300) {
                ::EndMenu(); // a stuck script must not hang the suite
                return 0;
            }
            // The step stays at the front while it runs, so one that lets a menu loop go idle
            // would be entered again.
            if (!script.empty() && script.front()()) script.pop_front();
            return 0;
        }
        break;
    default: break;
    }
    // These commands are already in heard and stop here instead of being routed by the base class.
    if (message == WM_COMMAND && LOWORD(wParam) >= ID_NEW && LOWORD(wParam) <= ID_DIRECT) return 0;
    return CMDIFrameWnd::WindowProc(message, wParam, lParam);
}

LRESULT CLoggingChild::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SYSCOMMAND) {
        // The system uses the low four bits of wParam internally, so 0xF063 must be masked to
        // 0xF060 to equal SC_CLOSE.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_CLOSE || command == SC_RESTORE || command == SC_MINIMIZE) {
            sysCommands.push_back(command);
            return 0;
        }
    }
    return CMDIChildWnd::WindowProc(message, wParam, lParam);
}

void MenuBarFixture::SetUp()
{
    dir = std::filesystem::temp_directory_path() / ("vesk-menubar-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    app = new CWinApp(u"MenuBarTest");
    // The profile name needs a heap copy because the converted string dies at the end of this
    // statement.
    app->m_pszProfileName = _wcsdup(vesk::Utf8ToUtf16((dir / "menubar.ini").string()).c_str());
    frame = new CBarTestFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"Menu bar", WS_OVERLAPPEDWINDOW, CRect(20, 20, 660, 440)));
    app->m_pMainWnd = frame;
    // The sample's commands have no handlers; their items stay enabled.
    frame->m_bAutoMenuEnable = FALSE;
    frame->bar = &bar;
    ASSERT_TRUE(bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_SIZE_DYNAMIC,
                           0xE810));
    menu = MakeMenu();
    ASSERT_TRUE(bar.SetMenu(menu));
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    frame->UpdateWindow();
    g_bar = &bar;
    g_altAlone = false;
    g_lastMouse = POINT{-1, -1};
    g_keyHook = ::SetWindowsHookEx(WH_KEYBOARD, &KeyHook, nullptr, ::GetCurrentThreadId());
    g_mouseHook = ::SetWindowsHookEx(WH_MOUSE, &MouseHook, nullptr, ::GetCurrentThreadId());
    // A heartbeat, so that a popup's loop goes idle again and again.
    frame->SetTimer(kHeartbeat, 30, nullptr);
    // The pointer rests away from where popups open.
    ht::MouseMove(frame->m_hWnd, POINT{600, 380});
    ht::PumpUntilIdle();
    // Drops what creation and the first layout caused, so tests count only their own messages.
    ClearHeard();
}

void MenuBarFixture::TearDown()
{
    if (frame && ::IsWindow(frame->m_hWnd)) frame->KillTimer(kHeartbeat);
    ::UnhookWindowsHookEx(g_keyHook);
    ::UnhookWindowsHookEx(g_mouseHook);
    g_bar = nullptr;
    // Messages sent during destruction must no longer reach the bar through the frame.
    frame->bar = nullptr;
    if (::IsWindow(bar.m_hWnd)) bar.DestroyWindow();
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    ht::PumpUntilIdle();
    MSG msg;
    // Empties the queue without dispatching, so that a leftover such as WM_QUIT cannot end a loop
    // in the next test.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    if (::IsMenu(menu)) ::DestroyMenu(menu);
    CWnd::DeleteTempMap();
    delete app;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

HMENU MenuBarFixture::MakeMenu()
{
    HMENU file = ::CreatePopupMenu();
    ::AppendMenu(file, MF_STRING, ID_NEW, u"&New\tCtrl+N");
    ::AppendMenu(file, MF_STRING, ID_OPEN, u"&Open...");
    ::AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(file, MF_STRING, ID_EXIT, u"E&xit");
    HMENU edit = ::CreatePopupMenu();
    ::AppendMenu(edit, MF_STRING, ID_COPY, u"&Copy");
    ::AppendMenu(edit, MF_STRING, ID_PASTE, u"&Paste");
    HMENU view = ::CreatePopupMenu();
    ::AppendMenu(view, MF_STRING, ID_TOOLBAR, u"&Toolbar");
    HMENU help = ::CreatePopupMenu();
    ::AppendMenu(help, MF_STRING, ID_ABOUT, u"&About");
    // Appended popups belong to this menu, so destroying it in TearDown frees them too. Their
    // positions are the bar's item numbers: File 0, Edit 1, View 2, Help 3.
    HMENU m = ::CreateMenu();
    ::AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    ::AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    ::AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(view), u"&View");
    ::AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(help), u"&Help");
    return m;
}

CLoggingChild* MenuBarFixture::OpenMaximizedChild(DWORD style)
{
    auto* child = new CLoggingChild; // deletes itself with its window
    if (!child->Create(nullptr, u"Child", WS_CHILD | WS_VISIBLE | style, CFrameWnd::rectDefault, frame)) return nullptr;
    child->SetIcon(::LoadIcon(nullptr, IDI_APPLICATION), FALSE);
    frame->MDIMaximize(child);
    ht::PumpUntilIdle();
    // Sends the idle-time update by hand, then lays the frame out again with the bar brought up to
    // date.
    bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    frame->RecalcLayout();
    ht::PumpUntilIdle();
    return child;
}

std::vector<Heard> MenuBarFixture::HeardOf(UINT msg) const
{
    // Returns copies, which stay valid after ClearHeard.
    std::vector<Heard> out;
    for (const auto& h : frame->heard) {
        // The popups' own loops (wParam TRUE) are not the bar's.
        if ((msg == WM_ENTERMENULOOP || msg == WM_EXITMENULOOP) && h.wParam) continue;
        if (h.msg == msg) out.push_back(h);
    }
    return out;
}

POINT MenuBarFixture::ButtonCentre(int i) const
{
    CRect r;
    bar.GetItemRect(i, &r);
    return r.CenterPoint();
}

void MenuBarFixture::SettleMenus()
{
    EXPECT_TRUE(ht::PumpUntil([&] { return !COXMenuBar::IsItemDroppedDown(&bar); }, 5000));
    ht::PumpUntilIdle();
}

std::string MenuBarFixture::Snapshot(HWND hwnd, const std::string& name)
{
    // Pictures go to the build tree, not to dir, so they outlast TearDown; a later one of the same
    // name replaces the earlier.
    const auto folder = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / name).string();
    EXPECT_TRUE(ht::SaveWindowPng(hwnd, path)) << path;
    return path;
}

} // namespace menubartest
