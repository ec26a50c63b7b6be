// CCmdUI: one user-interface item (menu item, toolbar button, status-bar
// pane, dialog-bar control) whose state an update handler sets.
//
// DoUpdate asks the target chain for the item's ON_UPDATE_COMMAND_UI
// handler; an item whose command has no handler anywhere is disabled when
// asked (menus and toolbars ask, so commands nobody serves grey out). Bars
// and menus derive their own forms and override Enable, SetCheck, SetRadio
// and SetText; this base form acts on m_pOther, a control window.
#pragma once

#include "platform/base/CString.h"

class CCmdTarget;
class CMenu;
class CWnd;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;
    UINT m_nIndexMax = 0;
    CMenu* m_pParentMenu = nullptr;

    virtual void Enable(BOOL bOn = TRUE);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    // The handler lets the next target in the chain handle the update too.
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // TRUE when some handler took the update.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

// Records what an update handler did without showing it anywhere; the
// framework uses it to check that a command is still enabled before running
// it.
class CTestCmdUI : public CCmdUI {
public:
    CTestCmdUI() = default;
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(LPCTSTR lpszText) override;

    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1;  // -1 when the handler did not set it
    BOOL m_bTextSet = FALSE;
    CString m_strText;
};
