/*
 * Shows a property's value as text and lets the user retype it in an edit window created on
 * demand. The row's cached text is m_valueText: SetScriptObject, ReloadValue and PressButton fill
 * it from the property through ReadValueText, BeginEdit copies it into the window, and EndEdit
 * takes the typed text back and hands it to the installed script bridge. Without a property or a
 * bridge, nothing is read or stored.
 */
#include "controls/CPropTreeItemEdit.h"

#include "controls/CPropTree.h"
#include "controls/CPropTreeScriptBridge.h"

#include "platform/com/oaidl.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/COleException.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(CPropTreeItemEdit, CEdit)

BEGIN_MESSAGE_MAP(CPropTreeItemEdit, CEdit)
    ON_WM_GETDLGCODE()
    ON_WM_KEYDOWN()
    ON_CONTROL_REFLECT(EN_KILLFOCUS, OnKillFocusReflect)
END_MESSAGE_MAP()

CPropTreeItemEdit::CPropTreeItemEdit(BOOL hasButton, LPCTSTR defaultText)
    : CPropTreeItem(hasButton), m_defaultText(defaultText ? defaultText : u"")
{
}

CPropTreeItemEdit::~CPropTreeItemEdit()
{
    // The window goes with the row: its loss of focus ends no edit.
    m_editing = FALSE;
    if (m_hWnd) DestroyWindow();
}

// Converts the property's value to a string with VariantChangeType. Without an object or a bridge
// it returns false and leaves `text` untouched; a value that cannot become a string throws an OLE
// exception, also before `text` changes.
bool CPropTreeItemEdit::ReadValueText(IDispatch* object, CString& text) const
{
    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    if (!object || !bridge) return false;
    VARIANT value = bridge->GetValue(object);
    VARIANT asText{};
    const HRESULT hr = ::VariantChangeType(&asText, &value, 0, VT_BSTR);
    ::VariantClear(&value);
    if (FAILED(hr)) AfxThrowOleException(hr);
    text = asText.bstrVal ? CString(asText.bstrVal) : CString();
    ::VariantClear(&asText);
    return true;
}

void CPropTreeItemEdit::SetScriptObject(IDispatch* object)
{
    try {
        // A null object skips the read, so the previous text stays.
        if (object) ReadValueText(object, m_valueText);
    } catch (...) {
        // The row keeps the object it was handed, value or not.
        CPropTreeItem::SetScriptObject(object);
        throw;
    }
    CPropTreeItem::SetScriptObject(object);
}

void CPropTreeItemEdit::DrawValue(CDC* dc, const RECT& value)
{
    CFont* oldFont = dc->SelectObject(CPropTree::GetSharedFont());
    dc->SetTextColor(RGB(0, 0, 0));
    dc->SetBkMode(TRANSPARENT);
    CRect area = value;
    dc->DrawText(m_valueText, &area, DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(oldFont);
}

void CPropTreeItemEdit::BeginEdit()
{
    if (!m_tree) return;
    if (!m_hWnd) {
        // Made without WS_VISIBLE, so the box stays hidden until the SetWindowPos below shows it
        // in place.
        if (!CEdit::Create(WS_CHILD | ES_AUTOHSCROLL, m_valueRect, m_tree->GetListWindow(), GetId())) return;
        if (CFont* font = CPropTree::GetSharedFont()) SetFont(font);
        if (IsReadOnly()) CEdit::SetReadOnly(TRUE);
    }
    SendMessage(EM_SETPASSWORDCHAR, 0);
    SetWindowText(m_valueText);
    SetSel(0, -1);
    SendMessage(EM_SCROLLCARET);
    SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    RECT format{};
    SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    const RECT& r = m_valueRect;
    // Centres the line of text: with a value area from 10 to 30 and a format rectangle 14 high, y
    // is 10 + (20 - 14) / 2 = 13, and the box runs from there to the bottom, 17 pixels high.
    const int y = r.top + ((r.bottom - r.top) - (format.bottom - format.top)) / 2;
    SetWindowPos(nullptr, r.left, y, r.right - r.left, r.bottom - y, SWP_SHOWWINDOW | SWP_NOZORDER);
    SetFocus();
}

void CPropTreeItemEdit::PlaceEditor()
{
    if (!m_hWnd) return;
    const RECT& r = m_valueRect;
    SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CPropTreeItemEdit::ReloadValue()
{
    if (!m_scriptObject) return;
    ReadValueText(m_scriptObject, m_valueText);
    if (m_hWnd) SetWindowText(m_valueText);
}

void CPropTreeItemEdit::EndEdit()
{
    if (!m_hWnd) return;
    ShowWindow(SW_HIDE);
    GetWindowText(m_valueText);
    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    CString stored;
    // The property is read afresh for the comparison, so typing 12 over 12 stores nothing. A true
    // result also means a bridge is installed, which the call through `bridge` below relies on.
    if (!ReadValueText(m_scriptObject, stored) || stored == m_valueText) return;
    VARIANT text{};
    text.vt = VT_BSTR;
    text.bstrVal = ::SysAllocString(m_valueText);
    bridge->SetValueFromEditor(m_scriptObject, text, (m_tree ? m_tree->GetEditorCookie() : CPropTree::kEditorCookie), nullptr);
    ::VariantClear(&text);
}

void CPropTreeItemEdit::PressButton()
{
    CPropTreeScriptBridge* bridge = CPropTreeScriptBridge::Installed();
    // When the handler answers false, the text is not read again.
    if (!m_scriptObject || !bridge || !bridge->RunEditHandler(m_scriptObject)) return;
    ReadValueText(m_scriptObject, m_valueText);
    if (m_hWnd) {
        SetWindowText(m_valueText);
        SetFocus();
    }
}

UINT CPropTreeItemEdit::OnGetDlgCode()
{
    // In a dialog, Enter would otherwise go to the default button instead of reaching OnKeyDown.
    return static_cast<UINT>(Default()) | DLGC_WANTALLKEYS;
}

void CPropTreeItemEdit::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_RETURN) CommitChanges();
    Default();
}

void CPropTreeItemEdit::OnKillFocusReflect()
{
    CommitChanges();
}
