// A frame with a window menu (File, Edit) that the bitmap menu organizer
// attaches to, and a script of user actions run from inside the menu loop:
// each step runs when the loop goes idle (WM_ENTERIDLE) and may answer
// false to be asked again later.
#pragma once

#include "framework/menus/COXBitmapMenu.h"
#include "framework/menus/COXBitmapMenuOrganizer.h"
#include "framework/menus/MenuMessageIds.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace bitmapmenutest {

namespace ht = vesk::display::test;

// Builds a frame with a menu bar and drives it from inside the modal menu loop. A test queues
// steps in the frame's script and then presses Alt+F; the loop does not return while the menu is
// open, so the steps run from WM_ENTERIDLE, which WindowProc hands to RunStep. What the frame is
// told, such as command ids, is kept in its fields for the test to read afterwards. Queue the
// steps before calling RunFileMenu: with an empty script the menu stays open until the idle limit
// ends it.
constexpr UINT ID_NEW = 101, ID_OPEN = 102, ID_CLOSE = 105, ID_EXIT = 110, ID_ONE = 201, ID_TWO = 202,
               ID_COPY = 301;

class CMenuTestFrame : public CFrameWnd {
public:
    using Step = std::function<bool()>;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_ENTERIDLE:
            idlePopup = reinterpret_cast<HWND>(lParam);
            RunStep();
            break;
        case WM_TIMER:
            // The kick timer has done its work by arriving: a message wakes the menu loop, which
            // then goes idle and sends WM_ENTERIDLE again. Without it, a step that answered false
            // would not be asked again until some other input came.
            if (wParam == kKick) return 0;
            break;
        case WM_COMMAND:
            // A zero high word and a zero lParam mark a command from a menu; accelerators and
            // controls set one or the other.
            if (HIWORD(wParam) == 0 && lParam == 0 && LOWORD(wParam) != ID_OXBITMAPMENU_EXPANSION)
                commands.push_back(LOWORD(wParam));
            break;
        case WM_INITMENUPOPUP:
            if (onInitMenuPopup) onInitMenuPopup(reinterpret_cast<HMENU>(wParam));
            break;
        case UM_MENUBAR_MENU_CHANGED: ++menuChanged; return 0;
        case WM_NOTIFY: {
            auto* nm = reinterpret_cast<NMBMCUSTOMIZE*>(lParam);
            if (nm && nm->nmhdr.code == OXBMN_CUSTOMIZECMD) {
                actions.push_back(nm->nCustomizeEventID);
                return notifyAnswer;
            }
            break;
        }
        default: break;
        }
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }

    // Runs at most one step for each idle call. A step that answers false stays at the front, so
    // the steps behind it wait too and the script keeps its order.
    void RunStep()
    {
        // The count is not set back between loops, so the limit covers all the menus one test
        // opens.
        if (++idleCalls > 3000) {
            ::EndMenu();  // a stuck script must not hang the suite
            return;
        }
        if (script.empty()) return;
        if (script.front()()) script.pop_front();
    }

    static constexpr UINT_PTR kKick = 0x77;
    std::deque<Step> script;
    int idleCalls = 0;
    HWND idlePopup = nullptr;
    std::vector<UINT> commands;
    int menuChanged = 0;
    std::vector<int> actions;
    LRESULT notifyAnswer = 0;
    std::function<void(HMENU)> onInitMenuPopup;
};

// File: &New<Tab>Ctrl+N, &Open..., ----, &Recent > (&One, &Two), &Close, ----, E&xit
// Edit: &Copy
class BitmapMenuFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"BitmapMenuTest");
        frame = new CMenuTestFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Menus", WS_OVERLAPPEDWINDOW, CRect(40, 40, 520, 360)));
        // CFrameWnd would otherwise grey out commands that have no handler. The ids here have
        // none, so they could not be chosen.
        frame->m_bAutoMenuEnable = FALSE;
        app->m_pMainWnd = frame;
        // The menus are built from the inside out, because AppendMenu needs the handle of a
        // finished submenu. The bar belongs to the window once it is set and is destroyed with it,
        // submenus included, so TearDown destroys no menu.
        recent = ::CreatePopupMenu();
        ::AppendMenu(recent, MF_STRING, ID_ONE, u"&One");
        ::AppendMenu(recent, MF_STRING, ID_TWO, u"&Two");
        file = ::CreatePopupMenu();
        ::AppendMenu(file, MF_STRING, ID_NEW, u"&New\tCtrl+N");
        ::AppendMenu(file, MF_STRING, ID_OPEN, u"&Open...");
        ::AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"&Recent");
        ::AppendMenu(file, MF_STRING, ID_CLOSE, u"&Close");
        ::AppendMenu(file, MF_SEPARATOR, 0, nullptr);
        ::AppendMenu(file, MF_STRING, ID_EXIT, u"E&xit");
        edit = ::CreatePopupMenu();
        ::AppendMenu(edit, MF_STRING, ID_COPY, u"&Copy");
        bar = ::CreateMenu();
        ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
        ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
        ::SetMenu(frame->m_hWnd, bar);
        frame->ShowWindow(SW_SHOW);
        ::SetTimer(frame->m_hWnd, CMenuTestFrame::kKick, 30, nullptr);
        ht::PumpUntilIdle();
    }

    void TearDown() override
    {
        // The organizer goes first, while the frame it is attached to still exists.
        delete organizer;
        organizer = nullptr;
        if (frame && ::IsWindow(frame->m_hWnd)) {
            ::KillTimer(frame->m_hWnd, CMenuTestFrame::kKick);
            // CFrameWnd deletes itself once its window is destroyed, so the frame gets no delete
            // of its own.
            frame->DestroyWindow();
        }
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        CMenu::DeleteTempMap();
        delete app;
    }

    COXBitmapMenuOrganizer* Attach()
    {
        // Call this once in a test: TearDown deletes only the organizer held last.
        organizer = new COXBitmapMenuOrganizer;
        EXPECT_TRUE(organizer->AttachFrameWnd(frame));
        return organizer;
    }

    // --- Script
    void Do(std::function<void()> f)
    {
        frame->script.push_back([f] {
            f();
            return true;
        });
    }
    void Key(UINT vk) { Do([vk] { ht::Press(vk); }); }
    void Type(char16_t ch) { Do([ch] { ht::Type(std::u16string(1, ch)); }); }
    void WaitFor(CMenuTestFrame::Step s) { frame->script.push_back(std::move(s)); }
    bool ScriptDone() const { return frame->script.empty(); }

    static bool IsOpen(HMENU menu)
    {
        RECT r;
        return ::GetMenuItemRect(nullptr, menu, 0, &r) != FALSE;
    }
    // Gives screen coordinates, which Client turns into the frame's own for the mouse helpers.
    // MoveTo and ClickOn call it when their step runs, not when it is queued, because the popup
    // has no place on the screen before it opens.
    POINT ItemCentre(HMENU menu, int i)
    {
        RECT r{};
        EXPECT_TRUE(::GetMenuItemRect(frame->m_hWnd, menu, static_cast<UINT>(i), &r)) << "item " << i;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    POINT Client(POINT screen)
    {
        ::ScreenToClient(frame->m_hWnd, &screen);
        return screen;
    }
    void MoveTo(HMENU menu, int i)
    {
        Do([this, menu, i] { ht::MouseMove(frame->m_hWnd, Client(ItemCentre(menu, i))); });
    }
    void ClickOn(HMENU menu, int i)
    {
        Do([this, menu, i] { ht::Click(frame->m_hWnd, Client(ItemCentre(menu, i))); });
    }

    // Alt+F, then the script, until the loop ends and what it posted arrived.
    void RunFileMenu()
    {
        ht::Press('F', false, false, true);
        ht::PumpUntilIdle();
    }

    // The ids of a menu's items, 0 for a separator, -1 for a submenu.
    static std::vector<int> Ids(HMENU menu)
    {
        std::vector<int> ids;
        // The whole File menu gives 101, 102, 0, -1, 105, 0, 110. GetMenuItemID answers 0xFFFFFFFF
        // for a submenu, which is -1 as an int.
        for (int i = 0; i < ::GetMenuItemCount(menu); i++) ids.push_back(static_cast<int>(::GetMenuItemID(menu, i)));
        return ids;
    }

    CWinApp* app = nullptr;
    CMenuTestFrame* frame = nullptr;
    COXBitmapMenuOrganizer* organizer = nullptr;
    HMENU bar = nullptr;
    HMENU file = nullptr;
    HMENU recent = nullptr;
    HMENU edit = nullptr;
};

} // namespace bitmapmenutest
