// The tree's in-place date field for a date cell: the cell's strings give
// its earliest and latest date. Enter or leaving it keeps the date typed,
// Esc drops it, and its own drop-down month calendar does not end it; the
// tree hears one end of each edit.
#pragma once

#include "controlpack/COXCalendar.h"

class COXTreeItem;

class COXTreeCal : public COXCalendar {
    DECLARE_DYNAMIC(COXTreeCal)
public:
    COXTreeCal() = default;
    ~COXTreeCal() override;

    void BeginEdit(int row, int column, COXTreeItem* item);
    void EndEdit(BOOL keep);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    COXTreeItem* GetItem() const { return m_item; }
    void Abandon();

protected:
    void PostNcDestroy() override;
    void OnKillFocus(CWnd* newWnd);
    void OnEditKillFocus() override;
    DECLARE_MESSAGE_MAP()

private:
    // Where the focus went is the field or its month calendar.
    bool FocusStaysHere(HWND to) const;
    int m_column = 0;
    int m_row = 0;
    COXTreeItem* m_item = nullptr;
    BOOL m_ending = FALSE;
};
