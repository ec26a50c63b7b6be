// The private messages for the output, workspace and information panels,
// the workspace panel's tabs and the window tabs.
#include "mainframe/CMainFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"


LRESULT CMainFrame::OnShowWorkspacePanel(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SHOW_WORKSPACE_PANEL, wParam, lParam); }
LRESULT CMainFrame::OnActivateWorkspaceTab(WPARAM wParam, LPARAM lParam) { return Unserved(UM_ACTIVATE_WORKSPACE_TAB, wParam, lParam); }
LRESULT CMainFrame::OnAddWorkspaceTab(WPARAM wParam, LPARAM lParam) { return Unserved(UM_ADD_WORKSPACE_TAB, wParam, lParam); }
LRESULT CMainFrame::OnUpdateWorkspaceTab(WPARAM wParam, LPARAM lParam) { return Unserved(UM_UPDATE_WORKSPACE_TAB, wParam, lParam); }
LRESULT CMainFrame::OnGetWorkspaceTab(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_WORKSPACE_TAB, wParam, lParam); }
LRESULT CMainFrame::OnIsActiveWindowTab(WPARAM wParam, LPARAM lParam) { return Unserved(UM_IS_ACTIVE_WINDOW_TAB, wParam, lParam); }
LRESULT CMainFrame::OnUpdateWindowTab(WPARAM wParam, LPARAM lParam) { return Unserved(UM_UPDATE_WINDOW_TAB, wParam, lParam); }
LRESULT CMainFrame::OnSetWindowRect(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SET_WINDOW_RECT, wParam, lParam); }
LRESULT CMainFrame::OnSelectWorkspaceItem(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SELECT_WORKSPACE_ITEM, wParam, lParam); }
LRESULT CMainFrame::OnOpenWorkspaceItem(WPARAM wParam, LPARAM lParam) { return Unserved(UM_OPEN_WORKSPACE_ITEM, wParam, lParam); }
LRESULT CMainFrame::OnCloseWorkspaceItem(WPARAM wParam, LPARAM lParam) { return Unserved(UM_CLOSE_WORKSPACE_ITEM, wParam, lParam); }
LRESULT CMainFrame::OnNewInfoPanel(WPARAM wParam, LPARAM lParam) { return Unserved(UM_NEW_INFO_PANEL, wParam, lParam); }
LRESULT CMainFrame::OnGetInfoPanel(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_INFO_PANEL, wParam, lParam); }
LRESULT CMainFrame::OnShowInfoPanel(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SHOW_INFO_PANEL, wParam, lParam); }
LRESULT CMainFrame::OnGetWindowAtTab(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_WINDOW_AT_TAB, wParam, lParam); }
LRESULT CMainFrame::OnMoveWindowToTab(WPARAM wParam, LPARAM lParam) { return Unserved(UM_MOVE_WINDOW_TO_TAB, wParam, lParam); }
LRESULT CMainFrame::OnCloseWorkspaceTab(WPARAM wParam, LPARAM lParam) { return Unserved(UM_CLOSE_WORKSPACE_TAB, wParam, lParam); }
LRESULT CMainFrame::OnWorkspaceTabVisible(WPARAM wParam, LPARAM lParam) { return Unserved(UM_WORKSPACE_TAB_VISIBLE, wParam, lParam); }
LRESULT CMainFrame::OnAddWatchedPath(WPARAM wParam, LPARAM lParam) { return Unserved(UM_ADD_WATCHED_PATH, wParam, lParam); }
LRESULT CMainFrame::OnRemoveWatchedPath(WPARAM wParam, LPARAM lParam) { return Unserved(UM_REMOVE_WATCHED_PATH, wParam, lParam); }
