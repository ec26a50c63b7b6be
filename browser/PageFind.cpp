/*
 * Runs one search step with the shared find parameters and adds the search to the histories
 * whether or not it matched.
 */
#include "browser/PageFind.h"

#include "editor/dialogs/CEditorsFindReplaceDialog.h"
#include "platform/html/PageSelection.h"
#include "scriptobjects/data/CXFindParameters.h"

bool PageFind::Next(vesk::html::WebBrowserControl& control, bool forward, bool& mark)
{
    CXFindParameters* s = GetFindParameters();
    // Without parameters or a find text nothing happens: no beep, no history entry, and `mark`
    // stays as it was.
    if (!s || s->findWhat.IsEmpty()) return false;
    const unsigned flags = (s->wholeWord ? vesk::html::PageSelection::WholeWord : 0u) |
                           (s->caseSensitive ? vesk::html::PageSelection::MatchCase : 0u);
    const bool found = vesk::html::PageSelection(control).Find(s->findWhat.GetString(), forward, flags, mark);
    if (found) mark = true;
    else ::MessageBeep(MB_OK);
    s->AddToHistories(CEditorsFindReplaceDialog::SettingsFlags());
    return found;
}
