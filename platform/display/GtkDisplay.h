// The GTK 3 display back end: every top-level or popup window of the layer is
// a GTK window on X11, painted from the layer's surface of that window; GTK
// events come back as hardware input. The program installs it at start when
// an X display can be opened; tests install it with VESK_TEST_DISPLAY.
//
// Threads: GTK is initialised once per process, on the thread that installs
// the back end (the "GTK thread", normally the user-interface thread). Every
// GTK object lives there. The layer's notifications for windows of other
// threads are marshalled to the GTK thread and carried out the next time it
// pumps (any message wait of that thread pumps GLib's main context). Windows
// owned by other threads therefore appear on screen only while the GTK thread
// serves its messages; their input is queued for their own threads as usual.
#pragma once

#include "platform/win/DisplayBackend.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using GtkWidget = struct _GtkWidget;
using GdkPixbuf = struct _GdkPixbuf;
using GdkCursor = struct _GdkCursor;
using GdkEventKey = struct _GdkEventKey;

namespace vesk {

// Opens the X display named by DISPLAY (or `displayName` when given),
// initialises GTK on the calling thread and installs the GTK back end. Call it
// before the first window is created. False (the headless back end stays)
// when no display can be opened. A second call returns whether the first
// succeeded.
bool InstallGtkDisplayIfAvailable(const char* displayName = nullptr);

// Desktop
// Makes the installed GTK back end fit the user's desktop (the program calls
// it at start; tests leave it out and keep the layer's drawn frames and fixed
// look): top-level windows with a caption get the window manager's frame
// when one runs, unless the environment has VESK_DRAWN_FRAMES=1; the system
// colours, fonts and logical resolution follow the GTK theme and font
// settings, unless it has VESK_FIXED_LOOK=1. Nothing without the GTK back end.
void FitIntoDesktop();
// Desktop end

} // namespace vesk

namespace vesk::display {

class GtkClipboard;
class GtkNativeChildren;
class XKeymapHistory;

class GtkDisplay final : public DisplayBackend {
public:
    // The installed GTK back end, or null.
    static GtkDisplay* Instance();

    // --- DisplayBackend
    void TopLevelCreated(HWND hwnd, const RECT& screenRect, DWORD style, DWORD exStyle, HWND owner) override;
    void TopLevelDestroyed(HWND hwnd) override;
    void TopLevelShown(HWND hwnd, bool visible) override;
    void TopLevelMoved(HWND hwnd, const RECT& screenRect) override;
    void TopLevelTitle(HWND hwnd, std::u16string_view title) override;
    void TopLevelRaised(HWND hwnd) override;
    void TopLevelPlacedBelow(HWND hwnd, HWND above, std::uint64_t foreignAbove) override;
    std::uint64_t TopLevelNativeId(HWND hwnd) override;
    void TopLevelActivated(HWND hwnd) override;
    void TopLevelIcon(HWND hwnd, HICON big, HICON small) override;
    void SurfaceDamaged(HWND hwnd, const RECT& rect) override;
    void TopLevelStyleChanged(HWND hwnd, DWORD style, DWORD exStyle, HWND owner) override;
    void TopLevelShaped(HWND hwnd, HRGN shape) override;
    void CursorChanged(HCURSOR cursor, UINT standardCursorId) override;
    bool ManagerFrame(DWORD style, DWORD exStyle, RECT* extents) override;
    bool ManagerFrameNow(bool tool, RECT* extents) override;
    bool TopLevelState(HWND hwnd, DWORD style, RECT* extents) override;
    void CaptureChanged(HWND hwnd) override;
    void WarpPointer(POINT screenPt) override;
    RECT ScreenRect() override;
    RECT WorkArea() override;
    ClipboardSeam* Clipboard() override;
    int Poll(pollfd* fds, nfds_t count, int timeoutMs) override;

    // --- For the back end's own pieces and tests (GTK thread only)
    bool OnGtkThread() const;
    // The GTK window of a top-level window (null when unknown).
    GtkWidget* WidgetOf(HWND hwnd);
    // The X window id of a top-level window once it is realised (0 before).
    unsigned long XWindowOf(HWND hwnd);
    // The layer window a GTK window mirrors.
    HWND HwndOf(GtkWidget* widget);
    // Sets the icon the window manager shows for a top-level window from a PNG
    // file; false when the file is no PNG.
    bool SetIconFromPng(HWND hwnd, const std::string& pngPath);

    // The screen position of the top-left corner of a top-level's GTK window
    // (its client part when the window manager frames it); false when unknown.
    bool ClientOrigin(HWND hwnd, POINT* origin);
    // The widgets of other libraries shown over child windows.
    GtkNativeChildren& NativeChildren() { return *nativeChildren_; }
    // Gives a key event of a top-level's GTK window to the layer (as
    // WM_KEYDOWN, WM_CHAR, WM_KEYUP... for its focus window), through the
    // window's input method.
    void KeyToLayer(HWND top, GdkEventKey* ev);

    // Runs `fn` on the GTK thread: now when called there, otherwise queued for
    // its next pump.
    void RunOnGtkThread(std::function<void()> fn);

    // While the GTK thread runs the main context inside a layer call (a
    // clipboard read), events that would call back into the layer
    // synchronously (moves, activation) are held and run after it.
    void BeginNestedWait();
    void EndNestedWait();
    void CallLayer(std::function<void()> fn);

    // Desktop look: whether the system colours, fonts and resolution follow
    // the GTK theme (read now and again when it changes), or go back to the
    // classic fixed ones. GTK thread only.
    void FollowDesktopLook(bool follow);
    // Desktop look end

    struct Top;
    // Desktop frames: top-level windows with a caption made from now on get
    // the window manager's frame when one runs (and the layer's own when
    // not, or after `use` false). Turned on, it asks a manager that answers
    // such requests for the frames it gives a normal and a tool window, so
    // that the first window's guess is already right; turned off, the frames
    // learnt are forgotten.
    void UseManagerFrames(bool use);
    // The frame extents a new framed window of this kind is given until its
    // own are known. Any thread.
    RECT GuessedExtents(DWORD style, DWORD exStyle);
    // Reads the window's _NET_FRAME_EXTENTS; tells the layer when they changed.
    void ReadFrameExtents(Top* t);
    // Tells the layer of the manager's move, size or new extents a moment
    // later, after a state change that comes with them.
    void ReportManagerChange(Top* t);
    // Moves and sizes the GTK window to show the client part of t->rect.
    void PlaceWindow(Top* t);
    // Gives the GTK window the shape the layer gave the whole window, moved
    // to the client part the GTK window shows.
    void ApplyShape(Top* t);
    // Desktop frames end

    // Raises the shown windows transient for this one (its owned windows)
    // above it again: giving a window the focus without a window manager
    // raises it over them. GTK thread only.
    void KeepTransientsAbove(Top* t);

    // The key value a key had at an X server time when GDK no longer knows
    // it (its mapping changed back before the event was read); 0 when unknown.
    unsigned KeyvalOfRemappedKey(unsigned keycode, std::uint32_t time, bool shift) const;

private:
    friend bool vesk::InstallGtkDisplayIfAvailable(const char*);
    GtkDisplay();
    bool Init(const char* displayName);
    void UpdateMonitor();
    Top* Find(HWND hwnd);
    void ApplyCursor(Top* t);
    // Gives the window manager the icons (taken over; null ones skipped).
    void SetIcons(HWND hwnd, GdkPixbuf* big, GdkPixbuf* small);
    int PumpOnce(pollfd* fds, nfds_t count, int timeoutMs);

    DWORD gtkThread_ = 0;
    std::map<HWND, std::unique_ptr<Top>> tops_; // GTK thread only
    std::mutex xidsMu_;
    std::map<HWND, std::uint64_t> xids_; // the X windows of tops_, for any thread
    UINT cursorId_ = 32512;
    // The program's own cursor (cursorId_ 0 and this set), one reference.
    GdkCursor* customCursor_ = nullptr;
    bool cursorHidden_ = false;
    HWND grab_ = nullptr;
    int nestedWait_ = 0;
    std::vector<std::function<void()>> deferred_;
    std::mutex monitorMu_;
    RECT screen_{0, 0, 1280, 1024};
    RECT work_{0, 0, 1280, 1024};
    std::unique_ptr<GtkClipboard> clipboard_;
    std::unique_ptr<XKeymapHistory> keymapHistory_;
    std::unique_ptr<GtkNativeChildren> nativeChildren_;
    // Desktop frames
    std::atomic<bool> managerFrames_{false};
    std::atomic<bool> managerRunning_{false}; // as last seen on the GTK thread
    std::mutex extentsMu_;
    RECT lastExtents_[2]{{4, 23, 4, 4}, {3, 19, 3, 3}}; // other windows, tool windows
    bool requestsAnswered_ = false; // the manager answers _NET_REQUEST_FRAME_EXTENTS
    void LearnFrameExtents();
    // Desktop frames end
    // Desktop look
    void DesktopLookChanged();
    bool followLook_ = false;
    bool lookPending_ = false;
    GtkWidget* lookWatch_ = nullptr; // an unshown window whose style follows the theme
    // Desktop look end
};

} // namespace vesk::display
