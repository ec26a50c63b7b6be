/*
 * Shows one check box row per script option and returns the final checks as a new list of
 * booleans. Rows and options share the same index, which the checks, the callbacks and the result
 * all depend on. A changed check arrives as UM_CHOOSE_OPTION_CHANGED; its handler applies a space
 * key's change, clears the other rows in single mode and then runs the row's script callback. That
 * callback may replace the option and alter the lists, so state is checked again after it returns.
 */
#include "scriptobjects/ui/CXChooseOptions.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/ui/CXChooseListDialog.h"

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

#include <utility>

IMPLEMENT_DYNAMIC(CXChooseOptions, CDialog)

BEGIN_MESSAGE_MAP(CXChooseOptions, CDialog)
    ON_MESSAGE(UM_CHOOSE_OPTION_CHANGED, OnOptionChanged)
    ON_BN_CLICKED(CXChooseOptions::IDC_CHECK_ALL, OnCheckAll)
    ON_BN_CLICKED(CXChooseOptions::IDC_CLEAR_ALL, OnClearAll)
    ON_BN_CLICKED(CXChooseOptions::IDC_AUX, OnAux)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

// The comma expression runs the registration during static initialisation; the bool exists only to
// give it an initialiser.
const bool kRegistered = (RegisterHostTarget(u"CXChooseOptions"), true);

const DLGTEMPLATE& ChooseOptionsTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using D = CXChooseOptions;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 280;
        t.cy = 180;
        t.title = u"Choose Options";
        // The list box has no LBS_SORT, so AddString appends and row n stays option n.
        // LBS_HASSTRINGS makes the owner-drawn list keep the row texts itself.
        t.items = {
            {u"Static", u"", D::IDC_PROMPT, 7, 7, 266, 16, WS_VISIBLE},
            {u"ListBox", u"", D::IDC_OPTIONS, 7, 26, 266, 126,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS |
                 LBS_NOINTEGRALHEIGHT},
            {u"Button", u"Check All", D::IDC_CHECK_ALL, 7, 159, 50, 14, button},
            {u"Button", u"Clear All", D::IDC_CLEAR_ALL, 61, 159, 50, 14, button},
            {u"Button", u"Aux", D::IDC_AUX, 115, 159, 50, 14, button},
            {u"Button", u"OK", IDOK, 169, 159, 50, 14, button | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 223, 159, 50, 14, button},
        };
        return t;
    }();
    return dialog;
}

// The caller's list entry at the index, null past the end.
POSITION PositionAt(CXList* list, int index)
{
    if (!list || index < 0) return nullptr;
    POSITION pos = list->GetHeadPosition();
    // Index 0 gives the head. In a list of two, index 2 steps past both entries and ends with
    // null, the same answer as for an empty list.
    for (int i = 0; pos && i < index; ++i) list->GetNext(pos);
    return pos;
}

} // namespace

CXChooseOptions::CXChooseOptions(const CString& title, const CString& prompt, CXList* options, CXList* checks,
                                 CXList* callbacks, bool multiple, const CString& auxText, IDispatch* auxCallback,
                                 CWnd* pParent)
    : CResize(this), m_strTitle(title), m_strPrompt(prompt), m_strAuxText(auxText), m_pOptions(options),
      m_pChecks(checks), m_pCallbacks(callbacks), m_pAuxCallback(auxCallback), m_bMultiple(multiple)
{
    InitModalIndirect(&ChooseOptionsTemplate(), pParent);
}

CXChooseOptions::~CXChooseOptions()
{
    // Drops a result that OK made but nobody took. GetIDispatch(FALSE) adds no reference, so this
    // Release gives up the list's own one.
    if (m_pResult) m_pResult->GetIDispatch(FALSE)->Release();
}

CString CXChooseOptions::OptionText(const VARIANT& option)
{
    if (auto* association = static_cast<CXAssociation*>(VariantToObject(option, RUNTIME_CLASS(CXAssociation))))
        return association->KeyText();
    const std::u16string text = StringFromVariant(option, u"");
    return CString(text.c_str(), static_cast<int>(text.size()));
}

// Clearing the member in the same step hands the reference over: the destructor no longer releases
// it, and a second call gives null.
CXList* CXChooseOptions::TakeResult() { return std::exchange(m_pResult, nullptr); }

BOOL CXChooseOptions::OnInitDialog()
{
    if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_DIALOG_ICON))) SetIcon(icon, TRUE);
    CDialog::OnInitDialog();
    SetUp();
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    SetDlgItemText(IDC_PROMPT, m_strPrompt);
    m_list.SubclassDlgItem(IDC_OPTIONS, this);

    if (CWnd* aux = GetDlgItem(IDC_AUX)) {
        const bool shown = !m_strAuxText.IsEmpty() && m_pAuxCallback;
        if (shown) aux->SetWindowText(m_strAuxText);
        aux->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
    if (m_pOptions)
        for (POSITION pos = m_pOptions->GetHeadPosition(); pos;) {
            const VARIANT* option = m_pOptions->GetNext(pos);
            // A null entry still gets a row, with empty text. Skipping it would shift later rows
            // away from their options, flags and callbacks.
            m_list.AddString(option ? OptionText(*option) : CString());
        }
    if (m_pChecks) {
        int row = 0;
        // Stops at the shorter of the two, so surplus flags are ignored and rows without a flag
        // are not touched. The checks are set directly, without calling any change callback from
        // here.
        for (POSITION pos = m_pChecks->GetHeadPosition(); pos && row < m_list.GetCount(); ++row) {
            const VARIANT* flag = m_pChecks->GetNext(pos);
            m_list.SetCheck(row, flag && VariantToBool(*flag, false) ? 1 : 0);
        }
    }

    Add(IDC_OPTIONS, 0, 0, 1, 1);
    for (int id : {IDOK, IDCANCEL, static_cast<int>(IDC_AUX), static_cast<int>(IDC_CHECK_ALL),
                   static_cast<int>(IDC_CLEAR_ALL)})
        Add(id, 1, 1, 1, 1);
    // The title becomes part of the placement key, so a chooser titled "Pick" uses
    // "Dialog:ChooseOptionsPick". OnOK saves under the same string.
    m_strSection += m_strTitle;
    LoadPlacement(m_strSection);
    return TRUE;
}

BOOL CXChooseOptions::PreTranslateMessage(MSG* pMsg)
{
    // The space key turns the current row's check over here rather than in
    // the list, so that it goes through the same change handling as a click.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE && pMsg->hwnd == m_list.m_hWnd) {
        const int row = m_list.GetCurSel();
        if (row >= 0 && row < m_list.GetCount()) {
            // Posts the state the row had: a checked row sends -1 and an unchecked one -2.
            // Returning TRUE afterwards keeps the key from the list, which could otherwise act on
            // it as well.
            PostMessage(UM_CHOOSE_OPTION_CHANGED, static_cast<WPARAM>(row), m_list.GetCheck(row) == 1 ? -1 : -2);
            return TRUE;
        }
    }
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CXChooseOptions::OnOptionChanged(WPARAM wParam, LPARAM lParam)
{
    const int row = static_cast<int>(wParam);
    // The message is posted, so the row is checked again on arrival; the list may have changed
    // since.
    if (!m_list.m_hWnd || row < 0 || row >= m_list.GetCount()) return 0;
    // Turns the old state into the new one: -1 (was checked) clears the row, -2 (was not) checks
    // it. 0 means that the check is already in place and is left alone.
    if (lParam < 0) m_list.SetCheck(row, lParam != -1 ? 1 : 0);
    if (!m_bMultiple)
        for (int other = 0; other < m_list.GetCount(); ++other)
            if (other != row && m_list.GetCheck(other) != 0) m_list.SetCheck(other, 0);
    // Only the row that was changed gets its callback, not the rows that single mode has just
    // cleared. It runs last, so the script is called with the checks already settled.
    CallChangeCallback(row);
    return 0;
}

void CXChooseOptions::CallChangeCallback(int row)
{
    // The first option never has a change callback.
    if (!m_pCallbacks || !m_pOptions || row < 1) return;
    const VARIANT* callback = m_pCallbacks->GetAt(row);
    const VARIANT* option = m_pOptions->GetAt(row);
    if (!callback || !option || callback->vt != VT_DISPATCH || !callback->pdispVal) return;
    CComVariant answer;
    // The script gets the zero-based row, so the second option arrives as 1. The option is passed
    // as a copy, which stays valid if the script changes its list.
    if (!CXChooseListDialog::CallScript(callback->pdispVal, {CComVariant(static_cast<LONG>(row)), CComVariant(*option)},
                                        answer))
        return;
    // An answer without a value means no replacement: the option, its row and its check stay as
    // they are.
    if (answer.vt == VT_EMPTY || answer.vt == VT_NULL || answer.vt == VT_ERROR) return;
    // The script may have changed its lists meanwhile: the row and the
    // option are looked up again.
    if (POSITION at = PositionAt(m_pOptions, row)) m_pOptions->SetItemValue(at, answer);
    // The list box is tested apart from the option list, because the script ran in between and
    // either may have changed.
    if (!m_list.m_hWnd || row >= m_list.GetCount()) return;
    const bool current = m_list.GetCurSel() == row;
    // A list box cannot change a row's text in place, so the row is deleted and inserted anew.
    // This works for the last row too: of four rows, deleting row 3 leaves three, and inserting at
    // 3 appends. Deleting also loses the selection, hence the note taken beforehand.
    m_list.DeleteString(static_cast<UINT>(row));
    m_list.InsertString(row, OptionText(answer));
    if (current) m_list.SetCurSel(row);
}

void CXChooseOptions::SetAll(int check)
{
    // Sets the checks directly instead of going through OnOptionChanged, so neither the
    // single-choice rule nor a change callback is applied here.
    for (int row = 0; row < m_list.GetCount(); ++row) m_list.SetCheck(row, check);
}

void CXChooseOptions::OnCheckAll() { SetAll(1); }

void CXChooseOptions::OnClearAll() { SetAll(0); }

void CXChooseOptions::OnAux()
{
    CComVariant ignored;
    CXChooseListDialog::CallScript(m_pAuxCallback, {}, ignored);
}

void CXChooseOptions::OnOK()
{
    SavePlacement(m_strSection);
    // Releases a list left by an earlier OK that was not taken, so that it does not leak.
    if (m_pResult) m_pResult->GetIDispatch(FALSE)->Release();
    m_pResult = new CXList;
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    for (int row = 0; row < m_list.GetCount(); ++row) {
        // Only state 1 counts as checked; any other state gives false. A boolean variant owns no
        // memory, so one flag serves all rows and needs no clearing.
        flag.boolVal = m_list.GetCheck(row) == 1 ? VARIANT_TRUE : VARIANT_FALSE;
        m_pResult->AddVariant(flag);
    }
    CDialog::OnOK();
}

void CXChooseOptions::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    Resize();
}

void CXChooseOptions::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CResize::OnGetMinMaxInfo(lpMMI); }
