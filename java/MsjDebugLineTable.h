// A method's line table as the VM debugger hands it out: entries of a code
// offset within the method and the one-based source line that starts there,
// in the VM's order. The debugger maps a stop's offset to its line, places an
// editor breakpoint in the method whose code holds its line, and works out
// the offsets a line step covers.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

struct MsjDebugLineEntry {
    std::uint16_t offset = 0;
    std::uint16_t line = 0;
};

class MsjDebugLineTable {
public:
    explicit MsjDebugLineTable(std::vector<MsjDebugLineEntry> entries) : m_entries(std::move(entries)) {}

    // The one-based line of the code at an offset: the entry with the
    // greatest offset at or below it, so an offset inside a line (a caller's
    // return point, a step landing mid-line) reports that line. 1 when no
    // entry lies at or below the offset.
    int LineOfOffset(std::uint32_t offset) const;

    // Where a breakpoint on a one-based line goes in this method: the offset
    // of the nearest line at or after it, and only when the method's
    // lines span it (from its first line to its last). A line before 1 (a
    // breakpoint whose place is not known) is never placed.
    std::optional<std::uint16_t> BreakpointOffset(int line) const;

    // The offsets a line step from offset `from` covers: from `from` to just
    // before the entry after the one at or above it (to the last entry at the
    // end of the table). Nothing when no entry is at or above `from`.
    struct Range {
        std::uint32_t from = 0;
        std::uint32_t to = 0;
    };
    std::optional<Range> StepRange(std::uint32_t from) const;

    bool IsEmpty() const { return m_entries.empty(); }

private:
    std::vector<MsjDebugLineEntry> m_entries;
};
