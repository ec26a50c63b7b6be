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

    IDropTarget* GetInterface();
    HWND m_hWnd = nullptr;

private:
    class XDropTarget;
    friend class XDropTarget;
    std::unique_ptr<XDropTarget> m_xDropTarget;
};
