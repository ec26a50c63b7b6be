/*
 * Shows the about box as a modal dialog. DoModal registers the shell's dialogs, settles the
 * credits text and passes its own address through DialogBoxParam, so that AboutProc can fill the
 * credits control while the dialog is being set up.
 */
#include "app/shell/CAboutBox.h"

#include "app/shell/GlobalObjects.h"
#include "app/shell/CSplashWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/dialogs/dialogs.h"

namespace {

constexpr LPCTSTR kCredits =
    u"Windows and drawing stand on GTK 3, cairo and Pango.\r\n"
    u"Spelling stands on Hunspell.\r\n"
    u"JScript runs on SpiderMonkey.";

INT_PTR CALLBACK AboutProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        HandleIdentityMessage(hwnd, msg, lParam);
        auto* box = reinterpret_cast<CAboutBox*>(lParam);
        ::SetDlgItemText(hwnd, CAboutBox::kCreditsControl, box ? box->m_credits : kCredits);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            ::EndDialog(hwnd, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return HandleIdentityMessage(hwnd, msg, lParam) ? TRUE : FALSE;
    }
}

} // namespace

INT_PTR CAboutBox::DoModal()
{
    RegisterShellDialogs();
    // A text set by the caller wins over the built-in one. Only the pointer is held, so the text
    // must stay valid until the box is up.
    if (!m_credits) m_credits = kCredits;
    return ::DialogBoxParam(AfxGetInstanceHandle(), MAKEINTRESOURCE(kResource), m_hOwner, AboutProc,
                            reinterpret_cast<LPARAM>(this));
}
