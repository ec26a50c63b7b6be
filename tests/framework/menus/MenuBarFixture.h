// A sample MDI frame with a menu bar on it, the way a host frame keeps one:
// the frame is the application's main window and the bar's owner, and two
// thread hooks pass keys and mouse input to the bar as a host's hooks do (Alt
// alone, keys while Alt is down or the bar is in menu mode, Left, Right and
// Esc while a popup is open, moves and presses over the bar while a popup
// is open). While a popup is open the frame runs a script of user actions
// from its WM_ENTERIDLE, one step per idle call.
#pragma once

#include "framework/menus/COXMenuBar.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace menubartest {

namespace ht = vesk::display::test;

constexpr UINT ID_NEW = 40201, ID_OPEN = 40202, ID_EXIT = 40203, ID_COPY = 40211, ID_PASTE = 40212,
               ID_TOOLBAR = 40221, ID_ABOUT = 40231, ID_DIRECT = 40241;

constexpr UINT_PTR kHeartbeat = 0x77;

// What the frame heard, in order.
struct Heard {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    CString section;  // the profile section of a stored-menu message
};

class CBarTestFrame : public CMDIFrameWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<Heard> heard;
    // Steps run from WM_ENTERIDLE while a popup is open; a step answering
    // false is asked again at the next idle call.
    std::deque<std::function<bool()>> script;
    // The item dropped at each popup's first idle call, in order.
    std::vector<int> opened;
    HWND lastPopup = nullptr;
    // Customise steps the bar told (event ids), the popups it handed over
    // instead of tracking them, and the drags it asked to begin (item + 1).
    std::vector<UINT> customizeEvents;
    std::vector<OXMENUBAR_POPUPDATA> handedPopups;
    std::vector<int> beginDrags;
    LRESULT customizeAnswer = 0;
    COXMenuBar* bar = nullptr;
    int idleCalls = 0;
    int lastOpened = -2;
};

// A child frame that logs the system commands it gets instead of acting.
class CLoggingChild : public CMDIChildWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<WPARAM> sysCommands;
};

class MenuBarFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // File (New, Open, -, Exit), Edit (Copy, Paste), View (Toolbar), Help
    // (About): all with mnemonics.
    HMENU MakeMenu();
    // A maximised child with an icon; the bar shows the icon and caption buttons.
    CLoggingChild* OpenMaximizedChild(DWORD style = WS_OVERLAPPEDWINDOW);
    // Messages of one kind the frame heard (of the menu loop's, the bar's
    // own: wParam 0).
    std::vector<Heard> HeardOf(UINT msg) const;
    int Count(UINT msg) const { return static_cast<int>(HeardOf(msg).size()); }
    void ClearHeard() { frame->heard.clear(); }
    // The centre of button i in bar client coordinates.
    POINT ButtonCentre(int i) const;
    void ClickButton(int i) { ht::Click(bar.m_hWnd, ButtonCentre(i)); }
    // Runs until no popup is open and the queue is empty (fails after 5 s).
    void SettleMenus();
    // Script steps.
    void Do(std::function<void()> f)
    {
        frame->script.push_back([f] {
            f();
            return true;
        });
    }
    void KeyStep(UINT vk) { Do([vk] { ht::Press(vk); }); }
    std::string Snapshot(HWND hwnd, const std::string& name);

    CWinApp* app = nullptr;
    CBarTestFrame* frame = nullptr;
    COXMenuBar bar;
    HMENU menu = nullptr;
    std::filesystem::path dir;
};

} // namespace menubartest
