// The tags of a line before and after an edit or re-scan, to tell how far a
// change of the line's constructs reaches into the lines after it.
#pragma once

#include <utility>
#include <vector>

class CLineData;

class CTagSet {
public:
    void RecordBefore(const CLineData* line) { Record(line, m_before); }
    void RecordAfter(const CLineData* line) { Record(line, m_after); }
    // The furthest partner line among the entries that differ, -1 when the
    // two records are equal.
    int GetLastAffectedLine() const;

private:
    using Entry = std::pair<unsigned long, int>; // type bits (complemented when closing), partner line
    static void Record(const CLineData* line, std::vector<Entry>& into);
    std::vector<Entry> m_before;
    std::vector<Entry> m_after;
};
