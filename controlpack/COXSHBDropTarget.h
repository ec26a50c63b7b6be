// A drop target that hands every drag event to the window it is registered
// on as one synchronous message whose lParam points to an SHBDropTargetEvent
// on the caller's stack. A window that answers nonzero has written the
// record's result; a window that does not answer refuses the drop (enter,
// over, drop) or gets the framework's own handling (leave, drop with
// effect). Windows with scroll bars scroll under a drag resting near their
// edges when they ask for it (UM_SHB_DRAGSCROLL answered DROPEFFECT_SCROLL).
#pragma once

#include "platform/mfc/COleDropTarget.h"

class CWnd;
class COleDataObject;

// Sent to the window the target is registered on (wParam 0, lParam the record).
constexpr UINT UM_SHB_DRAGENTER = 0x720;
constexpr UINT UM_SHB_DRAGLEAVE = 0x721;
constexpr UINT UM_SHB_DRAGOVER = 0x722;
constexpr UINT UM_SHB_DRAGSCROLL = 0x723;
constexpr UINT UM_SHB_DROP = 0x724;
constexpr UINT UM_SHB_DROPEX = 0x725;

// What one drop-target callback was told; fields a message does not use are 0.
struct SHBDropTargetEvent {
    CWnd* pWnd;                   // the window the target is registered on
    COleDataObject* pDataObject;  // the dragged data (none for leave and scroll)
    DWORD dwKeyState;             // MK_ flags of enter, over and scroll
    CPoint point;                 // the cursor in the window's client coordinates
    DROPEFFECT dropEffect;        // the effect of a drop; the default one of a drop with effect
    DROPEFFECT dropEffectList;    // the allowed effects of a drop with effect
    LRESULT nResult;              // written by the window: a DROPEFFECT, or a BOOL for a drop
};

class COXSHBDropTarget : public COleDropTarget {
    DECLARE_DYNAMIC(COXSHBDropTarget)
public:
    COXSHBDropTarget() = default;

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;
    DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point) override;

    // The scroll zone the cursor is in: high byte the horizontal part, low
    // byte the vertical part (0xFF: that axis does not scroll); 0xFFFF
    // outside every scroll zone.
    UINT GetScrollCode() const { return static_cast<UINT>(m_nTimerID); }

private:
    // Sends the record to the window; nonzero when the window answered.
    static BOOL Send(CWnd* pWnd, UINT message, SHBDropTargetEvent& event);
    // Entering and moving over the window ask the same: the effect the
    // window answers, none when it does not answer.
    static DROPEFFECT AskDragEffect(CWnd* pWnd, UINT message, COleDataObject* pDataObject, DWORD dwKeyState,
                                    CPoint point);
};
