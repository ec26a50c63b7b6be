/*
 * Opens popup frames that each hold one web-edit view. CreatePopup makes sure the window class
 * exists, creates the frame with a context that names the view class, then finds the finished view
 * by its pane id and navigates it before the frame is shown.
 */
#include "browser/CWebEditFrameWnd.h"

#include "browser/CWebEdit.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CWebEditFrameWnd, CFrameWnd)

namespace {

void RegisterPopupClass()
{
    WNDCLASS existing{};
    // This runs for every popup, and registering the same class name twice fails, so an existing
    // class is kept.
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

} // namespace

CWebEditFrameWnd* CWebEditFrameWnd::CreatePopup(LPCTSTR address, LPCTSTR title)
{
    RegisterPopupClass();
    auto* frame = new CWebEditFrameWnd;
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CWebEdit);
    const CRect rect(120, 100, 760, 580);
    CWnd* owner = AfxGetMainWnd();
    if (!frame->Create(kWindowClass, title, WS_OVERLAPPEDWINDOW, rect, owner && ::IsWindow(owner->m_hWnd) ? owner : nullptr,
                       nullptr, 0, &context)) {
        // A frame whose window was never made is not deleted by its window.
        if (!frame->m_hWnd) delete frame;
        return nullptr;
    }
    if (CWebEdit* view = frame->View()) {
        frame->SetActiveView(view);
        view->NavigateTo(address);
    }
    frame->RecalcLayout();
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    return frame;
}

CWebEditFrameWnd* CWebEditFrameWnd::OpenScriptDialog(LPCTSTR path) { return CreatePopup(path, u"Script Dialog"); }

CWebEdit* CWebEditFrameWnd::View() const
{
    // FromHandlePermanent makes no temporary wrapper: it finds only windows that already have a
    // lasting C++ object. The cast then gives null for a missing pane or another kind of window.
    return dynamic_cast<CWebEdit*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)));
}
