// The child frame of an editor document inside the main window: the
// document's view fills it, and it carries the type's icon. The view is the
// first pane of a splitter, so the window can be split into up to two rows
// and two columns of views of the same document.
#pragma once

#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CSplitterWnd.h"

class CPadFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CPadFrame)
public:
    CPadFrame();
    ~CPadFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    CSplitterWnd& GetSplitter() { return m_wndSplitter; }

private:
    CSplitterWnd m_wndSplitter;
};

// Makes CPadFrame known to the document templates; the program's start calls it.
void RegisterPadFrameClass();
