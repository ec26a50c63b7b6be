// The main window's answers to the system: requests handed over by a second
// start (WM_COPYDATA) and by the shell (WM_DDE_EXECUTE), dropped files,
// activation of the program and of the window, size changes, system colour
// and setting changes, and background erasing.
#include "mainframe/CMainFrame.h"
#include "scriptobjects/ui/CSchemeFollowers.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/SingleInstance.h"
#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/seams/MainWindowMessages.h"
#include "mainframe/output/COutputEditPanel.h"
#include "platform/base/globalmem.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/ddeml.h"
#include "platform/win/shellapi.h"
#include "platform/win/sysparams.h"

#include <cstring>
#include <string>

namespace {

// A boolean of Preferences.map; off when the map or the value is missing.
bool Preference(LPCTSTR name)
{
    CXMapFile* preferences = OpenMapFile(u"Preferences.map", false);
    if (!preferences) return false;
    VARIANT value;
    ::VariantInit(&value);
    bool on = false;
    if (preferences->GetValue(name, value) && V_VT(&value) != VT_ERROR &&
        SUCCEEDED(::VariantChangeType(&value, &value, 0, VT_BOOL)))
        on = V_BOOL(&value) != VARIANT_FALSE;
    ::VariantClear(&value);
    preferences->Release();
    return on;
}

} // namespace

CString CMainFrame::ReadDdeCommand(HGLOBAL commands)
{
    // The whole text up to the block's end or its first zero: a cut command
    // would open another file or call a script with a cut argument.
    const SIZE_T bytes = commands ? ::GlobalSize(commands) : 0;
    const auto* data = static_cast<const char16_t*>(bytes ? ::GlobalLock(commands) : nullptr);
    if (!data) return CString();
    const SIZE_T units = bytes / sizeof(char16_t);
    SIZE_T length = 0;
    while (length < units && data[length]) ++length;
    const std::u16string text(data, length);
    ::GlobalUnlock(commands);
    return CString(text.c_str());
}

BOOL CMainFrame::OnCopyData(CWnd*, COPYDATASTRUCT* pCopyData)
{
    if (pCopyData && pCopyData->dwData == kCopyDataBringToFront) {
        // Only the main window comes forward; another program's window is
        // left as it is.
        if (::GetTopWindow(nullptr) != m_hWnd) ::SetForegroundWindow(m_hWnd);
        return FALSE;
    }
    CString request;
    if (!ReadHandOverRequest(pCopyData, request)) return FALSE;
    CTheApp* app = TheApp();
    if (!app) return FALSE;
    // Before start-up is over, and while a dialog or message box is up, the
    // request waits its turn (the application carries it out afterwards).
    if (!app->m_bStartupDone || !IsWindowEnabled()) {
        app->m_pendingRequests.AddTail(request);
        return TRUE;
    }
    return app->OnDDECommand(request.GetBuffer());
}

LRESULT CMainFrame::OnDDEExecute(WPARAM wParam, LPARAM lParam)
{
    UINT_PTR unused = 0;
    UINT_PTR handle = 0;
    ::UnpackDDElParam(WM_DDE_EXECUTE, lParam, &unused, &handle);
    auto commands = reinterpret_cast<HGLOBAL>(handle);
    CString command = ReadDdeCommand(commands);
    // The sender gets its block back with the acknowledgement and frees it.
    const LPARAM ack = ::ReuseDDElParam(lParam, WM_DDE_EXECUTE, WM_DDE_ACK, DDE_FACK, handle);
    if (!::PostMessage(reinterpret_cast<HWND>(wParam), WM_DDE_ACK, reinterpret_cast<WPARAM>(m_hWnd), ack))
        ::FreeDDElParam(WM_DDE_ACK, ack);
    CTheApp* app = TheApp();
    if (!app || command.IsEmpty()) return 0;
    // While a dialog is up the request waits, as before start-up is over.
    if (app->m_bStartupDone && IsWindowEnabled()) app->OnDDECommand(command.GetBuffer());
    else app->m_pendingRequests.AddTail(command);
    return 0;
}

void CMainFrame::OnDropFiles(HDROP hDropInfo)
{
    CMDIChildWnd* child = MDIGetActiveChild();
    if (!child) child = MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    if (view && ::IsWindow(view->m_hWnd) &&
        ::SendMessage(view->m_hWnd, UM_WEBEDIT_DROP_FILES, 0, reinterpret_cast<LPARAM>(hDropInfo)) != 0) {
        ::DragFinish(hDropInfo);
        return;
    }
    COXMDIFrameWndSizeDock::OnDropFiles(hDropInfo);
}

void CMainFrame::OnActivateApp(BOOL bActive, DWORD dwThreadID)
{
    COXMDIFrameWndSizeDock::OnActivateApp(bActive, dwThreadID);
    if (bActive) {
        if (::IsWindow(m_wndOutputPanel.m_hWnd) && ::IsWindow(m_wndOutputPanel.Container().m_hWnd))
            m_wndOutputPanel.Container().SyncActivePageScrollInfo();
        if (::IsWindow(m_wndProjectPanel.m_hWnd)) ::PostMessage(m_wndProjectPanel.m_hWnd, UM_LIST_RELOAD, 0, -1);
        return;
    }
    if (Preference(u"Save All when IDE looses focus"))
        if (auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr))
            manager->SaveAllDocuments(false, true);
    ::SetFocus(nullptr);
}

void CMainFrame::OnSetFocus(CWnd* pOldWnd)
{
    COXMDIFrameWndSizeDock::OnSetFocus(pOldWnd);
    if (g_bShuttingDown || !Preference(u"Check for file changes when IDE is activated")) return;
    CWinApp* app = AfxGetApp();
    CDocManager* manager = app ? app->m_pDocManager : nullptr;
    if (!manager) return;
    for (POSITION t = manager->GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* docTemplate = manager->GetNextDocTemplate(t);
        for (POSITION d = docTemplate ? docTemplate->GetFirstDocPosition() : nullptr; d;) {
            CDocument* any = docTemplate->GetNextDoc(d);
            // A file edited through a page is looked at by its view.
            if (auto* web = dynamic_cast<CWebDoc*>(any)) {
                CWebEdit* view = web->GetWebEdit();
                if (view && ::IsWindow(view->m_hWnd) && ::IsWindowVisible(view->m_hWnd))
                    view->PostMessage(UM_RELOAD_DOCUMENT, 0, 0);
                continue;
            }
            auto* document = dynamic_cast<CEditorsDoc*>(any);
            if (!document) continue;
            POSITION v = document->GetFirstViewPosition();
            CView* first = v ? document->GetNextView(v) : nullptr;
            if (!first || !::IsWindow(first->m_hWnd) || !::IsWindowVisible(first->m_hWnd)) continue;
            PostMessage(UM_RELOAD_DOCUMENT, reinterpret_cast<WPARAM>(document), 0);
        }
    }
}

void CMainFrame::OnSize(UINT nType, int cx, int cy)
{
    COXMDIFrameWndSizeDock::OnSize(nType, cx, cy);
    if (cx > 0 && cy > 0) PostNotificationDispatch(nullptr, u"window.sized");
}

void CMainFrame::OnSysColorChange()
{
    g_editorCharFormat.crTextColor = ::GetSysColor(COLOR_WINDOWTEXT);
    if (g_pOutputEditPanel && ::IsWindow(g_pOutputEditPanel->m_hWnd))
        ::SendMessage(g_pOutputEditPanel->m_hWnd, WM_SYSCOLORCHANGE, 0, 0);
    CSchemeFollowers::Notify(WM_SYSCOLORCHANGE);
    COXMDIFrameWndSizeDock::OnSysColorChange();
}

void CMainFrame::OnSettingChange(UINT uFlags, LPCTSTR lpszSection)
{
    COXMDIFrameWndSizeDock::OnSettingChange(uFlags, lpszSection);
    UINT type = 0;
    g_bClearTypeSmoothing =
        ::SystemParametersInfo(SPI_GETFONTSMOOTHINGTYPE, 0, &type, 0) && type == FE_FONTSMOOTHINGCLEARTYPE ? 1 : 0;
}

BOOL CMainFrame::OnEraseBkgnd(CDC*) { return FALSE; }
