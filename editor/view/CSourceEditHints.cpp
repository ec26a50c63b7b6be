// What one view tells the document's other views after it changed the text.
#include "editor/view/CSourceEdit.h"

void CSourceEdit::NotifyViewsOfRow(int, bool) {}
void CSourceEdit::RepaintRowsInOtherViews(int, int) {}
