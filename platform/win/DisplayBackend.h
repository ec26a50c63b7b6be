// The seam between the window layer and a display.
//
// The layer keeps every window, its geometry and its pixels itself: each
// top-level or popup window owns an off-screen cairo image surface of its
// window size (client and non-client area), into which all painting of the
// window and its children goes. A display back end only mirrors top-level
// windows: it is told when one is created, shown, moved, retitled or
// destroyed and which part of its surface was painted, and it feeds input
// back through the functions in vesk::input below.
//
// The headless back end (platform/display, the default and always the one in
// tests) keeps nothing on screen; a GTK back end maps each top-level window to
// a GTK window and turns GTK events into the input calls.
//
// Threads: the notifications run on the thread that owns the window, with no
// lock of the layer held. The input calls may be made from any thread; they
// queue hardware input for the thread that owns the receiving window, which
// turns it into messages when it reads its queue (hooks, capture, focus and
// TranslateMessage apply there, as on Windows).
#pragma once

#include "platform/base/windef.h"
#include "platform/gdi/gdidefs.h"

#include <poll.h>

#include <memory>
#include <string_view>
#include <vector>

using cairo_surface_t = struct _cairo_surface;

namespace vesk {

// The system clipboard as a back end sees it. The layer's clipboard calls
// (OpenClipboard...) work on the layer's own store; a back end that shares the
// clipboard with other programs hears when that store changes and offers the
// formats another program holds.
class ClipboardSeam {
public:
    virtual ~ClipboardSeam() = default;
    // The layer's clipboard was emptied and filled (on CloseClipboard). The
    // back end may claim the system clipboard and later read the data with
    // vesk::ReadLocalClipboard.
    virtual void LocalClipboardChanged() {}
    // Formats another program offers (CF_UNICODETEXT, registered formats...),
    // empty while the layer's own store is the clipboard.
    virtual std::vector<UINT> ForeignFormats() { return {}; }
    // The bytes of one foreign format (text formats as the layer stores them:
    // CF_UNICODETEXT is UTF-16 with its terminating zero).
    virtual bool ForeignData(UINT format, std::vector<BYTE>* data) { (void)format; (void)data; return false; }
};

class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;

    // --- Top-level windows (popups and overlapped windows; children are never reported)
    // `screenRect` is the whole window in screen coordinates.
    virtual void TopLevelCreated(HWND hwnd, const RECT& screenRect, DWORD style, DWORD exStyle, HWND owner) = 0;
    virtual void TopLevelDestroyed(HWND hwnd) = 0;
    virtual void TopLevelShown(HWND hwnd, bool visible) = 0;
    // Position or size changed; the surface was replaced when the size changed.
    virtual void TopLevelMoved(HWND hwnd, const RECT& screenRect) = 0;
    virtual void TopLevelTitle(HWND hwnd, std::u16string_view title) = 0;
    // The window went to the top of its band (topmost or not) in the z-order.
    virtual void TopLevelRaised(HWND hwnd) { (void)hwnd; }
    // The window went right below another in the z-order: below the
    // top-level window `above` of this program, or, with `above` null, below
    // another program's window whose display id (see TopLevelNativeId) is
    // `foreignAbove`; with both null, to the bottom, below every window.
    virtual void TopLevelPlacedBelow(HWND hwnd, HWND above, std::uint64_t foreignAbove)
    {
        (void)hwnd, (void)above, (void)foreignAbove;
    }
    // The id the display gives the window (an X window id), which another
    // program can place its own windows against; 0 while the display has
    // none for it (no display, or not made yet). Any thread.
    virtual std::uint64_t TopLevelNativeId(HWND hwnd)
    {
        (void)hwnd;
        return 0;
    }
    // The window became the active window of the program: the display gives
    // it the keyboard (the desktop's foreground window is the one keys go
    // to), now or as soon as it is shown.
    virtual void TopLevelActivated(HWND hwnd) { (void)hwnd; }
    // Styles or owner changed after creation (SetWindowLong).
    virtual void TopLevelStyleChanged(HWND hwnd, DWORD style, DWORD exStyle, HWND owner)
    {
        (void)hwnd, (void)style, (void)exStyle, (void)owner;
    }
    // The window's shape (SetWindowRgn), in window coordinates; null: its rectangle.
    // The region is the layer's: copy it (GetRegionData) before returning.
    virtual void TopLevelShaped(HWND hwnd, HRGN shape) { (void)hwnd, (void)shape; }
    // The window's icons changed (WM_SETICON); either may be null.
    virtual void TopLevelIcon(HWND hwnd, HICON big, HICON small) { (void)hwnd; (void)big; (void)small; }
    // Pixels of `rect` (window coordinates) in the window's surface changed.
    virtual void SurfaceDamaged(HWND hwnd, const RECT& rect) = 0;

    // Desktop frames
    // Whether the desktop's window manager puts its frame around a top-level
    // window of this style: the layer then draws neither border nor caption,
    // the window's non-client area being that frame, whose sides' widths as
    // last known go to `extents` (left, top, right, bottom).
    virtual bool ManagerFrame(DWORD style, DWORD exStyle, RECT* extents)
    {
        (void)style, (void)exStyle, (void)extents;
        return false;
    }
    // The window was minimised, maximised or restored (WS_MINIMIZE and
    // WS_MAXIMIZE of `style`), told before it moves to the state's rectangle.
    // True with the extents of the manager's frame in that state when the
    // display knows them (a manager's frame may change with the state).
    virtual bool TopLevelState(HWND hwnd, DWORD style, RECT* extents)
    {
        (void)hwnd, (void)style, (void)extents;
        return false;
    }
    // Whether windows with a caption get the window manager's frame now, and
    // that frame's sides for a normal window (`tool` false) or a tool window,
    // as last known; asks no server (the system metrics read it often).
    virtual bool ManagerFrameNow(bool tool, RECT* extents)
    {
        (void)tool, (void)extents;
        return false;
    }
    // Desktop frames end

    // --- Pointer, capture, screen
    // The cursor chosen by SetCursor (null: none) and its standard IDC_ id (0
    // for a cursor of the program's own: its pixels come from vesk::gdi::IconImage).
    virtual void CursorChanged(HCURSOR cursor, UINT standardCursorId) { (void)cursor, (void)standardCursorId; }
    // Capture moved to `hwnd` (null: released); a GTK back end grabs the pointer.
    virtual void CaptureChanged(HWND hwnd) { (void)hwnd; }
    virtual void WarpPointer(POINT screenPt) { (void)screenPt; }
    // The screen and the work area (screen minus panels).
    virtual RECT ScreenRect() { return RECT{0, 0, 1280, 1024}; }
    virtual RECT WorkArea() { return ScreenRect(); }

    // --- Clipboard
    virtual ClipboardSeam* Clipboard() { return nullptr; }

    // --- Waiting
    // Replaces poll(2) while a thread waits in a message wait (see
    // vesk::SetThreadPollFunction): a GTK back end runs its main context here.
    // Every thread with a message queue comes here, workers included (a worker
    // blocked in SendMessage waits in a message wait), so a back end whose
    // toolkit belongs to one thread polls plainly on the others. PeekMessage
    // also calls it with no descriptors and a zero timeout, to let pending
    // display work run. The default polls.
    virtual int Poll(pollfd* fds, nfds_t count, int timeoutMs) { return ::poll(fds, count, timeoutMs); }
};

// Desktop look
// The desktop's colours, fonts and resolution as a back end reads them from
// its theme. The layer starts with the classic fixed ones (the headless back
// end keeps them, so that pictures repeat).
struct DesktopLook {
    COLORREF colors[31] = {}; // by COLOR_ index, COLOR_SCROLLBAR..COLOR_MENUBAR
    LOGFONTW guiFont{};       // DEFAULT_GUI_FONT and the menu, status and message fonts
    LOGFONTW captionFont{};
    int dpi = 96;             // logical pixels per inch of screen DCs
};
DesktopLook ClassicLook();
DesktopLook CurrentLook();
// Makes `look` the system's: GetSysColor, GetSysColorBrush (same handles,
// new colours), SystemParametersInfo's fonts and the screen DCs' logical
// resolution follow it; so does DEFAULT_GUI_FONT, a new handle when its font
// changes (fonts set on windows keep theirs). Top-level windows hear
// what changed: WM_SYSCOLORCHANGE for colours, WM_SETTINGCHANGE
// (SPI_SETNONCLIENTMETRICS) for fonts, WM_DPICHANGED for the resolution.
void SetDesktopLook(const DesktopLook& look);
// Desktop look end

// The back end in use. The first call makes the default one (headless unless
// a back end was installed); never null.
DisplayBackend* CurrentDisplayBackend();
// Installs a back end (before the first window; not owned by the layer).
void SetDisplayBackend(DisplayBackend* backend);
// Provided by platform/display: the default (headless) back end.
DisplayBackend* CreateDefaultDisplayBackend();

// The surface of a top-level window (null for a child or a bad handle). It
// stays valid until the window is resized or destroyed; read it on the owner
// thread or while that thread is idle.
cairo_surface_t* TopLevelSurface(HWND hwnd);

// The layer's clipboard contents, for a back end serving another program:
// the formats, and the bytes of one (false when absent).
std::vector<UINT> LocalClipboardFormats();
bool ReadLocalClipboard(UINT format, std::vector<BYTE>* data);
// Another program took the system clipboard or changed what it holds: the
// layer's store (and anything it kept of the previous foreign contents) is
// dropped, so that reads go to the new owner; the window that owned the
// store gets WM_DESTROYCLIPBOARD. While a thread has the clipboard open this
// happens when it closes it.
void ForeignClipboardChanged();

} // namespace vesk

// Input from the display. Points are in screen coordinates; `time` is a
// GetTickCount value (0: now). Calls for a destroyed window do nothing.
namespace vesk::input {

enum class Button { Left, Right, Middle, X1, X2 };

void MouseMove(HWND topLevel, POINT screenPt, DWORD time = 0);
void MouseButton(HWND topLevel, POINT screenPt, Button button, bool down, DWORD time = 0);
// `delta` in WHEEL_DELTA units (120 per notch, positive away from the user).
void MouseWheel(HWND topLevel, POINT screenPt, int delta, bool horizontal = false, DWORD time = 0);
// The pointer left the top-level window (for TrackMouseEvent).
void MouseLeft(HWND topLevel);
// A key went down or up. It goes to the focus window of the thread owning
// the active window. `typed` is the text the key types as the display's
// layout knows it (empty: the layer's own table decides), `dead` marks a dead
// key (TranslateMessage then makes WM_DEADCHAR).
void Key(UINT vk, UINT scanCode, bool extended, bool down, std::u16string_view typed = {}, bool dead = false,
         DWORD time = 0);
// Text committed by an input method: one WM_CHAR per UTF-16 unit to the focus.
void Text(std::u16string_view text);
// The display gave or took keyboard focus to a top-level window.
void FocusIn(HWND topLevel);
void FocusOut(HWND topLevel);
// The user asked to close the window (WM_SYSCOMMAND SC_CLOSE).
void CloseRequested(HWND topLevel);
// The user (or the window manager) moved or sized the window.
void Configured(HWND topLevel, const RECT& screenRect);
// Desktop frames
// The window manager's frame around the window has new extents; the client
// area stays where it is on screen and the window becomes `screenRect`.
void FrameExtents(HWND topLevel, const RECT& extents, const RECT& screenRect);
// The window manager minimised, maximised or restored the window: it hears
// WM_SYSCOMMAND with SC_MINIMIZE, SC_MAXIMIZE or SC_RESTORE, as from its caption.
void StateRequested(HWND topLevel, UINT sysCommand);
// Desktop frames end
// The display lost the pixels of `rect` (window coordinates): they are
// presented again from the surface.
void Exposed(HWND topLevel, const RECT& rect);

} // namespace vesk::input
