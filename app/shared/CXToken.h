// The script object "Token": one word of a text with where it stands (the
// zero-based line and character), the text of its line and its kind word.
// Scripts read `string` (also `value`), `lineIndex`, `charIndex`,
// `lineSource` (also `info`) and `tokenType`; its text as a value is its string.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXToken : public CCmdTarget {
    DECLARE_DYNAMIC(CXToken)
public:
    // One reference, held by the creator.
    CXToken();

    // The word, the text of its line, the line's index, the word's offset in
    // the line and a kind word.
    void Set(LPCTSTR name, LPCTSTR lineText, int lineIndex, int startOffset, LPCTSTR extra);

    BSTR GetType();
    CString m_strString;
    long m_nLineIndex = 0;
    long m_nCharIndex = 0;
    CString m_strLineSource;
    CString m_strTokenType;
    DECLARE_DISPATCH_MAP()
};
