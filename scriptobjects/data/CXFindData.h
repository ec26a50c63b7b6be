// The script object "FindData": what one search looked for and what it
// found. The Editor's searches make it and take it back to go on searching,
// to replace or to remove the match; the find parameters make one from the
// last search of the user. It may hold the compiled expression of its own
// search, so that a script can ask where the sub-matches lie.
#pragma once

#include "editor/lines/TextPosition.h"
#include "platform/mfc/afxdisp.h"

#include <memory>
#include <mutex>

class CRegexInfo;

class CXFindData : public CCmdTarget {
    DECLARE_DYNAMIC(CXFindData)
public:
    // One reference, held by the creator.
    CXFindData();
    ~CXFindData() override;

    // The find data behind a script value, or null when it holds none.
    static CXFindData* FromVariant(const VARIANT& value);

    // Replaces the own expression; regularExpression tells whether one is held.
    void SetRegex(std::shared_ptr<CRegexInfo> regex);
    std::shared_ptr<CRegexInfo> Regex() const;

    CString key;
    CString replaceWith;
    CString replaceValue;
    // Where the next search starts.
    long startLineIndex = 0;
    long startCharIndex = 0;
    BOOL searchDown = TRUE;
    BOOL caseSensitive = TRUE;
    BOOL wholeWord = FALSE;
    BOOL found = FALSE;
    BOOL regularExpression = FALSE;
    // The match.
    TextPosition matchStart;
    TextPosition matchEnd;

    // Script members.
    BSTR GetType();
    VARIANT GetRange();
    VARIANT GetSubRange(long index);
    BSTR GetReplaceValue();
    BOOL GetCaseSensitive() { return caseSensitive; }
    BSTR GetKey();
    BOOL GetFound() { return found; }
    BOOL GetSearchDown() { return searchDown; }
    BOOL GetRegularExpression() { return regularExpression; }
    BOOL GetWholeWord() { return wholeWord; }
    DECLARE_DISPATCH_MAP()

private:
    // A search on the user-interface thread may use the expression while the
    // script thread replaces it: each user holds its own share.
    mutable std::mutex m_regexLock;
    std::shared_ptr<CRegexInfo> m_regex;
};
