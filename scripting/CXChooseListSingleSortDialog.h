// The sorted single-choice list dialog of scripts: a prompt above a sorted
// list of the items' texts; OK (or a double click on an item) gives the
// chosen text, Cancel nothing.
#pragma once

#include "platform/base/collections.h"
#include "platform/mfc/CDialog.h"

class CXChooseListSingleSortDialog : public CDialog {
    DECLARE_DYNAMIC(CXChooseListSingleSortDialog)
public:
    enum { IDD = 1561, IDC_PROMPT = 1105, IDC_LIST = 1201 };

    CXChooseListSingleSortDialog(const CString& title, const CString& prompt, const CStringList& items,
                                 CWnd* pParent = nullptr);

    // After OK: the chosen item's text; empty when none was chosen.
    const CString& GetChosen() const { return m_strChosen; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnListDoubleClick();
    DECLARE_MESSAGE_MAP()

private:
    CString m_strTitle;
    CString m_strPrompt;
    CStringList m_items;
    CString m_strChosen;
};
