// The editing core of the view: every change of the text goes through here.
#include "editor/view/CSourceEdit.h"

TextPosition CSourceEdit::InsertText(LPCTSTR, LineOutlineInfo*, CLinesPromotedList*, bool, TextPosition linePos)
{
    return linePos;
}
CLinesPromotedList* CSourceEdit::DeleteText(bool, TextPosition, TextPosition) { return nullptr; }
CLinesPromotedList* CSourceEdit::DeleteLines(int, int, bool) { return nullptr; }
CLineData* CSourceEdit::InsertLineRecord(LineOutlineInfo*, int, bool) { return nullptr; }
TextPosition CSourceEdit::InsertInLine(bool, int line, int character, LPCTSTR) { return {line, character}; }
int CSourceEdit::FoldRow(int row, bool) { return row + 1; }
int CSourceEdit::UnfoldRow(int row) { return row + 1; }
int CSourceEdit::InsertTab(TextPosition) { return 0; }
void CSourceEdit::ColorRangeStartPoint(TextPosition, int*, CPoint*) {}
void CSourceEdit::MarkLineForRecolor(CLineData*) {}
bool CSourceEdit::IsEditable() const { return false; }
bool CSourceEdit::RefuseIfReadOnly() { return true; }
TextPosition CSourceEdit::InsertOutputText(LPCTSTR text, LineOutlineInfo* outline, CLinesPromotedList* demotions,
                                           bool repaint, TextPosition linePos)
{
    return InsertText(text, outline, demotions, repaint, linePos);
}
