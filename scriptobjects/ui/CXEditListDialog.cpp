/*
 * Runs a modal editor for one list and builds a new list from its rows on OK. OnInitDialog shows
 * the buttons that m_options calls for, fills the box through AddRow and stacks the visible
 * buttons. Later edits go through AddRow, DeleteRow and MoveCurrent, which keep each row's item
 * data in step with m_copies, and the handlers then refresh the buttons' enabled state. The
 * caller's list is only read, at start-up. The result waits in m_pResult until TakeResult hands it
 * over or the destructor releases it.
 */
#include "scriptobjects/ui/CXEditListDialog.h"

#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/ui/CXChooseListDialog.h"

#include "platform/com/ComPtr.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

#include <algorithm>
#include <utility>

IMPLEMENT_DYNAMIC(CXEditListDialog, CDialog)

BEGIN_MESSAGE_MAP(CXEditListDialog, CDialog)
    ON_LBN_SELCHANGE(CXEditListDialog::IDC_LIST, OnSelectionChange)
    ON_LBN_DBLCLK(CXEditListDialog::IDC_LIST, OnListDoubleClick)
    ON_BN_CLICKED(CXEditListDialog::IDC_ADD, OnAdd)
    ON_BN_CLICKED(CXEditListDialog::IDC_SPECIAL1, OnSpecial1)
    ON_BN_CLICKED(CXEditListDialog::IDC_SPECIAL2, OnSpecial2)
    ON_BN_CLICKED(CXEditListDialog::IDC_HELP_BUTTON, OnHelpButton)
    ON_BN_CLICKED(CXEditListDialog::IDC_REMOVE, OnRemove)
    ON_BN_CLICKED(CXEditListDialog::IDC_REMOVE_ALL, OnRemoveAll)
    ON_BN_CLICKED(CXEditListDialog::IDC_MOVE_UP, OnMoveUp)
    ON_BN_CLICKED(CXEditListDialog::IDC_MOVE_DOWN, OnMoveDown)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

// The comma operator makes the registration run while the program's static objects are
// initialised; the constant's value itself carries no information.
const bool kRegistered = (RegisterHostTarget(u"CXEditListDialog"), true);

// LBS_SORT counts only when a list box is created and cannot be switched later, so the sorted and
// unsorted dialogs need separate templates.
DLGTEMPLATE MakeEditListTemplate(bool sorted)
{
    using D = CXEditListDialog;
    // WS_VISIBLE is left out here: OK and Cancel add it themselves, while the other buttons stay
    // hidden until OnInitDialog decides on them.
    constexpr DWORD button = WS_TABSTOP;
    DLGTEMPLATE t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
    t.cx = 250;
    t.cy = 180;
    t.title = u"List Manager";
    // The buttons below Cancel are placed at start-up, those shown one under
    // the other.
    t.items = {
        {u"Static", u"", D::IDC_PROMPT, 7, 7, 180, 14, WS_VISIBLE},
        {u"ListBox", u"", D::IDC_LIST, 7, 24, 180, 149,
         WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
             (sorted ? LBS_SORT : 0)},
        {u"Button", u"OK", IDOK, 193, 7, 50, 14, WS_VISIBLE | button | BS_DEFPUSHBUTTON},
        {u"Button", u"Cancel", IDCANCEL, 193, 24, 50, 14, WS_VISIBLE | button},
        {u"Button", u"Add...", D::IDC_ADD, 193, 41, 50, 14, button},
        {u"Button", u"Special...", D::IDC_SPECIAL1, 193, 58, 50, 14, button},
        {u"Button", u"Special...", D::IDC_SPECIAL2, 193, 75, 50, 14, button},
        {u"Button", u"Remove", D::IDC_REMOVE, 193, 92, 50, 14, button},
        {u"Button", u"Remove All", D::IDC_REMOVE_ALL, 193, 109, 50, 14, button},
        {u"Button", u"Move down", D::IDC_MOVE_DOWN, 193, 126, 50, 14, button},
        {u"Button", u"Move up", D::IDC_MOVE_UP, 193, 143, 50, 14, button},
        {u"Button", u"Help", D::IDC_HELP_BUTTON, 193, 160, 50, 14, button},
    };
    return t;
}

const DLGTEMPLATE& EditListTemplate(bool sorted)
{
    static const DLGTEMPLATE sortedTemplate = MakeEditListTemplate(true);
    static const DLGTEMPLATE unsortedTemplate = MakeEditListTemplate(false);
    return sorted ? sortedTemplate : unsortedTemplate;
}

// The buttons below Cancel, top to bottom.
constexpr int kColumn[] = {CXEditListDialog::IDC_ADD,        CXEditListDialog::IDC_SPECIAL1,
                           CXEditListDialog::IDC_SPECIAL2,   CXEditListDialog::IDC_REMOVE,
                           CXEditListDialog::IDC_REMOVE_ALL, CXEditListDialog::IDC_MOVE_DOWN,
                           CXEditListDialog::IDC_MOVE_UP,    CXEditListDialog::IDC_HELP_BUTTON};

} // namespace

CXEditListDialog::CXEditListDialog(const CString& title, const CString& prompt, CXList* items,
                                   const Options& options, CWnd* pParent)
    : CResize(this), m_strTitle(title), m_strPrompt(prompt), m_pItems(items), m_options(options)
{
    InitModalIndirect(&EditListTemplate(options.sorted), pParent);
}

CXEditListDialog::~CXEditListDialog()
{
    // Still set only when a result was built and nobody took it.
    if (m_pResult) m_pResult->GetIDispatch(FALSE)->Release();
}

// Clearing the member passes the reference on, so the destructor will not release it. After
// Cancel, or on a second call, the answer is null.
CXList* CXEditListDialog::TakeResult() { return std::exchange(m_pResult, nullptr); }

BOOL CXEditListDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetUp();
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    SetDlgItemText(IDC_PROMPT, m_strPrompt);
    m_list.SubclassDlgItem(IDC_LIST, this);

    auto show = [this](int id, bool shown) {
        if (CWnd* button = GetDlgItem(id)) button->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    };
    // ShowWindow sets or clears each button's WS_VISIBLE bit, which LayOutButtons reads, so these
    // calls must come before it.
    show(IDC_MOVE_UP, !m_options.sorted);
    show(IDC_MOVE_DOWN, !m_options.sorted);
    show(IDC_REMOVE, !m_options.noRemove);
    show(IDC_REMOVE_ALL, !m_options.noRemove);
    show(IDC_ADD, m_options.add != nullptr);
    show(IDC_HELP_BUTTON, m_options.help != nullptr);
    show(IDC_SPECIAL1, m_options.special1 != nullptr);
    show(IDC_SPECIAL2, m_options.special2 != nullptr);
    if (m_options.special1) SetDlgItemText(IDC_SPECIAL1, m_options.special1Text);
    if (m_options.special2) SetDlgItemText(IDC_SPECIAL2, m_options.special2Text);

    // A value whose text is empty gets no row and is therefore missing from the result as well.
    if (m_pItems)
        for (POSITION pos = m_pItems->GetHeadPosition(); pos;)
            if (const VARIANT* value = m_pItems->GetNext(pos))
                AddRow(CXChooseListDialog::ItemText(*value, m_options.formatter), value);
    LayOutButtons();
    UpdateButtons();

    Add(IDC_LIST, 0, 0, 1, 1);
    for (int id : kColumn) Add(id, 1, 0, 1, 0);
    Add(IDOK, 1, 0, 1, 0);
    Add(IDCANCEL, 1, 0, 1, 0);
    m_strSection += m_strTitle;
    LoadPlacement(m_strSection);
    return TRUE;
}

// Closes the gaps that hidden buttons leave in the column. The distance from OK to Cancel is the
// step: 24 - 7 = 17 units in the template. If only Add and Help are shown, Add goes to 41 and Help
// to 58 instead of its template place at 160.
void CXEditListDialog::LayOutButtons()
{
    CWnd* ok = GetDlgItem(IDOK);
    CWnd* cancel = GetDlgItem(IDCANCEL);
    if (!ok || !cancel) return;
    CRect okRect, cancelRect;
    ok->GetWindowRect(&okRect);
    cancel->GetWindowRect(&cancelRect);
    // GetWindowRect answers in screen coordinates, but MoveWindow on a child expects those of the
    // parent's client area.
    ScreenToClient(&okRect);
    ScreenToClient(&cancelRect);
    const int pitch = cancelRect.top - okRect.top;
    int top = cancelRect.top;
    for (int id : kColumn) {
        CWnd* button = GetDlgItem(id);
        // The style bit is tested because the dialog itself is not on screen yet during start-up,
        // and IsWindowVisible would be false for every button.
        if (!button || !(button->GetStyle() & WS_VISIBLE)) continue;
        top += pitch;
        button->MoveWindow(okRect.left, top, okRect.Width(), okRect.Height());
    }
}

int CXEditListDialog::AddRow(const CString& text, const VARIANT* value, int at)
{
    if (text.IsEmpty()) return -1;
    // InsertString ignores LBS_SORT and would break the order, so a sorted list uses AddString
    // whatever `at` says.
    const int row = at < 0 || m_options.sorted ? m_list.AddString(text) : m_list.InsertString(at, text);
    // A negative row is the list box's error code; no copy is made for it.
    if (row < 0) return row;
    // Without keepValues the item data stays 0, which DeleteRow takes to mean that there is no
    // copy to free.
    if (m_options.keepValues && value) {
        m_copies.push_back(std::make_unique<CComVariant>(*value));
        m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(static_cast<VARIANT*>(m_copies.back().get())));
    }
    // The list scrolls sideways once a text is wider than it.
    CClientDC dc(&m_list);
    CFont* oldFont = dc.SelectObject(m_list.GetFont());
    const int width = static_cast<int>(dc.GetTextExtent(text).cx);
    dc.SelectObject(oldFont);
    CRect client;
    m_list.GetClientRect(&client);
    // The maximum only grows; deleting a wide row does not lower it. In a box 300 pixels wide a
    // text of 250 changes only m_widest, one of 340 sets the extent to 340, and a later one of 320
    // changes nothing.
    if (width > m_widest) {
        m_widest = width;
        if (width > client.Width()) m_list.SetHorizontalExtent(width);
    }
    return row;
}

// The row must exist, since its item data is used as a pointer; the callers check this first. The
// pointer is read before the row goes because the item data disappears with it.
void CXEditListDialog::DeleteRow(int row)
{
    const auto* value = reinterpret_cast<const VARIANT*>(m_list.GetItemData(row));
    m_list.DeleteString(static_cast<UINT>(row));
    if (!value) return;
    std::erase_if(m_copies, [value](const std::unique_ptr<CComVariant>& copy) { return copy.get() == value; });
}

void CXEditListDialog::AddAnswer(const VARIANT& answer)
{
    // A list brings one row per entry; any other answer is one row.
    if (auto* list = static_cast<CXList*>(VariantToObject(answer, RUNTIME_CLASS(CXList)))) {
        // The entries are copied before any text is made: ItemText can run the formatter script,
        // which might change the list while it is being walked.
        std::vector<CComVariant> entries;
        for (POSITION pos = list->GetHeadPosition(); pos;)
            if (const VARIANT* entry = list->GetNext(pos)) entries.emplace_back(*entry);
        for (const CComVariant& entry : entries)
            AddRow(CXChooseListDialog::ItemText(entry, m_options.formatter), &entry);
        return;
    }
    AddRow(CXChooseListDialog::ItemText(answer, m_options.formatter), &answer);
}

void CXEditListDialog::AskCallback(IDispatch* callback)
{
    CComVariant answer;
    // When CallScript returns false the rows stay as they are.
    if (!CXChooseListDialog::CallScript(callback, {CComVariant(u"")}, answer)) return;
    AddAnswer(answer);
    UpdateButtons();
}

void CXEditListDialog::OnAdd() { AskCallback(m_options.add); }

void CXEditListDialog::OnSpecial1() { AskCallback(m_options.special1); }

void CXEditListDialog::OnSpecial2() { AskCallback(m_options.special2); }

void CXEditListDialog::OnHelpButton()
{
    // The help callback gets no arguments, and its answer is dropped.
    CComVariant ignored;
    CXChooseListDialog::CallScript(m_options.help, {}, ignored);
}

// Passes the row's current text to the add callback. An answer that is a list adds its entries as
// new rows and leaves the clicked row alone; any other answer replaces that row.
void CXEditListDialog::OnListDoubleClick()
{
    const int row = m_list.GetCurSel();
    if (!m_options.add || row < 0) return;
    CString text;
    m_list.GetText(row, text);
    CComVariant answer;
    if (!CXChooseListDialog::CallScript(m_options.add, {CComVariant(text.GetString())}, answer)) return;
    if (VariantToObject(answer, RUNTIME_CLASS(CXList))) {
        AddAnswer(answer);
    } else {
        const CString replaced = CXChooseListDialog::ItemText(answer, m_options.formatter);
        // The script may have emptied the list meanwhile.
        if (replaced.IsEmpty() || row >= m_list.GetCount()) return;
        // The old row goes first, so `row` is again the right place to insert: replacing row 2 of
        // 3 leaves two rows, and inserting at 2 appends. A sorted list may place the text
        // elsewhere, so the selection follows the row AddRow returns.
        DeleteRow(row);
        m_list.SetCurSel(AddRow(replaced, &answer, row));
    }
    UpdateButtons();
}

void CXEditListDialog::OnRemove()
{
    const int row = m_list.GetCurSel();
    if (row < 0) return;
    DeleteRow(row);
    UpdateButtons();
}

void CXEditListDialog::OnRemoveAll()
{
    // Runs from the end so that the remaining indexes stay valid, and uses DeleteRow so that each
    // row's copy is freed too.
    for (int row = m_list.GetCount() - 1; row >= 0; --row) DeleteRow(row);
    UpdateButtons();
}

// Moves the selected row by one place, doing nothing at either end or in a sorted list. With A, B,
// C and B selected, moving down deletes B, leaving A, C, and inserts it at 2, giving A, C, B.
void CXEditListDialog::MoveCurrent(int by)
{
    const int row = m_list.GetCurSel();
    const int other = row + by;
    if (m_options.sorted || row < 0 || other < 0 || other >= m_list.GetCount()) return;
    CString text;
    m_list.GetText(row, text);
    const DWORD_PTR data = m_list.GetItemData(row);
    // Not DeleteRow, which would free the copy that the reinserted row must still point to.
    m_list.DeleteString(static_cast<UINT>(row));
    m_list.InsertString(other, text);
    m_list.SetItemData(other, data);
    // Deleting the row lost the selection. Setting it from code sends no LBN_SELCHANGE, hence the
    // explicit UpdateButtons.
    m_list.SetCurSel(other);
    UpdateButtons();
}

void CXEditListDialog::OnMoveUp() { MoveCurrent(-1); }

void CXEditListDialog::OnMoveDown() { MoveCurrent(1); }

void CXEditListDialog::OnSelectionChange() { UpdateButtons(); }

void CXEditListDialog::UpdateButtons()
{
    const int row = m_list.GetCurSel();
    const int rows = m_list.GetCount();
    auto enable = [this](int id, bool enabled) {
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(enabled);
    };
    // Without a selection the row is -1 and all three buttons are disabled. With three rows and
    // the last selected, 2 < 2 fails, so only Move up and Remove are enabled.
    enable(IDC_MOVE_DOWN, row >= 0 && row < rows - 1);
    enable(IDC_MOVE_UP, row > 0);
    enable(IDC_REMOVE, row >= 0);
}

void CXEditListDialog::OnOK()
{
    SavePlacement(m_strSection);
    // Drops an untaken result from an earlier OK, so that its reference is not lost.
    if (m_pResult) m_pResult->GetIDispatch(FALSE)->Release();
    m_pResult = new CXList;
    for (int row = 0; row < m_list.GetCount(); ++row) {
        if (m_options.keepValues) {
            // With keepValues a row that carries no value adds nothing to the result.
            if (const auto* value = reinterpret_cast<const VARIANT*>(m_list.GetItemData(row)))
                m_pResult->AddVariant(*value);
            continue;
        }
        CString text;
        m_list.GetText(row, text);
        m_pResult->AddString(text);
    }
    CDialog::OnOK();
}

void CXEditListDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    Resize();
}

void CXEditListDialog::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CResize::OnGetMinMaxInfo(lpMMI); }
