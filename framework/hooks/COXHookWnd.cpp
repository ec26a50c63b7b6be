#include "framework/hooks/COXHookWnd.h"

IMPLEMENT_DYNAMIC(COXHookWnd, CObject)

COXHookWndMap::COXHookWndMap() = default;
void COXHookWndMap::Add(COXHookWnd*, HWND) {}
void COXHookWndMap::Remove(COXHookWnd*) {}
void COXHookWndMap::RemoveAll(HWND) {}
COXHookWnd* COXHookWndMap::FindHook(HWND) { return nullptr; }

COXHookWnd::COXHookWnd() = default;
COXHookWnd::~COXHookWnd() = default;

COXHookWndMap& COXHookWnd::GetHookMap()
{
    static COXHookWndMap map;
    return map;
}

LRESULT CALLBACK COXHookWnd::SubclassWndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
void COXHookWnd::Hook(CWnd*) {}
void COXHookWnd::Unhook() {}
LRESULT COXHookWnd::WindowProc(UINT, WPARAM, LPARAM) { return 0; }
LRESULT COXHookWnd::DefaultProcessing() { return 0; }
BOOL COXHookWnd::StartMouseTimer() { return FALSE; }
void COXHookWnd::StopMouseTimer() {}
void COXHookWnd::CheckMouseOver() {}
