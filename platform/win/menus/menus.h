// Menus and keyboard accelerators of the window layer.
#pragma once

#include "platform/win/winuser.h"

#include <initializer_list>
#include <vector>

// --- Item flags of AppendMenu/InsertMenu/ModifyMenu
constexpr UINT MF_INSERT = 0x0000;
// The operation bits reuse item and state values: 0x0080 is also MF_HILITE, 0x0100 MF_OWNERDRAW,
// 0x0200 MF_USECHECKBITMAPS and 0x1000 MF_DEFAULT. A flags word can be decoded only when the call
// it belongs to is known.
constexpr UINT MF_CHANGE = 0x0080;
constexpr UINT MF_APPEND = 0x0100;
constexpr UINT MF_DELETE = 0x0200;
constexpr UINT MF_REMOVE = 0x1000;
constexpr UINT MF_BYCOMMAND = 0x0000;
// MF_BYCOMMAND is zero and cannot be tested with &, so test this bit and take its absence to mean
// "by command".
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_USECHECKBITMAPS = 0x0200;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BITMAP = 0x0004;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_UNHILITE = 0x0000;
constexpr UINT MF_HILITE = 0x0080;
constexpr UINT MF_DEFAULT = 0x1000;
constexpr UINT MF_SYSMENU = 0x2000;
constexpr UINT MF_HELP = 0x4000;
constexpr UINT MF_RIGHTJUSTIFY = 0x4000;
constexpr UINT MF_MOUSESELECT = 0x8000;

constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_BITMAP = MF_BITMAP;
constexpr UINT MFT_MENUBARBREAK = MF_MENUBARBREAK;
constexpr UINT MFT_MENUBREAK = MF_MENUBREAK;
constexpr UINT MFT_OWNERDRAW = MF_OWNERDRAW;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
// Shares 0x2000 with MF_SYSMENU, so the bit means right-to-left order only when it is read from an
// item type.
constexpr UINT MFT_RIGHTORDER = 0x2000;
constexpr UINT MFT_RIGHTJUSTIFY = MF_RIGHTJUSTIFY;

// Images the system draws for bitmap items: the window icon of a system menu
// (the window is the item's data) and the caption buttons an MDI frame's bar
// shows for a maximised child.
inline const HBITMAP HBMMENU_SYSTEM = reinterpret_cast<HBITMAP>(1);
// These are small integers posing as handles, not GDI bitmaps, so compare against them before
// handing an item's bitmap to a drawing call. A reinterpret_cast is not a constant expression,
// which rules out constexpr here.
inline const HBITMAP HBMMENU_MBAR_RESTORE = reinterpret_cast<HBITMAP>(2);
inline const HBITMAP HBMMENU_MBAR_MINIMIZE = reinterpret_cast<HBITMAP>(3);
inline const HBITMAP HBMMENU_MBAR_CLOSE = reinterpret_cast<HBITMAP>(5);
inline const HBITMAP HBMMENU_MBAR_CLOSE_D = reinterpret_cast<HBITMAP>(6);
inline const HBITMAP HBMMENU_MBAR_MINIMIZE_D = reinterpret_cast<HBITMAP>(7);

// Equals MF_GRAYED | MF_DISABLED (1 | 2), and MFS_DISABLED is the same value, so the MFS names
// cannot tell the two states apart. Testing state & MFS_GRAYED is nonzero when either bit is set;
// compare with the full value to require both.
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_UNHILITE = MF_UNHILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_CHECKMARKS = 0x0008;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
// The string, bitmap and type bits split up what MIIM_TYPE covers in one, so a request uses either
// the old bit or these three.
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_BITMAP = 0x0080;
constexpr UINT MIIM_FTYPE = 0x0100;

struct MENUITEMINFO {
    UINT cbSize;
    // An OR of MIIM_ bits naming the fields that take part in the call: MIIM_STATE | MIIM_ID
    // (0x0003) covers fState and wID and leaves the rest out.
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    // In the Win32 contract this is the buffer's capacity in characters when text is fetched, and
    // comes back as the text's length. It has to be set again before the record is reused for
    // another item.
    UINT cch;
    HBITMAP hbmpItem;
};
using LPMENUITEMINFO = MENUITEMINFO*;
using LPCMENUITEMINFO = const MENUITEMINFO*;
using MENUITEMINFOW = MENUITEMINFO;

constexpr UINT GMDI_USEDISABLED = 0x0001;
constexpr UINT GMDI_GOINTOPOPUPS = 0x0002;

// --- TrackPopupMenu
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
// Horizontal and vertical alignment use separate bits and combine freely: TPM_CENTERALIGN |
// TPM_BOTTOMALIGN is 0x0024. Left and top are the zero defaults.
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_HORIZONTAL = 0x0000;
constexpr UINT TPM_VERTICAL = 0x0040;
constexpr UINT TPM_NONOTIFY = 0x0080;
// With this flag the BOOL result of the tracking call carries the chosen command id, zero for no
// choice, so do not compare it with TRUE.
constexpr UINT TPM_RETURNCMD = 0x0100;

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};
using LPTPMPARAMS = TPMPARAMS*;

// WM_MENUCHAR answers (in the high word)
constexpr LRESULT MNC_IGNORE = 0;
constexpr LRESULT MNC_CLOSE = 1;
// The low word carries the item position: executing item 2 is answered with (2 << 16) | 2, or
// 0x00020002.
constexpr LRESULT MNC_EXECUTE = 2;
constexpr LRESULT MNC_SELECT = 3;


// The class name of popup menu windows.
constexpr LPCWSTR POPUPMENU_CLASS = u"#32768";

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Under Win32 rules this also destroys a submenu attached to the item, while RemoveMenu only
// detaches it and leaves its handle to the caller.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
BOOL GetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFO info);
BOOL SetMenuItemInfo(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFO info);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int pos);
int GetMenuString(HMENU menu, UINT item, LPWSTR buffer, int max, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable);
HMENU GetSubMenu(HMENU menu, int pos);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPos);
UINT GetMenuDefaultItem(HMENU menu, UINT byPos, UINT flags);
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect);
int MenuItemFromPoint(HWND hwnd, HMENU menu, POINT screenPt);
BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite);
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND hwnd, const RECT* reserved2);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND hwnd, LPTPMPARAMS params);
BOOL EndMenu();

// --- Menu templates as C++ tables
//
//   static const MenuTemplateItem kMain[] = {
//       {MF_POPUP, 0, u"&File", {
//           {MF_STRING, ID_FILE_OPEN, u"&Open...\tCtrl+O"},
//           {MF_SEPARATOR},
//           {MF_STRING, ID_APP_EXIT, u"E&xit"}}},
//   };
//   RegisterMenuTemplate(IDR_MAIN, kMain);
//   HMENU m = LoadMenu(instance, MAKEINTRESOURCE(IDR_MAIN));
//
// `flags` are MF_ flags (MF_POPUP items take their children from `items`).
struct MenuTemplateItem {
    UINT flags = MF_STRING;
    UINT id = 0;
    // Only the pointer is stored, so the text must outlive the item; string literals do.
    LPCWSTR text = nullptr;
    std::vector<MenuTemplateItem> items;

    // Every parameter has a default, which lets {MF_SEPARATOR} stand alone with id 0 and null
    // text.
    MenuTemplateItem(UINT f = MF_STRING, UINT i = 0, LPCWSTR t = nullptr) : flags(f), id(i), text(t) {}
    // The children are copied from the initializer list into the vector, so a nested braced table
    // leaves no reference to its temporaries.
    MenuTemplateItem(UINT f, UINT i, LPCWSTR t, std::initializer_list<MenuTemplateItem> sub)
        : flags(f), id(i), text(t), items(sub)
    {
    }
};
struct MenuTemplate {
    std::vector<MenuTemplateItem> items;
};
void RegisterMenuTemplate(UINT id, std::vector<MenuTemplateItem> items);
HMENU LoadMenuIndirect(const MenuTemplate* tmpl);
// The name can be an integer id carried in the pointer, as MAKEINTRESOURCE produces, so do not
// read it as text before ruling that out.
HMENU LoadMenu(HINSTANCE instance, LPCWSTR name);

// --- Accelerators
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;

struct ACCEL {
    // An OR of the F flags above. Ctrl+Shift with a virtual key is 0x01 | 0x08 | 0x04 = 0x0D;
    // without FVIRTKEY, key is a character code instead.
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
using LPACCEL = ACCEL*;

HACCEL CreateAcceleratorTable(LPACCEL accels, int count);
BOOL DestroyAcceleratorTable(HACCEL accel);
int CopyAcceleratorTable(HACCEL accel, LPACCEL out, int count);
void RegisterAcceleratorTable(UINT id, std::vector<ACCEL> accels);
HACCEL LoadAccelerators(HINSTANCE instance, LPCWSTR name);
// A nonzero result means the message was translated, and a message loop should then skip
// TranslateMessage and DispatchMessage for it.
int TranslateAccelerator(HWND hwnd, HACCEL accel, LPMSG msg);

// These aliases are plain text substitution, so any identifier spelled the same way, a class
// member included, is renamed too in files that include this header.
#define CreateMenuW CreateMenu
#define AppendMenuW AppendMenu
#define InsertMenuW InsertMenu
#define ModifyMenuW ModifyMenu
#define InsertMenuItemW InsertMenuItem
#define GetMenuItemInfoW GetMenuItemInfo
#define SetMenuItemInfoW SetMenuItemInfo
#define GetMenuStringW GetMenuString
#define LoadMenuW LoadMenu
#define LoadMenuIndirectW LoadMenuIndirect
#define LoadAcceleratorsW LoadAccelerators
#define CreateAcceleratorTableW CreateAcceleratorTable
#define CopyAcceleratorTableW CopyAcceleratorTable
#define TranslateAcceleratorW TranslateAccelerator
