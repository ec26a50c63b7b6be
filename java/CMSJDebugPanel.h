// The panel of a debugging session of the Java VM debugger: made by the
// main window for the session's debug process object; the session creates
// its window. It holds a reference to the process object while it lives.
#pragma once

#include "framework/docking/COXSizeControlBar.h"

struct IDispatch;

class CMSJDebugPanel : public COXSizeControlBar {
    DECLARE_DYNAMIC(CMSJDebugPanel)
public:
    explicit CMSJDebugPanel(IDispatch* process);
    ~CMSJDebugPanel() override;

    IDispatch* GetProcess() const { return m_pProcess; }


private:
    IDispatch* m_pProcess;
};
