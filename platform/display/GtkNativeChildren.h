// Native children of the GTK back end: a GTK widget of another library (a
// browser engine's view) shown over a child window of the layer. The layer
// paints every window of a top-level into one surface; such a widget cannot
// be painted there, so it stands in the GTK window over the rectangle the
// child window has in its top-level, follows that window's moves, sizes and
// visibility (its own and its ancestors'), is clipped to its ancestors'
// client areas, and is destroyed with it.
//
// Input: a click into the widget makes its window the layer's focus window
// and activates the windows above it as a click elsewhere does; while the
// widget has the GTK focus (and its window the layer's, and no other window
// of the layer tracks the input, as an open menu does), keys go to it first
// and those it does not use go on into the layer's queue, so they reach the
// focus window (the child window) as WM_KEYDOWN/WM_CHAR/WM_KEYUP and the
// program's accelerators.
//
// A browser engine answers whether it used a key press some time later (it
// hands a press it left back to the top-level's GTK window) and never answers
// for a release. Keys therefore go into the layer in the order they were
// typed: a release waits behind the presses before it whose answer has not
// come (so that Ctrl is still down when the F6 of Ctrl+F6 comes back), until
// other input comes or a while has passed; every release reaches the layer,
// and a press answered after its release went on is followed by it. When
// the wait runs out with presses still unanswered (a busy page process can
// take seconds), the keys typed after them wait for those answers (or for
// other input, or another while): the presses of a chord answered late still
// reach the layer before its releases, so Ctrl+Shift+F6 stays one. A press
// passed on because its widget stopped answering is not passed again when
// its answer comes after all. No key stays down in the layer's key state.
//
// All calls on the GTK thread (the user-interface thread).
#pragma once

#include "platform/win/winuser.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

using GtkWidget = struct _GtkWidget;
using GdkEventKey = struct _GdkEventKey;
using cairo_t = struct _cairo;

namespace vesk::display {

class GtkDisplay;

class GtkNativeChildren {
public:
    explicit GtkNativeChildren(GtkDisplay* display);
    ~GtkNativeChildren();
    GtkNativeChildren(const GtkNativeChildren&) = delete;
    GtkNativeChildren& operator=(const GtkNativeChildren&) = delete;

    // Shows `widget` over the child window (taking a reference to it); false
    // when the window is no child of a top-level the back end shows.
    bool Attach(HWND child, GtkWidget* widget);
    // Takes the widget away and destroys it (the child window is going).
    void Detach(HWND child);
    // Places the widget of the child window (or every one of a top-level)
    // where the layer's windows are now.
    void Place(HWND child);
    void PlaceAllOf(HWND top);
    // The layer's focus came to (or left) the child window.
    void Focus(HWND child, bool focused);
    // Whether the widget's process answers (a page busy in a script that
    // never ends does not). One that does not answer holds no keys: the
    // presses still waiting for its answer go into the layer as keys it
    // left, and keys typed meanwhile go to the layer at once, until it
    // answers again.
    void SetAnswering(HWND child, bool answering);
    // The child window a widget (or a widget inside it) stands for; null.
    HWND ChildOf(GtkWidget* widget) const;
    bool Has(HWND child) const { return children_.count(child) != 0; }

    // --- Hooks of the back end's top-level windows
    // Draws the widgets over the layer's painting of the top-level.
    void Draw(GtkWidget* topWidget, cairo_t* cr);
    // Gives a key of the top-level to its focused widget first. True when
    // the key is taken care of here (the widget has it, or it goes into the
    // layer later, in order); false: the caller gives it to the layer now.
    bool KeyToFocusedChild(HWND top, GtkWidget* topWidget, GdkEventKey* ev);
    // Other input of a top-level (a click) is coming: the keys still waiting
    // for a widget's answer go into the layer before it, so that the layer's
    // key state is the keyboard's then (an answer still to come gives the
    // press and its release).
    void PassWaitingKeys();
    // The top-level's GTK window goes: its children's widgets go with it.
    void TopDestroyed(HWND top);

private:
    struct Child;
    struct PageKey;
    // Gives the keys at the head of the order whose turn has come to the
    // layer; `all`: those waiting for an answer too (their answer, should it
    // still come, gives the press and its release).
    void PassKeys(bool all);
    // Runs `pass` for all its keys once the wait for answers has passed
    // (`source` names the wait while it runs).
    void PassLater(unsigned& source, void (GtkNativeChildren::*pass)(bool));
    // Gives the layer the keys held behind unanswered presses whose answers
    // came (or were given up on); `all`: every one of them.
    void PassHeldKeys(bool all);
    // Whether the release of a press answered late is among the keys held.
    bool ReleaseHeld(const GdkEventKey* press) const;
    // Gives the layer the release of a press passed late, when the key was
    // released after it; with the wait that ran out over the press, the
    // release waits among the held keys in the order it was typed.
    void ReleaseIfUp(HWND top, GdkEventKey* press, unsigned runOut = 0);
    GtkDisplay* display_;
    std::map<HWND, std::unique_ptr<Child>> children_;
    std::deque<PageKey> keys_;        // keys given to widgets, in the order typed
    std::deque<PageKey> unanswered_;  // presses passed over while waiting
    std::deque<PageKey> held_;        // keys typed after those, in order
    std::deque<PageKey> forwarded_;   // presses passed on without their answer
    unsigned runOut_ = 0;             // counts the waits that ran out
    unsigned heldSource_ = 0;
    std::map<unsigned, std::uint32_t> released_; // hardware key code: time of its last release
    unsigned passSource_ = 0;
};

} // namespace vesk::display
