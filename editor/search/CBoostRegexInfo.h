// A regular expression of the matching library (Perl syntax, over code
// points) that searches a document in place and can match across line ends.
//
// A search that reads for longer than the time limit, or that the library
// gives up as too complex, writes one status line to the current output tab
// and throws the framework's silent user exception (CUserException*), which
// abandons the command being handled; the object stays usable.
#pragma once

#include "editor/search/CRegexInfo.h"
#include "platform/base/CString.h"

#include <memory>

class CBoostRegexInfo : public CRegexInfo {
public:
    ~CBoostRegexInfo() override;

    bool CanMatchAcrossLines() override { return true; }
    bool FormatReplacement(CSourceEdit* view, TextPosition position, const CString& format, CString* out) override;
    bool FormatReplacementByRow(CSourceEdit* view, TextPosition position, const CString& format,
                                CString* out) override;
    bool GetSubMatch(int index, TextPosition* start, TextPosition* end) override;
    bool SearchOnce(CSourceEdit* view, TextPosition start, TextPosition* matchStart, TextPosition* matchEnd) override;
    bool SearchOnceByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                         TextPosition* matchEnd) override;
    bool FindNext(CSourceEdit* view, TextPosition start, TextPosition* matchStart, TextPosition* matchEnd) override;
    bool FindNextByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                       TextPosition* matchEnd) override;
    bool FindNextInRange(CSourceEdit* view, TextPosition start, TextPosition end, TextPosition* matchStart,
                         TextPosition* matchEnd) override;
    bool FindNextInRangeByRow(CSourceEdit* view, TextPosition start, TextPosition end, TextPosition* matchStart,
                              TextPosition* matchEnd) override;
    bool FindPrevious(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                      TextPosition* matchEnd) override;
    bool FindPreviousByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                           TextPosition* matchEnd) override;

    bool IsWholeWord() const { return m_bWholeWord != 0; }
    bool IsMatchCase() const { return m_bMatchCase != 0; }
    const CString& Pattern() const { return m_strPattern; }

    // The compiled expression and the match results of both iterator kinds.
    struct Compiled;

private:
    friend CBoostRegexInfo* CreateBoostRegexInfo(const CString& pattern, bool matchCase, bool wholeWord);
    CBoostRegexInfo(std::unique_ptr<Compiled> compiled, bool matchCase, bool wholeWord, const CString& pattern);

    template <class It>
    bool FindInRange(CSourceEdit* view, TextPosition start, const TextPosition* end, bool once,
                     TextPosition* matchStart, TextPosition* matchEnd);
    template <class It>
    bool FindBefore(CSourceEdit* view, TextPosition start, TextPosition* matchStart, TextPosition* matchEnd);
    template <class It>
    bool Format(const CString& format, CString* out);
    // Reports a search that was given up (why: "timeout", ...) and throws.
    [[noreturn]] void AbandonSearch(const char16_t* why);

    std::unique_ptr<Compiled> m_pCompiled;
    int m_bWholeWord = 0;
    int m_bMatchCase = 0;
    int m_bLastMatchValid = 0;
    CString m_strPattern;
};

// Compiles `pattern` (without match case it ignores case); null when it does
// not compile, after a message box has told the user why.
CBoostRegexInfo* CreateBoostRegexInfo(const CString& pattern, bool matchCase, bool wholeWord);
