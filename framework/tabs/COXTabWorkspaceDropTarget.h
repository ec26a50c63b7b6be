// The drop target of the window tabs: dragging an object over a tab brings
// that tab's child forward, so that the object can be dropped into it. The
// tabs themselves never take a drop.
#pragma once

#include "platform/mfc/COleDropTarget.h"

class COXTabWorkspaceDropTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

    // The tab whose child the drag brought forward last; -1 for none.
    int m_nLastDragTab = -1;
};
