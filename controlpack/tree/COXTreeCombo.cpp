/*
 * Runs one choice from a fixed list in a tree cell, and holds SendTreeEditEnd, which the date
 * field COXTreeCal shares. BeginEdit fills the list and clears m_ending; Enter, Esc or loss of
 * focus then reaches EndEdit, which reports once and destroys the window. The report is sent
 * synchronously, so the owner has handled it before the window goes.
 */
#include "controlpack/tree/COXTreeCombo.h"

#include "controlpack/tree/COXTreeItem.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"

#include <string>

IMPLEMENT_DYNAMIC(COXTreeCombo, CComboBox)

BEGIN_MESSAGE_MAP(COXTreeCombo, CComboBox)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

void SendTreeEditEnd(HWND editor, UINT editorId, int row, int column, HWND textFrom)
{
    // The editor must be a direct child of the tree; if the tree has no parent, nothing is sent.
    HWND tree = ::GetParent(editor);
    HWND owner = tree ? ::GetParent(tree) : nullptr;
    if (!owner) return;
    HWND source = textFrom ? textFrom : editor;
    // One extra place for the terminator: "Oak" has length 3, gets a buffer of 4, and is cut back
    // to 3 after the copy.
    std::u16string text(static_cast<size_t>(::GetWindowTextLength(source)) + 1, u'\0');
    const int n = ::GetWindowText(source, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(n > 0 ? n : 0));
    NMLVDISPINFO info{};
    info.hdr.hwndFrom = tree;
    // The header carries the editor's id, while wParam below carries the tree's, so a receiver can
    // tell which editor ended.
    info.hdr.idFrom = editorId;
    info.hdr.code = LVN_ENDLABELEDIT;
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = column;
    // Points into a local string, so the receiver must copy the text before it returns.
    info.item.pszText = text.data();
    info.item.cchTextMax = static_cast<int>(text.size());
    ::SendMessage(owner, WM_NOTIFY, static_cast<WPARAM>(::GetDlgCtrlID(tree)), reinterpret_cast<LPARAM>(&info));
}

COXTreeCombo::~COXTreeCombo() { Abandon(); }

void COXTreeCombo::Abandon()
{
    // Set before the window goes, so the loss of focus during destruction reports nothing.
    m_ending = TRUE;
    if (m_hWnd) DestroyWindow();
}

void COXTreeCombo::BeginEdit(COXTreeItem* item, int row, int column)
{
    m_item = item;
    m_row = row;
    m_column = column;
    m_ending = FALSE;
    // Entries are appended, so the list is expected to be empty at this point.
    if (const CStringArray* strings = item->GetComboStrings(column))
        for (INT_PTR i = 0; i < strings->GetSize(); ++i) AddString((*strings)[i]);
    CString current = column == 0 ? CString(item->CompareText(0)) : CString(item->CompareText(column));
    const int found = FindString(-1, current);
    // If no entry matches the cell's text, the selection is left alone.
    if (found >= 0) SetCurSel(found);
}

void COXTreeCombo::EndEdit(BOOL keep)
{
    // One end per edit, whatever ends it: the focus its own closing moves
    // ends nothing more.
    if (m_ending || !m_hWnd) return;
    m_ending = TRUE;
    SendTreeEditEnd(m_hWnd, kId, keep ? m_row : -1, m_column);
    m_item = nullptr;
    // The owner may have closed the window during the notification, hence the second test.
    if (m_hWnd) DestroyWindow();
}

void COXTreeCombo::OnKillFocus(CWnd* newWnd)
{
    // The base handler runs first, while the window still exists.
    CComboBox::OnKillFocus(newWnd);
    EndEdit(TRUE);
}

BOOL COXTreeCombo::PreTranslateMessage(MSG* pMsg)
{
    // Keys may arrive at the combo box or at a child window inside it, so both are accepted.
    if (pMsg->message == WM_KEYDOWN && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        if (pMsg->wParam == VK_RETURN) {
            ::TranslateMessage(pMsg);
            ::DispatchMessage(pMsg);
            // Ended after the dispatch, so the combo box has handled Enter before its text is
            // read.
            EndEdit(TRUE);
            return TRUE;
        }
        if (pMsg->wParam == VK_ESCAPE) {
            EndEdit(FALSE);
            return TRUE;
        }
    }
    return CComboBox::PreTranslateMessage(pMsg);
}
