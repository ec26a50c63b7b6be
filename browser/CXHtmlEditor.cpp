#include "browser/CXHtmlEditor.h"

IMPLEMENT_DYNCREATE(CXHtmlEditor, CView)

void CXHtmlEditor::OnDraw(CDC*) {}
