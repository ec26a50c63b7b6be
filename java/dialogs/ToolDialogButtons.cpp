#include "java/dialogs/ToolDialogButtons.h"

#include "platform/mfc/CDialog.h"
#include "platform/win/controls/stdctrls.h"
#include "scriptobjects/ui/CXChooseListDialog.h"

void ShowCallbackButton(CDialog& dialog, int id, const CString& caption, IDispatch* callback)
{
    CWnd* button = dialog.GetDlgItem(id);
    if (!button || !callback) return;
    if (!caption.IsEmpty()) button->SetWindowText(caption);
    button->ShowWindow(SW_SHOW);
}

void CallButtonCallback(IDispatch* callback)
{
    if (!callback) return;
    CComVariant ignored;
    CXChooseListDialog::CallScript(callback, {}, ignored);
}

void InsertAtCaret(CDialog& dialog, int id, const CString& text)
{
    if (HWND edit = ::GetDlgItem(dialog.GetSafeHwnd(), id))
        ::SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.GetString()));
}
