// CWinThread: a thread with the framework's message loop.
//
// Run reads messages with PumpMessage, offers each to PreTranslateMessage
// (thread messages to the thread's map, then the window and its parents up
// to the main window), and calls OnIdle with a rising count while the queue
// is empty, until OnIdle answers FALSE or a message that restarts idle time
// arrives (IsIdleMessage: mouse moves to the same point and WM_PAINT do
// not). A worker started with a function runs only that function.
#pragma once

#include "platform/base/thread.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/win/winuser.h"

class CWnd;

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

    CWnd* m_pMainWnd = nullptr;
    CWnd* m_pActiveWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    operator HANDLE() const { return this ? m_hThread : nullptr; }

    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
    }

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);
    virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
    virtual CWnd* GetMainWnd();
    // Deletes the object when m_bAutoDelete is set (at the thread's end).
    virtual void Delete();

    MSG m_msgCur{};
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

    // Dispatches a thread message (no window) through the message map.
    BOOL DispatchThreadMessageEx(MSG* msg);

    // Framework use: makes this the current thread's object and hooks its
    // message filter.
    void AttachToCurrentThread();

private:
    static DWORD ThreadEntry(LPVOID p);
    HHOOK m_hHookMsgFilter = nullptr;
};

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
CWinThread* AfxGetThread();
// The pump step of a modal loop: FALSE when WM_QUIT arrived (and was posted again).
BOOL AfxPumpMessage();
