// The head tag of VRML worlds: keywords, '#' comments, strings, and indentation
// by the nesting of '{' and '['.
#pragma once

#include "languages/tags/CKeywordTag.h"

class CMapStringToPtr;

class CVRMLTag : public CKeywordTag {
public:
    explicit CVRMLTag(CMapStringToPtr* keywords);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext&) override { return nullptr; }
};

// The VRML view's backward bracket search: '#' starts a comment, quoted
// stretches do not count.
BOOL VrmlFindOpenBracket(ITagView* view, TextPosition start, TextPosition* found);
