// Find and replace on the designer's page: the program's find dialog and
// search settings, searching the page's text and replacing the selected
// match as the user's own edit of the page.
#include "browser/designer/CXHtmlEditor.h"
#include "browser/PageFind.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/dialogs/CEditorsFindReplaceDialog.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/html/PageSelection.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CCmdUI.h"
#include "scriptobjects/data/CXFindParameters.h"

const UINT CXHtmlEditor::s_findReplaceMessage = ::RegisterWindowMessage(FINDMSGSTRING);

void CXHtmlEditor::OpenFindDialog(bool findOnly)
{
    if (CEditorsFindReplaceDialog::ShowOpenFor(this, findOnly)) return;
    // A selected piece of text of one line primes the dialog.
    if (m_pControl) {
        const CString selected(vesk::html::PageSelection(*m_pControl).GetText().c_str());
        if (!selected.IsEmpty() && selected.Find(u'\r') < 0 && selected.Find(u'\n') < 0)
            GetFindParameters()->SetFindWhat(selected);
    }
    CEditorsFindReplaceDialog::CreateFor(this, findOnly);
}

bool CXHtmlEditor::FindOnPage(bool forward)
{
    // After Edit/Find the search starts again at the body's edge.
    return m_pControl && PageFind::Next(*m_pControl, forward, m_bFindMark);
}

void CXHtmlEditor::ReplaceNext()
{
    if (!m_pControl || !m_bDesignMode || IsEditingDisabled()) return;
    CXFindParameters* s = GetFindParameters();
    if (s->dialog) s->dialog->SaveSearchOptions();
    if (s->findWhat.IsEmpty()) return;
    vesk::html::PageSelection selection(*m_pControl);
    // Nothing selected yet: the first press finds the match, the next replaces it.
    if (selection.GetType() != vesk::html::PageSelection::Type::Text) {
        FindOnPage(true);
        return;
    }
    selection.ReplaceText(s->replaceValue.GetString());
    s->AddToHistories(CEditorsFindReplaceDialog::SettingsFlags());
}

void CXHtmlEditor::ReplaceAllOnPage()
{
    if (!m_pControl || !m_bDesignMode || IsEditingDisabled()) return;
    CXFindParameters* s = GetFindParameters();
    if (s->dialog) s->dialog->SaveSearchOptions();
    if (s->findWhat.IsEmpty()) return;
    const unsigned flags = (s->wholeWord ? vesk::html::PageSelection::WholeWord : 0u) |
                           (s->caseSensitive ? vesk::html::PageSelection::MatchCase : 0u);
    vesk::html::PageSelection selection(*m_pControl);
    // From the top; each search starts after the text just put in, so a
    // replacement that holds the searched text is not found again.
    int replaced = 0;
    for (bool found = selection.Find(s->findWhat.GetString(), true, flags, false); found;
         found = selection.Find(s->findWhat.GetString(), true, flags, true)) {
        if (!selection.ReplaceText(s->replaceValue.GetString())) break;
        ++replaced;
    }
    if (replaced == 0) ::MessageBeep(MB_OK);
    s->AddToHistories(CEditorsFindReplaceDialog::SettingsFlags());
}

void CXHtmlEditor::OnEditFind()
{
    m_bFindMark = false;
    OpenFindDialog(true);
}

void CXHtmlEditor::OnEditReplace()
{
    if (m_bDesignMode && !IsEditingDisabled()) OpenFindDialog(false);
}

void CXHtmlEditor::OnUpdateEditReplace(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pControl && m_bDesignMode && !IsEditingDisabled()); }

void CXHtmlEditor::OnFindNext() { FindOnPage(true); }

void CXHtmlEditor::OnFindPrevious() { FindOnPage(false); }

void CXHtmlEditor::OnUpdateFindNext(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pControl && !GetFindParameters()->findWhat.IsEmpty());
}

void CXHtmlEditor::OnReplaceNext() { ReplaceNext(); }

void CXHtmlEditor::OnUpdateReplaceNext(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pControl && m_bDesignMode && !IsEditingDisabled() && !GetFindParameters()->findWhat.IsEmpty());
}

LRESULT CXHtmlEditor::OnFindReplaceMessage(WPARAM wParam, LPARAM lParam)
{
    CEditorsFindReplaceDialog* dialog = CEditorsFindReplaceDialog::FromNotification(lParam);
    if (!dialog) return 0;
    // The dialog serves the active view: another one takes it over.
    if (HWND main = GetMainFrameWindow(); main && ::IsWindow(main)) {
        auto* active = reinterpret_cast<CWnd*>(::SendMessage(main, UM_GET_ACTIVE_VIEW_OF_KIND, 0, 0));
        if (active && active != this && ::IsWindow(active->m_hWnd)) {
            reinterpret_cast<FINDREPLACE*>(lParam)->hwndOwner = active->m_hWnd;
            return active->SendMessage(s_findReplaceMessage, wParam, lParam);
        }
    }
    dialog->StoreNotifiedOptions();
    CXFindParameters* s = GetFindParameters();
    if (dialog->FindNext()) {
        // The replace dialog always searches down.
        FindOnPage(!dialog->IsFindOnly() || s->searchDown);
    } else if (dialog->ReplaceCurrent()) {
        ReplaceNext();
    } else if (dialog->ReplaceAll()) {
        ReplaceAllOnPage();
    }
    return 0;
}
