#include "platform/display/GtkNativeChildren.h"

#include "platform/display/GtkDisplay.h"

#include <gtk/gtk.h>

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
};

namespace {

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

bool GtkNativeChildren::KeyToFocusedChild(GtkWidget* topWidget, GdkEventKey* ev)
{
    if (children_.empty()) return false;
    GtkWidget* f = gtk_window_get_focus(GTK_WINDOW(topWidget));
    if (!f || !ChildOf(f)) return false;
    // From the focused widget up to the window, as GTK itself gives keys;
    // a key the widget's page leaves is given back to the window once more
    // and then not used by the widget.
    return gtk_window_propagate_key_event(GTK_WINDOW(topWidget), ev) != FALSE;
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
