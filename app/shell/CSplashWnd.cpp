/*
 * Shows the splash as a child dialog and draws the icon and version text it has in common with the
 * about box. Creating the splash first registers both dialog templates, because the dialog is then
 * looked up by its number. While it is created, its procedure centres it, sizes the icon control
 * and sets the version text; later WM_DRAWITEM messages paint the icon. The object holds just the
 * window handle, and its destructor closes the window through it.
 */
#include "app/shell/CSplashWnd.h"

#include "app/shell/GlobalObjects.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/wingdi.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/sysparams.h"

#include <mutex>

namespace {

INT_PTR CALLBACK SplashProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        // Centred in the main window.
        HWND parent = ::GetParent(hwnd);
        RECT pr{}, r{};
        if (parent) ::GetClientRect(parent, &pr);
        ::GetWindowRect(hwnd, &r);
        // A client rectangle starts at 0,0, so pr.right and pr.bottom are the parent's width and
        // height. A child is placed in client coordinates: a 300 wide splash in an 800 wide parent
        // gets x = 250.
        const int w = r.right - r.left, h = r.bottom - r.top;
        ::SetWindowPos(hwnd, nullptr, (pr.right - w) / 2, (pr.bottom - h) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        HandleIdentityMessage(hwnd, msg, lParam);
        return TRUE;
    }
    default: return HandleIdentityMessage(hwnd, msg, lParam) ? TRUE : FALSE;
    }
}

} // namespace

bool HandleIdentityMessage(HWND dialog, UINT msg, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        // The template gives the control's size in dialog units; this replaces it with pixels and
        // keeps the position.
        const SIZE big = BigIconSize();
        ::SetWindowPos(::GetDlgItem(dialog, CSplashWnd::kIconControl), nullptr, 0, 0, big.cx, big.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ::SetDlgItemText(dialog, CSplashWnd::kVersionControl, kVersionText);
        return true;
    }
    if (msg == WM_DRAWITEM) {
        const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // False for other owner-drawn controls leaves them to the calling dialog procedure.
        if (!dis || dis->CtlID != static_cast<UINT>(CSplashWnd::kIconControl)) return false;
        RECT client{};
        ::GetClientRect(dis->hwndItem, &client);
        DrawBigIcon(dis->hDC, client);
        return true;
    }
    return false;
}

SIZE BigIconSize()
{
    // A 32 pixel system icon gives 72: 64 for the doubled icon and 8 for frame and shadow.
    return SIZE{2 * ::GetSystemMetrics(SM_CXICON) + 8, 2 * ::GetSystemMetrics(SM_CYICON) + 8};
}

void DrawBigIcon(HDC dc, const RECT& client)
{
    HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(208));
    // Until the program's own icon is installed the system's application icon stands in.
    if (!icon) icon = ::LoadIcon(nullptr, IDI_APPLICATION);
    if (!icon) return;
    // With a 72 pixel control the frame spans 0 to 67, the icon 2 to 65 and the shadow strips 68
    // to 71.
    const int w = client.right - client.left, h = client.bottom - client.top;
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    // The null brush keeps Rectangle from filling the inside.
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, 0, 0, w - 4, h - 4);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    auto shadow = static_cast<HBRUSH>(::GetStockObject(DKGRAY_BRUSH));
    const RECT right{w - 4, 4, w, h}, bottom{4, h - 4, w, h};
    ::FillRect(dc, &right, shadow);
    ::FillRect(dc, &bottom, shadow);
    ::DrawIconEx(dc, 2, 2, icon, w - 8, h - 8, 0, nullptr, DI_NORMAL);
}

void RegisterShellDialogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Static, so the registered address stays valid after the lambda returns.
        static DLGTEMPLATE splash;
        // Without WS_VISIBLE the splash stays hidden until the caller shows it, already centred
        // and raised.
        splash.style = WS_CHILD | WS_BORDER | DS_SETFONT;
        splash.cx = 200;
        splash.cy = 80;
        splash.items = {
            {u"Button", u"", CSplashWnd::kIconControl, 8, 8, 50, 50, BS_OWNERDRAW | WS_VISIBLE | WS_DISABLED},
            {u"Static", u"Version", CSplashWnd::kVersionControl, 66, 20, 128, 12, SS_LEFT | WS_VISIBLE},
            {u"Static", u"Starting...", 0xFFFF, 66, 40, 128, 12, SS_LEFT | WS_VISIBLE},
        };
        ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(CSplashWnd::kResource), &splash);

        static DLGTEMPLATE about;
        about.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        about.cx = 240;
        about.cy = 140;
        about.title = u"About Vesk Pro";
        about.items = {
            {u"Button", u"", CSplashWnd::kIconControl, 8, 8, 50, 50, BS_OWNERDRAW | WS_VISIBLE | WS_DISABLED},
            {u"Static", u"Version", CSplashWnd::kVersionControl, 66, 12, 166, 12, SS_LEFT | WS_VISIBLE},
            {u"Edit", u"", 1327, 66, 32, 166, 76,
             ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_BORDER | WS_VISIBLE},
            {u"Button", u"OK", IDOK, 182, 118, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        };
        ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(512), &about);
    });
}

CSplashWnd::~CSplashWnd() { DestroyWindow(); }

BOOL CSplashWnd::Create(CWnd* parent)
{
    RegisterShellDialogs();
    m_hWnd = ::CreateDialogParam(AfxGetInstanceHandle(), MAKEINTRESOURCE(kResource), parent ? parent->m_hWnd : nullptr,
                                 SplashProc, 0);
    // A new child comes below its siblings: the splash goes above the frame's
    // panes, so the documents start-up opens do not cover it.
    if (m_hWnd) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return m_hWnd != nullptr;
}

void CSplashWnd::DestroyWindow()
{
    // Destroying the parent destroys this child too, so the handle may be stale by now. Clearing
    // it afterwards lets the destructor follow an explicit call.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
}
