#include "editor/commands/SavedText.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/view/CSourceEdit.h"

SavedText::~SavedText() { delete removed; }

void SavedText::Take(CSourceEdit* view, TextPosition start, TextPosition end, bool repaint)
{
    CSourceDoc* doc = view->GetSourceDocument();
    if (!doc) return;
    outline.Reset();
    text = doc->GetTextRange(start, end, &outline);
    CLinesPromotedList* list = view->DeleteText(repaint, start, end);
    if (list != removed) delete removed;
    removed = list;
}

TextPosition SavedText::Restore(CSourceEdit* view, TextPosition start, bool repaint)
{
    if (!HasText()) return start;
    outline.Rewind();
    return view->InsertText(text.get(), &outline, removed, repaint, start);
}

void DeleteDroppingLines(CSourceEdit* view, TextPosition start, TextPosition end, bool repaint)
{
    delete view->DeleteText(repaint, start, end);
}

void CaretAfterInsertion(CSourceEdit* view, TextPosition end)
{
    CSourceDoc* doc = view->GetSourceDocument();
    if (!doc) return;
    const int row = doc->m_lines.FindRowOrPrevious(end.line);
    if (row < 0) return;
    const bool sameLine = doc->m_lines.GetLineNumber(row) == end.line;
    view->SetCaretLineChar(row, sameLine ? end.character : view->RowLength(row), true);
}
