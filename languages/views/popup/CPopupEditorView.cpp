/*
 * Makes the window creatable by runtime class and ends WM_CONTEXTMENU in an empty handler.
 */
#include "languages/views/popup/CPopupEditorView.h"

#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNCREATE(CPopupEditorView, CWnd)

BEGIN_MESSAGE_MAP(CPopupEditorView, CWnd)
    ON_WM_CONTEXTMENU()
END_MESSAGE_MAP()
