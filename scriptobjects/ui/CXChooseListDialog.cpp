/*
 * Shows the values of a CXList in a resizable dialog and hands back what the user picks.
 * OnInitDialog turns each value into text, adds a row for it and stores a copy in m_values, with
 * the copy's index as the row's item data. OnOK goes back from the selected rows to those copies
 * through RowValue: a single choice lands in m_chosen, several in a new list that TakeChosenList
 * gives away. The mode decides which of four list boxes m_list is attached to, so this must happen
 * before rows are added.
 */
#include "scriptobjects/ui/CXChooseListDialog.h"

#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "scripting/objects/HostMemberTable.h"

#include "controls/CKeyListCtrl.h"
#include "platform/base/globalmem.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/menus.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CXChooseListDialog, CDialog)

BEGIN_MESSAGE_MAP(CXChooseListDialog, CDialog)
    ON_BN_CLICKED(CXChooseListDialog::IDC_SELECT_ALL, OnSelectAll)
    ON_COMMAND(ID_EDIT_COPY, OnCopy)
    ON_MESSAGE(UM_LIST_DEFAULT_ACTION, OnListDefaultAction)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

// The comma expression runs the registration during static initialisation and then yields true.
const bool kRegistered = (RegisterHostTarget(u"CXChooseListDialog"), true);

const DLGTEMPLATE& ChooseListTemplate()
{
    // Built once, at first use. It is static because the dialog keeps only the address and reads
    // the template when it is shown.
    static const DLGTEMPLATE dialog = [] {
        using D = CXChooseListDialog;
        // All four lists lie on one rectangle; the mode shows one of them.
        constexpr DWORD list =
            WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 220;
        t.cy = 170;
        t.title = u"Choose List";
        t.items = {
            {u"Static", u"", D::IDC_PROMPT, 7, 7, 206, 20, WS_VISIBLE},
            {u"ListBox", u"", D::IDC_SINGLE, 7, 30, 206, 112, list},
            {u"ListBox", u"", D::IDC_SINGLE_SORTED, 7, 30, 206, 112, list | LBS_SORT},
            {u"ListBox", u"", D::IDC_MULTIPLE, 7, 30, 206, 112, list | LBS_EXTENDEDSEL},
            {u"ListBox", u"", D::IDC_MULTIPLE_SORTED, 7, 30, 206, 112, list | LBS_EXTENDEDSEL | LBS_SORT},
            {u"Button", u"Select All", D::IDC_SELECT_ALL, 55, 149, 50, 14, button},
            {u"Button", u"OK", IDOK, 109, 149, 50, 14, button | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 163, 149, 50, 14, button},
        };
        return t;
    }();
    return dialog;
}

// Passing the length keeps text with embedded null characters whole.
CString ToCString(const std::u16string& text) { return CString(text.c_str(), static_cast<int>(text.size())); }

} // namespace

CXChooseListDialog::CXChooseListDialog(const CString& title, const CString& prompt, CXList* items,
                                       IDispatch* formatter, Mode mode, int initialIndex, const CString& initialText,
                                       CWnd* pParent)
    : CResize(this), m_strTitle(title), m_strPrompt(prompt), m_pItems(items), m_pFormatter(formatter), m_mode(mode),
      m_initialIndex(initialIndex), m_initialText(initialText)
{
    InitModalIndirect(&ChooseListTemplate(), pParent);
}

CXChooseListDialog::~CXChooseListDialog()
{
    // Still set only if nobody took the list. GetIDispatch(FALSE) adds no reference, so this
    // Release gives up the dialog's own.
    if (m_pChosenList) m_pChosenList->GetIDispatch(FALSE)->Release();
    if (m_hCopyKeys) ::DestroyAcceleratorTable(m_hCopyKeys);
}

bool CXChooseListDialog::CallScript(IDispatch* function, std::initializer_list<CComVariant> args,
                                    CComVariant& result)
{
    result.Clear();
    if (!function) return false;
    // The dispatch convention takes the arguments last to first.
    std::vector<VARIANT> reversed(args.size());
    // Filled from the back: with three arguments the first goes to slot 2, the second to slot 1
    // and the last to slot 0.
    size_t at = args.size();
    for (const CComVariant& arg : args) {
        // VariantCopy clears its target first, so the target has to be a valid empty variant.
        VariantInit(&reversed[--at]);
        VariantCopy(&reversed[at], const_cast<CComVariant*>(&arg));
    }
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    EXCEPINFO info{};
    const HRESULT hr =
        function->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, &info, nullptr);
    // The caller owns the strings of an EXCEPINFO; SysFreeString accepts null for those left
    // unset.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
    for (VARIANT& arg : reversed) VariantClear(&arg);
    if (FAILED(hr)) result.Clear();
    return SUCCEEDED(hr);
}

// A formatter that fails gives empty text, and OnInitDialog then leaves the value out of the list.
CString CXChooseListDialog::ItemText(const VARIANT& value, IDispatch* formatter)
{
    if (!formatter) return ToCString(StringFromVariant(value, u""));
    CComVariant result;
    if (!CallScript(formatter, {CComVariant(value)}, result)) return CString();
    return ToCString(StringFromVariant(result, u""));
}

int CXChooseListDialog::ListId() const
{
    switch (m_mode) {
    case Mode::MultipleUnsorted: return IDC_MULTIPLE;
    case Mode::MultipleSorted: return IDC_MULTIPLE_SORTED;
    case Mode::SingleSorted: return IDC_SINGLE_SORTED;
    case Mode::SingleUnsorted: break;
    }
    return IDC_SINGLE;
}

const VARIANT* CXChooseListDialog::RowValue(int row) const
{
    if (!m_list.m_hWnd || row < 0 || row >= m_list.GetCount()) return nullptr;
    // Sorting separates row numbers from the order of m_values. With "pear" then "apple", the
    // sorted list has "apple" in row 0 with item data 1. An error value of -1 becomes a huge index
    // and fails the range check below.
    const auto index = static_cast<size_t>(m_list.GetItemData(row));
    return index < m_values.size() ? &m_values[index] : nullptr;
}

BOOL CXChooseListDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetUp();
    m_hCopyKeys = CreateCopyKeys();
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    SetDlgItemText(IDC_PROMPT, m_strPrompt);

    // All four boxes start hidden; the one in use is shown after it has been filled.
    for (int id : {IDC_SINGLE, IDC_SINGLE_SORTED, IDC_MULTIPLE, IDC_MULTIPLE_SORTED})
        if (CWnd* box = GetDlgItem(id)) box->ShowWindow(SW_HIDE);
    if (!IsMultiple())
        if (CWnd* selectAll = GetDlgItem(IDC_SELECT_ALL)) selectAll->ShowWindow(SW_HIDE);
    m_list.SubclassDlgItem(ListId(), this);
    // A double click reaches the dialog as the list's default action.
    m_list.SetNotifyWindow(this);

    int widest = 0;
    if (m_pItems) {
        CClientDC dc(&m_list);
        // Text must be measured in the list's own font, or the horizontal extent would not fit the
        // rows.
        CFont* oldFont = dc.SelectObject(m_list.GetFont());
        for (POSITION pos = m_pItems->GetHeadPosition(); pos;) {
            const VARIANT* value = m_pItems->GetNext(pos);
            if (!value) continue;
            const CString text = ItemText(*value, m_pFormatter);
            if (text.IsEmpty()) continue;
            widest = std::max(widest, static_cast<int>(dc.GetTextExtent(text).cx));
            const int row = m_list.AddString(text);
            if (row < 0) continue;
            // The size before the append is the index the copy is about to get, so this line has
            // to come before emplace_back.
            m_list.SetItemData(row, m_values.size());
            m_values.emplace_back(*value);
        }
        dc.SelectObject(oldFont);
    }
    m_list.ShowWindow(SW_SHOW);
    // A list box does not work out its scroll width itself. A widest row of 240 pixels gives an
    // extent of 250.
    m_list.SetHorizontalExtent(widest + 10);

    if (IsMultiple()) {
        // For a multiple-selection list an index of -1 means every row, so it must not reach
        // SetSel.
        if (m_initialIndex != -1) m_list.SetSel(m_initialIndex, TRUE);
    } else {
        // FindString looks for a row that begins with the text, ignoring case. No match gives -1,
        // and SetCurSel(-1) leaves nothing selected. The initial index counts rows as listed,
        // after sorting and without the values that were left out.
        const int row = m_initialText.IsEmpty() ? m_initialIndex : m_list.FindString(-1, m_initialText);
        m_list.SetCurSel(row);
    }
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);

    Add(ListId(), 0, 0, 1, 1);
    Add(IDOK, 1, 1, 1, 1);
    Add(IDCANCEL, 1, 1, 1, 1);
    if (IsMultiple()) Add(IDC_SELECT_ALL, 1, 1, 1, 1);
    // The title becomes part of the section name, so dialogs with different titles keep separate
    // placements.
    m_strSection += m_strTitle;
    LoadPlacement(m_strSection);
    GotoDlgCtrl(&m_list);
    // FALSE tells Windows that the focus has already been set, so it does not move it to the first
    // control.
    return FALSE;
}

HACCEL CXChooseListDialog::CreateCopyKeys()
{
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'C', ID_EDIT_COPY}, {FVIRTKEY | FCONTROL, VK_INSERT, ID_EDIT_COPY}};
    return ::CreateAcceleratorTable(keys, 2);
}

bool CXChooseListDialog::TranslateCopyKeys(HWND dialog, HACCEL keys, MSG* msg)
{
    // Only key messages for the dialog or its children are tried. A match makes
    // TranslateAccelerator send ID_EDIT_COPY as a command, which arrives at OnCopy.
    return keys && msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST &&
           (msg->hwnd == dialog || ::IsChild(dialog, msg->hwnd)) && ::TranslateAccelerator(dialog, keys, msg);
}

BOOL CXChooseListDialog::PreTranslateMessage(MSG* pMsg)
{
    return TranslateCopyKeys(m_hWnd, m_hCopyKeys, pMsg) || CDialog::PreTranslateMessage(pMsg);
}

void CXChooseListDialog::OnSelectAll()
{
    if (!IsMultiple()) return;
    const int rows = m_list.GetCount();
    // SelItemRange is meant for ranges of more than one row, so a single row goes through SetSel;
    // an empty list is left alone.
    if (rows == 1)
        m_list.SetSel(0, TRUE);
    else if (rows > 1)
        m_list.SelItemRange(TRUE, 0, rows - 1);
}

CString CXChooseListDialog::CopyText() const
{
    CString text;
    if (!m_list.m_hWnd) return text;
    if (!IsMultiple()) {
        if (m_list.GetCurSel() >= 0) m_list.GetText(m_list.GetCurSel(), text);
        return text;
    }
    bool first = true;
    for (int row = 0; row < m_list.GetCount(); ++row) {
        // GetSel returns 0 for an unselected row and -1 on an error; both are skipped.
        if (m_list.GetSel(row) <= 0) continue;
        CString line;
        m_list.GetText(row, line);
        // The break goes between lines only: rows "a" and "c" give "a", a line break, "c", with
        // none at the end.
        if (!first) text += u"\n";
        text += line;
        first = false;
    }
    return text;
}

void CXChooseListDialog::CopyToClipboard(HWND owner, const CString& text)
{
    // With nothing to copy the clipboard keeps what it had.
    if (text.IsEmpty() || !::OpenClipboard(owner)) return;
    // Room for the closing null is included: "abc" needs 2 * (3 + 1) = 8 bytes.
    const size_t bytes = sizeof(char16_t) * (static_cast<size_t>(text.GetLength()) + 1);
    // The clipboard needs a movable block. It is allocated before the old content is emptied, so a
    // failed allocation loses nothing.
    if (HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        auto* buffer = static_cast<char16_t*>(::GlobalLock(block));
        std::copy_n(text.GetString(), text.GetLength() + 1, buffer);
        ::GlobalUnlock(block);
        ::EmptyClipboard();
        // Once SetClipboardData succeeds the system owns the block; only after a failure must it
        // be freed here.
        if (!::SetClipboardData(CF_UNICODETEXT, block)) ::GlobalFree(block);
    }
    ::CloseClipboard();
}

void CXChooseListDialog::OnCopy() { CopyToClipboard(m_hWnd, CopyText()); }

LRESULT CXChooseListDialog::OnListDefaultAction(WPARAM, LPARAM)
{
    OnOK();
    return 0;
}

// The caller takes over the reference; clearing the member keeps the destructor from releasing it,
// and a second call returns null.
CXList* CXChooseListDialog::TakeChosenList() { return std::exchange(m_pChosenList, nullptr); }

void CXChooseListDialog::OnOK()
{
    if (IsMultiple()) {
        for (int row = 0; row < m_list.GetCount(); ++row) {
            if (m_list.GetSel(row) <= 0) continue;
            const VARIANT* value = RowValue(row);
            if (!value) continue;
            // Created at the first selected value, so m_pChosenList stays null when nothing is
            // selected.
            if (!m_pChosenList) m_pChosenList = new CXList;
            m_pChosenList->AddVariant(*value);
        }
    } else if (const VARIANT* value = RowValue(m_list.GetCurSel())) {
        m_chosen = *value;
    }
    // Saved while the window still exists, under the name OnInitDialog loaded from.
    SavePlacement(m_strSection);
    CDialog::OnOK();
}

void CXChooseListDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    Resize();
}

void CXChooseListDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CResize::OnGetMinMaxInfo(lpMMI); }
