/*
 * Closes and numbers the frames of a document whose MDI children may be docked inside bars of the
 * main frame. FindOwningFrameOrDockView maps a view to its frame in either state, and the other
 * methods rely on it. The close command asks about saving and then runs OnCloseDocument, which
 * undocks, destroys the frames and may delete the document. UpdateFrameCounts leaves in m_nWindow
 * the numbers that CanCloseFrame later reads. Without a size-dock main frame, closing falls back
 * to the base class.
 */
#include "framework/docking/COXBaseDockDocument.h"
#include "app/shared/WindowTabHold.h"

#include "framework/docking/COXMDIChildWndSizeDock.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/docking/COXSizeViewBar.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

#include <vector>

namespace {

COXMDIFrameWndSizeDock* SizeDockMainFrame()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !::IsWindow(main->m_hWnd)) return nullptr;
    return DYNAMIC_DOWNCAST(COXMDIFrameWndSizeDock, main);
}

} // namespace

template <class TBase>
CFrameWnd* COXBaseDockDocument<TBase>::FindOwningFrameOrDockView(CView* pView)
{
    if (!pView || !pView->m_hWnd) return nullptr;
    // The walk starts at the view's parent and passes over windows that have no permanent C++
    // object. The bar is tested on the way up because a docked view's parents lead through it, and
    // its child frame is reachable through the bar's pointer rather than as a parent window.
    for (HWND h = ::GetParent(pView->m_hWnd); h; h = ::GetParent(h)) {
        CWnd* wnd = CWnd::FromHandlePermanent(h);
        if (!wnd) continue;
        if (auto* bar = DYNAMIC_DOWNCAST(COXSizeViewBar, wnd)) {
            COXMDIChildWndSizeDock* child = bar->m_pChildFrame;
            return (child && child->m_hWnd && ::IsWindow(child->m_hWnd)) ? child : nullptr;
        }
        if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, wnd)) return frame;
    }
    return nullptr;
}

template <class TBase>
void COXBaseDockDocument<TBase>::OnCloseDocument()
{
    // Destroying frames and views can lead back here; the nested call must not start a second
    // teardown.
    if (m_bClosingDocument) return;
    COXMDIFrameWndSizeDock* main = SizeDockMainFrame();
    if (!main) {
        m_bClosingDocument = TRUE;
        // Read before the call, since the base class deletes an auto-delete document and no member
        // may be touched after that.
        const BOOL deletes = this->m_bAutoDelete;
        TBase::OnCloseDocument();
        if (!deletes) m_bClosingDocument = FALSE;
        return;
    }
    m_bClosingDocument = TRUE;
    // Docked children first go back to the MDI client, unseen.
    std::vector<COXMDIChildWndSizeDock*> docked;
    // The children are collected before any is undocked, so the search for owners runs on an
    // unchanged window tree. A child with two views of this document is listed twice; the second
    // IsDocked test below skips the repeat.
    for (POSITION pos = this->GetFirstViewPosition(); pos;) {
        CFrameWnd* frame = FindOwningFrameOrDockView(this->GetNextView(pos));
        auto* child = DYNAMIC_DOWNCAST(COXMDIChildWndSizeDock, frame);
        if (child && child->IsDocked()) docked.push_back(child);
    }
    for (COXMDIChildWndSizeDock* child : docked)
        if (child->m_hWnd && child->IsDocked()) child->Undock(TRUE, FALSE);

    // Not deleted while its views go.
    const BOOL bAutoDelete = this->m_bAutoDelete;
    // In MFC, an auto-delete document closes itself when its last view is removed, which would
    // destroy this object in the middle of the loop.
    this->m_bAutoDelete = FALSE;
    // The head is fetched anew on each pass because destroying one frame can remove several views
    // at once, which would invalidate a saved position.
    while (!this->m_viewList.IsEmpty()) {
        auto* view = static_cast<CView*>(this->m_viewList.GetHead());
        CFrameWnd* frame = FindOwningFrameOrDockView(view);
        if (frame) {
            this->PreCloseFrame(frame);
            frame->DestroyWindow();
        } else if (view->m_hWnd) {
            view->DestroyWindow();
        }
        // A view that outlived its frame lets go here, so the loop ends.
        if (!this->m_viewList.IsEmpty() && this->m_viewList.GetHead() == view) this->RemoveView(view);
    }
    this->m_bAutoDelete = bAutoDelete;
    this->DeleteContents();
    // The handle is kept so that the main window can be checked after the teardown. Past the
    // delete below, only locals may be used.
    const HWND hMain = main->m_hWnd;
    if (bAutoDelete) delete this;
    else m_bClosingDocument = FALSE;
    if (!::IsWindow(hMain)) return;
    // Many documents closing at once lay the frame out once.
    if (WindowTabsHeld()) main->DelayRecalcLayout();
    else main->RecalcLayout();
}

// The frame passed in is ignored. With two visible frames numbered 1 and 2 this returns TRUE
// without asking; a single frame has number 0, so the user is asked to save.
template <class TBase>
BOOL COXBaseDockDocument<TBase>::CanCloseFrame(CFrameWnd*)
{
    for (POSITION pos = this->GetFirstViewPosition(); pos;) {
        CFrameWnd* frame = FindOwningFrameOrDockView(this->GetNextView(pos));
        if (frame && frame->m_nWindow > 0) return TRUE; // another frame keeps it
    }
    if (!this->SaveModified()) return FALSE;
    // The user has answered, possibly by declining to save, and must not be asked again during the
    // close that follows.
    this->SetModifiedFlag(FALSE);
    return TRUE;
}

template <class TBase>
void COXBaseDockDocument<TBase>::UpdateFrameCounts()
{
    // The owning frames of the visible views, each once, in view order.
    std::vector<CFrameWnd*> frames;
    for (POSITION pos = this->GetFirstViewPosition(); pos;) {
        CView* view = this->GetNextView(pos);
        if (!view->m_hWnd || !view->IsWindowVisible()) continue;
        CFrameWnd* frame = FindOwningFrameOrDockView(view);
        if (!frame) continue;
        bool known = false;
        for (CFrameWnd* f : frames) known = known || f == frame;
        if (!known) frames.push_back(frame);
    }
    // A lone frame gets 0 and so no number in its title; three frames get 1, 2 and 3. A splitter's
    // views share one frame and count once.
    const bool only = frames.size() == 1;
    int number = 0;
    for (CFrameWnd* frame : frames) {
        frame->m_nWindow = only ? 0 : ++number;
        frame->OnUpdateFrameTitle(TRUE);
    }
}

template <class TBase>
BOOL COXBaseDockDocument<TBase>::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID == ID_FILE_CLOSE && nCode == CN_COMMAND && SizeDockMainFrame()) {
        // With handler info the caller only asks whether the command has a handler, as MFC does to
        // enable menu items, so nothing is closed.
        if (pHandlerInfo) {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        // A refused save still counts as handled; passing the command on would let the base class
        // start the close again.
        if (!this->SaveModified()) return TRUE;
        this->SetModifiedFlag(FALSE);
        // This may delete the document, so nothing but the return follows.
        this->OnCloseDocument();
        return TRUE;
    }
    return TBase::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The template's bodies are in this source file, so another base class needs its own instantiation
// here to link.
template class COXBaseDockDocument<CDocument>;
