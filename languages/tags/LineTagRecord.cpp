/*
 * Records a line's tags before and after a re-scan and compares the two lists in one forward walk.
 * Where they differ, the furthest partner line involved tells how far the change reaches.
 */
#include "languages/tags/LineTagRecord.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CLangTag.h"

#include <algorithm>

void LineTagRecord::Record(const CLineData* line, List& into)
{
    into.count = 0;
    into.more.clear();
    if (!line) return;
    for (CTag* t = line->GetFirstTag(); t; t = line->NextTagOfLine(t)) {
        if (t->m_nColumn < 0) continue;
        CLangTag* tag = AsLangTag(t);
        // The complement keeps an opener and a closer of the same type from comparing equal.
        into.Add(Entry{tag->IsOpener() ? tag->GetType() : ~tag->GetType(), tag->GetPartnerLine()});
    }
}

int LineTagRecord::GetLastAffectedLine() const
{
    int result = -1;
    int a = 0, b = 0;
    const int na = m_before.Size(), nb = m_after.Size();
    while (a < na) {
        if (b >= nb) {
            for (; a < na; ++a) result = std::max(result, m_before.At(a).line);
            break;
        }
        const Entry& ea = m_before.At(a);
        const Entry& eb = m_after.At(b);
        // One entry of look-ahead realigns the lists after a single insertion or removal. With
        // before A, B and after X, A, B, only X's partner line counts, and A and B then match.
        if (ea == eb) {
            ++a;
            ++b;
        } else if (b + 1 < nb && m_after.At(b + 1) == ea) {
            result = std::max(result, eb.line);
            ++b;
        } else if (a + 1 < na && m_before.At(a + 1) == eb) {
            result = std::max(result, ea.line);
            ++a;
        } else {
            result = std::max({result, ea.line, eb.line});
            ++a;
            ++b;
        }
    }
    for (; b < nb; ++b) result = std::max(result, m_after.At(b).line);
    return result;
}
