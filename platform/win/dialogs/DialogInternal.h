// What the dialog manager keeps for each dialog, shared by its sources.
#pragma once

#include "platform/win/dialogs/dialogs.h"

namespace vesk::dlg {

struct DialogInfo {
    HFONT font = nullptr;
    bool ownFont = false;
    SIZE base{};            // dialog base units of the font: average width, height
    WORD defId = 0;         // DM_SETDEFID
    HWND focus = nullptr;   // the control to give the focus back to
    bool appFocus = false;  // WM_INITDIALOG answered FALSE: the program placed the focus
    bool modal = false;
    bool ended = false;
    INT_PTR result = 0;
    HWND disabledOwner = nullptr;
};

DialogInfo* InfoOf(HWND dialog);
SIZE BaseUnitsOf(HFONT font);
HWND CreateDialogCore(HINSTANCE instance, LPCDLGTEMPLATE t, HWND parent, DLGPROC proc, LPARAM param, bool modal);
void SetDialogFocus(HWND dialog, HWND control);
void FixDefaultButton(HWND dialog, HWND newFocus);

} // namespace vesk::dlg
