/*
 * Makes, places and releases the windows used as pages, and manages their control ids. The id
 * functions share two lists owned by the caller: taking an id moves it from the free list to the
 * issued one, and releasing the page moves it back. Both lists must therefore be the same pair for
 * each call on behalf of one container.
 */
#include "framework/tabs/TabPageInfo.h"

#include <algorithm>

#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afxmsg.h"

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

BOOL CreateViewPage(CWnd* container, CWnd* activePage, CRuntimeClass* viewClass, CCreateContext* context,
                    const RECT& rect, UINT id, const std::function<BOOL(CWnd*)>& insert)
{
    CCreateContext own;
    bool filled = false;
    if (!context) {
        context = &own;
        if (auto* active = dynamic_cast<CView*>(activePage)) {
            own.m_pCurrentDoc = active->GetDocument();
            own.m_pNewDocTemplate = own.m_pCurrentDoc ? own.m_pCurrentDoc->GetDocTemplate() : nullptr;
            own.m_pLastView = active;
            filled = true;
        }
    }
    own.m_pNewViewClass = viewClass;
    CObject* object = viewClass->CreateObject();
    auto* wnd = dynamic_cast<CWnd*>(object);
    if (!wnd) {
        delete object;
        return FALSE;
    }
    if (!wnd->Create(nullptr, u"", WS_CHILD | WS_VISIBLE, rect, container, id, context)) return FALSE;
    // The handle is kept because insert may destroy the window and its object; from here on wnd is
    // not followed again.
    const HWND created = wnd->m_hWnd;
    if (!insert(wnd)) {
        ::DestroyWindow(created);
        return FALSE;
    }
    // The first update is sent only when the context was filled in here from an active view. The
    // handle is looked up anew, since the window may be gone by now.
    if (filled && ::IsWindow(created) && dynamic_cast<CView*>(CWnd::FromHandlePermanent(created)))
        ::SendMessage(created, WM_INITIALUPDATE, 0, 0);
    return TRUE;
}

DWORD NextPageId(std::vector<DWORD>& freeIds, std::vector<DWORD>& issuedIds, const std::function<bool(DWORD)>& inUse)
{
    for (;;) {
        DWORD id = 0;
        // The front entry is a counter and released ids are stacked behind it. An empty list gives
        // 1 and becomes {2}; {6, 3} gives 3 and leaves {6}; {6} gives 6 and becomes {7}.
        if (freeIds.size() <= 1) {
            id = freeIds.empty() ? 1 : freeIds.front();
            freeIds.assign(1, id + 1);
        } else {
            id = freeIds.back();
            freeIds.pop_back();
        }
        // The refused id has already left the list or been counted past, so the next round tries
        // another.
        if (inUse(id)) continue;
        issuedIds.push_back(id);
        return id;
    }
}

void ReleasePageWindow(HWND page, BOOL destroy, std::vector<DWORD>& freeIds, std::vector<DWORD>& issuedIds)
{
    // The id must be read before the window is destroyed, while the handle can still answer.
    const DWORD id = static_cast<DWORD>(::GetDlgCtrlID(page));
    auto issued = std::find(issuedIds.begin(), issuedIds.end(), id);
    if (issued != issuedIds.end()) {
        issuedIds.erase(issued);
        freeIds.push_back(id);
    }
    if (!destroy) return;
    if (CWnd* wnd = CWnd::FromHandlePermanent(page)) wnd->DestroyWindow();
    else ::DestroyWindow(page);
}
