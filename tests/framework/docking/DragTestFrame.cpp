/*
 * Builds a docking frame with an application object and a status bar, adds panels on request and
 * reads back what tests compare. Create must run first, since AddPanel, Dock and StatusText use
 * its main and status pointers unchecked. Create and AddPanel finish by pumping messages until
 * idle, so tests start from a settled layout.
 */
#include "tests/framework/docking/DragTestFrame.h"

#include "framework/docking/COXDragDockContext.h"
#include "framework/docking/COXSizableMiniDockFrameWnd.h"

#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CStatusBar.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/statusbar.h"

#include <gtest/gtest.h>

namespace dragtest {

// Create and Destroy leave this count alone, so it runs on across tests in one process.
int CTestPanel::s_nDeleted = 0;

void DragTestFrame::Create()
{
    app = new CWinApp(u"DragTest");
    main = new COXMDIFrameWndSizeDock;
    ASSERT_TRUE(main->Create(nullptr, u"Drag", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    app->m_pMainWnd = main;
    status = new CStatusBar;
    // The bar deletes itself with its window, so Destroy has no delete for it.
    status->m_bAutoDelete = TRUE;
    ASSERT_TRUE(status->Create(main));
    static const UINT indicators[] = {ID_SEPARATOR};
    ASSERT_TRUE(status->SetIndicators(indicators, 1));
    main->EnableDocking(CBRS_ALIGN_ANY);
    // Must follow EnableDocking, which in MFC installs the stock mini frame class.
    main->m_pFloatingFrameClass = RUNTIME_CLASS(COXSizableMiniDockFrameWnd);
    main->ShowWindow(SW_SHOW);
    main->RecalcLayout();
    main->UpdateWindow();
    main->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    vesk::display::test::PumpUntilIdle();
}

void DragTestFrame::Destroy()
{
    if (main && ::IsWindow(main->m_hWnd)) main->DestroyWindow();
    main = nullptr;
    MSG msg;
    // Leftover messages are dropped undispatched, so none carry over into the next test.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    CWnd::DeleteTempMap();
    delete app;
    app = nullptr;
}

CTestPanel* DragTestFrame::AddPanel(UINT nID, LPCTSTR lpszTitle, UINT nDockBarID, CSize sizeHorz, CSize sizeVert,
                                    CSize sizeFloat, DWORD dwSizeBarStyle)
{
    static const CString kClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                      reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    auto* pPanel = new CTestPanel(dwSizeBarStyle);
    const bool horz = nDockBarID == AFX_IDW_DOCKBAR_TOP || nDockBarID == AFX_IDW_DOCKBAR_BOTTOM;
    const CSize size = horz ? sizeHorz : sizeVert;
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void.
    EXPECT_TRUE(pPanel->Create(kClass, lpszTitle, WS_CHILD | WS_VISIBLE, CRect(CPoint(0, 0), size), main, nID));
    // Any ID other than top, bottom or left counts as right; AFX_IDW_DOCKBAR_LEFT gives sizeVert
    // and CBRS_ALIGN_LEFT.
    pPanel->m_dwStyle = nDockBarID == AFX_IDW_DOCKBAR_TOP      ? CBRS_ALIGN_TOP
                        : nDockBarID == AFX_IDW_DOCKBAR_BOTTOM ? CBRS_ALIGN_BOTTOM
                        : nDockBarID == AFX_IDW_DOCKBAR_LEFT   ? CBRS_ALIGN_LEFT
                                                               : CBRS_ALIGN_RIGHT;
    pPanel->m_sizeHorz = sizeHorz;
    pPanel->m_sizeVert = sizeVert;
    pPanel->m_sizeFloat = sizeFloat;
    // Set before EnableDocking, which in MFC creates a plain CDockContext only when none exists.
    if (!pPanel->m_pDockContext) pPanel->m_pDockContext = new COXDragDockContext(pPanel);
    pPanel->EnableDocking(CBRS_ALIGN_ANY);
    main->DockControlBar(pPanel, nDockBarID);
    main->RecalcLayout();
    vesk::display::test::PumpUntilIdle();
    return pPanel;
}

CDockBar* DragTestFrame::Dock(UINT nID) const { return static_cast<CDockBar*>(main->GetControlBar(nID)); }

std::string DragTestFrame::StatusText() const
{
    // SB_GETTEXTW is given no buffer length, so pane text must fit 255 characters plus the
    // terminator.
    WCHAR buf[256] = {};
    status->SendMessage(SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(buf));
    return vesk::Utf16ToUtf8(buf);
}

CRect DragTestFrame::ScreenRect(CWnd* pWnd)
{
    CRect rect;
    pWnd->GetWindowRect(&rect);
    return rect;
}

} // namespace dragtest
