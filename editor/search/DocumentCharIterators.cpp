/*
 * Looks up line records by document line or display row for the character iterators, and enforces
 * the search time limit.
 */
#include "editor/search/DocumentCharIterators.h"

#include "editor/document/CSourceDoc.h"

CLineData* FetchDocRecord(const CSourceDoc* doc, int index, bool byRow)
{
    if (!doc || index < 0) return nullptr;
    return byRow ? doc->GetRowLine(index) : doc->GetLine(index);
}

int LastDocIndex(const CSourceDoc* doc, bool byRow)
{
    if (!doc) return -1;
    return byRow ? doc->m_lines.GetLastRow() : doc->m_lines.GetLastLineNumber();
}

void RegexSearchBudget::Check()
{
    untilCheck = kRegexClockInterval;
    // Unsigned subtraction keeps the elapsed time right when the tick value wraps.
    if (DWORD(RegexSearchTicks() - startTime) > kRegexSearchLimitMs) throw RegexSearchTimeout();
}
