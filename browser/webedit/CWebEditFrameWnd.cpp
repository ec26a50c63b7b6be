/*
 * Opens a web-edit view in a popup frame and carries out its closing in steps. Make does the
 * shared construction, first the window, then the view, then the page, and the public creators add
 * a callback or a handler path to the finished frame. OnClose stops the page, calls that handler
 * with the page's script object, signals the close event and destroys the window, or puts the
 * destruction off when the close came from inside a call of the page.
 */
#include "browser/webedit/CWebEditFrameWnd.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "browser/webedit/CWebEdit.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CWebEditFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CWebEditFrameWnd, CFrameWnd)
    ON_WM_CLOSE()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr UINT kViewId = 0xE901;
constexpr DWORD kPopupStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;

} // namespace

void CWebEditFrameWnd::RegisterWindowClass()
{
    WNDCLASS existing{};
    // Registering a class name twice fails, so an existing registration is left as it is.
    if (::GetClassInfo(AfxGetInstanceHandle(), CWebEditFrameWnd::kWindowClass, &existing)) return;
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = CWebEditFrameWnd::kWindowClass;
    ::RegisterClass(&wc);
}

// The event is auto-reset and starts unsignalled: one waiting thread is released per close, and
// the wait itself resets it.
CWebEditFrameWnd::CWebEditFrameWnd() : m_hCloseEvent(::CreateEvent(nullptr, FALSE, FALSE, nullptr)) {}

CWebEditFrameWnd::~CWebEditFrameWnd()
{
    if (m_pCloseCallback) m_pCloseCallback->Release();
    if (m_hCloseEvent) ::CloseHandle(m_hCloseEvent);
}

// A null path counts as empty. The prefix test is case-sensitive, and the file test accepts a
// directory as well, since it asks only whether attributes can be read.
CString CWebEditFrameWnd::ResolvePagePath(LPCTSTR path)
{
    CString page = path ? path : u"";
    if (page.Left(7) == u"http://" || ::GetFileAttributes(page) != INVALID_FILE_ATTRIBUTES) return page;
    CString resolved = page;
    ResolveScriptPath(resolved);
    return resolved;
}

CWebEditFrameWnd* CWebEditFrameWnd::Make(LPCTSTR title, const RECT& rect, DWORD viewStyle, LPCTSTR path,
                                         BOOL dialog)
{
    RegisterWindowClass();
    auto* frame = new CWebEditFrameWnd;
    CWnd* owner = AfxGetMainWnd();
    if (!frame->CreateEx(0, kWindowClass, title, kPopupStyle, rect,
                         owner && ::IsWindow(owner->m_hWnd) ? owner : nullptr, 0, nullptr)) {
        // A frame whose window was never made is not deleted by its window.
        if (!frame->m_hWnd) delete frame;
        return nullptr;
    }
    frame->ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    auto* view = static_cast<CWebEdit*>(RUNTIME_CLASS(CWebEdit)->CreateObject());
    // Set before the page is opened below, so the view is in the right mode when loading starts.
    view->SetDialogMode(dialog);
    CRect client;
    frame->GetClientRect(&client);
    // A frame of no size yet still holds its view (sized with the frame).
    if (client.Width() <= 0 || client.Height() <= 0) client = CRect(0, 0, 1, 1);
    if (!view->Create(nullptr, nullptr, WS_CHILD | viewStyle, client, frame, kViewId, nullptr)) {
        // Once the window exists the frame belongs to it: destroying the window deletes the frame,
        // so a delete here would be a second one.
        frame->DestroyWindow();
        return nullptr;
    }
    frame->SetActiveView(view, FALSE);
    const CString page = ResolvePagePath(path);
    view->SetEditorPage(page);
    view->OpenUrl(page, page, FALSE);
    return frame;
}

// The rectangle runs from (0, 100) to (0, 100), so its width and height are both 0 and Make gives
// the view a 1 by 1 client area to start with.
CWebEditFrameWnd* CWebEditFrameWnd::CreatePopup(LPCTSTR path)
{
    // No size until the page gives one; shown once the page has loaded.
    return Make(u"Script Dialog", CRect(0, 100, 0, 100), 0, path, TRUE);
}

CWebEditFrameWnd* CWebEditFrameWnd::CreateWithCallback(IDispatch* callback, const RECT& rect, LPCTSTR title,
                                                       LPCTSTR path)
{
    CWebEditFrameWnd* frame = Make(title, rect, WS_VISIBLE, path, FALSE);
    if (frame && callback) {
        // The frame keeps its own reference. OnClose gives it up after the call; the destructor
        // does so when no close has used it.
        callback->AddRef();
        frame->m_pCloseCallback = callback;
    }
    return frame;
}

CWebEditFrameWnd* CWebEditFrameWnd::CreateWithHandler(LPCTSTR handlerPath, const RECT& rect, LPCTSTR title,
                                                      LPCTSTR path)
{
    CWebEditFrameWnd* frame = Make(title, rect, WS_VISIBLE, path, FALSE);
    if (frame) frame->m_strCloseHandler = handlerPath ? handlerPath : u"";
    return frame;
}

CWebEdit* CWebEditFrameWnd::View() const
{
    // Looked up by its control id at each call instead of being stored, so the answer is null once
    // the view's window is gone.
    return dynamic_cast<CWebEdit*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, kViewId)));
}

HACCEL CWebEditFrameWnd::GetDefaultAccelerator()
{
    if (m_hAccelTable) return m_hAccelTable;
    auto* main = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
    // The test against this frame keeps the call from recursing without end when the frame is
    // itself the main window.
    return main && main != this ? main->GetDefaultAccelerator() : nullptr;
}

void CWebEditFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CFrameWnd::OnSize(nType, cx, cy);
    // Minimizing reports a size of 0 by 0; the view then keeps its last size.
    if (cx > 0 && cy > 0)
        if (CWebEdit* view = View()) view->MoveWindow(0, 0, cx, cy);
}

void CWebEditFrameWnd::OnClose()
{
    // The second step of a close the page asked for while it waited for the
    // program: the window goes now that the page's call has returned.
    if (m_bClosePending) {
        CFrameWnd::OnClose();
        return;
    }
    CWebEdit* view = View();
    IDispatch* pageScript = nullptr;
    if (view) {
        if (vesk::html::WebBrowserControl* control = view->GetControl()) control->Stop();
        view->ClosePage();
        // The script object is fetched only when a handler or callback will receive it.
        if (m_pCloseCallback || !m_strCloseHandler.IsEmpty()) pageScript = view->GetDocumentScript();
    }
    if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd)) main->SetActiveWindow();
    if (view && view->GetControl()) ::ShowWindow(view->GetControl()->GetHwnd(), SW_HIDE);
    VARIANT script;
    VariantInit(&script);
    if (pageScript) {
        script.vt = VT_DISPATCH;
        // The variant takes over the reference, and the VariantClear after the calls releases it.
        // Without a page script the argument stays VT_EMPTY.
        script.pdispVal = pageScript;
    }
    // A handler path takes precedence over a callback.
    if (!m_strCloseHandler.IsEmpty()) {
        RunNotifyScriptArgs(m_strCloseHandler, &script, nullptr, nullptr);
    } else if (m_pCloseCallback) {
        // Called once: the frame lets go of it first.
        IDispatch* callback = m_pCloseCallback;
        m_pCloseCallback = nullptr;
        DISPPARAMS params{&script, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        callback->Invoke(DISPID_VALUE, IID_NULL, 0x400, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        VariantClear(&result);
        callback->Release();
    }
    VariantClear(&script);
    if (m_hCloseEvent) ::SetEvent(m_hCloseEvent);
    // A page cannot lose its window inside its own call: the frame is hidden
    // at once and destroyed right after.
    vesk::html::WebBrowserControl* control = view ? view->GetControl() : nullptr;
    // The view is asked again here because the handler has run since the control was last used.
    if (control && control->Bridge() && control->Bridge()->InPageRequest()) {
        // The posted WM_CLOSE comes back with this flag set and goes straight to the base class,
        // so the handler is not run a second time.
        m_bClosePending = TRUE;
        ShowWindow(SW_HIDE);
        PostMessage(WM_CLOSE);
        return;
    }
    CFrameWnd::OnClose();
}
