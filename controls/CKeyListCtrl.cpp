/*
 * Passes key presses to SearchByKey, which tries the typed search first and then Navigate or, with
 * Shift down, ExtendSelection. They share m_strSearch, the text typed so far, which a movement key
 * clears, and m_nAnchor, the row an extended selection is measured from. Mouse handlers let the
 * list act first and then post to the notify window. Separately, a change of size leads to
 * FitLastColumn, with m_bResizing stopping it from calling itself through OnSize.
 */
#include "controls/CKeyListCtrl.h"

#include "platform/mfc/CHeaderCtrl.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/keyboard.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CKeyListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CKeyListCtrl, CListCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_KEYDOWN()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

constexpr int kPageStep = 5;

// The character a key adds to the search text; 0 for a key that adds none.
char16_t SearchCharacter(UINT key)
{
    // The virtual-key codes of letters and digits are their capital ASCII characters, so the
    // search text is in capitals; the list's search ignores case.
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return static_cast<char16_t>(key);
    if (key == VK_SPACE) return u' ';
    // Only a key that types the character without Shift counts.
    for (char16_t c : {u'.', u'_', u'$', u'-'})
        if (static_cast<int>(key) == static_cast<int>(::VkKeyScan(c))) return c;
    return 0;
}

// The high bit of the key state means down, which makes the signed value negative.
bool ShiftDown() { return ::GetKeyState(VK_SHIFT) < 0; }

} // namespace

void CKeyListCtrl::Notify(UINT message)
{
    if (m_pNotifyWnd && m_pNotifyWnd->m_hWnd) m_pNotifyWnd->PostMessage(message, 0, 0);
}

int CKeyListCtrl::FirstSelected() const { return GetNextItem(-1, LVNI_SELECTED); }

void CKeyListCtrl::SetRowState(int row, UINT state, UINT mask) { SetItemState(row, state, mask); }

void CKeyListCtrl::SelectOnly(int row)
{
    // Row -1 stands for every row, so this clears the whole selection in one call.
    SetRowState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetRowState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(row, FALSE);
    m_nAnchor = row;
}

LRESULT CKeyListCtrl::SearchByKey(UINT virtualKey)
{
    const char16_t typed = SearchCharacter(virtualKey);
    // With no search text, Backspace is not taken here and is left to the list's own handling.
    const bool erase = virtualKey == VK_BACK && !m_strSearch.IsEmpty();
    if (typed || erase) {
        if (typed) m_strSearch += CString(typed);
        else m_strSearch.Delete(m_strSearch.GetLength() - 1, 1);
        const int current = FirstSelected();
        LVFINDINFO find{};
        find.flags = LVFI_STRING | LVFI_PARTIAL;
        find.psz = m_strSearch.GetString();
        // Searches from the top each time. With rows "Alpha" and "Beta", B selects "Beta"; a
        // following X finds no "BX", so the text goes back to "B" and the selection stays.
        const int found = FindItem(&find, -1);
        if (found < 0) {
            // The text stays the longest beginning that some row has.
            if (!m_strSearch.IsEmpty()) m_strSearch.Delete(m_strSearch.GetLength() - 1, 1);
        } else if (found != current) {
            if (current >= 0) SetRowState(current, 0, LVIS_SELECTED | LVIS_FOCUSED);
            SetRowState(found, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            EnsureVisible(found, FALSE);
            m_nAnchor = found;
            Notify(UM_KEYLIST_SELECTION_CHANGED);
        }
        // Taken even when no row matched or the row was already selected, so the list's own search
        // does not see the character as well.
        return 1;
    }
    if (!(ShiftDown() ? ExtendSelection(virtualKey) : Navigate(virtualKey))) return 0;
    Notify(UM_KEYLIST_SELECTION_CHANGED);
    return 1;
}

// Moves from the first selected row to a single new one, stopping at either end. In a list of 12,
// Page Down from row 8 would reach 13 and is held to 11.
bool CKeyListCtrl::Navigate(UINT virtualKey)
{
    const int count = GetItemCount();
    const int first = FirstSelected();
    int row;
    switch (virtualKey) {
    case VK_PRIOR: row = first < 0 ? 0 : std::max(0, first - kPageStep); break;
    case VK_NEXT:
        if (first < 0) row = 0;
        else row = first + kPageStep < count - 1 ? first + kPageStep : count - 1;
        break;
    case VK_HOME: row = 0; break;
    case VK_END: row = count < 2 ? 0 : count - 1; break;
    // With nothing selected Up starts at the top, as Down does.
    case VK_UP: row = std::max(0, first - 1); break;
    case VK_DOWN: row = first < 0 ? 0 : std::min(first + 1, count - 1); break;
    default: return false;
    }
    m_strSearch.Empty();
    // In an empty list row is 0, which does not exist; the key is then reported as not taken.
    if (count == 0) return false;
    SelectOnly(row);
    return true;
}

// Moves the focused row and leaves m_nAnchor where it is, so that reversing direction shrinks the
// selection.
bool CKeyListCtrl::ExtendSelection(UINT virtualKey)
{
    const int count = GetItemCount();
    int focused = GetNextItem(-1, LVNI_FOCUSED);
    if (focused < 0) focused = FirstSelected();
    constexpr UINT both = LVIS_SELECTED | LVIS_FOCUSED;
    auto stepUp = [&](int steps) {
        for (; steps > 0 && focused > 0; --steps) {
            // With the anchor at 3 and the focus at 5, going up deselects 5 and focuses 4. From
            // row 3 on, rows passed stay selected and the selection grows upward.
            if (focused > m_nAnchor) SetRowState(focused, 0, both);
            else SetRowState(focused, LVIS_SELECTED, both);
            --focused;
            SetRowState(focused, both, both);
        }
    };
    auto stepDown = [&](int steps) {
        for (; steps > 0 && focused < count - 1; --steps) {
            // With nothing focused or selected, focused is -1; it must not reach SetRowState,
            // where -1 would change all rows. The first step then lands on row 0.
            if (focused >= 0 && focused < m_nAnchor) SetRowState(focused, 0, both);
            else if (focused >= 0) SetRowState(focused, LVIS_SELECTED, both);
            ++focused;
            SetRowState(focused, both, both);
        }
    };
    switch (virtualKey) {
    case VK_UP: stepUp(1); break;
    case VK_PRIOR: stepUp(kPageStep); break;
    case VK_DOWN: stepDown(1); break;
    case VK_NEXT: stepDown(kPageStep); break;
    case VK_END:
        // End and Home only add rows. From row 2 of 6, End selects 3 to 5 and moves the focus to
        // 5; row 2 loses the focus but keeps its selection, since the mask names the focus alone.
        for (int row = focused + 1; row < count; ++row) SetRowState(row, LVIS_SELECTED, LVIS_SELECTED);
        if (count > 0) {
            if (focused >= 0) SetRowState(focused, 0, LVIS_FOCUSED);
            focused = count - 1;
            SetRowState(focused, both, both);
        }
        break;
    case VK_HOME:
        for (int row = 0; row < focused; ++row) SetRowState(row, LVIS_SELECTED, LVIS_SELECTED);
        if (count > 0) {
            if (focused >= 0) SetRowState(focused, 0, LVIS_FOCUSED);
            focused = 0;
            SetRowState(focused, both, both);
        }
        break;
    default: return false;
    }
    m_strSearch.Empty();
    if (count == 0) return false;
    if (focused >= 0) EnsureVisible(focused, FALSE);
    return true;
}

void CKeyListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    CListCtrl::OnLButtonDown(nFlags, point);
    // Posted for each press and release, whether or not the selection changed, so the receiver has
    // to read the current selection itself.
    Notify(UM_KEYLIST_SELECTION_CHANGED);
}

void CKeyListCtrl::OnLButtonUp(UINT nFlags, CPoint point)
{
    CListCtrl::OnLButtonUp(nFlags, point);
    Notify(UM_KEYLIST_SELECTION_CHANGED);
}

void CKeyListCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    CListCtrl::OnLButtonDblClk(nFlags, point);
    Notify(UM_LIST_DEFAULT_ACTION);
}

void CKeyListCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!SearchByKey(nChar)) CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Gives the last column what is left, less one pixel. At width 300 with columns of 100 and 150,
// the last becomes 150 + (300 - 250 - 1) = 199, for a total of 299. A list with fewer than two
// columns is left alone.
void CKeyListCtrl::FitLastColumn(int width)
{
    CHeaderCtrl* header = GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 0;
    if (columns < 2) return;
    int sum = 0;
    for (int i = 0; i < columns; ++i) sum += GetColumnWidth(i);
    // The total is already one pixel short of the width, so there is nothing to set or redraw.
    if (width == sum + 1) return;
    // Setting the width sizes the list again; the flag keeps that call out.
    m_bResizing = 1;
    SetRedraw(FALSE);
    // A negative width would ask the list to size the column itself.
    const int last = std::clamp(GetColumnWidth(columns - 1) + (width - sum - 1), 0, 0x7FFF);
    SetColumnWidth(columns - 1, last);
    SetRedraw(TRUE);
    m_bResizing = 0;
}

void CKeyListCtrl::OnSize(UINT nType, int cx, int cy)
{
    // A width of 0, as when the window is minimized, would squeeze the last column to nothing, so
    // it is passed over.
    if (cx > 0 && !m_bResizing && m_hWnd) FitLastColumn(cx);
    CListCtrl::OnSize(nType, cx, cy);
}
