// In-process drag and drop: the drop-target registry and DoDragDrop's loop.
#include "platform/win/oledrag.h"

#include "platform/win/keyboard.h"

#include <map>
#include <mutex>

namespace {

std::mutex g_lock;
std::map<HWND, IDropTarget*>& Targets()
{
    static std::map<HWND, IDropTarget*> targets;
    return targets;
}

// The registered target at a screen point, with the window that has it.
IDropTarget* TargetAt(POINT pt, HWND& owner)
{
    owner = nullptr;
    for (HWND h = ::WindowFromPoint(pt); h; h = ::GetParent(h)) {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = Targets().find(h);
        if (it != Targets().end()) {
            owner = h;
            return it->second;
        }
    }
    return nullptr;
}

DWORD KeyState()
{
    DWORD s = 0;
    if (::GetKeyState(VK_LBUTTON) < 0) s |= MK_LBUTTON;
    if (::GetKeyState(VK_RBUTTON) < 0) s |= MK_RBUTTON;
    if (::GetKeyState(VK_MBUTTON) < 0) s |= MK_MBUTTON;
    if (::GetKeyState(VK_SHIFT) < 0) s |= MK_SHIFT;
    if (::GetKeyState(VK_CONTROL) < 0) s |= MK_CONTROL;
    if (::GetKeyState(VK_MENU) < 0) s |= MK_ALT;
    return s;
}

LPCWSTR TrackerClass()
{
    static const ATOM atom = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = ::DefWindowProc;
        wc.lpszClassName = u"VeskDragTracker";
        return ::RegisterClass(&wc);
    }();
    (void)atom;
    return u"VeskDragTracker";
}

} // namespace

HRESULT RegisterDragDrop(HWND hwnd, IDropTarget* target)
{
    if (!target) return E_INVALIDARG;
    if (!::IsWindow(hwnd)) return DRAGDROP_E_INVALIDHWND;
    std::lock_guard<std::mutex> g(g_lock);
    if (Targets().count(hwnd)) return DRAGDROP_E_ALREADYREGISTERED;
    target->AddRef();
    Targets()[hwnd] = target;
    return S_OK;
}

HRESULT RevokeDragDrop(HWND hwnd)
{
    IDropTarget* target = nullptr;
    {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = Targets().find(hwnd);
        if (it == Targets().end()) return ::IsWindow(hwnd) ? DRAGDROP_E_NOTREGISTERED : DRAGDROP_E_INVALIDHWND;
        target = it->second;
        Targets().erase(it);
    }
    target->Release();  // outside the lock: it may delete itself
    return S_OK;
}

HRESULT DoDragDrop(IDataObject* dataObject, IDropSource* dropSource, DWORD okEffects, DWORD* effect)
{
    if (!dataObject || !dropSource || !effect) return E_INVALIDARG;
    *effect = DROPEFFECT_NONE;
    dataObject->AddRef();
    dropSource->AddRef();

    // A hidden window of ours holds the capture, so every mouse message of
    // the drag comes to this loop wherever the pointer goes.
    HWND tracker = ::CreateWindowEx(0, TrackerClass(), u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (tracker) ::SetCapture(tracker);

    IDropTarget* target = nullptr;
    HWND targetWnd = nullptr;
    DWORD targetEffect = DROPEFFECT_NONE;
    POINT pt{};
    ::GetCursorPos(&pt);  // where the button went down
    bool escape = false;
    HRESULT result = DRAGDROP_S_CANCEL;

    auto leave = [&] {
        if (target) {
            target->DragLeave();
            target->Release();
            target = nullptr;
            targetWnd = nullptr;
        }
        targetEffect = DROPEFFECT_NONE;
    };
    // Tells the window under the pointer where the drag is.
    auto track = [&](DWORD keys) {
        HWND owner = nullptr;
        IDropTarget* now = TargetAt(pt, owner);
        const POINTL ptl{pt.x, pt.y};
        if (owner != targetWnd) {
            leave();
            if (now) {
                now->AddRef();
                target = now;
                targetWnd = owner;
                DWORD e = okEffects;
                if (FAILED(target->DragEnter(dataObject, keys, ptl, &e))) e = DROPEFFECT_NONE;
                targetEffect = e & (okEffects | DROPEFFECT_SCROLL);
            }
        } else if (target) {
            DWORD e = okEffects;
            if (FAILED(target->DragOver(keys, ptl, &e))) e = DROPEFFECT_NONE;
            targetEffect = e & (okEffects | DROPEFFECT_SCROLL);
        }
        if (dropSource->GiveFeedback(targetEffect) == DRAGDROP_S_USEDEFAULTCURSORS)
            ::SetCursor(::LoadCursor(nullptr, targetEffect & ~DROPEFFECT_SCROLL ? IDC_ARROW : IDC_NO));
    };

    // Each input is first put to the source (go on, drop, cancel), then
    // shown to the window under the pointer.
    bool moved = true;
    for (;;) {
        const DWORD keys = KeyState();
        const HRESULT go = dropSource->QueryContinueDrag(escape, keys);
        if (go == DRAGDROP_S_DROP) {
            if (target && (targetEffect & ~DROPEFFECT_SCROLL) != DROPEFFECT_NONE) {
                DWORD e = targetEffect & ~DROPEFFECT_SCROLL;
                const POINTL ptl{pt.x, pt.y};
                if (FAILED(target->Drop(dataObject, keys, ptl, &e))) e = DROPEFFECT_NONE;
                target->Release();
                target = nullptr;
                *effect = e & okEffects;
                result = DRAGDROP_S_DROP;
            } else {
                leave();
            }
            break;
        }
        if (go != S_OK) {  // cancelled, or an error of the source
            leave();
            result = go;
            break;
        }
        if (moved) {
            track(keys);
            moved = false;
        }
        MSG msg;
        if (::GetMessage(&msg, nullptr, 0, 0) <= 0) {
            // WM_QUIT ends the drag and goes on to the outer loop.
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            leave();
            break;
        }
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) {
            POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            if (msg.hwnd) ::ClientToScreen(msg.hwnd, &p);
            pt = p;
            moved = true;
            continue;  // the drag owns the mouse
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
            msg.message == WM_SYSKEYUP) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) escape = true;
            moved = true;  // a modifier may change the effect
            continue;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }

    if (tracker) {
        if (::GetCapture() == tracker) ::ReleaseCapture();
        ::DestroyWindow(tracker);
    }
    dropSource->Release();
    dataObject->Release();
    return result;
}
