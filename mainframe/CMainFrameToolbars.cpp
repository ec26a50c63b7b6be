// The private messages for script toolbars and their buttons, script menus
// and document types.
#include "mainframe/CMainFrame.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"

LRESULT CMainFrame::OnUpdateMainToolbar(WPARAM, LPARAM) { return 0; }

LRESULT CMainFrame::OnCreateProgressDialog(WPARAM wParam, LPARAM lParam) { return Unserved(UM_CREATE_PROGRESS_DIALOG, wParam, lParam); }
LRESULT CMainFrame::OnSerializeWindowPlacement(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SERIALIZE_WINDOW_PLACEMENT, wParam, lParam); }
LRESULT CMainFrame::OnGetScriptMenu(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_SCRIPT_MENU, wParam, lParam); }
LRESULT CMainFrame::OnCreateScriptToolbar(WPARAM wParam, LPARAM lParam) { return Unserved(UM_CREATE_SCRIPT_TOOLBAR, wParam, lParam); }
LRESULT CMainFrame::OnDestroyScriptToolbar(WPARAM wParam, LPARAM lParam) { return Unserved(UM_DESTROY_SCRIPT_TOOLBAR, wParam, lParam); }
LRESULT CMainFrame::OnDefineDocumentType(WPARAM wParam, LPARAM lParam) { return Unserved(UM_DEFINE_DOCUMENT_TYPE, wParam, lParam); }
LRESULT CMainFrame::OnGetDocumentTemplate(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_DOCUMENT_TEMPLATE, wParam, lParam); }
LRESULT CMainFrame::OnShowToolbar(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SHOW_TOOLBAR, wParam, lParam); }
LRESULT CMainFrame::OnHideToolbar(WPARAM wParam, LPARAM lParam) { return Unserved(UM_HIDE_TOOLBAR, wParam, lParam); }
LRESULT CMainFrame::OnNewToolbarButton(WPARAM wParam, LPARAM lParam) { return Unserved(UM_NEW_TOOLBAR_BUTTON, wParam, lParam); }
LRESULT CMainFrame::OnSetToolbarButton(WPARAM wParam, LPARAM lParam) { return Unserved(UM_SET_TOOLBAR_BUTTON, wParam, lParam); }
LRESULT CMainFrame::OnAppendToolbarButton(WPARAM wParam, LPARAM lParam) { return Unserved(UM_APPEND_TOOLBAR_BUTTON, wParam, lParam); }
LRESULT CMainFrame::OnAddCustomFileType(WPARAM wParam, LPARAM lParam) { return Unserved(UM_ADD_CUSTOM_FILE_TYPE, wParam, lParam); }
LRESULT CMainFrame::OnMatchDocumentTemplates(WPARAM wParam, LPARAM lParam) { return Unserved(UM_MATCH_DOCUMENT_TEMPLATES, wParam, lParam); }
LRESULT CMainFrame::OnGetMenuHandle(WPARAM wParam, LPARAM lParam) { return Unserved(UM_GET_MENU_HANDLE, wParam, lParam); }
