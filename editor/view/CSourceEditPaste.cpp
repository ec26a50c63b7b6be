// Paste of the clipboard's text at the selection.
#include "editor/view/CSourceEdit.h"

void CSourceEdit::OnEditPaste() {}
void CSourceEdit::OnUpdateEditPaste(CCmdUI*) {}
