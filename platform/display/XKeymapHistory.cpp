/*
 * Keeps a bounded log of what key codes were bound to, and answers what a key meant at a given
 * server time. Start opens a separate X connection and launches a thread running Watch, which
 * turns keymap notifications into calls of Record. KeyvalAt searches that log from other threads,
 * with mu_ guarding it. The connection is left to the watcher thread until the destructor has
 * joined it.
 */
#include "platform/display/XKeymapHistory.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace vesk::display {

namespace {

// Changes kept: a typing tool makes two per character it binds.
constexpr std::size_t kKept = 512;

// Whether server time a is at or before b (the clock wraps after 49 days).
bool NotAfter(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) <= 0; }

} // namespace

XKeymapHistory::~XKeymapHistory()
{
    if (thread_.joinable()) {
        // Writing to the event descriptor wakes the thread from its endless poll. The join comes
        // before the closing, since Watch uses both descriptors until it returns.
        const std::uint64_t one = 1;
        (void)!write(stopFd_, &one, sizeof one);
        thread_.join();
    }
    if (display_) XCloseDisplay(static_cast<Display*>(display_));
    if (stopFd_ >= 0) close(stopFd_);
}

bool XKeymapHistory::Start(const std::string& displayName)
{
    // A second call succeeds without looking at the name. After a failure display_ is still null,
    // so Start can be tried again.
    if (display_) return true;
    int error = 0, major = XkbMajorVersion, minor = XkbMinorVersion, reason = 0;
    Display* d = XkbOpenDisplay(const_cast<char*>(displayName.c_str()), &xkbEventBase_, &error, &major, &minor, &reason);
    if (!d) return false;
    if (!XkbSelectEventDetails(d, XkbUseCoreKbd, XkbMapNotify, XkbKeySymsMask, XkbKeySymsMask)) {
        XCloseDisplay(d);
        return false;
    }
    // The selection is in force on the server before anything goes on.
    XSync(d, False);
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    if (stopFd_ < 0) {
        XCloseDisplay(d);
        return false;
    }
    // Set before the thread starts, because Watch reads it first thing.
    display_ = d;
    thread_ = std::thread([this] { Watch(); });
    return true;
}

void XKeymapHistory::Watch()
{
    auto* d = static_cast<Display*>(display_);
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        // Xlib may already hold events in its own queue, where poll cannot see them, so the queue
        // is emptied before each wait.
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            // Keyboard extension events share one event type; the kind is in xkb_type.
            if (ev.type != xkbEventBase_) continue;
            const auto& xkb = reinterpret_cast<const XkbAnyEvent&>(ev);
            if (xkb.xkb_type != XkbMapNotify) continue;
            const auto& map = reinterpret_cast<const XkbMapNotifyEvent&>(ev);
            if (!(map.changed & XkbKeySymsMask) || map.num_key_syms <= 0) continue;
            // Read at once, while the binding most likely still stands.
            int perKey = 0;
            KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(map.first_key_sym), map.num_key_syms, &perKey);
            if (!syms) continue;
            for (int i = 0; i < map.num_key_syms; ++i) {
                // The reply holds perKey symbols for each key in turn: with 7 per key, the second
                // key starts at index 7.
                const KeySym* key = syms + static_cast<std::ptrdiff_t>(i) * perKey;
                const unsigned plain = perKey > 0 ? static_cast<unsigned>(key[0]) : 0;
                // A key without a shifted symbol counts as giving its plain one.
                const unsigned shifted = perKey > 1 && key[1] ? static_cast<unsigned>(key[1]) : plain;
                Record(static_cast<std::uint32_t>(map.time), static_cast<unsigned>(map.first_key_sym + i), plain,
                       shifted);
            }
            XFree(syms);
        }
        fds[0].revents = fds[1].revents = 0;
        // An interrupted poll is simply started again.
        if (poll(fds, 2, -1) < 0) continue;
        if (fds[1].revents) return;
        if (fds[0].revents & (POLLERR | POLLHUP)) return;
    }
}

void XKeymapHistory::Record(std::uint32_t time, unsigned keycode, unsigned plain, unsigned shifted)
{
    std::lock_guard lock(mu_);
    changes_.push_back(Change{time, keycode, plain, shifted});
    if (changes_.size() > kKept) changes_.pop_front();
}

// Say a key is bound at 1000 and cleared at 1005. A press at 1005 still finds the binding, one at
// 1006 gets 0.
unsigned XKeymapHistory::KeyvalAt(unsigned keycode, std::uint32_t time, bool shift) const
{
    std::lock_guard lock(mu_);
    unsigned found = 0;
    for (std::size_t i = 0; i < changes_.size(); ++i) {
        const Change& c = changes_[i];
        if (c.keycode != keycode || !NotAfter(c.time, time)) continue;
        // In force until the next change of the same key, that change's
        // millisecond included.
        bool ended = false;
        for (std::size_t j = i + 1; j < changes_.size(); ++j) {
            if (changes_[j].keycode != keycode) continue;
            ended = !NotAfter(time, changes_[j].time);
            break;
        }
        if (ended) continue;
        const unsigned value = shift ? c.shifted : c.plain;
        // A cleared binding does not overwrite an earlier match, which is what keeps a press in
        // the same millisecond as the clearing. Among nonzero matches the latest recorded wins.
        if (value) found = value;
    }
    return found;
}

} // namespace vesk::display
