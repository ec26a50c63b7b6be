#include "framework/docking/COXMDIFloatWnd.h"

IMPLEMENT_DYNCREATE(COXMDIFloatWnd, COXMDIChildWndSizeDock)

BEGIN_MESSAGE_MAP(COXMDIFloatWnd, COXMDIChildWndSizeDock)
END_MESSAGE_MAP()

COXMDIFloatWnd::COXMDIFloatWnd() = default;
COXMDIFloatWnd::~COXMDIFloatWnd() = default;
BOOL COXMDIFloatWnd::CreateFloat(CWnd*, DWORD) { return FALSE; }
