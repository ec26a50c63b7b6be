#include "browser/CKernoViewFrameWindow.h"

#include "app/shared/MainWndMessaging.h"
#include "browser/CKernoView.h"
#include "browser/webedit/CWebEditFrameWnd.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CKernoViewFrameWindow, CFrameWnd)

BEGIN_MESSAGE_MAP(CKernoViewFrameWindow, CFrameWnd)
ON_WM_CLOSE()
ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

CWnd* MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main && ::IsWindow(main->m_hWnd) ? main : nullptr;
}

} // namespace

CKernoViewFrameWindow* CKernoViewFrameWindow::OpenPopup(const RECT& rect, LPCTSTR notifyScript, LPCTSTR title,
                                                        LPCTSTR url)
{
    auto* frame = new CKernoViewFrameWindow;
    if (frame->CreatePopup(rect, notifyScript, MainWindow(), title, url)) return frame;
    // A frame whose window was never made is not deleted by its window.
    if (!frame->m_hWnd) delete frame;
    return nullptr;
}

CKernoViewFrameWindow* CKernoViewFrameWindow::OpenScriptDialog(LPCTSTR url)
{
    auto* frame = new CKernoViewFrameWindow;
    if (frame->CreateScriptDialog(MainWindow(), url)) return frame;
    if (!frame->m_hWnd) delete frame;
    return nullptr;
}

BOOL CKernoViewFrameWindow::Make(LPCTSTR title, DWORD style, const RECT& rect, CWnd* owner, DWORD viewStyle,
                                 LPCTSTR url)
{
    CWebEditFrameWnd::RegisterWindowClass();
    if (!CreateEx(0, CWebEditFrameWnd::kWindowClass, title, style, rect, owner, 0, nullptr)) return FALSE;
    auto* view = static_cast<CKernoView*>(RUNTIME_CLASS(CKernoView)->CreateObject());
    CRect client;
    GetClientRect(&client);
    // A frame of no size still holds its view (sized with the frame).
    if (client.Width() <= 0 || client.Height() <= 0) client = CRect(0, 0, 1, 1);
    BOOL made = view->Create(nullptr, nullptr, WS_CHILD | viewStyle, client, this, kViewId, nullptr);
    if (made) {
        m_pView = view;
        SetActiveView(view, FALSE);
        view->OpenUrl(url);
    }
    ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    if (!made) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL CKernoViewFrameWindow::CreatePopup(const RECT& rect, LPCTSTR notifyScript, CWnd* owner, LPCTSTR title,
                                        LPCTSTR url)
{
    m_strNotifyScript = notifyScript ? notifyScript : u"";
    if (Make(title, kPopupStyle, rect, owner, WS_VISIBLE, url)) return TRUE;
    m_strNotifyScript.Empty();
    return FALSE;
}

BOOL CKernoViewFrameWindow::CreateScriptDialog(CWnd* owner, LPCTSTR url)
{
    // A window of no size is never shown: the frame stays hidden (the page
    // runs all the same) instead of taking the keyboard away from the user.
    return Make(u"Script Dialog", kPopupStyle & ~WS_VISIBLE, CRect(0, 100, 0, 100), owner, 0, url);
}

HACCEL CKernoViewFrameWindow::GetDefaultAccelerator()
{
    // A popup has no document: the main window's keys work over its page.
    if (m_hAccelTable) return m_hAccelTable;
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    return main && main != this ? main->GetDefaultAccelerator() : nullptr;
}

void CKernoViewFrameWindow::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    if (cx > 0 && cy > 0 && m_pView && ::IsWindow(m_pView->m_hWnd))
        m_pView->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKernoViewFrameWindow::OnClose()
{
    // The second step of a close asked for while the page waited for the
    // program: the window goes now that the page's call has returned.
    if (m_bClosePending) {
        CFrameWnd::OnClose();
        return;
    }
    if (m_pView) {
        const bool pageWaits = m_pView->LeaveForClose();
        if (!m_strNotifyScript.IsEmpty()) {
            // Run later from the main window's loop, once; a post that
            // cannot be made (the program shuts down) frees the request.
            auto* request = new CScriptEventRequest;
            request->scriptPath = m_strNotifyScript;
            request->functionName = u"OnNotify";
            PostToMainFrame(UM_POST_SCRIPT_CALL, 0, reinterpret_cast<LPARAM>(request));
            m_strNotifyScript.Empty();
        }
        m_pView = nullptr;
        if (pageWaits) {
            m_bClosePending = TRUE;
            ShowWindow(SW_HIDE);
            PostMessage(WM_CLOSE);
            return;
        }
    }
    CFrameWnd::OnClose();
}
