// What the workspace panel asks of its information tab, a window another
// subsystem makes (the panel is handed a maker for it).
#pragma once

#include "platform/base/windef.h"

#include <vector>

class CWnd;

class IInfoTab {
public:
    virtual ~IInfoTab() = default;
    // Shows the view of that name ("Documents", "Contents", "Index",
    // "Search", "Favorites", any letter case); other names do nothing.
    virtual void SelectTabByName(LPCTSTR name) = 0;
    // Shut-down: the views stop their worker threads and add their ids.
    virtual void StopWork(std::vector<DWORD>* threadIds) = 0;
};

// Makes the information tab as a hidden child of `parent` with the id; null
// when it cannot be made.
using InfoTabMaker = CWnd* (*)(CWnd* parent, UINT id);
