// The child frame of an editor document inside the main window: the
// document's view fills it, and it carries the type's icon.
#pragma once

#include "platform/mfc/CMDIChildWnd.h"

class CPadFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CPadFrame)
public:
    CPadFrame();
    ~CPadFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
};

// Makes CPadFrame known to the document templates; the program's start calls it.
void RegisterPadFrameClass();
