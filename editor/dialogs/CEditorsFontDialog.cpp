/*
 * Passes its arguments straight on to CFontDialog and adds only runtime class information.
 */
#include "editor/dialogs/CEditorsFontDialog.h"

IMPLEMENT_DYNAMIC(CEditorsFontDialog, CFontDialog)

CEditorsFontDialog::CEditorsFontDialog(const CHARFORMAT& charformat, DWORD flags, CDC* printer, CWnd* parent)
    : CFontDialog(charformat, flags, printer, parent)
{
}
