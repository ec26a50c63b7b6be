// What a control hosted in a popup frame (CPopup) is told, and how it
// answers the keys and clicks the popup routes to it before the control
// sees them.
#pragma once

#include "platform/base/windef.h"

class IPopupCtrlEvent {
public:
    // Replies of the key and mouse notifications. -1 counts as not handled.
    enum Reply {
        kNotHandled = 0,
        kHandled = 1, // the message is swallowed
        kChoose = 2,  // the popup closes with result 0
        kCancel = 3,  // the popup closes with result 1
    };

    virtual ~IPopupCtrlEvent() = default;

    // Before the popup shows; FALSE refuses to show.
    virtual BOOL OnInit() = 0;
    // Once the popup is shown.
    virtual void OnShow() = 0;
    // The popup closes: result 0 chosen, 1 cancelled.
    virtual void OnClose(int result) = 0;
    virtual int OnKeyDown(UINT key, UINT repeatCount, UINT flags) = 0;
    virtual int OnChar(UINT ch, UINT repeatCount, UINT flags) = 0;
    // Points are client coordinates of the window the message is for.
    virtual int OnLButtonDown(UINT flags, int x, int y) = 0;
    virtual int OnLButtonUp(UINT flags, int x, int y) = 0;
    // The sink for the messages of another window inside the popup, or null.
    virtual IPopupCtrlEvent* GetSinkFor(HWND window) = 0;
};
