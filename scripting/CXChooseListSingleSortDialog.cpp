/*
 * Shows a modal dialog with a prompt and a sorted list and keeps the text of the picked item. The
 * constructor copies the strings, OnInitDialog moves them into the controls once these exist, and
 * OnOK reads the selection back into m_strChosen. A double click takes the same path as the OK
 * button.
 */
#include "scripting/CXChooseListSingleSortDialog.h"

#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CXChooseListSingleSortDialog, CDialog)

BEGIN_MESSAGE_MAP(CXChooseListSingleSortDialog, CDialog)
    ON_LBN_DBLCLK(CXChooseListSingleSortDialog::IDC_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& ChooseTemplate()
{
    // Built once and kept for the process, so the pointer given to InitModalIndirect stays valid
    // until the dialog is run.
    static const DLGTEMPLATE dialog = [] {
        using D = CXChooseListSingleSortDialog;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 220;
        t.cy = 170;
        t.title = u"Choose List";
        // LBS_SORT orders the list itself, so a row's index need not match the position in
        // m_items. LBS_NOTIFY is what makes the list report double clicks.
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
                                                           const CStringList& items, CWnd* pParent)
    : m_strTitle(title), m_strPrompt(prompt)
{
    for (POSITION pos = items.GetHeadPosition(); pos;) m_items.AddTail(items.GetNext(pos));
    InitModalIndirect(&ChooseTemplate(), pParent);
}

BOOL CXChooseListSingleSortDialog::OnInitDialog()
{
    // The base class runs first, before the controls are filled.
    CDialog::OnInitDialog();
    // An empty title keeps the template's own caption.
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    SetDlgItemText(IDC_PROMPT, m_strPrompt);
    const HWND list = ::GetDlgItem(m_hWnd, IDC_LIST);
    for (POSITION pos = m_items.GetHeadPosition(); pos;) {
        const CString& item = m_items.GetNext(pos);
        ::SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
    }
    ::SendMessage(list, LB_SETCURSEL, 0, 0);
    // TRUE lets the dialog manager set the focus, which goes to the list as the first control with
    // a tab stop.
    return TRUE;
}

void CXChooseListSingleSortDialog::OnOK()
{
    const HWND list = ::GetDlgItem(m_hWnd, IDC_LIST);
    const int sel = static_cast<int>(::SendMessage(list, LB_GETCURSEL, 0, 0));
    // Emptied first, so OK without a selection, as with an empty list where LB_GETCURSEL gives -1,
    // leaves an empty choice.
    m_strChosen.Empty();
    if (sel >= 0) {
        const int length = static_cast<int>(::SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(sel), 0));
        if (length > 0) {
            // LB_GETTEXT also writes a terminating null that the length leaves out: an item of 5
            // characters needs room for 6.
            std::u16string text(static_cast<size_t>(length) + 1, u'\0');
            ::SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text.data()));
            m_strChosen = CString(text.c_str());
        }
    }
    // Comes last, because the choice must be stored before the base class ends the dialog.
    CDialog::OnOK();
}

void CXChooseListSingleSortDialog::OnListDoubleClick() { OnOK(); }
