// COleDropTarget: makes a window accept drops (Register). The layer tells
// the target about a drag over its window and the handlers answer with the
// effect they would apply (DROPEFFECT_NONE refuses); OnDrop takes the data.
// Points are client coordinates of the window. Revoke (or destroying the
// object) ends the registration.
#pragma once

#include "platform/com/oleidl.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/atltypes.h"

#include <memory>

class CWnd;
class COleDataObject;

class COleDropTarget : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    BOOL Register(CWnd* pWnd);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // Tried before OnDrop: an answer other than (DROPEFFECT)-1 is the drop's.
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);
    // Asked first at each move: an answer with DROPEFFECT_SCROLL means the
    // window scrolls under the pointer, and that answer is the move's.
    virtual DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD dwKeyState, CPoint point);

    IDropTarget* GetInterface();
    HWND m_hWnd = nullptr;

    // State of the drag in progress, for handlers that scroll: the data
    // object, the scroll timer, the tick of the last scroll and the delay.
    LPDATAOBJECT m_lpDataObject = nullptr;
    UINT_PTR m_nTimerID = 0xFFFF;
    DWORD m_dwLastTick = 0;
    UINT m_nScrollDelay = 0;
    // Pixels from the edge where scrolling starts; delays in milliseconds.
    static int nScrollInset;
    static UINT nScrollDelay;
    static UINT nScrollInterval;

private:
    class XDropTarget;
    friend class XDropTarget;
    std::unique_ptr<XDropTarget> m_xDropTarget;
};

// Revokes the drop target registered for the window, if any: a window's
// registration ends with the window (WM_NCDESTROY).
void AfxRevokeDropTargetOf(HWND hWnd);
