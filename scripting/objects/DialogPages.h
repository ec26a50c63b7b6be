// How Host.runDialogScript opens a page in a dialog window: the window
// itself belongs to the browser views, which install the opener.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oleauto.h"

struct DialogPageRequest {
    CString path;    // the page, a leading '@' expanded
    CString title;
    RECT rect{};
    // Without title, rectangle and handler the page sizes its own window.
    bool plain = false;
    IDispatch* callback = nullptr; // called with the page's script object on close
    CString handler;               // or a script whose notify entry runs then
};
// Opens the window on the user-interface thread; whether it was made.
using DialogPageOpener = bool (*)(const DialogPageRequest& request);
void SetDialogPageOpener(DialogPageOpener opener);
DialogPageOpener GetDialogPageOpener();
