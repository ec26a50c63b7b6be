#include "framework/docking/COXDragDockContext.h"

COXDragDockContext::COXDragDockContext(CControlBar* pBar) : CDockContext(pBar) {}
COXDragDockContext::~COXDragDockContext() = default;
void COXDragDockContext::StartDrag(CPoint pt) { CDockContext::StartDrag(pt); }
void COXDragDockContext::ToggleDocking() { CDockContext::ToggleDocking(); }
