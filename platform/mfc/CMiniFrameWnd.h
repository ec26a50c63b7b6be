// CMiniFrameWnd: a small frame with a thin caption, for floating palettes.
#pragma once

#include "platform/mfc/CFrameWnd.h"

// Style bits particular to this kind of frame. Each is a separate bit, so they can be ORed
// together in dwStyle.
constexpr DWORD MFS_SYNCACTIVE = 0x00000100;
constexpr DWORD MFS_4THICKFRAME = 0x00000200;
constexpr DWORD MFS_THICKFRAME = 0x00000400;
constexpr DWORD MFS_MOVEFRAME = 0x00000800;
constexpr DWORD MFS_BLOCKSYSMENU = 0x00001000;

class CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
public:
    CMiniFrameWnd();
    BOOL Create(LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd = nullptr, UINT nID = 0);
    // Declaring CreateEx here hides the overloads inherited from CWnd, so the using-declaration
    // after it brings them back into scope.
    BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpClassName, LPCTSTR lpWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd = nullptr, UINT nID = 0);
    using CWnd::CreateEx;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
};
