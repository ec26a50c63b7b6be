// Message maps: the tables through which command targets and windows find
// their handlers.
//
// A class with DECLARE_MESSAGE_MAP() lists its handlers between
// BEGIN_MESSAGE_MAP(theClass, baseClass) and END_MESSAGE_MAP(); lookups walk
// the class's table, then its base class's, up to CCmdTarget. Every entry
// carries a small adapter (a captureless lambda made by the entry's macro)
// that unpacks WPARAM/LPARAM into the handler's typed parameters and calls
// the handler through the object, so a virtual handler is called virtually
// and a wrong handler signature fails to compile where the entry is written.
//
// Handlers are named as members of the class: ON_COMMAND(ID_X, OnX) or
// ON_COMMAND(ID_X, CBase::OnX) (the latter calls exactly the base's).
#pragma once

#include "platform/base/windef.h"
#include "platform/win/messages.h"

#include <type_traits>

#define afx_msg

namespace vesk::afx {
// A handler's answer as the message result (handles and pointers included).
template <class T>
LRESULT ToResult(T v)
{
    // Both branches can't be compiled for one type: a pointer needs reinterpret_cast and an
    // integer needs static_cast, so if constexpr drops the branch that doesn't fit. A signed
    // integer keeps its sign when widened, so a handler's int -1 arrives as LRESULT -1, not
    // 4294967295.
    if constexpr (std::is_pointer_v<T>) return reinterpret_cast<LRESULT>(v);
    else return static_cast<LRESULT>(v);
}
} // namespace vesk::afx

// Forward declarations are enough here because the adapters' bodies are only compiled where an
// entry macro is expanded. A source file that uses an entry therefore has to include the full
// classes the entry touches, such as CWnd, CDC, CMenu or CPoint.
class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CScrollBar;
class CMenu;

// Framework-private messages.
constexpr UINT WM_QUERYAFXWNDPROC = 0x0360;
constexpr UINT WM_SIZEPARENT = 0x0361;
constexpr UINT WM_SETMESSAGESTRING = 0x0362;
constexpr UINT WM_IDLEUPDATECMDUI = 0x0363;
constexpr UINT WM_INITIALUPDATE = 0x0364;
constexpr UINT WM_COMMANDHELP = 0x0365;
constexpr UINT WM_HELPHITTEST = 0x0366;
constexpr UINT WM_EXITHELPMODE = 0x0367;
constexpr UINT WM_RECALCPARENT = 0x0368;
constexpr UINT WM_SIZECHILD = 0x0369;
constexpr UINT WM_KICKIDLE = 0x036A;
constexpr UINT WM_QUERYCENTERWND = 0x036B;
constexpr UINT WM_DISABLEMODAL = 0x036C;
constexpr UINT WM_FLOATSTATUS = 0x036D;
constexpr UINT WM_ACTIVATETOPLEVEL = 0x036E;
constexpr UINT WM_POPMESSAGESTRING = 0x0375;
// Notifications sent back to the control that sent them: the message plus this.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

// Command codes of OnCmdMsg.
constexpr int CN_COMMAND = 0;
// Negative, so it can't collide with a control's notification code. The update entries store it as
// UINT 0xFFFFFFFF, while the control and notify entries cut their codes to a WORD, at most 0xFFFF.
constexpr int CN_UPDATE_COMMAND_UI = -1;
constexpr int CN_EVENT = -100;
constexpr int CN_OLECOMMAND = -101;

// What a WM_NOTIFY handler receives through OnCmdMsg's pExtra.
struct AFX_NOTIFY {
    // Where a notify handler writes its answer. It is separate from AFX_CALL's pResult, which the
    // notify adapters don't use.
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// Filled by OnCmdMsg when asked only whether a handler exists.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
};

// One call as an entry's adapter sees it.
struct AFX_CALL {
    // The command or control ID that was actually hit, which is how a range handler knows which of
    // its IDs was meant. WM_CTLCOLOR entries read the CTLCOLOR_ type from it instead.
    UINT nID;
    int nCode;
    // Untyped, and cast without a check: update entries take it as CCmdUI*, notify entries as
    // AFX_NOTIFY*. Whoever fills the call must match it to the entry's kind, or the adapter reads
    // the wrong object.
    void* pExtra;
    WPARAM wParam;
    LPARAM lParam;
    // Written only through AFX_SET_RESULT, which doesn't test for null, so it must point at a real
    // LRESULT for entries that give a result. Entries with void handlers mostly leave it alone, so
    // the caller's initial value then stands as the message result.
    LRESULT* pResult;
};
// TRUE when the handler took the call (an _EX handler may answer FALSE).
using AFX_THUNK = BOOL (*)(CCmdTarget*, AFX_CALL&);

// Kinds of entries, so lookups can tell commands from update handlers.
enum AfxSig : UINT_PTR {
    // Zero, so the all-zero entry that END_MESSAGE_MAP appends marks the end of the table.
    AfxSig_end = 0,
    AfxSigCmd_v,       // void ()
    AfxSigCmd_b,       // BOOL (UINT) -- ON_COMMAND_EX
    AfxSigCmd_RANGE,   // void (UINT)
    // The handler has the form BOOL (UINT), like AfxSigCmd_b, but for a span of IDs.
    AfxSigCmd_EX_RANGE,
    AfxSigCmdUI,       // void (CCmdUI*)
    AfxSigCmdUI_RANGE,
    AfxSigNotify_v,    // void (NMHDR*, LRESULT*)
    AfxSigNotify_b,    // BOOL (NMHDR*, LRESULT*)
    // The handler has the form void (UINT, NMHDR*, LRESULT*), with the ID that sent the
    // notification first.
    AfxSigNotify_RANGE,
    // Shared by ON_NOTIFY_EX and ON_NOTIFY_EX_RANGE; only nID and nLastID tell a single ID from a
    // span.
    AfxSigNotify_EX,   // BOOL (UINT, NMHDR*, LRESULT*)
    AfxSig_msg,        // a window message
};

// One row of a message map. The macros fill it by position, so reordering or inserting fields
// means changing every macro that writes a braced row.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;      // 0xC002 for a registered message (see pnRegistered)
    UINT nCode;         // control code, WM_NOTIFY code, or CN_UPDATE_COMMAND_UI
    // First ID of an inclusive span ending at nLastID. Single-ID entries store the same value in
    // both; window messages and reflected notifications store 0 in both, as no ID selects them.
    UINT nID;
    UINT nLastID;
    UINT_PTR nSig;
    AFX_THUNK pfn;
    // A registered message gets its number at run time, after a constant table could have been
    // written, so the row holds the variable's address and nMessage holds only the marker
    // AFX_REGISTERED_MESSAGE. Null in the rows of all other entries.
    const UINT* pnRegistered;
};

struct AFX_MSGMAP {
    // A function rather than a pointer to the base's table: the tables are function-local statics,
    // so fetching the base's on demand avoids any dependence on initialization order between
    // source files.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // No count is stored; a walk over the rows has to stop at the one whose nSig is AfxSig_end.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

constexpr UINT AFX_REGISTERED_MESSAGE = 0xC002;

// The static function lets a derived class name this exact class's map as its base, while the
// virtual one yields the map of the object's real class. Both are protected so derived maps can
// reach them. The macro ends in a private section, so members declared after it are private unless
// the class says otherwise.
#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override; \
\
private:

// Opens a function body and an array that END_MESSAGE_MAP must close; only entry macros belong in
// between, and each supplies its own trailing comma. The ThisClass alias is what the adapters cast
// to. Because they are lambdas inside a member function, they may call the class's protected and
// private handlers. The table is static, so the pointer handed out stays valid.
#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        using ThisClass = theClass; \
        using TheBaseClass = baseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the terminating row, then ties the rows to the base. Only the address of the base's
// function is taken, so the base's map isn't fetched until a lookup asks for it.
#define END_MESSAGE_MAP() \
    {0, 0, 0, 0, AfxSig_end, nullptr, nullptr}}; \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap; \
    }

// The adapter of an entry: `self_` is the object, `call_` the call.
#define AFX_ENTRY_THUNK(...) \
    +[](CCmdTarget* target_, AFX_CALL& call_) -> BOOL { \
        ThisClass* self_ = static_cast<ThisClass*>(target_); \
        (void)self_; \
        (void)call_; \
        __VA_ARGS__ \
    }

// A row selected by message number alone, with code and IDs at 0. The body is variadic so that a
// comma outside parentheses doesn't split it into extra macro arguments. There is no trailing
// comma here; the macros that use it add one.
#define AFX_MSG_ENTRY(msg, sig, ...) {(msg), 0, 0, 0, (sig), AFX_ENTRY_THUNK(__VA_ARGS__), nullptr}
// Evaluates the handler call passed as v exactly once and stores its answer. That answer is
// independent of the adapter's TRUE: when OnCreate returns -1, the message result is -1 and the
// message still counts as handled.
#define AFX_SET_RESULT(v) (*call_.pResult = vesk::afx::ToResult(v))
#define AFX_WND_OF(h) CWnd::FromHandle(reinterpret_cast<HWND>(h))
// Each half goes through short to keep its sign, since coordinates left of or above the origin are
// negative. For lp 0xFFF60014 the low word 0x0014 gives x = 20 and the high word 0xFFF6 gives y =
// -10; without the cast y would be 65526.
#define AFX_POINT_OF(lp) CPoint(static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp)))

// ---------------------------------------------------------------------------
// Commands
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSigCmd_v, \
     AFX_ENTRY_THUNK(self_->memberFxn(); return TRUE;), nullptr},
// The handler's own BOOL becomes the adapter's answer, so returning FALSE reports the command as
// not taken. ON_COMMAND's adapter answers TRUE whatever its handler does.
#define ON_COMMAND_EX(id, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(id), AfxSigCmd_b, \
     AFX_ENTRY_THUNK(return self_->memberFxn(call_.nID);), nullptr},
// Both ends of the span are included, and the handler receives the actual ID because one function
// serves them all.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSigCmd_RANGE, \
     AFX_ENTRY_THUNK(self_->memberFxn(call_.nID); return TRUE;), nullptr},
#define ON_COMMAND_EX_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, CN_COMMAND, static_cast<UINT>(id), static_cast<UINT>(idLast), AfxSigCmd_EX_RANGE, \
     AFX_ENTRY_THUNK(return self_->memberFxn(call_.nID);), nullptr},
// Filed under WM_COMMAND like a real command and told apart by nCode alone. The handler gets the
// CCmdUI from pExtra and reports the item's state through it; no message result is involved.
#define ON_UPDATE_COMMAND_UI(id, memberFxn) \
    {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(id), \
     AfxSigCmdUI, AFX_ENTRY_THUNK(self_->memberFxn(static_cast<CCmdUI*>(call_.pExtra)); return TRUE;), nullptr},
// Unlike ON_COMMAND_RANGE, the handler isn't given the ID as a parameter, so it has to learn which
// item is meant from the CCmdUI.
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, memberFxn) \
    {WM_COMMAND, static_cast<UINT>(CN_UPDATE_COMMAND_UI), static_cast<UINT>(id), static_cast<UINT>(idLast), \
     AfxSigCmdUI_RANGE, AFX_ENTRY_THUNK(self_->memberFxn(static_cast<CCmdUI*>(call_.pExtra)); return TRUE;), \
     nullptr},

// Control notifications (WM_COMMAND with a code)
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
    {WM_COMMAND, static_cast<WORD>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(id), AfxSigCmd_v, \
     AFX_ENTRY_THUNK(self_->memberFxn(); return TRUE;), nullptr},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_COMMAND, static_cast<WORD>(wNotifyCode), static_cast<UINT>(id), static_cast<UINT>(idLast), \
     AfxSigCmd_RANGE, AFX_ENTRY_THUNK(self_->memberFxn(call_.nID); return TRUE;), nullptr},
// For a control handling its own notification. The shifted number, 0x0111 + 0xBC00 = 0xBD11, keeps
// it apart from WM_COMMAND messages coming from the control's children, and the IDs stay 0 because
// the control is itself the sender.
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn) \
    {WM_COMMAND + WM_REFLECT_BASE, static_cast<WORD>(wNotifyCode), 0, 0, AfxSigCmd_v, \
     AFX_ENTRY_THUNK(self_->memberFxn(); return TRUE;), nullptr},
// Uses AfxSigCmd_b although this handler takes no parameter. The adapter knows the real signature,
// so nSig only classifies the row and mustn't be used to decide how to call it.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_COMMAND + WM_REFLECT_BASE, static_cast<WORD>(wNotifyCode), 0, 0, AfxSigCmd_b, \
     AFX_ENTRY_THUNK(return self_->memberFxn();), nullptr},

// WM_NOTIFY
#define ON_NOTIFY(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), static_cast<UINT>(id), static_cast<UINT>(id), \
     AfxSigNotify_v, AFX_ENTRY_THUNK(auto* n_ = static_cast<AFX_NOTIFY*>(call_.pExtra); \
                                     self_->memberFxn(n_->pNMHDR, n_->pResult); return TRUE;), nullptr},
// Notification codes are usually negative. The cast through int to WORD keeps the low 16 bits, so
// NM_CLICK, -2, is stored as 0xFFFE, and a lookup has to compare against a code cut the same way.
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), static_cast<UINT>(id), \
     static_cast<UINT>(idLast), AfxSigNotify_RANGE, \
     AFX_ENTRY_THUNK(auto* n_ = static_cast<AFX_NOTIFY*>(call_.pExtra); \
                     self_->memberFxn(call_.nID, n_->pNMHDR, n_->pResult); return TRUE;), nullptr},
// Two answers leave this handler: the BOOL says whether it took the notification, and the value
// written through the LRESULT pointer is what the sender gets back.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn) \
    {WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), static_cast<UINT>(id), static_cast<UINT>(id), \
     AfxSigNotify_EX, AFX_ENTRY_THUNK(auto* n_ = static_cast<AFX_NOTIFY*>(call_.pExtra); \
                                      return self_->memberFxn(call_.nID, n_->pNMHDR, n_->pResult);), nullptr},
#define ON_NOTIFY_EX_RANGE(wNotifyCode, id, idLast, memberFxn) \
    {WM_NOTIFY, static_cast<WORD>(static_cast<int>(wNotifyCode)), static_cast<UINT>(id), \
     static_cast<UINT>(idLast), AfxSigNotify_EX, \
     AFX_ENTRY_THUNK(auto* n_ = static_cast<AFX_NOTIFY*>(call_.pExtra); \
                     return self_->memberFxn(call_.nID, n_->pNMHDR, n_->pResult);), nullptr},
// Stored as 0x004E + 0xBC00 = 0xBC4E. Its adapter answers TRUE unconditionally; use
// ON_NOTIFY_REFLECT_EX when the handler must be able to decline.
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn) \
    {WM_NOTIFY + WM_REFLECT_BASE, static_cast<WORD>(static_cast<int>(wNotifyCode)), 0, 0, AfxSigNotify_v, \
     AFX_ENTRY_THUNK(auto* n_ = static_cast<AFX_NOTIFY*>(call_.pExtra); \
                     self_->memberFxn(n_->pNMHDR, n_->pResult); return TRUE;), nullptr},
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn) \
    {WM_NOTIFY + WM_REFLECT_BASE, static_cast<WORD>(static_cast<int>(wNotifyCode)), 0, 0, AfxSigNotify_b, \
     AFX_ENTRY_THUNK(auto* n_ = static_cast<AFX_NOTIFY*>(call_.pExtra); \
                     return self_->memberFxn(n_->pNMHDR, n_->pResult);), nullptr},

// User and registered messages
#define ON_MESSAGE(message, memberFxn) \
    AFX_MSG_ENTRY(message, AfxSig_msg, AFX_SET_RESULT(self_->memberFxn(call_.wParam, call_.lParam)); return TRUE;),
// The argument must be a UINT variable, not a value, because its address goes into the static
// table. It has to outlive the table, so a global or static variable is needed.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    {AFX_REGISTERED_MESSAGE, 0, 0, 0, AfxSig_msg, \
     AFX_ENTRY_THUNK(AFX_SET_RESULT(self_->memberFxn(call_.wParam, call_.lParam)); return TRUE;), \
     &(nMessageVariable)},
// A message posted to a thread has no sender waiting for an answer, so anything the handler
// returns is dropped and pResult isn't touched.
#define ON_THREAD_MESSAGE(message, memberFxn) \
    AFX_MSG_ENTRY(message, AfxSig_msg, self_->memberFxn(call_.wParam, call_.lParam); return TRUE;),
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn) \
    {AFX_REGISTERED_MESSAGE, 0, 0, 0, AfxSig_msg, \
     AFX_ENTRY_THUNK(self_->memberFxn(call_.wParam, call_.lParam); return TRUE;), &(nMessageVariable)},

// Control notification shorthands (codes as the controls send them)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
// Button codes. BN_CLICKED is 0, the same as CN_COMMAND, so ON_BN_CLICKED and ON_COMMAND for one
// ID build equivalent rows; two of them in one map compete for the same click.
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(0x0100, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(0x0200, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(0x0300, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(0x0400, id, memberFxn)
#define ON_EN_ERRSPACE(id, memberFxn) ON_CONTROL(0x0500, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(0x0501, id, memberFxn)
#define ON_EN_HSCROLL(id, memberFxn) ON_CONTROL(0x0601, id, memberFxn)
#define ON_EN_VSCROLL(id, memberFxn) ON_CONTROL(0x0602, id, memberFxn)
// List box codes reuse the numbers of other controls: 5 is a button's double click, a list box's
// lost focus and a combo box's edit change. Only the ID separates them, so the macro must match
// the kind of control behind it.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(1, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(2, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(3, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(4, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(5, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(6, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(7, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(8, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(9, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(10, id, memberFxn)
// STN_CLICKED is also 0, so this row equals an ON_COMMAND row for the same ID.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(0, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(1, id, memberFxn)

// ---------------------------------------------------------------------------
// Window messages, with the framework's handler signatures
#define ON_WM_CREATE() \
    AFX_MSG_ENTRY(WM_CREATE, AfxSig_msg, \
                  AFX_SET_RESULT(self_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(call_.lParam))); return TRUE;),
// The handler's answer decides whether creation goes on: a FALSE result makes the window's
// creation fail.
#define ON_WM_NCCREATE() \
    AFX_MSG_ENTRY(WM_NCCREATE, AfxSig_msg, \
                  AFX_SET_RESULT(self_->OnNcCreate(reinterpret_cast<LPCREATESTRUCT>(call_.lParam))); return TRUE;),
#define ON_WM_DESTROY() AFX_MSG_ENTRY(WM_DESTROY, AfxSig_msg, self_->OnDestroy(); return TRUE;),
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY(WM_NCDESTROY, AfxSig_msg, self_->OnNcDestroy(); return TRUE;),
#define ON_WM_CLOSE() AFX_MSG_ENTRY(WM_CLOSE, AfxSig_msg, self_->OnClose(); return TRUE;),
#define ON_WM_SIZE() \
    AFX_MSG_ENTRY(WM_SIZE, AfxSig_msg, \
                  self_->OnSize(static_cast<UINT>(call_.wParam), static_cast<short>(LOWORD(call_.lParam)), \
                                static_cast<short>(HIWORD(call_.lParam))); \
                  return TRUE;),
// The position is signed, because a window can lie left of or above its parent's or the screen's
// origin.
#define ON_WM_MOVE() \
    AFX_MSG_ENTRY(WM_MOVE, AfxSig_msg, \
                  self_->OnMove(static_cast<short>(LOWORD(call_.lParam)), static_cast<short>(HIWORD(call_.lParam))); \
                  return TRUE;),
// The handler changes the drag rectangle in place through the pointer. The result is set to TRUE
// after the call, as Windows expects from a window that processes this message.
#define ON_WM_SIZING() \
    AFX_MSG_ENTRY(WM_SIZING, AfxSig_msg, \
                  self_->OnSizing(static_cast<UINT>(call_.wParam), reinterpret_cast<LPRECT>(call_.lParam)); \
                  AFX_SET_RESULT(TRUE); return TRUE;),
#define ON_WM_MOVING() \
    AFX_MSG_ENTRY(WM_MOVING, AfxSig_msg, \
                  self_->OnMoving(static_cast<UINT>(call_.wParam), reinterpret_cast<LPRECT>(call_.lParam)); \
                  AFX_SET_RESULT(TRUE); return TRUE;),
#define ON_WM_PAINT() AFX_MSG_ENTRY(WM_PAINT, AfxSig_msg, self_->OnPaint(); return TRUE;),
// The update region in wParam isn't passed on to the handler.
#define ON_WM_NCPAINT() AFX_MSG_ENTRY(WM_NCPAINT, AfxSig_msg, self_->OnNcPaint(); return TRUE;),
#define ON_WM_ERASEBKGND() \
    AFX_MSG_ENTRY(WM_ERASEBKGND, AfxSig_msg, \
                  AFX_SET_RESULT(self_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(call_.wParam)))); \
                  return TRUE;),
#define ON_WM_TIMER() \
    AFX_MSG_ENTRY(WM_TIMER, AfxSig_msg, self_->OnTimer(static_cast<UINT_PTR>(call_.wParam)); return TRUE;),
// wParam names the window that lost the focus; in ON_WM_KILLFOCUS it names the one receiving it.
#define ON_WM_SETFOCUS() AFX_MSG_ENTRY(WM_SETFOCUS, AfxSig_msg, self_->OnSetFocus(AFX_WND_OF(call_.wParam)); return TRUE;),
#define ON_WM_KILLFOCUS() \
    AFX_MSG_ENTRY(WM_KILLFOCUS, AfxSig_msg, self_->OnKillFocus(AFX_WND_OF(call_.wParam)); return TRUE;),
#define ON_WM_ENABLE() AFX_MSG_ENTRY(WM_ENABLE, AfxSig_msg, self_->OnEnable(static_cast<BOOL>(call_.wParam)); return TRUE;),
#define ON_WM_SHOWWINDOW() \
    AFX_MSG_ENTRY(WM_SHOWWINDOW, AfxSig_msg, \
                  self_->OnShowWindow(static_cast<BOOL>(call_.wParam), static_cast<UINT>(call_.lParam)); return TRUE;),
// The handler's parameter order differs from the packing: state from the low word of wParam, then
// the other window from lParam, then the minimized flag from the high word.
#define ON_WM_ACTIVATE() \
    AFX_MSG_ENTRY(WM_ACTIVATE, AfxSig_msg, \
                  self_->OnActivate(LOWORD(call_.wParam), AFX_WND_OF(call_.lParam), HIWORD(call_.wParam)); \
                  return TRUE;),
#define ON_WM_ACTIVATEAPP() \
    AFX_MSG_ENTRY(WM_ACTIVATEAPP, AfxSig_msg, \
                  self_->OnActivateApp(static_cast<BOOL>(call_.wParam), static_cast<DWORD>(call_.lParam)); \
                  return TRUE;),
#define ON_WM_NCACTIVATE() \
    AFX_MSG_ENTRY(WM_NCACTIVATE, AfxSig_msg, AFX_SET_RESULT(self_->OnNcActivate(static_cast<BOOL>(call_.wParam))); \
                  return TRUE;),
#define ON_WM_MOUSEACTIVATE() \
    AFX_MSG_ENTRY(WM_MOUSEACTIVATE, AfxSig_msg, \
                  AFX_SET_RESULT(self_->OnMouseActivate(AFX_WND_OF(call_.wParam), LOWORD(call_.lParam), \
                                                        HIWORD(call_.lParam))); \
                  return TRUE;),
#define ON_WM_CHILDACTIVATE() AFX_MSG_ENTRY(WM_CHILDACTIVATE, AfxSig_msg, self_->OnChildActivate(); return TRUE;),
// lParam is the child being activated and wParam the one being deactivated, and both children
// receive the message. Comparing lParam with the object's own m_hWnd gives TRUE in the first and
// FALSE in the second, so the class must be a window class.
#define ON_WM_MDIACTIVATE() \
    AFX_MSG_ENTRY(WM_MDIACTIVATE, AfxSig_msg, \
                  self_->OnMDIActivate(reinterpret_cast<HWND>(call_.lParam) == self_->m_hWnd, \
                                       AFX_WND_OF(call_.lParam), AFX_WND_OF(call_.wParam)); \
                  return TRUE;),
// For client-area messages wParam holds key and button flags and the point is in client
// coordinates. For the WM_NC messages that share this adapter, wParam is the hit-test code and the
// point is in screen coordinates.
#define AFX_MOUSE_ENTRY(msg, fn) \
    AFX_MSG_ENTRY(msg, AfxSig_msg, self_->fn(static_cast<UINT>(call_.wParam), AFX_POINT_OF(call_.lParam)); return TRUE;),
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEHOVER() AFX_MOUSE_ENTRY(WM_MOUSEHOVER, OnMouseHover)
#define ON_WM_NCLBUTTONDOWN() AFX_MOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_MOUSE_ENTRY(WM_NCLBUTTONUP, OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_NCLBUTTONDBLCLK, OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_MOUSE_ENTRY(WM_NCRBUTTONDOWN, OnNcRButtonDown)
#define ON_WM_NCMOUSEMOVE() AFX_MOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY(WM_MOUSELEAVE, AfxSig_msg, self_->OnMouseLeave(); return TRUE;),
// The high word is the signed wheel distance: 0xFF88 becomes -120, one notch towards the user. The
// point is in screen coordinates, unlike that of the client mouse messages.
#define ON_WM_MOUSEWHEEL() \
    AFX_MSG_ENTRY(WM_MOUSEWHEEL, AfxSig_msg, \
                  AFX_SET_RESULT(self_->OnMouseWheel(LOWORD(call_.wParam), static_cast<short>(HIWORD(call_.wParam)), \
                                                     AFX_POINT_OF(call_.lParam))); \
                  return TRUE;),
#define ON_WM_CAPTURECHANGED() \
    AFX_MSG_ENTRY(WM_CAPTURECHANGED, AfxSig_msg, self_->OnCaptureChanged(AFX_WND_OF(call_.lParam)); return TRUE;),
#define ON_WM_NCHITTEST() \
    AFX_MSG_ENTRY(WM_NCHITTEST, AfxSig_msg, AFX_SET_RESULT(self_->OnNcHitTest(AFX_POINT_OF(call_.lParam))); \
                  return TRUE;),
// With wParam FALSE, lParam points at a single RECT. The cast still works because a RECT is the
// first member of NCCALCSIZE_PARAMS, but the handler may then touch only rgrc[0]. The handler is
// void, so the result stays as the caller set it.
#define ON_WM_NCCALCSIZE() \
    AFX_MSG_ENTRY(WM_NCCALCSIZE, AfxSig_msg, \
                  self_->OnNcCalcSize(static_cast<BOOL>(call_.wParam), \
                                      reinterpret_cast<NCCALCSIZE_PARAMS*>(call_.lParam)); \
                  return TRUE;),
#define ON_WM_SETCURSOR() \
    AFX_MSG_ENTRY(WM_SETCURSOR, AfxSig_msg, \
                  AFX_SET_RESULT(self_->OnSetCursor(AFX_WND_OF(call_.wParam), LOWORD(call_.lParam), \
                                                    HIWORD(call_.lParam))); \
                  return TRUE;),
// Splits lParam into repeat count and flags: 0x401E0001 gives a count of 1 and flags 0x401E, where
// bit 14 says the key was already down.
#define AFX_KEY_ENTRY(msg, fn) \
    AFX_MSG_ENTRY(msg, AfxSig_msg, \
                  self_->fn(static_cast<UINT>(call_.wParam), LOWORD(call_.lParam), HIWORD(call_.lParam)); \
                  return TRUE;),
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_KEY_ENTRY(WM_SYSKEYUP, OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_KEY_ENTRY(WM_SYSCHAR, OnSysChar)
#define ON_WM_DEADCHAR() AFX_KEY_ENTRY(WM_DEADCHAR, OnDeadChar)
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY(WM_GETDLGCODE, AfxSig_msg, AFX_SET_RESULT(self_->OnGetDlgCode()); return TRUE;),
// The position is the signed high word, so 0xFFFF arrives as -1. It has meaning only for the thumb
// codes. lParam is 0 when the window's own scroll bar sent the message, so the handler should
// expect that case before using the pointer. reinterpret_cast is used because CScrollBar may be
// only declared here.
#define AFX_SCROLL_ENTRY(msg, fn) \
    AFX_MSG_ENTRY(msg, AfxSig_msg, \
                  self_->fn(LOWORD(call_.wParam), static_cast<short>(HIWORD(call_.wParam)), \
                            reinterpret_cast<CScrollBar*>(AFX_WND_OF(call_.lParam))); \
                  return TRUE;),
#define ON_WM_HSCROLL() AFX_SCROLL_ENTRY(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL_ENTRY(WM_VSCROLL, OnVScroll)
// The handler gets no scroll bar parameter, since the object is the control that scrolled.
#define ON_WM_HSCROLL_REFLECT() \
    AFX_MSG_ENTRY(WM_HSCROLL + WM_REFLECT_BASE, AfxSig_msg, \
                  self_->HScroll(LOWORD(call_.wParam), static_cast<short>(HIWORD(call_.wParam))); return TRUE;),
#define ON_WM_VSCROLL_REFLECT() \
    AFX_MSG_ENTRY(WM_VSCROLL + WM_REFLECT_BASE, AfxSig_msg, \
                  self_->VScroll(LOWORD(call_.wParam), static_cast<short>(HIWORD(call_.wParam))); return TRUE;),
// WM_CTLCOLORxxx all come to WM_CTLCOLOR entries; nID carries the CTLCOLOR_ type.
#define ON_WM_CTLCOLOR() \
    AFX_MSG_ENTRY(WM_CTLCOLOR, AfxSig_msg, \
                  AFX_SET_RESULT(self_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(call_.wParam)), \
                                                   AFX_WND_OF(call_.lParam), call_.nID)); \
                  return TRUE;),
// A null brush means the control declines: the adapter returns FALSE before touching the result,
// so the message counts as not handled. Any other brush becomes the message result.
#define ON_WM_CTLCOLOR_REFLECT() \
    AFX_MSG_ENTRY(WM_CTLCOLOR + WM_REFLECT_BASE, AfxSig_msg, \
                  HBRUSH b_ = self_->CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(call_.wParam)), call_.nID); \
                  if (!b_) return FALSE; AFX_SET_RESULT(reinterpret_cast<LRESULT>(b_)); return TRUE;),
// The point is in screen coordinates. When the menu is asked for from the keyboard lParam is -1,
// and the signed halves turn it into (-1, -1), which the handler must treat as having no mouse
// position.
#define ON_WM_CONTEXTMENU() \
    AFX_MSG_ENTRY(WM_CONTEXTMENU, AfxSig_msg, \
                  self_->OnContextMenu(AFX_WND_OF(call_.wParam), AFX_POINT_OF(call_.lParam)); return TRUE;),
#define ON_WM_GETMINMAXINFO() \
    AFX_MSG_ENTRY(WM_GETMINMAXINFO, AfxSig_msg, \
                  self_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(call_.lParam)); return TRUE;),
// Sent before the change, so the handler may alter the WINDOWPOS to adjust or veto it; in
// ON_WM_WINDOWPOSCHANGED the change has already happened.
#define ON_WM_WINDOWPOSCHANGING() \
    AFX_MSG_ENTRY(WM_WINDOWPOSCHANGING, AfxSig_msg, \
                  self_->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(call_.lParam)); return TRUE;),
#define ON_WM_WINDOWPOSCHANGED() \
    AFX_MSG_ENTRY(WM_WINDOWPOSCHANGED, AfxSig_msg, \
                  self_->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(call_.lParam)); return TRUE;),
// wParam is a negative index, GWL_STYLE (-16) or GWL_EXSTYLE (-20); the cast to int restores the
// sign for comparison.
#define ON_WM_STYLECHANGED() \
    AFX_MSG_ENTRY(WM_STYLECHANGED, AfxSig_msg, \
                  self_->OnStyleChanged(static_cast<int>(call_.wParam), reinterpret_cast<LPSTYLESTRUCT>(call_.lParam)); \
                  return TRUE;),
// Windows uses the low four bits of the command internally, and they are passed through unmasked,
// so a handler has to compare nID & 0xFFF0 with the SC_ values.
#define ON_WM_SYSCOMMAND() \
    AFX_MSG_ENTRY(WM_SYSCOMMAND, AfxSig_msg, \
                  self_->OnSysCommand(static_cast<UINT>(call_.wParam), call_.lParam); return TRUE;),
#define ON_WM_INITMENU() \
    AFX_MSG_ENTRY(WM_INITMENU, AfxSig_msg, \
                  self_->OnInitMenu(CMenu::FromHandle(reinterpret_cast<HMENU>(call_.wParam))); return TRUE;),
#define ON_WM_INITMENUPOPUP() \
    AFX_MSG_ENTRY(WM_INITMENUPOPUP, AfxSig_msg, \
                  self_->OnInitMenuPopup(CMenu::FromHandle(reinterpret_cast<HMENU>(call_.wParam)), \
                                         LOWORD(call_.lParam), static_cast<BOOL>(HIWORD(call_.lParam))); \
                  return TRUE;),
// The menu is passed as a raw HMENU, unlike in the other menu entries. When a menu closes, the
// flags are 0xFFFF and the handle is null.
#define ON_WM_MENUSELECT() \
    AFX_MSG_ENTRY(WM_MENUSELECT, AfxSig_msg, \
                  self_->OnMenuSelect(LOWORD(call_.wParam), HIWORD(call_.wParam), \
                                      reinterpret_cast<HMENU>(call_.lParam)); \
                  return TRUE;),
#define ON_WM_MENUCHAR() \
    AFX_MSG_ENTRY(WM_MENUCHAR, AfxSig_msg, \
                  AFX_SET_RESULT(self_->OnMenuChar(LOWORD(call_.wParam), HIWORD(call_.wParam), \
                                                   CMenu::FromHandle(reinterpret_cast<HMENU>(call_.lParam)))); \
                  return TRUE;),
#define ON_WM_ENTERMENULOOP() \
    AFX_MSG_ENTRY(WM_ENTERMENULOOP, AfxSig_msg, self_->OnEnterMenuLoop(static_cast<BOOL>(call_.wParam)); return TRUE;),
#define ON_WM_EXITMENULOOP() \
    AFX_MSG_ENTRY(WM_EXITMENULOOP, AfxSig_msg, self_->OnExitMenuLoop(static_cast<BOOL>(call_.wParam)); return TRUE;),
#define ON_WM_ENTERIDLE() \
    AFX_MSG_ENTRY(WM_ENTERIDLE, AfxSig_msg, \
                  self_->OnEnterIdle(static_cast<UINT>(call_.wParam), AFX_WND_OF(call_.lParam)); return TRUE;),
// The handler receives the raw drop handle and is responsible for releasing it with DragFinish.
#define ON_WM_DROPFILES() \
    AFX_MSG_ENTRY(WM_DROPFILES, AfxSig_msg, self_->OnDropFiles(reinterpret_cast<HDROP>(call_.wParam)); return TRUE;),
#define ON_WM_SYSCOLORCHANGE() AFX_MSG_ENTRY(WM_SYSCOLORCHANGE, AfxSig_msg, self_->OnSysColorChange(); return TRUE;),
// lParam may be null, so the handler must test the section name before reading it.
#define ON_WM_SETTINGCHANGE() \
    AFX_MSG_ENTRY(WM_SETTINGCHANGE, AfxSig_msg, \
                  self_->OnSettingChange(static_cast<UINT>(call_.wParam), reinterpret_cast<LPCTSTR>(call_.lParam)); \
                  return TRUE;),
#define ON_WM_FONTCHANGE() AFX_MSG_ENTRY(WM_FONTCHANGE, AfxSig_msg, self_->OnFontChange(); return TRUE;),
#define ON_WM_TIMECHANGE() AFX_MSG_ENTRY(WM_TIMECHANGE, AfxSig_msg, self_->OnTimeChange(); return TRUE;),
#define ON_WM_CANCELMODE() AFX_MSG_ENTRY(WM_CANCELMODE, AfxSig_msg, self_->OnCancelMode(); return TRUE;),
// Answering FALSE objects to ending the session; ON_WM_ENDSESSION later tells whether it really
// ends.
#define ON_WM_QUERYENDSESSION() \
    AFX_MSG_ENTRY(WM_QUERYENDSESSION, AfxSig_msg, AFX_SET_RESULT(self_->OnQueryEndSession()); return TRUE;),
#define ON_WM_ENDSESSION() \
    AFX_MSG_ENTRY(WM_ENDSESSION, AfxSig_msg, self_->OnEndSession(static_cast<BOOL>(call_.wParam)); return TRUE;),
// The data belongs to the sender and is valid only during the call, so a handler that needs it
// later must copy it.
#define ON_WM_COPYDATA() \
    AFX_MSG_ENTRY(WM_COPYDATA, AfxSig_msg, \
                  AFX_SET_RESULT(self_->OnCopyData(AFX_WND_OF(call_.wParam), \
                                                   reinterpret_cast<COPYDATASTRUCT*>(call_.lParam))); \
                  return TRUE;),
#define ON_WM_HELPINFO() \
    AFX_MSG_ENTRY(WM_HELP, AfxSig_msg, AFX_SET_RESULT(self_->OnHelpInfo(reinterpret_cast<HELPINFO*>(call_.lParam))); \
                  return TRUE;),
// lParam is passed on undivided because its meaning depends on the event in wParam's low word: a
// child handle for creation and destruction, coordinates for a click.
#define ON_WM_PARENTNOTIFY() \
    AFX_MSG_ENTRY(WM_PARENTNOTIFY, AfxSig_msg, \
                  self_->OnParentNotify(static_cast<UINT>(call_.wParam), call_.lParam); return TRUE;),
// The handler returns an icon or cursor handle, which ToResult turns into the message result.
#define ON_WM_QUERYDRAGICON() \
    AFX_MSG_ENTRY(WM_QUERYDRAGICON, AfxSig_msg, AFX_SET_RESULT(self_->OnQueryDragIcon()); return TRUE;),
