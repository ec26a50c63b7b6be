/*
 * Lists the visible editor views with their files and lets the user activate one or save and close
 * several. Each row carries its CView pointer as item data, and the handlers reach the document
 * and frame through it. The rows do not follow changes by themselves: OnSave rewrites their texts
 * and OnCloseWindows deletes those whose frame is gone. While open, the dialog stands in as the
 * application's key filter window, and OnDestroy gives that role back. Activation is posted to the
 * main window, so it happens after the handler has returned.
 */
#include "mainframe/dialogs/CWindowsDialog.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/CTheApp.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/view/SourceDocViews.h"
#include "mainframe/MainFrameMessages.h"

#include "platform/mfc/CDocument.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"

#include <algorithm>
#include <vector>

// The list reports through standard notifications, through control codes 1 and 2, and through
// messages of its own; these routes meet in UpdateButtons for the selection and in OnActivate for
// the default action.
IMPLEMENT_DYNAMIC(CWindowsDialog, CDialog)

BEGIN_MESSAGE_MAP(CWindowsDialog, CDialog)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_MESSAGE(CWindowsDialog::UM_DIALOG_FOCUS_CONTROL, OnFocusControl)
    ON_BN_CLICKED(CWindowsDialog::IDC_ACTIVATE, OnActivate)
    ON_BN_CLICKED(CWindowsDialog::IDC_SAVE, OnSave)
    ON_BN_CLICKED(CWindowsDialog::IDC_CLOSE, OnCloseWindows)
    ON_NOTIFY(LVN_ITEMCHANGED, CWindowsDialog::IDC_LIST, OnListChanged)
    ON_CONTROL(1, CWindowsDialog::IDC_LIST, OnListSelectionChanged)
    ON_CONTROL(2, CWindowsDialog::IDC_LIST, OnActivate)
    ON_MESSAGE(UM_KEYLIST_SELECTION_CHANGED, OnKeyListSelectionChanged)
    ON_MESSAGE(UM_LIST_DEFAULT_ACTION, OnListDefaultAction)
    ON_MESSAGE(UM_FORWARD_KEYDOWN, OnForwardKeyDown)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& WindowsDialogTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using C = CWindowsDialog;
        constexpr DWORD button = WS_VISIBLE | WS_TABSTOP;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 300;
        t.cy = 160;
        t.title = u"Windows";
        // No button has the id IDOK, so Enter in the list arrives as a plain IDOK command, which
        // OnOK turns into activation.
        t.items = {
            {u"SysListView32", u"", C::IDC_LIST, 7, 7, 224, 146,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS},
            {u"Button", u"&Activate", C::IDC_ACTIVATE, 238, 7, 55, 14, button},
            {u"Button", u"&Save", C::IDC_SAVE, 238, 24, 55, 14, button},
            {u"Button", u"&Close", C::IDC_CLOSE, 238, 41, 55, 14, button},
            {u"Button", u"Cancel", IDCANCEL, 238, 58, 55, 14, button},
        };
        return t;
    }();
    return dialog;
}

// The distinct parent frames of the document's views in view order, up to
// and including `last` when it is given.
std::vector<CFrameWnd*> DocumentFrames(CDocument* doc, CView* last)
{
    std::vector<CFrameWnd*> frames;
    if (!doc) return frames;
    POSITION pos = doc->GetFirstViewPosition();
    while (pos) {
        CView* view = doc->GetNextView(pos);
        CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
        // Several views can share a frame, as in a split window, and the search counts that frame
        // once. With views 1 and 2 in frame A and view 3 in frame B, stopping at view 2 gives {A}
        // and stopping at view 3 gives {A, B}.
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end()) frames.push_back(frame);
        // Tested after the insertion, so that the frame of `last` is part of the result.
        if (view == last) break;
    }
    return frames;
}

// A modified editor document: what Save and Close write before anything else.
CEditorsDoc* ModifiedEditorDocument(CView* view)
{
    // The cast yields null for a missing view, a view without a document and a document of another
    // type, so callers need just one check.
    auto* doc = dynamic_cast<CEditorsDoc*>(view ? view->GetDocument() : nullptr);
    return doc && doc->IsModified() ? doc : nullptr;
}

std::vector<int> SelectedRows(HWND list)
{
    // Filled in ascending order, since each search continues after the row found last and starts
    // before the first with -1. OnCloseWindows depends on that order.
    std::vector<int> rows;
    int row = -1;
    while ((row = static_cast<int>(::SendMessage(list, LVM_GETNEXTITEM, static_cast<WPARAM>(row), LVNI_SELECTED))) >= 0)
        rows.push_back(row);
    return rows;
}

void SelectRow(HWND list, int row)
{
    LVITEM state{};
    // The mask limits the change to selection and focus. The list allows multiple selection, so
    // rows already selected stay so.
    state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    state.state = LVIS_SELECTED | LVIS_FOCUSED;
    ::SendMessage(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
}

} // namespace

CWindowsDialog::CWindowsDialog(CWnd* pParent) : m_resize(this)
{
    // The list view class must be registered before the dialog is created from the template, or
    // the control in it could not be created.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&classes);
    InitModalIndirect(&WindowsDialogTemplate(), pParent);
}

CWindowsDialog::~CWindowsDialog() = default;

// The number of the view's frame among the frames of its document, counted from 1; 0 without a
// view or a document.
int CWindowsDialog::CountViewFrameIndex(CView* view)
{
    if (!view) return 0;
    return static_cast<int>(DocumentFrames(view->GetDocument(), view).size());
}

int CWindowsDialog::CountDocumentFrames(CDocument* doc)
{
    return static_cast<int>(DocumentFrames(doc, nullptr).size());
}

// Builds the text of the File column: a changed main.cpp in its document's second frame reads
// "main.cpp(2)*".
CString CWindowsDialog::DisplayName(CView* view)
{
    if (!view) return CString();
    CDocument* doc = view->GetDocument();
    CString name;
    if (!doc) {
        if (view->m_hWnd) view->GetWindowText(name);
    } else {
        CString title, extension;
        if (SplitFileName(doc->GetPathName(), title, extension)) {
            name = title;
            if (!extension.IsEmpty()) name += u"." + extension;
        } else {
            // A new document has no file name yet: its title names it
            // (without the mark of its unsaved state, added below).
            name = doc->GetTitle();
            // TrimRight takes a set of characters, so a whole run of trailing blanks and stars
            // goes: "Text1 *" becomes "Text1".
            name.TrimRight(u"* ");
        }
    }
    const int number = CountViewFrameIndex(view);
    // The first frame gets no number, so a file open in a single window shows its bare name.
    if (number > 1) {
        CString suffix;
        suffix.Format(u"(%i)", number);
        name += suffix;
    }
    // A view without a document gets the mark as well.
    if (!doc || doc->IsModified()) name += u"*";
    return name;
}

HWND CWindowsDialog::List() const { return m_hWnd ? ::GetDlgItem(m_hWnd, IDC_LIST) : nullptr; }

CView* CWindowsDialog::RowView(int row) const
{
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    // Null when there is no such row; callers check for it.
    if (!::SendMessage(List(), LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item))) return nullptr;
    return reinterpret_cast<CView*>(item.lParam);
}

void CWindowsDialog::SetRowTexts(int row, const CString& name, const CString& path)
{
    LVITEM item{};
    item.iItem = row;
    item.iSubItem = 0;
    // The structure wants a writable pointer, but the control only copies the text when setting
    // it, so the cast is harmless.
    item.pszText = const_cast<LPTSTR>(name.GetString());
    ::SendMessage(List(), LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
    item.iSubItem = 1;
    item.pszText = const_cast<LPTSTR>(path.GetString());
    ::SendMessage(List(), LVM_SETITEMTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

BOOL CWindowsDialog::OnInitDialog()
{
    if (CWinApp* app = AfxGetApp())
        if (HICON icon = app->LoadIcon(208u)) SetIcon(icon, TRUE);
    CDialog::OnInitDialog();
    m_resize.SetUp();
    m_list.SubclassDlgItem(IDC_LIST, this);
    m_list.SetNotifyWindow(this);
    // Keys pressed anywhere in the dialog search the list as typed into it.
    if (CTheApp* app = dynamic_cast<CTheApp*>(AfxGetApp())) {
        // Remembered so that OnDestroy can put the previous filter window back.
        m_hOldKeyFilter = app->m_hKeyFilterWnd;
        app->m_hKeyFilterWnd = m_hWnd;
    }

    const HWND list = List();
    ::SendMessage(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT rc;
    ::GetWindowRect(list, &rc);
    const int width = rc.right - rc.left;
    LVCOLUMN column{};
    column.mask = LVCF_WIDTH | LVCF_FMT | LVCF_TEXT;
    column.fmt = LVCFMT_LEFT;
    // For a list 400 pixels wide the columns get 98 and 300, two pixels less than the whole.
    // OnSize fits the second one again later.
    column.cx = width / 4 - 2;
    column.pszText = const_cast<LPTSTR>(u"File");
    ::SendMessage(list, LVM_INSERTCOLUMN, 0, reinterpret_cast<LPARAM>(&column));
    column.cx = width - width / 4;
    column.pszText = const_cast<LPTSTR>(u"Path");
    ::SendMessage(list, LVM_INSERTCOLUMN, 1, reinterpret_cast<LPARAM>(&column));

    CView* active = GetActiveEditorView();
    CPtrList& views = EditorViewList();
    int row = 0;
    for (POSITION pos = views.GetHeadPosition(); pos;) {
        auto* view = static_cast<CView*>(views.GetNext(pos));
        // Views whose window is gone or hidden get no row.
        if (!view || !::IsWindow(view->m_hWnd) || !::IsWindowVisible(view->m_hWnd)) continue;
        const CString name = DisplayName(view);
        LVITEM item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = row;
        item.pszText = const_cast<LPTSTR>(name.GetString());
        // The link from row to view that RowView reads back.
        item.lParam = reinterpret_cast<LPARAM>(view);
        // The calls below use the index the control returns, and `row` advances only after a
        // successful insertion, so skipped views leave no gaps.
        const int at = static_cast<int>(::SendMessage(list, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&item)));
        if (at < 0) continue;
        const CString path = view->GetDocument() ? ToNamedPath(view->GetDocument()->GetPathName()) : CString();
        SetRowTexts(at, name, path);
        if (view == active) SelectRow(list, at);
        ++row;
    }

    m_resize.Add(IDC_LIST, 0, 0, 1, 1);
    m_resize.Add(IDC_ACTIVATE, 1, 0, 1, 0);
    m_resize.Add(IDC_SAVE, 1, 0, 1, 0);
    m_resize.Add(IDC_CLOSE, 1, 0, 1, 0);
    m_resize.Add(IDCANCEL, 1, 0, 1, 0);
    // Comes after the controls are registered, so that a restored size is applied to them too.
    m_resize.LoadPlacement(kSection);

    // Scrolled into view only now, because the restored placement may have changed how many rows
    // fit.
    const std::vector<int> selected = SelectedRows(list);
    if (!selected.empty()) ::SendMessage(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected.front()), FALSE);
    UpdateButtons();
    ::ShowWindow(list, SW_SHOW);
    // Posted, not done here: after TRUE the dialog manager still sets the focus itself, and the
    // message arrives after that.
    PostMessage(UM_DIALOG_FOCUS_CONTROL);
    return TRUE;
}

void CWindowsDialog::UpdateButtons()
{
    const size_t selected = SelectedRows(List()).size();
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_ACTIVATE), selected == 1);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SAVE), selected >= 1);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_CLOSE), selected >= 1);
}

LRESULT CWindowsDialog::OnFocusControl(WPARAM, LPARAM)
{
    // With TRUE as the last argument the first one is a window handle. Unlike a bare SetFocus,
    // this message also keeps the dialog's default button in step.
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(List()), TRUE);
    return 0;
}

void CWindowsDialog::OnListChanged(NMHDR*, LRESULT* result)
{
    UpdateButtons();
    if (result) *result = 0;
}

void CWindowsDialog::OnListSelectionChanged() { UpdateButtons(); }

LRESULT CWindowsDialog::OnKeyListSelectionChanged(WPARAM, LPARAM)
{
    UpdateButtons();
    return 0;
}

LRESULT CWindowsDialog::OnListDefaultAction(WPARAM, LPARAM)
{
    OnActivate();
    return 0;
}

LRESULT CWindowsDialog::OnForwardKeyDown(WPARAM wParam, LPARAM)
{
    return m_list.m_hWnd ? m_list.SearchByKey(static_cast<UINT>(wParam)) : 0;
}

void CWindowsDialog::OnDestroy()
{
    // Put back only while this dialog is still the filter; a window that took over in the meantime
    // keeps the role.
    if (CTheApp* app = dynamic_cast<CTheApp*>(AfxGetApp()))
        if (app->m_hKeyFilterWnd == m_hWnd) app->m_hKeyFilterWnd = m_hOldKeyFilter;
    CDialog::OnDestroy();
}

// Enter on the list: the selected window comes to the front when there is
// exactly one; the dialog ends either way.
void CWindowsDialog::OnOK() { OnActivate(); }

void CWindowsDialog::OnActivate()
{
    const std::vector<int> selected = SelectedRows(List());
    if (selected.size() == 1)
        if (CView* view = RowView(selected.front()))
            if (HWND main = GetMainFrameWindow())
                ::PostMessage(main, UM_ACTIVATE_EDITOR, 0, reinterpret_cast<LPARAM>(view));
    EndDialog(IDOK);
}

void CWindowsDialog::OnSave()
{
    // SelectedRows returns a copy, so rewriting row texts does not disturb the loop. Rows with
    // nothing to save are passed over.
    for (int row : SelectedRows(List())) {
        CView* view = RowView(row);
        CEditorsDoc* doc = ModifiedEditorDocument(view);
        if (!doc) continue;
        doc->AfterSave(FALSE, TRUE);
        // The row says what the document is now: a failed save keeps its "*".
        SetRowTexts(row, DisplayName(view), ToNamedPath(doc->GetPathName()));
    }
}

void CWindowsDialog::OnCloseWindows()
{
    const HWND list = List();
    // The row numbers stay valid through the loop because no row is deleted until it has ended.
    const std::vector<int> selected = SelectedRows(list);
    if (selected.empty()) return;
    const int first = selected.front();
    std::vector<int> closed;
    for (int row : selected) {
        CView* view = RowView(row);
        CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
        if (!frame) continue;
        CEditorsDoc* doc = ModifiedEditorDocument(view);
        // Only a document that has a file is saved here. A changed one without a path goes
        // straight to WM_CLOSE, which leaves the matter to its frame.
        if (doc && !doc->GetPathName().IsEmpty()) {
            // A window whose changes could not be written stays open with
            // its row, and no further window is closed.
            if (!doc->AfterSave(FALSE, TRUE) || doc->IsModified()) {
                SetRowTexts(row, DisplayName(view), ToNamedPath(doc->GetPathName()));
                // Leaves the loop but not the method: the rows of windows closed so far are still
                // deleted below.
                break;
            }
        }
        // The handle is copied because closing can destroy the frame object together with its
        // view; neither pointer may be used after WM_CLOSE.
        const HWND frameWindow = frame->m_hWnd;
        frame->SendMessage(WM_CLOSE);
        // A frame that stayed (its document's question was cancelled) keeps its row.
        if (!::IsWindow(frameWindow)) closed.push_back(row);
    }
    // Deleted from the bottom up, since each deletion shifts the rows below it. For rows 1 and 3,
    // taking 1 first would turn the old row 4 into row 3 and delete the wrong one.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it)
        ::SendMessage(list, LVM_DELETEITEM, static_cast<WPARAM>(*it), 0);
    const int rows = static_cast<int>(::SendMessage(list, LVM_GETITEMCOUNT, 0, 0));
    // The selection stays near where it was: with the first selected row at 3 and three rows left,
    // min(3, 2) selects row 2.
    if (rows > 0) SelectRow(list, std::min(first, rows - 1));
    UpdateButtons();
}

void CWindowsDialog::OnCancel()
{
    // Escape and the title bar's close box also arrive as IDCANCEL, so they store the placement
    // too.
    m_resize.SavePlacement(kSection);
    EndDialog(IDCANCEL);
}

void CWindowsDialog::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    m_resize.Resize();
    const HWND list = List();
    // Sizes can arrive while the dialog is being created, before the list exists, and a minimised
    // window reports zero.
    if (!list || cx <= 0 || cy <= 0) return;
    RECT client;
    ::GetClientRect(list, &client);
    // Measured after Resize, the Path column takes what the File column leaves: 500 pixels less 98
    // gives 402. The limit of 0 covers a File column dragged wider than the list.
    const int file = static_cast<int>(::SendMessage(list, LVM_GETCOLUMNWIDTH, 0, 0));
    ::SendMessage(list, LVM_SETCOLUMNWIDTH, 1, std::max<int>(0, client.right - file));
}

void CWindowsDialog::OnGetMinMaxInfo(MINMAXINFO* info) { m_resize.OnGetMinMaxInfo(info); }
