/*
 * Builds its dialog template in memory, fills a sorted list box from the script's list and hands
 * back the value behind the row that was current at OK. Sorting moves rows as they are added, so
 * each row carries an index into m_values as its item data, and OnOK goes back from row to value
 * through it. Formatting, copy keys and clipboard work are borrowed from CXChooseListDialog's
 * static helpers.
 */
#include "scriptobjects/ui/CXChooseListSingleSortDialog.h"

#include "app/shared/CXList.h"
#include "scriptobjects/ui/CXChooseListDialog.h"

#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/menus.h"

IMPLEMENT_DYNAMIC(CXChooseListSingleSortDialog, CDialog)

BEGIN_MESSAGE_MAP(CXChooseListSingleSortDialog, CDialog)
    ON_LBN_DBLCLK(CXChooseListSingleSortDialog::IDC_LIST, OnListDoubleClick)
    ON_COMMAND(ID_EDIT_COPY, OnCopy)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& ChooseTemplate()
{
    // Built once, on the first call. The static keeps the template alive, since the constructor
    // passes its address on and the dialog is run later.
    static const DLGTEMPLATE dialog = [] {
        using D = CXChooseListSingleSortDialog;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 220;
        t.cy = 170;
        t.title = u"Choose List";
        t.items = {
            {u"Static", u"", D::IDC_PROMPT, 7, 7, 206, 20, WS_VISIBLE},
            {u"ListBox", u"", D::IDC_LIST, 7, 30, 206, 112,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT},
            {u"Button", u"OK", IDOK, 109, 149, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 163, 149, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

} // namespace

CXChooseListSingleSortDialog::CXChooseListSingleSortDialog(const CString& title, const CString& prompt,
                                                           CXList* items, IDispatch* formatter, CWnd* pParent)
    : CResize(this), m_strTitle(title), m_strPrompt(prompt), m_pItems(items), m_pFormatter(formatter)
{
    InitModalIndirect(&ChooseTemplate(), pParent);
}

CXChooseListSingleSortDialog::~CXChooseListSingleSortDialog()
{
    // The table is created in OnInitDialog, so it is still null when the dialog was never run.
    if (m_hCopyKeys) ::DestroyAcceleratorTable(m_hCopyKeys);
}

BOOL CXChooseListSingleSortDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetUp();
    m_hCopyKeys = CXChooseListDialog::CreateCopyKeys();
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    SetDlgItemText(IDC_PROMPT, m_strPrompt);
    m_list.SubclassDlgItem(IDC_LIST, this);
    if (m_pItems) {
        for (POSITION pos = m_pItems->GetHeadPosition(); pos;) {
            const VARIANT* value = m_pItems->GetNext(pos);
            if (!value) continue;
            const CString text = CXChooseListDialog::ItemText(*value, m_pFormatter);
            if (text.IsEmpty()) continue;
            const int row = m_list.AddString(text);
            // A list box reports failure with a negative row; skipping it keeps m_values free of
            // entries that no row refers to.
            if (row < 0) continue;
            // The index is taken before the value is appended. With "pear" then "apple", pear gets
            // data 0, then apple lands in row 0 with data 1 and pushes pear to row 1; picking row
            // 0 gives m_values[1], apple.
            m_list.SetItemData(row, m_values.size());
            m_values.emplace_back(*value);
        }
    }
    // On an empty list this selects nothing, so GetCurSel stays negative and OK leaves m_chosen
    // empty.
    m_list.SetCurSel(0);
    Add(IDC_LIST, 0, 0, 1, 1);
    Add(IDOK, 1, 1, 1, 1);
    Add(IDCANCEL, 1, 1, 1, 1);
    m_strSection += m_strTitle;
    LoadPlacement(m_strSection);
    // The keyboard starts in the list, so that typing picks a row at once.
    GotoDlgCtrl(&m_list);
    // FALSE tells the dialog manager that the focus has been set here; TRUE would move it to the
    // default control.
    return FALSE;
}

BOOL CXChooseListSingleSortDialog::PreTranslateMessage(MSG* pMsg)
{
    return CXChooseListDialog::TranslateCopyKeys(m_hWnd, m_hCopyKeys, pMsg) || CDialog::PreTranslateMessage(pMsg);
}

void CXChooseListSingleSortDialog::OnCopy()
{
    CString text;
    // With no current row the text stays empty, and CopyToClipboard then leaves the clipboard as
    // it was.
    if (m_list.GetCurSel() >= 0) m_list.GetText(m_list.GetCurSel(), text);
    CXChooseListDialog::CopyToClipboard(m_hWnd, text);
}

void CXChooseListSingleSortDialog::OnOK()
{
    m_chosen.Clear();
    const int row = m_list.GetCurSel();
    if (row >= 0) {
        const auto index = static_cast<size_t>(m_list.GetItemData(row));
        // The bound also catches a failed GetItemData: its -1 becomes a huge size_t and no value
        // is read.
        if (index < m_values.size()) m_chosen = m_values[index];
    }
    // Saved while the window still has its placement, before the base class ends the dialog.
    SavePlacement(m_strSection);
    CDialog::OnOK();
}

void CXChooseListSingleSortDialog::OnListDoubleClick() { OnOK(); }

void CXChooseListSingleSortDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    Resize();
}

void CXChooseListSingleSortDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CResize::OnGetMinMaxInfo(lpMMI); }
