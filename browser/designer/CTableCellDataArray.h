// The table designer's map of a table's cells by row and column (both from
// 0). A cell spanning several rows or columns is entered once for each
// position it covers. Each row keeps the smallest bottom of its cells and
// each column the smallest right, the lines a dragged border stops at.
// Everything is in the page's document coordinates.
#pragma once

#include "platform/base/windef.h"

#include <map>
#include <utility>
#include <vector>

class CTableCellDataArray {
public:
    // A row or column no cell has given a bottom or right yet.
    static constexpr int kUnset = 0x0FFFFFFF;
    // Spans beyond this are taken as this (the engine's own column limit);
    // a row span never reaches past the table's last row.
    static constexpr int kMaxSpan = 1000;

    // One cell of a row as the page has it: `cell` names the cell for the
    // caller (its place in the table's cell order), `rect` is its rectangle.
    struct Cell {
        int cell = -1;
        int rowSpan = 1;
        int colSpan = 1;
        RECT rect{};
    };
    struct Record {
        int cell = -1;
        RECT rect{};
    };

    // Rebuilds the map from the table's rows, each the cells of that row in
    // order. Spans below 1 count as 1; overlapping spans replace the record
    // already at a position.
    void Build(const std::vector<std::vector<Cell>>& rows);
    void Clear();
    // Stores a record at (row, column), growing the row and column lines.
    void SetAt(int row, int column, const Record& record);
    const Record* Lookup(int row, int column) const;

    int GetRowCount() const { return static_cast<int>(m_rowBottoms.size()); }
    int GetColumnCount() const { return static_cast<int>(m_columnRights.size()); }
    int GetRowBottom(int row) const;
    int GetColumnRight(int column) const;
    // The first row whose bottom is at least y (the row count when none is),
    // the first column whose right is at least x likewise.
    int RowAt(int y) const;
    int ColumnAt(int x) const;

    // The largest top of the records in a row, the smallest bottom, the
    // largest left of a column and its smallest right; `fallback` when the
    // row or column has no record that gives one.
    int LargestTop(int row, int fallback) const;
    int SmallestBottom(int row, int fallback) const;
    int LargestLeft(int column, int fallback) const;
    int SmallestRight(int column, int fallback) const;

private:
    int Extreme(bool inRow, int index, LONG RECT::*edge, bool largest, int fallback) const;

    std::map<std::pair<int, int>, Record> m_records;
    std::vector<int> m_rowBottoms;
    std::vector<int> m_columnRights;
};
