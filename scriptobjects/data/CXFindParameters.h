// The program's one set of search settings: what the find and replace
// commands of every editor read and write, so that a find started in one
// editor goes on in whichever editor the user works in. At most one find
// or replace dialog exists; the settings point to it while it lives.
#pragma once

#include "platform/base/CString.h"

#include <memory>
#include <vector>

class CEditorsFindReplaceDialog;
class CRegexInfo;

class CXFindParameters {
public:
    CXFindParameters();
    ~CXFindParameters();
    CXFindParameters(const CXFindParameters&) = delete;
    CXFindParameters& operator=(const CXFindParameters&) = delete;

    // The compiled expression of findWhat with caseSensitive and wholeWord;
    // null while regularExpression is off or when the pattern does not
    // compile (the user has then been told why). Kept until the pattern or
    // an option it was built with changes.
    CRegexInfo* GetRegex();
    // Drops the compiled expression (the next GetRegex builds it again).
    void DropRegex();

    // An empty or unchanged text is ignored; otherwise the text is stored,
    // the find-text update script is told and the expression dropped.
    void SetFindWhat(const CString& text);
    // A changed text is stored, the replace-text update script told and
    // replaceValue recomputed.
    void SetReplaceWith(const CString& text);
    void SetMatchCase(bool on);
    void SetRegularExpression(bool on);
    // Stores the flags of the last search and moves the find text (when not
    // empty) and the replace text to the front of their histories.
    void AddToHistories(unsigned long findFlags);

    // replaceWith with \\, \n, \t and \{hex} expanded.
    static CString ExpandEscapes(const CString& text);

    CString findWhat;
    CString replaceWith;
    // Read-only for everyone else: recomputed whenever replaceWith changes.
    CString replaceValue;
    bool caseSensitive = false;
    bool wholeWord = false;
    bool regularExpression = false;
    bool searchDown = true;
    bool smartReplace = false;
    unsigned long findFlags = 0;
    std::vector<CString> findHistory;
    std::vector<CString> replaceHistory;

    // Find in files
    CString fileTypes;
    // The place searched last; the places offered are the search places
    // (app/shared/SearchPlaces.h).
    CString searchPath;
    std::vector<CString> fileTypeHistory;
    bool searchSubFolders = false;
    bool searchInProject = false;
    bool fileNamesOnly = false;
    // The output tab of the last search, "Find In Files 1" to "Find In Files 4".
    CString output;
    // Find in files end

    // The open find or replace dialog (none when closed) and its kind.
    CEditorsFindReplaceDialog* dialog = nullptr;
    bool dialogIsFindOnly = true;

private:
    std::unique_ptr<CRegexInfo> m_regex;
};

// The program's settings object, made on first use.
CXFindParameters* GetFindParameters();
