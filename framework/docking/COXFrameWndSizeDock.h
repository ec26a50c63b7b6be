// The single-document twin of the size-dock MDI frame, with the same
// bar-state operations.
#pragma once

#include "platform/mfc/CFrameWnd.h"

class COXFrameWndSizeDock : public CFrameWnd {
    DECLARE_DYNCREATE(COXFrameWndSizeDock)
public:
    COXFrameWndSizeDock();
    ~COXFrameWndSizeDock() override;

    void EnableDocking(DWORD dwDockStyle);
    void SaveSizeBarState(LPCTSTR lpszProfileName);
    // FALSE when the section was refused (nothing applied).
    BOOL LoadSizeBarState(LPCTSTR lpszProfileName);
    void ArrangeFloatingBars(DWORD dwAlignment);

protected:
    DECLARE_MESSAGE_MAP()
};
