// A document's line store: the shown lines in document order (an index is a
// display row) over the outline of all line records. The document owns every
// record in it; everything runs on the user-interface thread.
#pragma once

#include "editor/lines/CLineData.h"
#include "platform/base/windef.h"

#include <vector>

class CLinesPromotedList;
class CTagHandle;
class ILineDocument;
class LineOutlineInfo;

class CLineDataArray {
public:
    CLineDataArray();
    CLineDataArray(const CLineDataArray&) = delete;
    CLineDataArray& operator=(const CLineDataArray&) = delete;
    ~CLineDataArray();

    void SetSize(int growthStep, int count);
    void Grow();

    int GetCount() const { return m_nLastRow + 1; }
    CLineData* GetAt(int row) const { return row >= 0 && row <= m_nLastRow ? m_pItems[row] : nullptr; }
    int GetLastRow() const { return m_nLastRow; }
    int GetLastLineNumber() const { return m_nLastLineNumber; }
    int GetLineCount() const { return m_nLastLineNumber + 1; }

    // --- Lookups ------------------------------------------------------------
    CLineData* GetLine(int lineNumber) const;
    int GetLineNumber(int row) const;
    int FindRow(int lineNumber) const;
    int FindRowOrPrevious(int lineNumber) const;
    int RowOfLine(const CLineData* record) const;

    // --- Building and editing ------------------------------------------------
    int AppendLine(CLineData* record, CLineData* previous = nullptr);
    void InsertLine(int lineNumber, CLineData* record);
    void InsertAtRow(CLineData* record, int row);
    CLinesPromotedList* DeleteLines(int first, int last, ILineDocument* document);

    // --- Outline -------------------------------------------------------------
    int FoldRow(int row);
    int UnfoldRow(int row);
    void UnfoldAll();
    bool PromoteAll();
    bool HasOutline() const;
    CLineData* RelinkLines(int first, int last, LineOutlineInfo* outline);
    void DemoteLines(int line, int last);
    // Every line through GetLine, in document order; true when each lookup
    // found the record that document order puts there.
    bool CheckConsistency() const;

    void DeleteAll();
    void ClearLines();

    // The record of each row, as the 32-bit pool indices of LineLink: half
    // the memory of pointers for a store of millions of rows.
    LineLink* m_pItems = nullptr;
    int m_nHighestSlot = 99;
    int m_nGrowthStep = 100;
    int m_nLastRow = -1;
    int m_nWidestLine = 500;
    int m_nLastLineNumber = -1;
    CTagHandle* m_pHeadTag = nullptr;

private:
    // Slots m_pItems was made with (m_nHighestSlot + 1 may be fewer).
    int m_nAllocatedSlots = 0;

    // Makes the array hold `count` slots (more than it has), keeping the rows.
    void ResizeRowSlots(int count);
    bool NothingHidden() const { return m_nLastRow == m_nLastLineNumber; }
    // The largest row whose line number is below lineNumber when the line is
    // not shown; the row itself on a hit (hit set).
    int SearchRows(int lineNumber, bool* hit) const;
    void EnsureRoom(int extra);
    // Moves rows [from, last row] by `by` (positive: down) and renumbers them.
    void MoveRows(int from, int by);
    void Renumber(int from);
    // Re-fills the rows after `previous` (from row 0 when null) with the shown
    // records from `start` on; records that got a row they did not have go
    // to `gained`.
    void RefillRowsAfter(CLineData* previous, CLineData* start, std::vector<CLineData*>* gained);
};
