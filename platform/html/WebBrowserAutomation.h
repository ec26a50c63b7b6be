// The browser control's automation object, as scripts and the program's
// browser wrappers hold it: Navigate and Navigate2, GoBack, GoForward,
// Refresh, Stop, Document (the page's document and, through it, its DOM and
// its `Script`), LocationURL, LocationName, Busy, ReadyState and Visible,
// and a DWebBrowserEvents connection point (no events are fired through it;
// the control's events go to its host). Its members may be called from any
// thread: they run on the control window's thread.
//
// The control holds one reference for as long as it lives. When the control
// goes, the object lets go of its sinks, as a browser that has ended does,
// and from then on its members fail; it is deleted with its last reference.
#pragma once

#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchObject.h"
#include "platform/win/winuser.h"

#include <functional>

namespace vesk::html {

class WebBrowserControl;

class WebBrowserAutomation final : public DispatchObject {
public:
    // One reference, the control's.
    explicit WebBrowserAutomation(WebBrowserControl* control);

    // The control is going (on its window's thread): the sinks are let go.
    void ControlGone();

    ConnectionPointContainer& Points() { return points_; }

protected:
    ~WebBrowserAutomation() override;
    HRESULT QueryExtraInterface(REFIID riid, void** ppv) override;

private:
    // Runs `work` with the control on the control window's thread; a control
    // that has gone throws the script error that says so.
    void WithControl(const std::function<void(WebBrowserControl&)>& work);

    WebBrowserControl* control_; // null once the control has gone
    HWND hwnd_;
    ConnectionPointContainer points_;
    bool visible_ = true;
};

} // namespace vesk::html
