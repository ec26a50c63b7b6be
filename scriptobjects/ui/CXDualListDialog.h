// The two-list mover of scripts: the values of an "available" and a
// "chosen" list, each shown by its text in a sorted list box, moved between
// the two with the buttons or a double click. On OK both of the caller's
// lists are rewritten with the values each list box holds, in the order it
// shows them; Cancel leaves them as they were.
//
// Every value shown is a private copy whose address is its row's id, so two
// values with one text stay two rows. The dialog holds one reference on
// each list and on the formatter for its whole life.
#pragma once

#include "controls/CDualListManager.h"
#include "controls/CResize.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"

#include <memory>
#include <vector>

class CComVariant;
class CXList;

class CXDualListDialog : public CDialog, public CResize {
    DECLARE_DYNAMIC(CXDualListDialog)
public:
    enum {
        IDD = 311,
        IDC_PROMPT = 1105,
        IDC_CHOSEN_LABEL = 1425,
        IDC_AVAILABLE_LABEL = 1426,
        IDC_AVAILABLE = 1427,
        IDC_CHOSEN = 1421,
    };

    CXDualListDialog(const CString& title, const CString& prompt, const CString& availableLabel,
                     const CString& chosenLabel, CXList* available, CXList* chosen, IDispatch* formatter,
                     CWnd* pParent = nullptr);
    ~CXDualListDialog() override;
    CXDualListDialog(const CXDualListDialog&) = delete;
    CXDualListDialog& operator=(const CXDualListDialog&) = delete;

    // A value's row text: the formatter's answer for a copy of the value, or
    // the value itself as text; "No Value" when the call fails or the answer
    // (or the value) has no text form.
    static CString ItemText(const VARIANT& value, IDispatch* formatter);

    CListBox& GetAvailableList() { return m_availableList; }
    CListBox& GetChosenList() { return m_chosenList; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

private:
    // Adds a copy of every value of the list to one side of the manager.
    void AddValues(CXList* list, bool chosen, int& widest);
    // Empties the caller's list and appends the values of the box's rows.
    static void WriteBack(CListBox& box, CXList* list);

    CString m_strTitle;
    CString m_strPrompt;
    CString m_strAvailableLabel;
    CString m_strChosenLabel;
    CString m_strSection{u"Dialog:DualList"};
    CXList* m_pAvailable;
    CXList* m_pChosen;
    IDispatch* m_pFormatter;
    CListBox m_availableList;
    CListBox m_chosenList;
    CDualListManager m_manager;
    std::vector<std::unique_ptr<CComVariant>> m_copies;
    bool m_bManagerBound = false;
};
