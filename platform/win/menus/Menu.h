// The menu object model shared by the menu sources: a table of menus by
// handle, each a list of items. Guarded by the layer's user lock.
#pragma once

#include "platform/win/menus/menus.h"

#include <memory>
#include <string>
#include <vector>

namespace vesk::win::menus {

struct MenuItem {
    UINT type = MFT_STRING; // MFT_ bits
    UINT state = 0;         // MFS_ bits
    UINT id = 0;
    HMENU sub = nullptr;
    HBITMAP checked = nullptr;
    HBITMAP unchecked = nullptr;
    HBITMAP bitmap = nullptr;
    ULONG_PTR data = 0;
    std::u16string text;
    RECT rect{}; // laid out, in the menu window (or the bar, window coordinates)
};

struct Menu {
    HMENU handle = nullptr;
    bool popup = false;
    bool system = false;
    HWND owner = nullptr; // the window whose bar (or system menu) this is
    std::vector<MenuItem> items;
    int barHeight = 0;
};

// Lock held by callers of these.
Menu* FindMenu(HMENU h);                   // null + ERROR_INVALID_MENU_HANDLE
int ItemIndex(Menu* m, UINT item, UINT flags, Menu** where); // -1 when not found; searches sub-menus by command
HMENU NewMenu(bool popup);

// The text before a tab, the text after it, and the mnemonic character (0 if none).
void SplitText(const std::u16string& s, std::u16string* label, std::u16string* accel);
char16_t Mnemonic(const std::u16string& s);
char16_t UpperChar(char16_t c);

// The bar of a frame window (not a child) or null.
HMENU BarOf(HWND hwnd);
// Measures a menu with the owner's help (WM_MEASUREITEM), as a popup: the size of its window.
SIZE LayoutPopup(HMENU menu, HWND owner);
// Lays the bar out across `width`; its height.
int LayoutBar(HMENU menu, HWND owner, int width);
// Paints one item of a popup or bar.
void DrawItem(HDC dc, HMENU menu, int index, HWND owner, bool bar, bool selected);

} // namespace vesk::win::menus
