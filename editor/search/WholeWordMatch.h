// The whole-word rule of searches: a match counts as a word when it lies on
// one line and the character before it and the one after it (where the line
// has them) break words for the view.
#pragma once

class CLineData;
class CSourceEdit;

// [start, end) on `line`; without a view letters, digits, '_' and '$' make words.
bool IsWholeWordMatch(CSourceEdit* view, const CLineData* line, int start, int end);
// The same over a plain text of `length` units.
bool IsWholeWordMatch(CSourceEdit* view, const char16_t* text, int length, int start, int end);
