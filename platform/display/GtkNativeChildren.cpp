#include "platform/display/GtkNativeChildren.h"

#include "platform/display/GtkDisplay.h"

#include <gtk/gtk.h>

#include <algorithm>

namespace vesk::display {

// A widget is held in a box of its own, which has its own window and so clips
// the widget to the part of the child window that its ancestors show; the
// boxes stand in one layer filling the top-level's GTK window. The box's size
// is the one it is given, whatever the widget's (a layout's is), so that
// neither the box nor the top-level's GTK window grows to hold the widget.
struct GtkNativeChildren::Child {
    HWND hwnd = nullptr;
    HWND top = nullptr;
    GtkWidget* widget = nullptr;
    GtkWidget* clip = nullptr;
    gulong pressHandler = 0;
    bool answering = true;
};

// A key given to a widget (or coming after one that was), held until its
// turn to go into the layer comes.
struct GtkNativeChildren::PageKey {
    enum class State { Waiting, Left, Used };
    HWND top = nullptr;
    HWND child = nullptr; // the window whose widget was given the key; null for none
    std::unique_ptr<GdkEvent, void (*)(GdkEvent*)> event{nullptr, gdk_event_free};
    State state = State::Left;
    // The wait that ran out over this key (0: none).
    unsigned runOut = 0;

    bool Press() const { return event->type == GDK_KEY_PRESS; }
    // The press the widget hands back is a copy of the one it was given.
    bool Is(const GdkEventKey* ev) const
    {
        const GdkEventKey& k = event->key;
        return k.type == ev->type && k.time == ev->time && k.hardware_keycode == ev->hardware_keycode &&
               k.state == ev->state && k.keyval == ev->keyval;
    }
};

namespace {

// How long releases wait at most behind a press whose answer has not come
// (a press the page used is never answered) when no other input comes. The
// first answers of a page process can take most of a second.
constexpr guint kAnswerWaitMs = 3000;
// The presses passed over and still remembered, should their answer come.
constexpr size_t kUnansweredKept = 64;

// The layer over which the boxes stand: the GTK window's only child.
GtkWidget* LayerOf(GtkWidget* topWidget, bool make)
{
    GtkWidget* layer = gtk_bin_get_child(GTK_BIN(topWidget));
    if (!layer && make) {
        layer = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(topWidget), layer);
        gtk_widget_show(layer);
    }
    return layer;
}

// The part of the child window's client area its ancestors show, in screen
// coordinates (empty when nothing shows), and its whole client area.
bool VisiblePart(HWND child, RECT* whole, RECT* shown)
{
    if (!IsWindowVisible(child)) return false;
    RECT rc;
    GetClientRect(child, &rc);
    MapWindowPoints(child, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    *whole = rc;
    *shown = rc;
    for (HWND p = GetParent(child); p; p = (GetWindowLong(p, GWL_STYLE) & WS_CHILD) ? GetParent(p) : nullptr) {
        RECT pc;
        GetClientRect(p, &pc);
        MapWindowPoints(p, nullptr, reinterpret_cast<POINT*>(&pc), 2);
        if (!IntersectRect(shown, shown, &pc)) return false;
        if (!(GetWindowLong(p, GWL_STYLE) & WS_CHILD)) break;
    }
    return !IsRectEmpty(shown);
}

gboolean OnChildPress(GtkWidget*, GdkEventButton* ev, gpointer data)
{
    HWND child = static_cast<HWND>(data);
    if (ev->type != GDK_BUTTON_PRESS) return FALSE;
    GtkDisplay* d = GtkDisplay::Instance();
    if (!d) return FALSE;
    const UINT msg = ev->button == 3 ? WM_RBUTTONDOWN : ev->button == 2 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    // As a click anywhere in the program: the windows above the child are
    // asked to activate (an MDI child frame activates), then the child takes
    // the layer's focus, which gives the widget the GTK focus.
    d->CallLayer([child, msg] {
        if (!IsWindow(child)) return;
        HWND top = GetAncestor(child, GA_ROOT);
        SendMessage(child, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(HTCLIENT, msg));
        if (IsWindow(child) && GetFocus() != child) SetFocus(child);
    });
    return FALSE;
}

} // namespace

GtkNativeChildren::GtkNativeChildren(GtkDisplay* display) : display_(display) {}

GtkNativeChildren::~GtkNativeChildren()
{
    if (passSource_) g_source_remove(passSource_);
    passSource_ = 0;
    if (heldSource_) g_source_remove(heldSource_);
    heldSource_ = 0;
    keys_.clear();
    unanswered_.clear();
    held_.clear();
    forwarded_.clear();
    while (!children_.empty()) Detach(children_.begin()->first);
}

bool GtkNativeChildren::Attach(HWND child, GtkWidget* widget)
{
    if (!IsWindow(child) || !widget || Has(child)) return false;
    HWND top = GetAncestor(child, GA_ROOT);
    GtkWidget* topWidget = top ? display_->WidgetOf(top) : nullptr;
    if (!topWidget || top == child) return false;
    auto c = std::make_unique<Child>();
    c->hwnd = child;
    c->top = top;
    c->widget = GTK_WIDGET(g_object_ref(widget));
    c->clip = gtk_layout_new(nullptr, nullptr);
    gtk_layout_put(GTK_LAYOUT(c->clip), widget, 0, 0);
    gtk_fixed_put(GTK_FIXED(LayerOf(topWidget, true)), c->clip, 0, 0);
    c->pressHandler = g_signal_connect(widget, "button-press-event", G_CALLBACK(OnChildPress), child);
    gtk_widget_show(widget);
    children_[child] = std::move(c);
    Place(child);
    return true;
}

void GtkNativeChildren::Detach(HWND child)
{
    auto it = children_.find(child);
    if (it == children_.end()) return;
    std::unique_ptr<Child> c = std::move(it->second);
    children_.erase(it);
    g_signal_handler_disconnect(c->widget, c->pressHandler);
    gtk_widget_destroy(c->clip);
    g_object_unref(c->widget);
    // A widget that is gone answers for no key any more.
    if (!keys_.empty()) PassKeys(true);
    PassHeldKeys(true);
}

void GtkNativeChildren::Place(HWND child)
{
    auto it = children_.find(child);
    if (it == children_.end()) return;
    Child* c = it->second.get();
    RECT whole, shown;
    POINT origin{};
    if (!IsWindow(child) || !VisiblePart(child, &whole, &shown) || !display_->ClientOrigin(c->top, &origin)) {
        gtk_widget_hide(c->clip);
        return;
    }
    GtkWidget* layer = gtk_widget_get_parent(c->clip);
    gtk_fixed_move(GTK_FIXED(layer), c->clip, shown.left - origin.x, shown.top - origin.y);
    gtk_widget_set_size_request(c->clip, shown.right - shown.left, shown.bottom - shown.top);
    gtk_layout_move(GTK_LAYOUT(c->clip), c->widget, whole.left - shown.left, whole.top - shown.top);
    gtk_widget_set_size_request(c->widget, whole.right - whole.left, whole.bottom - whole.top);
    gtk_widget_show(c->clip);
}

void GtkNativeChildren::PlaceAllOf(HWND top)
{
    for (auto& [h, c] : children_)
        if (c->top == top) Place(h);
}

void GtkNativeChildren::ReleaseIfUp(HWND top, GdkEventKey* press, unsigned runOut)
{
    auto released = released_.find(press->hardware_keycode);
    if (released == released_.end() || static_cast<std::int32_t>(released->second - press->time) < 0) return;
    PageKey up;
    up.top = top;
    up.event.reset(gdk_event_copy(reinterpret_cast<GdkEvent*>(press)));
    up.event->type = GDK_KEY_RELEASE;
    if (!runOut) {
        display_->KeyToLayer(top, &up.event->key);
        return;
    }
    // The presses of its chord answered later still come before it.
    up.event->key.time = released->second;
    up.runOut = runOut;
    auto at = held_.begin();
    while (at != held_.end() && static_cast<std::int32_t>(at->event->key.time - released->second) <= 0) ++at;
    held_.insert(at, std::move(up));
    if (!heldSource_) PassLater(heldSource_, &GtkNativeChildren::PassHeldKeys);
}

void GtkNativeChildren::SetAnswering(HWND child, bool answering)
{
    auto it = children_.find(child);
    if (it == children_.end() || it->second->answering == answering) return;
    it->second->answering = answering;
    if (answering) return;
    // Presses whose wait ran out before the widget was found not answering
    // go now, all of them before the releases that went meanwhile, so that
    // a chord stays one.
    std::deque<PageKey> late;
    for (auto key = unanswered_.begin(); key != unanswered_.end();) {
        if (key->child != child) {
            ++key;
            continue;
        }
        late.push_back(std::move(*key));
        key = unanswered_.erase(key);
    }
    for (PageKey& key : late) display_->KeyToLayer(key.top, &key.event->key);
    for (PageKey& key : late)
        if (!ReleaseHeld(&key.event->key)) ReleaseIfUp(key.top, &key.event->key);
    PassHeldKeys(true);
    // Their answers, should they come after all, are no keys of their own.
    const auto forward = [&](const PageKey& key) {
        PageKey copy;
        copy.top = key.top;
        copy.child = key.child;
        copy.event.reset(gdk_event_copy(key.event.get()));
        forwarded_.push_back(std::move(copy));
        if (forwarded_.size() > kUnansweredKept) forwarded_.pop_front();
    };
    for (const PageKey& key : late) forward(key);
    for (PageKey& key : keys_)
        if (key.child == child && key.state == PageKey::State::Waiting) {
            key.state = PageKey::State::Left;
            forward(key);
        }
    PassKeys(false);
}

void GtkNativeChildren::Focus(HWND child, bool focused)
{
    auto it = children_.find(child);
    if (it == children_.end()) return;
    GtkWidget* w = it->second->widget;
    GtkWidget* topWidget = gtk_widget_get_toplevel(w);
    if (!GTK_IS_WINDOW(topWidget)) return;
    if (focused) {
        // Given again to a widget that has it, the page would lose the
        // element it has focused.
        if (gtk_window_get_focus(GTK_WINDOW(topWidget)) != w) gtk_widget_grab_focus(w);
    } else {
        GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topWidget));
        if (f && (f == w || gtk_widget_is_ancestor(f, w))) gtk_window_set_focus(GTK_WINDOW(topWidget), nullptr);
    }
}

HWND GtkNativeChildren::ChildOf(GtkWidget* widget) const
{
    for (auto& [h, c] : children_)
        if (widget == c->widget || widget == c->clip || gtk_widget_is_ancestor(widget, c->widget)) return h;
    return nullptr;
}

void GtkNativeChildren::Draw(GtkWidget* topWidget, cairo_t* cr)
{
    GtkWidget* layer = LayerOf(topWidget, false);
    if (!layer) return;
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    gtk_container_propagate_draw(GTK_CONTAINER(topWidget), layer, cr);
    cairo_restore(cr);
}

bool GtkNativeChildren::KeyToFocusedChild(HWND top, GtkWidget* topWidget, GdkEventKey* ev)
{
    if (children_.empty() && keys_.empty() && unanswered_.empty()) return false;
    const bool press = ev->type == GDK_KEY_PRESS;
    if (!press) released_[ev->hardware_keycode] = ev->time;
    auto copy = [ev] {
        return std::unique_ptr<GdkEvent, void (*)(GdkEvent*)>(gdk_event_copy(reinterpret_cast<GdkEvent*>(ev)),
                                                              gdk_event_free);
    };
    // The widget that was given the press sees it once more and lets it go
    // (it hands a press back only once).
    auto letGo = [&](HWND child) {
        auto it = child ? children_.find(child) : children_.end();
        if (it != children_.end()) gtk_widget_event(it->second->widget, reinterpret_cast<GdkEvent*>(ev));
    };
    if (press) {
        // A press a widget left, handed back: the presses it was given
        // before went unanswered, so it used them.
        for (auto it = keys_.begin(); it != keys_.end(); ++it) {
            if (it->state != PageKey::State::Waiting || !it->Is(ev)) continue;
            for (auto before = keys_.begin(); before != it; ++before)
                if (before->state == PageKey::State::Waiting) before->state = PageKey::State::Used;
            it->state = PageKey::State::Left;
            letGo(it->child);
            PassKeys(false);
            return true;
        }
        // The answer to a press that went on as left when the widget was
        // found not answering: the layer has had it.
        for (auto it = forwarded_.begin(); it != forwarded_.end(); ++it) {
            if (!it->Is(ev)) continue;
            const HWND child = it->child;
            forwarded_.erase(forwarded_.begin(), it + 1);
            letGo(child);
            return true;
        }
        // The answer came after the keys behind the press went on: the
        // press goes now, with its release if that went before it.
        for (auto it = unanswered_.begin(); it != unanswered_.end(); ++it) {
            if (!it->Is(ev)) continue;
            const HWND child = it->child;
            const unsigned runOut = it->runOut;
            unanswered_.erase(unanswered_.begin(), it + 1);
            letGo(child);
            display_->KeyToLayer(top, ev);
            if (!ReleaseHeld(ev)) ReleaseIfUp(top, ev, runOut);
            PassHeldKeys(false);
            return true;
        }
    }
    // A key typed now: the keys held for late answers go before it.
    PassHeldKeys(true);
    GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topWidget));
    HWND child = f ? ChildOf(f) : nullptr;
    // The GTK focus goes where the layer's is, and so do the keys.
    const HWND layerFocus = GetFocus();
    if (child && layerFocus != child) {
        gtk_window_set_focus(GTK_WINDOW(topWidget), nullptr);
        child = nullptr;
    }
    if (!child && layerFocus) {
        auto it = children_.find(layerFocus);
        if (it != children_.end() && it->second->top == top && gtk_widget_get_visible(it->second->clip)) {
            gtk_widget_grab_focus(it->second->widget);
            child = layerFocus;
        }
    }
    // A window of the layer tracking the input (an open menu's loop) takes
    // the keys, whoever has the focus.
    if (const HWND capture = GetCapture(); capture && capture != child) child = nullptr;
    if (!child) {
        // Typed after keys still waiting for an answer: those go first.
        if (!keys_.empty()) PassKeys(true);
        return false;
    }
    // A widget whose process does not answer would hold every key.
    if (auto it = children_.find(child); it != children_.end() && !it->second->answering) {
        if (!keys_.empty()) PassKeys(true);
        return false;
    }
    // Alt with Left or Right is the host's Back and Forward, as a browser's
    // own accelerators come before its page (the engine would use it up
    // without moving).
    const bool altArrow = (ev->state & GDK_MOD1_MASK) && (ev->keyval == GDK_KEY_Left || ev->keyval == GDK_KEY_Right ||
                                                          ev->keyval == GDK_KEY_KP_Left || ev->keyval == GDK_KEY_KP_Right);
    if (altArrow) {
        if (!keys_.empty()) PassKeys(true);
        return false;
    }
    // From the focused widget up to the window, as GTK itself gives keys.
    const bool taken = gtk_window_propagate_key_event(GTK_WINDOW(topWidget), ev) != FALSE;
    if (press && !taken && keys_.empty()) return false;
    PageKey key;
    key.top = top;
    key.child = child;
    key.event = copy();
    key.state = press && taken ? PageKey::State::Waiting : PageKey::State::Left;
    keys_.push_back(std::move(key));
    // The wait for an answer counts from the last key typed.
    if (passSource_) g_source_remove(passSource_);
    passSource_ = 0;
    PassKeys(false);
    return true;
}

void GtkNativeChildren::PassKeys(bool all)
{
    // Once a press goes unanswered, the keys after it wait for its answer.
    unsigned runOut = 0;
    while (!keys_.empty()) {
        if (keys_.front().state == PageKey::State::Waiting && !all) break;
        PageKey key = std::move(keys_.front());
        keys_.pop_front();
        if (key.state == PageKey::State::Waiting) {
            if (!runOut) runOut = ++runOut_;
            key.runOut = runOut;
            unanswered_.push_back(std::move(key));
            if (unanswered_.size() > kUnansweredKept) unanswered_.pop_front();
        } else if (key.state == PageKey::State::Left && runOut) {
            key.runOut = runOut;
            held_.push_back(std::move(key));
        } else if (key.state == PageKey::State::Left) {
            display_->KeyToLayer(key.top, &key.event->key);
        }
    }
    // Answers that do not come within another while are not waited for.
    if (!held_.empty() && !heldSource_) PassLater(heldSource_, &GtkNativeChildren::PassHeldKeys);
    if (keys_.empty()) {
        if (passSource_) g_source_remove(passSource_);
        passSource_ = 0;
    } else if (!passSource_) {
        PassLater(passSource_, &GtkNativeChildren::PassKeys);
    }
}

void GtkNativeChildren::PassWaitingKeys()
{
    if (!keys_.empty()) PassKeys(true);
    PassHeldKeys(true);
}

void GtkNativeChildren::PassHeldKeys(bool all)
{
    while (!held_.empty()) {
        const PageKey& next = held_.front();
        // A press typed before it, of the same wait, may still be answered.
        const auto before = [&](const PageKey& press) {
            return press.runOut == next.runOut &&
                   static_cast<std::int32_t>(next.event->key.time - press.event->key.time) >= 0;
        };
        if (!all && std::any_of(unanswered_.begin(), unanswered_.end(), before)) break;
        PageKey key = std::move(held_.front());
        held_.pop_front();
        display_->KeyToLayer(key.top, &key.event->key);
    }
    if (held_.empty() && heldSource_) {
        g_source_remove(heldSource_);
        heldSource_ = 0;
    }
}

bool GtkNativeChildren::ReleaseHeld(const GdkEventKey* press) const
{
    return std::any_of(held_.begin(), held_.end(), [&](const PageKey& key) {
        const GdkEventKey& k = key.event->key;
        return k.type == GDK_KEY_RELEASE && k.hardware_keycode == press->hardware_keycode &&
               static_cast<std::int32_t>(k.time - press->time) >= 0;
    });
}

void GtkNativeChildren::PassLater(unsigned& source, void (GtkNativeChildren::*pass)(bool))
{
    struct Call {
        GtkNativeChildren* self;
        unsigned* source;
        void (GtkNativeChildren::*pass)(bool);
    };
    source = g_timeout_add_full(
        G_PRIORITY_DEFAULT, kAnswerWaitMs,
        +[](gpointer data) -> gboolean {
            auto* call = static_cast<Call*>(data);
            *call->source = 0;
            (call->self->*call->pass)(true);
            return G_SOURCE_REMOVE;
        },
        new Call{this, &source, pass}, +[](gpointer data) { delete static_cast<Call*>(data); });
}

void GtkNativeChildren::TopDestroyed(HWND top)
{
    for (auto it = children_.begin(); it != children_.end();) {
        HWND h = it->first;
        ++it;
        if (children_[h]->top == top) Detach(h);
    }
}

} // namespace vesk::display
