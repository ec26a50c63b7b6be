// The progress of one status-bar pane: its progress control (a child of the
// bar whose id is the pane's index), the last position in percent, where the
// control stands, and whether "n%" is shown left of it.
#pragma once

#include "framework/statusbar/COXStatusBar.h"

#include "platform/mfc/CProgressCtrl.h"

class COXStatusBar::CEvolInfo : public CObject {
public:
    CEvolInfo() = default;
    ~CEvolInfo() override;

    CProgressCtrl m_progress;
    int m_nPosition = 0;
    CRect m_rect;
    BOOL m_bShowPercent = FALSE;
    BOOL m_bCreated = FALSE;
};
