/*
 * Answers the non-client paint message without painting; everything else goes to CEdit.
 */
#include "controls/CItemEdit.h"

IMPLEMENT_DYNAMIC(CItemEdit, CEdit)

LRESULT CItemEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCPAINT) return 0;
    return CEdit::WindowProc(message, wParam, lParam);
}
