// The private messages between the information tab and its views.
#pragma once

#include "platform/win/winuser.h"

// The collection was delivered (lParam: the tab); the views start working.
constexpr UINT UM_INFO_REFRESH = WM_APP + 2540;
// The active subset changed (lParam: the tab).
constexpr UINT UM_INFO_LIST_RELOAD = WM_APP + 2518;
// The view gives the keyboard focus to its input box.
constexpr UINT UM_INFO_FOCUS_INPUT = WM_APP + 2541;
// Shut-down: lParam a std::vector<DWORD>* collecting the ids of the
// threads a view stopped and that must be waited for.
constexpr UINT UM_INFO_DOCUMENTS_UPDATE = 35306;
// A view gives the keyboard focus to its control in lParam (the Tab key's
// next tab stop).
constexpr UINT UM_DIALOG_FOCUS_CONTROL = WM_APP + 2591;
// A search ended (lParam 0) or the view shows its saved result (-1).
constexpr UINT UM_INFO_SEARCH_DONE = WM_APP + 2542;
