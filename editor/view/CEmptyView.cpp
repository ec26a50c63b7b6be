/*
 * Registers the blank view for creation through its run-time class.
 */
#include "editor/view/CEmptyView.h"

IMPLEMENT_DYNCREATE(CEmptyView, CView)
