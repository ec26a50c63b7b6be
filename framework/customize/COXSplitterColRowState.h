// One row or column of a splitter window as a workspace keeps it: which one
// it is, its ideal and its minimum size. The static helpers find a frame's
// splitter and take or give back the sizes of all its rows and columns.
#pragma once

#include "platform/base/CObject.h"

class CObArray;
class CSplitterWnd;
class CWnd;

class COXSplitterColRowState : public CObject {
    DECLARE_SERIAL(COXSplitterColRowState)
public:
    COXSplitterColRowState() = default;
    COXSplitterColRowState(BOOL bRow, int nIndex, int nIdealSize, int nMinSize)
        : m_bRow(bRow), m_nIndex(nIndex), m_nIdealSize(nIdealSize), m_nMinSize(nMinSize)
    {
    }

    void Serialize(CArchive& ar) override;

    // The first child of the window, in Z order, that is a splitter; null
    // when it has none.
    static CSplitterWnd* FindSplitter(CWnd* pWnd);
    // Appends one record per row, then one per column, of the window's
    // splitter; nothing for a window without one.
    static void Capture(CWnd* pWnd, CObArray& states);
    // Gives each record's sizes to the window's splitter in stored order and
    // lays it out; records naming a row or column it lacks are passed over.
    static void Apply(CWnd* pWnd, const CObArray& states);
    // Deletes the records of the array and empties it.
    static void DeleteAll(CObArray& states);

    BOOL m_bRow = TRUE; // FALSE: a column
    int m_nIndex = 0;
    int m_nIdealSize = 0;
    int m_nMinSize = 0;
    int m_nVersion = -1;
};
