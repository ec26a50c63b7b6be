// The main window's error navigation: Next Error and Previous Error walk the
// lines of the output panel's active tab (the Results tab when the panel has
// none) and open the place the next located line names. The double click on
// an output line belongs to the output editors themselves.
#include "mainframe/CMainFrame.h"

#include "mainframe/MainFrameMessages.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputEdit.h"
#include "mainframe/output/COutputTabPanel.h"

bool CMainFrame::GoToOutputError(bool next)
{
    auto* editor = g_pOutputTabPanel ? dynamic_cast<COutputEdit*>(g_pOutputTabPanel->GetActiveTabView()) : nullptr;
    if (!editor && g_pOutputWriter) editor = g_pOutputWriter->GetEditor();
    if (!editor) return false;
    return (next ? editor->GoToNextError() : editor->GoToPrevError()) != FALSE;
}

// Past the last line that names a place (or with none) the status bar says
// so; the next search starts over.
void CMainFrame::OnNextError()
{
    if (!GoToOutputError(true)) SetStatusPaneText(u"No more errors in the output");
}

void CMainFrame::OnPrevError()
{
    if (!GoToOutputError(false)) SetStatusPaneText(u"No more errors in the output");
}

LRESULT CMainFrame::OnOutputGoToError(WPARAM wParam, LPARAM lParam)
{
    auto* editor = reinterpret_cast<COutputEdit*>(lParam);
    if (editor && !::IsWindow(editor->m_hWnd)) return 0;
    if (editor) {
        if (g_pOutputTabPanel && g_pOutputTabPanel->m_hWnd)
            g_pOutputTabPanel->SendMessage(UM_SHOW_OUTPUT_TAB, 0, reinterpret_cast<LPARAM>(editor));
        return wParam ? editor->GoToNextError() : editor->GoToPrevError();
    }
    if (g_pOutputWriter) return wParam ? g_pOutputWriter->GoToNextError() : g_pOutputWriter->GoToPrevError();
    return 1;
}
