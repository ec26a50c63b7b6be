// Keys kept from a browser control's page: while a guard attached to the
// page blocks, the page takes no key that would change it (a character
// typed, Delete or Backspace going down or coming up), and each key kept is
// handed to the guard's owner. The guard's script runs in the layer's own
// script world; a new page in the control ends the guard's hold.
//
// Any thread may call; the page's work is carried to the control's thread.
#pragma once

#include <functional>
#include <memory>

struct IDispatch;

namespace vesk::html {

class DesignKeyGuard {
public:
    enum Kind { Press = 0, Down = 1, Up = 2 };
    // A key kept from the page, on the control's thread: its kind and, for
    // Down and Up, its virtual key code (Delete 46, Backspace 8).
    using Kept = std::function<void(Kind kind, unsigned keyCode)>;

    // A guard on the page `document` belongs to (the page's document or
    // another object the page handed over), not blocking yet. Null when the
    // object is no page's or its page is no longer shown.
    static std::shared_ptr<DesignKeyGuard> Attach(IDispatch* document, Kept kept);
    // Detaches.
    ~DesignKeyGuard();
    DesignKeyGuard(const DesignKeyGuard&) = delete;
    DesignKeyGuard& operator=(const DesignKeyGuard&) = delete;

    void SetBlocking(bool on);
    // Lets the page go: it takes every key again.
    void Detach();

    // The page's message for a key kept by the guard `id` (the layer's own).
    static void Received(int id, Kind kind, unsigned keyCode);

private:
    struct Impl;
    explicit DesignKeyGuard(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace vesk::html
