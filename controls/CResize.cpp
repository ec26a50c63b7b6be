#include "controls/CResize.h"

#include "platform/base/wstring.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/controls/stdctrls.h"

#include <cstring>

namespace {

constexpr UINT kPlacementBytes = 44;

void PutLong(BYTE* out, LONG value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(v >> (8 * i));
}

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
    if (m_hGrip && ::IsWindow(m_hGrip)) ::DestroyWindow(m_hGrip);
    if (m_hGripBitmap) ::DeleteObject(m_hGripBitmap);
}

void CResize::Add(int id, float left, float top, float right, float bottom)
{
    for (Item& item : m_items) {
        if (item.id != id) continue;
        item.left += left;
        item.top += top;
        item.right += right;
        item.bottom += bottom;
        return;
    }
    const HWND dialog = m_pWnd ? m_pWnd->m_hWnd : nullptr;
    const HWND control = dialog ? ::GetDlgItem(dialog, id) : nullptr;
    if (!control) return;
    RECT rc;
    ::GetWindowRect(control, &rc);
    POINT corners[2] = {{rc.left, rc.top}, {rc.right, rc.bottom}};
    ::ScreenToClient(dialog, &corners[0]);
    ::ScreenToClient(dialog, &corners[1]);
    Item item;
    item.hwnd = control;
    item.id = id;
    item.left = left;
    item.top = top;
    item.right = right;
    item.bottom = bottom;
    item.rc[0] = static_cast<float>(corners[0].x);
    item.rc[1] = static_cast<float>(corners[0].y);
    item.rc[2] = static_cast<float>(corners[1].x);
    item.rc[3] = static_cast<float>(corners[1].y);
    m_items.push_back(item);

    if (!(m_nFlags & opaqueGroupBoxes)) {
        char16_t cls[32] = {};
        ::GetClassName(control, cls, 32);
        const LONG_PTR style = ::GetWindowLongPtr(control, GWL_STYLE);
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
            Add(kGripId, 1, 1, 1, 1);
        }
    }
}

bool CResize::Item::Move(HDWP& batch, int dx, int dy)
{
    const float moved[4] = {rc[0] + left * static_cast<float>(dx), rc[1] + top * static_cast<float>(dy),
                            rc[2] + right * static_cast<float>(dx), rc[3] + bottom * static_cast<float>(dy)};
    if (std::memcmp(moved, rc, sizeof(rc)) == 0) return true;
    std::memcpy(rc, moved, sizeof(rc));
    // A control destroyed meanwhile keeps following the factors on paper.
    if (!::IsWindow(hwnd)) return true;
    batch = ::DeferWindowPos(batch, hwnd, nullptr, static_cast<int>(rc[0]), static_cast<int>(rc[1]),
                             static_cast<int>(rc[2] - rc[0]), static_cast<int>(rc[3] - rc[1]),
                             SWP_NOZORDER | SWP_NOACTIVATE);
    return batch != nullptr;
}

void CResize::Resize()
{
    const HWND dialog = m_pWnd ? m_pWnd->m_hWnd : nullptr;
    if (!dialog || m_items.empty()) return;
    RECT now;
    ::GetWindowRect(dialog, &now);
    const int dx = (now.right - now.left) - (m_rcLast.right - m_rcLast.left);
    const int dy = (now.bottom - now.top) - (m_rcLast.bottom - m_rcLast.top);
    HDWP batch = ::BeginDeferWindowPos(static_cast<int>(m_items.size()));
    bool ok = batch != nullptr;
    for (Item& item : m_items) {
        if (!ok) break;
        ok = item.Move(batch, dx, dy);
    }
    if (ok) ::EndDeferWindowPos(batch);
    m_rcLast = now;
}

void CResize::OnGetMinMaxInfo(MINMAXINFO* info) const
{
    if (!info) return;
    if (m_rcLast.left || m_rcLast.top || m_rcLast.right || m_rcLast.bottom) {
        if (m_nFlags & fixedWidth) info->ptMaxSize.x = info->ptMaxTrackSize.x = m_rcLast.right - m_rcLast.left;
        if (m_nFlags & fixedHeight) info->ptMaxSize.y = info->ptMaxTrackSize.y = m_rcLast.bottom - m_rcLast.top;
    }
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
