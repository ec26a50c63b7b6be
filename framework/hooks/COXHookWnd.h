// A hook object watches (and may change) the messages of a window that
// belongs to somebody else. Several hooks may watch one window: they form a
// chain, newest first, behind one shared window procedure.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/collections.h"
#include "platform/base/windef.h"
#include "platform/win/winuser.h"

class CWnd;
class COXHookWnd;

// Window handle to the newest hook of that window's chain.
class COXHookWndMap : public CMapPtrToPtr {
public:
    COXHookWndMap();
    void Add(COXHookWnd* hook, HWND hWnd);
    void Remove(COXHookWnd* hook);
    void RemoveAll(HWND hWnd);
    COXHookWnd* FindHook(HWND hWnd);

    // A window whose last hook left while somebody else's procedure stood
    // in front of ours keeps our procedure in its chain, passing every
    // message to the procedure that was there before the first hook, until
    // the window is destroyed or a new hook takes the chain over. Null for a
    // window that is not in that state.
    WNDPROC FindPassThrough(HWND hWnd) const;
    void ForgetPassThrough(HWND hWnd);

private:
    // Takes the hook out of its window's chain; restores the window's own
    // procedure when the chain becomes empty and our procedure is still the
    // window's.
    void Unlink(COXHookWnd* hook, HWND hWnd);
    CMapPtrToPtr m_passThrough;
};

class COXHookWnd : public CObject {
    DECLARE_DYNAMIC(COXHookWnd)
public:
    COXHookWnd();
    ~COXHookWnd() override;

    static COXHookWndMap& GetHookMap();
    static LRESULT CALLBACK SubclassWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

    void Hook(CWnd* pWnd);
    void Unhook();
    BOOL IsHooked() const { return m_pWndHooked != nullptr; }
    CWnd* GetHookedWnd() const { return m_pWndHooked; }

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT DefaultProcessing();

    BOOL StartMouseTimer();
    void StopMouseTimer();
    void CheckMouseOver();

    // Posted to the hooked window when the cursor comes over it and leaves it.
    static constexpr UINT WM_HOOK_MOUSE_ENTER = 0x8001;
    static constexpr UINT WM_HOOK_MOUSE_LEAVE = 0x8002;
    static constexpr UINT_PTR kMouseTimerId = 1;
    static constexpr UINT kMouseTimerMs = 100;

protected:
    friend class COXHookWndMap;
    CWnd* m_pWndHooked = nullptr;
    WNDPROC m_pOldWndProc = nullptr;
    COXHookWnd* m_pNext = nullptr;
    UINT_PTR m_nMouseTimerId = 0;
    BOOL m_bMouseInside = FALSE;
    // The handle the hook was made for: the window object may be a temporary
    // one that goes at idle time while the hook stays.
    HWND m_hWndHooked = nullptr;
};
