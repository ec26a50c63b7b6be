// The floating frame of the size-dock frames: resizable for a sizeable bar,
// whose floating size it keeps, with a system menu reduced to what suits a bar.
#pragma once

#include "platform/mfc/CMiniDockFrameWnd.h"

class COXSizableMiniDockFrameWnd : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(COXSizableMiniDockFrameWnd)
public:
    COXSizableMiniDockFrameWnd();
    ~COXSizableMiniDockFrameWnd() override;

    // Prepares the system menu once; 0 not yet, 1 for a plain bar, 2 for a
    // sizeable bar.
    int PrepareSystemMenu();

    BOOL m_bClosing = FALSE;
    int m_nMenuState = 0;

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    DECLARE_MESSAGE_MAP()
};
