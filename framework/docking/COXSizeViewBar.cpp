#include "framework/docking/COXSizeViewBar.h"

IMPLEMENT_DYNAMIC(COXSizeBarWrapper, CWnd)
IMPLEMENT_DYNAMIC(COXSizeViewBar, COXSizeControlBar)

BEGIN_MESSAGE_MAP(COXSizeBarWrapper, CWnd)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(COXSizeViewBar, COXSizeControlBar)
END_MESSAGE_MAP()

COXSizeBarWrapper::COXSizeBarWrapper() = default;
COXSizeBarWrapper::~COXSizeBarWrapper() = default;

COXSizeViewBar::COXSizeViewBar() : COXSizeControlBar(0x0204) {}
COXSizeViewBar::~COXSizeViewBar() = default;
