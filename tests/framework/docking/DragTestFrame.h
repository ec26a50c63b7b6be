// An MDI frame with sizeable panels for the drag-and-dock tests: a status
// bar, panels docked where a test asks, floating in the size-dock floating
// frames, dragged with the layer's injected input.
#pragma once

#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/docking/COXSizeControlBar.h"

#include "platform/mfc/CStatusBar.h"
#include "platform/mfc/afxwin.h"

#include <string>

namespace dragtest {

// A panel that counts its deletions.
class CTestPanel : public COXSizeControlBar {
public:
    explicit CTestPanel(DWORD dwSizeBarStyle = 0) : COXSizeControlBar(dwSizeBarStyle) {}
    ~CTestPanel() override { ++s_nDeleted; }
    static int s_nDeleted;
};

class DragTestFrame {
public:
    // The frame at (0, 0) with an 800 by 600 window.
    void Create();
    void Destroy();
    // A panel docked in the dock bar `nDockBarID` with its three sizes.
    CTestPanel* AddPanel(UINT nID, LPCTSTR lpszTitle, UINT nDockBarID, CSize sizeHorz, CSize sizeVert,
                         CSize sizeFloat, DWORD dwSizeBarStyle = 0);
    CDockBar* Dock(UINT nID) const;
    // What the status bar's message pane shows.
    std::string StatusText() const;
    // A window's rectangle in screen coordinates.
    static CRect ScreenRect(CWnd* pWnd);

    CWinApp* app = nullptr;
    COXMDIFrameWndSizeDock* main = nullptr;
    CStatusBar* status = nullptr;
};

} // namespace dragtest
