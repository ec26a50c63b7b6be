/*
 * Finds the "FTP" output tab by messages to the panel's window, so worker threads need not touch
 * the panel's own data. SendMessage returns after the panel has answered, which is how the editor
 * pointer comes back.
 */
#include "projects/ftp/FtpOutputTab.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/output/COutputEdit.h"
#include "mainframe/output/COutputTabPanel.h"

namespace {
HWND PanelWindow()
{
    COutputTabPanel* panel = g_pOutputTabPanel;
    return panel ? panel->GetSafeHwnd() : nullptr;
}
} // namespace

COutputEdit* FtpOutputTab()
{
    const HWND panel = PanelWindow();
    if (!panel) return nullptr;
    return reinterpret_cast<COutputEdit*>(::SendMessage(panel, UM_GET_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(u"FTP")));
}

COutputEdit* BringFtpOutputTabForward()
{
    COutputEdit* tab = FtpOutputTab();
    if (!tab) return nullptr;
    // The editor's flags belong to the user-interface thread, like the editor.
    RunOnMainThread([tab] {
        tab->m_bAutoActivate = 1;
        tab->m_bAutoShow = 1;
    });
    // The window is looked up again because the panel may have gone since the first call.
    if (const HWND panel = PanelWindow())
        ::SendMessage(panel, UM_SHOW_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(static_cast<CWnd*>(tab)));
    return tab;
}
