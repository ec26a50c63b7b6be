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
        if (!p->IsKindOf(RUNTIME_CLASS(COXSizeControlBar)) || !p->m_hWnd) continue;
        auto* pBar = static_cast<COXSizeControlBar*>(p);
        sizebarstate::BarSizes sizes;
        if (!sizebarstate::ReadSizes(lpszProfileName, static_cast<UINT>(pBar->GetDlgCtrlID()), sizes)) continue;
        pBar->m_sizeFloat = sizes.sizeFloat;
        pBar->m_sizeHorz = sizes.sizeHorz;
        pBar->m_sizeVert = sizes.sizeVert;
        const CSize size = pBar->CalcFixedLayout(FALSE, (pBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0);
        pBar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOREDRAW | SWP_NOACTIVATE | SWP_NOZORDER);
        if (pBar->IsFloating()) {
            sizebarstate::ForgetHiddenBars(this);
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
