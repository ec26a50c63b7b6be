// The GTK 3 back end. Each top-level window of the layer is a GtkWindow:
// undecorated where the layer draws the frame and caption into its own
// surface (the GTK window shows the whole window rectangle), or, for a window
// with a caption under a window manager once the program asks for it,
// decorated by the manager (the GTK window shows the client part); menus and other popups
// without a caption are override-redirect GTK_WINDOW_POPUP windows; owned
// windows are transient for their owner. GTK events become hardware input of
// the layer, which turns them into messages on the owner thread.
#include "platform/display/GtkDisplay.h"

#include "platform/base/thread.h"
#include "platform/display/GtkClipboard.h"
#include "platform/display/GtkDrop.h"
#include "platform/display/GtkKeyMap.h"
#include "platform/display/GtkNativeChildren.h"
#include "platform/display/GtkText.h"
#include "platform/display/GtkThemeLook.h"
#include "platform/display/XKeymapHistory.h"
#include "platform/gdi/ImageDecode.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/region.h"
#include "platform/win/WinInternal.h"
#include "platform/win/keyboard.h"

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
// Xlib names event types with macros that clash with the layer's calls.
#undef FocusIn
#undef FocusOut

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <poll.h>
#include <unistd.h>

namespace vesk::display {

namespace {

std::atomic<GtkDisplay*> g_instance{nullptr};

POINT RootPoint(double x, double y)
{
    return POINT{static_cast<LONG>(std::floor(x)), static_cast<LONG>(std::floor(y))};
}

const char* CursorName(UINT id)
{
    switch (id) {
    case 32513: return "text";         // IDC_IBEAM
    case 32514: return "wait";         // IDC_WAIT
    case 32515: return "crosshair";    // IDC_CROSS
    case 32516: return "default";      // IDC_UPARROW
    case 32642: return "nwse-resize";  // IDC_SIZENWSE
    case 32643: return "nesw-resize";  // IDC_SIZENESW
    case 32644: return "ew-resize";    // IDC_SIZEWE
    case 32645: return "ns-resize";    // IDC_SIZENS
    case 32646: return "move";         // IDC_SIZEALL
    case 32648: return "not-allowed";  // IDC_NO
    case 32649: return "pointer";      // IDC_HAND
    case 32650: return "progress";     // IDC_APPSTARTING
    case 32651: return "help";         // IDC_HELP
    default: return "default";         // IDC_ARROW and anything else
    }
}

// A copy of an icon's or cursor's image (the program may destroy the handle
// before the GTK thread uses it); null for none.
cairo_surface_t* CopyOfImage(HICON h, POINT* hotspot)
{
    if (!h) return nullptr;
    DWORD err = GetLastError();
    POINT hot{0, 0};
    cairo_surface_t* src = gdi::IconImage(h, &hot);
    SetLastError(err);
    if (!src || cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) return nullptr;
    int w = cairo_image_surface_get_width(src), ht = cairo_image_surface_get_height(src);
    if (w <= 0 || ht <= 0) return nullptr;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, ht);
    cairo_t* cr = cairo_create(copy);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (hotspot) *hotspot = hot;
    return copy;
}

// The image of an icon as GTK takes it (null for no icon).
GdkPixbuf* PixbufOfIcon(HICON h)
{
    cairo_surface_t* img = CopyOfImage(h, nullptr);
    if (!img) return nullptr;
    GdkPixbuf* pb =
        gdk_pixbuf_get_from_surface(img, 0, 0, cairo_image_surface_get_width(img), cairo_image_surface_get_height(img));
    cairo_surface_destroy(img);
    return pb;
}

// A popup without a caption (menu, list of a combo box, tip) is kept out of
// the window manager's hands; everything else is a managed top-level window.
bool IsOverrideRedirect(DWORD style)
{
    return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION;
}

// Desktop frames (below)
bool ExtentsOf(Display* dpy, Window w, int scale, RECT* ext);
void RequestExtents(Display* dpy, Window w);
bool WaitForManager(Display* dpy, int ms, const std::function<bool()>& done);

} // namespace

struct GtkDisplay::Top {
    GtkDisplay* display = nullptr;
    HWND hwnd = nullptr;
    GtkWidget* win = nullptr;
    GtkIMContext* im = nullptr;
    RECT rect{};
    // Geometry we asked for (from, to) and whose configure events are still
    // to come: those echo our own request and must not be reported back as a
    // user move. X may carry out the move and the resize of one request in
    // two steps, so a mix of the two rectangles is an echo too.
    struct Request {
        RECT from;
        RECT to;
    };
    std::deque<Request> pending;
    bool popup = false;
    double wheelX = 0;
    double wheelY = 0;
    // Text the input method committed while filtering the current key press.
    bool inKey = false;
    std::u16string committed;
    // A focus-out waiting to see whether focus comes straight back.
    guint focusOutSource = 0;
    // The layer activated the window before it was mapped: it takes the
    // keyboard once it is.
    bool focusOnMap = false;
    // Desktop frames: the window manager frames the window; its sides'
    // widths (rect is the whole window, frame included); the state the
    // layer has (SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE) and the manager's.
    bool managed = false;
    RECT ext{};
    int kind = 0;
    UINT layerState = SC_RESTORE;
    GdkWindowState wmState = static_cast<GdkWindowState>(0);
    // A move or size of the manager's, told a moment later: a maximise or
    // restore it belongs to arrives first, as the caption's command does.
    guint configureSource = 0;
    bool extentsChanged = false; // the report is of new extents too
    // The frame of the normal state (a manager may drop borders while the
    // window is maximised): a restored window takes it at once.
    RECT normalExt{};
    bool normalExtKnown = false;
    // The manager has told the extents of this window (at least once).
    bool extRead = false;
    // The shape the layer gave the whole window (SetWindowRgn), in window
    // coordinates; the GTK window of a framed one shows the client part.
    bool shaped = false;
    std::vector<cairo_rectangle_int_t> shape;
};

namespace {

using Top = GtkDisplay::Top;

// --- Painting

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    cairo_surface_t* s = nullptr;
    {
        // The reference is taken under the layer's lock so that a resize on
        // the owner thread cannot free the surface in between.
        win::UserLock g(win::UserMutex());
        s = TopLevelSurface(t->hwnd);
        if (s) cairo_surface_reference(s);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (s) {
        cairo_surface_flush(s);
        // A framed window shows the client part of the layer's whole window.
        cairo_set_source_surface(cr, s, -t->ext.left, -t->ext.top);
        cairo_paint(cr);
        cairo_surface_destroy(s);
    } else {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    t->display->NativeChildren().Draw(t->win, cr);
    return TRUE;
}

// --- Window manager

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* ev, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    int x = ev->x, y = ev->y;
    // A window in a manager's frame is told its place in the frame as often
    // as on the screen: the server knows where it is.
    if (t->managed) gdk_window_get_origin(ev->window, &x, &y);
    // The GTK window is the client part of a framed window.
    RECT r{x - t->ext.left, y - t->ext.top, x + ev->width + t->ext.right, y + ev->height + t->ext.bottom};
    auto same = [&](const Top::Request& p) { return EqualRect(&p.to, &r) != FALSE; };
    auto it = std::find_if(t->pending.begin(), t->pending.end(), same);
    if (it != t->pending.end()) {
        t->pending.erase(t->pending.begin(), it + 1);
        return FALSE;
    }
    // A step on the way through our own requests: the server moves and sizes
    // a window in separate steps, so a place one request left may come with
    // the size of a later one (a move then a resize shows the old place at
    // the new size). Taking such a step for the manager's doing would put
    // the window back where it no longer is.
    auto at = [&](const RECT& a) { return a.left == r.left && a.top == r.top; };
    auto sized = [&](const RECT& a) { return a.right - a.left == r.right - r.left && a.bottom - a.top == r.bottom - r.top; };
    const bool ourPlace = std::any_of(t->pending.begin(), t->pending.end(),
                                      [&](const Top::Request& p) { return at(p.from) || at(p.to); });
    const bool ourSize = std::any_of(t->pending.begin(), t->pending.end(),
                                     [&](const Top::Request& p) { return sized(p.from) || sized(p.to); });
    if (ourPlace && ourSize) return FALSE;
    if (EqualRect(&r, &t->rect)) return FALSE;
    // A framed window's place while minimised is nobody's business.
    if (t->managed && (t->wmState & GDK_WINDOW_STATE_ICONIFIED)) return FALSE;
    t->rect = r;
    t->pending.clear();
    if (t->managed) {
        t->display->ReportManagerChange(t);
        return FALSE;
    }
    HWND hwnd = t->hwnd;
    t->display->CallLayer([hwnd, r] { vesk::input::Configured(hwnd, r); });
    return FALSE;
}

// Desktop frames
gboolean OnProperty(GtkWidget*, GdkEventProperty* ev, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    if (t->managed && ev->atom == gdk_atom_intern_static_string("_NET_FRAME_EXTENTS")) t->display->ReadFrameExtents(t);
    return FALSE;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* ev, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    t->wmState = ev->new_window_state;
    if (!t->managed) return FALSE;
    const bool min = (ev->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    const bool max = (ev->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    const bool changed = (ev->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED)) != 0;
    UINT want = min ? SC_MINIMIZE : max ? SC_MAXIMIZE : SC_RESTORE;
    // Only what the window manager did of itself: the layer's own requests
    // come back here too, in the state the layer already has.
    if (!changed || want == t->layerState) return FALSE;
    t->layerState = want;
    HWND hwnd = t->hwnd;
    t->display->CallLayer([hwnd, want] { vesk::input::StateRequested(hwnd, want); });
    return FALSE;
}
// Desktop frames end

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data)
{
    vesk::input::CloseRequested(static_cast<Top*>(data)->hwnd);
    return TRUE; // the program decides whether the window goes
}

// Whether X gives the keyboard to this top-level (or a window inside it) now.
// Without a window manager, a focused window that goes away leaves X focus on
// the root, and X then reports focus to whichever window is under the
// pointer; by the time that report is read, the program has most often
// focused another window of its own. Such a report is not an activation.
bool HoldsInputFocus(GtkWidget* win)
{
    GdkWindow* gw = gtk_widget_get_window(win);
    if (!gw) return false;
    Display* dpy = GDK_WINDOW_XDISPLAY(gw);
    const Window self = GDK_WINDOW_XID(gw);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    if (focus == self) return true;
    if (focus == None || focus == PointerRoot) return false;
    GdkDisplay* gd = gdk_window_get_display(gw);
    gdk_x11_display_error_trap_push(gd);
    bool inside = false;
    for (Window w = focus; w != 0;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        if (parent == self) {
            inside = true;
            break;
        }
        if (parent == root) break;
        w = parent;
    }
    gdk_x11_display_error_trap_pop_ignored(gd);
    return inside;
}

gboolean OnFocusIn(GtkWidget*, GdkEventFocus*, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    gtk_im_context_focus_in(t->im);
    if (t->focusOutSource) {
        // Focus left and came back at once (X moving between pointer and
        // explicit focus): the window never stopped being active.
        g_source_remove(t->focusOutSource);
        t->focusOutSource = 0;
        return FALSE;
    }
    if (!HoldsInputFocus(t->win)) return FALSE;
    HWND hwnd = t->hwnd;
    t->display->CallLayer([hwnd] { vesk::input::FocusIn(hwnd); });
    return FALSE;
}

gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    if (t->focusOnMap) {
        t->focusOnMap = false;
        gdk_window_focus(gtk_widget_get_window(widget), gtk_get_current_event_time());
        t->display->KeepTransientsAbove(t);
    }
    return FALSE;
}

gboolean OnFocusOut(GtkWidget*, GdkEventFocus*, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    gtk_im_context_focus_out(t->im);
    if (t->focusOutSource) return FALSE;
    // Reported a moment later, so that a focus-in right behind it (X moving
    // from pointer focus to explicit focus, a grab) cancels it.
    t->focusOutSource = g_timeout_add_full(
        G_PRIORITY_DEFAULT, 50,
        +[](gpointer data) -> gboolean {
            auto* top = static_cast<Top*>(data);
            top->focusOutSource = 0;
            HWND hwnd = top->hwnd;
            top->display->CallLayer([hwnd] { vesk::input::FocusOut(hwnd); });
            return G_SOURCE_REMOVE;
        },
        t, nullptr);
    return FALSE;
}

// --- Keyboard

GtkKeyCode KeyOf(GdkEventKey* ev)
{
    // Keypad values carry the Num Lock state the key was pressed with.
    if (ev->keyval >= GDK_KEY_KP_Space && ev->keyval <= GDK_KEY_KP_9) {
        GtkKeyCode k = VkFromKeyval(ev->keyval);
        if (k.vk) return k;
    }
    // Otherwise the key is named by its unshifted value, as Windows names it
    // by its place on the keyboard: Shift+1 is still VK '1'.
    GdkKeymap* km = gdk_keymap_get_for_display(gdk_window_get_display(ev->window));
    guint base = 0;
    if (gdk_keymap_translate_keyboard_state(km, ev->hardware_keycode, static_cast<GdkModifierType>(0), ev->group,
                                            &base, nullptr, nullptr, nullptr)) {
        GtkKeyCode k = VkFromKeyval(base);
        if (k.vk) return k;
    }
    GtkKeyCode k = VkFromKeyval(ev->keyval);
    if (k.vk || ev->group == 0) return k;
    // A non-Latin group: the Latin group names the key.
    if (gdk_keymap_translate_keyboard_state(km, ev->hardware_keycode, static_cast<GdkModifierType>(0), 0, &base,
                                            nullptr, nullptr, nullptr))
        return VkFromKeyval(base);
    return k;
}

void OnCommit(GtkIMContext*, const gchar* str, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    std::u16string text = Utf16FromUtf8(str);
    if (t->inKey) {
        t->committed += text;
    } else {
        // Composed text finished outside a key press (an input method's
        // candidate chosen, a compose sequence ended on release).
        vesk::input::Text(text);
    }
}

// A key of the top-level into the layer's input.
void KeyIntoLayer(Top* t, GdkEventKey* ev)
{
    // A key bound for a moment to a character the layout lacks (as typing
    // tools do) comes without a key value, or with that of a later binding,
    // when GDK read the event after the binding changed: it goes on as the
    // key it was when it was pressed.
    std::unique_ptr<GdkEvent, void (*)(GdkEvent*)> remapped(nullptr, gdk_event_free);
    const bool shift = (ev->state & GDK_SHIFT_MASK) != 0;
    if (unsigned keyval = t->display->KeyvalOfRemappedKey(ev->hardware_keycode, ev->time, shift);
        keyval && keyval != ev->keyval) {
        remapped.reset(gdk_event_copy(reinterpret_cast<GdkEvent*>(ev)));
        remapped->key.keyval = keyval;
        ev = &remapped->key;
    }
    bool down = ev->type == GDK_KEY_PRESS;
    GtkKeyCode code = KeyOf(ev);
    UINT scan = ScanCodeFromKeycode(ev->hardware_keycode);
    if (ev->keyval == GDK_KEY_ISO_Level3_Shift) {
        // AltGr is Ctrl+Alt to Windows programs: left Ctrl goes down with
        // the right Alt, so that AltGr+Q types '@' and is no Alt shortcut.
        gtk_im_context_filter_keypress(t->im, ev);
        if (down) vesk::input::Key(VK_LCONTROL, 0, false, true);
        vesk::input::Key(VK_RMENU, 0, true, down);
        if (!down) vesk::input::Key(VK_LCONTROL, 0, false, false);
        return;
    }
    if (!down) {
        gtk_im_context_filter_keypress(t->im, ev);
        if (code.vk) vesk::input::Key(code.vk, scan, code.extended, false);
        return;
    }
    t->inKey = true;
    t->committed.clear();
    bool filtered = gtk_im_context_filter_keypress(t->im, ev) != FALSE;
    t->inKey = false;
    std::u16string committed;
    committed.swap(t->committed);
    if (filtered) {
        if (!committed.empty()) {
            // The key typed this text: it becomes the key's WM_CHAR through
            // TranslateMessage, in order after WM_KEYDOWN.
            vesk::input::Key(code.vk ? code.vk : VK_PACKET, scan, code.extended, true, committed);
        } else if (char16_t dead = DeadKeyChar(ev->keyval)) {
            vesk::input::Key(code.vk ? code.vk : VK_PACKET, scan, code.extended, true, std::u16string(1, dead), true);
        } else {
            // The input method took the key into a composition, as an IME
            // does on Windows.
            vesk::input::Key(VK_PROCESSKEY, scan, false, true);
        }
        return;
    }
    std::u16string typed;
    if (!(ev->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
        gunichar c = gdk_keyval_to_unicode(ev->keyval);
        if (c >= 0x20 && c != 0x7F) {
            gchar buf[8];
            buf[g_unichar_to_utf8(c, buf)] = 0;
            typed = Utf16FromUtf8(buf);
        }
    }
    if (code.vk) {
        vesk::input::Key(code.vk, scan, code.extended, true, typed);
    } else if (!typed.empty()) {
        vesk::input::Text(typed);
    }
    return;
}

gboolean OnKey(GtkWidget*, GdkEventKey* ev, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    if (!t->display->NativeChildren().KeyToFocusedChild(t->hwnd, t->win, ev)) KeyIntoLayer(t, ev);
    return TRUE;
}

// --- Mouse

bool ButtonOf(guint button, vesk::input::Button* out)
{
    switch (button) {
    case 1: *out = vesk::input::Button::Left; return true;
    case 2: *out = vesk::input::Button::Middle; return true;
    case 3: *out = vesk::input::Button::Right; return true;
    case 8: *out = vesk::input::Button::X1; return true;
    case 9: *out = vesk::input::Button::X2; return true;
    default: return false;
    }
}

gboolean OnButton(GtkWidget*, GdkEventButton* ev, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    // GDK's own double and triple clicks are not passed on: the layer makes
    // WM_xBUTTONDBLCLK from the presses by the class style and the timing.
    if (ev->type != GDK_BUTTON_PRESS && ev->type != GDK_BUTTON_RELEASE) return TRUE;
    vesk::input::Button b;
    if (!ButtonOf(ev->button, &b)) return TRUE;
    if (ev->type == GDK_BUTTON_PRESS) t->display->NativeChildren().PassWaitingKeys();
    vesk::input::MouseButton(t->hwnd, RootPoint(ev->x_root, ev->y_root), b, ev->type == GDK_BUTTON_PRESS);
    return TRUE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* ev, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    vesk::input::MouseMove(t->hwnd, RootPoint(ev->x_root, ev->y_root));
    return TRUE;
}

gboolean OnScroll(GtkWidget*, GdkEventScroll* ev, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    POINT pt = RootPoint(ev->x_root, ev->y_root);
    switch (ev->direction) {
    case GDK_SCROLL_UP: vesk::input::MouseWheel(t->hwnd, pt, WHEEL_DELTA, false); break;
    case GDK_SCROLL_DOWN: vesk::input::MouseWheel(t->hwnd, pt, -WHEEL_DELTA, false); break;
    case GDK_SCROLL_LEFT: vesk::input::MouseWheel(t->hwnd, pt, -WHEEL_DELTA, true); break;
    case GDK_SCROLL_RIGHT: vesk::input::MouseWheel(t->hwnd, pt, WHEEL_DELTA, true); break;
    case GDK_SCROLL_SMOOTH: {
        // One step of a wheel is 1.0; fractions of touchpads add up, and the
        // layer gets them in WHEEL_DELTA units (down is negative there).
        t->wheelY -= ev->delta_y * WHEEL_DELTA;
        t->wheelX += ev->delta_x * WHEEL_DELTA;
        int dy = static_cast<int>(t->wheelY);
        int dx = static_cast<int>(t->wheelX);
        if (dy) {
            t->wheelY -= dy;
            vesk::input::MouseWheel(t->hwnd, pt, dy, false);
        }
        if (dx) {
            t->wheelX -= dx;
            vesk::input::MouseWheel(t->hwnd, pt, dx, true);
        }
        break;
    }
    }
    return TRUE;
}

gboolean OnCrossing(GtkWidget*, GdkEventCrossing* ev, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    if (ev->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    if (ev->type == GDK_ENTER_NOTIFY) {
        vesk::input::MouseMove(t->hwnd, RootPoint(ev->x_root, ev->y_root));
    } else if (ev->mode == GDK_CROSSING_NORMAL) {
        vesk::input::MouseLeft(t->hwnd);
    }
    return FALSE;
}

void OnRealize(GtkWidget* widget, gpointer data)
{
    auto* t = static_cast<Top*>(data);
    gtk_im_context_set_client_window(t->im, gtk_widget_get_window(widget));
}

} // namespace

// --- The back end ---------------------------------------------------------------

GtkDisplay::GtkDisplay() = default;

GtkDisplay* GtkDisplay::Instance() { return g_instance.load(); }

bool GtkDisplay::OnGtkThread() const { return GetCurrentThreadId() == gtkThread_; }

namespace {

// A display that is named is tried again for a while: an X server under
// load can refuse a new connection for a moment, and a start that then went
// on without a display would run unseen and, with a logon handler, end at
// once. Without
// a named display nothing is tried again, and the program runs headless.
bool OpenDisplay()
{
    const char* name = std::getenv("DISPLAY");
    const bool named = name && *name;
    auto wait = std::chrono::milliseconds(20);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!gtk_init_check(nullptr, nullptr)) {
        if (!named || std::chrono::steady_clock::now() + wait > giveUp) {
            if (named) std::fprintf(stderr, "The display \"%s\" could not be opened.\n", name);
            return false;
        }
        std::this_thread::sleep_for(wait);
        wait = std::min(wait * 2, std::chrono::milliseconds(500));
    }
    return true;
}

} // namespace

bool GtkDisplay::Init(const char* displayName)
{
    if (displayName && *displayName) g_setenv("DISPLAY", displayName, TRUE);
    // The back end speaks X11 (XIDs, selections, the test tools); a Wayland
    // session still has Xwayland.
    gdk_set_allowed_backends("x11");
    // Windows are drawn with cairo into image surfaces, never with OpenGL:
    // without this GDK probes GL at start-up and keeps the system's GL
    // driver (tens of megabytes resident) loaded for nothing. A value the
    // user set stands.
    g_setenv("GDK_GL", "disable", FALSE);
    if (!OpenDisplay()) return false;
    gtkThread_ = GetCurrentThreadId();
    UpdateMonitor();
    GdkScreen* screen = gdk_screen_get_default();
    auto changed = +[](GdkScreen*, gpointer self) { static_cast<GtkDisplay*>(self)->UpdateMonitor(); };
    g_signal_connect(screen, "monitors-changed", G_CALLBACK(changed), this);
    g_signal_connect(screen, "size-changed", G_CALLBACK(changed), this);
    clipboard_ = std::make_unique<GtkClipboard>(this);
    keymapHistory_ = std::make_unique<XKeymapHistory>();
    nativeChildren_ = std::make_unique<GtkNativeChildren>(this);
    if (!keymapHistory_->Start(gdk_display_get_name(gdk_display_get_default()))) keymapHistory_.reset();
    return true;
}

unsigned GtkDisplay::KeyvalOfRemappedKey(unsigned keycode, std::uint32_t time, bool shift) const
{
    return keymapHistory_ ? keymapHistory_->KeyvalAt(keycode, time, shift) : 0;
}

void GtkDisplay::UpdateMonitor()
{
    GdkDisplay* d = gdk_display_get_default();
    GdkMonitor* m = gdk_display_get_primary_monitor(d);
    if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
    if (!m) return;
    GdkRectangle g, w;
    gdk_monitor_get_geometry(m, &g);
    gdk_monitor_get_workarea(m, &w);
    std::lock_guard lock(monitorMu_);
    screen_ = RECT{g.x, g.y, g.x + g.width, g.y + g.height};
    work_ = RECT{w.x, w.y, w.x + w.width, w.y + w.height};
}

RECT GtkDisplay::ScreenRect()
{
    std::lock_guard lock(monitorMu_);
    return screen_;
}

RECT GtkDisplay::WorkArea()
{
    std::lock_guard lock(monitorMu_);
    return work_;
}

ClipboardSeam* GtkDisplay::Clipboard() { return clipboard_.get(); }

void GtkDisplay::RunOnGtkThread(std::function<void()> fn)
{
    if (OnGtkThread()) {
        fn();
        return;
    }
    // Queued as a source of the default context, never run by the calling
    // thread: only the GTK thread iterates that context.
    auto* heap = new std::function<void()>(std::move(fn));
    GSource* src = g_idle_source_new();
    g_source_set_priority(src, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        src,
        +[](gpointer p) -> gboolean {
            (*static_cast<std::function<void()>*>(p))();
            return G_SOURCE_REMOVE;
        },
        heap, +[](gpointer p) { delete static_cast<std::function<void()>*>(p); });
    g_source_attach(src, g_main_context_default());
    g_source_unref(src);
}

void GtkDisplay::BeginNestedWait() { ++nestedWait_; }

void GtkDisplay::EndNestedWait()
{
    if (--nestedWait_ > 0 || deferred_.empty()) return;
    // Run them from the main loop, after the layer call that waited is done.
    g_idle_add(
        +[](gpointer self) -> gboolean {
            auto* d = static_cast<GtkDisplay*>(self);
            // Still nested (another read began): an idle source that stayed
            // would make that wait spin. The wait's own end schedules the work.
            if (d->nestedWait_ > 0) return G_SOURCE_REMOVE;
            std::vector<std::function<void()>> work;
            work.swap(d->deferred_);
            for (auto& fn : work) fn();
            return G_SOURCE_REMOVE;
        },
        this);
}

void GtkDisplay::CallLayer(std::function<void()> fn)
{
    if (nestedWait_ > 0) deferred_.push_back(std::move(fn));
    else fn();
}

GtkDisplay::Top* GtkDisplay::Find(HWND hwnd)
{
    auto it = tops_.find(hwnd);
    return it == tops_.end() ? nullptr : it->second.get();
}

bool GtkDisplay::ClientOrigin(HWND hwnd, POINT* origin)
{
    Top* t = Find(hwnd);
    if (!t) return false;
    origin->x = t->rect.left + t->ext.left;
    origin->y = t->rect.top + t->ext.top;
    return true;
}

void GtkDisplay::KeyToLayer(HWND top, GdkEventKey* ev)
{
    if (Top* t = Find(top)) KeyIntoLayer(t, ev);
}

GtkWidget* GtkDisplay::WidgetOf(HWND hwnd)
{
    Top* t = Find(hwnd);
    return t ? t->win : nullptr;
}

unsigned long GtkDisplay::XWindowOf(HWND hwnd)
{
    Top* t = Find(hwnd);
    if (!t || !gtk_widget_get_realized(t->win)) return 0;
    return gdk_x11_window_get_xid(gtk_widget_get_window(t->win));
}

HWND GtkDisplay::HwndOf(GtkWidget* widget)
{
    for (auto& [h, t] : tops_)
        if (t->win == widget) return h;
    return nullptr;
}

void GtkDisplay::TopLevelCreated(HWND hwnd, const RECT& screenRect, DWORD style, DWORD exStyle, HWND owner)
{
    // The class icons until the program sets its own (read here: the class
    // may go before the GTK thread runs this).
    GdkPixbuf* big = PixbufOfIcon(reinterpret_cast<HICON>(GetClassLongPtr(hwnd, GCLP_HICON)));
    GdkPixbuf* small = PixbufOfIcon(reinterpret_cast<HICON>(GetClassLongPtr(hwnd, GCLP_HICONSM)));
    // Desktop frames: as the layer decided when it made the window.
    bool managed = false;
    RECT ext{};
    DWORD initialStyle = style;
    if (auto wnd = win::GetWndQuiet(hwnd)) {
        win::UserLock g(win::UserMutex());
        managed = wnd->managerFrame;
        ext = wnd->managerExtents;
        initialStyle = wnd->style;
    }
    RunOnGtkThread([this, hwnd, screenRect, style, exStyle, owner, big, small, managed, ext, initialStyle] {
        if (Find(hwnd)) return;
        auto t = std::make_unique<Top>();
        t->display = this;
        t->hwnd = hwnd;
        t->rect = screenRect;
        t->popup = IsOverrideRedirect(style);
        t->managed = managed && !t->popup;
        if (t->managed) {
            t->ext = ext;
            t->kind = (exStyle & WS_EX_TOOLWINDOW) ? 1 : 0;
            t->layerState = (initialStyle & WS_MINIMIZE) ? SC_MINIMIZE : (initialStyle & WS_MAXIMIZE) ? SC_MAXIMIZE : SC_RESTORE;
        }
        t->win = gtk_window_new(t->popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
        GtkWindow* w = GTK_WINDOW(t->win);
        gtk_window_set_decorated(w, t->managed ? TRUE : FALSE);
        gtk_widget_set_app_paintable(t->win, TRUE);
        if (!t->popup) {
            if (exStyle & WS_EX_TOOLWINDOW) gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
            else if (owner) gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_DIALOG);
            if (exStyle & WS_EX_TOPMOST) gtk_window_set_keep_above(w, TRUE);
        }
        if (Top* o = owner ? Find(owner) : nullptr) gtk_window_set_transient_for(w, GTK_WINDOW(o->win));
        int cx = std::max<LONG>(1, screenRect.right - screenRect.left - t->ext.left - t->ext.right);
        int cy = std::max<LONG>(1, screenRect.bottom - screenRect.top - t->ext.top - t->ext.bottom);
        gtk_window_set_default_size(w, cx, cy);
        gtk_window_resize(w, cx, cy);
        gtk_window_move(w, screenRect.left, screenRect.top);
        if (t->layerState == SC_MAXIMIZE) gtk_window_maximize(w);
        gtk_widget_add_events(t->win, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                          GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_SCROLL_MASK |
                                          GDK_SMOOTH_SCROLL_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK |
                                          GDK_FOCUS_CHANGE_MASK | GDK_STRUCTURE_MASK |
                                          (t->managed ? GDK_PROPERTY_CHANGE_MASK : 0));
        t->im = gtk_im_multicontext_new();
        Top* raw = t.get();
        g_signal_connect(t->im, "commit", G_CALLBACK(OnCommit), raw);
        g_signal_connect(t->win, "realize", G_CALLBACK(OnRealize), raw);
        g_signal_connect(t->win, "draw", G_CALLBACK(OnDraw), raw);
        g_signal_connect(t->win, "configure-event", G_CALLBACK(OnConfigure), raw);
        g_signal_connect(t->win, "delete-event", G_CALLBACK(OnDelete), raw);
        g_signal_connect(t->win, "focus-in-event", G_CALLBACK(OnFocusIn), raw);
        g_signal_connect(t->win, "map-event", G_CALLBACK(OnMapped), raw);
        g_signal_connect(t->win, "focus-out-event", G_CALLBACK(OnFocusOut), raw);
        g_signal_connect(t->win, "key-press-event", G_CALLBACK(OnKey), raw);
        g_signal_connect(t->win, "key-release-event", G_CALLBACK(OnKey), raw);
        g_signal_connect(t->win, "button-press-event", G_CALLBACK(OnButton), raw);
        g_signal_connect(t->win, "button-release-event", G_CALLBACK(OnButton), raw);
        g_signal_connect(t->win, "motion-notify-event", G_CALLBACK(OnMotion), raw);
        g_signal_connect(t->win, "scroll-event", G_CALLBACK(OnScroll), raw);
        g_signal_connect(t->win, "enter-notify-event", G_CALLBACK(OnCrossing), raw);
        g_signal_connect(t->win, "leave-notify-event", G_CALLBACK(OnCrossing), raw);
        g_signal_connect(t->win, "property-notify-event", G_CALLBACK(OnProperty), raw);
        g_signal_connect(t->win, "window-state-event", G_CALLBACK(OnWindowState), raw);
        EnableFileDrops(this, t->win);
        gtk_widget_realize(t->win);
        {
            std::lock_guard lock(xidsMu_);
            xids_[hwnd] = gdk_x11_window_get_xid(gtk_widget_get_window(t->win));
        }
        if (t->managed) {
            // Asks the window manager for the frame it will give, so that the
            // layer knows its non-client area before the window shows.
            GdkWindow* gw = gtk_widget_get_window(t->win);
            RequestExtents(GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gw)), GDK_WINDOW_XID(gw));
        }
        ApplyCursor(raw);
        tops_[hwnd] = std::move(t);
        SetIcons(hwnd, big, small);
    });
}

void GtkDisplay::TopLevelIcon(HWND hwnd, HICON big, HICON small)
{
    GdkPixbuf* b = PixbufOfIcon(big);
    GdkPixbuf* s = PixbufOfIcon(small);
    RunOnGtkThread([this, hwnd, b, s] { SetIcons(hwnd, b, s); });
}

void GtkDisplay::SetIcons(HWND hwnd, GdkPixbuf* big, GdkPixbuf* small)
{
    Top* t = Find(hwnd);
    if (t && (big || small)) {
        GList* list = nullptr;
        if (small) list = g_list_append(list, small);
        if (big) list = g_list_append(list, big);
        gtk_window_set_icon_list(GTK_WINDOW(t->win), list);
        g_list_free(list);
    }
    if (big) g_object_unref(big);
    if (small) g_object_unref(small);
}

void GtkDisplay::TopLevelDestroyed(HWND hwnd)
{
    RunOnGtkThread([this, hwnd] {
        auto it = tops_.find(hwnd);
        if (it == tops_.end()) return;
        Top* t = it->second.get();
        if (grab_ == hwnd) {
            gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
            grab_ = nullptr;
        }
        if (t->focusOutSource) g_source_remove(t->focusOutSource);
        if (t->configureSource) g_source_remove(t->configureSource);
        nativeChildren_->TopDestroyed(hwnd);
        gtk_im_context_set_client_window(t->im, nullptr);
        g_object_unref(t->im);
        gtk_widget_destroy(t->win);
        tops_.erase(it);
        std::lock_guard lock(xidsMu_);
        xids_.erase(hwnd);
    });
}

void GtkDisplay::TopLevelShown(HWND hwnd, bool visible)
{
    RunOnGtkThread([this, hwnd, visible] {
        Top* t = Find(hwnd);
        if (!t) return;
        if (visible && t->managed && !t->extRead && requestsAnswered_ && gtk_widget_get_realized(t->win)) {
            // Shown for the first time: the manager's answer to the request
            // made when the window was made gives it its frame before it
            // maps, so that nothing on screen moves when the answer comes.
            GdkWindow* gw = gtk_widget_get_window(t->win);
            Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gw));
            RECT ext;
            if (WaitForManager(dpy, 250, [&] { return ExtentsOf(dpy, GDK_WINDOW_XID(gw), 1, &ext); })) {
                // The layer hears of it once this call of its is over.
                BeginNestedWait();
                ReadFrameExtents(t);
                EndNestedWait();
            }
        }
        if (visible) gtk_widget_show(t->win);
        else gtk_widget_hide(t->win);
    });
}

void GtkDisplay::TopLevelMoved(HWND hwnd, const RECT& screenRect)
{
    RunOnGtkThread([this, hwnd, screenRect] {
        Top* t = Find(hwnd);
        if (!t || EqualRect(&t->rect, &screenRect)) return;
        // Desktop frames: a minimised or maximised framed window is where its
        // window manager keeps it; the layer's rectangle for it is its own.
        if (t->managed && t->layerState != SC_RESTORE) {
            gtk_widget_queue_draw(t->win);
            return;
        }
        t->pending.push_back(Top::Request{t->rect, screenRect});
        t->rect = screenRect;
        if (t->pending.size() > 16) t->pending.pop_front();
        PlaceWindow(t);
    });
}

void GtkDisplay::TopLevelTitle(HWND hwnd, std::u16string_view title)
{
    std::string utf8 = Utf8FromUtf16(title);
    RunOnGtkThread([this, hwnd, utf8] {
        if (Top* t = Find(hwnd)) gtk_window_set_title(GTK_WINDOW(t->win), utf8.c_str());
    });
}

void GtkDisplay::TopLevelRaised(HWND hwnd)
{
    RunOnGtkThread([this, hwnd] {
        Top* t = Find(hwnd);
        if (t && gtk_widget_get_realized(t->win)) gdk_window_raise(gtk_widget_get_window(t->win));
    });
}

// X restacks a window against a sibling; with a window manager the windows
// are in its frames, and GDK then asks the manager to do it.
void GtkDisplay::TopLevelPlacedBelow(HWND hwnd, HWND above, std::uint64_t foreignAbove)
{
    RunOnGtkThread([this, hwnd, above, foreignAbove] {
        Top* t = Find(hwnd);
        if (!t || !gtk_widget_get_realized(t->win)) return;
        GdkWindow* w = gtk_widget_get_window(t->win);
        if (above) {
            Top* a = Find(above);
            if (a && a != t && gtk_widget_get_realized(a->win))
                gdk_window_restack(w, gtk_widget_get_window(a->win), FALSE);
            return;
        }
        if (!foreignAbove) {
            gdk_window_restack(w, nullptr, FALSE);
            return;
        }
        // Another program's window, which may be gone by now.
        GdkDisplay* gd = gdk_window_get_display(w);
        gdk_x11_display_error_trap_push(gd);
        if (GdkWindow* sibling = gdk_x11_window_foreign_new_for_display(gd, static_cast<Window>(foreignAbove))) {
            gdk_window_restack(w, sibling, FALSE);
            g_object_unref(sibling);
        }
        gdk_x11_display_error_trap_pop_ignored(gd);
    });
}

std::uint64_t GtkDisplay::TopLevelNativeId(HWND hwnd)
{
    std::lock_guard lock(xidsMu_);
    auto it = xids_.find(hwnd);
    return it == xids_.end() ? 0 : it->second;
}

// Without a window manager nobody else moves the keyboard to the window the
// program activates (a dialog that opens, its owner again when it closes);
// with one, this asks it to.
void GtkDisplay::TopLevelActivated(HWND hwnd)
{
    RunOnGtkThread([this, hwnd] {
        Top* t = Find(hwnd);
        if (!t || t->popup) return;
        GdkWindow* w = gtk_widget_get_window(t->win);
        if (!w || !gdk_window_is_viewable(w)) {
            t->focusOnMap = true;
            return;
        }
        t->focusOnMap = false;
        gdk_window_focus(w, gtk_get_current_event_time());
        KeepTransientsAbove(t);
    });
}

void GtkDisplay::KeepTransientsAbove(Top* t)
{
    // Owned windows stay above their owner whatever raised it.
    for (auto& [h, o] : tops_) {
        if (o.get() == t || !gtk_widget_get_realized(o->win) || !gtk_widget_get_mapped(o->win)) continue;
        for (GtkWindow* up = gtk_window_get_transient_for(GTK_WINDOW(o->win)); up;
             up = gtk_window_get_transient_for(up)) {
            if (GTK_WIDGET(up) != t->win) continue;
            gdk_window_raise(gtk_widget_get_window(o->win));
            break;
        }
    }
}

void GtkDisplay::SurfaceDamaged(HWND hwnd, const RECT& rect)
{
    RunOnGtkThread([this, hwnd, rect] {
        Top* t = Find(hwnd);
        if (!t) return;
        gtk_widget_queue_draw_area(t->win, rect.left - t->ext.left, rect.top - t->ext.top, rect.right - rect.left,
                                   rect.bottom - rect.top);
        // Windows moved, sized, shown or hidden repaint what they covered:
        // the native children follow them.
        nativeChildren_->PlaceAllOf(hwnd);
    });
}

bool GtkDisplay::SetIconFromPng(HWND hwnd, const std::string& pngPath)
{
    Top* t = Find(hwnd);
    if (!t) return false;
    // Through the program's own PNG decoder, which refuses files whose
    // chunks or dimensions the bytes cannot justify.
    std::ifstream in(pngPath, std::ios::binary);
    const std::vector<BYTE> bytes {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return false;
    HICON icon = static_cast<HICON>(gdi::LoadImageFromBytes(bytes, IMAGE_ICON, 0, 0, 0));
    GdkPixbuf* pb = PixbufOfIcon(icon);
    if (icon) DestroyIcon(icon);
    if (!pb) return false;
    gtk_window_set_icon(GTK_WINDOW(t->win), pb);
    g_object_unref(pb);
    return true;
}

// --- Pointer --------------------------------------------------------------------

void GtkDisplay::ApplyCursor(Top* t)
{
    GdkWindow* gw = gtk_widget_get_window(t->win);
    if (!gw) return;
    GdkDisplay* d = gdk_display_get_default();
    GdkCursor* c = nullptr;
    if (cursorHidden_) c = gdk_cursor_new_for_display(d, GDK_BLANK_CURSOR);
    else if (!cursorId_ && customCursor_) c = GDK_CURSOR(g_object_ref(customCursor_));
    else c = gdk_cursor_new_from_name(d, CursorName(cursorId_));
    if (!c) c = gdk_cursor_new_for_display(d, GDK_LEFT_PTR);
    gdk_window_set_cursor(gw, c);
    if (c) g_object_unref(c);
}

void GtkDisplay::CursorChanged(HCURSOR cursor, UINT standardCursorId)
{
    POINT hot{0, 0};
    cairo_surface_t* image = cursor && !standardCursorId ? CopyOfImage(cursor, &hot) : nullptr;
    RunOnGtkThread([this, cursor, standardCursorId, image, hot] {
        if (customCursor_) {
            g_object_unref(customCursor_);
            customCursor_ = nullptr;
        }
        cursorHidden_ = cursor == nullptr;
        cursorId_ = standardCursorId;
        if (image) {
            customCursor_ = gdk_cursor_new_from_surface(gdk_display_get_default(), image, hot.x, hot.y);
            cairo_surface_destroy(image);
        } else if (cursor && !standardCursorId) {
            cursorId_ = 32512; // an image we cannot show: the arrow
        }
        for (auto& [h, t] : tops_) ApplyCursor(t.get());
    });
}

void GtkDisplay::TopLevelStyleChanged(HWND hwnd, DWORD style, DWORD exStyle, HWND owner)
{
    RunOnGtkThread([this, hwnd, style, exStyle, owner] {
        Top* t = Find(hwnd);
        // Whether GTK manages the window is fixed when it is made; what can
        // follow later is the owner and staying on top.
        if (!t || t->popup) return;
        (void)style;
        GtkWindow* w = GTK_WINDOW(t->win);
        Top* o = owner ? Find(owner) : nullptr;
        gtk_window_set_transient_for(w, o ? GTK_WINDOW(o->win) : nullptr);
        gtk_window_set_keep_above(w, (exStyle & WS_EX_TOPMOST) ? TRUE : FALSE);
    });
}

void GtkDisplay::TopLevelShaped(HWND hwnd, HRGN shape)
{
    // The region is the layer's: its rectangles are copied now.
    std::vector<cairo_rectangle_int_t> rects;
    bool shaped = shape != nullptr;
    if (shaped) {
        DWORD size = GetRegionData(shape, 0, nullptr);
        std::vector<BYTE> buf(size);
        if (size && GetRegionData(shape, size, reinterpret_cast<RGNDATA*>(buf.data()))) {
            auto* data = reinterpret_cast<RGNDATA*>(buf.data());
            const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
            for (DWORD i = 0; i < data->rdh.nCount; ++i)
                rects.push_back(cairo_rectangle_int_t{r[i].left, r[i].top, r[i].right - r[i].left, r[i].bottom - r[i].top});
        }
    }
    RunOnGtkThread([this, hwnd, shaped, rects] {
        Top* t = Find(hwnd);
        if (!t) return;
        t->shaped = shaped;
        t->shape = rects;
        ApplyShape(t);
    });
}

void GtkDisplay::ApplyShape(Top* t)
{
    if (!t->shaped) {
        gtk_widget_shape_combine_region(t->win, nullptr);
        return;
    }
    cairo_region_t* region = cairo_region_create_rectangles(t->shape.data(), static_cast<int>(t->shape.size()));
    // The GTK window of a framed window begins at the client area.
    cairo_region_translate(region, -t->ext.left, -t->ext.top);
    gtk_widget_shape_combine_region(t->win, region);
    cairo_region_destroy(region);
}

void GtkDisplay::CaptureChanged(HWND hwnd)
{
    // Capture may name a child; the grab goes to its top-level GTK window.
    HWND root = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    RunOnGtkThread([this, root] {
        GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
        if (grab_) {
            gdk_seat_ungrab(seat);
            grab_ = nullptr;
        }
        Top* t = root ? Find(root) : nullptr;
        if (!t || !gtk_widget_get_mapped(t->win)) return;
        // Owner events: our other windows still see the pointer normally,
        // and motion outside all of them comes to the grab window.
        if (gdk_seat_grab(seat, gtk_widget_get_window(t->win), GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr,
                          nullptr, nullptr, nullptr) == GDK_GRAB_SUCCESS)
            grab_ = root;
    });
}

void GtkDisplay::WarpPointer(POINT screenPt)
{
    RunOnGtkThread([screenPt] {
        GdkDisplay* d = gdk_display_get_default();
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(d));
        if (pointer) gdk_device_warp(pointer, gdk_display_get_default_screen(d), screenPt.x, screenPt.y);
    });
}

// --- Waiting --------------------------------------------------------------------

int GtkDisplay::PumpOnce(pollfd* fds, nfds_t count, int timeoutMs)
{
    GMainContext* ctx = g_main_context_default();
    if (!g_main_context_acquire(ctx)) return ::poll(fds, count, timeoutMs);
    gint maxPriority = 0;
    bool ready = g_main_context_prepare(ctx, &maxPriority) != FALSE;
    std::vector<GPollFD> gfds(16);
    gint gtimeout = -1;
    gint n;
    while ((n = g_main_context_query(ctx, maxPriority, &gtimeout, gfds.data(), static_cast<gint>(gfds.size()))) >
           static_cast<gint>(gfds.size()))
        gfds.resize(static_cast<std::size_t>(n));
    if (ready) gtimeout = 0;
    int timeout = timeoutMs;
    if (gtimeout >= 0 && (timeout < 0 || gtimeout < timeout)) timeout = gtimeout;

    std::vector<pollfd> all(count + static_cast<std::size_t>(n));
    for (nfds_t i = 0; i < count; ++i) all[i] = pollfd{fds[i].fd, fds[i].events, 0};
    for (gint i = 0; i < n; ++i)
        all[count + i] = pollfd{gfds[i].fd, static_cast<short>(gfds[i].events), 0};
    int r = ::poll(all.data(), all.size(), timeout);
    int err = errno;
    for (gint i = 0; i < n; ++i) gfds[i].revents = r > 0 ? static_cast<gushort>(all[count + i].revents) : 0;
    if (g_main_context_check(ctx, maxPriority, gfds.data(), n)) g_main_context_dispatch(ctx);
    g_main_context_release(ctx);
    if (r < 0) {
        errno = err;
        return -1;
    }
    if (!count) return 0;
    // What GTK dispatched may have queued input for this very thread: look
    // at the layer's descriptors again now.
    return ::poll(fds, count, 0);
}

int GtkDisplay::Poll(pollfd* fds, nfds_t count, int timeoutMs)
{
    if (!OnGtkThread()) return ::poll(fds, count, timeoutMs);
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int remaining = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            remaining = static_cast<int>(std::max<long long>(0, left));
        }
        int r = PumpOnce(fds, count, remaining);
        if (r != 0) return r;
        if (timeoutMs >= 0 && Clock::now() >= deadline) return 0;
    }
}

// --- Desktop frames ----------------------------------------------------------------

namespace {

// A window manager that keeps to the desktop conventions runs: the root names
// its check window, which exists and names itself (asked each time: GDK's own
// answer is kept for a while and would miss a manager that just started).
bool ManagerRunning()
{
    GdkDisplay* gd = gdk_display_get_default();
    Display* dpy = GDK_DISPLAY_XDISPLAY(gd);
    const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
    auto read = [&](Window w) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window found = None;
        gdk_x11_display_error_trap_push(gd);
        int rc = XGetWindowProperty(dpy, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data);
        gdk_x11_display_error_trap_pop_ignored(gd);
        if (rc == Success && data && format == 32 && count == 1) found = *reinterpret_cast<Window*>(data);
        if (data) XFree(data);
        return found;
    };
    Window w = read(DefaultRootWindow(dpy));
    if (w == None) return false;
    // The check window of a manager that has gone is gone too.
    XWindowAttributes attributes;
    gdk_x11_display_error_trap_push(gd);
    const Status alive = XGetWindowAttributes(dpy, w, &attributes);
    gdk_x11_display_error_trap_pop_ignored(gd);
    return alive != 0;
}

// Whether the manager names `name` among the conventions it keeps.
bool ManagerSupports(const char* name)
{
    GdkDisplay* gd = gdk_display_get_default();
    Display* dpy = GDK_DISPLAY_XDISPLAY(gd);
    const Atom wanted = XInternAtom(dpy, name, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    gdk_x11_display_error_trap_push(gd);
    int rc = XGetWindowProperty(dpy, DefaultRootWindow(dpy), XInternAtom(dpy, "_NET_SUPPORTED", False), 0, 4096,
                                False, XA_ATOM, &type, &format, &count, &after, &data);
    gdk_x11_display_error_trap_pop_ignored(gd);
    bool found = false;
    if (rc == Success && data && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, wanted) != atoms + count;
    }
    if (data) XFree(data);
    return found;
}

// The window's _NET_FRAME_EXTENTS in GTK's logical pixels (the property is
// in device pixels); false while the manager has not set it.
bool ExtentsOf(Display* dpy, Window w, int scale, RECT* ext)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    GdkDisplay* gd = gdk_x11_lookup_xdisplay(dpy);
    if (gd) gdk_x11_display_error_trap_push(gd);
    int rc = XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), 0, 4, False, XA_CARDINAL,
                                &type, &format, &count, &after, &data);
    if (gd) gdk_x11_display_error_trap_pop_ignored(gd);
    const bool found = rc == Success && data && format == 32 && count == 4;
    if (found) {
        const auto* v = reinterpret_cast<const long*>(data);
        scale = std::max(1, scale);
        *ext = RECT{static_cast<LONG>(v[0] / scale), static_cast<LONG>(v[2] / scale), static_cast<LONG>(v[1] / scale),
                    static_cast<LONG>(v[3] / scale)};
    }
    if (data) XFree(data);
    return found;
}

void RequestExtents(Display* dpy, Window w)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(dpy, "_NET_REQUEST_FRAME_EXTENTS", False);
    e.xclient.format = 32;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(dpy);
}

// Waits, at most `ms`, until `done` (which reads the server) holds; the
// manager's answer is a round trip of its own.
bool WaitForManager(Display* dpy, int ms, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        ::poll(&p, 1, 5);
    }
}

} // namespace

void GtkDisplay::UseManagerFrames(bool use)
{
    managerFrames_ = use;
    if (!use) {
        std::lock_guard lock(extentsMu_);
        lastExtents_[0] = RECT{4, 23, 4, 4};
        lastExtents_[1] = RECT{3, 19, 3, 3};
        return;
    }
    RunOnGtkThread([this] {
        managerRunning_ = ManagerRunning();
        if (managerRunning_.load()) LearnFrameExtents();
    });
}

void GtkDisplay::LearnFrameExtents()
{
    requestsAnswered_ = ManagerSupports("_NET_REQUEST_FRAME_EXTENTS");
    if (!requestsAnswered_) return;
    GdkDisplay* gd = gdk_display_get_default();
    Display* dpy = GDK_DISPLAY_XDISPLAY(gd);
    const int scale = gdk_window_get_scale_factor(gdk_get_default_root_window());
    // A window never shown, whose frame the manager works out as for a
    // normal window it would map (tool windows keep the layer's frame).
    gdk_x11_display_error_trap_push(gd);
    const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 150, 0, 0, 0);
    const Atom normal = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    XChangeProperty(dpy, probe, XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&normal), 1);
    RequestExtents(dpy, probe);
    RECT found{};
    const bool have = WaitForManager(dpy, 1000, [&] { return ExtentsOf(dpy, probe, scale, &found); });
    XDestroyWindow(dpy, probe);
    XFlush(dpy);
    gdk_x11_display_error_trap_pop_ignored(gd);
    if (!have) return;
    std::lock_guard lock(extentsMu_);
    lastExtents_[0] = found;
}

bool GtkDisplay::ManagerFrameNow(bool tool, RECT* extents)
{
    // Tool windows keep the layer's frame (see ManagerFrame).
    if (tool || !managerFrames_.load() || !managerRunning_.load()) return false;
    if (extents) *extents = GuessedExtents(0, 0);
    return true;
}

RECT GtkDisplay::GuessedExtents(DWORD, DWORD exStyle)
{
    // The last extents a window of the same kind was given.
    std::lock_guard lock(extentsMu_);
    return lastExtents_[(exStyle & WS_EX_TOOLWINDOW) ? 1 : 0];
}

bool GtkDisplay::ManagerFrame(DWORD style, DWORD exStyle, RECT* extents)
{
    if (!managerFrames_.load() || (style & WS_CHILD) || (style & WS_CAPTION) != WS_CAPTION) return false;
    // A tool window's small caption is the program's handle: a floating
    // bar is dragged by it onto a dock, which a manager's caption would
    // only move. It keeps the layer's frame (and the utility hint).
    if (exStyle & WS_EX_TOOLWINDOW) return false;
    // Without a window manager nobody would draw a frame: the layer does.
    if (OnGtkThread()) managerRunning_ = ManagerRunning();
    if (!managerRunning_.load()) return false;
    if (extents) *extents = GuessedExtents(style, exStyle);
    return true;
}

void GtkDisplay::PlaceWindow(Top* t)
{
    GtkWindow* w = GTK_WINDOW(t->win);
    // The frame's corner goes where the window's is (the default gravity).
    gtk_window_move(w, t->rect.left, t->rect.top);
    gtk_window_resize(w, std::max<LONG>(1, t->rect.right - t->rect.left - t->ext.left - t->ext.right),
                      std::max<LONG>(1, t->rect.bottom - t->rect.top - t->ext.top - t->ext.bottom));
    gtk_widget_queue_draw(t->win);
}

void GtkDisplay::ReadFrameExtents(Top* t)
{
    GdkWindow* gw = gtk_widget_get_window(t->win);
    if (!gw) return;
    Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_window_get_display(gw));
    RECT ext;
    if (!ExtentsOf(dpy, GDK_WINDOW_XID(gw), gdk_window_get_scale_factor(gw), &ext)) return;
    t->extRead = true;
    if (!(t->wmState & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_FULLSCREEN))) {
        t->normalExt = ext;
        t->normalExtKnown = true;
    }
    if (EqualRect(&ext, &t->ext)) return;
    {
        std::lock_guard lock(extentsMu_);
        lastExtents_[t->kind] = ext;
    }
    if (gtk_widget_get_mapped(t->win)) {
        // The client stays where the manager keeps it; the frame around it changed.
        t->rect = RECT{t->rect.left + t->ext.left - ext.left, t->rect.top + t->ext.top - ext.top,
                       t->rect.right - t->ext.right + ext.right, t->rect.bottom - t->ext.bottom + ext.bottom};
        t->ext = ext;
        t->pending.clear();
        t->extentsChanged = true;
        if (t->shaped) ApplyShape(t);
        ReportManagerChange(t);
        return;
    } else {
        // Not shown yet: the window keeps the rectangle the program gave it.
        t->ext = ext;
        if (t->shaped) ApplyShape(t);
        if (t->layerState == SC_RESTORE) PlaceWindow(t);
    }
    t->pending.clear();
    HWND hwnd = t->hwnd;
    RECT rect = t->rect;
    CallLayer([hwnd, ext, rect] { vesk::input::FrameExtents(hwnd, ext, rect); });
}

void GtkDisplay::ReportManagerChange(Top* t)
{
    if (t->configureSource) return;
    t->configureSource = g_timeout_add_full(
        G_PRIORITY_DEFAULT, 40,
        +[](gpointer data) -> gboolean {
            auto* top = static_cast<Top*>(data);
            top->configureSource = 0;
            HWND hwnd = top->hwnd;
            RECT now = top->rect, ext = top->ext;
            if (top->extentsChanged) {
                top->extentsChanged = false;
                top->display->CallLayer([hwnd, ext, now] { vesk::input::FrameExtents(hwnd, ext, now); });
            } else {
                top->display->CallLayer([hwnd, now] { vesk::input::Configured(hwnd, now); });
            }
            return G_SOURCE_REMOVE;
        },
        t, nullptr);
}

bool GtkDisplay::TopLevelState(HWND hwnd, DWORD style, RECT* extents)
{
    bool known = false;
    RunOnGtkThread([this, hwnd, style, extents, &known, caller = GetCurrentThreadId()] {
        Top* t = Find(hwnd);
        if (!t) return;
        const UINT before = t->layerState;
        t->layerState = (style & WS_MINIMIZE) ? SC_MINIMIZE : (style & WS_MAXIMIZE) ? SC_MAXIMIZE : SC_RESTORE;
        if (!t->managed) return;
        // Back to normal: the normal frame, so that the normal rectangle
        // gives the normal client area.
        if (t->layerState == SC_RESTORE && before != SC_RESTORE && t->normalExtKnown) t->ext = t->normalExt;
        if (caller == gtkThread_ && extents) {
            *extents = t->ext;
            known = true;
        }
        // Only what the manager has not done already: it may be the one
        // that began the change.
        GtkWindow* w = GTK_WINDOW(t->win);
        const bool iconic = (t->wmState & GDK_WINDOW_STATE_ICONIFIED) != 0;
        const bool zoomed = (t->wmState & GDK_WINDOW_STATE_MAXIMIZED) != 0;
        switch (t->layerState) {
        case SC_MINIMIZE:
            if (!iconic) gtk_window_iconify(w);
            break;
        case SC_MAXIMIZE:
            if (iconic) gtk_window_deiconify(w);
            if (!zoomed) gtk_window_maximize(w);
            break;
        default:
            if (iconic) gtk_window_deiconify(w);
            if (zoomed) gtk_window_unmaximize(w);
            break;
        }
    });
    return known;
}

// --- Desktop look ------------------------------------------------------------------

void GtkDisplay::FollowDesktopLook(bool follow)
{
    followLook_ = follow;
    if (!follow) {
        SetDesktopLook(ClassicLook());
        return;
    }
    if (!lookWatch_) {
        // A new theme or CSS provider restyles every GTK window, shown or
        // not; the font and resolution settings are watched on their own.
        lookWatch_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        auto changed = +[](GObject*, GParamSpec*, gpointer self) { static_cast<GtkDisplay*>(self)->DesktopLookChanged(); };
        auto restyled = +[](GtkWidget*, gpointer self) { static_cast<GtkDisplay*>(self)->DesktopLookChanged(); };
        g_signal_connect(lookWatch_, "style-updated", G_CALLBACK(restyled), this);
        GtkSettings* settings = gtk_settings_get_default();
        for (const char* name : {"notify::gtk-font-name", "notify::gtk-xft-dpi", "notify::gtk-theme-name",
                                 "notify::gtk-application-prefer-dark-theme"})
            g_signal_connect(settings, name, G_CALLBACK(changed), this);
    }
    SetDesktopLook(ReadGtkLook());
}

void GtkDisplay::DesktopLookChanged()
{
    if (!followLook_ || lookPending_) return;
    // One reading for a burst of changes (a theme switch restyles many times).
    lookPending_ = true;
    g_idle_add(
        +[](gpointer self) -> gboolean {
            auto* d = static_cast<GtkDisplay*>(self);
            d->lookPending_ = false;
            if (d->followLook_) SetDesktopLook(ReadGtkLook());
            return G_SOURCE_REMOVE;
        },
        this);
}

} // namespace vesk::display

namespace vesk {

void FitIntoDesktop()
{
    auto* d = display::GtkDisplay::Instance();
    if (!d) return;
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && std::string(v) == "1";
    };
    d->UseManagerFrames(!set("VESK_DRAWN_FRAMES"));
    // The program's icon, beside it, for the windows that give the window
    // manager none of their own (the task bar and window lists show it).
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        std::string icon(exe, static_cast<size_t>(n));
        icon = icon.substr(0, icon.rfind('/')) + "/Images/veskpro.png";
        d->RunOnGtkThread([icon] { gtk_window_set_default_icon_from_file(icon.c_str(), nullptr); });
    }
    d->RunOnGtkThread([d, follow = !set("VESK_FIXED_LOOK")] { d->FollowDesktopLook(follow); });
}

bool InstallGtkDisplayIfAvailable(const char* displayName)
{
    static std::mutex mu;
    static int state = 0; // 0 untried, 1 installed, -1 failed
    std::lock_guard g(mu);
    if (state) return state > 0;
    auto* d = new display::GtkDisplay;
    if (!d->Init(displayName)) {
        delete d;
        state = -1;
        return false;
    }
    display::g_instance.store(d);
    SetDisplayBackend(d);
    state = 1;
    return true;
}

} // namespace vesk
