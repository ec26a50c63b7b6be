/*
 * Reads control and window text in two steps, asking for the length first and then filling a
 * buffer with one extra unit for the NUL.
 */
#include "platform/mfc/AfxText.h"

#include "platform/win/winuser.h"

#include <algorithm>
#include <string>

namespace vesk::afx {

CString ItemText(HWND hWnd, UINT lenMsg, UINT textMsg, WPARAM index)
{
    const LRESULT n = ::SendMessage(hWnd, lenMsg, index, 0);
    if (n < 0) return CString();
    std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
    const LRESULT got = ::SendMessage(hWnd, textMsg, index, reinterpret_cast<LPARAM>(buf.data()));
    // A control that reports more than it announced is cut to the announced length; an error or
    // zero gives empty text.
    buf.resize(got > 0 ? std::min(static_cast<size_t>(got), static_cast<size_t>(n)) : 0);
    return CString(std::u16string_view(buf));
}

CString WindowText(HWND hWnd)
{
    const int n = ::GetWindowTextLength(hWnd);
    std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
    const int got = ::GetWindowText(hWnd, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(got > 0 ? got : 0));
    return CString(std::u16string_view(buf));
}

} // namespace vesk::afx
