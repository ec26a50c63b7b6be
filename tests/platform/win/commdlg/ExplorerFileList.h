// The Explorer-style file dialog's file list as tests reach it: the list
// view that is the first child of the container 1121. A selection set here
// reaches the name field once the dialog has had its posted update, which
// SelectRows waits for.
#pragma once

#include "platform/display/HeadlessTest.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/winuser.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace explorer_list {

inline HWND Of(HWND dialog)
{
    const HWND container = dialog ? ::GetDlgItem(dialog, 1121) : nullptr;
    return container ? ::GetWindow(container, GW_CHILD) : nullptr;
}

inline int Count(HWND dialog) { return static_cast<int>(::SendMessage(Of(dialog), LVM_GETITEMCOUNT, 0, 0)); }

inline std::u16string Text(HWND dialog, int row)
{
    char16_t buf[MAX_PATH + 1] = {};
    LVITEM item{};
    item.pszText = buf;
    item.cchTextMax = MAX_PATH + 1;
    ::SendMessage(Of(dialog), LVM_GETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    return buf;
}

inline std::vector<std::u16string> Texts(HWND dialog)
{
    std::vector<std::u16string> texts;
    for (int i = 0, n = Count(dialog); i < n; ++i) texts.push_back(Text(dialog, i));
    return texts;
}

// The row shown as `text` (folders end in '/'), -1 for none.
inline int Find(HWND dialog, const char16_t* text)
{
    LVFINDINFO find{};
    find.flags = LVFI_STRING;
    find.psz = text;
    return static_cast<int>(::SendMessage(Of(dialog), LVM_FINDITEM, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&find)));
}

inline void SetSelected(HWND dialog, int row, bool selected)
{
    LVITEM item{};
    item.stateMask = LVIS_SELECTED;
    item.state = selected ? LVIS_SELECTED : 0;
    ::SendMessage(Of(dialog), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Selects exactly these rows (-1: every row) and lets the dialog take it in.
inline void SelectRows(HWND dialog, std::initializer_list<int> rows)
{
    SetSelected(dialog, -1, false);
    for (int row : rows) SetSelected(dialog, row, true);
    vesk::display::test::PumpUntilIdle();
}

inline std::vector<int> Selected(HWND dialog)
{
    std::vector<int> rows;
    for (int i = 0, n = Count(dialog); i < n; ++i)
        if (::SendMessage(Of(dialog), LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED)
            rows.push_back(i);
    return rows;
}

// The middle of a row's left end, in the list view's client coordinates.
inline POINT RowPoint(HWND dialog, int row)
{
    RECT r{};
    r.left = LVIR_BOUNDS;
    ::SendMessage(Of(dialog), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    return POINT{r.left + 5, (r.top + r.bottom) / 2};
}

} // namespace explorer_list
