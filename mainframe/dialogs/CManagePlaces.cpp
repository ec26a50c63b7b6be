/*
 * Edits an ordered list of search places, with the list box itself as the working copy.
 * OnInitDialog fills it from the stored places and selects the preset or current one, the button
 * handlers insert, remove and reorder strings, and OnOK reads them back, stores them with the
 * chosen place and tells a script when the choice changed. Cancel leaves the stored places alone,
 * but named directories accepted in their own dialog have already been written by then.
 */
#include "mainframe/dialogs/CManagePlaces.h"

#include "app/shared/AppServices.h"
#include "app/shared/CXList.h"
#include "app/shared/EventScripts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/SearchPlaces.h"
#include "app/shell/AppFolders.h"
#include "mainframe/dialogs/CManageNamedFolders.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"
#include "scriptobjects/ui/CXChooseListSingleSortDialog.h"

#include <initializer_list>
#include <vector>

IMPLEMENT_DYNAMIC(CManagePlaces, CDialog)

BEGIN_MESSAGE_MAP(CManagePlaces, CDialog)
    ON_LBN_SELCHANGE(CManagePlaces::IDC_PLACES, OnSelChange)
    ON_BN_CLICKED(CManagePlaces::IDC_DIRECTORY, OnDirectory)
    ON_BN_CLICKED(CManagePlaces::IDC_DOCUMENT_SETS, OnDocumentSets)
    ON_BN_CLICKED(CManagePlaces::IDC_NAMED_DIRECTORIES, OnNamedDirectories)
    ON_BN_CLICKED(CManagePlaces::IDC_REMOVE, OnRemove)
    ON_BN_CLICKED(CManagePlaces::IDC_REMOVE_ALL, OnRemoveAll)
    ON_BN_CLICKED(CManagePlaces::IDC_MOVE_UP, OnMoveUp)
    ON_BN_CLICKED(CManagePlaces::IDC_MOVE_DOWN, OnMoveDown)
    ON_BN_CLICKED(CManagePlaces::IDC_HELP_BUTTON, OnHelpButton)
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
END_MESSAGE_MAP()

namespace {

constexpr LPCTSTR kSection = u"Dialog:ManagePlaces";
constexpr LPCTSTR kNoPlace = u"<edit>";

const DLGTEMPLATE& PlacesTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 300;
        t.cy = 170;
        t.title = u"Manage Places";
        // The list comes first, so that it has the focus and Tab walks the
        // buttons top to bottom.
        t.items = {
            {u"ListBox", u"", CManagePlaces::IDC_PLACES, 7, 7, 198, 156,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT},
            {u"Button", u"Directory...", CManagePlaces::IDC_DIRECTORY, 212, 7, 81, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Document Sets...", CManagePlaces::IDC_DOCUMENT_SETS, 212, 24, 81, 14,
             WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Named Directories...", CManagePlaces::IDC_NAMED_DIRECTORIES, 212, 41, 81, 14,
             WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Remove", CManagePlaces::IDC_REMOVE, 212, 62, 81, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Remove All", CManagePlaces::IDC_REMOVE_ALL, 212, 79, 81, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Move Up", CManagePlaces::IDC_MOVE_UP, 212, 96, 81, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Move Down", CManagePlaces::IDC_MOVE_DOWN, 212, 113, 81, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"OK", IDOK, 212, 132, 39, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 254, 132, 39, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Help", CManagePlaces::IDC_HELP_BUTTON, 212, 149, 81, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

} // namespace

// CResize is the second base, so the CDialog part is already constructed when it receives the
// pointer.
CManagePlaces::CManagePlaces(CWnd* pParent) : CResize(this) { InitModalIndirect(&PlacesTemplate(), pParent); }

BOOL CManagePlaces::OnInitDialog()
{
    if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_DIALOG_ICON))) SetIcon(icon, TRUE);
    CDialog::OnInitDialog();
    SetUp();
    m_places.SubclassDlgItem(IDC_PLACES, this);
    // The list box has no LBS_SORT style, so AddString appends and the stored order is kept; the
    // Move buttons rely on that too.
    for (const CString& place : GetSearchPlaces()) {
        m_places.AddString(place);
        WidenFor(place);
    }
    // A path preset by the caller wins over the current place.
    const CString typed = m_strChosenPath.IsEmpty() ? GetCurrentSearchPlace() : m_strChosenPath;
    if (!typed.IsEmpty()) SelectOrInsert(typed);
    UpdateButtons();

    // The controls are registered after SetUp and before LoadPlacement, so that a restored window
    // size finds them known to the resizer.
    Add(IDC_PLACES, 0, 0, 1, 1);
    for (int id : std::initializer_list<int>{IDC_REMOVE, IDC_REMOVE_ALL, IDC_DIRECTORY, IDC_DOCUMENT_SETS, IDC_NAMED_DIRECTORIES, IDC_MOVE_DOWN,
                   IDC_MOVE_UP, IDOK, IDCANCEL})
        Add(id, 1, 0, 1, 0);
    Add(IDC_HELP_BUTTON, 1, 1, 1, 1);
    LoadPlacement(kSection);
    return TRUE;
}

void CManagePlaces::WidenFor(const CString& text)
{
    // A list box does not work out its horizontal scroll range from its strings, so the text is
    // measured here. A fresh device context holds the system font, hence the dialog's font is
    // selected first and the old one put back before the context goes.
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    const int width = dc.GetTextExtent(text).cx + 10;
    if (old) dc.SelectObject(old);
    // The range only grows: a text of 300 pixels sets 310, and a later one of 200 leaves it there.
    if (width > static_cast<int>(m_places.SendMessage(LB_GETHORIZONTALEXTENT))) m_places.SetHorizontalExtent(width);
}

void CManagePlaces::SelectOrInsert(const CString& place)
{
    if (place.IsEmpty()) return;
    // FindString starts at the top, ignores case and accepts an entry that merely begins with the
    // text: with "C:\src\lib" listed, "C:\src" inserts nothing and selects that entry.
    if (m_places.FindString(-1, place) == LB_ERR) {
        m_places.InsertString(0, place);
        WidenFor(place);
    }
    // Looked up again because the position depends on the branch above: an inserted place sits at
    // 0, a found one anywhere.
    m_places.SetCurSel(m_places.FindString(-1, place));
    UpdateButtons();
}

void CManagePlaces::UpdateButtons()
{
    const int sel = m_places.GetCurSel();
    const int count = m_places.GetCount();
    auto enable = [this](int id, bool on) {
        if (CWnd* button = GetDlgItem(id)) button->EnableWindow(on);
    };
    // Without a selection the index is -1, which disables Remove and both Move buttons. With three
    // entries, index 0 can only move down and index 2 only up.
    enable(IDC_REMOVE, sel >= 0);
    enable(IDC_MOVE_UP, sel > 0);
    enable(IDC_MOVE_DOWN, sel >= 0 && sel < count - 1);
    enable(IDC_REMOVE_ALL, true);
}

void CManagePlaces::OnSelChange() { UpdateButtons(); }

void CManagePlaces::OnDirectory()
{
    CString start;
    const int sel = m_places.GetCurSel();
    if (sel >= 0) m_places.GetText(sel, start);
    // The chooser needs a real folder to start from, so a name beginning with '@' is expanded and
    // an entry beginning with '$' is replaced by the projects folder; other entries are used as
    // they stand.
    if (!start.IsEmpty() && start[0] == u'@') start = ExpandNamedPath(start, 0);
    else if (!start.IsEmpty() && start[0] == u'$') start = g_myProjectsPath;
    CString chosen;
    if (!AppServices::ChooseDirectory(u"Select a Directory to insert", u"Select a Directory to insert", start, chosen) ||
        chosen.IsEmpty())
        return;
    // The place is listed in the form ToNamedPath gives it. It goes on top without the prefix
    // search of SelectOrInsert, so index 0 is certain to be the new entry.
    const CString named = ToNamedPath(chosen);
    m_places.InsertString(0, named);
    WidenFor(named);
    m_places.SetCurSel(0);
    UpdateButtons();
}

// The document sets are the document-set toolbar's: its utilities script
// lists them.
void CManagePlaces::OnDocumentSets()
{
    CStringList sets;
    VARIANT result;
    // Initialised before the call, so that VariantClear below has a valid variant to work on even
    // when the script fails.
    VariantInit(&result);
    if (CallScriptFunctionChecked(u"Toolbars\\DocumentSet\\utilities.script", &result, u"GetListOfDocumentSets",
                                  nullptr, nullptr) &&
        V_VT(&result) == VT_DISPATCH && result.pdispVal)
        CXList::ToStringList(dynamic_cast<CXList*>(CCmdTarget::FromIDispatch(result.pdispVal)), sets);
    // The names are in `sets` by now, so the script's result can be let go.
    VariantClear(&result);
    // The leading '<' marks this as a placeholder; the last test in this method keeps it from
    // becoming a place.
    if (sets.IsEmpty()) sets.AddTail(CString(u"<no document sets defined>"));
    auto* names = new CXList;
    for (POSITION pos = sets.GetHeadPosition(); pos;) names->AddString(sets.GetNext(pos));
    CString chosen;
    {
        // The inner block destroys the dialog before the list it was given is released.
        CXChooseListSingleSortDialog dialog(
            u"Document Sets", u"To create a new document use the document sets toolbar (View/Toolbars)", names,
            nullptr, this);
        if (dialog.DoModal() == IDOK) chosen = StringFromVariant(dialog.GetChosenValue(), u"").c_str();
    }
    // GetIDispatch(FALSE) adds no reference, so this Release gives up the one the list was created
    // with.
    names->GetIDispatch(FALSE)->Release();
    if (!chosen.IsEmpty() && chosen[0] != u'<') SelectOrInsert(chosen);
}

CString CManagePlaces::RunNamedFolders()
{
    CManageNamedFolders dialog(this);
    // The name is also empty after OK when no row with an existing folder was selected, so the
    // caller needs only one test.
    return dialog.DoModal() == IDOK ? dialog.m_strChosenName : CString();
}

void CManagePlaces::OnNamedDirectories()
{
    const CString name = RunNamedFolders();
    if (!name.IsEmpty()) SelectOrInsert(name);
}

void CManagePlaces::OnRemove()
{
    const int sel = m_places.GetCurSel();
    if (sel < 0) return;
    m_places.DeleteString(static_cast<UINT>(sel));
    const int count = m_places.GetCount();
    // Deleting the selected string leaves nothing selected. Of four entries, removing index 1
    // selects the new index 1, and removing index 3 selects 2, the new last one.
    if (count > 0) m_places.SetCurSel(sel < count ? sel : count - 1);
    UpdateButtons();
}

void CManagePlaces::OnRemoveAll()
{
    // Only the control is emptied; the stored places change in OnOK.
    m_places.ResetContent();
    UpdateButtons();
}

// Exchanges neighbours by taking one out and putting it back: in A B C, moving 1 to 2 leaves A C
// and then gives A C B. For entries further apart this would be a move, not a swap. `other` must
// be a valid index before the deletion; the last one then means appending.
void CManagePlaces::Swap(int index, int other)
{
    CString text;
    m_places.GetText(index, text);
    m_places.DeleteString(static_cast<UINT>(index));
    m_places.InsertString(other, text);
    m_places.SetCurSel(other);
    UpdateButtons();
}

void CManagePlaces::OnMoveUp()
{
    const int sel = m_places.GetCurSel();
    if (sel > 0) Swap(sel, sel - 1);
}

void CManagePlaces::OnMoveDown()
{
    const int sel = m_places.GetCurSel();
    if (sel >= 0 && sel < m_places.GetCount() - 1) Swap(sel, sel + 1);
}

void CManagePlaces::OnHelpButton() { ShowHelpTopic(u"managePlacesDialog.html"); }

void CManagePlaces::OnSize(UINT nType, int cx, int cy)
{
    CDialog::OnSize(nType, cx, cy);
    // Runs after the base class has handled the new size, and moves the registered controls to fit
    // it.
    Resize();
}

void CManagePlaces::OnGetMinMaxInfo(MINMAXINFO* lpMMI) { CResize::OnGetMinMaxInfo(lpMMI); }

void CManagePlaces::OnOK()
{
    SavePlacement(kSection);
    const int count = m_places.GetCount();
    int chosen = m_places.GetCurSel();
    if (chosen < 0 && count > 0) chosen = 0;
    if (chosen >= 0) m_places.GetText(chosen, m_strChosenPath);
    else m_strChosenPath = kNoPlace;

    std::vector<CString> places;
    for (int i = 0; i < count; ++i) {
        CString text;
        m_places.GetText(i, text);
        places.push_back(text);
    }
    const CString current = GetCurrentSearchPlace();
    const bool changed = !m_strChosenPath.IsEmpty() && m_strChosenPath != current;
    // Stored before the script is notified, so that the script finds the new places when it asks
    // for them.
    SetSearchPlaces(places, changed ? m_strChosenPath : current);
    if (changed) RunNotifyScriptString(u"\\EventHandlers\\Updates\\onUpdateFindSearchPlaces.script", m_strChosenPath);
    EndDialog(IDOK);
}
