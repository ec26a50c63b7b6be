// The menu-bar host as a docking frame: its four dock bars are menu dock
// bars, the menu bar docks like a toolbar, the MDI client is subclassed so
// that every menu it would put on the frame goes to the bar (and an idle
// probe puts the subclass back when it was lost), and Shift+F1 help mode
// lets the menu bar open its popups.
//
// Instantiated for the size-dock MDI frame with the sizeable dock bar (the
// .cpp holds the bodies).
#pragma once

#include "framework/menus/COXMenuBarHost.h"

template <class PARENTFRAME, class PARENTDOCKBAR>
class COXMenuBarFrame : public COXMenuBarHost<PARENTFRAME> {
public:
    COXMenuBarFrame();
    ~COXMenuBarFrame() override;

    // Menu dock bars on the sides of the style (CBRS_ALIGN_*) that have
    // none yet; a failure raises the resource exception.
    virtual void CreateDockBar(DWORD dwDockStyle);
    // The MDI client's messages while this frame is its host.
    virtual LRESULT MDIClientWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;

    // The context-help loop (Shift+F1).
    void OnContextHelp();

    DWORD m_dwDockStyle = CBRS_ALIGN_ANY;

protected:
    menubarhooks::HostLink MakeHostLink() override;
    void SubclassMDIClient();
    // One waiting message of the help loop: FALSE ends the loop.
    BOOL HelpModeFilter(MSG& msg, DWORD* pContext);

    WNDPROC m_pfnOldMDIClientProc = nullptr;
    BOOL m_bSubclassAlive = FALSE;
};
