/*
 * Completes the name typed in a file dialog's name box before the base class handles the button
 * release, so whoever reads the box afterwards finds a name with an extension.
 */
#include "controls/CSaveButton.h"

#include "app/shell/GlobalObjects.h"
#include "app/shared/PathRoutines.h"

IMPLEMENT_DYNAMIC(CSaveButton, CButton)

BEGIN_MESSAGE_MAP(CSaveButton, CButton)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CSaveButton::CompleteTypedName()
{
    CWnd* parent = GetParent();
    if (!parent) return;
    const HWND box = ::GetDlgItem(parent->m_hWnd, g_nFileDialogNameControl);
    if (!box) return;
    CString text;
    const int length = ::GetWindowTextLength(box);
    ::GetWindowText(box, text.GetBuffer(length + 1), length + 1);
    text.ReleaseBuffer();
    LPCTSTR extension = FindFileExtension(text);
    const bool hadNone = !extension || !*extension;
    if (hadNone) text += u".";
    // With the extension "txt", "notes" first becomes "notes." and then "notes.txt", "notes."
    // gains only "txt", and "notes.doc" stays as typed.
    if (hadNone || text[text.GetLength() - 1] == u'.') {
        text += m_strExtension;
        ::SetWindowText(box, text);
    }
    m_strTypedName = text;
}

void CSaveButton::OnLButtonUp(UINT nFlags, CPoint point)
{
    // Only a release over the button is a press of it.
    CRect client;
    GetClientRect(&client);
    if (client.PtInRect(point)) CompleteTypedName();
    CButton::OnLButtonUp(nFlags, point);
}
