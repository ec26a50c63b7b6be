// The notification code of the bitmap menus' customisation, its actions and
// the expansion item's id; the menu bar's messages to its frame come with
// the framework's message ids.
#pragma once

#include "framework/FrameworkMessageIds.h"  // UM_MENUBAR_STATE_SAVED, _LOADED, _MENU_CHANGED
#include "platform/base/windef.h"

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
