/*
 * Keeps a single-document frame's bar layout and bar sizes under a profile name and brings them
 * back. The framework stores the positions, the sizebarstate helpers the sizes, so loading places
 * the bars first and sizes them afterwards. Nothing is applied until the section has passed its
 * check.
 */
#include "framework/docking/COXFrameWndSizeDock.h"

#include "framework/docking/COXSizeControlBar.h"
#include "framework/docking/SizeBarState.h"

#include "platform/mfc/CDockState.h"

IMPLEMENT_DYNCREATE(COXFrameWndSizeDock, CFrameWnd)

BEGIN_MESSAGE_MAP(COXFrameWndSizeDock, CFrameWnd)
END_MESSAGE_MAP()

COXFrameWndSizeDock::COXFrameWndSizeDock() = default;
COXFrameWndSizeDock::~COXFrameWndSizeDock() { COXSizeControlBar::DeleteAutoDeleteBars(); }

void COXFrameWndSizeDock::EnableDocking(DWORD dwDockStyle) { SizeDockEnableDocking(this, dwDockStyle); }

void COXFrameWndSizeDock::SaveSizeBarState(LPCTSTR lpszProfileName)
{
    if (!lpszProfileName || !*lpszProfileName) return;
    // Runs before SaveBarState, so the windows it destroys are already gone when the state is
    // written.
    sizebarstate::DestroyAutoDeleteBarWindows(this);
    SaveBarState(lpszProfileName);
    sizebarstate::WriteSizes(this, lpszProfileName);
}

BOOL COXFrameWndSizeDock::LoadSizeBarState(LPCTSTR lpszProfileName)
{
    if (!sizebarstate::CheckSection(this, lpszProfileName)) return FALSE;
    RecalcLayout();
    LoadBarState(lpszProfileName);
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* p = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        // Bars of other kinds, and bars without a window, keep what LoadBarState gave them.
        if (!p->IsKindOf(RUNTIME_CLASS(COXSizeControlBar)) || !p->m_hWnd) continue;
        auto* pBar = static_cast<COXSizeControlBar*>(p);
        sizebarstate::BarSizes sizes;
        if (!sizebarstate::ApplySavedSizes(pBar, lpszProfileName, sizes)) continue;
        if (pBar->IsFloating()) {
            sizebarstate::ForgetHiddenBars(this);
            // A floating bar sits in a frame of its own, so that frame is laid out here.
            if (CFrameWnd* pFloat = pBar->GetParentFrame()) pFloat->RecalcLayout();
        }
    }
    sizebarstate::ForgetHiddenBars(this);
    RecalcLayout();
    if (IsWindowVisible()) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

void COXFrameWndSizeDock::ArrangeFloatingBars(DWORD dwAlignment)
{
    sizebarstate::ArrangeFloating(this, this, dwAlignment, nullptr);
}
