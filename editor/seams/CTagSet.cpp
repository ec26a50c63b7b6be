/*
 * Snapshots a line's tags as pairs and compares two snapshots to find the furthest partner line
 * touched.
 */
#include "editor/seams/CTagSet.h"

#include "editor/lines/CLineData.h"
#include "editor/seams/CTag.h"

#include <algorithm>

void CTagSet::Record(const CLineData* line, std::vector<Entry>& into)
{
    into.clear();
    if (!line) return;
    for (CTag* t = line->GetFirstTag(); t; t = line->NextTagOfLine(t)) {
        // The complement keeps a closing tag from equalling an opening one of the same type.
        const unsigned long bits = t->IsClosingTag() ? ~static_cast<unsigned long>(t->m_dwType) : t->m_dwType;
        into.emplace_back(bits, t->GetPartnerLine());
    }
}

int CTagSet::GetLastAffectedLine() const
{
    int last = -1;
    const size_t n = std::max(m_before.size(), m_after.size());
    for (size_t i = 0; i < n; ++i) {
        const bool inBefore = i < m_before.size();
        const bool inAfter = i < m_after.size();
        // Entries are compared by index, so a tag inserted in front makes the shifted ones differ
        // too.
        if (inBefore && inAfter && m_before[i] == m_after[i]) continue;
        if (inBefore) last = std::max(last, m_before[i].second);
        if (inAfter) last = std::max(last, m_after[i].second);
    }
    return last;
}
