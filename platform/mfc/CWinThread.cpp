/*
 * Couples an operating system thread to a CWinThread object and runs the thread's message loop.
 * AfxBeginThread makes the object and a suspended thread; ThreadEntry then records the object in
 * the thread's State(), runs the plain function or InitInstance and Run, and takes everything down
 * again. AfxGetThread, and through it the filter hook and AfxPumpMessage, finds the current object
 * by that record. Run switches between OnIdle on an empty queue and PumpMessage on a filled one,
 * and both peeking and fetching write m_msgCur.
 */
#include "platform/mfc/CWinThread.h"

#include "platform/base/handle.h"
#include "platform/mfc/AfxState.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

using vesk::afx::State;

namespace {
// Temporary wrappers made by FromHandle live until idle time or the thread's end.
void DeleteTempMaps()
{
    CWnd::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CDC::DeleteTempMap();
    CImageList::DeleteTempMap();
    CMenu::DeleteTempMap();
}

// A negative code must go straight to the next hook. Returning 1 tells the modal loop that asked
// that the message is used up, so it does not dispatch it.
LRESULT MsgFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    CWinThread* pThread = AfxGetThread();
    if (code >= 0 && pThread && pThread->ProcessMessageFilter(code, reinterpret_cast<LPMSG>(lParam))) return 1;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
} // namespace

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam)
{
}

CWinThread::~CWinThread()
{
    if (m_hHookMsgFilter) ::UnhookWindowsHookEx(m_hHookMsgFilter);
    if (m_hThread) ::CloseHandle(m_hThread);
    auto& st = State();
    // The destructor can run on another thread, as when StartThread fails and deletes the object
    // on the creator's thread. The comparison keeps that thread's own record intact.
    if (st.pThread == this) st.pThread = nullptr;
}

void CWinThread::AttachToCurrentThread()
{
    State().pThread = this;
    m_nThreadID = ::GetCurrentThreadId();
    // The hook covers this one thread, so it needs no module handle. The test keeps a second call
    // from installing it twice.
    if (!m_hHookMsgFilter) m_hHookMsgFilter = ::SetWindowsHookEx(WH_MSGFILTER, &MsgFilterHook, nullptr, m_nThreadID);
}

DWORD CWinThread::ThreadEntry(LPVOID p)
{
    auto* pThread = static_cast<CWinThread*>(p);
    pThread->AttachToCurrentThread();
    int nResult = 0;
    try {
        if (pThread->m_pfnThreadProc) {
            nResult = static_cast<int>(pThread->m_pfnThreadProc(pThread->m_pThreadParams));
        } else if (!pThread->InitInstance()) {
            // m_msgCur starts zeroed, so a refused InitInstance gives exit code 0 unless something
            // changed it or ExitInstance is overridden. After Run no such call is needed, since
            // Run makes it itself.
            nResult = pThread->ExitInstance();
        } else {
            nResult = pThread->Run();
        }
    } catch (CException* e) {
        // A worker's unhandled framework exception ends only that thread.
        e->Delete();
        nResult = -1;
    }
    DeleteTempMaps();
    if (pThread->m_hHookMsgFilter) {
        ::UnhookWindowsHookEx(pThread->m_hHookMsgFilter);
        pThread->m_hHookMsgFilter = nullptr;
    }
    // The record is cleared before Delete, which may free the object. From here only the local
    // nResult is used.
    State().pThread = nullptr;
    pThread->Delete();
    return static_cast<DWORD>(nResult);
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    DWORD id = 0;
    // Started suspended so the object is complete (handle and id) before
    // the thread can look at it.
    m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &ThreadEntry, this, CREATE_SUSPENDED, &id);
    if (!m_hThread) return FALSE;
    m_nThreadID = id;
    // Once resumed, the thread may finish and delete this object at any moment, so no member may
    // be touched after this line.
    if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
    return TRUE;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete) delete this;
}

BOOL CWinThread::InitInstance() { return FALSE; }  // a thread class overrides it

int CWinThread::ExitInstance()
{
    // After WM_QUIT this is the code given to PostQuitMessage: PostQuitMessage(3) makes the thread
    // end with 3.
    return static_cast<int>(m_msgCur.wParam);
}

CWnd* CWinThread::GetMainWnd()
{
    if (m_pActiveWnd) return m_pActiveWnd;
    return m_pMainWnd;
}

BOOL CWinThread::PumpMessage()
{
    if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) return FALSE;
    // A WM_KICKIDLE from the queue is dropped, not dispatched. TRUE from PreTranslateMessage means
    // the message is consumed and must not reach its window as well.
    if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        while (bIdle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            // The count runs 0, 1, 2 while OnIdle answers TRUE. After a FALSE the loop falls
            // through to PumpMessage, which blocks until a message comes.
            if (!OnIdle(lIdleCount++)) bIdle = FALSE;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    auto& st = State();
    // The first WM_MOUSEMOVE at (10, 20) returns TRUE and restarts idle work; a second at the same
    // point returns FALSE. A WM_NCMOUSEMOVE there counts as new because the message differs.
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // The same move again (a window that keeps generating them) is not activity.
        if (st.ptCursorLast.x == pMsg->pt.x && st.ptCursorLast.y == pMsg->pt.y && st.nMsgLast == pMsg->message)
            return FALSE;
        st.ptCursorLast = pMsg->pt;
        st.nMsgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != WM_SYSTIMER;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
    if (lCount <= 0) {
        CWnd* pMainWnd = m_pMainWnd;
        if (pMainWnd && pMainWnd->m_hWnd && ::IsWindowVisible(pMainWnd->m_hWnd)) {
            vesk::afx::CallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
    } else {
        DeleteTempMaps();
    }
    // Count 0 already answers FALSE, so the cleanup at count 1 is reached only when an override
    // asks for another pass.
    return lCount < 0;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(pMsg->message, 0, 0);
    if (!e) return FALSE;
    // A posted thread message has no sender waiting, so the handler's result is dropped; pfn's own
    // return tells whether it was handled.
    LRESULT ignored = 0;
    AFX_CALL call{0, 0, nullptr, pMsg->wParam, pMsg->lParam, &ignored};
    return e->pfn(this, call);
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg)) return TRUE;
    CWnd* pMainWnd = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(pMainWnd ? pMainWnd->m_hWnd : nullptr, pMsg)) return TRUE;
    // A modeless window outside the main window still gets the main
    // window's accelerators.
    if (pMainWnd && pMainWnd->m_hWnd && pMsg->hwnd) {
        CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
        // FromHandle returns the permanent object where one exists, so comparing pointers is
        // enough. Under the main window itself the walk above has already offered the message to
        // it.
        if (pWnd->GetTopLevelParent() != pMainWnd) return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

BOOL CWinThread::ProcessMessageFilter(int code, LPMSG lpMsg)
{
    if (!lpMsg) return FALSE;
    switch (code) {
    case MSGF_DIALOGBOX: {
        // Inside a modal dialog, modeless windows of ours still translate
        // their keys.
        CWnd* pWnd = CWnd::FromHandlePermanent(lpMsg->hwnd);
        if (!pWnd) return FALSE;
        // A PreTranslateMessage that calls IsDialogMessage brings the same
        // message back here through the filter: walk it once.
        thread_local const MSG* walking = nullptr;
        if (walking == lpMsg) return FALSE;
        // The previous value is kept because a handler may run a further modal loop, which filters
        // other messages before this one is finished.
        const MSG* outer = walking;
        walking = lpMsg;
        CWnd* top = pWnd->GetTopLevelParent();
        const BOOL done = CWnd::WalkPreTranslateTree(top ? top->m_hWnd : nullptr, lpMsg);
        walking = outer;
        return done;
    }
    default:
        return FALSE;
    }
}

// --- Starting threads -----------------------------------------------------------

namespace {
// Started suspended so the priority applies from the thread's first instruction.
CWinThread* StartThread(CWinThread* pThread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                        LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        // StartThread owns the object until the thread exists, so a failed start frees it and the
        // caller gets null.
        delete pThread;
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED)) pThread->ResumeThread();
    // With m_bAutoDelete set, a resumed thread may already have deleted the object. A caller that
    // needs the pointer starts the thread suspended, clears m_bAutoDelete and then resumes it.
    return pThread;
}
} // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc) return nullptr;
    return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
    auto* pThread = static_cast<CWinThread*>(pThreadClass->CreateObject());
    if (!pThread) return nullptr;
    return StartThread(pThread, nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

// ExitThread does not return to ThreadEntry or unwind the stack, so the cleanup is repeated here
// and destructors of the caller's locals do not run.
void AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    CWinThread* pThread = State().pThread;
    if (pThread) {
        State().pThread = nullptr;
        if (bDelete) pThread->Delete();
    }
    DeleteTempMaps();
    ::ExitThread(nExitCode);
}

CWinThread* AfxGetThread()
{
    if (CWinThread* p = State().pThread) return p;
    CWinApp* app = AfxGetApp();
    // Covers the application's own thread while no object is recorded for it. Other threads
    // without a record get null.
    if (app && app->m_nThreadID == ::GetCurrentThreadId()) return app;
    return nullptr;
}

BOOL AfxPumpMessage()
{
    CWinThread* pThread = AfxGetThread();
    if (pThread) return pThread->PumpMessage();
    MSG msg;
    // Without a thread object messages skip PreTranslateMessage. WM_QUIT is posted again with its
    // exit code so that the enclosing loop sees it too.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return FALSE;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
    return TRUE;
}
