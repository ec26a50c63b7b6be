// The bracket and reference searches the tags ask of their view. An editor
// view showing the document answers them with its delimiter matching, which
// knows the language's strings and comments; a host without a view answers
// them with plain walks of its own.
#pragma once

#include "editor/lines/TextPosition.h"
#include "platform/base/windef.h"

class ITagSearches {
public:
    virtual ~ITagSearches() = default;
    virtual BOOL FindMatchingBracket(TCHAR bracket, TextPosition from, TextPosition* to, BOOL forward) = 0;
    virtual BOOL FindReferenceEnd(TextPosition from, TextPosition* to, LPCTSTR specialChars) = 0;
    virtual BOOL FindOpenBracket(LPCTSTR openers, LPCTSTR closers, TextPosition* found, TextPosition start,
                                 int* counter) = 0;
    virtual BOOL FindMatchingOpener(LPCTSTR opener, LPCTSTR closer, TextPosition* found, TextPosition closerPos) = 0;
};
