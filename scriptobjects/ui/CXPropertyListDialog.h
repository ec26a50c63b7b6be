// The property list dialog of scripts: two columns of names and values, a
// value edited in place by a click on its row. Each row's action decides its
// editor: a plain edit box (a null action), an edit box with a drop-down of
// choices (a List), an edit box with a "..." button that calls a script
// function with the value and the name and shows its answer (a function),
// or none (any other action: the row cannot be edited). On OK every value
// goes back into the caller's values list as text; Cancel changes nothing.
//
// The dialog holds no references to the three lists: the caller keeps them
// for the modal run.
#pragma once

#include "controls/CItemEdit.h"
#include "controls/CItemListBox.h"
#include "controls/CItemListCtrl.h"
#include "controls/CResize.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDialog.h"

#include <vector>

class CXList;

class CXPropertyListDialog : public CDialog, public CResize {
    DECLARE_DYNAMIC(CXPropertyListDialog)
public:
    enum {
        IDD = 1552,
        IDC_PROMPT = 1105,
        IDC_LIST = 1023,
        IDC_CREATE = 1024,
        IDC_EDIT = 1252,
        IDC_BROWSE = 1253,
        IDC_DROP_DOWN = 1255,
        IDC_CHOICES = 1256,
        IDC_REMOVE = 1257,
        IDC_HELP_BUTTON = 1455,
        IDI_DIALOG_ICON = 208,
    };
    // The editor a row's action gives.
    enum class Editor { None, Text, Choices, Button };
    static Editor EditorFor(const VARIANT* action);

    CXPropertyListDialog(const CString& title, const CString& prompt, const CString& nameHeader,
                         const CString& valueHeader, CXList* names, CXList* values, CXList* actions,
                         CWnd* pParent = nullptr);

    // The row's value text ("" outside the rows).
    CString GetValueAt(int row) const;
    // A row outside the rows appends the text.
    void SetValueAt(const CString& text, int row);
    int GetRowCount() const { return static_cast<int>(m_values.size()); }
    // The row being edited, -1 when none.
    int GetEditRow() const { return m_editRow; }
    CItemEdit& GetEditBox() { return m_edit; }
    CItemListBox& GetChoiceList() { return m_choices; }

    // Starts editing a row, as a click at the point (list coordinates) does.
    void EditRowAt(POINT point);
    // Ends the edit that is going on, keeping the edit box's text.
    void CommitEdit();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // After a row started or stopped being edited.
    virtual void OnEditRowChanged() {}
    afx_msg LRESULT OnSelectAt(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRedrawItem(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnChildClicked(WPARAM wParam, LPARAM lParam);
    afx_msg void OnDropDown();
    afx_msg void OnBrowse();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg LRESULT OnDrawItemMessage(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CItemListCtrl m_list;
    CItemEdit m_edit;
    CItemListBox m_choices;
    bool m_highlight = false;

private:
    const VARIANT* ActionOf(int row) const;
    CString NameOf(int row) const;
    // The value cell of a row in the list's client coordinates.
    CRect ValueCell(int row) const;
    void FitValueColumn();

    CString m_strTitle;
    CString m_strPrompt;
    CString m_strNameHeader;
    CString m_strValueHeader;
    CString m_strSection{u"Dialog:PropertyList"};
    CXList* m_pNames;
    CXList* m_pValues;
    CXList* m_pActions;
    std::vector<CString> m_values;
    std::vector<CString> m_names;
    std::vector<const VARIANT*> m_actions;
    int m_editRow = -1;
};
