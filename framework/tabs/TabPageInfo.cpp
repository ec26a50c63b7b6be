#include "framework/tabs/TabPageInfo.h"

#include "platform/mfc/CWnd.h"

_tagPAGEINFO& CopyTabPageInfo(_tagPAGEINFO& destination, const _tagPAGEINFO& source)
{
    if (&destination == &source) return destination;
    destination.pageWindow = source.pageWindow;
    destination.pageHandle = source.pageHandle;
    destination.pageTitle = source.pageTitle;
    destination.hasHorzScroll = source.hasHorzScroll;
    destination.hasVertScroll = source.hasVertScroll;
    destination.horzScrollInfo = source.horzScrollInfo;
    destination.vertScrollInfo = source.vertScrollInfo;
    destination.isDesigner = source.isDesigner;
    return destination;
}

void DestroyTabPageInfo(_tagPAGEINFO& info) { info.pageTitle.Empty(); }

void MoveWindowToRect(const RECT& rect, CWnd* window, BOOL repaint)
{
    if (!window || !::IsWindow(window->m_hWnd)) return;
    ::MoveWindow(window->m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}
