/*
 * Carries out the chores the control procedures share: messages to the parent, font measuring,
 * resource images, window text and the clipboard. Nothing is kept between calls, and each screen
 * DC or clipboard opened is given back before the function returns. Painting code asks
 * ControlColor for its brush and PaintFont for its font, and FontHeight measures that same font,
 * so layout and drawing agree.
 */
#include "platform/win/controls/ControlSupport.h"

#include "platform/base/globalmem.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/wingdi.h"

#include <cstring>

namespace vesk::ctl {

void NotifyParent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (!parent) return;
    SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

HBRUSH ControlColor(HWND control, HDC dc, UINT msg, HWND to)
{
    HWND parent = to ? to : GetParent(control);
    LRESULT r = 0;
    if (parent) r = SendMessage(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    // A parent that answers 0, or no parent at all, leaves the choice to the default handling.
    if (!r) r = DefWindowProc(control, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    return reinterpret_cast<HBRUSH>(r);
}

HFONT PaintFont(HFONT set) { return set ? set : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int FontHeight(HFONT font, int* avgCharWidth)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, PaintFont(font));
    TEXTMETRICW tm{};
    GetTextMetrics(dc, &tm);
    if (avgCharWidth) {
        SIZE sz{};
        static const char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The mean of the 52 letters, rounded to nearest: 338 pixels give 338 / 26 = 13, then (13
        // + 1) / 2 = 7.
        GetTextExtentPoint32(dc, kAlphabet, 52, &sz);
        *avgCharWidth = (sz.cx / 26 + 1) / 2;
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return tm.tmHeight > 0 ? tm.tmHeight : 13;
}

bool KeyIsDown(int vk) { return GetKeyState(vk) < 0; }

HANDLE LoadResourceImage(HINSTANCE instance, LPCWSTR name, UINT type)
{
    // Shared: statics do not own the images they load, as on Windows.
    HANDLE h = LoadImage(instance, name, type, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    // Names the module lacks are tried again as standard system images.
    if (!h && instance) h = LoadImage(nullptr, name, type, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
    return h;
}

std::u16string ControlText(HWND hwnd)
{
    int n = GetWindowTextLength(hwnd);
    std::u16string s(static_cast<size_t>(n) + 1, u'\0');
    n = GetWindowText(hwnd, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(0, n)));
    return s;
}

bool PutClipboardText(HWND owner, const std::u16string& text)
{
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    if (mem) {
        auto* p = static_cast<char16_t*>(GlobalLock(mem));
        std::memcpy(p, text.c_str(), (text.size() + 1) * sizeof(char16_t));
        GlobalUnlock(mem);
        // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
        // failure.
        if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
    }
    CloseClipboard();
    return mem != nullptr;
}

bool GetClipboardText(HWND owner, std::u16string* text)
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner)) return false;
    bool ok = false;
    if (HANDLE mem = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const char16_t*>(GlobalLock(mem))) {
            // The block's size bounds the scan, because the data may come without a terminating
            // zero.
            size_t max = GlobalSize(mem) / sizeof(char16_t);
            size_t n = 0;
            while (n < max && p[n]) ++n;
            text->assign(p, n);
            GlobalUnlock(mem);
            ok = true;
        }
    }
    CloseClipboard();
    return ok;
}

} // namespace vesk::ctl
