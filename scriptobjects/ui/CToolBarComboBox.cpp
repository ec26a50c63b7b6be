/*
 * Draws the combo's rows and colours, and tells the owning button about drop-downs and text
 * changes. Notifications come back by message reflection, and m_changing holds back the change
 * handlers while the class alters the text itself. Focus notices set and clear
 * g_pFocusedPanelView, while OnCmdMsg and PreTranslateMessage route commands and keys through
 * CPanelEditCommands to the edit child. The brush and font are taken at creation and again at each
 * scheme change.
 */
#include "scriptobjects/ui/CToolBarComboBox.h"

#include "app/shell/GlobalObjects.h"
#include "controls/ControlServices.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"
#include "platform/win/winuser.h"
#include "scriptobjects/ui/CPanelEditCommands.h"
#include "scriptobjects/ui/CSchemeFollowers.h"
#include "scriptobjects/ui/CXToolBarComboBoxButton.h"

IMPLEMENT_DYNAMIC(CToolBarComboBox, CComboBox)

BEGIN_MESSAGE_MAP(CToolBarComboBox, CComboBox)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(CBN_DROPDOWN, OnDropDown)
    ON_CONTROL_REFLECT(CBN_SELCHANGE, OnSelChange)
    ON_CONTROL_REFLECT(CBN_EDITCHANGE, OnEditChange)
    ON_CONTROL_REFLECT(CBN_SETFOCUS, OnFocusIn)
    ON_CONTROL_REFLECT(CBN_KILLFOCUS, OnFocusOut)
END_MESSAGE_MAP()

CToolBarComboBox::CToolBarComboBox(CXToolBarComboBoxButton& owner) : m_owner(owner) { CSchemeFollowers::Add(this); }

CToolBarComboBox::~CToolBarComboBox()
{
    // Both the follower list and the global hold plain pointers, so they have to forget this
    // object before it is gone.
    CSchemeFollowers::Remove(this);
    if (g_pFocusedPanelView == this) g_pFocusedPanelView = nullptr;
    if (m_brush) ::DeleteObject(m_brush);
}

// The edit field is the child window of a drop-down combo; its list is a separate popup, so
// GW_CHILD finds the edit.
HWND CToolBarComboBox::EditWindow() const { return m_hWnd ? ::GetWindow(m_hWnd, GW_CHILD) : nullptr; }

void CToolBarComboBox::TakeSchemeLook()
{
    // The old brush is deleted before a new one replaces it, or each scheme change would leak one.
    // The font comes from the control services and is not deleted in this class.
    if (m_brush) ::DeleteObject(m_brush);
    m_brush = ::CreateSolidBrush(SchemeBackgroundColor());
    const auto font = TheControlServices().controlsFont;
    m_font = font ? font() : nullptr;
    if (m_font && m_hWnd) SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
}

void CToolBarComboBox::FillRows(const std::vector<CString>& rows, int select)
{
    m_changing = true;
    CString text;
    // Read before ResetContent, which clears the edit field along with the list.
    GetWindowText(text);
    ResetContent();
    for (const CString& row : rows)
        if (!row.IsEmpty()) AddString(row);
    AddString(u"");
    // The index counts the rows as they stand in the list. Rows "a", "" and "b" give a count of 3
    // with the closing empty row, so 0 to 2 choose a row, while -1 or 3 puts the earlier text
    // back.
    if (select >= 0 && select < GetCount())
        SetCurSel(select);
    else
        SetWindowText(text);
    m_changing = false;
}

void CToolBarComboBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    // An item id of -1 comes when there is no row to draw, as in an empty list.
    if (!item || item->itemID == static_cast<UINT>(-1)) return;
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const COLORREF text = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : SchemeTextColor();
    const COLORREF back = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : SchemeBackgroundColor();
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
    // The id can be -1 when the height of the selection field is asked for; then no row is read.
    if (m_hWnd && static_cast<int>(item->itemID) >= 0 && static_cast<int>(item->itemID) < GetCount())
        GetLBText(static_cast<int>(item->itemID), row);
    // An empty string would measure with no height, so a space stands in and gives the empty last
    // row the font's height.
    if (row.IsEmpty()) row = u" ";
    SIZE extent{};
    ::GetTextExtentPoint32(dc, row, row.GetLength(), &extent);
    // The font must be out of the device context before the context is released.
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
    // The comparison is by character code and case-sensitive; the result is brought down to the
    // -1, 0 or 1 that WM_COMPAREITEM expects.
    const int order = a.Compare(b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

HBRUSH CToolBarComboBox::CtlColor(CDC* pDC, UINT)
{
    // Normally WM_CREATE has made the brush; this covers a colour request that comes without one.
    // The class keeps the brush, so the receiver must not delete it.
    if (!m_brush) TakeSchemeLook();
    if (pDC) {
        pDC->SetTextColor(SchemeTextColor());
        pDC->SetBkColor(SchemeBackgroundColor());
    }
    return m_brush;
}

LRESULT CToolBarComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = CComboBox::WindowProc(message, wParam, lParam);
        // A result of -1 means that creation failed, so no look is taken. The base class runs
        // first.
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
    // The list and the edit child ask their parent, this combo, for colours, so these requests
    // arrive here directly and not by reflection.
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT: {
        if (!m_brush) TakeSchemeLook();
        ::SetTextColor(reinterpret_cast<HDC>(wParam), SchemeTextColor());
        ::SetBkColor(reinterpret_cast<HDC>(wParam), SchemeBackgroundColor());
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
    // At CBN_SELCHANGE the edit field still shows the old text. The picked row is written first,
    // so that handlers reading the text see the new choice.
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
    // Another field may already have registered itself, so the global is cleared only when it
    // still points here.
    if (g_pFocusedPanelView == this) g_pFocusedPanelView = nullptr;
}

bool CToolBarComboBox::RunEditCommand(UINT id)
{
    bool changed = false;
    // The edit child reports a change while Run is still sending its message. With the flag set
    // OnEditChange ignores that notice, and the handlers run once below, not twice.
    m_changing = true;
    const bool ran = CPanelEditCommands::Run(EditWindow(), id, changed);
    m_changing = false;
    if (changed) m_owner.RunChangeHandlers();
    return ran;
}

BOOL CToolBarComboBox::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode == CN_UPDATE_COMMAND_UI && pExtra) {
        // TRUE ends the routing; ids that Update does not know go on to the base class.
        if (CPanelEditCommands::Update(EditWindow(), nID, static_cast<CCmdUI*>(pExtra))) return TRUE;
    } else if (nCode == CN_COMMAND) {
        if (RunEditCommand(nID)) return TRUE;
    }
    return CComboBox::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CToolBarComboBox::PreTranslateMessage(MSG* pMsg)
{
    // The Edit keys act here, before the main window's keys hand them to
    // the document behind.
    if (const UINT id = CPanelEditCommands::KeyCommand(*pMsg, EditWindow()); id && RunEditCommand(id)) return TRUE;
    // Delete without Ctrl is sent straight to the edit child. Returning TRUE marks the message as
    // handled, so no accelerator can take it.
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == EditWindow() && pMsg->wParam == VK_DELETE &&
        !(::GetKeyState(VK_CONTROL) & 0x8000)) {
        // The key's own deletion, not the document's Delete command.
        ::TranslateMessage(pMsg);
        ::DispatchMessage(pMsg);
        return TRUE;
    }
    return CComboBox::PreTranslateMessage(pMsg);
}
