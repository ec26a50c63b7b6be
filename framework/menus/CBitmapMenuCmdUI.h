// The command-update object the bitmap menu organizer runs over a popup
// that opens: a handler's new text goes into the owner-drawn item's own
// record, since the item itself keeps no text.
#pragma once

#include "platform/mfc/CCmdUI.h"

class CBitmapMenuCmdUI : public CCmdUI {
public:
    void SetText(LPCTSTR lpszText) override;
};
