/*
 * Maps grid positions of an HTML table to its cells and answers where a dragged border has to
 * stop. Build empties the map and enters the cells through SetAt, which stores the record and
 * lowers the row's bottom and column's right to the smallest seen. RowAt and ColumnAt search those
 * lines, while the four edge queries go through Extreme, which reads the records themselves.
 */
#include "browser/designer/CTableCellDataArray.h"

#include <algorithm>

namespace {

// Values past these are no coordinates a bound may take.
constexpr int kLowest = -32000;
constexpr int kHighest = 32000;

} // namespace

void CTableCellDataArray::Clear()
{
    m_records.clear();
    m_rowBottoms.clear();
    m_columnRights.clear();
}

// Cells go to the first free column, as in HTML layout. If row 0 has A with rowSpan 2 and then B,
// A takes (0,0) and (1,0), so C, the first cell of row 1, lands at (1,1).
void CTableCellDataArray::Build(const std::vector<std::vector<Cell>>& rows)
{
    Clear();
    const int rowCount = static_cast<int>(rows.size());
    for (int row = 0; row < rowCount; ++row) {
        int column = 0;
        for (const Cell& cell : rows[static_cast<size_t>(row)]) {
            // Columns taken by cells spanning down from rows above.
            while (Lookup(row, column)) ++column;
            const int colSpan = std::clamp(cell.colSpan, 1, kMaxSpan);
            const int rowSpan = std::clamp(cell.rowSpan, 1, rowCount - row);
            for (int dr = 0; dr < rowSpan; ++dr)
                for (int dc = 0; dc < colSpan; ++dc) SetAt(row + dr, column + dc, {cell.cell, cell.rect});
            column += colSpan;
        }
    }
}

void CTableCellDataArray::SetAt(int row, int column, const Record& record)
{
    if (row < 0 || column < 0) return;
    if (static_cast<int>(m_rowBottoms.size()) <= row) m_rowBottoms.resize(static_cast<size_t>(row) + 1, kUnset);
    if (static_cast<int>(m_columnRights.size()) <= column)
        m_columnRights.resize(static_cast<size_t>(column) + 1, kUnset);
    m_records[{row, column}] = record;
    int& bottom = m_rowBottoms[static_cast<size_t>(row)];
    // The minimum keeps a spanning cell from setting the line: with A ending at 40 over two rows
    // and B at 20, row 0 gets 20. The kUnset start value is larger than real coordinates.
    bottom = std::min<int>(bottom, record.rect.bottom);
    int& right = m_columnRights[static_cast<size_t>(column)];
    right = std::min<int>(right, record.rect.right);
}

const CTableCellDataArray::Record* CTableCellDataArray::Lookup(int row, int column) const
{
    const auto it = m_records.find({row, column});
    return it == m_records.end() ? nullptr : &it->second;
}

int CTableCellDataArray::GetRowBottom(int row) const
{
    return row >= 0 && row < GetRowCount() ? m_rowBottoms[static_cast<size_t>(row)] : kUnset;
}

int CTableCellDataArray::GetColumnRight(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_columnRights[static_cast<size_t>(column)] : kUnset;
}

// With bottoms 20 and 40, y 20 gives row 0, y 21 gives row 1 and y 41 gives 2, the row count.
int CTableCellDataArray::RowAt(int y) const
{
    int row = 0;
    while (row < GetRowCount() && m_rowBottoms[static_cast<size_t>(row)] < y) ++row;
    return row;
}

int CTableCellDataArray::ColumnAt(int x) const
{
    int column = 0;
    while (column < GetColumnCount() && m_columnRights[static_cast<size_t>(column)] < x) ++column;
    return column;
}

// The largest (or smallest) of one edge over the records of a row (or a
// column); the fallback when no record gives a value inside the coordinate
// range.
int CTableCellDataArray::Extreme(bool inRow, int index, LONG RECT::*edge, bool largest, int fallback) const
{
    const int count = inRow ? GetColumnCount() : GetRowCount();
    bool found = false;
    int value = fallback;
    for (int i = 0; i < count; ++i) {
        const Record* record = inRow ? Lookup(index, i) : Lookup(i, index);
        if (!record) continue;
        const int v = record->rect.*edge;
        // Only the bound that could win wrongly is tested: a top of -32000 is skipped when the
        // largest is wanted, a bottom of 32000 when the smallest is.
        if (largest ? v <= kLowest : v >= kHighest) continue;
        if (!found || (largest ? v > value : v < value)) value = v;
        found = true;
    }
    return value;
}

int CTableCellDataArray::LargestTop(int row, int fallback) const { return Extreme(true, row, &RECT::top, true, fallback); }

int CTableCellDataArray::SmallestBottom(int row, int fallback) const
{
    return Extreme(true, row, &RECT::bottom, false, fallback);
}

int CTableCellDataArray::LargestLeft(int column, int fallback) const
{
    return Extreme(false, column, &RECT::left, true, fallback);
}

int CTableCellDataArray::SmallestRight(int column, int fallback) const
{
    return Extreme(false, column, &RECT::right, false, fallback);
}
