/*
 * Shows the replace template as a plain dialog; its constructor registers the templates itself,
 * since no find dialog may have done so yet.
 */
#include "editor/dialogs/CEditorsReplaceDialog.h"

#include "editor/dialogs/CEditorsFindReplaceDialog.h"

#include "platform/mfc/CDataExchange.h"

IMPLEMENT_DYNAMIC(CEditorsReplaceDialog, CDialog)

CEditorsReplaceDialog::CEditorsReplaceDialog(CWnd* parent) : CDialog(IDD, parent) { RegisterFindReplaceTemplates(); }

void CEditorsReplaceDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, FR_FIND_TEXT, m_editFindText);
}
