#include "browser/help/InfoViewDrawing.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWnd.h"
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

BOOL CreateTabView(CWnd& view, CWnd* parent, UINT id, LPCTSTR name)
{
    static LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return view.CWnd::CreateEx(0, windowClass, name, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                              CRect(0, 0, 10, 10), parent, id);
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
