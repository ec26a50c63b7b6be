// A program of the small regular-expression engine behind the common search
// interface: it matches inside one line at a time, by display row, and
// builds replacements from the document's own text.
#pragma once

#include "editor/search/CRegexInfo.h"
#include "platform/base/CString.h"

#include <string>

class CLineData;
struct RegProgram;

class CSpencerRegexInfo : public CRegexInfo {
public:
    ~CSpencerRegexInfo() override;

    bool CanMatchAcrossLines() override { return false; }
    // Appends `format` to out with \0-\9 replaced by the groups of the last
    // match, read from the document at `position` (the match's start).
    bool FormatReplacement(CSourceEdit* view, TextPosition position, const CString& format, CString* out) override;
    bool FormatReplacementByRow(CSourceEdit* view, TextPosition position, const CString& format,
                                CString* out) override;
    // `start` comes in as the whole match's start and goes out as the group's;
    // only the characters change.
    bool GetSubMatch(int index, TextPosition* start, TextPosition* end) override;
    bool SearchOnce(CSourceEdit*, TextPosition, TextPosition*, TextPosition*) override { return false; }
    bool SearchOnceByRow(CSourceEdit*, TextPosition, TextPosition*, TextPosition*) override { return false; }
    bool FindNext(CSourceEdit*, TextPosition, TextPosition*, TextPosition*) override { return false; }
    // The first non-empty match from start (a display row) on, one row at a time.
    bool FindNextByRow(CSourceEdit* view, TextPosition start, TextPosition* matchStart,
                       TextPosition* matchEnd) override;
    bool FindNextInRange(CSourceEdit*, TextPosition, TextPosition, TextPosition*, TextPosition*) override
    {
        return false;
    }
    bool FindNextInRangeByRow(CSourceEdit*, TextPosition, TextPosition, TextPosition*, TextPosition*) override
    {
        return false;
    }
    bool FindPrevious(CSourceEdit*, TextPosition, TextPosition*, TextPosition*) override { return false; }
    bool FindPreviousByRow(CSourceEdit*, TextPosition, TextPosition*, TextPosition*) override { return false; }

    RegProgram* Program() const { return m_pProgram; }

private:
    friend CSpencerRegexInfo* CreateSpencerRegex(const CString& pattern, RegProgram* program, bool matchCase);
    CSpencerRegexInfo(const CString& pattern, RegProgram* program, bool matchCase);

    // The row's text as the program matches it (lower-cased without match
    // case), kept so that the sub-match table keeps pointing at it.
    const char16_t* PrepareText(const CLineData* record);
    bool MatchCounts(CSourceEdit* view, const CLineData* record) const;
    bool FormatFrom(const CLineData* record, TextPosition position, const CString& format, CString* out) const;

    RegProgram* m_pProgram = nullptr;
    int m_bWholeWord = 0;
    int m_bMatchCase = 0;
    CString m_strPattern;
    std::u16string m_searched;
};

// Wraps a program made by RegComp, which the object owns from then on; null
// only when memory runs out (the program then stays the caller's).
CSpencerRegexInfo* CreateSpencerRegex(const CString& pattern, RegProgram* program, bool matchCase);
