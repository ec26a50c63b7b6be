// The panel of a debugging session of the Java VM debugger: made by the
// main window for the session's debug process object; the session creates
// its window. It holds a reference to the process object while it lives.
#pragma once

#include "platform/mfc/CControlBar.h"

struct IDispatch;

class CMSJDebugPanel : public CControlBar {
    DECLARE_DYNAMIC(CMSJDebugPanel)
public:
    explicit CMSJDebugPanel(IDispatch* process);
    ~CMSJDebugPanel() override;

    IDispatch* GetProcess() const { return m_pProcess; }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

private:
    IDispatch* m_pProcess;
};
