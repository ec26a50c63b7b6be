// The drop target of a three-dimensional tab view container: an object
// dragged over a tab brings that tab's page forward, so that the object can
// be dropped into the page. The container itself accepts nothing.
#pragma once

#include "platform/mfc/COleDropTarget.h"

class COX3DTabViewDropTarget : public COleDropTarget {
    DECLARE_DYNAMIC(COX3DTabViewDropTarget)
public:
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

    // The tab whose page the drag brought forward last, -1 for none.
    int m_nLastDragTab = -1;
};
