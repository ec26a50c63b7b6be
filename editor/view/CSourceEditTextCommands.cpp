// Delete and Cut of the selection.
#include "editor/view/CSourceEdit.h"

void CSourceEdit::OnEditClear() {}
void CSourceEdit::OnEditCut() {}
void CSourceEdit::OnUpdateEditClear(CCmdUI*) {}
