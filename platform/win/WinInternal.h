// Internal state of the window layer, shared by its source files.
//
// One recursive lock (UserLock) guards the window tree, classes and every
// window's fields. Window procedures, hooks and back-end calls are never made
// with it held: callers copy what they need, unlock, then call. A Wnd is kept
// alive by shared_ptr; raw pointers in the tree are valid only under the lock.
#pragma once

#include "platform/base/AdaptiveRecursiveMutex.h"
#include "platform/base/Waitable.h"
#include "platform/win/DisplayBackend.h"
#include "platform/win/winuser.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk::win {

AdaptiveRecursiveMutex& UserMutex();
using UserLock = std::lock_guard<AdaptiveRecursiveMutex>;

struct WndClass {
    ATOM atom = 0;
    std::u16string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int clsExtra = 0;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON iconSm = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCWSTR menuNameId = nullptr; // integer resource id, or points into menuName
    std::u16string menuName;
    std::vector<BYTE> extra;
    int windows = 0;
    bool system = false;
};

struct ScrollBarState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
    bool tracking = false; // the thumb is being dragged; trackPos is where
    UINT disabled = 0; // ESB_ bits
    bool used = false; // set once SetScrollInfo touched it
};

class ThreadQueue;

struct Wnd {
    HWND hwnd = nullptr;
    std::shared_ptr<WndClass> cls;
    DWORD tid = 0;
    std::shared_ptr<ThreadQueue> queue; // null for the desktop
    WNDPROC proc = nullptr;
    // Procedures set through GWLP_WNDPROC, oldest first, and those taken out
    // of the middle with the one they handed messages to, so that a subclass
    // removed out of order still passes messages on (see CallWindowProc).
    std::vector<WNDPROC> procChain;
    std::vector<std::pair<WNDPROC, WNDPROC>> removedProcs;
    DWORD style = 0;
    DWORD exStyle = 0;
    Wnd* parent = nullptr; // the desktop for top-level windows
    Wnd* owner = nullptr;
    std::vector<Wnd*> children; // z-order, topmost first
    RECT rcWindow{};            // in the parent's client coordinates (screen for top-levels)
    RECT rcClient{};            // likewise
    std::u16string text;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    std::vector<std::pair<std::u16string, HANDLE>> props;
    bool destroying = false;
    bool destroyed = false;
    bool needSizeMove = true; // WM_SIZE/WM_MOVE not sent yet
    bool everShown = false;
    // Placement
    RECT normalRect{};
    POINT minPos{-1, -1};
    POINT maxPos{-1, -1};
    bool restoreToMax = false;
    // Painting
    HRGN update = nullptr;
    bool eraseNeeded = false;
    bool ncPaintNeeded = false;
    bool internalPaint = false;
    bool redrawOff = false;
    bool inPaint = false;
    bool ncActive = false; // the frame shows active (the last WM_NCACTIVATE's flag)
    // Scroll bars of the window
    ScrollBarState hbar;
    ScrollBarState vbar;
    HICON iconBig = nullptr;
    HICON iconSmall = nullptr;
    HWND lastActivePopup = nullptr;
    cairo_surface_t* surface = nullptr; // top-levels only
    HRGN shape = nullptr;                // SetWindowRgn, window coordinates
    bool crossServed = false; // counted by the cross-process server of its class
    // Mouse tracking (TrackMouseEvent)
    DWORD trackFlags = 0;
    DWORD hoverTime = 0;
    // Desktop frames: the window manager frames the window (top-levels with a
    // caption under a desktop), its sides this wide.
    bool managerFrame = false;
    RECT managerExtents{};
};
using WndPtr = std::shared_ptr<Wnd>;

// --- Window table (UserLock inside)
WndPtr GetWnd(HWND hwnd);           // null + ERROR_INVALID_WINDOW_HANDLE for bad/destroyed handles
WndPtr GetWndQuiet(HWND hwnd);      // null, last error untouched
Wnd* DesktopWnd();                  // lock held or not: created once, never destroyed
HWND NewHandle(WndPtr wnd);
void ForgetHandle(HWND hwnd);
std::vector<WndPtr> AllWindows();   // every live window, no order
bool IsTopLevel(const Wnd* w);      // parent is the desktop (or the root of message-only windows)
bool IsDisplayed(const Wnd* w);     // a top-level window the display back end mirrors
Wnd* TopLevelOf(Wnd* w);            // lock held
POINT ClientOriginOnScreen(const Wnd* w); // lock held
POINT WindowOriginOnScreen(const Wnd* w); // lock held
bool IsVisibleChain(const Wnd* w);  // visible with all ancestors (lock held)
std::shared_ptr<WndClass> FindClass(LPCWSTR name, HINSTANCE instance); // lock held
// A class of the layer's own (not unregistrable), with the caller's fields.
void RegisterSystemClassEx(const WNDCLASSEX& wc);
// Registers the standard controls and the dialog class (defined with them).
void RegisterControlClasses();

// --- Calling window procedures
// Calls the window procedure of `hwnd` on this thread with the
// WH_CALLWNDPROC/WH_CALLWNDPROCRET hooks around it.
LRESULT CallProcOf(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendToOwnThread(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// --- Queues
struct SentMessage {
    enum class Kind { Send, Notify, Callback };
    Kind kind = Kind::Send;
    HWND hwnd = nullptr;
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    std::atomic<bool> done{false};
    bool replied = false;
    std::shared_ptr<ThreadQueue> sender; // null when nobody waits
    SENDASYNCPROC callback = nullptr;
    ULONG_PTR callbackData = 0;
    std::function<void()> action; // the layer's own work for the owner thread, instead of a message
};
using SentPtr = std::shared_ptr<SentMessage>;

// Input queued by the display for the owner thread; becomes a message when read.
struct HardwareInput {
    enum class Kind { Mouse, Key, Char } kind = Kind::Mouse;
    HWND topLevel = nullptr; // mouse: the window under the pointer's top-level
    UINT mouseMsg = 0;       // WM_MOUSEMOVE, WM_LBUTTONDOWN... (client form)
    int wheelDelta = 0;
    POINT pt{};
    UINT vk = 0;
    UINT scan = 0;
    bool extended = false;
    bool down = false;
    std::u16string typed;
    bool dead = false;
    DWORD time = 0;
    uint64_t seq = 0; // identifies the entry while procedures run between looks
    // Mouse: the window and hit-test code, found once when first looked at.
    bool resolved = false;
    HWND target = nullptr;
    LRESULT hit = 0;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    TIMERPROC proc = nullptr;
    std::chrono::steady_clock::time_point due;
    bool system = false;
    // The layer's own work (the caret's blink): run when due, never seen as a message.
    void (*internal)() = nullptr;
};

struct HookEntry;

class ThreadQueue : public ThreadQueueHook, public std::enable_shared_from_this<ThreadQueue> {
public:
    explicit ThreadQueue(DWORD tid);
    ~ThreadQueue() override;

    bool HasInput(DWORD wakeMask, DWORD flags) override;
    void ServeSentMessages() override;

    // Adds to the queues; false when the thread has ended.
    bool AddSent(const SentPtr& s);
    bool AddPosted(const MSG& m);
    bool AddInput(HardwareInput in);
    bool AddReply(const SentPtr& s); // SendMessageCallback answers for this thread
    void SetQuit(int code);
    void Wake();
    // QS_ bits of what is waiting now.
    DWORD StatusBits();
    // Marks new arrivals (the "changed since last looked" bits); needs no lock.
    void NoteArrival(DWORD bits);

    const DWORD tid;
    std::mutex mu;
    bool alive = true;
    std::deque<SentPtr> sent;
    std::atomic<unsigned> sentArrivals{0}; // counts AddSent, read without `mu`
    int sendsWaiting = 0;                  // this thread's sends waiting for an answer (owning thread only)
    std::deque<MSG> posted;
    std::deque<HardwareInput> input;
    uint64_t nextInputSeq = 1;
    std::deque<SentPtr> replies;
    bool quit = false;
    int quitCode = 0;
    std::atomic<DWORD> changedBits{0}; // set by any thread without `mu` (painting marks it under the user lock)
    std::chrono::steady_clock::time_point lastLook;
    // True while the thread sleeps in a message wait: such a thread is idle, not hung.
    std::atomic<bool> sleepingInQueueWait{false};

    // --- Owner thread only from here
    // The window filter of the GetMessage waiting now: painting and timers of
    // other windows must not wake it (it could not take them).
    bool filtering = false;
    HWND waitFilter = nullptr;
    HANDLE replyEvent = nullptr;
    std::vector<SentPtr> serving; // stack of sent messages being handled (InSendMessage)
    std::vector<Timer> timers;
    // When the thread last looked at its timers for a wait: a timer that falls
    // due between that look and the sleep must cut the sleep short.
    std::chrono::steady_clock::time_point timersSeenAt{};
    MSG lastMsg{};
    // Input state of the thread (focus is per thread, as on Windows)
    HWND focus = nullptr;
    HWND active = nullptr;
    // A disabled top-level window that would have taken the activation: the
    // owner of an active window that was hidden (a modal dialog ending) or
    // the window the display gave the keyboard to (it reports that only
    // once). It becomes active when it is enabled again, unless another
    // window was activated meanwhile.
    HWND activateWhenEnabled = nullptr;
    BYTE keyState[256]{};
    // Double clicks
    UINT lastClickMsg = 0;
    HWND lastClickWnd = nullptr;
    DWORD lastClickTime = 0;
    POINT lastClickPt{};
    // Mouse tracking
    HWND mouseWnd = nullptr;
    std::chrono::steady_clock::time_point hoverDue;
    POINT hoverPt{};
    // The text the back end said the last removed key types
    std::u16string lastTyped;
    bool lastDead = false;
    MSG lastKeyMsg{};
    // Hooks by id + 1 (WH_MSGFILTER is -1)
    std::vector<std::shared_ptr<HookEntry>> hooks[16];
    int modalDepth = 0;
};
using QueuePtr = std::shared_ptr<ThreadQueue>;

// The calling thread's queue, created (and installed as its wait hook) on first use.
ThreadQueue& CurrentQueue();
QueuePtr CurrentQueuePtr();
// The queue of another thread, if that thread has one and lives.
QueuePtr FindQueue(DWORD tid);

// The core of PeekMessage/GetMessage. `flags` as PeekMessage's.
bool PeekCore(MSG* out, HWND hwnd, UINT min, UINT max, UINT flags);
// Runs a timer or posts nothing; called from PeekCore.
bool NextTimer(ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove);
std::chrono::steady_clock::time_point NextTimerDue(ThreadQueue& q);
void KillWindowTimers(ThreadQueue& q, HWND hwnd);
// Starts (or restarts from now) the layer's own timer `id` on this thread; 0 ms stops it.
void SetInternalTimer(HWND hwnd, UINT_PTR id, UINT ms, void (*action)());
// Turns hardware input into a message; false when the input was eaten (hooks).
bool CookInput(ThreadQueue& q, HardwareInput& in, MSG* out, bool remove, HWND filter, UINT min, UINT max,
               bool* matched);
bool MessageMatches(const MSG& m, HWND filter, UINT min, UINT max);

// --- Hooks
bool HasHooks(int idHook);
LRESULT CallHooks(int idHook, int code, WPARAM wParam, LPARAM lParam, bool* called);
void ClearThreadHooks(ThreadQueue& q);

// --- Focus/activation/capture
// Releases focus, capture and activation held by `w` (lock held); true when
// it had the capture, which the caller reports to the back end after unlocking.
bool WindowGoingAway(Wnd* w, ThreadQueue& q);
bool ActivateWindow(HWND hwnd, WPARAM how, bool setFocus);
// The active top-level `hwnd` is being hidden or destroyed: activation passes
// to its owner, else to the thread's next visible enabled top-level window.
void ActivateOtherWindow(HWND hwnd);
HWND GetCaptureWindow();
HWND ExchangeCapture(HWND hwnd);
HWND ForegroundWindow();
// Runs `action` on the thread owning `hwnd` when it next serves sent messages
// (at once when that is this thread); false when the thread is gone.
bool RunOnOwnerThread(HWND hwnd, std::function<void()> action);
void SetKeyDown(BYTE* state, UINT vk, bool down);
void UpdateAsyncKey(UINT vk, bool down);
bool AsyncKeyDown(int vk);
WPARAM MouseKeyFlags(const BYTE* state);
void CaretWindowGone(HWND hwnd);

// --- Z-order of top-level windows
// Whether `owner` owns `t`, itself or through the windows that own `t` (lock held).
bool OwnedBy(const Wnd* t, const Wnd* owner);
// Moves the top-level windows owned by `w` (and theirs) just above it, in the
// order they had among themselves: an owned window is always above its owner.
// Lock held; the owned windows now shown above `w`, lowest first.
std::vector<HWND> KeepOwnedAbove(Wnd* w);
// Tells the display that `hwnd` went to the top, and its owned windows with it
// (`owned` as KeepOwnedAbove answered). Lock not held.
void ReportRaised(HWND hwnd, const std::vector<HWND>& owned);
// Tells the display that `hwnd` went right below `above`, or below another
// program's window `foreignAbove` (`above` null), or to the bottom (both
// null), and its owned windows with it, just above it. Lock not held.
void ReportPlacedBelow(HWND hwnd, const std::vector<HWND>& owned, HWND above, std::uint64_t foreignAbove);
// The window that takes activation and mouse clicks meant for the disabled
// top-level window `hwnd`: the enabled popup last active in its owner group
// (the modal dialog that disabled it), or null.
HWND EnabledPopupFor(HWND hwnd);

// --- Geometry
// The flags a caller of SetWindowPos gives, without those the layer alone sets.
inline UINT CallerPositionFlags(UINT flags) { return flags & ~(SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE | SWP_STATECHANGED); }
// `foreignAbove`, when given, places a top-level window behind another
// program's window (that window's display id, 0 when unknown): the window
// takes the place `insertAfter` gives it in this program's z-order, and the
// display puts it right below that window.
bool SetWindowPosCore(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags,
                      std::optional<std::uint64_t> foreignAbove = std::nullopt);
void ComputeNonClient(DWORD style, DWORD exStyle, bool hasMenu, RECT* clientInWindow);
void FrameSize(DWORD style, DWORD exStyle, int* cx, int* cy);
int CaptionHeight(DWORD style, DWORD exStyle);
bool ShowWindowCore(HWND hwnd, int cmd);
LRESULT DefNcHitTest(HWND hwnd, POINT screenPt);
void GetMinMax(HWND hwnd, MINMAXINFO* mmi);
// The metrics of the frames and captions the layer draws itself (MDI
// children, windows outside a manager's frame): GetSystemMetrics answers the
// window manager's frame instead while one frames the top-level windows.
int DrawnFrameMetric(int index);

// --- Painting
void InvalidateInternal(Wnd* w, const RECT* rectClient, HRGN rgn, UINT flags); // lock held
bool NeedsPaint(const Wnd* w);
HWND FindWindowToPaint(ThreadQueue& q, HWND filter);
void PaintWindowGone(Wnd* w);
void SurfaceForTopLevel(Wnd* w);
void DestroySurface(cairo_surface_t* surface); // (re)creates the surface after a size change (lock held)
void DrawNonClient(HWND hwnd, HRGN clip);
void RedrawCaption(HWND hwnd);
// The caption of a window of this style filling `whole` (window coordinates):
// its bar and its buttons, right to left. A minimised window is all caption.
struct CaptionButton {
    LRESULT hit;   // HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTHELP
    RECT rect;
    UINT glyph;    // DFCS_CAPTION... (restore for the minimised or maximised state)
    bool enabled;
};
struct CaptionLayout {
    RECT bar{};     // empty when there is no caption
    RECT sysMenu{}; // the system menu's corner
    int textRight = 0;
    std::vector<CaptionButton> buttons;
};
CaptionLayout LayOutCaption(HWND hwnd, DWORD style, DWORD exStyle, const RECT& whole);
// HTNOWHERE off the caption, else HTCAPTION or the button or corner under `pt`.
LRESULT CaptionHitTest(HWND hwnd, DWORD style, DWORD exStyle, const RECT& whole, POINT ptInWindow);
bool CaptionButtonEnabled(HWND hwnd, LRESULT hit);
// Shows the caption button `hit` pushed (0: none) while the mouse holds it.
void SetPressedCaptionButton(HWND hwnd, LRESULT hit);
// Where a child minimised in `parent` goes: the first free slot of the
// minimised-window grid, from the parent's bottom-left rightwards, then upwards.
POINT IconicSlot(HWND parent, HWND child);
// Puts the minimised ones of `windows` into the slots in that order; the row height.
UINT ArrangeIconicInOrder(HWND parent, const std::vector<HWND>& windows);
LRESULT DefEraseBackground(HWND hwnd, HDC dc);
bool OnlyFramePending(HWND hwnd);
void NcPaintNow(HWND hwnd); // sends WM_NCPAINT when the frame waits to be painted
// Marks only the non-client area for painting: the client keeps its pixels
// and its update region (scroll bars changing state).
void InvalidateFrameOnly(HWND hwnd);

// --- Menu bars (platform/win/menus)
bool HasMenuBar(HWND hwnd);                  // a frame (not a child) with a valid menu
int MenuBarHeight(HWND hwnd, int barWidth);  // 0 without a bar
void PaintMenuBar(HDC dc, HWND hwnd, const RECT& barInWindow);
void MenuSysCommand(HWND hwnd, WPARAM cmd, LPARAM lParam); // SC_KEYMENU, SC_MOUSEMENU
void ForgetMenuKeyAlone(); // the Alt released next does not open the menu
void MenuWindowGone(HWND hwnd); // destroys the window's bar and system menu
// The window's system menu (when it has one) has the command greyed or lacks it.
bool SysCommandDisabled(HWND hwnd, UINT cmd);

// --- Cross-process windows
void CrossProcessWindowCreated(Wnd* w);
void CrossProcessWindowGone(Wnd* w);
bool IsRemoteWindow(HWND hwnd);
DWORD RemoteProcessId(HWND hwnd);
// The class a stand-in's window has in the other process.
bool RemoteClassName(HWND hwnd, std::u16string* out);
bool RemoteActivate(HWND hwnd);
bool RemoteShow(HWND hwnd, int cmd);
// SetWindowPos on another process's window, carried out by that process.
bool RemoteSetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// Posts a message without pointers to another process's window
// (ERROR_MESSAGE_SYNC_ONLY for one that may carry them).
bool RemotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Stand-ins of the unowned top-level windows that other instances publish,
// their style as those instances last showed it.
void AppendRemoteTopLevelWindows(std::vector<HWND>& out);

// --- Back end
void NotifyBackend(const std::function<void(DisplayBackend*)>& fn);

// --- Small helpers
std::u16string FoldCase(std::u16string_view s);
bool EqualNoCase(std::u16string_view a, std::u16string_view b);
std::u16string NameOf(LPCWSTR nameOrAtom); // "#123" for an atom
DWORD NowTicks();
inline RECT MakeRect(int l, int t, int r, int b) { return RECT{l, t, r, b}; }
inline int Width(const RECT& r) { return r.right - r.left; }
inline int Height(const RECT& r) { return r.bottom - r.top; }

// The atom table of RegisterWindowMessage/RegisterClipboardFormat/classes.
ATOM AddGlobalAtom(std::u16string_view name);
ATOM FindGlobalAtom(std::u16string_view name);
std::u16string GlobalAtomName(ATOM atom);

} // namespace vesk::win
using vesk::CurrentDisplayBackend;
