// The child frame of the browser and web-edit views: an MDI child that
// holds one view and nothing else (no rulers, no tabbed panes).
#pragma once

#include "platform/mfc/CMDIChildWnd.h"

class CLayoutFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CLayoutFrame)
public:
    CLayoutFrame() = default;
};
