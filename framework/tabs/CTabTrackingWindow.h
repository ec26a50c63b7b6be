// A small window that clears the status bar's message pane when the pointer
// leaves it. One instance lives for the whole run; nothing creates its
// window so far.
#pragma once

#include "platform/mfc/CWnd.h"

class CTabTrackingWindow : public CWnd {
    DECLARE_DYNAMIC(CTabTrackingWindow)
public:
    CTabTrackingWindow() = default;

    int m_nFlag = 0;
    int m_nIndex = -1;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

extern CTabTrackingWindow g_tabTrackingWindow;
