// Windows, window classes, message queues and the calls around them.
//
// A window belongs to the thread that created it. Its window procedure runs
// on that thread only: a SendMessage from another thread waits until the
// owner serves it (in GetMessage, PeekMessage, SendMessage, a message wait
// or a modal loop), and the waiting sender serves messages sent to its own
// windows meanwhile. Calls on a destroyed or made-up HWND fail with
// ERROR_INVALID_WINDOW_HANDLE; handles are never reused.
#pragma once

#include "platform/base/synch.h"
#include "platform/base/windef.h"
#include "platform/gdi/icon.h"
#include "platform/win/keyboard.h"
#include "platform/win/messages.h"
#include "platform/win/sysparams.h"

// Errors of the window calls not declared with the basic ones
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr DWORD ERROR_NOT_CHILD_WINDOW = 1442;
constexpr DWORD ERROR_HOOK_NOT_INSTALLED = 1431;
constexpr DWORD ERROR_INVALID_HOOK_FILTER = 1426;
constexpr DWORD ERROR_NO_SCROLLBARS = 1447;
constexpr DWORD ERROR_INVALID_GW_COMMAND = 1443;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_NON_MDICHILD_WINDOW = 1445;
// Meant for messages whose parameters point to the sender's memory: these can't be posted, since
// the memory may be gone by the time the message is handled.
constexpr DWORD ERROR_MESSAGE_SYNC_ONLY = 1159;

// ---------------------------------------------------------------------------
// Styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// This is the top bit of 32, so a style read into a signed LONG is negative for a popup. Test it
// with a mask, not with a comparison.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits at once: WS_BORDER 0x00800000 | WS_DLGFRAME 0x00400000 = 0x00C00000. To find a caption
// compare (style & WS_CAPTION) == WS_CAPTION; a test for non-zero also passes for a window with
// just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP use the same bits as WS_MINIMIZEBOX and WS_MAXIMIZEBOX. Which one is
// meant depends on the window: the first pair is for controls in a dialog, the second for windows
// with a caption.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// Zero, so there is no bit to test: a window is overlapped when it has neither WS_POPUP nor
// WS_CHILD.
constexpr DWORD WS_TILED = WS_OVERLAPPED;
constexpr DWORD WS_ICONIC = WS_MINIMIZE;
constexpr DWORD WS_SIZEBOX = WS_THICKFRAME;
// Adds up to 0x00CF0000. Because WS_OVERLAPPED contributes nothing, the value can also be combined
// with WS_POPUP without a clash of bits.
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_TILEDWINDOW = WS_OVERLAPPEDWINDOW;
// Adds up to 0x80880000. It has WS_BORDER but not WS_DLGFRAME and so no full WS_CAPTION, which
// must be added for the system menu to show.
constexpr DWORD WS_POPUPWINDOW = WS_POPUP | WS_BORDER | WS_SYSMENU;
constexpr DWORD WS_CHILDWINDOW = WS_CHILD;

// Extended styles are a separate word from the WS_ ones and reuse the same bits: WS_EX_APPWINDOW
// and WS_THICKFRAME are both 0x00040000. Mixing the two up compiles and gives a different window.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_ACCEPTFILES = 0x00000010;
constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
constexpr DWORD WS_EX_MDICHILD = 0x00000040;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;
constexpr DWORD WS_EX_WINDOWEDGE = 0x00000100;
constexpr DWORD WS_EX_CLIENTEDGE = 0x00000200;
constexpr DWORD WS_EX_CONTEXTHELP = 0x00000400;
constexpr DWORD WS_EX_RIGHT = 0x00001000;
// Zero, the default: left alignment is the absence of WS_EX_RIGHT and can't be found with a mask.
constexpr DWORD WS_EX_LEFT = 0x00000000;
constexpr DWORD WS_EX_RTLREADING = 0x00002000;
constexpr DWORD WS_EX_LEFTSCROLLBAR = 0x00004000;
constexpr DWORD WS_EX_CONTROLPARENT = 0x00010000;
constexpr DWORD WS_EX_STATICEDGE = 0x00020000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD WS_EX_LAYERED = 0x00080000;
constexpr DWORD WS_EX_NOINHERITLAYOUT = 0x00100000;
constexpr DWORD WS_EX_LAYOUTRTL = 0x00400000;
constexpr DWORD WS_EX_COMPOSITED = 0x02000000;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr DWORD WS_EX_OVERLAPPEDWINDOW = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;
constexpr DWORD WS_EX_PALETTEWINDOW = WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;

// Class styles
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
// Without this style a window gets a second plain button-down message instead of a double-click
// message.
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;
constexpr UINT CS_BYTEALIGNWINDOW = 0x2000;
constexpr UINT CS_GLOBALCLASS = 0x4000;
// Lies above the low 16 bits, so a class style kept in a WORD would lose it.
constexpr UINT CS_DROPSHADOW = 0x00020000;

// The cast turns 0x80000000 into the lowest int, -2147483648. Compare x or width with it before
// any arithmetic, since negating it or subtracting from it overflows.
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Null, like HWND_TOP. The argument it is passed as decides the meaning: a place in the window
// order for insertAfter, the screen for the coordinate calls.
#define HWND_DESKTOP (static_cast<HWND>(nullptr))
// These markers are numbers dressed as handles, not windows. The step through LONG_PTR widens -3
// to the full pointer width first, so comparisons match. Code that takes a handle must check for
// the markers it accepts before looking up a window.
#define HWND_MESSAGE (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-3)))
#define HWND_BROADCAST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(0xffff)))
#define HWND_TOP (static_cast<HWND>(nullptr))
#define HWND_BOTTOM (reinterpret_cast<HWND>(static_cast<LONG_PTR>(1)))
#define HWND_TOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(static_cast<LONG_PTR>(-2)))

// ---------------------------------------------------------------------------
// Classes
struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Extra bytes kept for each window, reached through GetWindowLongPtr with indexes from 0 up.
    // With 16 bytes and 8-byte values the valid slots are 0 and 8.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    // Holds either a brush or a system colour index plus one, cast to a brush. The plus one keeps
    // colour index 0 apart from null, which means no background brush: index 5 is stored as 6.
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
};
using WNDCLASSW = WNDCLASS;
using LPWNDCLASS = WNDCLASS*;

struct WNDCLASSEX {
    // Set to sizeof(WNDCLASSEX) before registering or querying a class. This field and hIconSm are
    // what the structure has beyond WNDCLASS.
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCWSTR lpszMenuName;
    LPCWSTR lpszClassName;
    HICON hIconSm;
};
using WNDCLASSEXW = WNDCLASSEX;
using LPWNDCLASSEX = WNDCLASSEX*;

// A zero atom means failure. Other atoms can stand in for the class name in calls that take one,
// passed in the low word of the pointer.
ATOM RegisterClass(const WNDCLASS* wc);
ATOM RegisterClassEx(const WNDCLASSEX* wc);
BOOL UnregisterClass(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCWSTR className, LPWNDCLASS wc);
BOOL GetClassInfoEx(HINSTANCE instance, LPCWSTR className, LPWNDCLASSEX wc);
int GetClassName(HWND hwnd, LPWSTR name, int maxCount);

// Predefined class values have negative indexes, which leaves 0 and up for the cbClsExtra bytes.
constexpr int GCL_MENUNAME = -8;
constexpr int GCLP_HBRBACKGROUND = -10;
constexpr int GCLP_HCURSOR = -12;
constexpr int GCLP_HICON = -14;
constexpr int GCLP_HMODULE = -16;
constexpr int GCL_CBWNDEXTRA = -18;
constexpr int GCL_CBCLSEXTRA = -20;
constexpr int GCLP_WNDPROC = -24;
constexpr int GCL_STYLE = -26;
constexpr int GCW_ATOM = -32;
constexpr int GCLP_HICONSM = -34;
// The older names equal the GCLP_ ones, but these values are handles. Read them with
// GetClassLongPtr, because the DWORD of GetClassLong can't hold a 64-bit value.
constexpr int GCL_HICON = GCLP_HICON;
constexpr int GCL_HICONSM = GCLP_HICONSM;
constexpr int GCL_HCURSOR = GCLP_HCURSOR;
constexpr int GCL_HBRBACKGROUND = GCLP_HBRBACKGROUND;
ULONG_PTR GetClassLongPtr(HWND hwnd, int index);
// The result is the previous value, and that may rightly be zero. To tell this from a failure,
// clear the last error before the call and check it after.
ULONG_PTR SetClassLongPtr(HWND hwnd, int index, LONG_PTR value);
DWORD GetClassLong(HWND hwnd, int index);
DWORD SetClassLong(HWND hwnd, int index, LONG value);
WORD GetClassWord(HWND hwnd, int index);

// ---------------------------------------------------------------------------
// Creating and destroying
HWND CreateWindowEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// A function and not a macro, so the name obeys scopes and each argument is evaluated once. It
// passes 0 as the extended style; a window that needs WS_EX_ bits at creation has to go through
// CreateWindowEx.
inline HWND CreateWindow(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                         int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
BOOL DestroyWindow(HWND hwnd);
// As handles are not reused, TRUE means the very window the handle was made for and not a later
// one. For a window of another thread the answer may be out of date as soon as it returns.
BOOL IsWindow(HWND hwnd);
HWND GetDesktopWindow();

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Used to pass a message on to the procedure that a subclass replaced. Calling the current
// procedure of the window instead would lead back into the subclass and recurse.
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// The window tree
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
// Next and previous follow the stacking order: next is the window below, previous the one above.
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
constexpr UINT GW_ENABLEDPOPUP = 6;
HWND GetWindow(HWND hwnd, UINT cmd);
HWND GetTopWindow(HWND hwnd);
HWND GetNextWindow(HWND hwnd, UINT cmd);
// For a popup window this gives the owner, not the parent. GetAncestor with GA_PARENT looks at
// real parents alone.
HWND GetParent(HWND hwnd);
HWND SetParent(HWND child, HWND newParent);
constexpr UINT GA_PARENT = 1;
// GA_ROOT climbs the chain of parents; GA_ROOTOWNER climbs owners as well, so from a dialog it
// reaches the main window that owns it.
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetLastActivePopup(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
// The callback returns TRUE to go on and FALSE to stop. lParam is handed to it unchanged and is
// the way to carry the caller's state. Descendants at deeper levels are visited too, not just
// direct children.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC proc, LPARAM lParam);
HWND FindWindow(LPCWSTR className, LPCWSTR windowName);
HWND FindWindowEx(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
HWND WindowFromPoint(POINT pt);
constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;
HWND ChildWindowFromPoint(HWND parent, POINT pt);
HWND ChildWindowFromPointEx(HWND parent, POINT pt, UINT flags);
HWND RealChildWindowFromPoint(HWND parent, POINT pt);

// ---------------------------------------------------------------------------
// Window data
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWLP_USERDATA = -21;
constexpr int GWL_WNDPROC = GWLP_WNDPROC;
constexpr int GWL_ID = GWLP_ID;
constexpr int GWL_USERDATA = GWLP_USERDATA;
// Not negative like the indexes above: it lies in the window's extra bytes, so it has a meaning
// just for dialog windows, whose class reserves that room. A dialog procedure stores its message
// result there.
constexpr int DWLP_MSGRESULT = 0;
// Use this pair for procedures, instances and pointers in GWLP_USERDATA. GetWindowLong and
// SetWindowLong carry a 32-bit LONG, which would cut a 64-bit pointer in half.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
WORD GetWindowWord(HWND hwnd, int index);

BOOL SetWindowText(HWND hwnd, LPCWSTR text);
int GetWindowText(HWND hwnd, LPWSTR buffer, int maxCount);
int GetWindowTextLength(HWND hwnd);
int InternalGetWindowText(HWND hwnd, LPWSTR buffer, int maxCount);

// The window keeps the handle but doesn't own what it refers to. Whoever set it should take it
// back with RemoveProp before the window is gone and free the data itself.
BOOL SetProp(HWND hwnd, LPCWSTR name, HANDLE data);
HANDLE GetProp(HWND hwnd, LPCWSTR name);
HANDLE RemoveProp(HWND hwnd, LPCWSTR name);
using PROPENUMPROC = BOOL (*)(HWND, LPCWSTR, HANDLE);
using PROPENUMPROCEX = BOOL (*)(HWND, LPWSTR, HANDLE, ULONG_PTR);
int EnumProps(HWND hwnd, PROPENUMPROC proc);
int EnumPropsEx(HWND hwnd, PROPENUMPROCEX proc, LPARAM lParam);

// The result tells whether the window was disabled before, not whether the call worked. A modal
// loop can use it to restore the earlier state.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// Takes the ancestors into account: a child with WS_VISIBLE in a hidden parent isn't visible. It
// says nothing about being covered by other windows.
BOOL IsWindowVisible(HWND hwnd);
BOOL IsWindowUnicode(HWND hwnd);

// ---------------------------------------------------------------------------
// Messages
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
constexpr UINT SMTO_NORMAL = 0x0000;
// Keeps the waiting thread from serving messages sent to it meanwhile. If the receiver sends one
// back, both wait until the timeout ends it.
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;
constexpr UINT SMTO_NOTIMEOUTIFNOTHUNG = 0x0008;
constexpr UINT SMTO_ERRORONEXIT = 0x0020;
using PDWORD_PTR = DWORD_PTR*;
// The return value says whether the answer came in time; the answer itself goes to result. That
// keeps an answer of zero apart from a timeout.
LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                           PDWORD_PTR result);
// Doesn't wait for a window of another thread, so the parameters mustn't point to memory that the
// caller may release after the call.
BOOL SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
using SENDASYNCPROC = void (*)(HWND, UINT, ULONG_PTR, LRESULT);
BOOL SendMessageCallback(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, SENDASYNCPROC callback,
                         ULONG_PTR data);
// Returns before the message is handled. A pointer to a local variable in wParam or lParam would
// be dangling by then; pass heap memory that the receiver frees, and free it here if posting
// fails.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The message has no window, so DispatchMessage can't deliver it. The thread's own loop has to
// look for it, and a modal loop running at that moment would drop it.
BOOL PostThreadMessage(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// BOOL is an int and has three answers here: non-zero for a message, 0 for WM_QUIT and -1 for an
// error. A loop should test for > 0, as a plain truth test would spin on -1.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
constexpr UINT PM_QS_INPUT = 0x04070000; // QS_INPUT << 16
// A queue status mask moved up 16 bits, like the one above: 0x0098 combines posted messages
// 0x0008, timers 0x0010 and hot keys 0x0080. The low word stays free for PM_REMOVE and PM_NOYIELD.
constexpr UINT PM_QS_POSTMESSAGE = 0x00980000;
constexpr UINT PM_QS_PAINT = 0x00200000;
constexpr UINT PM_QS_SENDMESSAGE = 0x00400000;
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Call it before DispatchMessage. It leaves the key message as it is and posts the character as a
// message of its own, which a later GetMessage brings.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
BOOL WaitMessage();
DWORD GetQueueStatus(UINT flags);
BOOL GetInputState();
// Screen x is in the low word and y in the high word, both signed. Widen them as signed 16-bit
// values: 0xFFF6 is -10, not 65526, on a monitor left of the primary one.
DWORD GetMessagePos();
// The millisecond count wraps around. Subtract two times as unsigned values to get the span, and
// don't compare them directly.
LONG GetMessageTime();
LPARAM GetMessageExtraInfo();

constexpr DWORD ISMEX_NOSEND = 0x00000000;
constexpr DWORD ISMEX_SEND = 0x00000001;
constexpr DWORD ISMEX_NOTIFY = 0x00000002;
constexpr DWORD ISMEX_CALLBACK = 0x00000004;
constexpr DWORD ISMEX_REPLIED = 0x00000008;
BOOL InSendMessage();
DWORD InSendMessageEx(LPVOID reserved);
// Frees the waiting sender before the procedure returns, with this result; what the procedure
// returns later is ignored. Useful before a step that would block while the sender waits.
BOOL ReplyMessage(LRESULT result);
// The same name gives the same number wherever it is registered. The number is known at run time
// only, so it needs an if and can't be a case label.
UINT RegisterWindowMessage(LPCWSTR name);

// ---------------------------------------------------------------------------
// Timers
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
constexpr UINT USER_TIMER_MINIMUM = 0x0000000A;
constexpr UINT USER_TIMER_MAXIMUM = 0x7FFFFFFF;
// With a null window the id passed in is not used; the returned one names the timer and must be
// kept for KillTimer. With a window, the same id again replaces the running timer.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---------------------------------------------------------------------------
// Hooks (per thread)
constexpr int WH_MSGFILTER = -1;
// Hook types run from -1 to 14, with 8 left out. A table indexed by type needs 16 slots and an
// offset of one: type -1 goes to slot 0 and type 14 to slot 15.
constexpr int WH_JOURNALRECORD = 0;
constexpr int WH_JOURNALPLAYBACK = 1;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
constexpr int WH_CBT = 5;
constexpr int WH_SYSMSGFILTER = 6;
constexpr int WH_MOUSE = 7;
constexpr int WH_DEBUG = 9;
constexpr int WH_SHELL = 10;
constexpr int WH_FOREGROUNDIDLE = 11;
constexpr int WH_CALLWNDPROCRET = 12;
constexpr int WH_KEYBOARD_LL = 13;
constexpr int WH_MOUSE_LL = 14;
constexpr int HC_ACTION = 0;
constexpr int HC_GETNEXT = 1;
constexpr int HC_SKIP = 2;
constexpr int HC_NOREMOVE = 3;
constexpr int HCBT_MOVESIZE = 0;
constexpr int HCBT_MINMAX = 1;
constexpr int HCBT_QS = 2;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;
constexpr int HCBT_ACTIVATE = 5;
constexpr int HCBT_CLICKSKIPPED = 6;
constexpr int HCBT_KEYSKIPPED = 7;
constexpr int HCBT_SYSCOMMAND = 8;
constexpr int HCBT_SETFOCUS = 9;
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MESSAGEBOX = 1;
constexpr int MSGF_MENU = 2;
constexpr int MSGF_SCROLLBAR = 5;
constexpr int MSGF_NEXTWINDOW = 6;
// First code free for a program's own modal loops to pass to CallMsgFilter; the smaller ones name
// the system's loops.
constexpr int MSGF_USER = 4096;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
// Passes the event on to the next hook of the chain. A hook procedure that leaves this out hides
// the event from the hooks behind it, and for a negative code it should do nothing but this.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
// Runs the thread's WH_MSGFILTER hooks for a message of a modal loop; TRUE
// when a hook handled it.
BOOL CallMsgFilter(LPMSG msg, int code);

// The fields run in the reverse order of the window procedure's parameters, lParam first. Fill
// them by name, as a list in the usual order would not match.
struct CWPSTRUCT { LPARAM lParam; WPARAM wParam; UINT message; HWND hwnd; };
struct CWPRETSTRUCT { LRESULT lResult; LPARAM lParam; WPARAM wParam; UINT message; HWND hwnd; };
struct MOUSEHOOKSTRUCT { POINT pt; HWND hwnd; UINT wHitTestCode; ULONG_PTR dwExtraInfo; };
using LPMOUSEHOOKSTRUCT = MOUSEHOOKSTRUCT*;
// lpcs isn't const: an HCBT_CREATEWND hook may change the position and size in it, and insertAfter
// too, before the window gets them.
struct CBT_CREATEWND { CREATESTRUCT* lpcs; HWND hwndInsertAfter; };
using LPCBT_CREATEWND = CBT_CREATEWND*;
struct CBTACTIVATESTRUCT { BOOL fMouse; HWND hWndActive; };

// ---------------------------------------------------------------------------
// Focus, activation, capture
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// Returns the window that had the capture before. Capture can be taken away at any time, so end a
// drag on WM_CAPTURECHANGED and not just on the button going up.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
BOOL AttachThreadInput(DWORD attach, DWORD attachTo, BOOL doAttach);

constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_NONCLIENT = 0x00000010;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFF;
struct TRACKMOUSEEVENT { DWORD cbSize; DWORD dwFlags; HWND hwndTrack; DWORD dwHoverTime; };
using LPTRACKMOUSEEVENT = TRACKMOUSEEVENT*;
// A request is used up once its message has been sent, so ask again at the next mouse move. Set
// cbSize first. TME_CANCEL is combined with the kind to cancel, and TME_QUERY fills the structure
// instead of starting anything.
BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme);

// ---------------------------------------------------------------------------
// Cursors (LoadCursor and the IDC_ ids come with the graphics layer) and caret
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Moves a counter up or down and returns it; the cursor shows while it is 0 or more. Each hide
// needs its own show, and two hides in a row need two.
int ShowCursor(BOOL show);
BOOL GetCursorPos(LPPOINT pt);
BOOL SetCursorPos(int x, int y);

// The caret is shared by the windows of a thread. Create it on gaining the focus and destroy it on
// losing it, or it would be left in a window that no longer takes the typing.
BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND hwnd);
BOOL HideCaret(HWND hwnd);
BOOL SetCaretPos(int x, int y);
BOOL GetCaretPos(LPPOINT pt);
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT ms);

// ---------------------------------------------------------------------------
// Scroll bars of a window
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;
constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
// 0x01 | 0x02 | 0x04 | 0x10 = 0x17. SIF_DISABLENOSCROLL is left out because it is an instruction
// for setting and not a value to fetch.
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_BOTH = 0x0003;
// Left and up share 0x0001, right and down 0x0002: the bar's direction decides which is meant, and
// both bits together make ESB_DISABLE_BOTH.
constexpr UINT ESB_DISABLE_LEFT = 0x0001;
constexpr UINT ESB_DISABLE_RIGHT = 0x0002;
constexpr UINT ESB_DISABLE_UP = 0x0001;
constexpr UINT ESB_DISABLE_DOWN = 0x0002;
// nMax is the last unit of the content, not the last position. With a page the highest position is
// nMax - nPage + 1: for 0 to 99 and a page of 10 it is 90. nTrackPos has the full 32 bits, where
// the scroll message carries 16.
struct SCROLLINFO { UINT cbSize; UINT fMask; int nMin; int nMax; UINT nPage; int nPos; int nTrackPos; };
using LPSCROLLINFO = SCROLLINFO*;
using LPCSCROLLINFO = const SCROLLINFO*;
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw);
BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw);
int GetScrollPos(HWND hwnd, int bar);
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos);
BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);

// ---------------------------------------------------------------------------
// Clipboard
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_HDROP = 15;
constexpr UINT CF_LOCALE = 16;
// Writing goes in the order OpenClipboard, EmptyClipboard, SetClipboardData, CloseClipboard.
// Emptying makes the opening window the owner. Close on each path out, since the clipboard stays
// blocked for others while open.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// On success the memory belongs to the clipboard and the caller must neither free nor change it.
// On failure it still belongs to the caller.
HANDLE SetClipboardData(UINT format, HANDLE mem);
// The handle stays the clipboard's property. Copy the data out before CloseClipboard and don't
// free it.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// Start with 0 and feed each answer back in to get the next format; 0 ends the list.
UINT EnumClipboardFormats(UINT format);
int CountClipboardFormats();
UINT RegisterClipboardFormat(LPCWSTR name);
int GetClipboardFormatName(UINT format, LPWSTR name, int maxCount);
HWND GetClipboardOwner();
HWND GetOpenClipboardWindow();

// ---------------------------------------------------------------------------
// Geometry
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_DRAWFRAME = SWP_FRAMECHANGED;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOCOPYBITS = 0x0100;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;
constexpr UINT SWP_NOREPOSITION = SWP_NOOWNERZORDER;
constexpr UINT SWP_NOSENDCHANGING = 0x0400;
constexpr UINT SWP_DEFERERASE = 0x2000;
constexpr UINT SWP_ASYNCWINDOWPOS = 0x4000;
constexpr UINT SWP_NOCLIENTSIZE = 0x0800;  // internal: client size unchanged
constexpr UINT SWP_NOCLIENTMOVE = 0x1000;  // internal: client origin unchanged
constexpr UINT SWP_STATECHANGED = 0x8000;  // internal: minimised/maximised/restored
// Most flags switch something off, so with flags 0 the call moves, resizes, restacks and activates
// at once. insertAfter is ignored under SWP_NOZORDER, x and y under SWP_NOMOVE, cx and cy under
// SWP_NOSIZE.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
HDWP BeginDeferWindowPos(int count);
// Continue with the handle this returns, which may differ from the one passed in. After a null the
// batch is lost and must not be given to EndDeferWindowPos.
HDWP DeferWindowPos(HDWP info, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EndDeferWindowPos(HDWP info);
BOOL BringWindowToTop(HWND hwnd);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;
constexpr int SW_FORCEMINIMIZE = 11;
// Returns whether the window was visible before, so FALSE is no sign of failure.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL ShowOwnedPopups(HWND hwnd, BOOL show);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL CloseWindow(HWND hwnd);
BOOL OpenIcon(HWND hwnd);
// Lines the parent's minimised children up from its bottom-left corner,
// rightwards then upwards; returns the height of one row (0 when none).
UINT ArrangeIconicWindows(HWND parent);

BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL ClientToScreen(HWND hwnd, LPPOINT pt);
BOOL ScreenToClient(HWND hwnd, LPPOINT pt);
// A RECT can be converted as two points with a count of 2. The result packs the offsets added, so
// it is also 0 when both windows have the same origin.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
// Turns a wanted client rectangle into the window rectangle around it, so left and top may become
// negative; use the differences as the size. Scroll bars are not counted in.
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
// The window's shape, in window coordinates: the system owns the region from
// then on (and deletes it); null restores the rectangle.
int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL redraw);
// Copies the shape into `rgn`: the region type, or ERROR when the window has none.
int GetWindowRgn(HWND hwnd, HRGN rgn);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);

constexpr UINT WPF_SETMINPOSITION = 0x0001;
constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;
constexpr UINT WPF_ASYNCWINDOWPLACEMENT = 0x0004;
struct WINDOWPLACEMENT {
    // Set to sizeof(WINDOWPLACEMENT) before either call below.
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
using LPWINDOWPLACEMENT = WINDOWPLACEMENT*;
BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* placement);
BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement);

// ---------------------------------------------------------------------------
// Rectangles and points
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom);
BOOL SetRectEmpty(LPRECT rect);
BOOL CopyRect(LPRECT dst, const RECT* src);
BOOL IsRectEmpty(const RECT* rect);
// The right and bottom edges lie outside: for 0,0,10,10 the point 9,9 is inside and 10,10 is not.
// Rectangles that touch therefore don't share a point.
BOOL PtInRect(const RECT* rect, POINT pt);
BOOL OffsetRect(LPRECT rect, int dx, int dy);
BOOL InflateRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
// The result has to be a rectangle, so something is cut off just where b spans a fully in one
// direction. 0,0,10,10 less 5,0,10,10 leaves 0,0,5,10, while less 0,0,5,5 it stays whole.
BOOL SubtractRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---------------------------------------------------------------------------
// Painting
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;
// Clears the update region, which is what stops WM_PAINT from coming again. Call it in answer to
// WM_PAINT even if there is nothing to draw, and pair it with EndPaint using the same structure.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
BOOL ValidateRgn(HWND hwnd, HRGN rgn);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Ask before BeginPaint, since the update region is empty afterwards.
int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags);
BOOL LockWindowUpdate(HWND hwnd);
// These flags for ScrollWindowEx share the SW_ prefix and the numbers of the ShowWindow commands:
// 0x0002 is also SW_SHOWMINIMIZED. Mixing them up compiles.
constexpr UINT SW_SCROLLCHILDREN = 0x0001;
constexpr UINT SW_INVALIDATE = 0x0002;
constexpr UINT SW_ERASE = 0x0004;
constexpr UINT SW_SMOOTHSCROLL = 0x0010;
int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   LPRECT updateRect, UINT flags);
BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip);
BOOL ScrollDC(HDC dc, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update, LPRECT updateRect);
// Pair it with ReleaseDC for the same window. BeginPaint has its own partner, EndPaint, and the
// two pairs are not interchangeable.
HDC GetDC(HWND hwnd);
constexpr DWORD DCX_WINDOW = 0x00000001;
constexpr DWORD DCX_CACHE = 0x00000002;
constexpr DWORD DCX_NORESETATTRS = 0x00000004;
constexpr DWORD DCX_CLIPCHILDREN = 0x00000008;
constexpr DWORD DCX_CLIPSIBLINGS = 0x00000010;
constexpr DWORD DCX_PARENTCLIP = 0x00000020;
constexpr DWORD DCX_EXCLUDERGN = 0x00000040;
constexpr DWORD DCX_INTERSECTRGN = 0x00000080;
constexpr DWORD DCX_LOCKWINDOWUPDATE = 0x00000400;
constexpr DWORD DCX_VALIDATE = 0x00200000;
HDC GetDCEx(HWND hwnd, HRGN clip, DWORD flags);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);
HWND WindowFromDC(HDC dc);

// ---------------------------------------------------------------------------
// Copy data between programs
// (WM_COPYDATA; FindWindow also finds a top-level window of another instance
// when its class was published with PublishWindowClass, see CrossProcess.h)
