// New lines, tab lines and blank-line removal with their outline rules.
#include "editor/view/CSourceEdit.h"

void CSourceEdit::InsertNewLineAtCaret() {}
void CSourceEdit::TabLines(bool) {}
bool CSourceEdit::DeleteBlankLineBefore(int) { return false; }
