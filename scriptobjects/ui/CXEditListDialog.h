// The list editor of scripts: the texts of a list's values in a list box,
// sorted or in the list's order, with buttons in a column at the right to
// add rows through a script callback ("Add..." and two "Special..."
// buttons), remove them, move them up and down (unsorted only) and ask a
// help callback. A double click on a row asks the add callback for its new
// text.
//
// OK gives a new list: with `keepValues` the rows' values (each row keeps a
// private copy of its value), else the rows' texts. Cancel gives nothing.
// The caller keeps its list and callbacks for the run; the dialog holds no
// reference.
#pragma once

#include "controls/CResize.h"
#include "platform/com/oaidl.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"

#include <memory>
#include <vector>

class CComVariant;
class CXList;

class CXEditListDialog : public CDialog, public CResize {
    DECLARE_DYNAMIC(CXEditListDialog)
public:
    enum {
        IDD = 1554,
        IDC_PROMPT = 1105,
        IDC_LIST = 1023,
        IDC_ADD = 1024,
        IDC_REMOVE = 1257,
        IDC_REMOVE_ALL = 1258,
        IDC_MOVE_UP = 1279,
        IDC_MOVE_DOWN = 1280,
        IDC_SPECIAL1 = 1409,
        IDC_SPECIAL2 = 1410,
        IDC_HELP_BUTTON = 57670,
    };
    struct Options {
        IDispatch* formatter = nullptr;
        IDispatch* add = nullptr;
        IDispatch* help = nullptr;
        IDispatch* special1 = nullptr;
        CString special1Text;
        IDispatch* special2 = nullptr;
        CString special2Text;
        bool keepValues = false;
        bool noRemove = false;
        bool sorted = true;
    };

    CXEditListDialog(const CString& title, const CString& prompt, CXList* items, const Options& options,
                     CWnd* pParent = nullptr);
    ~CXEditListDialog() override;
    CXEditListDialog(const CXEditListDialog&) = delete;
    CXEditListDialog& operator=(const CXEditListDialog&) = delete;

    CListBox& GetList() { return m_list; }
    // After OK: the edited list with its one reference, which the caller
    // takes over.
    CXList* TakeResult();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    afx_msg void OnSelectionChange();
    afx_msg void OnListDoubleClick();
    afx_msg void OnAdd();
    afx_msg void OnSpecial1();
    afx_msg void OnSpecial2();
    afx_msg void OnHelpButton();
    afx_msg void OnRemove();
    afx_msg void OnRemoveAll();
    afx_msg void OnMoveUp();
    afx_msg void OnMoveDown();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

private:
    // Adds a row for the value at `at` (appended when -1; the sorted list
    // finds its own place); an empty text adds nothing. Returns the row.
    int AddRow(const CString& text, const VARIANT* value, int at = -1);
    void DeleteRow(int row);
    // Adds the rows a callback's answer brings: a list's entries, or the
    // answer itself.
    void AddAnswer(const VARIANT& answer);
    void AskCallback(IDispatch* callback);
    void MoveCurrent(int by);
    void UpdateButtons();
    void LayOutButtons();

    CString m_strTitle;
    CString m_strPrompt;
    CString m_strSection{u"Dialog:ReorderList"};
    CXList* m_pItems;
    Options m_options;
    CListBox m_list;
    std::vector<std::unique_ptr<CComVariant>> m_copies;
    int m_widest = 0;
    CXList* m_pResult = nullptr;
};
