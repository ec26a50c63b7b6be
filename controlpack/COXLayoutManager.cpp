/*
 * Moves the children of a container according to ties between their sides and the sides of the
 * container or of other children. Attach replaces the container's window procedure, and from then
 * on each WM_SIZE goes through OnSize before the container sees it. OnSize has ComputeLayout find
 * the position of all four sides of each child, by recursion in ComputeSide, and moves the windows
 * only when every side is known. Ties belong after Attach, because Attach empties the list of
 * children.
 */
#include "controlpack/COXLayoutManager.h"

#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <unordered_map>

IMPLEMENT_DYNCREATE(COXLayoutManager, CObject)

namespace {

using Side = COXWndConstraint::Side;
// kNone marks both an absent offset and a position not known; kComputing marks a side whose
// position is just being worked out.
constexpr int kNone = COXSideConstraint::kNone;
constexpr int kComputing = COXSideConstraint::kComputing;

// Every hooked container and its manager; the hooked window procedure finds
// its manager here. One user-interface thread uses it.
std::unordered_map<HWND, COXLayoutManager*>& HookedContainers()
{
    static std::unordered_map<HWND, COXLayoutManager*> map;
    return map;
}

bool Vertical(int side) { return side == Side::Top || side == Side::Bottom; }
// Sides are numbered in pairs, top and bottom as 0 and 1, left and right as 2 and 3, so flipping
// the lowest bit turns 2 into 3 and back.
int Opposite(int side) { return side ^ 1; }
int NearSide(int side) { return Vertical(side) ? Side::Top : Side::Left; }
int FarSide(int side) { return Vertical(side) ? Side::Bottom : Side::Right; }
LONG Edge(const RECT& r, int side)
{
    switch (side) {
    case Side::Top: return r.top;
    case Side::Bottom: return r.bottom;
    case Side::Left: return r.left;
    default: return r.right;
    }
}

} // namespace

COXLayoutManager::~COXLayoutManager() { Detach(); }

BOOL COXLayoutManager::Attach(CWnd* pContainerWnd)
{
    // Earlier ties are dropped even when the same window is attached again.
    RemoveAllChildren();
    m_pContainerWnd = pContainerWnd;
    const HWND hwnd = pContainerWnd ? pContainerWnd->m_hWnd : nullptr;
    if (m_hWndHooked) {
        // Hooked once only: the same window still hooked is fine, another is not.
        return m_hWndHooked == hwnd &&
               reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC)) == &HookedWindowProc;
    }
    if (!hwnd) return FALSE;
    m_hWndHooked = hwnd;
    // The former procedure is read before it is replaced; the hook passes every message on to it
    // and Detach puts it back.
    m_pfnPrevWndProc = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hwnd, GWLP_WNDPROC));
    ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&HookedWindowProc));
    HookedContainers()[hwnd] = this;
    return TRUE;
}

void COXLayoutManager::Detach()
{
    RemoveAllChildren();
    m_pContainerWnd = nullptr;
    if (!m_hWndHooked) return;
    // The window may have been destroyed before the manager; then there is no procedure to
    // restore, but the map entry still has to go, as it points to this object.
    if (::IsWindow(m_hWndHooked))
        ::SetWindowLongPtr(m_hWndHooked, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPrevWndProc));
    HookedContainers().erase(m_hWndHooked);
    m_hWndHooked = nullptr;
    m_pfnPrevWndProc = nullptr;
}

LRESULT CALLBACK COXLayoutManager::HookedWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto& map = HookedContainers();
    const auto it = map.find(hwnd);
    if (it == map.end()) return ::DefWindowProc(hwnd, message, wParam, lParam);
    COXLayoutManager* manager = it->second;
    // The children are in place before the container's own WM_SIZE runs.
    if (message == WM_SIZE) manager->OnSize(LOWORD(lParam), HIWORD(lParam));
    return ::CallWindowProc(manager->m_pfnPrevWndProc, hwnd, message, wParam, lParam);
}

void COXLayoutManager::RemoveAllChildren()
{
    for (COXWndConstraint* c : m_constraints) delete c;
    m_constraints.clear();
}

// AddChild keeps ids unique, so there is at most one match. An index stays valid until
// RemoveAllChildren, since children are only appended.
int COXLayoutManager::FindChild(UINT nChildID) const
{
    for (int i = static_cast<int>(m_constraints.size()) - 1; i >= 0; --i)
        if (m_constraints[static_cast<size_t>(i)]->m_nID == nChildID) return i;
    return -1;
}

int COXLayoutManager::AddChild(UINT nChildID)
{
    // Id 0 stands for the container and can't be a child.
    if (nChildID == 0) return -1;
    const int found = FindChild(nChildID);
    if (found >= 0) return found;
    m_constraints.push_back(new COXWndConstraint(nChildID));
    return static_cast<int>(m_constraints.size()) - 1;
}

BOOL COXLayoutManager::SetSideConstraint(UINT nChildID, int nSide, int nType, int nOffset, UINT nBaseID)
{
    if (nChildID == 0) return FALSE;
    // A base child must be in the list too, because ComputeSide looks up its position there.
    if (nBaseID != 0) AddChild(nBaseID);
    COXWndConstraint* c = m_constraints[static_cast<size_t>(AddChild(nChildID))];
    const int bits[4] = {OX_LMS_TOP, OX_LMS_BOTTOM, OX_LMS_LEFT, OX_LMS_RIGHT};
    for (int side = 0; side < 4; ++side) {
        if (!(nSide & bits[side])) continue;
        COXSideConstraint& s = c->m_sides[side];
        s.baseId = nBaseID;
        const bool nearSide = side == Side::Top || side == Side::Left;
        // The offset is stored by the edge of the base it counts from: near for top or left, far
        // for bottom or right. A right side with OX_LMT_SAME and -10 gets farOffset -10; a left
        // side with OX_LMT_OPPOSITE and 6 gets farOffset 6, which is 6 past the base's right edge.
        const bool fromFar = nearSide ? nType == OX_LMT_OPPOSITE : nType == OX_LMT_SAME;
        s.nearOffset = fromFar ? kNone : nOffset;
        s.farOffset = fromFar ? nOffset : kNone;
    }
    return TRUE;
}

// The rectangle comes back in the container's client coordinates, the ones ComputeSide calculates
// in and child windows are moved in.
bool COXLayoutManager::ChildRect(UINT id, RECT& rect) const
{
    if (!m_pContainerWnd || !m_pContainerWnd->m_hWnd) return false;
    const HWND child = ::GetDlgItem(m_pContainerWnd->m_hWnd, static_cast<int>(id));
    if (!child) return false;
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, m_pContainerWnd->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
    return true;
}

// Ties each chosen side at the distance it has now. A right side at 190 in a client area 200 wide
// gets -10, so at a width of 300 it goes to 290. The container and both controls must exist
// already.
BOOL COXLayoutManager::SetConstraint(UINT nChildID, int nSide, UINT nBaseID)
{
    if (!m_pContainerWnd || !m_pContainerWnd->m_hWnd) return FALSE;
    RECT base{}, child{};
    if (nBaseID == 0) ::GetClientRect(m_pContainerWnd->m_hWnd, &base);
    else if (!ChildRect(nBaseID, base)) return FALSE;
    if (!ChildRect(nChildID, child)) return FALSE;
    const struct {
        int bit, side;
    } order[] = {{OX_LMS_TOP, Side::Top}, {OX_LMS_LEFT, Side::Left}, {OX_LMS_BOTTOM, Side::Bottom}, {OX_LMS_RIGHT, Side::Right}};
    for (const auto& o : order) {
        // Sides are passed on one by one because each has its own distance.
        if (!(nSide & o.bit)) continue;
        if (!SetSideConstraint(nChildID, o.bit, OX_LMT_SAME, Edge(child, o.side) - Edge(base, o.side), nBaseID))
            return FALSE;
    }
    return TRUE;
}

void COXLayoutManager::SetDefaultConstraint(UINT nChildID)
{
    SetConstraint(nChildID, OX_LMS_TOP | OX_LMS_LEFT, 0);
    const int index = FindChild(nChildID);
    if (index < 0) return;
    for (int side : {static_cast<int>(Side::Bottom), static_cast<int>(Side::Right)}) {
        // With both offsets at kNone these sides follow the top and left, so the child keeps its
        // size.
        COXSideConstraint& s = m_constraints[static_cast<size_t>(index)]->m_sides[side];
        s.nearOffset = s.farOffset = kNone;
        s.baseId = 0;
    }
}

BOOL COXLayoutManager::RedrawLayout()
{
    // Changing ties sends no WM_SIZE; this applies them at the present client size.
    if (!m_pContainerWnd || !m_pContainerWnd->m_hWnd) return FALSE;
    RECT client{};
    ::GetClientRect(m_pContainerWnd->m_hWnd, &client);
    return OnSize(client.right, client.bottom);
}

// Finds one side's position, following ties through other children, and stores it so that later
// requests in the same pass get it directly. Returns kNone when it can't be found.
int COXLayoutManager::ComputeSide(int index, int side)
{
    COXWndConstraint* c = m_constraints[static_cast<size_t>(index)];
    COXSideConstraint& s = c->m_sides[side];
    // For example, A's left is tied to B's right and B's left to A's right, the other sides being
    // untied. B's right needs B's left, that needs A's right, and that needs A's left, which is
    // still being computed; kNone then goes back through the whole chain.
    if (s.position == kComputing) return kNone; // a cycle
    if (s.position != kNone) return s.position;

    if (s.IsTied()) {
        // These edges serve a tie to the container, which runs from 0 to the layout size; a tie to
        // a child replaces the one it needs.
        int nearEdge = 0, farEdge = Vertical(side) ? m_cyLayout : m_cxLayout;
        if (s.baseId != 0) {
            s.position = kComputing;
            // The remembered index is only a hint: it is used if the child there has the right id,
            // otherwise the list is searched.
            int base = s.baseIndex;
            if (base < 0 || base >= static_cast<int>(m_constraints.size()) ||
                m_constraints[static_cast<size_t>(base)]->m_nID != s.baseId) {
                base = -1;
                for (int i = 0; i < static_cast<int>(m_constraints.size()); ++i)
                    if (m_constraints[static_cast<size_t>(i)]->m_nID == s.baseId) {
                        base = i;
                        break;
                    }
                s.baseIndex = base;
            }
            if (base < 0) {
                s.position = kNone;
                return kNone;
            }
            if (s.nearOffset != kNone) nearEdge = ComputeSide(base, NearSide(side));
            else farEdge = ComputeSide(base, FarSide(side));
            if ((s.nearOffset != kNone ? nearEdge : farEdge) == kNone) {
                s.position = kNone;
                return kNone;
            }
        }
        // In a container 300 wide, a near offset of 12 gives 12 and a far offset of -10 gives 290.
        s.position = s.nearOffset != kNone ? nearEdge + s.nearOffset : farEdge + s.farOffset;
        return s.position;
    }

    // Untied: from where the child is now, keeping its extent when the other
    // side of the axis moves.
    RECT now{};
    // The present rectangle is reliable here because OnSize moves nothing until all positions are
    // computed.
    if (!ChildRect(c->m_nID, now)) return kNone;
    const COXSideConstraint& other = c->m_sides[Opposite(side)];
    if (!other.IsTied()) {
        s.position = Edge(now, side);
        return s.position;
    }
    s.position = kComputing;
    const int opposite = ComputeSide(index, Opposite(side));
    if (opposite == kNone) {
        s.position = kNone;
        return kNone;
    }
    // A child now 50 wide whose right side goes to 290 gets its left side at 240.
    const int extent = Vertical(side) ? now.bottom - now.top : now.right - now.left;
    const bool nearSide = side == Side::Top || side == Side::Left;
    s.position = nearSide ? opposite - extent : opposite + extent;
    return s.position;
}

bool COXLayoutManager::ComputeLayout()
{
    // Both sides of a tied axis are cleared together, since an untied side is derived from the
    // tied one and would otherwise keep its old place.
    for (COXWndConstraint* c : m_constraints) {
        // An axis without any tie keeps the place first found for it.
        if (c->m_sides[Side::Top].IsTied() || c->m_sides[Side::Bottom].IsTied())
            c->m_sides[Side::Top].position = c->m_sides[Side::Bottom].position = kNone;
        if (c->m_sides[Side::Left].IsTied() || c->m_sides[Side::Right].IsTied())
            c->m_sides[Side::Left].position = c->m_sides[Side::Right].position = kNone;
    }
    for (int i = 0; i < static_cast<int>(m_constraints.size()); ++i)
        for (int side = 0; side < 4; ++side)
            if (ComputeSide(i, side) == kNone) return false;
    return true;
}

BOOL COXLayoutManager::OnSize(int cx, int cy)
{
    // A minimized container reports a size of 0 by 0; the children then stay where they are, and
    // this counts as success.
    if (!m_pContainerWnd || !::IsWindow(m_pContainerWnd->m_hWnd) || cx == 0 || cy == 0 || m_constraints.empty())
        return TRUE;
    m_cxLayout = std::min(cx, kNone);
    m_cyLayout = std::min(cy, kNone);
    if (!ComputeLayout()) return FALSE;
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_constraints.size()));
    if (!batch) return FALSE;
    std::vector<HWND> moved;
    for (COXWndConstraint* c : m_constraints) {
        const HWND child = ::GetDlgItem(m_pContainerWnd->m_hWnd, static_cast<int>(c->m_nID));
        // A child tied on all four sides gets this far without its control having been looked up,
        // so it may not exist.
        if (!child) continue;
        const auto& s = c->m_sides;
        // Each call may return a different batch handle, and only the latest may be used; after a
        // null the batch must not be ended.
        batch = ::DeferWindowPos(batch, child, nullptr, s[Side::Left].position, s[Side::Top].position,
                                 s[Side::Right].position - s[Side::Left].position,
                                 s[Side::Bottom].position - s[Side::Top].position, SWP_NOZORDER);
        if (!batch) return FALSE;
        moved.push_back(child);
    }
    const BOOL done = ::EndDeferWindowPos(batch);
    // The new places take effect at the end of the batch, so the children are repainted only now.
    for (HWND child : moved) ::RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    return done;
}
