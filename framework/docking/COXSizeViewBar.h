// The bar that holds a docked MDI child's view, and the wrapper window that
// holds the view inside it.
#pragma once

#include "framework/docking/COXSizeControlBar.h"

class COXMDIChildWndSizeDock;
class CView;
class COXSizeViewBar;

class COXSizeBarWrapper : public CWnd {
    DECLARE_DYNAMIC(COXSizeBarWrapper)
public:
    COXSizeBarWrapper();
    ~COXSizeBarWrapper() override;

    COXSizeViewBar* m_pViewBar = nullptr;
    CView* m_pView = nullptr;
    BOOL m_bDestroying = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};

class COXSizeViewBar : public COXSizeControlBar {
    DECLARE_DYNAMIC(COXSizeViewBar)
public:
    COXSizeViewBar();
    ~COXSizeViewBar() override;

    COXMDIChildWndSizeDock* m_pChildFrame = nullptr;
    CView* m_pView = nullptr;
    COXSizeBarWrapper m_wndWrapper;
    BOOL m_bChildWasMaximized = FALSE;
    BOOL m_bDestroying = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};
