#include "framework/docking/COXSizableMiniDockFrameWnd.h"

IMPLEMENT_DYNCREATE(COXSizableMiniDockFrameWnd, CMiniDockFrameWnd)

BEGIN_MESSAGE_MAP(COXSizableMiniDockFrameWnd, CMiniDockFrameWnd)
END_MESSAGE_MAP()

COXSizableMiniDockFrameWnd::COXSizableMiniDockFrameWnd() = default;
COXSizableMiniDockFrameWnd::~COXSizableMiniDockFrameWnd() = default;
int COXSizableMiniDockFrameWnd::PrepareSystemMenu() { return m_nMenuState; }
BOOL COXSizableMiniDockFrameWnd::PreCreateWindow(CREATESTRUCT& cs) { return CMiniDockFrameWnd::PreCreateWindow(cs); }
