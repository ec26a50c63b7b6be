#include "app/shared/MainWndMessaging.h"
#include "app/shared/PumpOneMessage.h"

#include "platform/base/collections.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"

#include <algorithm>

CWnd* g_pMainFrame = nullptr;
LONG volatile g_editBatchDepth = 0;
int g_bMdiRedrawFrozen = 0;

namespace {

CPtrList* g_editorViews = nullptr;
CPtrList* g_documentsInTabOrder = nullptr;

// Dispatches what is queued now. False when the pump met WM_QUIT (which is
// then posted again, so that the main loop still ends).
bool DispatchQueued(bool stopAtSysCommand)
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (stopAtSysCommand && msg.message == WM_SYSCOMMAND) break;
        BOOL alive;
        if (CWinThread* thread = AfxGetThread()) {
            alive = thread->PumpMessage();
        } else {
            alive = ::GetMessage(&msg, nullptr, 0, 0);
            if (alive) {
                ::TranslateMessage(&msg);
                ::DispatchMessage(&msg);
            }
        }
        if (!alive) {
            ::PostQuitMessage(0);
            return false;
        }
    }
    return true;
}

void RunIdle()
{
    if (g_bStartingUp) return;
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (LONG count = 0; app->OnIdle(count); ++count) {
    }
}

// Milliseconds left of a wait that began at `start`, 0 when over.
DWORD Remaining(DWORD start, DWORD timeout)
{
    if (timeout == INFINITE) return INFINITE;
    const DWORD now = ::GetTickCount();
    if (now < start) return 0; // the tick count wrapped: the wait is over
    const DWORD elapsed = now - start;
    return elapsed >= timeout ? 0 : timeout - elapsed;
}

} // namespace

HWND GetMainFrameWindow()
{
    CWnd* frame = g_pMainFrame;
    HWND hwnd = frame ? frame->m_hWnd : nullptr;
    return hwnd && ::IsWindow(hwnd) ? hwnd : nullptr;
}

LRESULT SendToMainFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = GetMainFrameWindow();
    return hwnd ? ::SendMessage(hwnd, message, wParam, lParam) : 0;
}

bool RunOnMainThread(const std::function<void()>& work)
{
    HWND hwnd = GetMainFrameWindow();
    if (!hwnd || !work) return false;
    if (::GetWindowThreadProcessId(hwnd, nullptr) == ::GetCurrentThreadId()) {
        work();
        return true;
    }
    return ::SendMessage(hwnd, UM_RUN_ON_UI_THREAD, 0, reinterpret_cast<LPARAM>(&work)) == 1;
}

BOOL PostToMainFrame(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!g_bShuttingDown) {
        if (HWND hwnd = GetMainFrameWindow()) {
            if (::PostMessage(hwnd, message, wParam, lParam)) return TRUE;
        }
    }
    ReleasePostedPayload(message, wParam, lParam);
    return FALSE;
}

void PumpMessagesOnUiThread()
{
    try {
        SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    } catch (...) {
        // A failing handler must not end the long call that asked for the pump.
    }
}

bool PumpOneMessage()
{
    MSG msg;
    if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
    return true;
}

int GetLineCountOnUiThread(CWnd* editor)
{
    return static_cast<int>(SendToMainFrame(UM_GET_LINE_COUNT, 0, reinterpret_cast<LPARAM>(editor)));
}

void PumpPendingMessages(BOOL skipIdle)
{
    if (!DispatchQueued(true)) return;
    if (!skipIdle) RunIdle();
}

void WaitWithMessages(DWORD milliseconds)
{
    const DWORD start = ::GetTickCount();
    for (;;) {
        if (!DispatchQueued(false)) return;
        RunIdle();
        const DWORD left = Remaining(start, milliseconds);
        if (left == 0) return;
        // Between passes: at most 100 ms, but at once when input arrives.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(left, 100), QS_ALLINPUT);
    }
}

DWORD WaitForHandleWithMessages(HANDLE handle)
{
    if (handle) return WaitForHandlesWithMessages(1, &handle, 1000);
    WaitWithMessages(1000);
    return 0;
}

DWORD WaitForHandlesWithMessages(DWORD count, const HANDLE* handles, DWORD timeout)
{
    const DWORD start = ::GetTickCount();
    if (!DispatchQueued(false)) return 0;
    if (count == 0 || !handles) return 0;
    for (;;) {
        // All handles at once; a plain message wait with wait-all would also
        // demand input at the same moment and could miss the signal.
        if (count > 1) {
            const DWORD all = ::WaitForMultipleObjects(count, handles, TRUE, 0);
            if (all < WAIT_OBJECT_0 + count || (all >= WAIT_ABANDONED_0 && all < WAIT_ABANDONED_0 + count))
                return 1;
        }
        const DWORD left = Remaining(start, timeout);
        if (left == 0 && count > 1) return 0;
        DWORD r;
        if (count == 1)
            r = ::MsgWaitForMultipleObjects(1, handles, FALSE, left, QS_ALLINPUT);
        else
            r = ::MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(left, 10), QS_ALLINPUT);
        if (count == 1) {
            if (r == WAIT_OBJECT_0 || r == WAIT_ABANDONED_0) return 1;
            if (r == WAIT_TIMEOUT || r == WAIT_FAILED) return 0;
        } else if (r == WAIT_FAILED) {
            return 0;
        }
        if (!DispatchQueued(false)) return 0;
    }
}

void BeginEditBatch() { ::InterlockedIncrement(&g_editBatchDepth); }

LONG EditBatchDepth() { return ::InterlockedCompareExchange(&g_editBatchDepth, 0, 0); }

void EndEditBatch()
{
    if (::InterlockedDecrement(&g_editBatchDepth) > 0) return;
    const std::function<void()> endGroups = [] {
        CPtrList& views = EditorViewList();
        for (POSITION p = views.GetHeadPosition(); p;) {
            auto* view = static_cast<CWnd*>(views.GetNext(p));
            if (HWND hwnd = view ? view->m_hWnd : nullptr) ::SendMessage(hwnd, UM_EDITOR_END_GROUP, 0, 0);
        }
    };
    // The editor views belong to the user-interface thread: a script's
    // thread has it walk the list, which it changes as windows come and go.
    // Without a main window that runs work, the caller walks it.
    if (!RunOnMainThread(endGroups)) endGroups();
}

void SetApplicationLists(CPtrList* editorViews, CPtrList* documentsInTabOrder)
{
    g_editorViews = editorViews;
    g_documentsInTabOrder = documentsInTabOrder;
}

CPtrList& EditorViewList()
{
    static CPtrList own;
    return g_editorViews ? *g_editorViews : own;
}

CPtrList& DocumentsInTabOrder()
{
    static CPtrList own;
    return g_documentsInTabOrder ? *g_documentsInTabOrder : own;
}

HWND BeginMdiRedrawFreeze(CWnd* childFrame)
{
    HWND main = GetMainFrameWindow();
    HWND child = childFrame ? childFrame->m_hWnd : nullptr;
    if (!child || !main || ::IsIconic(main) || g_bMdiRedrawFrozen) return nullptr;
    auto* mdi = dynamic_cast<CMDIFrameWnd*>(g_pMainFrame);
    HWND client = mdi ? mdi->m_hWndMDIClient : nullptr;
    // Only a maximised active child hides the switch; otherwise the child
    // would be maximised by the freeze.
    BOOL maximized = FALSE;
    if (!client || !::SendMessage(client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximized)) || !maximized)
        return nullptr;
    g_bMdiRedrawFrozen = 1;
    ::SendMessage(child, WM_SETREDRAW, FALSE, 0);
    ::SendMessage(client, WM_SETREDRAW, FALSE, 0);
    ::ShowWindow(child, SW_SHOWMAXIMIZED);
    ::BringWindowToTop(child);
    return client;
}

HWND EndMdiRedrawFreeze(CWnd* childFrame, HWND mdiClient, BOOL repaint)
{
    if (!mdiClient || !::IsWindow(mdiClient)) return mdiClient;
    g_bMdiRedrawFrozen = 0;
    if (HWND child = childFrame ? childFrame->m_hWnd : nullptr) ::SendMessage(child, WM_SETREDRAW, TRUE, 0);
    ::SendMessage(mdiClient, WM_SETREDRAW, TRUE, 0);
    if (repaint) ::RedrawWindow(mdiClient, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return mdiClient;
}
