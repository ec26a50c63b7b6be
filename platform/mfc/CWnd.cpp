/*
 * Joins C++ window objects to window handles and carries window messages to them. State() keeps,
 * per thread, the permanent map, the temporary wrappers, the message in progress and the creation
 * hook. CreateEx, through CbtFilterHook, and SubclassWindow attach an object and put WndProc on
 * the window, saving the previous procedure. A message then passes through CallWndProc, WindowProc
 * and OnWndMsg to a handler, or else to the saved procedure, and controls may get their
 * notifications reflected first. WM_NCDESTROY ends the attachment. Modal loops, bar layout,
 * searches among related windows, text and scroll helpers and tool tips build on this.
 */
#include "platform/mfc/CWnd.h"

#include "platform/base/module.h"
#include "platform/mfc/AfxState.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CScrollBar.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/COleDropTarget.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWinThread.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/commctrl/tooltips.h"

#include <cstdlib>
#include <mutex>
#include <set>
#include <string>

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const TCHAR _afxWnd[] = u"AfxWnd";
const TCHAR _afxWndFrameOrView[] = u"AfxFrameOrView";
const TCHAR _afxWndMDIFrame[] = u"AfxMDIFrame";

namespace vesk::afx {

ThreadState::ThreadState() = default;
ThreadState::~ThreadState()
{
    // A wrapper does not own its window. Clearing the handle first makes the destructor of CWnd
    // skip its lookup in this state, which is itself being destroyed.
    for (auto& [h, w] : temporaryWnd) w->m_hWnd = nullptr;
}

// Being thread-local, the maps need no lock, but a window's object is found only on the thread
// that attached it. On another thread FromHandle makes a separate temporary wrapper for the same
// handle.
ThreadState& State()
{
    thread_local ThreadState state;
    return state;
}

LRESULT CallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    ThreadState& st = State();
    // Handlers send messages that come back through here, so the outer record is saved and put
    // back at the end. Without that, Default and ReflectLastMsg would act on the inner message
    // once the nested call had returned. Only the four fields set below change; time and point
    // stay as they were.
    const MSG saved = st.lastSentMsg;
    st.lastSentMsg.hwnd = hWnd;
    st.lastSentMsg.message = nMsg;
    st.lastSentMsg.wParam = wParam;
    st.lastSentMsg.lParam = lParam;
    LRESULT result = 0;
    try {
        result = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        // A handler's failure must not unwind through the window layer: the
        // message fails (creation is refused) and the program goes on.
        e->Delete();
        // WM_CREATE refuses with -1, while WM_NCCREATE refuses with the 0 that other messages get.
        result = (nMsg == WM_CREATE) ? -1 : 0;
    }
    if (nMsg == WM_NCDESTROY) {
        // A handler that did not call the base still ends the attachment.
        auto& perm = st.permanentWnd;
        auto it = perm.find(hWnd);
        // The object may already have been deleted in PostNcDestroy, so pWnd is only compared as
        // an address until the map shows that it is still attached.
        if (it != perm.end() && it->second == pWnd) {
            pWnd->Detach();
            pWnd->PostNcDestroy();
        }
    }
    st.lastSentMsg = saved;
    return result;
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    // The answer 1 marks a window as using this procedure, and it is given even when no object is
    // attached.
    if (nMsg == WM_QUERYAFXWNDPROC) return 1;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    // Reached when the object has been detached, or belongs to another thread, while the window
    // still uses this procedure.
    if (!pWnd) return ::DefWindowProc(hWnd, nMsg, wParam, lParam);
    return CallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

namespace {

std::mutex g_classLock;
// The names stay in a node-based set because window classes and callers keep pointers to their
// characters. Later insertions do not move them. Access needs g_classLock.
std::set<std::u16string>& RegisteredNames()
{
    static std::set<std::u16string> names;
    return names;
}

// Registers a framework class once per process; the name stays valid.
LPCTSTR RegisterOnce(const std::u16string& name, UINT style, HCURSOR cursor, HBRUSH brush, HICON icon)
{
    std::lock_guard<std::mutex> lock(g_classLock);
    auto [it, inserted] = RegisteredNames().insert(name);
    if (inserted) {
        WNDCLASS wc{};
        wc.style = style;
        // The class itself gets the plain default procedure. WndProc is put on each window as it
        // is created, and the default one is then what gets saved as the previous procedure.
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = cursor;
        wc.hbrBackground = brush;
        wc.hIcon = icon;
        wc.lpszClassName = it->c_str();
        WNDCLASS existing{};
        // A class that already exists under this name is accepted as it is. If registration fails
        // the name is taken out again, so that a later call retries instead of returning a name
        // without a class.
        if (!::GetClassInfo(wc.hInstance, wc.lpszClassName, &existing) && !::RegisterClass(&wc)) {
            RegisteredNames().erase(it);
            return nullptr;
        }
    }
    return it->c_str();
}

} // namespace

// Registers the three framework classes on first use and returns their stored names. Another name
// comes back unchanged, with the caller's own pointer, so its class must be registered elsewhere.
LPCTSTR DeferRegisterClass(LPCTSTR name)
{
    const std::u16string n(name);
    if (n == _afxWnd) return RegisterOnce(n, CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    // A system colour stands in for a brush as its index plus one, which keeps index 0 distinct
    // from a null brush.
    if (n == _afxWndFrameOrView)
        return RegisterOnce(n, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)), nullptr);
    if (n == _afxWndMDIFrame)
        return RegisterOnce(n, CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    return name;
}

} // namespace vesk::afx

using vesk::afx::State;

// The class name is built from the arguments, so equal arguments share one class and different
// ones cannot collide. With 64-bit pointers printed as 0x and 16 digits, the name takes at most 4
// + 8 + 3 * 19 = 69 characters, which fits the buffer.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    char buf[96];
    snprintf(buf, sizeof buf, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
             static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
    std::u16string name;
    for (const char* p = buf; *p; ++p) name.push_back(static_cast<char16_t>(*p));
    return vesk::afx::RegisterOnce(name, nClassStyle, hCursor, hbrBackground, hIcon);
}

// --- Attaching ---------------------------------------------------------------

CWnd::CWnd() = default;
// Stores the handle without entering it in the permanent map, so messages do not reach this
// object. FromHandle builds its temporary wrappers this way.
CWnd::CWnd(HWND hWnd) : m_hWnd(hWnd) {}

CWnd::~CWnd()
{
    if (m_hWnd && !m_bTemporary && FromHandlePermanent(m_hWnd) == this) {
        // The object is going before its window: give the window back its own
        // procedure so it is destroyed without reaching this half-gone object.
        HWND h = m_hWnd;
        if (m_pfnSuper) ::SetWindowLongPtr(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        // Detached before the window is destroyed, so lookups during destruction find no object.
        // If no procedure was saved, WndProc stays in place and passes the messages to the default
        // one.
        Detach();
        ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd) return nullptr;
    auto& perm = State().permanentWnd;
    auto it = perm.find(hWnd);
    return it == perm.end() ? nullptr : it->second;
}

// Yields an object for any handle but null. The permanent one wins; otherwise a wrapper is made
// and reused until DeleteTempMap, so the pointer must not be kept beyond the current message
// handling.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd) return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd)) return p;
    auto& temp = State().temporaryWnd;
    auto it = temp.find(hWnd);
    if (it != temp.end()) return it->second.get();
    auto w = std::make_unique<CWnd>(hWnd);
    w->m_bTemporary = true;
    // Taken before the move: the map owns the wrapper afterwards, but the object itself stays at
    // the same address.
    CWnd* p = w.get();
    temp.emplace(hWnd, std::move(w));
    return p;
}

void CWnd::DeleteTempMap()
{
    auto& temp = State().temporaryWnd;
    for (auto& [h, w] : temp) w->m_hWnd = nullptr;
    temp.clear();
}

// Keeps the pairing one to one: a null handle, an object that already has a window and a handle
// that already has an object on this thread are all refused without change.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd) return FALSE;
    auto& perm = State().permanentWnd;
    if (perm.count(hWndNew)) return FALSE;
    perm[hWndNew] = this;
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        auto& perm = State().permanentWnd;
        auto it = perm.find(h);
        // Erased only when the entry is this object, since a temporary wrapper can hold a handle
        // whose permanent entry belongs to another object.
        if (it != perm.end() && it->second == this) perm.erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Attached before the procedure is swapped, so the first message through WndProc already finds
    // its object. PreSubclassWindow runs in between, with m_hWnd valid and the old procedure still
    // active.
    if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
    PreSubclassWindow();
    const auto afxProc = reinterpret_cast<LONG_PTR>(&vesk::afx::WndProc);
    auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hWnd, GWLP_WNDPROC, afxProc));
    // A window that already uses WndProc must not have it saved as its previous procedure, because
    // DefWindowProc would then call back into WndProc without end.
    if (old != &vesk::afx::WndProc) *GetSuperWndProcAddr() = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND h = ::GetDlgItem(AfxHwndOf(pParent), static_cast<int>(nID));
    return h ? SubclassWindow(h) : FALSE;
}

// Gives the window back its earlier procedure, or the default one if none was saved, and returns
// the handle still alive. Clearing the saved pointer lets the object subclass another window
// later.
HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd) return nullptr;
    WNDPROC* super = GetSuperWndProcAddr();
    ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC,
                       reinterpret_cast<LONG_PTR>(*super ? *super : &::DefWindowProc));
    *super = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow() {}

// --- Creation ----------------------------------------------------------------

LRESULT CWnd::CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto& st = State();
    // This notice comes before WM_NCCREATE, so the object also receives the very first messages of
    // its window.
    if (code == HCBT_CREATEWND && st.pWndInit) {
        CWnd* pWnd = st.pWndInit;
        // Cleared before anything else runs, so a window created from within PreSubclassWindow or
        // a later handler is not taken for this one. AfxUnhookWindowCreate also reads the cleared
        // pointer as proof that the window came into being.
        st.pWndInit = nullptr;
        HWND hWnd = reinterpret_cast<HWND>(wParam);
        if (pWnd->Attach(hWnd)) {
            pWnd->PreSubclassWindow();
            const auto afxProc = reinterpret_cast<LONG_PTR>(&vesk::afx::WndProc);
            auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtr(hWnd, GWLP_WNDPROC, afxProc));
            if (old != &vesk::afx::WndProc) *pWnd->GetSuperWndProcAddr() = old;
        }
    }
    return ::CallNextHookEx(st.hHookCbt, code, wParam, lParam);
}

// Pairs with AfxUnhookWindowCreate on the same thread around one creation. A child created inside
// the parent's WM_CREATE reuses the hook and removes it when done; the parent was attached before
// that, so it loses nothing.
void AfxHookWindowCreate(CWnd* pWnd)
{
    auto& st = State();
    if (!st.hHookCbt) st.hHookCbt = ::SetWindowsHookEx(WH_CBT, &CWnd::CbtFilterHook, nullptr, ::GetCurrentThreadId());
    st.pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate()
{
    auto& st = State();
    if (st.hHookCbt) {
        ::UnhookWindowsHookEx(st.hHookCbt);
        st.hHookCbt = nullptr;
    }
    if (st.pWndInit) {
        st.pWndInit = nullptr;
        // The pointer was not consumed by the hook, so no message, not even WM_NCDESTROY, has
        // reached the object.
        return FALSE;  // the window was never created
    }
    return TRUE;
}

// Last chance for an override to change the creation values or to cancel with FALSE. Only a null
// class name is filled in here.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) cs.lpszClass = vesk::afx::DeferRegisterClass(_afxWnd);
    return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID, pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    // Turns edges into origin and size: (10, 20, 110, 70) becomes x 10, y 20, width 100, height
    // 50. The control id travels in the menu argument, where Windows expects it for a child
    // window.
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, AfxHwndOf(pParentWnd),
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    if (m_hWnd) {
        ::SetLastError(ERROR_INVALID_PARAMETER);  // one window per object
        return FALSE;
    }
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs)) {
        // A refusal also ends in PostNcDestroy, so an object that deletes itself there is freed.
        // After a failed creation the caller must not assume that such an object still exists.
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    // Every argument is read back from cs, because PreCreateWindow may have replaced it.
    HWND hWnd = ::CreateWindowEx(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y,
                                 cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // A window that was created and then refused WM_CREATE has already been through WM_NCDESTROY
    // and so PostNcDestroy. The call is made here only if that path never started, which prevents
    // a second one.
    if (!AfxUnhookWindowCreate()) PostNcDestroy();  // creation failed before the window existed
    // Answers from the local handle, since the object may be gone by now.
    return hWnd != nullptr;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    // Determined beforehand, because after the destruction neither the map nor this object can be
    // relied on to tell.
    const bool permanent = FromHandlePermanent(m_hWnd) == this;
    HWND h = m_hWnd;
    const BOOL ok = ::DestroyWindow(h);
    // A permanent object was detached (and may be deleted) by WM_NCDESTROY.
    if (!permanent) Detach();
    return ok;
}

// The last call an object gets for its window. An override may delete the object here, so the
// callers in this code touch none of its members afterwards.
void CWnd::PostNcDestroy() {}

void CWnd::OnFinalRelease()
{
    // Destroying an attached window reaches PostNcDestroy through WM_NCDESTROY, so it is called
    // directly only when there is no window.
    if (m_hWnd) DestroyWindow();
    else PostNcDestroy();
}

// Grows a client rectangle in place to the window rectangle that this window's styles need,
// without room for a menu. Adjust type 0 leaves out the sunken client edge.
void CWnd::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType)
{
    DWORD ex = GetExStyle();
    if (nAdjustType == 0) ex &= ~WS_EX_CLIENTEDGE;
    ::AdjustWindowRectEx(lpClientRect, GetStyle(), FALSE, ex);
}

// --- Messages ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_CTLCOLOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

const MSG* CWnd::GetCurrentMessage() { return &State().lastSentMsg; }

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult)) lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC* super = GetSuperWndProcAddr();
    // A subclassed control keeps its native behaviour through the saved procedure; it must be
    // called through CallWindowProc and not directly.
    if (*super) return ::CallWindowProc(*super, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Repeats the message with its original parameters from the thread's record, whatever the handler
// did to its own arguments. It makes sense only while a message is being handled.
LRESULT CWnd::Default()
{
    const MSG& m = State().lastSentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}

// Returns FALSE when nothing handled the message, and WindowProc then runs the default processing.
// Commands and notifications take their own routes, and the rest is looked up in the message map.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam)) return FALSE;
        if (pResult) *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (!hdr || !hdr->hwndFrom || !OnNotify(wParam, lParam, &lResult)) return FALSE;
        if (pResult) *pResult = lResult;
        return TRUE;
    }
    UINT lookup = message;
    UINT nCtlType = 0;
    // The seven colour messages share one map entry, and the control type is the distance from the
    // first: WM_CTLCOLORSTATIC, 0x0138 - 0x0132, gives 6.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        lookup = WM_CTLCOLOR;
        nCtlType = message - WM_CTLCOLORMSGBOX;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(lookup, 0, 0);
    // Reflection of owner-draw messages is a fallback: an entry in this window's own map takes
    // precedence over the control's object.
    if (!e) return ReflectOwnerDraw(message, wParam, lParam, pResult);
    AFX_CALL call{nCtlType, 0, nullptr, wParam, lParam, &lResult};
    // A handler can decline by returning FALSE, which sends the message on to default processing.
    if (!e->pfn(this, call)) return FALSE;
    if (pResult) *pResult = lResult;
    return TRUE;
}

namespace {

// The permanent menu object of the menu under hMenu that holds the item
// nID (a command id, or a submenu's handle); none when no such menu has one.
CMenu* FindOwnerDrawMenu(HMENU hMenu, UINT nID)
{
    if (!hMenu) return nullptr;
    const int count = ::GetMenuItemCount(hMenu);
    for (int i = 0; i < count; i++) {
        HMENU sub = ::GetSubMenu(hMenu, i);
        const UINT id = ::GetMenuItemID(hMenu, i);
        if ((sub && reinterpret_cast<UINT_PTR>(sub) == nID) || (!sub && id == nID)) {
            // A match in a menu without a permanent object does not stop the search; the remaining
            // items and submenus are still tried.
            if (CMenu* p = CMenu::FromHandlePermanent(hMenu)) return p;
        }
        if (sub) {
            if (CMenu* p = FindOwnerDrawMenu(sub, nID)) return p;
        }
    }
    return nullptr;
}

} // namespace

BOOL CWnd::ReflectOwnerDraw(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult)
{
    // An owner-drawn control draws, measures, compares and deletes its own
    // items when its object handles the reflected message.
    HWND hWndChild = nullptr;
    switch (message) {
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // For menus hwndItem holds the menu's handle and not a window, so it must not go on to the
        // control lookup below.
        if (dis && dis->CtlType == ODT_MENU) {
            // The item's menu object draws it, when the menu has one.
            CMenu* pMenu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem));
            if (!pMenu) return FALSE;
            pMenu->DrawItem(dis);
            if (pResult) *pResult = TRUE;
            return TRUE;
        }
        if (dis) hWndChild = dis->hwndItem;
        break;
    }
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (mis && mis->CtlType == ODT_MENU) {
            // The menu object of the submenu that holds the item measures it.
            CMenu* pMenu = FindOwnerDrawMenu(::GetMenu(m_hWnd), mis->itemID);
            if (!pMenu) return FALSE;
            pMenu->MeasureItem(mis);
            if (pResult) *pResult = TRUE;
            return TRUE;
        }
        // This message carries only the control's id, so the window has to be looked up in the
        // parent.
        if (mis) hWndChild = ::GetDlgItem(m_hWnd, static_cast<int>(mis->CtlID));
        break;
    }
    case WM_DELETEITEM: {
        auto* del = reinterpret_cast<DELETEITEMSTRUCT*>(lParam);
        if (del) hWndChild = del->hwndItem;
        break;
    }
    case WM_COMPAREITEM: {
        auto* cmp = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
        if (cmp) hWndChild = cmp->hwndItem;
        break;
    }
    default: return FALSE;
    }
    if (!hWndChild) return FALSE;
    LRESULT lResult = 0;
    // The reflected message comes from the thread's record and not from the parameters here, so
    // this works only beneath CallWndProc.
    if (!ReflectLastMsg(hWndChild, &lResult)) return FALSE;
    if (pResult) *pResult = lResult;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT nID = LOWORD(wParam);
    HWND hWndCtrl = reinterpret_cast<HWND>(lParam);
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        if (nID == 0) return FALSE;
        // A menu item or accelerator whose command got disabled since the
        // menu was shown must not run.
        CTestCmdUI state;
        // Asks the update handlers about the command without any menu item behind it; state only
        // collects the answer.
        state.m_nID = nID;
        OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // TRUE reports the disabled command as handled, so it is not passed to default processing
        // either.
        if (!state.m_bEnabled) return TRUE;
        // The high word is 0 for a menu and 1 for an accelerator; both become the same command
        // code.
        nCode = CN_COMMAND;
    } else {
        if (ReflectLastMsg(hWndCtrl)) return TRUE;  // the control handled its own notification
        // Tested after the reflection, so a control with id 0 can still handle its own
        // notification even though the parent has no id to route by.
        if (nID == 0) return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (ReflectLastMsg(hdr->hwndFrom, pResult)) return TRUE;
    AFX_NOTIFY notify{pResult, hdr};
    // The low 16 bits of the code and WM_NOTIFY are packed into one number for the map lookup.
    // NM_CLICK, which is -2, gives 0xFFFE in the low word and 0x004E in the high one: 0x004EFFFE.
    return OnCmdMsg(static_cast<UINT>(hdr->idFrom), static_cast<int>(MAKELONG(static_cast<WORD>(hdr->code), WM_NOTIFY)),
                    &notify, nullptr);
}

// Only a child with a permanent object on this thread can take its notification back; for other
// windows FALSE leaves the message with the parent.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    return pWnd ? pWnd->SendChildNotifyLastMsg(pResult) : FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
    const MSG m = State().lastSentMsg;
    return OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

// The place for a control class to intercept its reflected messages before the map is consulted.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs on the control's object and looks in the control's map under numbers shifted by
// WM_REFLECT_BASE, so a reflected message cannot be confused with one sent to the control itself.
// FALSE returns it to the parent.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT local = 0;
    if (!pResult) pResult = &local;
    switch (message) {
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_COMPAREITEM:
        // The qualified call skips overrides of OnWndMsg, which would otherwise receive the
        // shifted number as an ordinary message.
        return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    case WM_COMMAND:
        // Id 0 is used because the control is handling its own event. The qualified call keeps an
        // override of OnCmdMsg from routing the reflected notification elsewhere.
        if (CCmdTarget::OnCmdMsg(0, static_cast<int>(MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND)), nullptr,
                                 nullptr)) {
            *pResult = 1;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        AFX_NOTIFY notify{pResult, hdr};
        return CCmdTarget::OnCmdMsg(
            0, static_cast<int>(MAKELONG(static_cast<WORD>(hdr->code), WM_REFLECT_BASE + WM_NOTIFY)), &notify, nullptr);
    }
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
            const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
            if (!e) return FALSE;
            AFX_CALL call{message - WM_CTLCOLORMSGBOX, 0, nullptr, wParam, lParam, pResult};
            return e->pfn(this, call);
        }
        return FALSE;
    }
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
    // Tool tips only watch the message; the FALSE below lets it continue on its way.
    if ((m_nFlags & WF_TOOLTIPS) && pMsg) FilterToolTipMessage(pMsg);
    return FALSE;
}

// Offers the message to its own window first and then to each parent that has a permanent object.
// The stop window still gets its turn before the walk ends, and a null stop lets it run to the
// top.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h)) {
        CWnd* pWnd = FromHandlePermanent(h);
        if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
        if (h == hWndStop) break;
    }
    return FALSE;
}

namespace {
void SendToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        // With bOnlyPerm the object is called directly, past any procedure installed over the
        // framework's. Otherwise the message is sent to all children, with or without an object.
        if (bOnlyPerm) {
            if (CWnd* pWnd = CWnd::FromHandlePermanent(child))
                vesk::afx::CallWndProc(pWnd, child, message, wParam, lParam);
        } else {
            ::SendMessage(child, message, wParam, lParam);
        }
        // The handler may have destroyed the child, so it is checked before its own children are
        // visited.
        if (bDeep && ::IsWindow(child) && ::GetTopWindow(child))
            SendToDescendants(child, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}
} // namespace

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
    SendToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) != 0; }

int CWnd::RunModalLoop(DWORD dwFlags)
{
    if (!m_hWnd) return -1;
    // WF_CONTINUEMODAL has to be set before the call. If EndModalLoop has already cleared it, for
    // instance while the dialog was being set up, the stored result is returned without looping.
    if (!(m_nFlags & WF_CONTINUEMODAL)) return m_nModalResult;
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    // The window is shown at the first idle moment, once the messages queued during its setup are
    // done, and only if it is not visible yet.
    BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    m_nFlags |= WF_MODALLOOP;
    CWinThread* pThread = AfxGetThread();
    MSG msg;
    for (;;) {
        // Idle time: show the dialog, tell the owner, let idle handlers run.
        while (bIdle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (bShowIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            // The parent hears of idle time once per idle period, at count 0. A message that
            // restarts idle time resets the count.
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
                ::SendMessage(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(m_hWnd));
            // The window decides by its answer to WM_KICKIDLE: nonzero asks for another pass with
            // a higher count, 0 ends the idle phase.
            if ((dwFlags & MLF_NOKICKIDLE) || !SendMessage(WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++)) bIdle = FALSE;
            // The messages sent above may have ended the dialog, so the flag is checked again
            // before the loop can block.
            if (!ContinueModal()) goto done;
        }
        do {
            if (!ContinueModal()) goto done;
            BOOL pumped;
            if (pThread) {
                pumped = pThread->PumpMessage();
                // Copied at once, so that the quit code and the idle test below see the fetched
                // message and the peek writes only to the local copy.
                msg = pThread->m_msgCur;
            } else {
                pumped = ::GetMessage(&msg, nullptr, 0, 0) > 0;
                if (pumped && !CWnd::WalkPreTranslateTree(m_hWnd, &msg)) {
                    ::TranslateMessage(&msg);
                    ::DispatchMessage(&msg);
                }
            }
            if (!pumped) {
                // WM_QUIT ends the dialog and goes on to the outer loop.
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                m_nModalResult = -1;
                goto done;
            }
            if (!ContinueModal()) goto done;
            if (pThread ? pThread->IsIdleMessage(&msg) : TRUE) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
done:
    // Both flags are cleared on every way out, including WM_QUIT, so the next loop has to set
    // WF_CONTINUEMODAL anew.
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // The loop may be blocked waiting for a message. This empty one wakes it, and it then
        // finds the flag cleared.
        PostMessage(WM_NULL);
    }
}

void CWnd::OnNcDestroy()
{
    // A drop target registered for the window goes with it.
    AfxRevokeDropTargetOf(m_hWnd);
    // The main window going ends its thread's message loop.
    if (CWinThread* pThread = AfxGetThread()) {
        // The pointer is cleared together with the quit request, so idle work in the remaining
        // loop does not use the dying window.
        if (pThread->m_pMainWnd == this) {
            ::PostQuitMessage(0);
            pThread->m_pMainWnd = nullptr;
        }
    }
    const auto procNow = ::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC);
    Default();
    // The native procedure may have changed the window's procedure during Default. The saved one
    // is put back only if nothing changed, so that such a change is not overwritten.
    if (::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC) == procNow && *GetSuperWndProcAddr())
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(*GetSuperWndProcAddr()));
    // Detached first, because PostNcDestroy may delete this object.
    Detach();
    PostNcDestroy();
}

BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return static_cast<BOOL>(Default()); }

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // A scroll bar control's object gets the first chance. The window's own bars come with a null
    // pointer and go straight to default processing.
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (pScrollBar && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd)) return;
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT lResult = 0;
    // If the control's object handled the reflected message, its result is the background brush;
    // otherwise default processing supplies one.
    if (pWnd && ReflectLastMsg(pWnd->m_hWnd, &lResult)) return reinterpret_cast<HBRUSH>(lResult);
    return reinterpret_cast<HBRUSH>(Default());
}

// --- Layout ------------------------------------------------------------------

void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect)
{
    HWND parent = ::GetParent(hWnd);
    CRect old;
    ::GetWindowRect(hWnd, &old);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<LPPOINT>(&old), 2);
    // Both rectangles are in the parent's client coordinates by now, which makes the comparison
    // valid.
    if (old == *lpRect) return;  // unchanged: no move, no repaint
    const int cx = lpRect->right - lpRect->left;
    const int cy = lpRect->bottom - lpRect->top;
    // DeferWindowPos may return a different handle, so the result replaces the stored one and the
    // next window continues with it.
    if (lpLayout && lpLayout->hDWP)
        lpLayout->hDWP = ::DeferWindowPos(lpLayout->hDWP, hWnd, nullptr, lpRect->left, lpRect->top, cx, cy,
                                          SWP_NOACTIVATE | SWP_NOZORDER);
    else
        ::SetWindowPos(hWnd, nullptr, lpRect->left, lpRect->top, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
}

void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlags, LPRECT lpRectParam,
                          LPCRECT lpRectClient, BOOL bStretch)
{
    AFX_SIZEPARENTPARAMS layout{};
    layout.bStretch = bStretch;
    if (lpRectClient) layout.rect = *lpRectClient;
    else ::GetClientRect(m_hWnd, &layout.rect);
    // The no-leftover bit can accompany any mode, so it is masked off before the modes are
    // compared.
    const UINT mode = nFlags & ~reposNoPosLeftOver;
    // A query moves nothing, so it leaves hDWP null. The 8 is only an initial estimate; the system
    // enlarges the batch as needed.
    layout.hDWP = (mode != reposQuery) ? ::BeginDeferWindowPos(8) : nullptr;
    HWND hWndLeftOver = nullptr;
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(child));
        // The bars are asked in z-order and share one layout structure, so the order of the
        // windows affects who gets space first. What is left in layout.rect belongs to the
        // leftover window, which is therefore not asked.
        if (id == nIDLeftOver) hWndLeftOver = child;
        else if (id >= nIDFirst && id <= nIDLast && FromHandlePermanent(child))
            ::SendMessage(child, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    if (mode == reposQuery) {
        if (lpRectParam) {
            // When stretching, the caller gets the remaining rectangle, otherwise the total size
            // with its origin at 0, 0.
            if (bStretch) *lpRectParam = layout.rect;
            else {
                lpRectParam->left = lpRectParam->top = 0;
                lpRectParam->right = layout.sizeTotal.cx;
                lpRectParam->bottom = layout.sizeTotal.cy;
            }
        }
        return;
    }
    // Here the parameter holds four margins and not a rectangle: margins of 2 turn (0, 0, 200,
    // 100) into (2, 2, 198, 98).
    if (mode == reposExtra && lpRectParam) {
        layout.rect.left += lpRectParam->left;
        layout.rect.top += lpRectParam->top;
        layout.rect.right -= lpRectParam->right;
        layout.rect.bottom -= lpRectParam->bottom;
    }
    if (nIDLeftOver != 0 && hWndLeftOver && !(nFlags & reposNoPosLeftOver)) {
        CWnd* pLeftOver = FromHandle(hWndLeftOver);
        // The rectangle so far is meant for the client area, so it is grown by the window's
        // borders before the move.
        pLeftOver->CalcWindowRect(&layout.rect);
        AfxRepositionWindow(&layout, hWndLeftOver, &layout.rect);
    }
    // The collected moves take effect together here, which avoids showing intermediate positions.
    if (layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    const DWORD style = GetStyle();
    HWND center = pAlternateOwner ? pAlternateOwner->m_hWnd
                                  : ((style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    CRect area;
    if (style & WS_CHILD) {
        ::GetClientRect(::GetParent(m_hWnd), &area);
        // A different centre window is converted into the parent's client coordinates, since those
        // are what SetWindowPos takes for a child.
        if (center && center != ::GetParent(m_hWnd)) {
            CRect r;
            ::GetWindowRect(center, &r);
            ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&r), 2);
            area = r;
        }
    } else {
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
        // A hidden or minimized owner has no useful position, so the work area is used in its
        // place.
        if (center && ::IsWindowVisible(center) && !::IsIconic(center)) ::GetWindowRect(center, &area);
    }
    CRect me;
    ::GetWindowRect(m_hWnd, &me);
    // An area from 0 to 1000 and a width of 300 give 500 - 150 = 350.
    int x = (area.left + area.right) / 2 - me.Width() / 2;
    int y = (area.top + area.bottom) / 2 - me.Height() / 2;
    if (!(style & WS_CHILD)) {
        // Keep a top-level window on the work area.
        CRect work;
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        // The right edge is corrected before the left, so a window wider than the work area keeps
        // its left side visible: with 0 to 800 and width 1000, x becomes -200 and then 0. The
        // vertical pair works the same way.
        if (x + me.Width() > work.right) x = work.right - me.Width();
        if (x < work.left) x = work.left;
        if (y + me.Height() > work.bottom) y = work.bottom - me.Height();
        if (y < work.top) y = work.top;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

CWnd* CWnd::GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm)
{
    // A direct child first, then the children's descendants. A child with
    // the same id as its parent (a splitter's first pane) comes first.
    if (HWND direct = ::GetDlgItem(hWnd, nID)) {
        if (::GetTopWindow(direct))
            if (CWnd* inner = GetDescendantWindow(direct, nID, bOnlyPerm)) return inner;
        // Without bOnlyPerm a bare control is returned in a temporary wrapper. With it, a match
        // that has no object lets the search go on below.
        if (!bOnlyPerm) return FromHandle(direct);
        if (CWnd* p = FromHandlePermanent(direct)) return p;
    }
    for (HWND child = ::GetTopWindow(hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (CWnd* p = GetDescendantWindow(child, nID, bOnlyPerm)) return p;
    }
    return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const { return GetDescendantWindow(m_hWnd, nID, bOnlyPerm); }

BOOL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const DWORD style = static_cast<DWORD>(::GetWindowLong(hWnd, GWL_STYLE));
    // Removal comes before adding, so a bit named in both ends up set.
    const DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle) return FALSE;
    ::SetWindowLong(hWnd, GWL_STYLE, static_cast<LONG>(newStyle));
    // Windows caches frame data, so a border change shows only after a SetWindowPos with
    // SWP_FRAMECHANGED, which the caller passes in nFlags. Zero changes the style bits alone.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    const DWORD style = static_cast<DWORD>(::GetWindowLong(hWnd, GWL_EXSTYLE));
    const DWORD newStyle = (style & ~dwRemove) | dwAdd;
    if (style == newStyle) return FALSE;
    ::SetWindowLong(hWnd, GWL_EXSTYLE, static_cast<LONG>(newStyle));
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

CFrameWnd* CWnd::GetParentFrame() const
{
    if (!m_hWnd) return nullptr;
    // Starts at the parent, so a frame does not find itself. The chain ends in null when no frame
    // is above.
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (p->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(p);
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    if (!m_hWnd) return nullptr;
    // Unlike GetParentFrame this may return the window itself, when it is a frame with no other
    // above it.
    CFrameWnd* frame = IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(const_cast<CWnd*>(this))
                                                           : GetParentFrame();
    while (frame) {
        CFrameWnd* up = frame->GetParentFrame();
        if (!up) break;
        frame = up;
    }
    return frame;
}

// Leaves the child windows upwards and returns the first window without WS_CHILD, which can be
// this one.
CWnd* CWnd::GetParentOwner() const
{
    if (!m_hWnd) return nullptr;
    HWND h = m_hWnd;
    while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_hWnd) return nullptr;
    HWND h = m_hWnd;
    for (;;) {
        // Follows the parent of a child and the owner of any other window, so a control in an
        // owned dialog leads past the dialog to its owner.
        HWND up = (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : ::GetWindow(h, GW_OWNER);
        if (!up) break;
        h = up;
    }
    return FromHandle(h);
}

// Follows owner links alone and does not climb from a child to its parent.
CWnd* CWnd::GetTopLevelOwner() const
{
    if (!m_hWnd) return nullptr;
    HWND h = m_hWnd;
    while (HWND owner = ::GetWindow(h, GW_OWNER)) h = owner;
    return FromHandle(h);
}

CWnd* CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    HWND h = pParent ? pParent->m_hWnd : nullptr;
    if (!h) {
        CWnd* main = AfxGetMainWnd();
        h = main ? main->m_hWnd : nullptr;
    }
    while (h && (::GetWindowLong(h, GWL_STYLE) & WS_CHILD)) h = ::GetParent(h);
    HWND top = h;
    if (pWndTop) *pWndTop = top;
    // Without a given parent, a new dialog should belong to the popup last in use and not to the
    // main window beneath it. pWndTop has already received the top-level window itself.
    if (h && !pParent) h = ::GetLastActivePopup(h);
    return FromHandle(h);
}

// --- Wrappers ------------------------------------------------------------------

void CWnd::GetWindowText(CString& s) const
{
    const int n = ::GetWindowTextLength(m_hWnd);
    // One extra place holds the terminator, which the reported length does not include. The buffer
    // is then cut to what was actually copied.
    std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
    const int got = ::GetWindowText(m_hWnd, buf.data(), n + 1);
    buf.resize(static_cast<size_t>(got > 0 ? got : 0));
    s = buf.c_str();
}

int CWnd::GetDlgItemText(int nID, CString& s) const
{
    HWND h = ::GetDlgItem(m_hWnd, nID);
    if (!h) {
        s.Empty();
        return 0;
    }
    FromHandle(h)->GetWindowText(s);
    return s.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT value, BOOL bSigned)
{
    CString s;
    // The same bits print differently: 4294967295 appears as -1 when signed.
    if (bSigned) s.Format(u"%d", static_cast<int>(value));
    else s.Format(u"%u", value);
    SetDlgItemText(nID, s);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* pTrans, BOOL bSigned) const
{
    CString s;
    GetDlgItemText(nID, s);
    s.Trim();
    // Set to FALSE first and to TRUE only on success, so a caller can tell a failed conversion
    // from a real 0.
    if (pTrans) *pTrans = FALSE;
    if (s.IsEmpty()) return 0;
    std::u16string t(static_cast<LPCTSTR>(s));
    size_t i = 0;
    bool neg = false;
    if (bSigned && (t[0] == u'-' || t[0] == u'+')) {
        neg = t[0] == u'-';
        i = 1;
    }
    unsigned long long v = 0;
    // A sign without digits is not a number.
    if (i >= t.size()) return 0;
    for (; i < t.size(); ++i) {
        if (t[i] < u'0' || t[i] > u'9') return 0;
        v = v * 10 + static_cast<unsigned>(t[i] - u'0');
        // Checked after each digit, so v never comes near the limit of its 64-bit type however
        // long the text is.
        if (v > 0xFFFFFFFFull) return 0;  // out of range: not translated
    }
    // The negative range reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (bSigned && v > (neg ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
    if (pTrans) *pTrans = TRUE;
    return neg ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    // The window does not take ownership, so the caller must keep the font alive as long as the
    // window uses it. Null selects the system font.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const { return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT))); }

// A context from GetDC or GetWindowDC has to go back through ReleaseDC; the wrapper around it does
// not do that.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }
CDC* CWnd::BeginPaint(LPPAINTSTRUCT ps) { return CDC::FromHandle(::BeginPaint(m_hWnd, ps)); }

CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

namespace {

// The window and bar code the scroll functions address: a stand-in
// control with SB_CTL, else the window's own bar.
HWND ScrollTarget(const CWnd* wnd, int& bar)
{
    if (bar == SB_HORZ || bar == SB_VERT) {
        if (CWnd* ctrl = wnd->GetScrollBarCtrl(bar); ctrl && ctrl->m_hWnd) {
            // bar is the caller's variable: it changes together with the returned window, so both
            // must be used as a pair.
            bar = SB_CTL;
            return ctrl->m_hWnd;
        }
    }
    return wnd->m_hWnd;
}

} // namespace

int CWnd::SetScrollPos(int bar, int pos, BOOL bRedraw)
{
    HWND h = ScrollTarget(this, bar);
    return ::SetScrollPos(h, bar, pos, bRedraw);
}

int CWnd::GetScrollPos(int bar) const
{
    HWND h = ScrollTarget(this, bar);
    return ::GetScrollPos(h, bar);
}

void CWnd::SetScrollRange(int bar, int lo, int hi, BOOL bRedraw)
{
    HWND h = ScrollTarget(this, bar);
    ::SetScrollRange(h, bar, lo, hi, bRedraw);
}

void CWnd::GetScrollRange(int bar, LPINT lo, LPINT hi) const
{
    HWND h = ScrollTarget(this, bar);
    ::GetScrollRange(h, bar, lo, hi);
}

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO si, BOOL bRedraw)
{
    si->cbSize = sizeof(SCROLLINFO);
    HWND h = ScrollTarget(this, bar);
    ::SetScrollInfo(h, bar, si, bRedraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO si, UINT nMask) const
{
    si->cbSize = sizeof(SCROLLINFO);
    // The mask argument replaces whatever the caller had put in the structure.
    si->fMask = nMask;
    HWND h = ScrollTarget(this, bar);
    return ::GetScrollInfo(h, bar, si);
}

int CWnd::GetScrollLimit(int bar) const
{
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (!GetScrollInfo(bar, &si, SIF_RANGE | SIF_PAGE)) return 0;
    // The last reachable position leaves a full page visible: a maximum of 99 with a page of 10
    // gives 99 - 9 = 90. Without a page it is the maximum itself.
    const int page = si.nPage > 0 ? static_cast<int>(si.nPage) - 1 : 0;
    return si.nMax - page;
}

void CWnd::CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck)
{
    for (int id = nIDFirst; id <= nIDLast; ++id) CheckDlgButton(id, id == nIDCheck ? 1 : 0);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    if (!lpszCaption) lpszCaption = AfxGetApp() ? AfxGetApp()->m_pszAppName : u"";
    return AfxCallMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

// --- Tool tips from hit tests ------------------------------------------------------------

namespace {

// The thread's tooltip window and the one tool it holds: the window whose
// hit test made it, its tool window and id, and the hit.
struct ToolTipThreadState {
    HWND tip = nullptr;
    HWND owner = nullptr;
    HWND toolWnd = nullptr;
    UINT_PTR toolId = 0;
    // -1 means that no tool is registered; the other tool fields count only while this is
    // different.
    INT_PTR hit = -1;
};
thread_local ToolTipThreadState t_toolTips;

bool IsToolTipMouseMessage(UINT message)
{
    return message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE ||
           (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK);
}

HWND EnsureToolTipWindow(const CWnd* pWnd)
{
    ToolTipThreadState& t = t_toolTips;
    // The tip window disappears with its owner, so the stored handle can be stale. The whole
    // record is then reset, as its tool vanished with the window.
    if (t.tip && ::IsWindow(t.tip)) return t.tip;
    t = ToolTipThreadState{};
    ::InitCommonControls();
    // Owned by the window's top-level window, so that it goes with it.
    CWnd* top = pWnd->GetTopLevelParent();
    HWND owner = top && top->m_hWnd ? top->m_hWnd : pWnd->m_hWnd;
    t.tip = ::CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                             0, 0, owner, nullptr, nullptr, nullptr);
    return t.tip;
}

void RemoveCurrentTool()
{
    ToolTipThreadState& t = t_toolTips;
    if (t.hit != -1 && t.tip && ::IsWindow(t.tip)) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        // The control identifies a tool by this window and id together, so both must match what
        // was added.
        ti.hwnd = t.toolWnd;
        ti.uId = t.toolId;
        ::SendMessage(t.tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
    t.owner = t.toolWnd = nullptr;
    t.toolId = 0;
    t.hit = -1;
}

} // namespace

BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    if (!bEnable) {
        m_nFlags &= ~WF_TOOLTIPS;
        if (t_toolTips.owner == m_hWnd) RemoveCurrentTool();
        return TRUE;
    }
    // Without a window yet, only the flag is set; FilterToolTipMessage creates the tip window when
    // the first mouse message needs it.
    if (m_hWnd && !EnsureToolTipWindow(this)) return FALSE;
    m_nFlags |= WF_TOOLTIPS;
    return TRUE;
}

HWND CWnd::GetToolTipWindow()
{
    return t_toolTips.tip && ::IsWindow(t_toolTips.tip) ? t_toolTips.tip : nullptr;
}

INT_PTR CWnd::OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const
{
    HWND child = ::ChildWindowFromPoint(m_hWnd, point);
    // ChildWindowFromPoint returns the window itself where no child lies, and it also finds hidden
    // children, so both cases are excluded.
    if (!child || child == m_hWnd || !(::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE)) return -1;
    const int id = ::GetDlgCtrlID(child);
    if (id <= 0) return -1;
    if (pTI) {
        pTI->hwnd = m_hWnd;
        pTI->uId = reinterpret_cast<UINT_PTR>(child);
        // Marks the id as a window handle. The text is not given here; the callback value makes
        // the control ask this window for it when the tip is about to appear.
        pTI->uFlags |= TTF_IDISHWND;
        pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return id;
}

void CWnd::FilterToolTipMessage(MSG* pMsg)
{
    if (m_hWnd && pMsg->message == WM_MOUSELEAVE && (pMsg->hwnd == m_hWnd || ::IsChild(m_hWnd, pMsg->hwnd))) {
        // The tip asked to be told when the pointer leaves its tool's window.
        ToolTipThreadState& t = t_toolTips;
        // The tip is shared by the thread, so only the window whose hit test made the current tool
        // may end it.
        if (t.owner != m_hWnd || t.hit == -1) return;
        if (HWND tip = EnsureToolTipWindow(this)) {
            MSG relayed = *pMsg;
            ::SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
        }
        RemoveCurrentTool();
        return;
    }
    if (!m_hWnd || !IsToolTipMouseMessage(pMsg->message)) return;
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd)) return;
    HWND tip = EnsureToolTipWindow(this);
    if (!tip) return;
    CPoint point(GET_X_LPARAM(pMsg->lParam), GET_Y_LPARAM(pMsg->lParam));
    // Non-client moves carry screen coordinates and a child's messages its own client coordinates.
    // The hit test expects this window's client coordinates.
    if (pMsg->message == WM_NCMOUSEMOVE) ::ScreenToClient(m_hWnd, &point);
    else if (pMsg->hwnd != m_hWnd) ::MapWindowPoints(pMsg->hwnd, m_hWnd, &point, 1);
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    const INT_PTR hit = OnToolHitTest(point, &ti);
    if (!ti.hwnd) ti.hwnd = m_hWnd;
    ToolTipThreadState& t = t_toolTips;
    // Window, id and hit must all agree for the tool to stay registered; otherwise it is
    // exchanged.
    const bool same = hit != -1 && t.hit == hit && t.owner == m_hWnd && t.toolWnd == ti.hwnd && t.toolId == ti.uId;
    if (!same) {
        RemoveCurrentTool();
        if (hit != -1) {
            // The messages come relayed from here: the tool needs no subclass.
            ti.uFlags &= ~TTF_SUBCLASS;
            // The tool is recorded only if the control accepted it. After a refusal hit stays -1
            // and the message is not relayed.
            if (::SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti))) {
                t.owner = m_hWnd;
                t.toolWnd = ti.hwnd;
                t.toolId = ti.uId;
                t.hit = hit;
            }
        }
    }
    // Text supplied by an override of OnToolHitTest must come from malloc, because it is released
    // here on each pass, even when the tool has not changed.
    if (ti.lpszText && ti.lpszText != LPSTR_TEXTCALLBACK) std::free(ti.lpszText);
    if (t.hit == -1) return;
    MSG relayed = *pMsg;
    ::SendMessage(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

// Gives write access to the thread's record. A change affects Default and reflection for the
// message in progress, until CallWndProc restores the outer one.
MSG& AfxLastSentMessage() { return State().lastSentMsg; }
