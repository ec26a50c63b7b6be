// The before-and-after record of a line's constructs around a re-scan
// (the tag set): tells how many following lines the re-scan reaches. Kept on
// the stack: a re-scan of one line allocates nothing for it.
#pragma once

#include "platform/base/windef.h"

#include <vector>

class CLineData;

class LineTagRecord {
public:
    void RecordBefore(const CLineData* line) { Record(line, m_before); }
    void RecordAfter(const CLineData* line) { Record(line, m_after); }
    // The furthest partner line where the two records differ, -1 when they agree.
    int GetLastAffectedLine() const;

private:
    struct Entry {
        DWORD key; // type bits, complemented for a closer
        int line;  // partner line
        bool operator==(const Entry& o) const { return key == o.key && line == o.line; }
    };
    struct List {
        Entry inline_[24];
        int count = 0;
        std::vector<Entry> more;
        int Size() const { return count; }
        const Entry& At(int i) const { return i < 24 ? inline_[i] : more[static_cast<size_t>(i - 24)]; }
        void Add(Entry e)
        {
            if (count < 24) inline_[count] = e;
            else more.push_back(e);
            ++count;
        }
    };
    static void Record(const CLineData* line, List& into);
    List m_before;
    List m_after;
};
