// Customise mode of the cool toolbar: a click selects a button instead of
// pressing it, the right button offers the customisation popup, every step
// is offered to the notify window first, and the control's own customise
// dialog and OLE drags over the bar are answered.
#include "framework/toolbar/COXCoolToolBar.h"

#include "platform/mfc/CWnd.h"
#include "platform/win/commctrl/toolbar.h"

#include <algorithm>

namespace {

// The ids run without a gap from 32989 to 32994, and OnCustomizeMessage recognises popup commands
// by that range, so a new item must lie inside it or move its ends.
constexpr UINT kPopupDelete = 32989;
constexpr UINT kPopupAppearance = 32990;
constexpr UINT kPopupImageOnly = 32991;
constexpr UINT kPopupImageAndText = 32992;
constexpr UINT kPopupSeparatorBefore = 32993;
constexpr UINT kPopupSeparatorAfter = 32994;

bool IsSeparator(const TBBUTTON& b) { return (b.fsStyle & TBSTYLE_SEP) != 0; }

// String resource ids are 16 bits wide, so 0 and anything above 0xFFFF, such as a negative id cast
// to UINT, give the same empty string as a missing resource.
CString CommandString(UINT nID)
{
    CString s;
    if (nID == 0 || nID > 0xFFFF || !s.LoadString(nID)) return CString();
    return s;
}

} // namespace

BOOL COXCoolToolBar::IsCustomizable(BOOL bAdvanced) const
{
    if (bAdvanced) return m_bAdvancedCustomizable;
    return m_hWnd && (GetStyle() & CCS_ADJUSTABLE) != 0;
}

COXSHBDropSource* COXCoolToolBar::GetDropSource()
{
    m_dropSource.SetOwner(this);
    return &m_dropSource;
}

COXSHBDropTarget* COXCoolToolBar::GetDropTarget() { return &m_dropTarget; }

// A null pIDs takes advanced customising away, while a valid pointer with a count of 0 turns it on
// with an empty list, because the flag follows the pointer and not the count. CCS_ADJUSTABLE goes
// either way, so the two kinds are not left on together.
void COXCoolToolBar::SetCustomizableButtons(const int* pIDs, int nCount)
{
    m_arrCustomizableIDs.clear();
    if (pIDs && nCount > 0) m_arrCustomizableIDs.assign(pIDs, pIDs + nCount);
    m_bHaveCustomizableIDs = pIDs != nullptr;
    if (m_hWnd) ModifyStyle(CCS_ADJUSTABLE, 0);
    m_bAdvancedCustomizable = m_bHaveCustomizableIDs;
}

void COXCoolToolBar::SetAdvancedCustomizable(BOOL bAdvanced)
{
    if (m_hWnd) ModifyStyle(CCS_ADJUSTABLE, 0);
    // Just the lowest bit counts: 1 and 3 turn it on, 2 turns it off. Without an id list it stays
    // FALSE.
    m_bAdvancedCustomizable = m_bHaveCustomizableIDs ? (bAdvanced & 1) : FALSE;
}

int COXCoolToolBar::FindCustomizableButton(int nID) const
{
    auto it = std::find(m_arrCustomizableIDs.begin(), m_arrCustomizableIDs.end(), nID);
    return it == m_arrCustomizableIDs.end() ? -1 : static_cast<int>(it - m_arrCustomizableIDs.begin());
}

void COXCoolToolBar::SetCustomizeMode(BOOL bCustomize, HWND hWndNotify)
{
    if (bCustomize) {
        if (!IsCustomizable(TRUE)) {
            if (m_hWnd) ModifyStyle(CCS_ADJUSTABLE, 0);
            m_bAdvancedCustomizable = m_bHaveCustomizableIDs;
        }
    } else {
        // The owner hears once that nothing is selected any more.
        const int old = m_nCustomizedButton;
        // Cleared before the redraw and the notification, so both find -1. During that call
        // m_hWndNotify and m_bCustomizeMode still hold their old values.
        m_nCustomizedButton = -1;
        RedrawButton(old);
        SendCustomizeNotify(ID_OXCUSTTB_SELCHANGED);
    }
    m_hWndNotify = hWndNotify;
    m_bCustomizeMode = bCustomize;
    for (auto& [index, d] : m_mapCustomButtons)
        if (d.m_pCBTemplate) d.m_pCBTemplate->SetButtonCustomizeMode(bCustomize);
}

// Answers the index at the point or -1, and tells through pOnButton whether it is a real hit. With
// 5 buttons a control answer of 3 gives 3 and TRUE, -3 gives 3 and FALSE, and -9 gives -1 and
// FALSE.
int COXCoolToolBar::CustomizeHitTest(CPoint point, BOOL* pOnButton) const
{
    POINT pt{point.x, point.y};
    const int hit = static_cast<int>(SendMessage(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&pt)));
    const int count = GetCount();
    *pOnButton = hit >= 0 && hit < count;
    if (*pOnButton) return hit;
    // A separator (a custom button's placeholder among them) or the point
    // nearest to a button: the control answers minus its index.
    const int designated = -hit;
    return designated >= 0 && designated < count ? designated : -1;
}

// A near miss or a plain separator clears the selection. For a control answer of -3, index 3 is
// selected if it is a custom button, and nothing is selected otherwise.
void COXCoolToolBar::SelectForCustomize(CPoint point)
{
    BOOL onButton = FALSE;
    const int index = CustomizeHitTest(point, &onButton);
    if (onButton || (index >= 0 && IsCustomButton(index))) SetCustomizedButton(index);
    else SetCustomizedButton(-1);
}

// TRUE means that result holds the answer, FALSE leaves the message to the caller. Drag messages
// and popup commands are taken before the mode is looked at, so they are answered outside
// customise mode too.
BOOL COXCoolToolBar::OnCustomizeMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case UM_SHB_DRAGENTER: result = OnDragEnter(wParam, lParam); return TRUE;
    case UM_SHB_DRAGOVER: result = OnDragOver(wParam, lParam); return TRUE;
    case UM_SHB_DRAGLEAVE: result = OnDragLeave(wParam, lParam); return TRUE;
    case UM_SHB_DROP: result = OnDrop(wParam, lParam); return TRUE;
    case WM_COMMAND:
        // A menu command has lParam 0, while a control's notification carries its window handle
        // there, so a child control with an id in this range is not mistaken for the popup.
        if (lParam == 0 && LOWORD(wParam) >= kPopupDelete && LOWORD(wParam) <= kPopupSeparatorAfter) {
            OnCustomizeCommand(LOWORD(wParam));
            result = 0;
            return TRUE;
        }
        return FALSE;
    default: break;
    }
    if (!m_bCustomizeMode || !IsCustomizable(TRUE)) return FALSE;

    // The casts keep the sign: with the mouse captured a point can lie left of or above the bar,
    // and 0xFFFB must be read as -5, not 65531.
    const CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    result = 0;
    switch (message) {
    case WM_LBUTTONDOWN: {
        BOOL onButton = FALSE;
        const int index = CustomizeHitTest(point, &onButton);
        SelectForCustomize(point);
        // The control still sees the press, and may press the button and take the mouse.
        // WM_LBUTTONUP is swallowed below, so both are undone here. The window is tested first
        // because handlers run by the press may have destroyed it.
        result = CToolBar::WindowProc(message, wParam, lParam);
        if (onButton && ::IsWindow(m_hWnd)) {
            const UINT id = GetItemID(index);
            const auto state = static_cast<BYTE>(SendMessage(TB_GETSTATE, id));
            // Just the pressed bit goes and the other states survive: 0x06, enabled and pressed,
            // becomes 0x04.
            if (state & TBSTATE_PRESSED)
                SendMessage(TB_SETSTATE, id, MAKELONG(static_cast<BYTE>(state & ~TBSTATE_PRESSED), 0));
            // The release is not passed on, so the press must not keep the mouse.
            if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        }
        return TRUE;
    }
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        SelectForCustomize(point);
        return TRUE;
    case WM_RBUTTONUP:
        if (m_nCustomizedButton == -1) return FALSE;
        {
            CPoint screen = point;
            ClientToScreen(&screen);
            BuildContextMenu(m_nCustomizedButton, screen.x, screen.y);
        }
        return TRUE;
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
        return TRUE;
    default: return FALSE;
    }
}

// Shows the popup at screen coordinates for an existing button. TrackPopupMenu runs without
// TPM_RETURNCMD, so the choice arrives as WM_COMMAND, and OnCustomizeCommand applies it to
// m_nCustomizedButton, not to nIndex; the two must agree.
BOOL COXCoolToolBar::BuildContextMenu(int nIndex, int x, int y)
{
    const CString text = GetButtonText(nIndex);
    TBBUTTON button;
    GetControlButton(nIndex, &button);
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return FALSE;
    ::AppendMenu(menu, MF_STRING, kPopupDelete, u"Delete");
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(menu, MF_STRING, kPopupAppearance, u"Button Appearance...");
    const BOOL custom = IsCustomButton(nIndex);
    if (!IsSeparator(button) && !custom) {
        ::AppendMenu(menu, MF_STRING | (text.IsEmpty() ? MF_CHECKED : MF_UNCHECKED), kPopupImageOnly, u"Image Only");
        // Text with image 4 checks this item, no text checks the one above, and text with iBitmap
        // -1 checks neither, as there is no image to speak of.
        const BOOL withText = !text.IsEmpty() && button.iBitmap != -1;
        ::AppendMenu(menu, MF_STRING | (withText ? MF_CHECKED : MF_UNCHECKED), kPopupImageAndText,
                     u"Image and Text");
    }
    // A separator next to a plain separator would be a second one; a custom
    // button's placeholder does not count as a separator here.
    auto plainSeparator = [this](int index) {
        TBBUTTON b;
        return GetControlButton(index, &b) && IsSeparator(b) && !IsCustomButton(index);
    };
    // The ends of the bar have nothing to separate: with 5 buttons, index 0 greys the item before
    // and index 4 the item after.
    const BOOL greyBefore = nIndex == 0 || plainSeparator(nIndex - 1);
    const BOOL greyAfter = nIndex >= GetCount() - 1 || plainSeparator(nIndex + 1);
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(menu, MF_STRING | (greyBefore ? MF_GRAYED : MF_ENABLED), kPopupSeparatorBefore,
                 u"Put Separator Before");
    ::AppendMenu(menu, MF_STRING | (greyAfter ? MF_GRAYED : MF_ENABLED), kPopupSeparatorAfter,
                 u"Put Separator After");
    ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, x, y, 0, m_hWnd, nullptr);
    ::DestroyMenu(menu);
    return TRUE;
}

void COXCoolToolBar::OnCustomizeCommand(UINT nID)
{
    // The owner may take any step over.
    if (SendCustomizeNotify(nID)) return;
    // Read after the notification, since the owner may have changed the selection or removed
    // buttons while handling it.
    const int index = m_nCustomizedButton;
    if (index < 0 || index >= GetCount()) return;
    switch (nID) {
    case kPopupDelete: SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(index)); break;
    case kPopupAppearance: break;
    case kPopupImageOnly: {
        const CString text = GetButtonText(index);
        if (text.IsEmpty()) break;
        // Kept by command id, so that Image and Text can bring the label back and SaveState can
        // write it for a button that shows none.
        m_mapRememberedText[GetItemID(index)] = text;
        SetButtonText(index, u"");
        RedrawToolBar(TRUE, TRUE);
        break;
    }
    case kPopupImageAndText: {
        if (!GetButtonText(index).IsEmpty()) break;
        const UINT id = GetItemID(index);
        CString text = GetRememberedText(id);
        // The fallback is the command's resource string: "Opens a file", a line feed and "Open"
        // give "Open", and a string without a line feed is used whole.
        if (text.IsEmpty()) {
            text = CommandString(id);
            const int lf = text.Find(u'\n');
            if (lf >= 0) text = text.Mid(lf + 1);
        }
        if (text.IsEmpty()) break;
        SetButtonText(index, text);
        RedrawToolBar(TRUE, TRUE);
        break;
    }
    case kPopupSeparatorBefore:
    case kPopupSeparatorAfter: {
        TBBUTTON separator{};
        separator.iBitmap = -1;
        separator.fsStyle = TBSTYLE_SEP;
        separator.iString = -1;
        // With button 2 selected, before inserts at 2 and pushes the button to 3, while after
        // inserts at 3.
        const int at = nID == kPopupSeparatorBefore ? index : index + 1;
        SendMessage(TB_INSERTBUTTONA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&separator));
        break;
    }
    default: break;
    }
}

BOOL COXCoolToolBar::OnCustomizeNotify(NMHDR* pNMHDR, LRESULT* pResult)
{
    switch (pNMHDR->code) {
    case TBN_BEGINDRAG:
    case TBN_ENDDRAG: *pResult = 0; return TRUE;
    case TBN_QUERYINSERT:
    case TBN_QUERYDELETE: *pResult = TRUE; return TRUE;
    case TBN_TOOLBARCHANGE:
        // Texts follow the buttons after the control's own customisation.
        SetButtonTextType(m_nTextType);
        *pResult = 0;
        return TRUE;
    case TBN_GETBUTTONINFOW: {
        auto* info = reinterpret_cast<NMTOOLBARW*>(pNMHDR);
        // The control asks for items 0, 1, 2 and so on until it gets FALSE, so a list of three ids
        // answers items 0 to 2 and ends the dialog's list at 3.
        const int item = info->iItem;
        if (item < 0 || item >= static_cast<int>(m_arrCustomizableIDs.size())) {
            *pResult = FALSE;
            return TRUE;
        }
        const int id = m_arrCustomizableIDs[static_cast<size_t>(item)];
        info->tbButton = TBBUTTON{};
        // The image index is the place in the id list, so the list has to run in the order of the
        // images.
        info->tbButton.iBitmap = item;
        info->tbButton.idCommand = id;
        info->tbButton.fsState = TBSTATE_ENABLED;
        info->tbButton.iString = -1;
        if (info->pszText && info->cchText > 0) {
            const CString resource = CommandString(static_cast<UINT>(id));
            const int lf = resource.Find(u'\n');
            const CString text = lf >= 0 ? resource.Mid(lf + 1) : CString(u"???");
            // One place is kept for the terminator: a buffer of 10 takes 9 characters and the zero
            // goes to place 9.
            const int n = std::min(text.GetLength(), info->cchText - 1);
            std::copy_n(static_cast<LPCTSTR>(text), n, info->pszText);
            info->pszText[n] = 0;
        }
        *pResult = TRUE;
        return TRUE;
    }
    default: return FALSE;
    }
}

LRESULT COXCoolToolBar::OnDragEnter(WPARAM wParam, LPARAM lParam)
{
    if (!IsCustomizable(TRUE)) return 0;
    m_bDragging = TRUE;
    return OnDragOver(wParam, lParam);
}

// The answer 1 says that the bar handled the event, while DROPEFFECT_NONE refuses the drop at that
// position.
LRESULT COXCoolToolBar::OnDragOver(WPARAM, LPARAM lParam)
{
    if (!IsCustomizable(TRUE)) return 0;
    if (auto* event = reinterpret_cast<SHBDropTargetEvent*>(lParam)) event->nResult = DROPEFFECT_NONE;
    return 1;
}

LRESULT COXCoolToolBar::OnDragLeave(WPARAM, LPARAM)
{
    if (!IsCustomizable(TRUE)) return 0;
    TBINSERTMARK mark{-1, 0};
    SendMessage(TB_SETINSERTMARK, 0, reinterpret_cast<LPARAM>(&mark));
    m_bDragging = FALSE;
    return 1;
}

// Nothing is inserted, and DROPEFFECT_NONE tells the source so. The drag state must end here as
// well, because OLE sends no leave after a drop.
LRESULT COXCoolToolBar::OnDrop(WPARAM, LPARAM lParam)
{
    if (!IsCustomizable(TRUE)) return 0;
    if (auto* event = reinterpret_cast<SHBDropTargetEvent*>(lParam)) event->nResult = DROPEFFECT_NONE;
    m_bDragging = FALSE;
    return 1;
}
