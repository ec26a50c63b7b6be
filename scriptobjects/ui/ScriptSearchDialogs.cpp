/*
 * Reaches the controls by id and skips any that a dialog lacks, so different search dialogs can
 * share the code.
 */
#include "scriptobjects/ui/ScriptSearchDialogs.h"

#include "platform/win/controls/stdctrls.h"

void PrepareScriptSearchDialog(CDialog& dialog, const CString& caption, std::initializer_list<int> hiddenButtons,
                               int findWhatId)
{
    if (!caption.IsEmpty()) dialog.SetWindowText(caption);
    for (int id : hiddenButtons)
        if (const HWND button = ::GetDlgItem(dialog.m_hWnd, id)) {
            ::SetWindowText(button, u"");
            ::ShowWindow(button, SW_HIDE);
        }
    if (const HWND findWhat = ::GetDlgItem(dialog.m_hWnd, findWhatId)) {
        ::SendMessage(findWhat, EM_SETSEL, 0, -1);
        ::SendMessage(findWhat, EM_SCROLLCARET, 0, 0);
    }
}

void FocusScriptSearchText(CDialog& dialog, BOOL shown, int findWhatId)
{
    if (!shown) return;
    if (const HWND findWhat = ::GetDlgItem(dialog.m_hWnd, findWhatId)) ::SetFocus(findWhat);
}
