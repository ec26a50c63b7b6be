// The script object "Window": one window tab of the main window, as
// UM_GET_WINDOW_AT_TAB hands it out: the tab's item, the path of the
// document its window shows and the tab's text. Scripts read `path`,
// `name` (the tab's text) and `type`; the object is a snapshot of the tab
// as it was. The main window finds the tab again by its item.
#pragma once

#include "platform/com/DispatchObject.h"

class CXWindow : public DispatchObject {
public:
    CXWindow(void* tabItem, LPCTSTR path, LPCTSTR text);

    void* m_pTabItem;
    CString m_strPath, m_strText;

private:
    ~CXWindow() override = default;
};
