/*
 * Keeps a check mark and an enabled flag for list items by replacing an item's data with the
 * address of a record in m_states, which also holds the caller's own data. StateOf reaches that
 * address below WindowProc, while WindowProc answers the item-data messages from the record, so
 * callers see only what they stored. Clicks on the box and the space key go through Toggle, which
 * tells the parent; DrawItem paints from the same records.
 */
#include "platform/mfc/CCheckListBox.h"

#include "platform/gdi/wingdi.h"

IMPLEMENT_DYNAMIC(CCheckListBox, CListBox)

CCheckListBox::CCheckListBox() : m_nStyle(BS_AUTOCHECKBOX) {}

CCheckListBox::~CCheckListBox() = default;

BOOL CCheckListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The two owner-draw styles exclude each other, and BoxSize relies on one height for the whole
    // list because it measures item 0. LBS_HASSTRINGS keeps the text in the list, where DrawItem
    // fetches it.
    dwStyle &= ~LBS_OWNERDRAWVARIABLE;
    return CListBox::Create(dwStyle | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, rect, pParentWnd, nID);
}

void CCheckListBox::SetCheckStyle(UINT nStyle)
{
    // Only the automatic kinds make sense: the list turns the checks over itself.
    if (nStyle == BS_CHECKBOX || nStyle == BS_AUTOCHECKBOX || nStyle == BS_3STATE || nStyle == BS_AUTO3STATE)
        m_nStyle = nStyle;
}

// Null means no window, an index out of range or, without create, an item that has no record yet;
// GetCheck and IsEnabled then report unchecked and enabled.
CCheckListBox::ItemState* CCheckListBox::StateOf(int nIndex, bool create) const
{
    if (!m_hWnd) return nullptr;
    auto* self = const_cast<CCheckListBox*>(this);
    // Goes past this class's WindowProc, which would return the caller's data instead of the
    // record's address.
    const LRESULT raw = self->CWnd::DefWindowProc(LB_GETITEMDATA, static_cast<WPARAM>(nIndex), 0);
    // LB_ERR is -1, which an item may also hold as its data, so the index check tells the two
    // apart.
    if (raw == LB_ERR && (nIndex < 0 || nIndex >= static_cast<int>(self->CWnd::DefWindowProc(LB_GETCOUNT, 0, 0))))
        return nullptr;
    auto it = m_states.find(static_cast<DWORD_PTR>(raw));
    if (it != m_states.end()) return it->second.get();
    if (!create) return nullptr;
    // An item added before the list was ours keeps its data inside the record.
    auto state = std::make_unique<ItemState>();
    state->data = static_cast<DWORD_PTR>(raw);
    ItemState* p = state.get();
    const auto key = reinterpret_cast<DWORD_PTR>(p);
    m_states.emplace(key, std::move(state));
    self->CWnd::DefWindowProc(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(key));
    return p;
}

// A value that is no record's key erases nothing, so items without a record need no special case.
void CCheckListBox::Forget(DWORD_PTR raw) { m_states.erase(raw); }

void CCheckListBox::SetCheck(int nIndex, int nCheck)
{
    if (nCheck < 0 || nCheck > 2) return;
    if (nCheck == 2 && m_nStyle != BS_3STATE && m_nStyle != BS_AUTO3STATE) return;
    if (ItemState* s = StateOf(nIndex, true)) {
        s->check = nCheck;
        RECT r;
        if (GetItemRect(nIndex, &r) != LB_ERR) InvalidateRect(&r, FALSE);
    }
}

int CCheckListBox::GetCheck(int nIndex) const
{
    const ItemState* s = StateOf(nIndex, false);
    return s ? s->check : 0;
}

void CCheckListBox::Enable(int nIndex, BOOL bEnabled)
{
    if (ItemState* s = StateOf(nIndex, true)) {
        s->enabled = bEnabled;
        RECT r;
        if (GetItemRect(nIndex, &r) != LB_ERR) InvalidateRect(&r, FALSE);
    }
}

BOOL CCheckListBox::IsEnabled(int nIndex) const
{
    const ItemState* s = StateOf(nIndex, false);
    return s ? s->enabled : TRUE;
}

int CCheckListBox::BoxSize() const
{
    // A failed call gives LB_ERR (-1), which, like a height of 2 or less, becomes 13.
    const int h = GetItemHeight(0);
    return h > 2 ? h : 13;
}

void CCheckListBox::Toggle(int nIndex)
{
    if (!IsEnabled(nIndex)) return;
    const int three = (m_nStyle == BS_AUTO3STATE || m_nStyle == BS_3STATE) ? 3 : 2;
    // Three states run 0, 1, 2, 0 and two run 0, 1, 0. A 2 left from an earlier three-state style
    // becomes (2 + 1) % 2 = 1.
    SetCheck(nIndex, (GetCheck(nIndex) + 1) % three);
    // SetCheck itself sends nothing, so a check set from code does not reach the parent as
    // CLBN_CHKCHANGE.
    if (HWND parent = ::GetParent(m_hWnd))
        ::SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), CLBN_CHKCHANGE), reinterpret_cast<LPARAM>(m_hWnd));
}

LRESULT CCheckListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case LB_GETITEMDATA: {
        const ItemState* s = StateOf(static_cast<int>(wParam), false);
        if (s) return static_cast<LRESULT>(s->data);
        return CListBox::WindowProc(message, wParam, lParam);
    }
    case LB_SETITEMDATA: {
        ItemState* s = StateOf(static_cast<int>(wParam), true);
        if (!s) return LB_ERR;
        s->data = static_cast<DWORD_PTR>(lParam);
        return 0;
    }
    case LB_DELETESTRING: {
        // Read before the deletion, since afterwards the index names another item or none; the
        // record goes only once the list has dropped the item.
        const LRESULT raw = CWnd::DefWindowProc(LB_GETITEMDATA, wParam, 0);
        const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        if (r != LB_ERR) Forget(static_cast<DWORD_PTR>(raw));
        return r;
    }
    case LB_RESETCONTENT: {
        const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        m_states.clear();
        return r;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const CPoint pt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        BOOL outside = TRUE;
        const int i = ItemFromPoint(pt, outside);
        // The list handles the press before the check changes, so the parent gets CLBN_CHKCHANGE
        // after the list's own processing.
        const LRESULT r = CListBox::WindowProc(message, wParam, lParam);
        if (!outside) {
            RECT item;
            if (GetItemRect(i, &item) != LB_ERR && pt.x < item.left + BoxSize()) Toggle(i);
        }
        return r;
    }
    case WM_CHAR:
        // The space is consumed even when no item has the caret, so the list's own handling of it
        // does not run.
        if (wParam == u' ') {
            const int i = GetCaretIndex();
            if (i >= 0 && i < GetCount()) Toggle(i);
            return 0;
        }
        break;
    default: break;
    }
    return CListBox::WindowProc(message, wParam, lParam);
}

void CCheckListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis || static_cast<int>(dis->itemID) < 0) return;
    HDC dc = dis->hDC;
    const RECT rc = dis->rcItem;
    const int index = static_cast<int>(dis->itemID);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool enabled = IsEnabled(index) && IsWindowEnabled();
    ::FillRect(dc, &rc, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));

    // The box: a framed square with a tick (or a grey fill when indeterminate).
    const int box = BoxSize();
    // In a row 20 high the side is 16, so a row from 40 to 60 has its box from 42 to 58 and its
    // text starts 22 from the left edge.
    const int side = box - 4 > 6 ? box - 4 : 6;
    RECT b{rc.left + 2, rc.top + (rc.bottom - rc.top - side) / 2, 0, 0};
    b.right = b.left + side;
    b.bottom = b.top + side;
    ::FillRect(dc, &b, ::GetSysColorBrush(COLOR_WINDOW));
    ::FrameRect(dc, &b, ::GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const int check = GetCheck(index);
    if (check == 2) {
        RECT in{b.left + 2, b.top + 2, b.right - 2, b.bottom - 2};
        ::FillRect(dc, &in, ::GetSysColorBrush(COLOR_GRAYTEXT));
    } else if (check == 1) {
        HPEN pen = ::CreatePen(PS_SOLID, 2, ::GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
        // The old pen goes back before DeleteObject, because a pen must not be deleted while a DC
        // still has it selected.
        HGDIOBJ old = ::SelectObject(dc, pen);
        ::MoveToEx(dc, b.left + 2, b.top + side / 2, nullptr);
        ::LineTo(dc, b.left + side / 2 - 1, b.bottom - 3);
        ::LineTo(dc, b.right - 2, b.top + 2);
        ::SelectObject(dc, old);
        ::DeleteObject(pen);
    }

    CString text;
    GetText(index, text);
    RECT t{rc.left + box + 2, rc.top, rc.right, rc.bottom};
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    const COLORREF oldColour = ::SetTextColor(
        dc, ::GetSysColor(!enabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::DrawText(dc, text, text.GetLength(), &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SetTextColor(dc, oldColour);
    ::SetBkMode(dc, oldMode);
    if (dis->itemState & ODS_FOCUS) ::DrawFocusRect(dc, &rc);
}
