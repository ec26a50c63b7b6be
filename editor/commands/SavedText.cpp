#include "editor/commands/SavedText.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/view/CSourceEdit.h"

namespace {

// The pair of every line whose record a deletion of [start, end) removes or
// re-creates on its undo, with depth changes that are not cut at the first
// line's depth: from the first line on when the range starts at a line's
// start (the line at the end keeps its record), else a stand-in for the
// split line and then every line to the end line.
void CollectShape(const CSourceDoc& doc, TextPosition start, TextPosition end, LineOutlineInfo& shape)
{
    shape.Reset();
    CLineData* first = doc.GetLine(start.line);
    if (!first || end.line <= start.line) return;
    const bool wholeFirst = start.character == 0;
    CLineData* previous = wholeFirst ? first->PrevInDocument() : first;
    if (!wholeFirst) shape.Append(1, 0);
    for (CLineData* line = wholeFirst ? first : first->NextInDocument(); line; line = line->NextInDocument()) {
        if (line->m_nLineNumber > end.line || (wholeFirst && line->m_nLineNumber == end.line)) break;
        shape.Append(line->m_nChildrenVisible, previous ? line->AncestorCount() - previous->AncestorCount() : 0);
        previous = line;
    }
}

} // namespace

SavedText::~SavedText() { delete removed; }

void SavedText::Take(CSourceEdit* view, TextPosition start, TextPosition end, bool repaint)
{
    CSourceDoc* doc = view->GetSourceDocument();
    if (!doc) return;
    outline.Reset();
    text = doc->GetTextRange(start, end, &outline);
    CollectShape(*doc, start, end, shape);
    // Kept until the step leaves the undo stack: a Replace All keeps one per hit.
    outline.ShrinkToFit();
    shape.ShrinkToFit();
    CLinesPromotedList* list = view->DeleteText(repaint, start, end);
    if (list != removed) delete removed;
    removed = list;
}

TextPosition SavedText::Restore(CSourceEdit* view, TextPosition start, bool repaint)
{
    if (!HasText()) return start;
    shape.Rewind();
    return view->InsertSavedText(text.get(), &shape, removed, repaint, start);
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
