#include "browser/help/InfoViewDrawing.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDC.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

namespace help {

int FontTextHeight(HWND window, HFONT font, int otherwise)
{
    int height = otherwise;
    if (HDC dc = ::GetDC(window)) {
        HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
        TEXTMETRIC metrics{};
        if (::GetTextMetrics(dc, &metrics) && metrics.tmHeight > 0) height = metrics.tmHeight;
        if (old) ::SelectObject(dc, old);
        ::ReleaseDC(window, dc);
    }
    return height;
}

void FillButtonFace(CDC* dc)
{
    RECT box{};
    ::GetClipBox(dc->m_hDC, &box);
    HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    ::FillRect(dc->m_hDC, &box, brush);
    ::DeleteObject(brush);
}

} // namespace help
