// The list chooser of scripts: the texts of a list's values in a list box,
// sorted or in the list's order, one of them or several to pick. OK gives a
// copy of the picked value (single modes) or a new list of copies of the
// picked values in row order (multiple modes); nothing picked gives nothing,
// not an empty list. Ctrl+C and Ctrl+Insert copy the picked rows' texts.
//
// A value's row text is a script formatter's answer for it, or the value
// itself as text; values whose text is empty get no row. Every row keeps a
// private copy of its value, so a script that changes its list while the
// chooser is up never leaves a row pointing at a freed value.
//
// The helpers ItemText, CallScript and CopyToClipboard serve the whole family of script
// choice dialogs.
#pragma once

#include "controls/CResize.h"
#include "platform/com/ComPtr.h"
#include "platform/mfc/CDialog.h"
#include "controls/CChooseListbox.h"

#include <initializer_list>
#include <vector>

class CXList;

class CXChooseListDialog : public CDialog, public CResize {
    DECLARE_DYNAMIC(CXChooseListDialog)
public:
    enum {
        IDD = 221,
        IDC_PROMPT = 1105,
        IDC_MULTIPLE = 1200,
        IDC_SINGLE_SORTED = 1201,
        IDC_MULTIPLE_SORTED = 1203,
        IDC_SINGLE = 1204,
        IDC_SELECT_ALL = 1225,
    };
    enum class Mode { SingleUnsorted, SingleSorted, MultipleUnsorted, MultipleSorted };

    // `items` and `formatter` are the caller's: it keeps them for the run.
    CXChooseListDialog(const CString& title, const CString& prompt, CXList* items, IDispatch* formatter, Mode mode,
                       int initialIndex = -1, const CString& initialText = CString(), CWnd* pParent = nullptr);
    ~CXChooseListDialog() override;
    CXChooseListDialog(const CXChooseListDialog&) = delete;
    CXChooseListDialog& operator=(const CXChooseListDialog&) = delete;

    // A value's row text: the formatter's answer for a copy of the value, or
    // the value itself as text; "" when the call fails or the answer (or
    // the value) has no text form.
    static CString ItemText(const VARIANT& value, IDispatch* formatter);
    // Ctrl+C and Ctrl+Insert as the Copy command: the choosers' own keys.
    static HACCEL CreateCopyKeys();
    // Takes a copy key pressed in the dialog or one of its controls.
    static bool TranslateCopyKeys(HWND dialog, HACCEL keys, MSG* msg);
    // Calls a script function (its default member, as a method) with the
    // arguments in the script's order; false when the call failed.
    static bool CallScript(IDispatch* function, std::initializer_list<CComVariant> args, CComVariant& result);
    // Replaces the clipboard's content with the text; an empty text leaves it.
    static void CopyToClipboard(HWND owner, const CString& text);

    bool IsMultiple() const { return m_mode == Mode::MultipleUnsorted || m_mode == Mode::MultipleSorted; }
    // The one list box shown for the mode.
    CChooseListbox& GetList() { return m_list; }
    // After OK in a single mode: the picked value, empty when none.
    const VARIANT& GetChosenValue() const { return m_chosen; }
    // After OK in a multiple mode: the list of picked values with its one
    // reference, which the caller takes over; null when none was picked.
    CXList* TakeChosenList();
    // What the copy command puts on the clipboard: the picked rows' texts,
    // one line each, no line end after the last.
    CString CopyText() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    afx_msg void OnSelectAll();
    afx_msg void OnCopy();
    afx_msg LRESULT OnListDefaultAction(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    DECLARE_MESSAGE_MAP()

private:
    int ListId() const;
    const VARIANT* RowValue(int row) const;

    CString m_strTitle;
    CString m_strPrompt;
    CString m_strSection{u"Dialog:ChooseList"};
    CXList* m_pItems;
    IDispatch* m_pFormatter;
    Mode m_mode;
    int m_initialIndex;
    CString m_initialText;
    CChooseListbox m_list;
    std::vector<CComVariant> m_values; // one per row, the row's data is its index
    CComVariant m_chosen;
    CXList* m_pChosenList = nullptr;
    HACCEL m_hCopyKeys = nullptr;
};
