/*
 * Lets the edit box handle each message first, and then reports a typed line feed synchronously to
 * the parent.
 */
#include "controls/CInputEdit.h"

IMPLEMENT_DYNAMIC(CInputEdit, CEdit)

LRESULT CInputEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
    if (message == WM_CHAR && wParam == 10)
        if (HWND parent = ::GetParent(m_hWnd)) ::SendMessage(parent, UM_PROCESS_INPUT_READY, 0, 0);
    return result;
}
