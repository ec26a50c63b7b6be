// The option chooser of scripts: one check box row per option (an
// association shows its key), checked from an initial list of flags.
// "Check All" and "Clear All" set every row; with `multiple` off, checking
// a row unchecks the others. A change callback given for an option (any but
// the first) is called as callback(row, option) when that row's check
// changes; an answer replaces the option in the caller's list and its row,
// which starts unchecked. "Aux" calls the aux callback, shown only when it
// has both a text and a callback.
//
// OK gives a new list of one boolean per row, in row order. The caller
// keeps its lists and callbacks for the run; the dialog holds no reference.
#pragma once

#include "controls/CItemCheckListBox.h"
#include "controls/CResize.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDialog.h"

class CXList;

class CXChooseOptions : public CDialog, public CResize {
    DECLARE_DYNAMIC(CXChooseOptions)
public:
    enum {
        IDD = 1553,
        IDC_PROMPT = 1105,
        IDC_OPTIONS = 1200,
        IDC_AUX = 1258,
        IDC_CHECK_ALL = 1419,
        IDC_CLEAR_ALL = 1420,
        IDI_DIALOG_ICON = 208,
    };

    CXChooseOptions(const CString& title, const CString& prompt, CXList* options, CXList* checks, CXList* callbacks,
                    bool multiple, const CString& auxText, IDispatch* auxCallback, CWnd* pParent = nullptr);
    ~CXChooseOptions() override;
    CXChooseOptions(const CXChooseOptions&) = delete;
    CXChooseOptions& operator=(const CXChooseOptions&) = delete;

    // An option's row text: an association's key, else the option as text.
    static CString OptionText(const VARIANT& option);

    CItemCheckListBox& GetList() { return m_list; }
    // After OK: the list of flags with its one reference, which the caller
    // takes over.
    CXList* TakeResult();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // wParam the row; lParam 0 when the check is already set, -1 or -2 for
    // the space key on a row that was checked or not.
    afx_msg LRESULT OnOptionChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnCheckAll();
    afx_msg void OnClearAll();
    afx_msg void OnAux();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

private:
    void SetAll(int check);
    void CallChangeCallback(int row);

    CString m_strTitle;
    CString m_strPrompt;
    CString m_strAuxText;
    CString m_strSection{u"Dialog:ChooseOptions"};
    CXList* m_pOptions;
    CXList* m_pChecks;
    CXList* m_pCallbacks;
    IDispatch* m_pAuxCallback;
    bool m_bMultiple;
    CItemCheckListBox m_list;
    CXList* m_pResult = nullptr;
};
