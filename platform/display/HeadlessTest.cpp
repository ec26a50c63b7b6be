// The test driver of the headless display (see HeadlessTest.h).
#include "platform/display/HeadlessTest.h"

#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/base/wintime.h"
#include "platform/gdi/gdidefs.h"

#include <cairo.h>

#include <algorithm>
#include <vector>

namespace vesk::display::test {

namespace {

// Input is injected at the top-level window with a screen point, even when a test names a child.
HWND Root(HWND hwnd) { return GetAncestor(hwnd, GA_ROOT); }

// One running RunModalLoop; it lives on that call's stack.
struct ModalLevel {
    bool ended = false;
    int result = 0;
};
// Innermost loop last. Being per thread, it lets EndModalLoop reach only loops of the calling
// thread.
thread_local std::vector<ModalLevel*> t_modal;

UINT ActionMessage()
{
    // A registered message id lies outside the range that programs number themselves, so it cannot
    // collide with a window's private messages.
    static UINT id = RegisterWindowMessage(u"VeskHeadlessModalAction");
    return id;
}

} // namespace

POINT ToScreen(HWND hwnd, POINT client)
{
    ClientToScreen(hwnd, &client);
    return client;
}

void MouseMove(HWND hwnd, POINT client) { vesk::input::MouseMove(Root(hwnd), ToScreen(hwnd, client)); }

void MouseDown(HWND hwnd, POINT client, Button button)
{
    vesk::input::MouseButton(Root(hwnd), ToScreen(hwnd, client), button, true);
}

void MouseUp(HWND hwnd, POINT client, Button button)
{
    vesk::input::MouseButton(Root(hwnd), ToScreen(hwnd, client), button, false);
}

void Click(HWND hwnd, POINT client, Button button)
{
    // The pointer arrives first, as it would with a real mouse, so the press happens at a place
    // already moved to.
    MouseMove(hwnd, client);
    MouseDown(hwnd, client, button);
    MouseUp(hwnd, client, button);
}

void DoubleClick(HWND hwnd, POINT client, Button button)
{
    Click(hwnd, client, button);
    MouseDown(hwnd, client, button);
    MouseUp(hwnd, client, button);
}

void Wheel(HWND hwnd, POINT client, int delta) { vesk::input::MouseWheel(Root(hwnd), ToScreen(hwnd, client), delta); }

void ClickWindowPoint(HWND hwnd, POINT window, Button button)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    // Measured from the corner of the frame, not the client area: point 5,5 of a window at 100,50
    // becomes 105,55.
    POINT p{r.left + window.x, r.top + window.y};
    vesk::input::MouseMove(Root(hwnd), p);
    vesk::input::MouseButton(Root(hwnd), p, button, true);
    vesk::input::MouseButton(Root(hwnd), p, button, false);
}

void KeyDown(UINT vk) { vesk::input::Key(vk, 0, false, true); }
void KeyUp(UINT vk) { vesk::input::Key(vk, 0, false, false); }

void Press(UINT vk, bool shift, bool ctrl, bool alt)
{
    if (shift) KeyDown(VK_SHIFT);
    if (ctrl) KeyDown(VK_CONTROL);
    if (alt) KeyDown(VK_MENU);
    KeyDown(vk);
    KeyUp(vk);
    // Modifiers are released in the reverse order of their pressing, so they nest around the key.
    if (alt) KeyUp(VK_MENU);
    if (ctrl) KeyUp(VK_CONTROL);
    if (shift) KeyUp(VK_SHIFT);
}

void Type(std::u16string_view text)
{
    for (char16_t c : text) {
        // The low byte is the virtual key and the high byte holds Shift, Ctrl and Alt as bits 1, 2
        // and 4. A capital A gives 0x141: key 0x41 with Shift. A character without a key is sent
        // as text instead.
        SHORT k = VkKeyScan(c);
        if (k == -1) {
            vesk::input::Text(std::u16string_view(&c, 1));
            continue;
        }
        Press(static_cast<UINT>(k & 0xFF), (k & 0x100) != 0, (k & 0x200) != 0, (k & 0x400) != 0);
    }
}

int PumpUntilIdle()
{
    int n = 0;
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            // Reading the quit message removed it, so it is posted again for the loop outside.
            // Leaving at once matters, as this loop would otherwise keep fetching its own repost.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
        ++n;
    }
    return n;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        PumpUntilIdle();
        // Tested after pumping and before the deadline, so the condition is checked at least once
        // even with a timeout of 0.
        if (done()) return true;
        ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        // The wait is cut to 20 ms at most, so a condition that another thread changes without
        // sending a message is still noticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min<ULONGLONG>(end - now, 20)), QS_ALLINPUT);
    }
}

int RunModalLoop(const std::function<void()>& action)
{
    ModalLevel level;
    t_modal.push_back(&level);
    const std::function<void()>* pending = action ? &action : nullptr;
    // The message carries the address of the caller's function, not a copy, so it is good only
    // while this call runs.
    if (pending) PostThreadMessage(GetCurrentThreadId(), ActionMessage(), 0, reinterpret_cast<LPARAM>(pending));
    MSG m;
    while (!level.ended) {
        BOOL r = GetMessage(&m, nullptr, 0, 0);
        if (r == 0) {
            // A quit ends the loop and is seen again by the loop outside.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (r == -1) break;
        // A thread message has no window, and DispatchMessage would deliver it nowhere; the action
        // is therefore run here, inside the loop.
        if (!m.hwnd && m.message == ActionMessage()) {
            (*reinterpret_cast<const std::function<void()>*>(m.lParam))();
            continue;
        }
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    t_modal.pop_back();
    return level.result;
}

void EndModalLoop(int result)
{
    if (t_modal.empty()) return;
    t_modal.back()->ended = true;
    t_modal.back()->result = result;
    // GetMessage may be blocking; this empty message wakes it so that the loop tests ended again.
    PostThreadMessage(GetCurrentThreadId(), WM_NULL, 0, 0);
}

COLORREF WindowPixelAt(HWND hwnd, int x, int y)
{
    HWND root = Root(hwnd);
    cairo_surface_t* s = vesk::TopLevelSurface(root);
    if (!s) return CLR_INVALID;
    RECT wr, rr;
    GetWindowRect(hwnd, &wr);
    GetWindowRect(root, &rr);
    // Checked against the window itself before the surface, so a point beyond a child's edge does
    // not return a pixel of its neighbour.
    if (x < 0 || y < 0 || x >= wr.right - wr.left || y >= wr.bottom - wr.top) return CLR_INVALID;
    // The surface belongs to the whole top-level window. For a child at 110,80 in a root at
    // 100,50, its pixel 3,4 is at 13,34.
    int sx = wr.left - rr.left + x, sy = wr.top - rr.top + y;
    // Cairo must finish pending drawing before the memory is read directly.
    cairo_surface_flush(s);
    if (sx >= cairo_image_surface_get_width(s) || sy >= cairo_image_surface_get_height(s)) return CLR_INVALID;
    const unsigned char* data = cairo_image_surface_get_data(s);
    auto px = *reinterpret_cast<const uint32_t*>(data + sy * cairo_image_surface_get_stride(s) + sx * 4);
    // The pixel word has red in its high colour byte while a COLORREF has it in the lowest, so the
    // channels are taken apart and repacked.
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

COLORREF PixelAt(HWND hwnd, int x, int y)
{
    POINT p{x, y};
    RECT client;
    GetClientRect(hwnd, &client);
    // Tests the client area separately, because WindowPixelAt would accept points on the frame.
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom) return CLR_INVALID;
    ClientToScreen(hwnd, &p);
    RECT wr;
    GetWindowRect(hwnd, &wr);
    return WindowPixelAt(hwnd, p.x - wr.left, p.y - wr.top);
}

bool SaveWindowPng(HWND hwnd, const std::string& path)
{
    HWND root = Root(hwnd);
    cairo_surface_t* s = vesk::TopLevelSurface(root);
    if (!s) return false;
    RECT wr, rr;
    GetWindowRect(hwnd, &wr);
    GetWindowRect(root, &rr);
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    if (w <= 0 || h <= 0) return false;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(out);
    // Shifting the source by the window's offset in its root puts the window's corner at 0,0 of
    // the picture, and the picture's size cuts off the rest.
    cairo_set_source_surface(cr, s, -(wr.left - rr.left), -(wr.top - rr.top));
    cairo_paint(cr);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(out, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(out);
    return ok;
}

} // namespace vesk::display::test
