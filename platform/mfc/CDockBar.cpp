/*
 * Keeps the control bars docked along one edge, or inside a floating frame, in the flat list
 * m_arrBars and works out where they stand. DockControlBar enters a bar in the list, makes this
 * window its parent, restyles it through Adopt and then takes it off its former dock bar. The rows
 * are not laid out at that moment: the frame is asked for a later layout, which comes in through
 * OnSizeParent and has CalcFixedLayout place, push along or wrap the bars. GetBarInfo turns the
 * list into control ids, and SetBarInfo rebuilds it from them.
 */
#include "platform/mfc/CDockBar.h"

#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CFrameWnd.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_WM_NCPAINT()
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating)
{
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
    // The leading NULL has to be there from the start: Insert looks for rows from index 1, and
    // RemoveControlBar treats index 0 as nothing to remove.
    m_arrBars.Add(nullptr);
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    // A dock bar draws no borders of its own: the bars in it do.
    m_dwStyle = dwStyle & CBRS_ALL & ~(CBRS_BORDER_ANY | CBRS_BORDER_3D);
    // The CBRS_ bits are kept in m_dwStyle; left in dwStyle they would reach the window as
    // ordinary style bits.
    dwStyle &= ~CBRS_ALL;
    dwStyle |= WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    return CWnd::Create(nullptr, nullptr, dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID);
}

// Handled with an empty body so that the default non-client painting does not run.
void CDockBar::OnNcPaint() {}

CControlBar* CDockBar::GetDockedControlBar(int nPos) const
{
    // An index out of range gives the same NULL as a row end, so a caller that must tell them
    // apart has to look at m_arrBars itself.
    if (nPos < 0 || nPos >= m_arrBars.GetSize()) return nullptr;
    return static_cast<CControlBar*>(m_arrBars[nPos]);
}

// Gives the first index holding pBar other than nPosExclude, or -1. A NULL pBar would match the
// leading entry at 0, which RemoveControlBar rejects along with -1.
int CDockBar::FindBar(CControlBar* pBar, int nPosExclude) const
{
    for (int i = 0; i < static_cast<int>(m_arrBars.GetSize()); ++i)
        if (i != nPosExclude && m_arrBars[i] == pBar) return i;
    return -1;
}

// Counts bars, not entries: {NULL, A, B, NULL, C, NULL} has six entries and gives 3. Hidden bars
// count too, which is how RemoveControlBar tells an empty floating frame from one whose bars are
// all hidden.
int CDockBar::GetDockedCount() const
{
    int n = 0;
    for (int i = 0; i < static_cast<int>(m_arrBars.GetSize()); ++i)
        if (GetDockedControlBar(i)) ++n;
    return n;
}

int CDockBar::GetDockedVisibleCount() const
{
    int n = 0;
    for (int i = 0; i < static_cast<int>(m_arrBars.GetSize()); ++i)
        if (CControlBar* pBar = GetDockedControlBar(i); pBar && pBar->IsVisible()) ++n;
    return n;
}

void CDockBar::ShowAll(BOOL bShow)
{
    CFrameWnd* site = m_pDockSite;
    for (int i = 0; i < static_cast<int>(m_arrBars.GetSize()); ++i) {
        CControlBar* pBar = GetDockedControlBar(i);
        if (!pBar) continue;
        // A bar without a dock site of its own is shown through the site of this dock bar; with
        // neither, it is passed over.
        CFrameWnd* frame = pBar->m_pDockSite ? pBar->m_pDockSite : site;
        if (frame) frame->ShowControlBar(pBar, bShow, FALSE);
    }
}

int CDockBar::Insert(CControlBar* pBarIns, const CRect& rect, CPoint ptMid)
{
    // Rows are stacked across the edge and bars follow each other along it, so for a horizontal
    // dock bar y picks the row and x the place in it; for a vertical one the two change roles.
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    const int cross = horz ? ptMid.y : ptMid.x;
    const int along = horz ? rect.left : rect.top;
    int rowStart = 1;
    for (int i = 1; i < static_cast<int>(m_arrBars.GetSize()); ++i) {
        // A NULL at i closes the row rowStart..i-1, so the work is done once per row, when its end
        // is reached.
        if (m_arrBars[i]) continue;
        // Row rowStart..i-1: its extent across the dock bar.
        int lo = INT32_MAX, hi = INT32_MIN;
        for (int k = rowStart; k < i; ++k) {
            CControlBar* pBar = GetDockedControlBar(k);
            if (!pBar || !pBar->IsVisible()) continue;
            CRect r;
            pBar->GetWindowRect(&r);
            ScreenToClient(&r);
            lo = std::min<int>(lo, horz ? r.top : r.left);
            hi = std::max<int>(hi, horz ? r.bottom : r.right);
        }
        // With no visible bar in the row, lo is still INT32_MAX and hi INT32_MIN; such a row has
        // no extent to compare with and is skipped.
        if (lo <= hi) {
            if (cross < lo) {
                // Before this row: a row of its own.
                m_arrBars.InsertAt(rowStart, static_cast<void*>(nullptr));
                // Both insertions use the same index, the NULL first, so the bar ends up in front
                // of its own row end: {NULL, A, NULL} becomes {NULL, X, NULL, A, NULL}.
                m_arrBars.InsertAt(rowStart, pBarIns);
                return rowStart;
            }
            if (cross < hi) {
                // Starts at the NULL that ends the row, so a bar dropped beyond the start of every
                // visible bar goes last in it; otherwise it goes before the first one that starts
                // further along.
                int at = i;
                for (int k = rowStart; k < i; ++k) {
                    CControlBar* pBar = GetDockedControlBar(k);
                    if (!pBar || !pBar->IsVisible()) continue;
                    CRect r;
                    pBar->GetWindowRect(&r);
                    ScreenToClient(&r);
                    if ((horz ? r.left : r.top) > along) {
                        at = k;
                        break;
                    }
                }
                m_arrBars.InsertAt(at, pBarIns);
                return at;
            }
        }
        rowStart = i + 1;
    }
    // After every row: a new last row.
    m_arrBars.Add(pBarIns);
    m_arrBars.Add(nullptr);
    // The bar is the last entry but one: {NULL} grows to {NULL, X, NULL}, and 3 - 2 = 1 is its
    // index.
    return static_cast<int>(m_arrBars.GetSize()) - 2;
}

void CDockBar::Adopt(CControlBar* pBar)
{
    // A docked bar lies along this dock bar's edge with all its borders.
    pBar->m_pDockBar = this;
    // The alignment bits are replaced rather than added to; a bar coming from the top edge to the
    // left one would otherwise carry both and count as horizontal and vertical at once.
    DWORD dwStyle = pBar->GetBarStyle() & ~CBRS_ALIGN_ANY;
    dwStyle |= (m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
    if (m_bFloating) dwStyle |= CBRS_FLOATING;
    else dwStyle &= ~CBRS_FLOATING;
    pBar->SetBarStyle(dwStyle);
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect)
{
    if (!pBar || pBar == this || !pBar->m_hWnd) return;
    CRect rectBar;
    pBar->GetWindowRect(&rectBar);
    if (pBar->m_pDockBar == this && (!lpRect || rectBar == *lpRect)) return;  // already there
    // Quiet, because the bar goes straight back in: a floating frame holding just this bar must
    // not be destroyed in between.
    if (pBar->m_pDockBar == this) RemoveControlBar(pBar, -1, TRUE);

    // RemoveControlBar leaves m_pDockBar as it was, so after a move within this dock bar pOld is
    // this one and the removal at the end is skipped.
    CDockBar* pOld = pBar->m_pDockBar;
    CRect rect;
    if (lpRect) {
        rect = *lpRect;
        ScreenToClient(&rect);
        Insert(pBar, rect, rect.CenterPoint());
    } else {
        m_arrBars.Add(pBar);
        m_arrBars.Add(nullptr);
        rect.SetRect(0, 0, rectBar.Width(), rectBar.Height());
    }
    // The parent changes before the position, since SetWindowPos takes a child's place in the
    // client coordinates of its parent.
    if (::GetParent(pBar->m_hWnd) != m_hWnd) pBar->SetParent(this);
    // Where it was dropped along its row; the layout snaps it into place.
    pBar->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Adopt(pBar);
    // Floating dock bars are not recorded, so ToggleDocking goes back to the last dock bar at an
    // edge.
    if (pBar->m_pDockContext && !m_bFloating) pBar->m_pDockContext->m_uMRUDockID = static_cast<UINT>(GetDlgCtrlID());

    // Leaving the old dock bar may take a floating frame left empty with it.
    if (pOld && pOld != this) pOld->RemoveControlBar(pBar);
    if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->DelayRecalcLayout();
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, BOOL bQuiet)
{
    const int nPos = FindBar(pBar, nPosExclude);
    if (nPos <= 0) return FALSE;
    // Taking A from {NULL, A, NULL, B, NULL} leaves two NULLs at 0 and 1; the second is dropped,
    // giving {NULL, B, NULL}. The leading NULL survives because the entry removed is the one at
    // nPos, at least 1.
    m_arrBars.RemoveAt(nPos);
    // A row left empty goes (its two ends would be adjacent NULLs).
    if (nPos < m_arrBars.GetSize() && !m_arrBars[nPos - 1] && !m_arrBars[nPos]) m_arrBars.RemoveAt(nPos);
    if (bQuiet || !m_hWnd) return TRUE;
    CFrameWnd* pFrame = GetDockingFrame();
    if (!pFrame) return TRUE;
    // Counted after the removal, so the bar just taken out no longer keeps the frame open.
    if (m_bFloating && GetDockedVisibleCount() == 0) {
        if (GetDockedCount() == 0) pFrame->DestroyWindow();
        else pFrame->ShowWindow(SW_HIDE);
    } else {
        pFrame->DelayRecalcLayout();
    }
    return TRUE;
}

// --- Layout -----------------------------------------------------------------------

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam)
{
    auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // CalcFixedLayout has no parameters for the query flag and the free rectangle, so they travel
    // in members during the base call. The former values come back afterwards, so that a call from
    // elsewhere does not work with a stale rectangle.
    const BOOL savedQuery = m_bLayoutQuery;
    const CRect savedRect = m_rectLayout;
    m_bLayoutQuery = lpLayout->hDWP == nullptr;
    m_rectLayout = lpLayout->rect;
    const LRESULT r = CControlBar::OnSizeParent(wParam, lParam);
    m_bLayoutQuery = savedQuery;
    m_rectLayout = savedRect;
    return r;
}

CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    CSize sizeFixed = CControlBar::CalcFixedLayout(bStretch, bHorz);
    CSize sizeMax;
    if (!m_rectLayout.IsRectEmpty()) {
        sizeMax = m_rectLayout.Size();
    } else {
        CRect rc;
        if (CFrameWnd* pFrame = GetParentFrame()) pFrame->GetClientRect(&rc);
        sizeMax = rc.Size();
    }
    AFX_SIZEPARENTPARAMS layout{};
    // A size query has no deferred batch. The count is a starting size for the batch, one slot per
    // list entry.
    layout.hDWP = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos(static_cast<int>(m_arrBars.GetSize()));
    CPoint pt(0, 0);
    int nWidth = 0;  // the thickness of the row so far
    bool bWrapped = false;
    for (int nPos = 0; nPos < static_cast<int>(m_arrBars.GetSize()); ++nPos) {
        CControlBar* pBar = GetDockedControlBar(nPos);
        if (pBar) {
            if (pBar->IsVisible()) {
                DWORD dwMode = 0;
                if ((pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (pBar->m_dwStyle & CBRS_FLOATING))
                    dwMode |= LM_HORZ | LM_MRUWIDTH;
                else if (pBar->m_dwStyle & CBRS_ORIENT_HORZ)
                    dwMode |= LM_HORZ | LM_HORZDOCK;
                else
                    dwMode |= LM_VERTDOCK;
                const CSize sizeBar = pBar->CalcDynamicLayout(-1, dwMode);
                CRect rect(pt, sizeBar);
                CRect rectBar;
                pBar->GetWindowRect(&rectBar);
                ScreenToClient(&rectBar);
                const int along = bHorz ? rect.left : rect.top;
                const int now = bHorz ? rectBar.left : rectBar.top;
                const int length = bHorz ? sizeBar.cx : sizeBar.cy;
                const int limit = bHorz ? sizeMax.cx : sizeMax.cy;
                // With a limit of 600, a 200 long bar put at 450 would end at 650, so it moves
                // back to 600 - 200 = 400. If the bars before it end at 500, it starts at 500 and
                // sticks out; if they end at 600 or more, it wraps.
                int pos = along;
                // Where it was put, unless the bars before it push it on...
                if (now > pos && !m_bFloating) pos = now;
                // ...and back inside when it would run off the end.
                if (pos + length > limit && !m_bFloating) pos = std::max<int>(limit - length, along);
                // Second visit to a bar that has just wrapped: it starts its new row at 0 and
                // skips the wrap test, so it cannot wrap again.
                if (bWrapped) {
                    bWrapped = false;
                    pos = 0;
                } else if (pos >= limit && nPos > 0 && m_arrBars[nPos - 1]) {
                    // Entirely past the end: it starts a row of its own.
                    m_arrBars.InsertAt(nPos, static_cast<void*>(nullptr));
                    // Clearing pBar makes the rest of this pass see the NULL just inserted and
                    // close the row; the next pass meets the same bar at nPos + 1. The break stays
                    // in m_arrBars for later layouts.
                    pBar = nullptr;
                    bWrapped = true;
                }
                if (!bWrapped) {
                    if (bHorz) rect.MoveToX(pos);
                    else rect.MoveToY(pos);
                    if (rect != rectBar) {
                        // Kept in client coordinates for ToggleDocking. Positions inside a
                        // floating frame and mere size queries must not overwrite it.
                        if (!m_bLayoutQuery && !m_bFloating && pBar->m_pDockContext)
                            pBar->m_pDockContext->m_rectMRUDockPos = rect;
                        if (!m_bLayoutQuery) AfxRepositionWindow(&layout, pBar->m_hWnd, &rect);
                    }
                    if (bHorz) {
                        pt.x = rect.left + sizeBar.cx;
                        nWidth = std::max<int>(nWidth, sizeBar.cy);
                    } else {
                        pt.y = rect.top + sizeBar.cy;
                        nWidth = std::max<int>(nWidth, sizeBar.cx);
                    }
                }
            }
            if (pBar) pBar->RecalcDelayShow(&layout);
        }
        // The leading NULL and rows whose bars are all hidden have nWidth 0 and take no space.
        if (!pBar && !m_arrBars[nPos] && nWidth != 0) {
            // The end of a row.
            if (bHorz) {
                // The thickness is added before the maximum is taken: rows of 300 x 26 and 200 x
                // 30 reach (300, 26) and (200, 56), which together need 300 x 56.
                pt.y += nWidth;
                sizeFixed.cx = std::max<LONG>(sizeFixed.cx, pt.x);
                sizeFixed.cy = std::max<LONG>(sizeFixed.cy, pt.y);
                pt.x = 0;
            } else {
                pt.x += nWidth;
                sizeFixed.cx = std::max<LONG>(sizeFixed.cx, pt.x);
                sizeFixed.cy = std::max<LONG>(sizeFixed.cy, pt.y);
                pt.y = 0;
            }
            nWidth = 0;
        }
    }
    if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
    CRect inside;
    CalcInsideRect(inside, bHorz);
    // The borders turn the empty rectangle inside out, so left minus right is the width they take:
    // 2 - (-2) = 4 for borders of 2. The stretched direction is left alone, and a size of 0 stays
    // 0 so that an empty dock bar takes no room.
    if ((!bStretch || !bHorz) && sizeFixed.cx != 0) sizeFixed.cx += inside.left - inside.right;
    if ((!bStretch || bHorz) && sizeFixed.cy != 0) sizeFixed.cy += inside.top - inside.bottom;
    return sizeFixed;
}

// --- Saved state ---------------------------------------------------------------------

void CDockBar::GetBarInfo(CControlBarInfo* pInfo)
{
    pInfo->m_nBarID = static_cast<UINT>(GetDlgCtrlID());
    pInfo->m_pBar = this;
    pInfo->m_bDockBar = TRUE;
    pInfo->m_bFloating = m_bFloating;
    pInfo->m_bVisible = TRUE;
    if (m_bFloating) {
        CRect rect;
        GetWindowRect(&rect);
        pInfo->m_pointPos = rect.TopLeft();
        pInfo->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
        if (CWnd* frame = GetParent()) pInfo->m_bVisible = frame->IsWindowVisible();
    }
    pInfo->m_arrBarID.clear();
    // Row ends are written as 0, so {NULL, A, B, NULL} becomes {0, id of A, id of B, 0} with the
    // indexes unchanged.
    for (int i = 0; i < static_cast<int>(m_arrBars.GetSize()); ++i) {
        CControlBar* pBar = GetDockedControlBar(i);
        pInfo->m_arrBarID.push_back(pBar ? static_cast<UINT>(pBar->GetDlgCtrlID()) : 0u);
    }
}

void CDockBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd)
{
    if (pInfo->m_arrBarID.size() <= 1 || !pFrameWnd) return;  // nothing was docked here
    // The new list is built on the side, because the bars docked now are still needed from
    // m_arrBars below.
    std::vector<CControlBar*> rows{nullptr};
    auto listed = [&](CControlBar* p) { return std::find(rows.begin(), rows.end(), p) != rows.end(); };
    for (size_t i = 1; i < pInfo->m_arrBarID.size(); ++i) {
        const UINT id = pInfo->m_arrBarID[i];
        if (id == 0) {
            // Skipping bars can leave row ends next to each other; just one is kept. Ids {0, 5, 5,
            // 0, 0, 7, 0} give {NULL, bar 5, NULL, bar 7, NULL}.
            if (rows.back()) rows.push_back(nullptr);
            continue;
        }
        // Only bars that dock can be put here; an id that names another
        // dock bar, a bar twice or an unknown bar is passed over.
        CControlBar* pBar = pFrameWnd->GetControlBar(id);
        if (!pBar || pBar->IsDockBar() || !pBar->m_pDockContext || listed(pBar)) continue;
        rows.push_back(pBar);
    }
    if (rows.back()) rows.push_back(nullptr);
    // Bars docked here that the saved state does not mention stay, each in
    // a row of its own after the others.
    for (int i = 0; i < static_cast<int>(m_arrBars.GetSize()); ++i) {
        CControlBar* pBar = GetDockedControlBar(i);
        if (pBar && !listed(pBar) && pBar->m_pDockBar == this) {
            rows.push_back(pBar);
            rows.push_back(nullptr);
        }
    }
    m_arrBars.RemoveAll();
    for (CControlBar* p : rows) m_arrBars.Add(p);
    // As in DockControlBar, the bar gets its new parent before the old dock bar lets it go, since
    // that may destroy the old frame.
    for (CControlBar* pBar : rows) {
        if (!pBar) continue;
        if (::GetParent(pBar->m_hWnd) != m_hWnd) pBar->SetParent(this);
        CDockBar* pOld = pBar->m_pDockBar;
        Adopt(pBar);
        if (pOld && pOld != this) pOld->RemoveControlBar(pBar);
    }
}
