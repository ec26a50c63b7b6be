// A frame whose menu is shown by a menu bar (COXMenuBar) instead of its own
// title-bar menu. On creation the host takes the frame's menu away, gives it
// to the bar and joins the thread's shared menu hooks; the hooks turn the Alt
// key, keys pressed with Alt, keys in the bar's menu mode, and keys and mouse
// moves while a popup of the bar is open into calls of the bar. GetMenu and
// SetMenu of the host reach the bar's menu while the bar exists.
//
// Instantiated for the size-dock MDI frame (the .cpp holds the bodies).
#pragma once

#include "framework/menus/COXMenuBar.h"
#include "framework/menus/MenuBarHooks.h"
#include "platform/base/CArray.h"

class CMenu;

// The menu bar's control id.
constexpr UINT ID_OXMENUBAR = 0xE810;

template <class PARENTFRAME>
class COXMenuBarHost : public PARENTFRAME {
public:
    COXMenuBarHost();
    ~COXMenuBarHost() override;

    // Creates the bar and gives it the menu; TRUE when both worked (the
    // menu then becomes the frame's default menu).
    virtual BOOL ShowMenuBar(HMENU hMenu, CWnd* pParent, DWORD dwStyle, UINT nID);
    // The shared mouse hook's work for this frame: TRUE ends the hook chain.
    virtual BOOL HandleMenuMouse(int nCode, UINT nMsg, MOUSEHOOKSTRUCT* pInfo);
    // The shared keyboard hook's work for this frame: TRUE eats the key.
    virtual BOOL HandleMenuKey(int nCode, UINT nKey, LPARAM lFlags);
    virtual COXMenuBar* GetMenuBar();
    virtual void DrawMenuBar();
    virtual CMenu* GetMenu() const;
    virtual BOOL SetMenu(CMenu* pMenu);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Popups open since the menu loop began, outermost first.
    int GetOpenPopupCount() const { return static_cast<int>(m_arrOpenPopups.GetSize()); }
    HMENU GetCreationMenu() const { return m_hCreationMenu; }

protected:
    // What the shared hooks call on this frame.
    virtual menubarhooks::HostLink MakeHostLink();
    BOOL BarExists() const { return m_menuBar.m_hWnd && ::IsWindow(m_menuBar.m_hWnd); }

    BOOL m_bIsFrameWnd;
    BOOL m_bIsMDIFrameWnd;
    COXMenuBar m_menuBar;
    HMENU m_hCreationMenu = nullptr;
    BOOL m_bSelectedItemHasPopup = FALSE;
    CArray<HMENU, HMENU> m_arrOpenPopups;
};
