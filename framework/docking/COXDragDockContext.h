// The dock context of sizeable bars: a drag that knows the bar's three sizes
// and shows where the bar would dock, with the size it would have there, or
// the floating frame it would get.
#pragma once

#include "platform/mfc/CDockContext.h"

class COXDragDockContext : public CDockContext {
public:
    explicit COXDragDockContext(CControlBar* pBar);
    ~COXDragDockContext() override;

    void StartDrag(CPoint pt) override;
    void ToggleDocking();

    CRect m_rectDockTarget;
    CRect m_rectFullWidth;
    CRect m_rectFullHeight;
    CDockBar* m_pTargetDockBar = nullptr;
    CPoint m_ptStart;
};
