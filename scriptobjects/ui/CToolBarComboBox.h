// The window of a script toolbar's combo box: an owner-drawn drop-down combo
// in the editor's colours and font. Opening the list asks the owner's
// drop-down handler for the rows; a pick or typing runs the owner's change
// handlers. While its edit field has the focus it is the program's Edit
// command target: Cut, Copy, Paste, Delete and Select All (menu or keys) act
// on it, and the editor's own commands are disabled.
#pragma once

#include "platform/mfc/CComboBox.h"

#include <vector>

class CXToolBarComboBoxButton;

class CToolBarComboBox : public CComboBox {
    DECLARE_DYNAMIC(CToolBarComboBox)
public:
    explicit CToolBarComboBox(CXToolBarComboBoxButton& owner);
    ~CToolBarComboBox() override;
    CToolBarComboBox(const CToolBarComboBox&) = delete;
    CToolBarComboBox& operator=(const CToolBarComboBox&) = delete;

    // The style bits of an owner-drawn combo with strings, automatic
    // horizontal scrolling and a vertical scroll bar, added to the bar's
    // drop-down style.
    static constexpr DWORD kOwnerDrawnStyle = 0x00201260;

    // Rows the drop-down handler gave: the list emptied, the rows added
    // (empty ones left out) and one empty row last; the row at `select` is
    // chosen, else the text is kept.
    void FillRows(const std::vector<CString>& rows, int select);

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    int CompareItem(LPCOMPAREITEMSTRUCT item) override;
    void DeleteItem(LPDELETEITEMSTRUCT) override {}
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnDropDown();
    afx_msg void OnSelChange();
    afx_msg void OnEditChange();
    afx_msg void OnFocusIn();
    afx_msg void OnFocusOut();
    DECLARE_MESSAGE_MAP()

private:
    HWND EditWindow() const;
    void TakeSchemeLook();
    // Runs one of the Edit commands; true when it is one.
    bool RunEditCommand(UINT id);

    CXToolBarComboBoxButton& m_owner;
    HBRUSH m_brush = nullptr;
    HFONT m_font = nullptr;
    // Set while the combo changes its own text: no change handlers then.
    bool m_changing = false;
};
