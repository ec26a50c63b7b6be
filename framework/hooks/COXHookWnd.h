// A hook object watches (and may change) the messages of a window that
// belongs to somebody else. Several hooks may watch one window: they form a
// chain, newest first, behind one shared window procedure.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/collections.h"
#include "platform/base/windef.h"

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

protected:
    friend class COXHookWndMap;
    CWnd* m_pWndHooked = nullptr;
    WNDPROC m_pOldWndProc = nullptr;
    COXHookWnd* m_pNext = nullptr;
    UINT_PTR m_nMouseTimerId = 0;
    BOOL m_bMouseInside = FALSE;
};
