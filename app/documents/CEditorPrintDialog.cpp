/*
 * Passes its arguments on to the framework's print dialog and adds run-time class information.
 */
#include "app/documents/CEditorPrintDialog.h"

IMPLEMENT_DYNAMIC(CEditorPrintDialog, CPrintDialog)

CEditorPrintDialog::CEditorPrintDialog(BOOL bPrintSetupOnly, DWORD dwFlags, CWnd* pParentWnd)
    : CPrintDialog(bPrintSetupOnly, dwFlags, pParentWnd)
{
}
