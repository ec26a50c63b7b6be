/*
 * Runs a bar of stacked group headers in which one group at a time can be expanded, showing its
 * own child window or an icon list in the space below its header. Group records are kept by
 * handle, and the order field in each record, not the place in the map, decides its position. Most
 * changes pass through one checked copy routine, after which the layout step derives the header
 * rectangles and the child area that painting, hit-testing and dragging read. Code that changes
 * orders, heights or margins must therefore redo the layout before it shows the child window or
 * repaints. The parent window is told of most steps by WM_NOTIFY first, and for many of them a
 * nonzero answer cancels or replaces the bar's own action.
 */
#include "controlpack/shortcutbar/COXShortcutBar.h"

#include "controlpack/shortcutbar/COXSHBListCtrl.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/tooltips.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

IMPLEMENT_DYNCREATE(COXShortcutBar, CWnd)

namespace {

// RDW_UPDATENOW paints before RedrawWindow returns. The slide in ExpandGroup depends on it,
// because its frames follow each other in one loop without going back to the message queue.
constexpr UINT kRedraw = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
// Field bits of a group record lie in bits 16 to 23. Insert, set and compare refuse a mask with a
// bit outside them, as does a read that asks for chosen fields.
constexpr DWORD kGroupMaskAll = 0x00FF0000;

int Clamp255(int v) { return std::clamp(v, 0, 255); }

// Counts characters without the terminator and takes null as length 0, so the title setters can be
// given null.
size_t TitleLength(LPCTSTR text) { return text ? std::char_traits<TCHAR>::length(text) : 0; }

} // namespace

// Moves each channel by delta and stops at 0 or 255 instead of wrapping. RGB(192, 192, 192) with
// +64 gives 255 per channel, and with -128 it gives 64; DrawHeader takes its light and dark edges
// this way.
COLORREF SHBShiftColor(COLORREF clr, int delta)
{
    return RGB(Clamp255(GetRValue(clr) + delta), Clamp255(GetGValue(clr) + delta), Clamp255(GetBValue(clr) + delta));
}

// Mirrors each channel around the middle of its range, so inverting twice gives the first colour
// back.
COLORREF SHBInvertColor(COLORREF clr) { return RGB(255 - GetRValue(clr), 255 - GetGValue(clr), 255 - GetBValue(clr)); }

// Compares the mean channel difference with 64. The division drops the remainder, so a total
// difference of 194 still counts as close (194 / 3 = 64) and 195 does not.
BOOL SHBColorsClose(COLORREF a, COLORREF b)
{
    const int d = std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
                  std::abs(GetBValue(a) - GetBValue(b));
    return d / 3 <= 64;
}

// Makes the font for headers whose group sets none. A negative height asks for a character height
// of 11 units, and the 14 copied characters are the 13 of the face name plus the terminator.
COXShortcutBar::COXShortcutBar()
{
    LOGFONT lf{};
    lf.lfHeight = -11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    std::char_traits<TCHAR>::copy(lf.lfFaceName, u"MS Sans Serif", 14);
    if (!m_font.CreateFontIndirect(&lf)) AfxThrowMemoryException();
}

COXShortcutBar::~COXShortcutBar() { Finish(); }

// While the window lives, groups go through DeleteGroup, so the parent and the group windows are
// told. The loops after it free what remains, such as groups whose removal the parent refused.
// Descriptors belong to m_descriptors and not to the group records, so they are freed once here.
// The containers are emptied as they are freed, so a later call finds nothing to free twice.
void COXShortcutBar::Finish()
{
    if (::IsWindow(m_hWnd)) DeleteAllGroups();
    for (SHB_DESCRIPTOR* d : m_descriptors) delete d;
    m_descriptors.clear();
    for (auto& [h, info] : m_groups) FreeGroupRecord(info);
    m_groups.clear();
    for (auto& [h, list] : m_lists) delete list;
    m_lists.clear();
    m_headerRects.clear();
    delete m_pDragImage;
    m_pDragImage = nullptr;
    if (::IsWindow(m_hWnd)) DestroyWindow();
}

// --- Creation

BOOL COXShortcutBar::Create(CWnd* pParentWnd, const RECT& rect, DWORD dwStyle, UINT nID, DWORD dwBarStyle,
                            DWORD dwExStyle)
{
    // Unknown style bits are refused before any window exists, so this failure leaves nothing to
    // undo.
    if (dwBarStyle & ~SHB_STYLE_ALL) return FALSE;
    WNDCLASS wc{};
    HINSTANCE instance = AfxGetResourceHandle();
    // The window class is registered once per module; later bars find it and skip this block.
    if (!::GetClassInfo(instance, u"OXShortcutBar", &wc)) {
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = instance;
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = u"OXShortcutBar";
        if (!::RegisterClass(&wc)) return FALSE;
    }
    // CreateEx reaches PreSubclassWindow while the window is being made. The flag makes that
    // method leave early, so that it neither replaces the style nor makes the edit control before
    // the steps below do.
    m_bCreating = TRUE;
    const BOOL made = CreateEx(dwExStyle, u"OXShortcutBar", u"", dwStyle | WS_CHILD, rect, pParentWnd, nID);
    m_bCreating = FALSE;
    if (!made) return FALSE;
    if (!SetBarStyle(dwBarStyle)) return FALSE;
    // Tips and the drop target are set up only after the edit control exists. If it can't be made,
    // the bar is still returned as created, without them.
    if (CreateEditControl()) {
        EnableToolTips(TRUE);
        if (COleDropTarget* target = GetDropTarget()) target->Register(this);
    }
    return TRUE;
}

// Serves windows that are attached to this object rather than made by Create, such as a dialog
// control. No style is passed in that case, so the bar starts with SHB_STYLE_SUBCLASSED and does
// the set-up that Create would otherwise do.
void COXShortcutBar::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    if (m_bCreating) return;
    m_dwBarStyle = SHB_STYLE_SUBCLASSED;
    if (CreateEditControl()) {
        EnableToolTips(TRUE);
        if (COleDropTarget* target = GetDropTarget()) target->Register(this);
    }
}

BOOL COXShortcutBar::CreateEditControl() { return m_edit.CreateHidden(this); }

// Makes the window for a list object that is already stored in m_lists, for a group that already
// has a record; both must be in place before the call. An existing window of the list is destroyed
// first, so the call can also remake it. On failure the list object stays in the map, and the
// caller has to remove it.
BOOL COXShortcutBar::CreateGroupListCtrl(HSHBGROUP hGroup)
{
    if (!Lookup(hGroup)) return FALSE;
    auto it = m_lists.find(hGroup);
    if (it == m_lists.end() || !::IsWindow(m_hWnd)) return FALSE;
    COXSHBListCtrl* list = it->second;
    if (::IsWindow(list->m_hWnd)) list->DestroyWindow();
    list->m_bCreating = TRUE;
    // The list starts empty in size and without WS_VISIBLE. ShowChildWindow gives it its place and
    // shows it when its group is expanded.
    const BOOL made = list->Create(WS_CHILD | LVS_SINGLESEL | LVS_SHAREIMAGELISTS | LVS_NOSCROLL, CRect(0, 0, 0, 0),
                                   this, static_cast<UINT>(hGroup));
    list->m_bCreating = FALSE;
    if (!made || !list->CreateEditControl()) return FALSE;
    list->EnableToolTips(TRUE);
    if (COleDropTarget* target = list->GetDropTarget()) target->Register(list);
    // Tells the list which group it serves. It comes last, when the window, its edit control and
    // its drop target are ready.
    list->SendMessage(SHB_MSG_ATTACH_GROUP, 0, static_cast<LPARAM>(hGroup));
    return TRUE;
}

// Lets the parent supply its own drop target. Both a nonzero answer and a pointer in lParam are
// needed; otherwise the bar's own member is used. The bar does not delete a supplied target.
COleDropTarget* COXShortcutBar::GetDropTarget()
{
    NMSHORTCUTBAR nm{};
    nm.hdr.code = SHB_NOTIFY_GET_DROP_TARGET;
    nm.nItem = -1;
    if (SendNotify(&nm) && nm.lParam) return reinterpret_cast<COleDropTarget*>(nm.lParam);
    return &m_dropTarget;
}

// Fills in the sender fields itself and passes the record to the parent. Without a window or a
// parent it returns 0, which callers read as no objection, so a bar without a parent carries on
// with its default behaviour.
LRESULT COXShortcutBar::SendNotify(NMSHORTCUTBAR* pNotify)
{
    if (!::IsWindow(m_hWnd)) return 0;
    pNotify->hdr.hwndFrom = m_hWnd;
    pNotify->hdr.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(m_hWnd));
    HWND parent = ::GetParent(m_hWnd);
    if (!parent) return 0;
    return ::SendMessage(parent, WM_NOTIFY, pNotify->hdr.idFrom, reinterpret_cast<LPARAM>(pNotify));
}

namespace {
// Sends a notification about a group or the whole bar; item -1 says that no list item is meant.
// The record is local and only the result comes back, so a parent can return data only through
// what lParam points to.
LRESULT BarNotify(COXShortcutBar* bar, UINT code, HSHBGROUP group, LPARAM lParam)
{
    NMSHORTCUTBAR nm{};
    nm.hdr.code = code;
    nm.hGroup = group;
    nm.nItem = -1;
    nm.lParam = lParam;
    return bar->SendNotify(&nm);
}
} // namespace

// --- Group records

SHB_GROUPINFO* COXShortcutBar::Lookup(HSHBGROUP hGroup) const
{
    auto it = m_groups.find(hGroup);
    return it == m_groups.end() ? nullptr : it->second;
}

// Frees the text only if the record owns it, since records built by the setters point to the
// caller's string. The descriptor is left alone because m_descriptors owns it.
void COXShortcutBar::FreeGroupRecord(SHB_GROUPINFO* pInfo)
{
    if (!pInfo) return;
    if (pInfo->bOwnsText) delete[] pInfo->pszText;
    delete pInfo;
}

// Accepts only a direct child of this bar. The WS_CHILD test is needed because GetParent returns
// the owner for an owned popup, which would otherwise pass the last test.
BOOL COXShortcutBar::IsChildWindowValid(HWND hwnd) const
{
    return ::IsWindow(hwnd) && (::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) && ::GetParent(hwnd) == m_hWnd;
}

// Checks a record for InsertGroup and changes nothing. Without an image list the count is -1, so
// any image field is refused. The order may be a present position or a code: -1 for first, -2 for
// last, -3 for sorted by title. With three groups 0 to 2 are accepted and 3 is not; appending is
// asked for with -2 or by leaving the order out.
BOOL COXShortcutBar::ValidateGroupInfo(const SHB_GROUPINFO* p) const
{
    if (!p || (p->nMask & ~kGroupMaskAll)) return FALSE;
    const int images = m_pImageList && m_pImageList->GetSafeHandle() ? m_pImageList->GetImageCount() : -1;
    if ((p->nMask & SHB_GI_IMAGE) && (images < 0 || p->nImage < 0 || p->nImage >= images)) return FALSE;
    if ((p->nMask & SHB_GI_EXPANDED_IMAGE) && (images < 0 || p->nImageExpanded < 0 || p->nImageExpanded >= images))
        return FALSE;
    const int count = GetGroupCount();
    if ((p->nMask & SHB_GI_ORDER) && !(p->nOrder >= -3 && p->nOrder < count)) return FALSE;
    if ((p->nMask & SHB_GI_VIEW) && (p->nView > 3 || p->nView < 0)) return FALSE;
    if ((p->nMask & SHB_GI_CHILD_WINDOW) && !IsChildWindowValid(p->hwndChild)) return FALSE;
    return TRUE;
}

// Merges: only the fields marked in the source are written and their bits are added, so values set
// earlier in the target survive.
void COXShortcutBar::CopyDescriptor(SHB_DESCRIPTOR* t, const SHB_DESCRIPTOR* s)
{
    const DWORD m = s->nMask;
    if (m & SHB_DM_LIST_BACK_COLOR) t->clrListBack = s->clrListBack;
    if (m & SHB_DM_LIST_TEXT_COLOR) t->clrListText = s->clrListText;
    if (m & SHB_DM_HEADER_BACK_COLOR) t->clrHeaderBack = s->clrHeaderBack;
    if (m & SHB_DM_HEADER_TEXT_COLOR) t->clrHeaderText = s->clrHeaderText;
    if (m & SHB_DM_HEADER_TEXT_FORMAT) t->nHeaderTextFormat = s->nHeaderTextFormat;
    if (m & SHB_DM_LIST_FONT) t->lfList = s->lfList;
    if (m & SHB_DM_HEADER_FONT) t->lfHeader = s->lfHeader;
    if (m & SHB_DM_HEADER_HEIGHT) t->nHeaderHeight = s->nHeaderHeight;
    t->nMask |= m;
}

// Copies marked fields in three ways. Clear fills a fresh record for InsertGroup, Merge changes a
// stored record, and Read copies a stored record out to a caller. It returns at the first bad
// value with the earlier fields already copied, so a caller that can't accept half a change must
// check beforehand, as SetGroupInfo does.
BOOL COXShortcutBar::CopyGroupInfo(SHB_GROUPINFO* t, const SHB_GROUPINFO* s, CopyMode mode)
{
    // When reading, the receiver's mask says which fields are wanted; when writing, the source's
    // mask says which are given.
    const DWORD mask = mode == CopyMode::Read ? t->nMask : s->nMask;
    if (mode == CopyMode::Clear) {
        if (t->bOwnsText) delete[] t->pszText;
        *t = SHB_GROUPINFO{};
        t->nImage = t->nImageExpanded = -1;
    }
    const int images = m_pImageList && m_pImageList->GetSafeHandle() ? m_pImageList->GetImageCount() : 0;
    const int count = GetGroupCount();
    if (mask & SHB_GI_TEXT) {
        if (t->bOwnsText) delete[] t->pszText;
        t->pszText = nullptr;
        t->nTextMax = 0;
        t->bOwnsText = FALSE;
        // The text is stored by count and without a terminator, so it must be read together with
        // nTextMax. Empty text leaves a null pointer but still sets the mask bit below. In Read
        // mode the new array goes to the caller, who then owns it.
        if (s->pszText && s->nTextMax > 0) {
            t->pszText = new TCHAR[static_cast<size_t>(s->nTextMax)];
            std::memcpy(t->pszText, s->pszText, sizeof(TCHAR) * static_cast<size_t>(s->nTextMax));
            t->nTextMax = s->nTextMax;
            t->bOwnsText = TRUE;
        }
        t->nMask |= SHB_GI_TEXT;
    }
    // A negative index removes the image and clears its bit, while an index past the end of the
    // image list fails. Without an image list the count is 0, so only removal succeeds.
    auto image = [&](int value, int& field, DWORD bit) -> bool {
        if (value >= 0) {
            if (value >= images) return false;
            field = value;
            t->nMask |= bit;
        } else {
            field = -1;
            t->nMask &= ~bit;
        }
        return true;
    };
    if ((mask & SHB_GI_IMAGE) && !image(s->nImage, t->nImage, SHB_GI_IMAGE)) return FALSE;
    if ((mask & SHB_GI_EXPANDED_IMAGE) && !image(s->nImageExpanded, t->nImageExpanded, SHB_GI_EXPANDED_IMAGE))
        return FALSE;
    if (mask & SHB_GI_DATA) {
        t->lParam = s->lParam;
        t->nMask |= SHB_GI_DATA;
    }
    if (mask & SHB_GI_ORDER) {
        if (mode == CopyMode::Merge) {
            if (s->nOrder < 0 || s->nOrder >= count) return FALSE;
            // A move exchanges two positions and doesn't shift the groups between them: with A, B,
            // C at 0, 1, 2, moving C to 0 gives C, B, A. The exchange keeps the orders unique and
            // without gaps, which the loops over positions rely on.
            if (s->nOrder != t->nOrder) {
                for (auto& [h, other] : m_groups)
                    if (other != t && other->nOrder == s->nOrder) {
                        other->nOrder = t->nOrder;
                        break;
                    }
                t->nOrder = s->nOrder;
            }
        } else {
            // The codes -3 to -1 are taken over unchanged here; InsertGroup replaces them with a
            // real position before the record is stored.
            if (s->nOrder < -3 || s->nOrder >= std::max(count, 1) + (mode == CopyMode::Clear ? 1 : 0)) return FALSE;
            t->nOrder = s->nOrder;
        }
        t->nMask |= SHB_GI_ORDER;
    }
    if (mask & SHB_GI_VIEW) {
        if (s->nView < 0 || s->nView > 3) return FALSE;
        t->nView = s->nView;
        t->nMask |= SHB_GI_VIEW;
    }
    if (mask & SHB_GI_CHILD_WINDOW) {
        // A null handle removes the child window from the group. SetGroupInfo then makes sure that
        // the group has an icon list instead.
        if (s->hwndChild) {
            if (!IsChildWindowValid(s->hwndChild)) return FALSE;
            t->hwndChild = s->hwndChild;
            t->nMask |= SHB_GI_CHILD_WINDOW;
        } else {
            t->hwndChild = nullptr;
            t->nMask &= ~SHB_GI_CHILD_WINDOW;
        }
    }
    if (mask & SHB_GI_DESCRIPTOR) {
        if (s->pDescriptor) {
            if (mode == CopyMode::Read) {
                // Reading fills the caller's own record.
                if (t->pDescriptor) *t->pDescriptor = *s->pDescriptor;
            } else {
                // A stored group gets a descriptor of its own, registered in m_descriptors for
                // freeing, and the source is merged into it. The caller's descriptor is never
                // kept.
                if (!t->pDescriptor) {
                    t->pDescriptor = new SHB_DESCRIPTOR{};
                    m_descriptors.insert(t->pDescriptor);
                }
                CopyDescriptor(t->pDescriptor, s->pDescriptor);
            }
            t->nMask |= SHB_GI_DESCRIPTOR;
        } else {
            // Only the link is dropped. The descriptor object stays in m_descriptors until Finish
            // frees it.
            if (mode != CopyMode::Read) t->pDescriptor = nullptr;
            t->nMask &= ~SHB_GI_DESCRIPTOR;
        }
    }
    return TRUE;
}

// --- Groups

HSHBGROUP COXShortcutBar::InsertGroup(const SHB_GROUPINFO* pInfo)
{
    // The parent is asked first, then the record is checked and copied, the position is settled,
    // and only then is the group stored and given a window. Every failure returns 0, which is
    // never a valid group handle.
    if (!pInfo) return 0;
    if (BarNotify(this, SHB_NOTIFY_INSERT_GROUP, 0, reinterpret_cast<LPARAM>(pInfo))) return 0;
    if (!ValidateGroupInfo(pInfo)) return 0;
    const HSHBGROUP handle = NewGroupHandle();
    if (!handle) return 0;
    auto* stored = new SHB_GROUPINFO{};
    if (!CopyGroupInfo(stored, pInfo, CopyMode::Clear)) {
        FreeGroupRecord(stored);
        return 0;
    }
    const int count = GetGroupCount();
    // A record without an order is appended, just as with -2.
    const int asked = (pInfo->nMask & SHB_GI_ORDER) ? pInfo->nOrder : -2;
    bool sort = false;
    if (asked == -2 || asked == -3) {
        stored->nOrder = count;
        sort = asked == -3;
    } else {
        // Makes room by moving the later groups down one place. Inserting at 1 among orders 0, 1,
        // 2 turns 1 and 2 into 2 and 3, and the new group takes 1.
        const int at = asked == -1 ? 0 : asked;
        for (auto& [h, other] : m_groups)
            if (other->nOrder >= at) ++other->nOrder;
        stored->nOrder = at;
    }
    stored->nMask |= SHB_GI_ORDER;
    // The record must be in the map before the window steps, because CreateGroupListCtrl looks the
    // group up. Sorting also needs it there, as it finds the groups by order.
    m_groups[handle] = stored;
    if (sort) SortGroups();
    if (stored->nMask & SHB_GI_CHILD_WINDOW) {
        ::SendMessage(stored->hwndChild, SHB_MSG_ATTACH_GROUP, 0, static_cast<LPARAM>(handle));
    } else {
        auto* list = new COXSHBListCtrl;
        // The list is stored before its window is made, because CreateGroupListCtrl takes it from
        // this map.
        m_lists[handle] = list;
        if (!CreateGroupListCtrl(handle)) {
            DeleteGroup(handle);
            return 0;
        }
    }
    // Only the rectangles are brought up to date. Expanding the new group and repainting are left
    // to the caller, as the add command in OnCommandId shows.
    CalculateLayout();
    return handle;
}

// A null title gives a group without the text bit. The cast does no harm to the caller's string,
// since the text is copied during the insert.
HSHBGROUP COXShortcutBar::AddGroup(LPCTSTR pszTitle)
{
    SHB_GROUPINFO info{};
    if (pszTitle) {
        info.nMask = SHB_GI_TEXT;
        info.pszText = const_cast<LPTSTR>(pszTitle);
        info.nTextMax = static_cast<int>(TitleLength(pszTitle));
    }
    return InsertGroup(&info);
}

// The parent may refuse, and then nothing changes. Otherwise the group's window is told while the
// record still exists, the record and the handles that refer to it are dropped, another group is
// expanded if needed, and the list object is deleted at the end.
BOOL COXShortcutBar::DeleteGroup(HSHBGROUP hGroup)
{
    if (BarNotify(this, SHB_NOTIFY_REMOVE_GROUP, hGroup, 0)) return FALSE;
    SHB_GROUPINFO* info = Lookup(hGroup);
    if (!info) return FALSE;
    // Kept aside because the record is freed before a successor is chosen by this position.
    const int order = info->nOrder;
    // Closes the gap so that the orders again run from 0 without holes.
    for (auto& [h, other] : m_groups)
        if (other->nOrder > order) --other->nOrder;
    // Hiding and notifying must come before the record is erased, because GetGroupWindow finds a
    // child window through the record.
    HideGroupWindow(hGroup);
    if (CWnd* window = GetGroupWindow(hGroup); window && ::IsWindow(window->m_hWnd))
        window->SendMessage(SHB_MSG_GROUP_REMOVED);
    FreeGroupRecord(info);
    m_groups.erase(hGroup);
    m_headerRects.erase(hGroup);
    // Clears members that still hold the handle, so that a drag, a hover or a menu command begun
    // earlier doesn't act on a group that is gone.
    if (hGroup == m_hDragGroup) m_hDragGroup = 0;
    if (hGroup == m_hDropTargetGroup) m_hDropTargetGroup = 0;
    if (hGroup == m_hHoverGroup) StopHoverTimer();
    if (hGroup == m_hPressedGroup) m_hPressedGroup = 0;
    if (hGroup == m_hContextGroup) m_hContextGroup = 0;
    if (hGroup == m_hExpandedGroup) {
        // Cleared first so that ExpandGroup sees no old group and runs no slide from a deleted
        // one. The group that moved up into the freed position is expanded; after deleting the
        // last position the choice falls to position 0. Deleting order 1 of 0, 1, 2 thus expands
        // the former 2.
        m_hExpandedGroup = 0;
        if (!m_groups.empty()) {
            HSHBGROUP next = FindGroupByOrder(order);
            if (!next) next = FindGroupByOrder(0);
            ExpandGroup(next);
        } else {
            CalculateLayout();
            if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, kRedraw);
        }
    } else {
        CalculateLayout();
        ShowChildWindow(m_hExpandedGroup);
        if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, kRedraw);
    }
    auto it = m_lists.find(hGroup);
    if (it != m_lists.end()) {
        COXSHBListCtrl* list = it->second;
        m_lists.erase(it);
        delete list;
    }
    return TRUE;
}

BOOL COXShortcutBar::DeleteAllGroups()
{
    // The handles are copied first because DeleteGroup erases from m_groups, which would break a
    // loop running over the map itself. A refusal does not stop the loop; it only turns the result
    // to FALSE.
    std::vector<HSHBGROUP> handles;
    for (auto& [h, info] : m_groups) handles.push_back(h);
    BOOL all = TRUE;
    for (HSHBGROUP h : handles)
        if (!DeleteGroup(h)) all = FALSE;
    return all;
}

// The common way in for the field setters. It checks the record, merges it, updates the layout
// where needed, settles which window the group uses and tells that window what changed. It doesn't
// repaint the header, so callers that change visible header fields redraw it themselves.
BOOL COXShortcutBar::SetGroupInfo(HSHBGROUP hGroup, const SHB_GROUPINFO* pInfo)
{
    SHB_GROUPINFO* info = Lookup(hGroup);
    if (!info || !pInfo || (pInfo->nMask & ~kGroupMaskAll)) return FALSE;
    // Every value is checked before any is applied, so a record with one
    // bad field changes nothing.
    const int images = m_pImageList && m_pImageList->GetSafeHandle() ? m_pImageList->GetImageCount() : 0;
    const DWORD m = pInfo->nMask;
    // Unlike in ValidateGroupInfo, a negative index passes, because here it means removing the
    // image.
    if ((m & SHB_GI_IMAGE) && pInfo->nImage >= images) return FALSE;
    if ((m & SHB_GI_EXPANDED_IMAGE) && pInfo->nImageExpanded >= images) return FALSE;
    if ((m & SHB_GI_ORDER) && (pInfo->nOrder < 0 || pInfo->nOrder >= GetGroupCount())) return FALSE;
    if ((m & SHB_GI_VIEW) && (pInfo->nView < 0 || pInfo->nView > 3)) return FALSE;
    if ((m & SHB_GI_CHILD_WINDOW) && pInfo->hwndChild && !IsChildWindowValid(pInfo->hwndChild)) return FALSE;
    if (!CopyGroupInfo(info, pInfo, CopyMode::Merge)) return FALSE;
    if (pInfo->nMask & SHB_GI_ORDER) CalculateLayout();
    if (pInfo->nMask & SHB_GI_DESCRIPTOR) CalculateLayout();
    if (pInfo->nMask & SHB_GI_CHILD_WINDOW) {
        if (pInfo->hwndChild) {
            ::SendMessage(pInfo->hwndChild, SHB_MSG_ATTACH_GROUP, 0, static_cast<LPARAM>(hGroup));
        } else if (!m_lists.count(hGroup)) {
            auto* list = new COXSHBListCtrl;
            m_lists[hGroup] = list;
            if (!CreateGroupListCtrl(hGroup)) {
                m_lists.erase(hGroup);
                delete list;
                return FALSE;
            }
        }
    }
    // The mask goes along in lParam, so the window can tell which fields were written.
    if (CWnd* window = GetGroupWindow(hGroup))
        window->SendMessage(SHB_MSG_GROUP_CHANGED, 0, static_cast<LPARAM>(pInfo->nMask));
    return TRUE;
}

// Copies the fields chosen by the caller's mask, or with bAll those that the group has. Text comes
// back as a new array that the caller must release with delete[], and it has no terminator. A
// descriptor is copied only if pDescriptor already points to a record of the caller's, so that
// pointer must be valid or null on entry.
BOOL COXShortcutBar::GetGroupInfo(HSHBGROUP hGroup, SHB_GROUPINFO* pInfo, BOOL bAll) const
{
    const SHB_GROUPINFO* info = Lookup(hGroup);
    if (!info || !pInfo || (!bAll && (pInfo->nMask & ~kGroupMaskAll))) return FALSE;
    if (bAll) pInfo->nMask = info->nMask;
    // The caller's old text pointer is forgotten, not freed. With ownership off, CopyGroupInfo
    // won't delete a buffer that it did not make.
    pInfo->pszText = nullptr;
    pInfo->bOwnsText = FALSE;
    return const_cast<COXShortcutBar*>(this)->CopyGroupInfo(pInfo, info, CopyMode::Read);
}

// Treats s as a pattern: each field it marks must be marked and equal in t, and other fields are
// ignored. Text is compared only over the pattern's length and with regard to case, so "Mail"
// matches a group named "Mailbox". Descriptors are compared by address, not by content.
BOOL COXShortcutBar::CompareGroupInfo(const SHB_GROUPINFO* s, const SHB_GROUPINFO* t) const
{
    if (!s || !t || (s->nMask & ~kGroupMaskAll) || (s->nMask & ~t->nMask)) return FALSE;
    if (s->nMask & SHB_GI_TEXT) {
        if (s->nTextMax < 0) return FALSE;
        if (t->nTextMax == 0 && s->nTextMax != 0) return FALSE;
        if (s->nTextMax > t->nTextMax) return FALSE;
        if (s->nTextMax > 0 && std::memcmp(s->pszText, t->pszText, sizeof(TCHAR) * static_cast<size_t>(s->nTextMax)))
            return FALSE;
    }
    if ((s->nMask & SHB_GI_IMAGE) && s->nImage != t->nImage) return FALSE;
    if ((s->nMask & SHB_GI_EXPANDED_IMAGE) && s->nImageExpanded != t->nImageExpanded) return FALSE;
    if ((s->nMask & SHB_GI_DATA) && s->lParam != t->lParam) return FALSE;
    if ((s->nMask & SHB_GI_ORDER) && s->nOrder != t->nOrder) return FALSE;
    if ((s->nMask & SHB_GI_VIEW) && s->nView != t->nView) return FALSE;
    if ((s->nMask & SHB_GI_DESCRIPTOR) && s->pDescriptor != t->pDescriptor) return FALSE;
    if ((s->nMask & SHB_GI_CHILD_WINDOW) && s->hwndChild != t->hwndChild) return FALSE;
    return TRUE;
}

HSHBGROUP COXShortcutBar::FindGroup(const SHB_GROUPINFO* pInfo) const
{
    // Position order, so that the first of several matches is the topmost.
    for (int order = 0; order < GetGroupCount(); ++order)
        for (const auto& [h, info] : m_groups)
            if (info->nOrder == order && CompareGroupInfo(pInfo, info)) return h;
    return 0;
}

HSHBGROUP COXShortcutBar::FindGroupByOrder(int nOrder) const
{
    for (const auto& [h, info] : m_groups)
        if (info->nOrder == nOrder) return h;
    return 0;
}

// A group whose data was never set is not found, even for 0, because the comparison requires the
// data bit in the group as well.
HSHBGROUP COXShortcutBar::FindGroupByData(LPARAM lParam) const
{
    SHB_GROUPINFO search{};
    search.nMask = SHB_GI_DATA;
    search.lParam = lParam;
    return FindGroup(&search);
}

// Needs equal length as well as equal characters, unlike the prefix match of CompareGroupInfo.
// Case counts. An empty title finds the topmost group with empty or no text.
HSHBGROUP COXShortcutBar::FindGroupByTitle(LPCTSTR pszTitle) const
{
    if (!pszTitle) return 0;
    const size_t length = TitleLength(pszTitle);
    for (int order = 0; order < GetGroupCount(); ++order)
        for (const auto& [h, info] : m_groups)
            if (info->nOrder == order && static_cast<size_t>(info->nTextMax) == length &&
                (length == 0 || std::memcmp(info->pszText, pszTitle, sizeof(TCHAR) * length) == 0))
                return h;
    return 0;
}

int COXShortcutBar::CompareGroups(HSHBGROUP hGroup1, HSHBGROUP hGroup2) const
{
    return GetGroupText(hGroup1).CompareNoCase(GetGroupText(hGroup2));
}

// Exchanges neighbouring positions until a pass changes nothing. The handles keep their records
// and only the orders change. Equal titles are not exchanged, so they keep their sequence and the
// loop comes to an end. The rectangles are updated, but repainting is left to the caller.
BOOL COXShortcutBar::SortGroups()
{
    const int count = GetGroupCount();
    if (count < 2) return TRUE;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (int i = 0; i + 1 < count; ++i) {
            const HSHBGROUP a = FindGroupByOrder(i), b = FindGroupByOrder(i + 1);
            if (a && b && CompareGroups(a, b) > 0) {
                m_groups[a]->nOrder = i + 1;
                m_groups[b]->nOrder = i;
                exchanged = true;
            }
        }
    }
    CalculateLayout();
    return TRUE;
}

// --- Field getters and setters

CString COXShortcutBar::GetGroupText(HSHBGROUP hGroup) const
{
    const SHB_GROUPINFO* info = Lookup(hGroup);
    if (!info || !(info->nMask & SHB_GI_TEXT) || !info->pszText) return CString();
    // The length must be given because the stored text has no terminator.
    return CString(info->pszText, info->nTextMax);
}

BOOL COXShortcutBar::SetGroupText(HSHBGROUP hGroup, LPCTSTR pszText)
{
    return SetGroupText(hGroup, pszText, static_cast<int>(TitleLength(pszText)));
}

BOOL COXShortcutBar::SetGroupText(HSHBGROUP hGroup, LPCTSTR pszText, int nLength)
{
    SHB_GROUPINFO info{};
    info.nMask = SHB_GI_TEXT;
    info.pszText = const_cast<LPTSTR>(pszText);
    info.nTextMax = nLength;
    return SetGroupInfo(hGroup, &info);
}

int COXShortcutBar::GetGroupImage(HSHBGROUP hGroup) const
{
    const SHB_GROUPINFO* info = Lookup(hGroup);
    return info && (info->nMask & SHB_GI_IMAGE) ? info->nImage : -1;
}

BOOL COXShortcutBar::SetGroupImage(HSHBGROUP hGroup, int nImage)
{
    SHB_GROUPINFO info{};
    info.nMask = SHB_GI_IMAGE;
    info.nImage = nImage;
    return SetGroupInfo(hGroup, &info);
}

// Falls back to the normal image, so a group with one image shows it both when expanded and when
// not.
int COXShortcutBar::GetGroupExpandedImage(HSHBGROUP hGroup) const
{
    const SHB_GROUPINFO* info = Lookup(hGroup);
    if (!info) return -1;
    if (info->nMask & SHB_GI_EXPANDED_IMAGE) return info->nImageExpanded;
    return (info->nMask & SHB_GI_IMAGE) ? info->nImage : -1;
}

BOOL COXShortcutBar::SetGroupExpandedImage(HSHBGROUP hGroup, int nImage)
{
    SHB_GROUPINFO info{};
    info.nMask = SHB_GI_EXPANDED_IMAGE;
    info.nImageExpanded = nImage;
    return SetGroupInfo(hGroup, &info);
}

LPARAM COXShortcutBar::GetGroupData(HSHBGROUP hGroup) const
{
    const SHB_GROUPINFO* info = Lookup(hGroup);
    return info && (info->nMask & SHB_GI_DATA) ? info->lParam : 0;
}

BOOL COXShortcutBar::SetGroupData(HSHBGROUP hGroup, LPARAM lParam)
{
    SHB_GROUPINFO info{};
    info.nMask = SHB_GI_DATA;
    info.lParam = lParam;
    return SetGroupInfo(hGroup, &info);
}

int COXShortcutBar::GetGroupOrder(HSHBGROUP hGroup) const
{
    const SHB_GROUPINFO* info = Lookup(hGroup);
    return info && (info->nMask & SHB_GI_ORDER) ? info->nOrder : -1;
}

BOOL COXShortcutBar::SetGroupOrder(HSHBGROUP hGroup, int nOrder)
{
    SHB_GROUPINFO info{};
    info.nMask = SHB_GI_ORDER;
    info.nOrder = nOrder;
    return SetGroupInfo(hGroup, &info);
}

// View 1, the large icons, is the default for a group that never set a view; -1 is kept for an
// unknown handle.
int COXShortcutBar::GetGroupView(HSHBGROUP hGroup) const
{
    const SHB_GROUPINFO* info = Lookup(hGroup);
    if (!info) return -1;
    return (info->nMask & SHB_GI_VIEW) ? info->nView : 1;
}

// Handle 0 stands for every group. The loop stops at the first failure, and groups already changed
// keep the new value.
BOOL COXShortcutBar::ApplyToGroups(HSHBGROUP hGroup, const SHB_GROUPINFO& info)
{
    if (hGroup) return SetGroupInfo(hGroup, &info);
    for (int order = 0; order < GetGroupCount(); ++order)
        if (!SetGroupInfo(FindGroupByOrder(order), &info)) return FALSE;
    return TRUE;
}

BOOL COXShortcutBar::SetGroupView(HSHBGROUP hGroup, int nView)
{
    if (nView < 0 || nView > 3) return FALSE;
    SHB_GROUPINFO info{};
    info.nMask = SHB_GI_VIEW;
    info.nView = nView;
    return ApplyToGroups(hGroup, info);
}

SHB_DESCRIPTOR* COXShortcutBar::GetGroupDescriptor(HSHBGROUP hGroup) const
{
    const SHB_GROUPINFO* info = Lookup(hGroup);
    return info && (info->nMask & SHB_GI_DESCRIPTOR) ? info->pDescriptor : nullptr;
}

// The marked fields are merged into the group's own descriptor. A null pointer unlinks it, and the
// look getters then return their defaults again.
BOOL COXShortcutBar::SetGroupDescriptor(HSHBGROUP hGroup, const SHB_DESCRIPTOR* pDescriptor)
{
    SHB_GROUPINFO info{};
    info.nMask = SHB_GI_DESCRIPTOR;
    info.pDescriptor = const_cast<SHB_DESCRIPTOR*>(pDescriptor);
    return ApplyToGroups(hGroup, info);
}

HWND COXShortcutBar::GetGroupChildWindow(HSHBGROUP hGroup) const
{
    const SHB_GROUPINFO* info = Lookup(hGroup);
    return info && (info->nMask & SHB_GI_CHILD_WINDOW) ? info->hwndChild : nullptr;
}

BOOL COXShortcutBar::SetGroupChildWindow(HSHBGROUP hGroup, HWND hwndChild)
{
    SHB_GROUPINFO info{};
    info.nMask = SHB_GI_CHILD_WINDOW;
    info.hwndChild = hwndChild;
    return SetGroupInfo(hGroup, &info);
}

// A child window set by the caller takes precedence over the list, which may still exist beside
// it. The object for a child window comes from FromHandle and may be temporary, so use the result
// at once and don't store it.
CWnd* COXShortcutBar::GetGroupWindow(HSHBGROUP hGroup) const
{
    if (HWND child = GetGroupChildWindow(hGroup)) return CWnd::FromHandle(child);
    auto it = m_lists.find(hGroup);
    if (it != m_lists.end() && ::IsWindow(it->second->m_hWnd)) return it->second;
    return nullptr;
}

COXSHBListCtrl* COXShortcutBar::GetGroupList(HSHBGROUP hGroup) const
{
    auto it = m_lists.find(hGroup);
    return it == m_lists.end() ? nullptr : it->second;
}

BOOL COXShortcutBar::HasGroupList(HSHBGROUP hGroup) const { return GetGroupChildWindow(hGroup) == nullptr; }

// --- Look

const SHB_DESCRIPTOR* COXShortcutBar::LookOf(HSHBGROUP hGroup, DWORD bit) const
{
    // Gives the descriptor only if this one field is set in it; null tells the getters to use
    // their default.
    const SHB_DESCRIPTOR* d = GetGroupDescriptor(hGroup);
    return d && (d->nMask & bit) ? d : nullptr;
}

// Adds the marked fields of a look to a group, or to every group for handle 0, and keeps what the
// group had set before.
BOOL COXShortcutBar::ApplyDescriptor(HSHBGROUP hGroup, const SHB_DESCRIPTOR& look)
{
    if (hGroup) {
        if (!Lookup(hGroup)) return FALSE;
        SHB_DESCRIPTOR merged = GetGroupDescriptor(hGroup) ? *GetGroupDescriptor(hGroup) : SHB_DESCRIPTOR{};
        CopyDescriptor(&merged, &look);
        return SetGroupDescriptor(hGroup, &merged);
    }
    // The orders have no gaps, so each lookup yields a real handle. That matters here, since a 0
    // would lead back into this loop instead of into the branch above.
    for (int order = 0; order < GetGroupCount(); ++order)
        if (!ApplyDescriptor(FindGroupByOrder(order), look)) return FALSE;
    return TRUE;
}

// Builds a getter and a setter for one look field. The getter returns -1, cast to the field's
// type, for an unknown group, then the group's own value, then the fallback. The setter marks just
// its own bit, so the merge leaves the other fields alone, and handle 0 applies the value to every
// group.
#define SHB_LOOK_ACCESSORS(Name, Type, field, bit, fallback)                                                          \
    Type COXShortcutBar::Get##Name(HSHBGROUP hGroup) const                                                            \
    {                                                                                                                 \
        if (!Lookup(hGroup)) return static_cast<Type>(-1);                                                            \
        if (const SHB_DESCRIPTOR* d = LookOf(hGroup, bit)) return d->field;                                           \
        return fallback;                                                                                              \
    }                                                                                                                 \
    BOOL COXShortcutBar::Set##Name(HSHBGROUP hGroup, Type value)                                                      \
    {                                                                                                                 \
        SHB_DESCRIPTOR look{};                                                                                        \
        look.field = value;                                                                                           \
        look.nMask = bit;                                                                                             \
        return ApplyDescriptor(hGroup, look);                                                                         \
    }

// The colour fallbacks are evaluated on each call, so groups without their own colours follow a
// change of the system colours.
SHB_LOOK_ACCESSORS(ListBackColor, COLORREF, clrListBack, SHB_DM_LIST_BACK_COLOR, ::GetSysColor(COLOR_BTNSHADOW))
SHB_LOOK_ACCESSORS(ListTextColor, COLORREF, clrListText, SHB_DM_LIST_TEXT_COLOR, ::GetSysColor(COLOR_CAPTIONTEXT))
SHB_LOOK_ACCESSORS(HeaderBackColor, COLORREF, clrHeaderBack, SHB_DM_HEADER_BACK_COLOR, ::GetSysColor(COLOR_BTNFACE))
SHB_LOOK_ACCESSORS(HeaderTextColor, COLORREF, clrHeaderText, SHB_DM_HEADER_TEXT_COLOR, ::GetSysColor(COLOR_BTNTEXT))
SHB_LOOK_ACCESSORS(HeaderHeight, int, nHeaderHeight, SHB_DM_HEADER_HEIGHT, 18)
#undef SHB_LOOK_ACCESSORS

UINT COXShortcutBar::GetHeaderTextFormat(HSHBGROUP hGroup) const
{
    if (!Lookup(hGroup)) return 0;
    if (const SHB_DESCRIPTOR* d = LookOf(hGroup, SHB_DM_HEADER_TEXT_FORMAT)) return d->nHeaderTextFormat;
    return DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
}

BOOL COXShortcutBar::SetHeaderTextFormat(HSHBGROUP hGroup, UINT nFormat)
{
    SHB_DESCRIPTOR look{};
    look.nHeaderTextFormat = nFormat;
    look.nMask = SHB_DM_HEADER_TEXT_FORMAT;
    return ApplyDescriptor(hGroup, look);
}

// Returns the group's own font, or else the font its window reports, or else the bar's. The last
// two use one static buffer shared by all calls and bars, so copy the result before calling again.
// Null means that the group is unknown or that neither window named a font.
const LOGFONTW* COXShortcutBar::GetListFont(HSHBGROUP hGroup) const
{
    static LOGFONTW buffer;
    if (!Lookup(hGroup)) return nullptr;
    if (const SHB_DESCRIPTOR* d = LookOf(hGroup, SHB_DM_LIST_FONT)) return &d->lfList;
    HFONT font = nullptr;
    if (CWnd* window = GetGroupWindow(hGroup))
        font = reinterpret_cast<HFONT>(::SendMessage(window->m_hWnd, WM_GETFONT, 0, 0));
    if (!font && ::IsWindow(m_hWnd)) font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    if (!font || !::GetObject(font, sizeof(buffer), &buffer)) return nullptr;
    return &buffer;
}

BOOL COXShortcutBar::SetListFont(HSHBGROUP hGroup, const LOGFONTW* pFont)
{
    if (!pFont) return FALSE;
    SHB_DESCRIPTOR look{};
    look.lfList = *pFont;
    look.nMask = SHB_DM_LIST_FONT;
    return ApplyDescriptor(hGroup, look);
}

// Falls back to the font made in the constructor. That result also sits in a shared static buffer,
// which is why DrawHeader copies it before changing the weight.
const LOGFONTW* COXShortcutBar::GetHeaderFont(HSHBGROUP hGroup) const
{
    static LOGFONTW buffer;
    if (!Lookup(hGroup)) return nullptr;
    if (const SHB_DESCRIPTOR* d = LookOf(hGroup, SHB_DM_HEADER_FONT)) return &d->lfHeader;
    if (!m_font.GetSafeHandle() || !m_font.GetLogFont(&buffer)) return nullptr;
    return &buffer;
}

BOOL COXShortcutBar::SetHeaderFont(HSHBGROUP hGroup, const LOGFONTW* pFont)
{
    if (!pFont) return FALSE;
    SHB_DESCRIPTOR look{};
    look.lfHeader = *pFont;
    look.nMask = SHB_DM_HEADER_FONT;
    return ApplyDescriptor(hGroup, look);
}

// --- The bar's lists

CImageList* COXShortcutBar::SetGroupListImageList(HSHBGROUP hGroup, CImageList* pImageList)
{
    // This and the following list methods reach the list by window messages, which pass through
    // the list's own window procedure. Each gives null, 0, -1 or FALSE when the group has no list
    // or the list has no window.
    COXSHBListCtrl* list = GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return nullptr;
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(list->SendMessage(
        LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(pImageList ? pImageList->GetSafeHandle() : nullptr))));
}

CImageList* COXShortcutBar::GetGroupListImageList(HSHBGROUP hGroup, int nImageList) const
{
    COXSHBListCtrl* list = GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return nullptr;
    return CImageList::FromHandle(
        reinterpret_cast<HIMAGELIST>(list->SendMessage(LVM_GETIMAGELIST, static_cast<WPARAM>(nImageList), 0)));
}

BOOL COXShortcutBar::GetGroupListItem(HSHBGROUP hGroup, LVITEM* pItem) const
{
    COXSHBListCtrl* list = GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return FALSE;
    return static_cast<BOOL>(list->SendMessage(LVM_GETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
}

int COXShortcutBar::GetGroupListItemCount(HSHBGROUP hGroup) const
{
    COXSHBListCtrl* list = GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return 0;
    return static_cast<int>(list->SendMessage(LVM_GETITEMCOUNT));
}

BOOL COXShortcutBar::SetGroupListItem(HSHBGROUP hGroup, const LVITEM* pItem)
{
    COXSHBListCtrl* list = GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return FALSE;
    return static_cast<BOOL>(list->SendMessage(LVM_SETITEM, 0, reinterpret_cast<LPARAM>(pItem)));
}

int COXShortcutBar::InsertGroupListItem(HSHBGROUP hGroup, const LVITEM* pItem)
{
    COXSHBListCtrl* list = GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return -1;
    return static_cast<int>(list->SendMessage(LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(pItem)));
}

int COXShortcutBar::InsertGroupListItem(HSHBGROUP hGroup, int nItem, LPCTSTR pszText, int nImage, LPARAM lParam)
{
    LVITEM item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = nItem;
    item.pszText = const_cast<LPTSTR>(pszText);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertGroupListItem(hGroup, &item);
}

BOOL COXShortcutBar::DeleteGroupListItem(HSHBGROUP hGroup, int nItem)
{
    COXSHBListCtrl* list = GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return FALSE;
    return static_cast<BOOL>(list->SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(nItem)));
}

COXSHBEdit* COXShortcutBar::EditGroupListItem(HSHBGROUP hGroup, int nItem)
{
    if (!(m_dwBarStyle & SHB_STYLE_EDIT_ITEMS)) return nullptr;
    COXSHBListCtrl* list = GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return nullptr;
    return list->EditItem(nItem);
}

// The list view hands over the data of two items, not their indexes, so each item is first
// searched by its data and then compared by text without regard to case. The search finds the
// first match, so the order is meaningful only when the items have different data.
int CALLBACK COXShortcutBar::CompareListItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort)
{
    auto* list = reinterpret_cast<COXSHBListCtrl*>(lParamSort);
    if (!list) return 0;
    LVFINDINFO find{};
    find.flags = LVFI_PARAM;
    find.lParam = lParam1;
    // The qualified call picks the search of the list view itself, because COXSHBListCtrl declares
    // a FindItem of its own that hides it.
    const int a = list->CListCtrl::FindItem(&find, -1);
    find.lParam = lParam2;
    const int b = list->CListCtrl::FindItem(&find, -1);
    return list->GetItemText(a, 0).CompareNoCase(list->GetItemText(b, 0));
}

BOOL COXShortcutBar::SortGroupListItems(HSHBGROUP hGroup)
{
    COXSHBListCtrl* list = GetGroupList(hGroup);
    if (!list || !::IsWindow(list->m_hWnd)) return FALSE;
    // The first parameter becomes lParamSort in the callback, which is how the static function
    // gets at the list.
    return static_cast<BOOL>(
        list->SendMessage(LVM_SORTITEMS, reinterpret_cast<WPARAM>(list), reinterpret_cast<LPARAM>(&CompareListItems)));
}

BOOL COXShortcutBar::ScrollExpandedList(CSize size)
{
    if (!m_hExpandedGroup || !HasGroupList(m_hExpandedGroup)) return FALSE;
    COXSHBListCtrl* list = GetGroupList(m_hExpandedGroup);
    return list && ::IsWindow(list->m_hWnd) ? list->Scroll(size.cx, size.cy) : FALSE;
}

// Turns one image into bytes that LoadImageFromBuffer can read back. The image is copied by way of
// an icon, which carries its mask along, into a list of its own, and that list is serialized. An
// empty vector means failure.
std::vector<BYTE> COXShortcutBar::SaveImageToBuffer(int nImage, CImageList* pImageList)
{
    if (!pImageList || !pImageList->GetSafeHandle() || nImage < 0 || nImage >= pImageList->GetImageCount()) return {};
    int cx = 0, cy = 0;
    pImageList->GetIconSize(cx, cy);
    CImageList one;
    if (!one.Create(cx, cy, ILC_MASK | ILC_COLOR32, 1, 0)) return {};
    HICON icon = pImageList->ExtractIcon(nImage);
    if (!icon) return {};
    const int added = one.Add(icon);
    ::DestroyIcon(icon);
    if (added < 0) return {};
    CMemFile file(1024);
    {
        // The archive holds data in its own 4096-byte buffer. Closing it writes the rest into the
        // memory file, and without that the length read below would fall short.
        CArchive archive(&file, CArchive::store, 4096);
        if (!one.Write(&archive)) return {};
        archive.Close();
    }
    // The length is read before Detach, which resets the file. Detach also passes the block to
    // this method; CMemFile allocates it with malloc, so it is released with free after the copy.
    const size_t length = static_cast<size_t>(file.GetLength());
    BYTE* bytes = file.Detach();
    std::vector<BYTE> out(bytes, bytes + length);
    std::free(bytes);
    return out;
}

// Reads back one saved image and appends it to the given list, returning the new index or -1. A
// list object without a handle is created first, in the size of the image read.
int COXShortcutBar::LoadImageFromBuffer(const BYTE* pBuffer, CImageList* pImageList, size_t nLength)
{
    if (!pBuffer || !pImageList || nLength == 0 || nLength > 0x7FFFFFFF) return -1;
    CImageList read;
    {
        // The file is attached to the caller's memory without a growth size. It only reads there
        // and doesn't free it, so the buffer stays with the caller.
        CMemFile file(const_cast<BYTE*>(pBuffer), static_cast<UINT>(nLength));
        CArchive archive(&file, CArchive::load, 4096);
        if (!read.Read(&archive) || read.GetImageCount() < 1) return -1;
    }
    int cx = 0, cy = 0;
    read.GetIconSize(cx, cy);
    if (!pImageList->GetSafeHandle() && !pImageList->Create(cx, cy, ILC_MASK | ILC_COLOR32, 1, 1)) return -1;
    HICON icon = read.ExtractIcon(0);
    if (!icon) return -1;
    const int index = pImageList->Add(icon);
    ::DestroyIcon(icon);
    return index;
}

// --- Settings

void COXShortcutBar::SendBarChanged(LPARAM bit)
{
    // Goes to child windows at every depth, including those without a permanent MFC object. The
    // bit in lParam says which setting changed.
    if (::IsWindow(m_hWnd)) SendMessageToDescendants(SHB_MSG_BAR_CHANGED, 0, bit, TRUE, FALSE);
}

BOOL COXShortcutBar::SetBarStyle(DWORD dwBarStyle)
{
    if (dwBarStyle & ~SHB_STYLE_ALL) return FALSE;
    m_dwBarStyle = dwBarStyle;
    SendBarChanged(SHB_BC_BAR_STYLE);
    return TRUE;
}

CSize COXShortcutBar::SetScrollButtonSize(CSize size)
{
    const CSize previous = m_sizeScrollButton;
    m_sizeScrollButton = size;
    if (previous != size) SendBarChanged(SHB_BC_SCROLL_BUTTON_SIZE);
    return previous;
}

UINT COXShortcutBar::SetScrollingDelay(UINT nDelay)
{
    const UINT previous = m_nScrollInterval;
    m_nScrollInterval = nDelay;
    if (previous != nDelay) SendBarChanged(SHB_BC_SCROLL_INTERVAL);
    return previous;
}

UINT COXShortcutBar::SetAutoScrollingDelay(UINT nDelay)
{
    const UINT previous = m_nFirstScrollDelay;
    m_nFirstScrollDelay = nDelay;
    if (previous != nDelay) SendBarChanged(SHB_BC_FIRST_SCROLL_DELAY);
    return previous;
}

// The gap takes part in the layout, so the rectangles are computed before the child windows hear
// of the change. Like the other setters it returns the old value and stays silent when nothing
// changed.
int COXShortcutBar::SetGroupMargin(int nGap)
{
    const int previous = m_nGroupGap;
    m_nGroupGap = nGap;
    if (previous != nGap) {
        CalculateLayout();
        SendBarChanged(SHB_BC_GROUP_GAP);
    }
    return previous;
}

CRect COXShortcutBar::SetChildWndMargins(const CRect& rect)
{
    const CRect previous = m_rectChildMargins;
    m_rectChildMargins = rect;
    if (previous != rect) {
        CalculateLayout();
        SendBarChanged(SHB_BC_CHILD_MARGINS);
    }
    return previous;
}

UINT COXShortcutBar::SetAutoExpandDelay(UINT nDelay)
{
    const UINT previous = m_nAutoExpandDelay;
    m_nAutoExpandDelay = nDelay;
    if (previous != nDelay) SendBarChanged(SHB_BC_AUTO_EXPAND_DELAY);
    return previous;
}

// The bar keeps the pointer and never deletes it, so the list must stay alive for as long as it is
// set here.
CImageList* COXShortcutBar::SetImageList(CImageList* pImageList)
{
    CImageList* previous = m_pImageList;
    m_pImageList = pImageList;
    return previous;
}

// The parent is told while m_hDragGroup still has the old value, and it gets the address of the
// hot spot, so it can move it before the drag goes on. The end of a drag is announced too, with
// handle 0.
HSHBGROUP COXShortcutBar::SetDragGroup(HSHBGROUP hGroup)
{
    const HSHBGROUP previous = m_hDragGroup;
    if (previous == hGroup) return previous;
    BarNotify(this, SHB_NOTIFY_DRAG_GROUP, hGroup, reinterpret_cast<LPARAM>(&m_ptDragHotSpot));
    m_hDragGroup = hGroup;
    return previous;
}

HSHBGROUP COXShortcutBar::SetDropTargetGroup(HSHBGROUP hGroup)
{
    const HSHBGROUP previous = m_hDropTargetGroup;
    m_hDropTargetGroup = hGroup;
    return previous;
}

// --- Layout

void COXShortcutBar::CalculateLayout()
{
    // Stacks the headers from the top, then gives the height left over to the expanded group and
    // pushes the headers below it down. With a height of 400, three headers of 18 and a gap of 2,
    // they lie at 0-18, 20-38 and 40-58, leaving 342 to spare. If the second is expanded, its area
    // is 38-380 before margins and the third header moves to 382-400. If the headers already fill
    // the bar, there is no child area.
    m_rectChildArea.SetRectEmpty();
    m_headerRects.clear();
    if (!::IsWindow(m_hWnd) || m_groups.empty()) return;
    CRect client;
    GetClientRect(&client);
    int y = client.top;
    int lastBottom = client.top;
    for (int order = 0; order < GetGroupCount(); ++order) {
        const HSHBGROUP h = FindGroupByOrder(order);
        if (!h) continue;
        const CRect header(client.left, y, client.right, y + GetHeaderHeight(h));
        m_headerRects[h] = header;
        lastBottom = header.bottom;
        y = header.bottom + m_nGroupGap;
    }
    auto expanded = m_headerRects.find(m_hExpandedGroup);
    if (lastBottom < client.bottom && expanded != m_headerRects.end()) {
        const int spare = client.bottom - lastBottom;
        const CRect header = expanded->second;
        CRect area(header.left, header.bottom, header.right, header.bottom + spare);
        area.left += m_rectChildMargins.left;
        area.top += m_rectChildMargins.top;
        area.right -= m_rectChildMargins.right;
        area.bottom -= m_rectChildMargins.bottom;
        // Margins larger than the space would turn the rectangle inside out. An empty one makes
        // ShowChildWindow hide the window instead.
        if (area.top >= area.bottom || area.left >= area.right) area.SetRectEmpty();
        m_rectChildArea = area;
        // The line is the top of the next header, so the expanded header and those above it stay
        // where they are.
        ShiftHeadersBelow(header.bottom + m_nGroupGap, spare);
    }
}

void COXShortcutBar::ShiftHeadersBelow(int nLine, int nDistance)
{
    for (auto& [h, rect] : m_headerRects)
        if (rect.top >= nLine) rect.OffsetRect(0, nDistance);
}

// Reports where a client point lies: 1 on a header, 2 in the child area, which counts for the
// expanded group, and 3 elsewhere with handle 0. Callers must look at the area as well, since a
// valid handle alone doesn't mean a header was hit.
HSHBGROUP COXShortcutBar::HitTest(CPoint point, int* pArea) const
{
    if (!m_rectChildArea.IsRectEmpty() && m_rectChildArea.PtInRect(point)) {
        if (pArea) *pArea = 2;
        return m_hExpandedGroup;
    }
    for (const auto& [h, rect] : m_headerRects)
        if (rect.PtInRect(point)) {
            if (pArea) *pArea = 1;
            return h;
        }
    if (pArea) *pArea = 3;
    return 0;
}

BOOL COXShortcutBar::GetHeaderRect(HSHBGROUP hGroup, LPRECT pRect) const
{
    auto it = m_headerRects.find(hGroup);
    if (it == m_headerRects.end() || !pRect) return FALSE;
    *pRect = it->second;
    return TRUE;
}

void COXShortcutBar::RedrawHeader(HSHBGROUP hGroup)
{
    if (!hGroup || !::IsWindow(m_hWnd)) return;
    auto it = m_headerRects.find(hGroup);
    if (it != m_headerRects.end()) RedrawWindow(&it->second, nullptr, kRedraw);
}

// Fits the group's window to the current child area, so CalculateLayout has to run before it. With
// no area the window is hidden. The move itself doesn't repaint; the explicit redraw follows at
// the new size.
void COXShortcutBar::ShowChildWindow(HSHBGROUP hGroup)
{
    if (!hGroup) return;
    CWnd* window = GetGroupWindow(hGroup);
    if (!window || !::IsWindow(window->m_hWnd)) return;
    if (m_rectChildArea.IsRectEmpty()) {
        window->ShowWindow(SW_HIDE);
        return;
    }
    window->MoveWindow(&m_rectChildArea, FALSE);
    window->RedrawWindow(nullptr, nullptr, kRedraw);
    window->ShowWindow(SW_SHOW);
}

void COXShortcutBar::HideGroupWindow(HSHBGROUP hGroup)
{
    if (!Lookup(hGroup)) return;
    CWnd* window = GetGroupWindow(hGroup);
    if (window && ::IsWindow(window->m_hWnd)) window->ShowWindow(SW_HIDE);
}

// --- Expanding

void COXShortcutBar::StopHoverTimer()
{
    // Also forgets the hovered group, so the next move over the same header starts a new wait.
    if (m_nHoverTimer && ::IsWindow(m_hWnd)) KillTimer(m_nHoverTimer);
    m_nHoverTimer = 0;
    m_hHoverGroup = 0;
}

// Makes a group the expanded one; 0 collapses the bar. The result is the group that was expanded
// before the call, also when the handle is unknown or the parent refuses, so success must be
// checked through the expanded group itself.
HSHBGROUP COXShortcutBar::ExpandGroup(HSHBGROUP hGroup)
{
    StopHoverTimer();
    if (hGroup == m_hExpandedGroup) return hGroup;
    if (hGroup && !Lookup(hGroup)) return m_hExpandedGroup;
    if (BarNotify(this, SHB_NOTIFY_EXPAND_GROUP, hGroup, 0)) return m_hExpandedGroup;
    const HSHBGROUP old = m_hExpandedGroup;
    m_hExpandedGroup = hGroup;
    m_slideFrames.clear();
    if ((m_dwBarStyle & SHB_STYLE_ANIMATE_EXPAND) && old && hGroup && !m_rectChildArea.IsRectEmpty() &&
        GetGroupOrder(old) >= 0 && ::IsWindow(m_hWnd)) {
        const int oldOrder = GetGroupOrder(old), newOrder = GetGroupOrder(hGroup);
        const bool up = oldOrder < newOrder;
        // The slide moves 20 pixels per frame for the first half and then 40, skipping a count
        // each time. An area 200 high gives n = 10, 9 frames and half = 5: counts 0 to 5 move 120
        // pixels and count 7 moves 40 more, 160 in all. The remaining distance is closed by
        // CalculateLayout after the loop.
        const int n = m_rectChildArea.Height() / 20;
        const int frames = n - 1, half = n / 2;
        const int low = std::min(oldOrder, newOrder), high = std::max(oldOrder, newOrder);
        CWnd* oldWindow = GetGroupWindow(old);
        const int width = m_rectChildArea.Width();
        int step = 20;
        for (int counter = 0; counter < frames; ++counter) {
            if (counter > half) {
                ++counter;
                step = 40;
                if (counter >= frames) break;
            }
            CRect dirty;
            for (auto& [h, rect] : m_headerRects) {
                const int order = GetGroupOrder(h);
                // Only headers between the two groups move. Going from position 0 to 2 slides
                // headers 1 and 2 up over the old area; going from 2 to 0 slides the same two
                // down.
                if (order > low && order <= high) {
                    // The dirty area joins the places before and after the step, so the strip that
                    // a header leaves is painted too.
                    dirty.UnionRect(dirty, rect);
                    rect.OffsetRect(0, up ? -step : step);
                    dirty.UnionRect(dirty, rect);
                }
            }
            if (up)
                m_rectChildArea.bottom -= step;
            else
                m_rectChildArea.top += step;
            // Keeps the height from going negative before it is passed to MoveWindow.
            if (m_rectChildArea.bottom < m_rectChildArea.top) m_rectChildArea.bottom = m_rectChildArea.top;
            m_slideFrames.push_back(m_rectChildArea);
            if (oldWindow && ::IsWindow(oldWindow->m_hWnd))
                oldWindow->MoveWindow(m_rectChildArea.left, m_rectChildArea.top, width, m_rectChildArea.Height(),
                                      FALSE);
            RedrawWindow(&dirty, nullptr, kRedraw);
        }
    }
    // Replaces the positions left by the slide with the final ones. The new window is shown only
    // after this, since it takes its size from the child area, and the parent hears of the change
    // when the display is complete.
    CalculateLayout();
    HideGroupWindow(old);
    if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, kRedraw);
    ShowChildWindow(m_hExpandedGroup);
    BarNotify(this, SHB_NOTIFY_GROUP_EXPANDED, m_hExpandedGroup, 0);
    return old;
}

// --- Painting

void COXShortcutBar::FillBackground(CDC* pDC)
{
    // Fills only what no header or child covers, so these areas aren't painted twice. The colour
    // is the list background of the expanded group, which makes the gaps blend with it.
    CRect client;
    GetClientRect(&client);
    CRgn region;
    region.CreateRectRgnIndirect(&client);
    auto cut = [&](const CRect& r) {
        if (r.IsRectEmpty()) return;
        CRgn piece;
        piece.CreateRectRgnIndirect(&r);
        region.CombineRgn(&region, &piece, RGN_DIFF);
    };
    for (const auto& [h, rect] : m_headerRects) cut(rect);
    cut(m_rectChildArea);
    CBrush brush(m_hExpandedGroup ? GetListBackColor(m_hExpandedGroup) : ::GetSysColor(COLOR_BTNSHADOW));
    pDC->FillRgn(&region, &brush);
}

void COXShortcutBar::OnPaint()
{
    CPaintDC dc(this);
    const int saved = dc.SaveDC();
    CRect client;
    GetClientRect(&client);
    dc.IntersectClipRect(&client);
    // Keeps the bar from painting over the group's window, which draws itself.
    if (!m_rectChildArea.IsRectEmpty()) dc.ExcludeClipRect(&m_rectChildArea);
    FillBackground(&dc);
    for (int order = 0; order < GetGroupCount(); ++order) {
        const HSHBGROUP h = FindGroupByOrder(order);
        auto it = m_headerRects.find(h);
        if (it == m_headerRects.end() || it->second.IsRectEmpty() || !dc.RectVisible(&it->second)) continue;
        const CRect header = it->second;
        // Each header is drawn into its own bitmap and copied in one step, which avoids flicker.
        // If the bitmap can't be made, the loop ends, but the device context is still restored
        // below.
        CDC memory;
        CBitmap bitmap;
        if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, header.Width(), header.Height()))
            break;
        CBitmap* old = memory.SelectObject(&bitmap);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = 0;
        dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
        dis.itemID = static_cast<UINT>(h);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = ODS_DEFAULT;
        dis.hwndItem = m_hWnd;
        dis.hDC = memory.GetSafeHdc();
        // The header is drawn from (0, 0), so DrawHeader knows nothing of its place in the bar and
        // CreateDragImage can use it as well. The handle travels in itemData, because itemID is
        // cut to 32 bits.
        dis.rcItem = CRect(0, 0, header.Width(), header.Height());
        dis.itemData = static_cast<ULONG_PTR>(h);
        DrawHeader(&dis);
        dc.BitBlt(header.left, header.top, header.Width(), header.Height(), &memory, 0, 0, SRCCOPY);
        // The bitmap object is destroyed before the memory context, and GDI can't delete a bitmap
        // that is still selected, so the old one has to go back first.
        memory.SelectObject(old);
    }
    dc.RestoreDC(saved);
}

void COXShortcutBar::DrawHeader(LPDRAWITEMSTRUCT dis)
{
    // A nonzero answer means that the parent has drawn the header, and nothing is added to it.
    if (BarNotify(this, SHB_NOTIFY_DRAW_HEADER, static_cast<HSHBGROUP>(dis->itemData), reinterpret_cast<LPARAM>(dis)))
        return;
    const HSHBGROUP h = static_cast<HSHBGROUP>(dis->itemData);
    CDC* pDC = CDC::FromHandle(dis->hDC);
    COLORREF back = GetHeaderBackColor(h);
    COLORREF text = GetHeaderTextColor(h);
    if (h == m_hDragGroup) {
        back = SHBInvertColor(back);
        text = SHBInvertColor(text);
    }
    const COLORREF light = SHBShiftColor(back, 64), dark = SHBShiftColor(back, -128);
    CRect rect(dis->rcItem);
    const CRect whole = rect;
    pDC->Draw3dRect(&rect, light, dark);
    rect.DeflateRect(1, 1);
    pDC->Draw3dRect(&rect, light, dark);
    rect.DeflateRect(1, 1);
    pDC->FillSolidRect(&rect, back);

    CFont font;
    if (const LOGFONTW* lf = GetHeaderFont(h)) {
        LOGFONTW use = *lf;
        // A weight of 0 means unspecified and is counted as 400, which gives 700. The sum is
        // capped at 1000, so 800 becomes 1000 and not 1100.
        if ((m_dwBarStyle & SHB_STYLE_BOLD_EXPANDED) && h == m_hExpandedGroup)
            use.lfWeight = std::min<LONG>((use.lfWeight ? use.lfWeight : 400) + 300, 1000);
        font.CreateFontIndirect(&use);
    }
    CFont* oldFont = font.GetSafeHandle() ? pDC->SelectObject(&font) : nullptr;
    // The side margin is two spaces wide, measured after the header font is selected, so it grows
    // with the font.
    const int margin = pDC->GetTextExtent(u" ", 1).cx * 2;
    rect.left += margin;
    rect.right -= margin;
    const int image = h == m_hExpandedGroup ? GetGroupExpandedImage(h) : GetGroupImage(h);
    if (image >= 0 && m_pImageList && m_pImageList->GetSafeHandle()) {
        m_pImageList->Draw(pDC, image, rect.TopLeft(), ILD_NORMAL);
        int cx = 0, cy = 0;
        m_pImageList->GetIconSize(cx, cy);
        rect.left += cx;
    }
    const CString title = GetGroupText(h);
    if (rect.left < rect.right && !title.IsEmpty()) {
        pDC->SetBkMode(TRANSPARENT);
        pDC->SetTextColor(text);
        pDC->DrawText(title, &rect, GetHeaderTextFormat(h));
    }
    // The old font must go back before the local font object is destroyed at the end of the
    // method.
    if (oldFont) pDC->SelectObject(oldFont);
    // Only the header under a drag gets the marker. The dragged header is left out, as dropping it
    // on itself moves nothing.
    if (m_hDragGroup && m_hDropTargetGroup && h == m_hDropTargetGroup && h != m_hDragGroup)
        DrawDropMarker(pDC, whole, back, h);
}

// Frames the target header and draws an arrow at each end, pointing up if the dragged group would
// move up and down otherwise. The colour is red, or blue on a reddish header: RGB(200, 50, 50)
// differs from red by 155 in total, 51 on average, and so gets blue.
void COXShortcutBar::DrawDropMarker(CDC* pDC, CRect rect, COLORREF clrBack, HSHBGROUP hGroup)
{
    const COLORREF colour = SHBColorsClose(clrBack, RGB(255, 0, 0)) ? RGB(0, 0, 255) : RGB(255, 0, 0);
    CBrush brush(colour);
    pDC->FrameRect(&rect, &brush);
    rect.DeflateRect(4, 4);
    const int targetOrder = GetGroupOrder(hGroup), dragOrder = GetGroupOrder(m_hDragGroup);
    if (targetOrder == dragOrder) return;
    const bool up = targetOrder < dragOrder;
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = pDC->SelectObject(&pen);
    // Strokes of the left arrow pointing up, as offsets from the corner.
    struct Stroke {
        int x1, y1, x2, y2;
    };
    static const Stroke strokes[] = {{2, 9, 2, 3}, {3, 9, 3, 3}, {4, 9, 4, 3}, {0, 3, 7, 3},
                                     {1, 2, 6, 2}, {2, 1, 5, 1}, {3, 0, 4, 0}};
    for (const Stroke& s : strokes)
        for (int mirror = 0; mirror < 2; ++mirror) {
            // The same strokes serve for both arrows and both directions: the right arrow counts x
            // from the right edge, and a downward one counts y from the bottom. In a header at (0,
            // 0), shrunk by 4, the first stroke runs from (6, 13) to (6, 7). LineTo leaves out the
            // end point, which the crossbar then covers.
            auto x = [&](int k) { return mirror ? rect.right - k : rect.left + k; };
            auto y = [&](int k) { return up ? rect.top + k : rect.bottom - k; };
            pDC->MoveTo(x(s.x1), y(s.y1));
            pDC->LineTo(x(s.x2), y(s.y2));
        }
    pDC->SelectObject(old);
}

// Draws the header into a bitmap and wraps it in a new image list that the caller must delete.
// Null means that the header has no visible rectangle or that a drawing resource couldn't be made.
CImageList* COXShortcutBar::CreateDragImage(HSHBGROUP hGroup)
{
    CRect header;
    if (!GetHeaderRect(hGroup, &header) || header.IsRectEmpty()) return nullptr;
    CClientDC dc(this);
    CDC memory;
    CBitmap bitmap;
    if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, header.Width(), header.Height()))
        return nullptr;
    CBitmap* old = memory.SelectObject(&bitmap);
    DRAWITEMSTRUCT dis{};
    dis.CtlID = static_cast<UINT>(::GetDlgCtrlID(m_hWnd));
    dis.itemID = static_cast<UINT>(hGroup);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = ODS_DEFAULT;
    dis.hwndItem = m_hWnd;
    dis.hDC = memory.GetSafeHdc();
    dis.rcItem = CRect(0, 0, header.Width(), header.Height());
    dis.itemData = static_cast<ULONG_PTR>(hGroup);
    DrawHeader(&dis);
    // The bitmap has to be out of the device context before the image list can copy from it.
    memory.SelectObject(old);
    auto* list = new CImageList;
    if (!list->Create(header.Width(), header.Height(), ILC_COLOR32, 0, 1) || list->Add(&bitmap, nullptr) < 0) {
        delete list;
        return nullptr;
    }
    return list;
}

// --- Mouse

void COXShortcutBar::OnLButtonDown(UINT, CPoint point)
{
    int area = 0;
    const HSHBGROUP h = HitTest(point, &area);
    if (area != 1 || !h) return;
    // Expanding can move the header away from the pointer, so the point is tested again below and
    // a drag is prepared only if it still hits the same header. With headers of 18, a gap of 2 and
    // a height of 400, a press at 390 on the third header moves that header to 40-58, and the
    // point then lies in the child area.
    ExpandGroup(h);
    if (m_dwBarStyle & SHB_STYLE_NO_HEADER_DRAG) return;
    int again = 0;
    if (HitTest(point, &again) != h || again != 1) return;
    if (m_nPressTimer) KillTimer(m_nPressTimer);
    // While these 100 ms run, OnMouseMove starts no drag, so a click with a slight movement stays
    // a click.
    m_nPressTimer = SetTimer(SHB_TIMER_BAR, 100);
    m_hPressedGroup = h;
    if (m_dwBarStyle & SHB_STYLE_HEADER_DRAG_IMAGE) {
        CRect header;
        GetHeaderRect(h, &header);
        // The grip point inside the header, so the drag image keeps the same place under the
        // pointer.
        m_ptDragHotSpot = CPoint(point.x - header.left, point.y - header.top);
    }
}

// Handles three states: starting a drag from the pressed header once the press timer has ended,
// waiting to expand a hovered header, and following a header drag that is under way.
void COXShortcutBar::OnMouseMove(UINT nFlags, CPoint point)
{
    int area = 0;
    const HSHBGROUP h = HitTest(point, &area);
    const bool withImage = (m_dwBarStyle & SHB_STYLE_HEADER_DRAG_IMAGE) != 0;
    if (!m_hDragGroup) {
        if (!m_nPressTimer && (nFlags & MK_LBUTTON) && m_hPressedGroup && area == 1 && h == m_hPressedGroup &&
            !(m_dwBarStyle & SHB_STYLE_NO_HEADER_DRAG)) {
            CPoint screen = point;
            ClientToScreen(&screen);
            if (withImage) {
                // The image of an earlier drag is kept until the next one starts or until Finish,
                // so it is released here.
                delete m_pDragImage;
                m_pDragImage = CreateDragImage(h);
                if (m_pDragImage) {
                    m_pDragImage->BeginDrag(0, m_ptDragHotSpot);
                    CImageList::DragEnter(CWnd::GetDesktopWindow(), screen);
                    // The drag image is hidden while the header is repainted in inverted colours.
                    // Otherwise the screen content saved under the image would be out of date and
                    // leave traces.
                    CImageList::DragShowNolock(FALSE);
                }
            }
            // With the capture, moves and the release of the button arrive even when the pointer
            // is outside the bar.
            SetCapture();
            SetDragGroup(h);
            RedrawHeader(h);
            if (withImage && m_pDragImage) CImageList::DragShowNolock(TRUE);
            return;
        }
        if ((m_dwBarStyle & SHB_STYLE_AUTO_EXPAND) && !m_nPressTimer && !(nFlags & MK_LBUTTON) && !m_hEditedGroup &&
            h != m_hExpandedGroup) {
            // Moving within one header leaves the timer running; changing to another header or
            // leaving the headers starts over.
            if (h != m_hHoverGroup || area != 1) StopHoverTimer();
            if (h && h != m_hHoverGroup && area == 1) {
                m_hHoverGroup = h;
                m_nHoverTimer = SetTimer(SHB_TIMER_BAR, m_nAutoExpandDelay);
            }
        }
        return;
    }
    // A header is being dragged.
    if (withImage && m_pDragImage) {
        CPoint screen = point;
        ClientToScreen(&screen);
        CImageList::DragMove(screen);
    }
    HSHBGROUP candidate = area == 1 ? h : 0;
    // Off the headers, the target is the header that the dragged rectangle overlaps most. That
    // rectangle is the drag image at its present place or, without an image, the dragged header's
    // own. An image 100 wide at 32-50 covers 6 rows of a header at 20-38 and 10 rows of one at
    // 40-58, so 600 loses to 1000. On a tie the upper header stays chosen.
    if (area != 1) {
        CRect probe;
        if (withImage && m_pDragImage) {
            int cx = 0, cy = 0;
            m_pDragImage->GetIconSize(cx, cy);
            probe = CRect(point.x - m_ptDragHotSpot.x, point.y - m_ptDragHotSpot.y, 0, 0);
            probe.right = probe.left + cx;
            probe.bottom = probe.top + cy;
        } else {
            GetHeaderRect(m_hDragGroup, &probe);
        }
        CRect client;
        GetClientRect(&client);
        CRect meet;
        // A rectangle that lies wholly within the child area has no target.
        const bool inChild = !m_rectChildArea.IsRectEmpty() && probe.left >= m_rectChildArea.left &&
                             probe.right <= m_rectChildArea.right && probe.top >= m_rectChildArea.top &&
                             probe.bottom <= m_rectChildArea.bottom;
        if (meet.IntersectRect(probe, client) && !inChild) {
            long best = 0;
            for (int order = 0; order < GetGroupCount(); ++order) {
                const HSHBGROUP g = FindGroupByOrder(order);
                CRect header;
                if (!GetHeaderRect(g, &header) || !meet.IntersectRect(probe, header)) continue;
                const long size = long(meet.Width()) * meet.Height();
                if (size > best) {
                    best = size;
                    candidate = g;
                }
            }
        }
    }
    const HSHBGROUP previous = SetDropTargetGroup(candidate);
    // Headers are repainted only when the target changes: the old one to remove its marker, the
    // new one to show it, with the drag image hidden meanwhile.
    if (previous != candidate) {
        if (withImage && m_pDragImage) CImageList::DragShowNolock(FALSE);
        if (previous && previous != m_hDragGroup) RedrawHeader(previous);
        if (candidate && candidate != m_hDragGroup) RedrawHeader(candidate);
        if (withImage && m_pDragImage) CImageList::DragShowNolock(TRUE);
    }
    ::SetCursor(::LoadCursor(nullptr, candidate && candidate != m_hDragGroup ? IDC_ARROW : IDC_NO));
}

void COXShortcutBar::OnLButtonUp(UINT, CPoint)
{
    if (!m_hDragGroup) return;
    if ((m_dwBarStyle & SHB_STYLE_HEADER_DRAG_IMAGE) && m_pDragImage) {
        CImageList::DragLeave(CWnd::GetDesktopWindow());
        CImageList::EndDrag();
    }
    // The handle is saved and the drag state cleared before anything is repainted, so that the
    // headers are drawn in normal colours and without a marker.
    const HSHBGROUP dragged = m_hDragGroup;
    SetDragGroup(0);
    const HSHBGROUP target = m_hDropTargetGroup;
    if (target) {
        SetDropTargetGroup(0);
        // A nonzero answer means that the bar makes no move, and then only the two headers are
        // repainted.
        if (BarNotify(this, SHB_NOTIFY_MOVE_GROUP, dragged, static_cast<LPARAM>(target))) {
            RedrawHeader(dragged);
            RedrawHeader(target);
        } else {
            // The two groups exchange positions; those between them stay. The setter redoes the
            // layout, so the child window is fitted again before the repaint.
            SetGroupOrder(dragged, GetGroupOrder(target));
            ShowChildWindow(m_hExpandedGroup);
            RedrawWindow(nullptr, nullptr, kRedraw);
        }
    } else {
        RedrawHeader(dragged);
    }
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void COXShortcutBar::OnTimer(UINT_PTR nIDEvent)
{
    // Both timers act once and are set with the same id. The press timer is tested first, and
    // OnMouseMove doesn't start a hover wait until it has ended.
    if (m_nPressTimer && nIDEvent == m_nPressTimer) {
        KillTimer(m_nPressTimer);
        m_nPressTimer = 0;
        return;
    }
    if (m_nHoverTimer && nIDEvent == m_nHoverTimer) {
        KillTimer(m_nHoverTimer);
        m_nHoverTimer = 0;
        // The pointer may have left the header without this window seeing it, for instance into
        // the child window, so its present position is checked before the group is expanded.
        CPoint cursor;
        ::GetCursorPos(&cursor);
        ScreenToClient(&cursor);
        int area = 0;
        const HSHBGROUP h = HitTest(cursor, &area);
        if (area == 1 && h && h == m_hHoverGroup)
            ExpandGroup(h);
        else
            m_hHoverGroup = 0;
    }
}

// --- Context menu and commands

BOOL COXShortcutBar::BuildContextMenu(CPoint ptScreen, CMenu& menu)
{
    // Fills the menu for a screen point and returns FALSE if the parent answers nonzero or the
    // menu can't be created. The group's window adds its items first if the point is in its area,
    // and the parent then sees the result.
    StopHoverTimer();
    if (!menu.GetSafeHmenu() && !menu.CreatePopupMenu()) return FALSE;
    CPoint client = ptScreen;
    ScreenToClient(&client);
    int area = 0;
    HSHBGROUP h = HitTest(client, &area);
    if (area != 1) h = m_hExpandedGroup;
    // The command arrives later with only its id, so the group it is meant for is remembered here.
    // Outside the headers that is the expanded group.
    m_hContextGroup = h;
    const bool edit = (m_dwBarStyle & SHB_STYLE_EDIT_GROUPS) != 0;
    if (edit) menu.AppendMenu(MF_STRING, SHB_IDM_ADD_GROUP, u"Add New Group");
    if (h) {
        if (edit) menu.AppendMenu(MF_SEPARATOR);
        const int view = m_hExpandedGroup ? GetGroupView(m_hExpandedGroup) : 1;
        const bool large = !m_hExpandedGroup || view == 1;
        const bool small = !m_hExpandedGroup || view != 1;
        menu.AppendMenu(MF_STRING | (large ? MF_CHECKED : 0), SHB_IDM_LARGE_ICONS, u"Large Icons");
        menu.AppendMenu(MF_STRING | (small ? MF_CHECKED : 0), SHB_IDM_SMALL_ICONS, u"Small Icons");
        if (edit) {
            menu.AppendMenu(MF_SEPARATOR);
            menu.AppendMenu(MF_STRING, SHB_IDM_REMOVE_GROUP, u"Remove Group");
            menu.AppendMenu(MF_STRING, SHB_IDM_RENAME_GROUP, u"Rename Group");
        }
    }
    SHBCONTEXTMENU record{&menu, this, h, ptScreen};
    if (area == 2 && h) {
        if (CWnd* window = GetGroupWindow(h))
            window->SendMessage(SHB_MSG_CONTEXT_MENU_ITEMS, 0, reinterpret_cast<LPARAM>(&record));
    }
    return BarNotify(this, SHB_NOTIFY_CONTEXT_MENU, h, reinterpret_cast<LPARAM>(&record)) == 0;
}

void COXShortcutBar::OnContextMenu(CPoint point)
{
    CMenu menu;
    if (BuildContextMenu(point, menu) && menu.GetMenuItemCount() > 0)
        menu.TrackPopupMenu(TPM_LEFTBUTTON, point.x, point.y, this);
}

void COXShortcutBar::OnCommandId(UINT nID)
{
    switch (nID) {
    case SHB_IDM_LARGE_ICONS:
        if (m_hExpandedGroup) {
            const SHB_GROUPINFO* info = Lookup(m_hExpandedGroup);
            // A group without its own view already shows large icons, so nothing needs to be set
            // for it.
            if (info && (info->nMask & SHB_GI_VIEW) && info->nView != 1) {
                SetGroupView(m_hExpandedGroup, 1);
                ShowChildWindow(m_hExpandedGroup);
            }
        }
        break;
    case SHB_IDM_SMALL_ICONS:
        if (m_hExpandedGroup && GetGroupView(m_hExpandedGroup) != 2) {
            SetGroupView(m_hExpandedGroup, 2);
            ShowChildWindow(m_hExpandedGroup);
        }
        break;
    case SHB_IDM_ADD_GROUP: {
        SHB_GROUPINFO info{};
        info.nMask = SHB_GI_TEXT;
        const HSHBGROUP h = InsertGroup(&info);
        if (!h) break;
        // The first group is expanded at once. Otherwise the expanded group stays, and its area
        // shrinks to make room for the new header.
        if (GetGroupCount() == 1) {
            ExpandGroup(h);
        } else {
            CalculateLayout();
            ShowChildWindow(m_hExpandedGroup);
            RedrawWindow(nullptr, nullptr, kRedraw);
        }
        // The rename box takes its place from the header rectangle, so this has to follow the
        // layout. It does nothing if the style forbids renaming.
        EditGroupHeader(h);
        break;
    }
    case SHB_IDM_REMOVE_GROUP: DeleteGroup(m_hContextGroup); break;
    case SHB_IDM_RENAME_GROUP: EditGroupHeader(m_hContextGroup); break;
    case SHB_IDM_REMOVE_ITEM:
    case SHB_IDM_RENAME_ITEM: {
        if (!m_hExpandedGroup || !HasGroupList(m_hExpandedGroup)) break;
        COXSHBListCtrl* list = GetGroupList(m_hExpandedGroup);
        if (!list || !::IsWindow(list->m_hWnd)) break;
        // By the time the command arrives the pointer may have left the item for the menu, so the
        // last hot item is used if none is hot now.
        int item = list->GetHotItem();
        if (item == -1) item = list->GetLastHotItem();
        if (item == -1) break;
        if (nID == SHB_IDM_REMOVE_ITEM) {
            DeleteGroupListItem(m_hExpandedGroup, item);
        } else {
            list->EnsureVisible(item, FALSE);
            EditGroupListItem(m_hExpandedGroup, item);
        }
        break;
    }
    default: break;
    }
}

// Offers a command to the parent first, then to the bar's own menu commands, then to the expanded
// group's window and finally to the application. A parent or a group window that is itself a
// shortcut bar is passed over, since two nested bars would otherwise hand the command to each
// other without end.
BOOL COXShortcutBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    CWnd* parent = GetParent();
    if (parent && !parent->IsKindOf(RUNTIME_CLASS(COXShortcutBar)) &&
        parent->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    const bool own = nID == SHB_IDM_LARGE_ICONS || nID == SHB_IDM_SMALL_ICONS || nID == SHB_IDM_ADD_GROUP ||
                     nID == SHB_IDM_REMOVE_GROUP || nID == SHB_IDM_RENAME_GROUP || nID == SHB_IDM_REMOVE_ITEM ||
                     nID == SHB_IDM_RENAME_ITEM;
    if (own && nCode == CN_COMMAND) {
        // With pHandlerInfo set, the caller is only asking whether a handler exists, so the
        // command is reported as handled but not carried out.
        if (!pHandlerInfo) OnCommandId(nID);
        return TRUE;
    }
    if ((nID == SHB_IDM_LARGE_ICONS || nID == SHB_IDM_SMALL_ICONS) && nCode == CN_UPDATE_COMMAND_UI) {
        if (!pHandlerInfo && pExtra) {
            const int view = GetGroupView(m_hExpandedGroup);
            static_cast<CCmdUI*>(pExtra)->SetCheck(nID == SHB_IDM_LARGE_ICONS ? view == 1 : view == 2);
        }
        return TRUE;
    }
    if (CWnd* window = GetGroupWindow(m_hExpandedGroup);
        window && !window->IsKindOf(RUNTIME_CLASS(COXShortcutBar)) &&
        window->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWinApp* app = AfxGetApp(); app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return FALSE;
}

// --- Renaming titles

COXSHBEdit* COXShortcutBar::EditGroupHeader(HSHBGROUP hGroup)
{
    if (!(m_dwBarStyle & SHB_STYLE_EDIT_GROUPS)) return nullptr;
    // An edit in progress is ended first. The handle is cleared only afterwards, because
    // OnEditDone reads it to know which title to store.
    if (m_hEditedGroup) {
        m_edit.FinishEdit(TRUE);
        m_hEditedGroup = 0;
    }
    const CString title = GetGroupText(hGroup);
    if (BarNotify(this, SHB_NOTIFY_BEGIN_RENAME_GROUP, hGroup, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(title))))
        return nullptr;
    CRect header, client;
    GetClientRect(&client);
    // A header that is partly outside the client area can't be renamed, since the edit box would
    // be cut off there.
    if (!GetHeaderRect(hGroup, &header) || header.IsRectEmpty() || header.left < client.left ||
        header.top < client.top || header.right > client.right || header.bottom > client.bottom)
        return nullptr;
    CFont font;
    if (const LOGFONTW* lf = GetHeaderFont(hGroup)) font.CreateFontIndirect(lf);
    SHB_EDIT_PARAMS p{};
    p.nMask = SHB_EP_TEXT | SHB_EP_RECT | SHB_EP_STYLE | SHB_EP_SELECTION | SHB_EP_FONT;
    p.lpszText = title;
    p.rectDisplay = header;
    p.dwStyle = WS_BORDER | ES_AUTOHSCROLL;
    p.nSelStart = 0;
    p.nSelEnd = -1;
    p.pFont = &font;
    if (!CreateEditControl() || !m_edit.StartEdit(&p)) return nullptr;
    // Set only once the edit has started. While it is set, OnMouseMove starts no automatic
    // expanding.
    m_hEditedGroup = hGroup;
    return &m_edit;
}

// Stores the new title if the edit was confirmed and the parent does not object with a nonzero
// answer. After a cancelled edit the parent still gets the message, with the unchanged title, so
// each rename that began has an end.
LRESULT COXShortcutBar::OnEditDone(NMHDR* pHdr)
{
    auto* done = reinterpret_cast<NMSHBEDIT*>(pHdr);
    const HSHBGROUP h = m_hEditedGroup;
    if (h) {
        if (done->bOK) {
            CString text;
            m_edit.GetWindowText(text);
            if (BarNotify(this, SHB_NOTIFY_END_RENAME_GROUP, h, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text))) ==
                0) {
                SetGroupText(h, text);
                RedrawHeader(h);
            }
        } else {
            const CString title = GetGroupText(h);
            BarNotify(this, SHB_NOTIFY_END_RENAME_GROUP, h, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(title)));
        }
    }
    m_hEditedGroup = 0;
    return 0;
}

// --- Tips

INT_PTR COXShortcutBar::OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const
{
    if (!(m_dwBarStyle & SHB_STYLE_INFO_TIPS)) return -1;
    int area = 0;
    const HSHBGROUP h = HitTest(point, &area);
    if (area != 1 || !h) return -1;
    if (pTI) {
        pTI->hwnd = m_hWnd;
        // The group handle serves as the tool id. It comes back as idFrom when the text is needed,
        // and WindowProc uses it to recognise the request.
        pTI->uId = static_cast<UINT_PTR>(h);
        pTI->rect = m_headerRects.at(h);
        pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return static_cast<INT_PTR>(h);
}

// Passes the request to the parent. Text in the record's own buffer is copied, because the record
// is local, and is cut to 79 characters and a terminator. A pointer in lpszText takes precedence
// and is passed on as it is, so that text must outlive this call.
LRESULT COXShortcutBar::OnNeedTipText(NMHDR* pHdr)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(pHdr);
    SHBINFOTIP record{};
    const LRESULT result =
        BarNotify(this, SHB_NOTIFY_GET_TIP_TEXT, static_cast<HSHBGROUP>(pHdr->idFrom), reinterpret_cast<LPARAM>(&record));
    std::memcpy(info->szText, record.szText, sizeof(info->szText));
    info->szText[79] = 0;
    info->lpszText = record.lpszText ? record.lpszText : info->szText;
    info->hinst = record.hinst;
    return result;
}

// --- OLE drags over headers

LRESULT COXShortcutBar::OnDragOverHeader(WPARAM, LPARAM lParam)
{
    // A result of 0 says that the bar takes no part in drops, and 1 that the message was handled
    // here or by the parent.
    if (m_dwBarStyle & SHB_STYLE_NO_DROP) return 0;
    auto* event = reinterpret_cast<SHBDropTargetEvent*>(lParam);
    if (BarNotify(this, SHB_NOTIFY_DRAG_OVER, 0, lParam)) return 1;
    if (!event) return 1;
    // Nothing can be dropped on a header. Resting on one expands its group instead, so that the
    // drop can then go to the list.
    event->nResult = DROPEFFECT_NONE;
    int area = 0;
    const HSHBGROUP h = HitTest(event->point, &area);
    if (!h || h == m_hExpandedGroup) return 1;
    if (h != m_hHoverGroup || area != 1) StopHoverTimer();
    if (h != m_hHoverGroup && area == 1) {
        m_hHoverGroup = h;
        // The wait is a quarter of the normal one, as the user is already holding data: a delay of
        // 800 ms becomes 200.
        m_nHoverTimer = SetTimer(SHB_TIMER_BAR, m_nAutoExpandDelay / 4);
    }
    return 1;
}

LRESULT COXShortcutBar::OnDragLeaveHeader(WPARAM, LPARAM lParam)
{
    if (m_dwBarStyle & SHB_STYLE_NO_DROP) return 0;
    if (BarNotify(this, SHB_NOTIFY_DRAG_LEAVE, 0, lParam)) return 1;
    StopHoverTimer();
    return 1;
}

// --- Messages

LRESULT COXShortcutBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The macros keep the sign, which matters during a drag, when the captured pointer can be left
    // of or above the bar. For the context menu message the point is in screen coordinates, and
    // for other messages it has no meaning.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    switch (message) {
    case WM_MOUSEMOVE: OnMouseMove(static_cast<UINT>(wParam), point); break;
    case WM_LBUTTONDOWN: OnLButtonDown(static_cast<UINT>(wParam), point); break;
    case WM_LBUTTONUP: OnLButtonUp(static_cast<UINT>(wParam), point); break;
    case WM_CONTEXTMENU: OnContextMenu(point); return 0;
    case WM_PAINT: OnPaint(); return 0;
    case WM_SIZE: {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        // The new size must go into the layout before the child window is placed and the bar
        // repainted.
        CalculateLayout();
        ShowChildWindow(m_hExpandedGroup);
        RedrawWindow(nullptr, nullptr, kRedraw);
        return r;
    }
    // Reports the background as erased, because OnPaint fills everything outside the child area.
    // Erasing first would make the bar flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_NCHITTEST: return HTCLIENT;
    case WM_DESTROY: {
        const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (m_nPressTimer) KillTimer(m_nPressTimer);
        StopHoverTimer();
        m_nPressTimer = 0;
        return r;
    }
    case WM_TIMER:
        // Only the bar's own running timers are taken; others go on to the base class.
        if ((m_nPressTimer && wParam == m_nPressTimer) || (m_nHoverTimer && wParam == m_nHoverTimer)) {
            OnTimer(wParam);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Sender, id and code must all fit, so that a notification from another edit control is
        // not taken for the end of a rename.
        if (hdr && hdr->code == SHB_NOTIFY_EDIT_DONE && hdr->idFrom == SHB_EDIT_ID && hdr->hwndFrom == m_edit.m_hWnd)
            return OnEditDone(hdr);
        // Accepted only if the id is a known group handle; other tip requests go on to the base
        // class.
        if (hdr && hdr->code == TTN_NEEDTEXTW && hdr->hwndFrom != nullptr && m_groups.count(hdr->idFrom))
            return OnNeedTipText(hdr);
        break;
    }
    case UM_SHB_DRAGOVER: return OnDragOverHeader(wParam, lParam);
    case UM_SHB_DRAGLEAVE: return OnDragLeaveHeader(wParam, lParam);
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
