// The edit of the option tree's spinner: its arrow keys step the spinner,
// and typing and the editing commands are allowed only when the spinner
// lets the user edit.
#pragma once

#include "platform/mfc/CEdit.h"

class COptionTreeSpinnerButton;

// Messages from the edit to its spinner.
constexpr UINT SPM_EDITKILLFOCUS = 0x502;
constexpr UINT SPM_EDITCHANGED = 0x503;
constexpr UINT SPM_STEPUP = 0x504;
constexpr UINT SPM_STEPDOWN = 0x505;

class COptionTreeSpinnerEdit : public CEdit {
    DECLARE_DYNAMIC(COptionTreeSpinnerEdit)
public:
    // Commands of the context menu.
    static constexpr UINT kUndo = 199, kCut = 768, kCopy = 769, kPaste = 770, kDelete = 771, kSelectAll = 0x7400;

    COptionTreeSpinnerEdit() = default;
    void SetOwner(COptionTreeSpinnerButton* owner) { m_owner = owner; }
    COptionTreeSpinnerButton* GetSpinner() const { return m_owner; }
    // Whether each command of the context menu is enabled now.
    bool IsCommandEnabled(UINT command) const;

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnChange();
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnContextMenu(CWnd* wnd, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    bool UserMayEdit() const;

    COptionTreeSpinnerButton* m_owner = nullptr;
};
