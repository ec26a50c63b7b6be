// The sorted single-choice list of scripts: a prompt above a sorted list of
// the texts of a list's values, the first row current. OK (or a double click
// on a row) gives a copy of the current row's value, Cancel nothing. Ctrl+C
// and Ctrl+Insert copy the current row's text.
//
// Row texts follow CXChooseListDialog::ItemText: values whose text is empty
// get no row. Every row keeps a private copy of its value.
#pragma once

#include "controls/CResize.h"
#include "platform/com/ComPtr.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"

#include <vector>

class CXList;

class CXChooseListSingleSortDialog : public CDialog, public CResize {
    DECLARE_DYNAMIC(CXChooseListSingleSortDialog)
public:
    enum { IDD = 1561, IDC_PROMPT = 1105, IDC_LIST = 1201 };

    // `items` and `formatter` are the caller's: it keeps them for the run.
    CXChooseListSingleSortDialog(const CString& title, const CString& prompt, CXList* items, IDispatch* formatter,
                                 CWnd* pParent = nullptr);
    ~CXChooseListSingleSortDialog() override;
    CXChooseListSingleSortDialog(const CXChooseListSingleSortDialog&) = delete;
    CXChooseListSingleSortDialog& operator=(const CXChooseListSingleSortDialog&) = delete;

    CListBox& GetList() { return m_list; }
    // After OK: the chosen value; empty when no row was current.
    const VARIANT& GetChosenValue() const { return m_chosen; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnListDoubleClick();
    afx_msg void OnCopy();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

private:
    CString m_strTitle;
    CString m_strPrompt;
    CString m_strSection{u"Dialog:ChooseList"};
    CXList* m_pItems;
    IDispatch* m_pFormatter;
    CListBox m_list;
    std::vector<CComVariant> m_values; // one per row, the row's data is its index
    CComVariant m_chosen;
    HACCEL m_hCopyKeys = nullptr;
};
