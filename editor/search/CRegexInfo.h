// A compiled regular expression through which editor commands and script
// objects search a document. Every search takes a start position and gives
// the match as two positions; each exists by document line number (folded
// lines searched too) and by display row (folded lines skipped). The view
// names the document and decides what a word is.
#pragma once

#include "editor/lines/TextPosition.h"

class CSourceEdit;
class CString;

class CRegexInfo {
public:
    virtual ~CRegexInfo() = default;

    // Nothing asks this; both implementations answer false.
    virtual bool ReservedQuery() { return false; }
    virtual bool CanMatchAcrossLines() = 0;
    // The replacement text of the last match built from `format`.
    virtual bool FormatReplacement(CSourceEdit* view, TextPosition position, const CString& format, CString* out) = 0;
    virtual bool FormatReplacementByRow(CSourceEdit* view, TextPosition position, const CString& format,
                                        CString* out) = 0;
    // Where sub-expression `index` (0: the whole match) of the last match lies.
    virtual bool GetSubMatch(int index, TextPosition* start, TextPosition* end) = 0;
    // One search from start to the end of the document: a match that fails
    // the whole-word test ends it.
    virtual bool SearchOnce(CSourceEdit* view, TextPosition start, TextPosition* matchStart, TextPosition* matchEnd) = 0;
    virtual bool SearchOnceByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                                 TextPosition* matchEnd) = 0;
    // The first match from start on.
    virtual bool FindNext(CSourceEdit* view, TextPosition start, TextPosition* matchStart, TextPosition* matchEnd) = 0;
    virtual bool FindNextByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                               TextPosition* matchEnd) = 0;
    // The first match inside [start, end).
    virtual bool FindNextInRange(CSourceEdit* view, TextPosition start, TextPosition end, TextPosition* matchStart,
                                 TextPosition* matchEnd) = 0;
    virtual bool FindNextInRangeByRow(CSourceEdit* view, TextPosition start, TextPosition end,
                                      TextPosition* matchStart, TextPosition* matchEnd) = 0;
    // The match that ends last at or before start.
    virtual bool FindPrevious(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                              TextPosition* matchEnd) = 0;
    virtual bool FindPreviousByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                                   TextPosition* matchEnd) = 0;
};
