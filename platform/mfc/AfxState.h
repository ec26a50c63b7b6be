// The framework's per-thread state (internal to platform/mfc).
//
// Handle maps are per thread, as windows are: a window's permanent C++
// object is found from its handle only on the thread that attached it;
// temporary wrappers made by FromHandle live until the thread's next idle
// time (or until the thread ends).
#pragma once

#include "platform/win/winuser.h"

#include <memory>
#include <unordered_map>

class CWnd;
class CWinThread;
class CGdiObject;
class CDC;
class CView;
class CFrameWnd;

namespace vesk::afx {

struct ThreadState {
    ThreadState();
    ~ThreadState();
    CWinThread* pThread = nullptr;
    std::unordered_map<HWND, CWnd*> permanentWnd;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporaryWnd;
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> temporaryGdi;
    std::unordered_map<HDC, std::unique_ptr<CDC>> temporaryDC;
    // The message being handled (for Default and reflection).
    MSG lastSentMsg{};
    // The message PumpMessage last read.
    MSG msgCur{};
    CWnd* pWndInit = nullptr;
    HHOOK hHookCbt = nullptr;
    CView* pRoutingView = nullptr;
    CFrameWnd* pRoutingFrame = nullptr;
    // Where the last mouse move was, to keep idle time from restarting on repeats.
    POINT ptCursorLast{-1, -1};
    UINT nMsgLast = 0;
};

ThreadState& State();

// The window procedure of every framework window.
LRESULT CALLBACK WndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
LRESULT CallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

} // namespace vesk::afx
