// One page of a tab view container and the helpers that copy, free and
// place it.
#pragma once

#include "platform/base/CString.h"

#include <functional>
#include <vector>
#include "platform/win/winuser.h"

class CWnd;
struct CRuntimeClass;
struct CCreateContext;

struct _tagPAGEINFO {
    // The page window; not owned unless the page is deleted with destruction.
    CWnd* pageWindow = nullptr;
    // The window's handle when it became a page: a page window destroyed
    // behind the container's back is recognised by it without touching the
    // (possibly deleted) object.
    HWND pageHandle = nullptr;
    CString pageTitle;
    // Whether the page had scroll bars of its own when the container took
    // them over, and their state as last read.
    BOOL hasHorzScroll = FALSE;
    BOOL hasVertScroll = FALSE;
    SCROLLINFO horzScrollInfo{};
    SCROLLINFO vertScrollInfo{};
    // The page answered UM_QUERY_DESIGNER_VIEW: it keeps its vertical
    // scrolling, and the container reserves no vertical bar for it.
    int isDesigner = 0;
};

// Copies every field (the title shares its string); returns the destination.
_tagPAGEINFO& CopyTabPageInfo(_tagPAGEINFO& destination, const _tagPAGEINFO& source);
// Releases the title.
void DestroyTabPageInfo(_tagPAGEINFO& info);
// Moves the window onto the rectangle.
void MoveWindowToRect(const RECT& rect, CWnd* window, BOOL repaint);

// Makes a view (or any window class) as a page of `container`: with no
// context, one naming the active page's document, so that the new view joins
// it. `insert` places the created window as a page; when it refuses, the
// window is destroyed. A view made on the active page's document gets its
// first update. FALSE when the class makes no window or either step fails.
BOOL CreateViewPage(CWnd* container, CWnd* activePage, CRuntimeClass* viewClass, CCreateContext* context,
                    const RECT& rect, UINT id, const std::function<BOOL(CWnd*)>& insert);

// The control id for a container's next page: the last entry of the free
// list, or, when that entry is the only one, its value (the entry moving on
// by one). An id a window of the container already holds is never handed out
// a second time; the id is recorded as issued.
DWORD NextPageId(std::vector<DWORD>& freeIds, std::vector<DWORD>& issuedIds, const std::function<bool(DWORD)>& inUse);
// A page window leaves its container: its id goes back to the free list
// only when the container handed it out (an id the caller chose stays the
// caller's), and the window is destroyed when asked.
void ReleasePageWindow(HWND page, BOOL destroy, std::vector<DWORD>& freeIds, std::vector<DWORD>& issuedIds);
