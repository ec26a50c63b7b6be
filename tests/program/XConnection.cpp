/*
 * Answers questions about windows on the test display through one Xlib connection shared by the
 * whole process. Shared opens or reuses it and CloseTo drops it, both under a global mutex; the
 * queries then take the connection's own mutex. A window that vanishes mid-query gives an empty
 * result, because the installed error handler swallows errors on this connection. A pointer from
 * Shared is good only until CloseTo or a change of display name deletes the object.
 */
#include "tests/program/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>

namespace progtest {

namespace {

// The handler that was in place before IgnoreError; null until Shared has installed it.
XErrorHandler g_xlibHandler = nullptr;
// The display whose errors are swallowed: set by the constructor, cleared by the destructor.
Display* g_lookingDisplay = nullptr;

// A window may go between being listed and being asked about: the request
// then fails with an error that must not end the test process (Xlib's own
// handler exits). The call that made it sees its failure in its result.
// Other connections of the process keep Xlib's handling.
int IgnoreError(Display* display, XErrorEvent* error)
{
    if (display == g_lookingDisplay || !g_xlibHandler) return 0;
    return g_xlibHandler(display, error);
}

// The position of the lowest set bit of a colour mask and the mask's width.
void MaskShape(unsigned long mask, int& shift, int& bits)
{
    // A 16-bit screen's red mask 0xF800 gives shift 11 and bits 5; 0xFF00 gives 8 and 8.
    shift = 0;
    bits = 0;
    // A zero mask has no set bit to stop at, so the first loop would never end.
    if (!mask) return;
    while (!(mask & 1)) mask >>= 1, ++shift;
    while (mask & 1) mask >>= 1, ++bits;
}

// Scales a colour field to 0..255. Wide fields lose their low bits (10-bit 1023 >> 2 is 255);
// narrow ones are stretched (5-bit 16 gives 16 * 255 / 31 = 131, and 31 gives 255).
std::uint8_t Channel(unsigned long pixel, unsigned long mask, int shift, int bits)
{
    // With no bits the division below would be by zero.
    if (bits == 0) return 0;
    const unsigned long v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<std::uint8_t>(v >> (bits - 8));
    return static_cast<std::uint8_t>(v * 255 / ((1ul << bits) - 1));
}

} // namespace

namespace {

std::mutex g_sharedMutex;
// Left open at the end: the server may have gone first, and Xlib ends the
// process when a connection it closes finds no server.
XConnection* g_shared = nullptr;
// The name g_shared was opened with. CloseTo leaves it as it is, so it means something only while
// g_shared is not null.
std::string g_sharedDisplay;

} // namespace

XConnection* XConnection::Shared()
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    const std::string name = TestDisplay();
    if (name.empty()) return nullptr;
    if (g_shared && g_sharedDisplay == name) return g_shared;
    delete g_shared;
    g_shared = nullptr;
    static std::once_flag once;
    // Once only: a second XSetErrorHandler would return IgnoreError itself, which would then call
    // itself without end for other displays. XInitThreads comes ahead of the first XOpenDisplay.
    std::call_once(once, [] {
        XInitThreads();
        g_xlibHandler = XSetErrorHandler(IgnoreError);
    });
    // After a failed open g_shared stays null, so the next call tries again.
    if (Display* d = XOpenDisplay(name.c_str())) {
        g_shared = new XConnection(d);
        g_sharedDisplay = name;
    }
    return g_shared;
}

void XConnection::CloseTo(const std::string& display)
{
    std::lock_guard<std::mutex> lock(g_sharedMutex);
    if (!g_shared || g_sharedDisplay != display) return;
    delete g_shared;
    g_shared = nullptr;
}

XConnection::XConnection(Display* display) : display_(display)
{
    g_lookingDisplay = display;
}

XConnection::~XConnection()
{
    if (g_lookingDisplay == display_) g_lookingDisplay = nullptr;
    XCloseDisplay(display_);
}

std::vector<XWindow> XConnection::RootChildrenTopFirst()
{
    std::lock_guard<std::mutex> lock(mutex_);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<XWindow> ids;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return ids;
    // The tree lists them bottom first.
    for (unsigned i = count; i > 0; --i) ids.push_back(children[i - 1]);
    // Xlib allocated the list; it is null for a root without children.
    if (children) XFree(children);
    return ids;
}

std::optional<WindowInfo> XConnection::Info(XWindow id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, id, &a)) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    // A window's origin lies inside its border, so stepping back by the border gives the outer
    // corner: border 2 with the inside at (102, 52) reports (100, 50). Width and height leave the
    // border out.
    if (!XTranslateCoordinates(display_, id, a.root, -a.border_width, -a.border_width, &x, &y, &child))
        return std::nullopt;
    WindowInfo info;
    info.id = id;
    info.x = x;
    info.y = y;
    info.width = a.width;
    info.height = a.height;
    info.viewable = a.map_state == IsViewable;
    info.overrideRedirect = a.override_redirect;
    return info;
}

// Takes no lock: the caller must already hold mutex_, which is not recursive.
std::string XConnection::TextProperty(XWindow id, unsigned long atom)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    // The length counts 32-bit units, so up to 262144 bytes are read. Any property type will do as
    // long as its items are bytes.
    if (XGetWindowProperty(display_, id, atom, 0, 1 << 16, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) == Success &&
        data && format == 8)
        text.assign(reinterpret_cast<const char*>(data), items);
    if (data) XFree(data);
    return text;
}

std::string XConnection::Title(XWindow id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    static const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const std::string title = TextProperty(id, netName);
    return title.empty() ? TextProperty(id, XA_WM_NAME) : title;
}

std::optional<Image> XConnection::Grab(XWindow id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Window window = id ? id : DefaultRootWindow(display_);
    XWindowAttributes a;
    // XGetImage fails on a window that is not viewable, so this is asked first.
    if (!XGetWindowAttributes(display_, window, &a) || a.map_state != IsViewable) return std::nullopt;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, a.root, 0, 0, &x, &y, &child)) return std::nullopt;
    // Only what lies on the screen can be read.
    const int screenW = WidthOfScreen(a.screen), screenH = HeightOfScreen(a.screen);
    // Offsets are within the window: at x -10 with width 100 on a 1000 wide screen, left is 10 and
    // width is min(100, 1010) - 10 = 90.
    const int left = std::max(0, -x), top = std::max(0, -y);
    const int width = std::min(a.width, screenW - x) - left, height = std::min(a.height, screenH - y) - top;
    if (width <= 0 || height <= 0) return std::nullopt;
    XImage* image = XGetImage(display_, window, left, top, width, height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    int rs, rb, gs, gb, bs, bb;
    MaskShape(image->red_mask, rs, rb);
    MaskShape(image->green_mask, gs, gb);
    MaskShape(image->blue_mask, bs, bb);
    std::vector<std::uint8_t> rgb(std::size_t(width) * height * 3);
    const bool plain32 = image->bits_per_pixel == 32 && image->byte_order == LSBFirst && rs == 16 && rb == 8 &&
                         gs == 8 && gb == 8 && bs == 0 && bb == 8;
    std::uint8_t* out = rgb.data();
    for (int row = 0; row < height; ++row) {
        // Rows are found by bytes_per_line, since they may be padded; the output has no padding.
        const auto* line = reinterpret_cast<const std::uint8_t*>(image->data) + std::size_t(row) * image->bytes_per_line;
        for (int col = 0; col < width; ++col, out += 3) {
            if (plain32) {
                // B, G, R, unused: the screen's own format.
                out[0] = line[col * 4 + 2], out[1] = line[col * 4 + 1], out[2] = line[col * 4];
            } else {
                const unsigned long p = XGetPixel(image, col, row);
                out[0] = Channel(p, image->red_mask, rs, rb);
                out[1] = Channel(p, image->green_mask, gs, gb);
                out[2] = Channel(p, image->blue_mask, bs, bb);
            }
        }
    }
    // Frees the pixels that line pointed into, so it must follow the loop.
    XDestroyImage(image);
    return Image(width, height, std::move(rgb));
}

} // namespace progtest
