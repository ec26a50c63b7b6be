// COleDropSource: what a drag asks its source: whether to go on (the button
// that started the drag is still down, Escape or the other button cancels)
// and which cursor to show. COleDataSource::DoDragDrop uses a plain one
// unless the program passes its own.
#pragma once

#include "platform/com/oleidl.h"
#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/atltypes.h"

#include <memory>

class CWnd;

class COleDropSource : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource();
    ~COleDropSource() override;

    virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
    virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
    // Before the drag: with a start rectangle (on the screen), waits until
    // the pointer leaves it (TRUE: drag) or the button comes up first
    // (FALSE: it was a click).
    virtual BOOL OnBeginDrag(CWnd* pWnd);

    IDropSource* GetInterface();

    CRect m_rectStartDrag;
    BOOL m_bDragStarted = FALSE;
    DWORD m_dwButtonCancel = 0;
    DWORD m_dwButtonDrop = 0;

private:
    class XDropSource;
    std::unique_ptr<XDropSource> m_xDropSource;
};
