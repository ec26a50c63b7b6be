// Head tags of TeX sources, the program's script files and VRML worlds, with
// VRML's string tag.
#pragma once

#include "languages/tags/CLangTag.h"

class CMapStringToPtr;

// TeX: control words and '%' comments; lines indent at level 0.
class CTexTag : public CLangTag {
public:
    explicit CTexTag(CMapStringToPtr* keywords);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return 0; }
    LPCTSTR MatchEnd(ScanContext&) override { return nullptr; }
};

// Script files: comment outside "!!Script" … "!!/Script" blocks, JavaScript inside.
class CScriptTag : public CLangTag {
public:
    CScriptTag();
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    LPCTSTR MatchEnd(ScanContext&) override { return nullptr; }
};

class CVRMLTag : public CLangTag {
public:
    explicit CVRMLTag(CMapStringToPtr* keywords);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext&) override { return nullptr; }
};

class CVRMLStringTag : public CLangTag {
public:
    CVRMLStringTag(CLineData* line, int column);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    LPCTSTR MatchEnd(ScanContext& context) override;
    TCHAR m_chQuote = '"';
};

// The VRML view's backward bracket search: '#' starts a comment, quoted
// stretches do not count.
BOOL VrmlFindOpenBracket(ITagView* view, TextPosition start, TextPosition* found);
