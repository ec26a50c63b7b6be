#include "scriptobjects/ui/CToolBarComboBox.h"

#include "app/shell/GlobalObjects.h"
#include "controls/ControlServices.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"
#include "platform/win/winuser.h"
#include "scriptobjects/ui/CXToolBarComboBoxButton.h"

#include <array>

IMPLEMENT_DYNAMIC(CToolBarComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CToolBarComboBox, CComboBox)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropDown)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
    ON_CONTROL_REFLECT(CBN_EDITCHANGE, OnEditChange)
    ON_CONTROL_REFLECT(CBN_SETFOCUS, OnFocusIn)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnFocusOut)
END_MESSAGE_MAP()

namespace {

// The editor's commands, which mean nothing in a combo box: Go To, Go To
// Delimiter, Indent, Redo, Reformat, Remove Code Folding, Repeat, Replace,
// Select To Delimiter, Undo, Unindent and Refresh Code Folding.
constexpr std::array<UINT, 12> kEditorCommands{40068, 40161, 32840, 57644, 32900, 40267,
                                               57640, 57641, 40160, 57643, 32841, 40265};

COLORREF SchemeOr(COLORREF (*element)(), int systemColor)
{
    const COLORREF c = element ? element() : CLR_INVALID;
    return c == CLR_INVALID ? ::GetSysColor(systemColor) : c;
}

COLORREF TextColour() { return SchemeOr(TheControlServices().plainTextColor, COLOR_WINDOWTEXT); }

COLORREF BackColour() { return SchemeOr(TheControlServices().backgroundColor, COLOR_WINDOW); }

} // namespace

CToolBarComboBox::CToolBarComboBox(CXToolBarComboBoxButton& owner) : m_owner(owner) {}

CToolBarComboBox::~CToolBarComboBox()
{
    if (g_pFocusedPanelView == this) g_pFocusedPanelView = nullptr;
    if (m_brush) ::DeleteObject(m_brush);
}

HWND CToolBarComboBox::EditWindow() const { return m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr; }

bool CToolBarComboBox::HasSelection() const
{
    DWORD start = 0, end = 0;
    if (HWND edit = EditWindow())
        ::SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start != end;
}

void CToolBarComboBox::TakeSchemeLook()
{
    if (m_brush) ::DeleteObject(m_brush);
    m_brush = ::CreateSolidBrush(BackColour());
    const auto font = TheControlServices().controlsFont;
    m_font = font ? font() : nullptr;
    if (m_font && m_hWnd) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
}

void CToolBarComboBox::FillRows(const std::vector<CString>& rows, int select)
{
    m_changing = true;
    CString text;
    GetWindowText(text);
    ResetContent();
    for (const CString& row : rows)
        if (!row.IsEmpty()) AddString(row);
    AddString(u"");
    if (select >= 0 && select < GetCount())
        SetCurSel(select);
    else
        SetWindowText(text);
    m_changing = false;
}

void CToolBarComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item || item->itemID == static_cast<UINT>(-1)) return;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF text = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : TextColour();
    const COLORREF back = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : BackColour();
    HBRUSH fill = ::CreateSolidBrush(back);
    ::FillRect(item->hDC, &item->rcItem, fill);
    ::DeleteObject(fill);
    CString row;
    if (static_cast<int>(item->itemID) < GetCount()) GetLBText(static_cast<int>(item->itemID), row);
    const int oldMode = ::SetBkMode(item->hDC, TRANSPARENT);
    const COLORREF oldText = ::SetTextColor(item->hDC, text);
    RECT r = item->rcItem;
    ::DrawText(item->hDC, row, row.GetLength(), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    ::SetTextColor(item->hDC, oldText);
    ::SetBkMode(item->hDC, oldMode);
}

void CToolBarComboBox::MeasureItem(LPMEASUREITEMSTRUCT item)
{
    if (!item) return;
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = m_font ? ::SelectObject(dc, m_font) : nullptr;
    CString row;
    if (m_hWnd && static_cast<int>(item->itemID) >= 0 && static_cast<int>(item->itemID) < GetCount())
        GetLBText(static_cast<int>(item->itemID), row);
    if (row.IsEmpty()) row = u" ";
    SIZE extent{};
    ::GetTextExtentPoint32(dc, row, row.GetLength(), &extent);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    item->itemWidth = static_cast<UINT>(extent.cx);
    item->itemHeight = static_cast<UINT>(extent.cy > 0 ? extent.cy : 16);
}

int CToolBarComboBox::CompareItem(LPCOMPAREITEMSTRUCT item)
{
    if (!item) return 0;
    CString a, b;
    if (static_cast<int>(item->itemID1) >= 0 && static_cast<int>(item->itemID1) < GetCount())
        GetLBText(static_cast<int>(item->itemID1), a);
    if (static_cast<int>(item->itemID2) >= 0 && static_cast<int>(item->itemID2) < GetCount())
        GetLBText(static_cast<int>(item->itemID2), b);
    const int order = a.Compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

HBRUSH CToolBarComboBox::CtlColor(CDC* pDC, UINT)
{
    if (!m_brush) TakeSchemeLook();
    if (pDC) {
        pDC->SetTextColor(TextColour());
        pDC->SetBkColor(BackColour());
    }
    return m_brush;
}

LRESULT CToolBarComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        if (result != -1) TakeSchemeLook();
        return result;
    }
    case WM_SYSCOLORCHANGE:
    case WM_FONTCHANGE: {
        // The scheme's colours or font changed: the new ones, for the combo
        // and its edit field.
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        TakeSchemeLook();
        if (HWND edit = EditWindow()) ::SendMessage(edit, message, wParam, lParam);
        Invalidate();
        return result;
    }
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT: {
        if (!m_brush) TakeSchemeLook();
        ::SetTextColor(reinterpret_cast<HDC>(wParam), TextColour());
        ::SetBkColor(reinterpret_cast<HDC>(wParam), BackColour());
        return reinterpret_cast<LRESULT>(m_brush);
    }
    default: break;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}

void CToolBarComboBox::OnDropDown() { m_owner.RunDropDownHandler(); }

void CToolBarComboBox::OnSelChange()
{
    if (m_changing) return;
    const int selected = GetCurSel();
    if (selected >= 0) {
        CString row;
        GetLBText(selected, row);
        m_changing = true;
        SetWindowText(row);
        m_changing = false;
    }
    m_owner.RunChangeHandlers();
}

void CToolBarComboBox::OnEditChange()
{
    if (!m_changing) m_owner.RunChangeHandlers();
}

void CToolBarComboBox::OnFocusIn() { g_pFocusedPanelView = this; }

void CToolBarComboBox::OnFocusOut()
{
    if (g_pFocusedPanelView == this) g_pFocusedPanelView = nullptr;
}

bool CToolBarComboBox::RunEditCommand(UINT id)
{
    HWND edit = EditWindow();
    if (!edit) return false;
    UINT message = 0;
    switch (id) {
    case ID_EDIT_CUT: message = WM_CUT; break;
    case ID_EDIT_COPY: message = WM_COPY; break;
    case ID_EDIT_PASTE: message = WM_PASTE; break;
    case ID_EDIT_CLEAR: message = WM_CLEAR; break;
    case ID_EDIT_SELECT_ALL:
        ::SendMessage(edit, EM_SETSEL, 0, -1);
        ::SendMessage(edit, EM_SCROLLCARET, 0, 0);
        return true;
    default: return false;
    }
    m_changing = true;
    ::SendMessage(edit, message, 0, 0);
    m_changing = false;
    // Copying leaves the text as it was.
    if (id != ID_EDIT_COPY) m_owner.RunChangeHandlers();
    return true;
}

BOOL CToolBarComboBox::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
        auto* update = static_cast<CCmdUI*>(pExtra);
        for (const UINT editorCommand : kEditorCommands)
            if (nID == editorCommand) {
                update->Enable(FALSE);
                return TRUE;
            }
        switch (nID) {
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
        case ID_EDIT_CLEAR: update->Enable(HasSelection()); return TRUE;
        case ID_EDIT_PASTE: update->Enable(::IsClipboardFormatAvailable(CF_UNICODETEXT)); return TRUE;
        case ID_EDIT_SELECT_ALL: update->Enable(TRUE); return TRUE;
        default: break;
        }
    } else if (nCode == CN_COMMAND) {
        for (const UINT editorCommand : kEditorCommands)
            if (nID == editorCommand) return TRUE;
        if (RunEditCommand(nID)) return TRUE;
    }
    return CComboBox::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CToolBarComboBox::PreTranslateMessage(MSG* pMsg)
{
    // The Edit keys act here, before the main window's keys hand them to
    // the document behind.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == EditWindow() && (::GetKeyState(VK_CONTROL) & 0x8000) &&
        !(::GetKeyState(VK_MENU) & 0x8000)) {
        UINT id = 0;
        switch (pMsg->wParam) {
        case 'C':
        case VK_INSERT: id = ID_EDIT_COPY; break;
        case 'V': id = ID_EDIT_PASTE; break;
        case 'X': id = ID_EDIT_CUT; break;
        case 'A': id = ID_EDIT_SELECT_ALL; break;
        default: break;
        }
        if (id && RunEditCommand(id)) return TRUE;
    }
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == EditWindow() && pMsg->wParam == VK_DELETE &&
        !(::GetKeyState(VK_CONTROL) & 0x8000)) {
        // The key's own deletion, not the document's Delete command.
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}
