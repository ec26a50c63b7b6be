/*
 * Makes the controls of a window follow its size and remembers the window's placement in the
 * application profile. SetUp records the starting rectangle in m_rcLast, and Add records each
 * control with four factors, the share of the window's growth that each of its edges takes. Resize
 * compares the current window with m_rcLast, moves the items by the difference in one batch and
 * makes the current rectangle the new base. The option flags that SetUp reads must be set before
 * it runs.
 */
#include "controls/CResize.h"

#include "platform/base/wstring.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/stdctrls.h"

#include <cstring>

namespace {

// Eleven fields of four bytes, the layout that SavePlacement writes and LoadPlacement accepts.
constexpr UINT kPlacementBytes = 44;

// Writes the lowest byte first, whatever the machine's order: 0x01020304 becomes 04 03 02 01.
void PutLong(BYTE* out, LONG value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(v >> (8 * i));
}

// Reverses PutLong. The bytes are joined unsigned, so negative coordinates survive: four FF bytes
// give -1.
LONG GetLong(const BYTE* in)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(in[i]) << (8 * i);
    return static_cast<LONG>(v);
}

} // namespace

CResize::CResize(CWnd* pWnd) : m_pWnd(pWnd) {}

CResize::~CResize()
{
    // Last first, each giving back a window object made for it.
    while (!m_items.empty()) m_items.pop_back();
    // The grip is a child of the dialog and may already have gone with it. Its item was removed
    // above, and its bitmap is deleted after the window that shows it.
    if (m_hGrip && ::IsWindow(m_hGrip)) ::DestroyWindow(m_hGrip);
    if (m_hGripBitmap) ::DeleteObject(m_hGripBitmap);
}

// The edges are kept as floats so that fractions add up: with factor 0.5, two steps of one pixel
// take an edge from 10 over 10.5 to 11, where whole numbers would stay at 10.
CResize::CItem::CItem(const RECT& rc, float left, float top, float right, float bottom, CWnd* pWnd, BOOL bOwnsWnd)
    : m_pWnd(pWnd), m_fLeft(left), m_fTop(top), m_fRight(right), m_fBottom(bottom),
      m_rc{static_cast<float>(rc.left), static_cast<float>(rc.top), static_cast<float>(rc.right),
           static_cast<float>(rc.bottom)},
      m_bOwnsWnd(bOwnsWnd)
{
}

CResize::CItem::~CItem()
{
    if (m_bOwnsWnd && m_pWnd) {
        // Detached first, because deleting an attached CWnd would destroy the control, which
        // belongs to the dialog.
        m_pWnd->Detach();
        delete m_pWnd;
    }
}

bool CResize::FactorsDiffer(const CItem& a, const CItem& b)
{
    return a.m_fLeft != b.m_fLeft || a.m_fTop != b.m_fTop || a.m_fRight != b.m_fRight || a.m_fBottom != b.m_fBottom;
}

// Factors run left, top, right, bottom: 0, 0, 1, 0 stretches a control with the window's width,
// and 1, 1, 1, 1 moves it with the lower right corner. Adding the same id again sums the factors
// instead of making a second item. An id without a control is ignored.
void CResize::Add(int id, float left, float top, float right, float bottom)
{
    const HWND dialog = m_pWnd ? m_pWnd->m_hWnd : nullptr;
    for (auto& item : m_items) {
        const HWND control = item->m_pWnd ? item->m_pWnd->m_hWnd : nullptr;
        if (!control || ::GetDlgCtrlID(control) != id) continue;
        // The factors add up; only a real change is taken.
        const RECT none{0, 0, 0, 0};
        const CItem summed(none, item->m_fLeft + left, item->m_fTop + top, item->m_fRight + right,
                           item->m_fBottom + bottom, nullptr, FALSE);
        if (FactorsDiffer(*item, summed)) {
            item->m_fLeft = summed.m_fLeft;
            item->m_fTop = summed.m_fTop;
            item->m_fRight = summed.m_fRight;
            item->m_fBottom = summed.m_fBottom;
        }
        return;
    }
    const HWND control = dialog ? ::GetDlgItem(dialog, id) : nullptr;
    if (!control) return;
    RECT rc;
    ::GetWindowRect(control, &rc);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rc), 2);
    // A control that already has a permanent CWnd keeps it; only a wrapper made here is owned, and
    // later deleted, by the item.
    CWnd* window = CWnd::FromHandlePermanent(control);
    const BOOL owns = window == nullptr;
    if (owns) {
        window = new CWnd;
        window->Attach(control);
    }
    m_items.push_back(std::make_unique<CItem>(rc, left, top, right, bottom, window, owns));

    if (!(m_nFlags & opaqueGroupBoxes)) {
        char16_t cls[32] = {};
        ::GetClassName(control, cls, 32);
        const LONG_PTR style = ::GetWindowLongPtr(control, GWL_STYLE);
        // Selects Button controls with any of the low three style bits set and no tab stop: a
        // group box (7) qualifies, a plain push button (0) does not. The transparent style has the
        // siblings beneath painted first.
        if (::lstrcmpi(cls, u"Button") == 0 && (style & 7) != 0 && !(style & WS_TABSTOP))
            ::SetWindowLongPtr(control, GWL_EXSTYLE, ::GetWindowLongPtr(control, GWL_EXSTYLE) | WS_EX_TRANSPARENT);
    }
}

void CResize::SetUp()
{
    const HWND dialog = m_pWnd ? m_pWnd->m_hWnd : nullptr;
    if (!dialog) return;
    ::GetWindowRect(dialog, &m_rcLast);
    if (!(m_nFlags & noMinimumTrack)) {
        // The starting size becomes the smallest the user can drag to.
        m_szMinTrack.cx = m_rcLast.right - m_rcLast.left;
        m_szMinTrack.cy = m_rcLast.bottom - m_rcLast.top;
    }
    if (!(m_nFlags & noClipChildren))
        ::SetWindowLongPtr(dialog, GWL_STYLE, ::GetWindowLongPtr(dialog, GWL_STYLE) | WS_CLIPCHILDREN);
    if (!(m_nFlags & noGrip)) {
        m_hGripBitmap = ::LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_SIZE));
        RECT client;
        ::GetClientRect(dialog, &client);
        m_hGrip = ::CreateWindowEx(0, u"Static", u"", WS_CHILD | WS_VISIBLE | SS_BITMAP, client.right - 16,
                                   client.bottom - 16, 16, 16, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGripId)), nullptr, nullptr);
        if (m_hGrip) {
            ::SendMessage(m_hGrip, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hGripBitmap));
            ::SetWindowPos(m_hGrip, HWND_TOP, client.right - 16, client.bottom - 16, 16, 16, 0);
            // Registered like any other control, with all factors 1, so Resize keeps it in the
            // corner.
            Add(kGripId, 1, 1, 1, 1);
        }
    }
}

// Adds each edge's share of the growth: edges 10, 10, 110, 30 with factors 0, 0, 1, 0 and a growth
// of 20 by 5 become 10, 10, 130, 30. True means the batch is still usable, even when nothing had
// to move.
bool CResize::CItem::Move(HDWP& batch, int dx, int dy)
{
    const float moved[4] = {m_rc[0] + m_fLeft * static_cast<float>(dx), m_rc[1] + m_fTop * static_cast<float>(dy),
                            m_rc[2] + m_fRight * static_cast<float>(dx), m_rc[3] + m_fBottom * static_cast<float>(dy)};
    if (std::memcmp(moved, m_rc, sizeof(m_rc)) == 0) return true;
    std::memcpy(m_rc, moved, sizeof(m_rc));
    // A control destroyed meanwhile keeps following the factors on paper.
    const HWND hwnd = m_pWnd ? m_pWnd->m_hWnd : nullptr;
    if (!hwnd || !::IsWindow(hwnd)) return true;
    // The call may return a different handle, which has to replace the old one; null means that
    // the batch is lost.
    batch = ::DeferWindowPos(batch, hwnd, nullptr, static_cast<int>(m_rc[0]), static_cast<int>(m_rc[1]),
                             static_cast<int>(m_rc[2] - m_rc[0]), static_cast<int>(m_rc[3] - m_rc[1]),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    return batch != nullptr;
}

void CResize::Resize()
{
    const HWND dialog = m_pWnd ? m_pWnd->m_hWnd : nullptr;
    if (!dialog || m_items.empty()) return;
    RECT now;
    ::GetWindowRect(dialog, &now);
    // Only the size counts: moving the window gives 0 and 0, and no control is touched.
    const int dx = (now.right - now.left) - (m_rcLast.right - m_rcLast.left);
    const int dy = (now.bottom - now.top) - (m_rcLast.bottom - m_rcLast.top);
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_items.size()));
    bool ok = batch != nullptr;
    for (auto& item : m_items) {
        if (!ok) break;
        ok = item->Move(batch, dx, dy);
    }
    // After a failure there is no valid batch left to end.
    if (ok) ::EndDeferWindowPos(batch);
    m_rcLast = now;
}

void CResize::OnGetMinMaxInfo(MINMAXINFO* info) const
{
    if (!info) return;
    // Windows asks for these limits while the window is still being created. Until SetUp has run
    // the rectangle is all zero, and a fixed width or height would come out as 0.
    if (m_rcLast.left || m_rcLast.top || m_rcLast.right || m_rcLast.bottom) {
        if (m_nFlags & fixedWidth) info->ptMaxSize.x = info->ptMaxTrackSize.x = m_rcLast.right - m_rcLast.left;
        if (m_nFlags & fixedHeight) info->ptMaxSize.y = info->ptMaxTrackSize.y = m_rcLast.bottom - m_rcLast.top;
    }
    // Zero means no limit was set, and the system's own value stays.
    if (m_szMinTrack.cx) info->ptMinTrackSize.x = m_szMinTrack.cx;
    if (m_szMinTrack.cy) info->ptMinTrackSize.y = m_szMinTrack.cy;
    if (m_szMaxTrack.cx) info->ptMaxTrackSize.x = m_szMaxTrack.cx;
    if (m_szMaxTrack.cy) info->ptMaxTrackSize.y = m_szMaxTrack.cy;
}

void CResize::LoadPlacement(LPCTSTR section)
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_pWnd || !m_pWnd->m_hWnd) return;
    LPBYTE data = nullptr;
    UINT bytes = 0;
    app->GetProfileBinary(section, u"WindowPlacement", &data, &bytes);
    // A record of any other size is ignored and the window stays where it is.
    if (data && bytes == kPlacementBytes) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof(wp);
        wp.flags = static_cast<UINT>(GetLong(data + 4));
        wp.showCmd = static_cast<UINT>(GetLong(data + 8));
        wp.ptMinPosition = {GetLong(data + 12), GetLong(data + 16)};
        wp.ptMaxPosition = {GetLong(data + 20), GetLong(data + 24)};
        wp.rcNormalPosition = {GetLong(data + 28), GetLong(data + 32), GetLong(data + 36), GetLong(data + 40)};
        ::SetWindowPlacement(m_pWnd->m_hWnd, &wp);
    }
    // GetProfileBinary allocates the buffer and leaves it to the caller; null is fine here.
    delete[] data;
}

void CResize::SavePlacement(LPCTSTR section)
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_pWnd || !m_pWnd->m_hWnd) return;
    WINDOWPLACEMENT wp{};
    wp.length = sizeof(wp);
    if (!::GetWindowPlacement(m_pWnd->m_hWnd, &wp)) return;
    BYTE record[kPlacementBytes];
    // The order must match the offsets in LoadPlacement: field i lies at byte 4 * i, so the left
    // edge of the normal rectangle, field 7, is read back from byte 28.
    const LONG fields[11] = {static_cast<LONG>(kPlacementBytes),
                             static_cast<LONG>(wp.flags),
                             static_cast<LONG>(wp.showCmd),
                             wp.ptMinPosition.x,
                             wp.ptMinPosition.y,
                             wp.ptMaxPosition.x,
                             wp.ptMaxPosition.y,
                             wp.rcNormalPosition.left,
                             wp.rcNormalPosition.top,
                             wp.rcNormalPosition.right,
                             wp.rcNormalPosition.bottom};
    for (int i = 0; i < 11; ++i) PutLong(record + 4 * i, fields[i]);
    app->WriteProfileBinary(section, u"WindowPlacement", record, kPlacementBytes);
}
