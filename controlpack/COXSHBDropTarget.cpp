/*
 * Forwards OLE drag events to the window under the drag and scrolls that window when the cursor
 * rests near an edge. The event methods fill a zeroed record, send it synchronously and translate
 * the answer. OnDragScroll does more: it works out a scroll code from the cursor, compares it with
 * the code kept in m_nTimerID from the call before, and scrolls once a delay has passed. Crossing
 * the border of the scroll zone is reported to the window as a leave or an enter.
 */
#include "controlpack/COXSHBDropTarget.h"

#include "platform/base/wintime.h"
#include "platform/mfc/COleDataObject.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWnd.h"

IMPLEMENT_DYNAMIC(COXSHBDropTarget, COleDropTarget)

namespace {

constexpr UINT kNoScroll = 0xFFFF;
constexpr BYTE kNoAxis = 0xFF;

// An axis scrolls under a drag only when it has a page and room for it,
// whether or not its scroll bar is shown.
bool CanScroll(HWND hWnd, int bar)
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    if (!::GetScrollInfo(hWnd, bar, &si)) return false;
    // nMax is the last position, not a count: with nMax 99 and a page of 100 everything is
    // visible, while nMax 100 leaves room to scroll.
    return si.nPage != 0 && si.nMax >= static_cast<int>(si.nPage);
}

} // namespace

BOOL COXSHBDropTarget::Send(CWnd* pWnd, UINT message, SHBDropTargetEvent& event)
{
    if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return FALSE;
    return pWnd->SendMessage(message, 0, reinterpret_cast<LPARAM>(&event)) != 0;
}

DROPEFFECT COXSHBDropTarget::AskDragEffect(CWnd* pWnd, UINT message, COleDataObject* pDataObject, DWORD dwKeyState,
                                          CPoint point)
{
    SHBDropTargetEvent event{};
    event.pWnd = pWnd;
    event.pDataObject = pDataObject;
    event.dwKeyState = dwKeyState;
    event.point = point;
    return Send(pWnd, message, event) ? static_cast<DROPEFFECT>(event.nResult) : DROPEFFECT_NONE;
}

DROPEFFECT COXSHBDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    return AskDragEffect(pWnd, UM_SHB_DRAGENTER, pDataObject, dwKeyState, point);
}

DROPEFFECT COXSHBDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    return AskDragEffect(pWnd, UM_SHB_DRAGOVER, pDataObject, dwKeyState, point);
}

BOOL COXSHBDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    SHBDropTargetEvent event{};
    event.pWnd = pWnd;
    event.pDataObject = pDataObject;
    event.dropEffect = dropEffect;
    event.point = point;
    return Send(pWnd, UM_SHB_DROP, event) ? static_cast<BOOL>(event.nResult) : FALSE;
}

DROPEFFECT COXSHBDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                      DROPEFFECT dropList, CPoint point)
{
    SHBDropTargetEvent event{};
    event.pWnd = pWnd;
    event.pDataObject = pDataObject;
    event.dropEffect = dropDefault;
    event.dropEffectList = dropList;
    event.point = point;
    if (Send(pWnd, UM_SHB_DROPEX, event)) return static_cast<DROPEFFECT>(event.nResult);
    // The base class leaves the drop unhandled here, and the framework then goes on to OnDrop.
    return COleDropTarget::OnDropEx(pWnd, pDataObject, dropDefault, dropList, point);
}

void COXSHBDropTarget::OnDragLeave(CWnd* pWnd)
{
    SHBDropTargetEvent event{};
    event.pWnd = pWnd;
    if (!Send(pWnd, UM_SHB_DRAGLEAVE, event)) COleDropTarget::OnDragLeave(pWnd);
}

DROPEFFECT COXSHBDropTarget::OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point)
{
    SHBDropTargetEvent event{};
    event.pWnd = pWnd;
    event.dwKeyState = dwKeyState;
    event.point = point;
    // The return value is not needed: the record starts zeroed, so a window that writes nothing
    // gives DROPEFFECT_NONE below.
    Send(pWnd, UM_SHB_DRAGSCROLL, event);
    // Only a window that asks for scrolling gets it; any other answer stands.
    if (static_cast<DROPEFFECT>(event.nResult) != DROPEFFECT_SCROLL) return static_cast<DROPEFFECT>(event.nResult);
    // The handler may have destroyed the window, so it is checked again before it is used.
    if (!pWnd || !::IsWindow(pWnd->m_hWnd)) return DROPEFFECT_NONE;
    // The framework's own version scrolls views, so a view is left to it; other windows are
    // scrolled by the code below.
    if (pWnd->IsKindOf(RUNTIME_CLASS(CView))) return COleDropTarget::OnDragScroll(pWnd, dwKeyState, point);

    CRect client;
    pWnd->GetClientRect(&client);
    CRect inner = client;
    inner.DeflateRect(nScrollInset, nScrollInset);
    UINT code = kNoScroll;
    if (client.PtInRect(point) && !inner.PtInRect(point)) {
        BYTE horz = kNoAxis, vert = kNoAxis;
        if (CanScroll(pWnd->m_hWnd, SB_HORZ)) {
            if (point.x < inner.left) horz = SB_LINELEFT;
            else if (point.x >= inner.right) horz = SB_LINERIGHT;
        }
        if (CanScroll(pWnd->m_hWnd, SB_VERT)) {
            if (point.y < inner.top) vert = SB_LINEUP;
            else if (point.y >= inner.bottom) vert = SB_LINEDOWN;
        }
        // At the right edge alone this gives 0x01FF, in the top right corner 0x0100. If neither
        // axis can scroll, both bytes are 0xFF, which equals kNoScroll, so such an edge counts as
        // outside the zone.
        code = MAKEWORD(vert, horz);
    }

    const UINT previous = static_cast<UINT>(m_nTimerID);
    if (code == kNoScroll) {
        // Just out of the scroll zone: the window sees the drag come in again.
        if (previous != kNoScroll) {
            COleDataObject data;
            // FALSE: the temporary object must not release the data object, which it only borrows.
            data.Attach(m_lpDataObject, FALSE);
            OnDragEnter(pWnd, &data, dwKeyState, point);
            m_nTimerID = kNoScroll;
        }
        return DROPEFFECT_NONE;
    }

    const DWORD now = ::GetTickCount();
    // A change of zone restarts the wait, so the test below fails in this call and a drag merely
    // passing over the edge does not scroll.
    if (code != previous) {
        m_dwLastTick = now;
        m_nScrollDelay = nScrollDelay;
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms. The first step waits m_nScrollDelay as set from nScrollDelay, later ones
    // nScrollInterval.
    if (now - m_dwLastTick > m_nScrollDelay) {
        const BYTE vert = LOBYTE(code), horz = HIBYTE(code);
        // One step per call: in a corner where both axes have a code, the vertical one is taken.
        if (vert != kNoAxis) pWnd->SendMessage(WM_VSCROLL, MAKEWPARAM(vert, 0), 0);
        else pWnd->SendMessage(WM_HSCROLL, MAKEWPARAM(horz, 0), 0);
        m_dwLastTick = now;
        m_nScrollDelay = nScrollInterval;
    }
    // Just into the scroll zone: the window sees the drag leave.
    if (previous == kNoScroll) OnDragLeave(pWnd);
    m_nTimerID = code;

    // Both keys together must be tested first, or the test for Ctrl alone would catch them.
    if ((dwKeyState & MK_CONTROL) && (dwKeyState & MK_SHIFT)) return DROPEFFECT_SCROLL | DROPEFFECT_LINK;
    if (dwKeyState & MK_CONTROL) return DROPEFFECT_SCROLL | DROPEFFECT_COPY;
    if (dwKeyState & (MK_SHIFT | MK_ALT)) return DROPEFFECT_SCROLL | DROPEFFECT_MOVE;
    return DROPEFFECT_SCROLL;
}
