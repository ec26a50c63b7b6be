// The workspace panel: the docking bar titled "Workspace Panel" at the side
// of the main window that holds the project's tabs and trees.
#pragma once

#include "platform/mfc/CControlBar.h"

class CProjectPanel : public CControlBar {
    DECLARE_DYNAMIC(CProjectPanel)
public:
    CProjectPanel();
    ~CProjectPanel() override;

    // Creates the bar's window as a child of the frame with the bar id.
    BOOL Create(CWnd* parent, UINT id);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    // The size the bar asks for when docked (the saved panel size).
    CSize m_sizeDocked{200, 200};
};
