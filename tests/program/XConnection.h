// The checks' own connection to the test display, for looking only: the
// window tree, a window's place, state and title, and its picture. A check
// asks these hundreds of times while it waits for the program; starting a
// helper program for each answer cost more than the program took to give it.
// Input stays with xdotool, as a user's would come from outside.
#pragma once

#include "tests/program/ProgramHarness.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace progtest {

class XConnection {
public:
    // The connection to TestDisplay(), opened on first use and again when
    // the test display changes; nullptr when the display cannot be opened.
    static XConnection* Shared();
    // Closes the connection to `display` if it is the one open: its server
    // is about to stop, and a later server of that number is another one.
    static void CloseTo(const std::string& display);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // The root's children, the one above all others first.
    std::vector<XWindow> RootChildrenTopFirst();
    // Nothing when the window does not exist (any more).
    std::optional<WindowInfo> Info(XWindow id);
    // _NET_WM_NAME, or WM_NAME when that is not set; "" when neither is.
    std::string Title(XWindow id);
    // The window's picture (the root's with id 0) as the screen shows it,
    // clipped to the screen; nothing when it is not viewable.
    std::optional<Image> Grab(XWindow id);

private:
    explicit XConnection(_XDisplay* display);
    std::string TextProperty(XWindow id, unsigned long atom);

    _XDisplay* display_;
    std::mutex mutex_;
};

} // namespace progtest
