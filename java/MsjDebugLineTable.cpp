/*
 * Answers questions about one method's code offsets and source lines by searching its entry list
 * afresh each time. LineOfOffset and BreakpointOffset scan the whole list, while StepRange relies
 * on the order of the entries.
 */
#include "java/MsjDebugLineTable.h"

#include <algorithm>

int MsjDebugLineTable::LineOfOffset(std::uint32_t offset) const
{
    const MsjDebugLineEntry* best = nullptr;
    // With entries at offsets 0, 4 and 9, offset 6 belongs to the one at 4.
    for (const MsjDebugLineEntry& e : m_entries)
        if (e.offset <= offset && (!best || e.offset > best->offset)) best = &e;
    return best ? best->line : 1;
}

std::optional<std::uint16_t> MsjDebugLineTable::BreakpointOffset(int line) const
{
    if (line < 1 || m_entries.empty()) return std::nullopt;
    const auto [lowest, highest] = std::minmax_element(
        m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) { return a.line < b.line; });
    if (line < lowest->line || line > highest->line) return std::nullopt;
    // The nearest line at or after the breakpoint's; of its entries the first in the VM's order.
    const MsjDebugLineEntry* best = nullptr;
    for (const MsjDebugLineEntry& e : m_entries)
        if (e.line >= line && (!best || e.line < best->line)) best = &e;
    // Never null here: the range check above left at least the highest line as a candidate.
    return best->offset;
}

std::optional<MsjDebugLineTable::Range> MsjDebugLineTable::StepRange(std::uint32_t from) const
{
    const auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.offset >= from; });
    if (at == m_entries.end()) return std::nullopt;
    const std::size_t next = std::min<std::size_t>(static_cast<std::size_t>(at - m_entries.begin()) + 1,
                                                   m_entries.size() - 1);
    // Entries 0, 4, 9: from 4 gives 4 to 8; from 9, the last, gives 9 to 9.
    std::uint32_t to = m_entries[next].offset;
    if (to > from) --to;
    return Range{from, to};
}
