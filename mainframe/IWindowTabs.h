// The row of window tabs over the MDI client, as the main window's handlers
// use it: one tab per MDI child frame, in the order the user arranged them.
// The tab client implements it once it exists; while the main window has
// none, window tabs are off and the handlers answer as without tabs.
#pragma once

#include "platform/base/CString.h"

class CMDIChildWnd;

class IWindowTabs {
public:
    virtual ~IWindowTabs() = default;
    virtual int GetTabCount() const = 0;
    // The MDI child frame of the tab at the index (null when it has none)
    // and the item that stands for the tab.
    virtual CMDIChildWnd* GetTabFrame(int index) const = 0;
    virtual void* GetTabItem(int index) const = 0;
    virtual CString GetTabText(int index) const = 0;
    virtual int GetCurrentTab() const = 0;
    // Moves the tab at `from` to `to`; the others keep their order.
    virtual void MoveTab(int from, int to) = 0;
    // Shows the frame's tab as the current one.
    virtual void ActivateChild(CMDIChildWnd* frame, BOOL redraw, BOOL select) = 0;
    // Brings the tabs into line with the MDI child frames.
    virtual void UpdateContents() = 0;
    // Whether the tab control shows its tabs in several rows.
    virtual bool HasSeveralRows() const = 0;
};

// The index of the tab whose context menu was opened last, -1 before any.
extern int g_nWindowTabContextIndex;
