// The private messages for bookmarks, marked blocks, named properties,
// projects and solutions, and the debuggers' windows.
#include "mainframe/CMainFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "app/shell/CTheApp.h"

LRESULT CMainFrame::OnPostLoadProject(WPARAM wParam, LPARAM lParam)
{
    if (CTheApp* app = TheApp(); app && lParam) app->LoadProject(reinterpret_cast<LPCTSTR>(lParam));
    ReleasePostedPayload(UM_POST_LOAD_PROJECT, wParam, lParam);
    return 0;
}

LRESULT CMainFrame::OnSetBookmark(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SET_BOOKMARK, wParam, lParam); }
LRESULT CMainFrame::OnRemoveBookmark(WPARAM wParam, LPARAM lParam) { return Unserved(UM_REMOVE_BOOKMARK, wParam, lParam); }
LRESULT CMainFrame::OnAddBookmark(WPARAM wParam, LPARAM lParam) { return Unserved(UM_ADD_BOOKMARK, wParam, lParam); }
LRESULT CMainFrame::OnDeleteBookmark(WPARAM wParam, LPARAM lParam) { return Unserved(UM_DELETE_BOOKMARK, wParam, lParam); }
LRESULT CMainFrame::OnGetBookmark(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_BOOKMARK, wParam, lParam); }
LRESULT CMainFrame::OnGoToBookmark(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GO_TO_BOOKMARK, wParam, lParam); }
LRESULT CMainFrame::OnMsjDebugNotify(WPARAM wParam, LPARAM lParam) { return Unserved(UM_MSJDEBUG_NOTIFY, wParam, lParam); }
LRESULT CMainFrame::OnCreateMsjDebugPanel(WPARAM wParam, LPARAM lParam) { return Unserved(UM_CREATE_MSJDEBUG_PANEL, wParam, lParam); }
LRESULT CMainFrame::OnOpenProject(WPARAM wParam, LPARAM lParam) { return Unserved(UM_OPEN_PROJECT, wParam, lParam); }
LRESULT CMainFrame::OnNewProject(WPARAM wParam, LPARAM lParam) { return Unserved(UM_NEW_PROJECT, wParam, lParam); }
LRESULT CMainFrame::OnCloseProject(WPARAM wParam, LPARAM lParam) { return Unserved(UM_CLOSE_PROJECT, wParam, lParam); }
LRESULT CMainFrame::OnSetProjectProperty(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SET_PROJECT_PROPERTY, wParam, lParam); }
LRESULT CMainFrame::OnGetProjectProperty(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_PROJECT_PROPERTY, wParam, lParam); }
LRESULT CMainFrame::OnRemoveProjectProperty(WPARAM wParam, LPARAM lParam) { return Unserved(UM_REMOVE_PROJECT_PROPERTY, wParam, lParam); }
LRESULT CMainFrame::OnShowProgramCounter(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SHOW_PROGRAM_COUNTER, wParam, lParam); }
LRESULT CMainFrame::OnShowBreakpointProperties(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SHOW_BREAKPOINT_PROPERTIES, wParam, lParam); }
LRESULT CMainFrame::OnSaveWorkspace(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SAVE_WORKSPACE, wParam, lParam); }
LRESULT CMainFrame::OnGetBookmarkCount(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_BOOKMARK_COUNT, wParam, lParam); }
LRESULT CMainFrame::OnGetBookmarkList(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_BOOKMARK_LIST, wParam, lParam); }
LRESULT CMainFrame::OnGetBlockCount(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_BLOCK_COUNT, wParam, lParam); }
LRESULT CMainFrame::OnGetBlockList(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_BLOCK_LIST, wParam, lParam); }
LRESULT CMainFrame::OnAddBlock(WPARAM wParam, LPARAM lParam) { return Unserved(UM_ADD_BLOCK, wParam, lParam); }
LRESULT CMainFrame::OnRemoveAllBlocks(WPARAM wParam, LPARAM lParam) { return Unserved(UM_REMOVE_ALL_BLOCKS, wParam, lParam); }
LRESULT CMainFrame::OnOpenSolution(WPARAM wParam, LPARAM lParam) { return Unserved(UM_OPEN_SOLUTION, wParam, lParam); }
LRESULT CMainFrame::OnNewSolution(WPARAM wParam, LPARAM lParam) { return Unserved(UM_NEW_SOLUTION, wParam, lParam); }
LRESULT CMainFrame::OnCloseProject2(WPARAM wParam, LPARAM lParam) { return Unserved(UM_CLOSE_PROJECT_2, wParam, lParam); }
LRESULT CMainFrame::OnSaveWorkspace2(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SAVE_WORKSPACE_2, wParam, lParam); }
