#include "platform/mfc/CMiniFrameWnd.h"

IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)

CMiniFrameWnd::CMiniFrameWnd() = default;

BOOL CMiniFrameWnd::Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                           CWnd* pParentWnd, UINT nID)
{
    // This class's own CreateEx (the framework's takes one more argument,
    // with a default, which some compilers find as good a match).
    using Own = BOOL (CMiniFrameWnd::*)(DWORD, LPCTSTR, LPCTSTR, DWORD, const RECT&, CWnd*, UINT);
    return (this->*static_cast<Own>(&CMiniFrameWnd::CreateEx))(0, lpClassName, lpWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CMiniFrameWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle,
                             const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    m_strTitle = lpWindowName ? lpWindowName : u"";
    // The thin caption of a palette is a tool window's.
    return CWnd::CreateEx(dwExStyle | WS_EX_TOOLWINDOW, lpClassName, lpWindowName, dwStyle, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top, AfxHwndOf(pParentWnd),
                          reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), nullptr);
}

BOOL CMiniFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    DWORD style = static_cast<DWORD>(cs.style);
    if (style & (MFS_THICKFRAME | MFS_4THICKFRAME)) style |= WS_THICKFRAME;
    style &= ~(MFS_SYNCACTIVE | MFS_4THICKFRAME | MFS_THICKFRAME | MFS_MOVEFRAME | MFS_BLOCKSYSMENU);
    cs.style = static_cast<LONG>(style);
    return CFrameWnd::PreCreateWindow(cs);
}
