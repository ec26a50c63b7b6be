// The completion popup that scripts open over an editor view.
#include "editor/view/CSourceEdit.h"

#include "editor/view/CAutoCompletePopup.h"

LRESULT CSourceEdit::OnMsgShowCompletionPopup(WPARAM wParam, LPARAM lParam)
{
    // The popup shows itself and deletes itself when it closes; one whose
    // window could not be made is not kept.
    auto* popup = new CAutoCompletePopup(reinterpret_cast<LPCTSTR>(lParam), this, reinterpret_cast<LPCTSTR>(wParam));
    if (!popup->GetSafeHwnd()) delete popup;
    return 0;
}
