#include "platform/win/commctrl/BarSupport.h"

#include "platform/base/stringtable.h"
#include "platform/gdi/wingdi.h"

namespace vesk::bars {

LRESULT SendNotify(HWND control, UINT code, NMHDR* nm, HWND to)
{
    nm->hwndFrom = control;
    nm->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
    nm->code = code;
    if (!to) to = GetParent(control);
    if (!to) return 0;
    return SendMessage(to, WM_NOTIFY, nm->idFrom, reinterpret_cast<LPARAM>(nm));
}

std::u16string TextOrResource(HINSTANCE instance, LPCWSTR text)
{
    if (!text) return {};
    if (IS_INTRESOURCE(text)) {
        WCHAR buf[1024];
        int n = LoadString(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buf, 1024);
        return std::u16string(buf, static_cast<size_t>(n > 0 ? n : 0));
    }
    return text;
}

int CopyOut(const std::u16string& text, LPWSTR buffer, int cch)
{
    if (!buffer || cch <= 0) return 0;
    int n = static_cast<int>(text.size()) < cch - 1 ? static_cast<int>(text.size()) : cch - 1;
    text.copy(buffer, static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

RECT ClientRect(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

void DrawDownArrow(HDC dc, const RECT& r, COLORREF color)
{
    int cx = (r.left + r.right) / 2;
    int cy = (r.top + r.bottom) / 2 - 1;
    HBRUSH b = CreateSolidBrush(color);
    for (int i = 0; i < 3; ++i) {
        RECT line{cx - 2 + i, cy + i, cx + 3 - i, cy + i + 1};
        FillRect(dc, &line, b);
    }
    DeleteObject(b);
}

bool Contains(const RECT& r, POINT pt) { return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom; }

} // namespace vesk::bars
