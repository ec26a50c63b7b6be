/*
 * Keeps one counted reference to a script callback, shows its dialog button only while that
 * reference exists, and puts text into an edit with a window message.
 */
#include "java/dialogs/ToolDialogButtons.h"

#include "platform/mfc/CDialog.h"
#include "platform/win/controls/stdctrls.h"
#include "scriptobjects/ui/CXChooseListDialog.h"

void CallbackButton::Set(const CString& caption, IDispatch* callback)
{
    m_caption = caption;
    // The new reference is taken before the old one is dropped, so setting the callback already
    // held cannot free it in between.
    if (callback) callback->AddRef();
    if (m_callback) m_callback->Release();
    m_callback = callback;
}

void CallbackButton::Show(CDialog& dialog, int id) const
{
    CWnd* button = dialog.GetDlgItem(id);
    if (!button || !m_callback) return;
    if (!m_caption.IsEmpty()) button->SetWindowText(m_caption);
    button->ShowWindow(SW_SHOW);
}

void CallbackButton::Call() const
{
    if (!m_callback) return;
    CComVariant ignored;
    CXChooseListDialog::CallScript(m_callback, {}, ignored);
}

void InsertAtCaret(CDialog& dialog, int id, const CString& text)
{
    if (HWND edit = ::GetDlgItem(dialog.GetSafeHwnd(), id))
        ::SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.GetString()));
}
