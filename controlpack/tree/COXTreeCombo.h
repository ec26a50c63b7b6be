// The tree's in-place drop-down list for a cell whose choices are fixed.
// Enter or leaving it keeps the choice, Esc drops it; either way the tree
// hears one end of the edit.
#pragma once

#include "platform/mfc/CComboBox.h"

class COXTreeCtrl;
class COXTreeItem;

class COXTreeCombo : public CComboBox {
    DECLARE_DYNAMIC(COXTreeCombo)
public:
    COXTreeCombo() = default;
    ~COXTreeCombo() override;

    void BeginEdit(COXTreeItem* item, int row, int column);
    void EndEdit(BOOL keep);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    COXTreeItem* GetItem() const { return m_item; }
    // Closes the window without a word to anybody (the tree goes away).
    void Abandon();

    static constexpr UINT kId = 100;

protected:
    void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()

private:
    BOOL m_ending = FALSE;
    int m_column = 0;
    int m_row = 0;
    COXTreeItem* m_item = nullptr;
};

// The end of an in-place edit as the tree's parent hears it: LVN_ENDLABELEDIT
// from the tree's window with the editor's id, the row (-1 when cancelled),
// the column and the editor's text (or that of textFrom).
void SendTreeEditEnd(HWND editor, UINT editorId, int row, int column, HWND textFrom = nullptr);
