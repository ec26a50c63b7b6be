/*
 * Looks at mouse presses, scrolling and header notifications before the list does, and turns them
 * into messages to the parent. Only a press on a row is kept from the base class; the rest goes on
 * to it.
 */
#include "controls/CItemListCtrl.h"

#include "platform/win/commctrl/commctrl.h"

IMPLEMENT_DYNAMIC(CItemListCtrl, CListCtrl)

namespace {

// The narrow form of the header's track start, which some headers send.
constexpr UINT kBeginTrackNarrow = static_cast<UINT>(-306);

} // namespace

LRESULT CItemListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND parent = ::GetParent(m_hWnd);
    switch (message) {
    case WM_LBUTTONDOWN: {
        LVHITTESTINFO hit{};
        hit.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const int row = HitTest(&hit);
        if (row >= 0 && (hit.flags & LVHT_ONITEM)) {
            // Returning here means the list itself selects nothing; the parent gets the click's
            // flags and position unchanged.
            if (parent) ::PostMessage(parent, UM_PROPLIST_SELECT_AT, wParam, lParam);
            return 0;
        }
        // Sent, not posted, so the parent has handled the end of the edit before the list acts on
        // the click.
        if (parent) ::SendMessage(parent, UM_PROPLIST_SELECT_AT, 0, -1);
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (parent) ::SendMessage(parent, UM_PROPLIST_SELECT_AT, 0, -1);
        break;
    case WM_NOTIFY: {
        // The header is a child of the list, so its notifications arrive here first.
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && (header->code == HDN_BEGINTRACK || header->code == kBeginTrackNarrow) && parent)
            ::PostMessage(parent, UM_PROPLIST_REDRAW_ITEM, 0, 0);
        break;
    }
    default: break;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
