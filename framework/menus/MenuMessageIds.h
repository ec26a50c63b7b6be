// Private messages between the menu bar, the frames that host it and the
// bitmap menu organizer, and the notification code of the bitmap menus'
// customisation. Defined once here for every menu class.
#pragma once

#include "platform/base/windef.h"

// Sent by the menu bar to its owner frame after it saved its menu state:
// wParam the menu, lParam the bar's profile section name.
constexpr UINT UM_MENUBAR_STATE_SAVED = 33108;
// Sent by the menu bar to its owner frame after it loaded its menu state:
// wParam the menu, lParam the bar's profile section name.
constexpr UINT UM_MENUBAR_STATE_LOADED = 33109;
// Sent to a frame after its menus changed (a hidden item came back).
constexpr UINT UM_MENUBAR_MENU_CHANGED = 33110;

// WM_NOTIFY code of a bitmap menu's customisation actions; the record is an
// NMHDR followed by the 32-bit action.
constexpr UINT OXBMN_CUSTOMIZECMD = 32939;

// Customisation actions a bitmap menu reports to its notify window.
constexpr int OXBM_SELECTIONCHANGED = 32988;
constexpr int OXBM_INSERTMARKREMOVED = 32991;
constexpr int OXBM_CMDDELETE = 32999;
constexpr int OXBM_CMDAPPEARANCE = 33000;
constexpr int OXBM_CMDSEPARATORBEFORE = 33001;
constexpr int OXBM_CMDSEPARATORAFTER = 33002;
constexpr int OXBM_CMDRECENTLYUSED = 33003;

// The item a shortened popup ends with; choosing it shows every item.
constexpr UINT ID_OXBITMAPMENU_EXPANSION = 0xFF56;

// The record of OXBMN_CUSTOMIZECMD.
struct NMBMCUSTOMIZE {
    NMHDR nmhdr;
    int nCustomizeEventID;
};
