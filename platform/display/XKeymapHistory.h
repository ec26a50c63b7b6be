// What the keys of the X keyboard meant over time. A tool that types a
// character no key of the layout has binds a spare key code to it for a
// moment, presses the key and takes the binding back. GDK reads the mapping
// only when it translates the key event, and when the user-interface thread
// was busy meanwhile the binding is gone by then: the key arrives with no key
// value and the character is lost. This watcher sees every change of the
// mapping on an X connection of its own, on a thread of its own that nothing
// else keeps busy, so the back end can still name what such a key typed.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace vesk::display {

class XKeymapHistory {
public:
    XKeymapHistory() = default;
    ~XKeymapHistory();
    XKeymapHistory(const XKeymapHistory&) = delete;
    XKeymapHistory& operator=(const XKeymapHistory&) = delete;

    // Starts watching the named X display; changes made from the return on
    // are recorded. False when the display or its keyboard extension cannot
    // be used (nothing is recorded then).
    bool Start(const std::string& displayName);

    // A key code got these key values (0: none) at an X server time; the
    // watcher calls it, tests may too.
    void Record(std::uint32_t time, unsigned keycode, unsigned plain, unsigned shifted);

    // The key value the key code had at the server time, shifted or not, as
    // recorded; 0 when no recorded binding was in force then. A binding
    // stands from its time up to and including the time of the next change
    // of that key (the server's clock counts milliseconds, so a key pressed
    // and unbound within one has both times alike).
    unsigned KeyvalAt(unsigned keycode, std::uint32_t time, bool shift) const;

private:
    struct Change {
        std::uint32_t time;
        unsigned keycode;
        unsigned plain;
        unsigned shifted;
    };
    void Watch();

    mutable std::mutex mu_;
    std::deque<Change> changes_; // oldest first, bounded
    void* display_ = nullptr;    // the watcher's own connection
    int xkbEventBase_ = 0;
    int stopFd_ = -1;
    std::thread thread_;
};

} // namespace vesk::display
