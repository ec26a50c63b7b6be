/*
 * Collects the settings of a replace across files and writes them back to the shared
 * CXFindParameters. ChooseForScript runs the whole sequence on the main thread: it creates the
 * dialog, OnInitDialog loads the controls from the shared settings, OnOK copies the controls into
 * members, and StoreChoices publishes the members. While the dialog is up, edits and selections
 * lead to UpdateOkButton, which enables or disables Replace. Nothing in the shared settings
 * changes until StoreChoices runs, so Cancel leaves them alone.
 */
#include "editor/dialogs/CReplaceInFiles.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/SearchPlaces.h"
#include "editor/dialogs/CFindInFiles.h"
#include "editor/search/FindInFiles.h"
#include "mainframe/dialogs/CManagePlaces.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"
#include "scriptobjects/data/CXFindParameters.h"
#include "scripting/objects/HostMemberTable.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CReplaceInFiles, CDialog)

BEGIN_MESSAGE_MAP(CReplaceInFiles, CDialog)
    ON_CBN_SELCHANGE(CReplaceInFiles::IDC_FIND_WHAT, OnRequiredChange)
    ON_CBN_EDITCHANGE(CReplaceInFiles::IDC_FIND_WHAT, OnRequiredChange)
    ON_CBN_EDITUPDATE(CReplaceInFiles::IDC_FIND_WHAT, OnRequiredChange)
    ON_CBN_SELCHANGE(CReplaceInFiles::IDC_REPLACE_WITH, OnRequiredChange)
    ON_CBN_EDITCHANGE(CReplaceInFiles::IDC_REPLACE_WITH, OnRequiredChange)
    ON_CBN_EDITUPDATE(CReplaceInFiles::IDC_REPLACE_WITH, OnRequiredChange)
    ON_CBN_SELCHANGE(CReplaceInFiles::IDC_FILE_TYPES, OnRequiredChange)
    ON_CBN_EDITCHANGE(CReplaceInFiles::IDC_FILE_TYPES, OnRequiredChange)
    ON_CBN_EDITUPDATE(CReplaceInFiles::IDC_FILE_TYPES, OnRequiredChange)
    ON_CBN_SELCHANGE(CReplaceInFiles::IDC_PLACE, OnRequiredChange)
    ON_CBN_EDITCHANGE(CReplaceInFiles::IDC_PLACE, OnRequiredChange)
    ON_CBN_EDITUPDATE(CReplaceInFiles::IDC_PLACE, OnRequiredChange)
    ON_BN_CLICKED(CReplaceInFiles::IDC_REGULAR_EXPRESSION, OnRequiredChange)
    ON_BN_CLICKED(CReplaceInFiles::IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(CReplaceInFiles::IDC_HELP_BUTTON, OnHelpButton)
    ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

namespace {

const DLGTEMPLATE& ReplaceInFilesTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using D = CReplaceInFiles;
        // CBS_DROPDOWN gives each box an edit field, so text that is not in its list can be typed.
        constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
        constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 320;
        t.cy = 166;
        t.title = u"Replace In Files";
        t.items = {
            {u"Static", u"Find what:", 0xFFFF, 7, 9, 60, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_FIND_WHAT, 70, 7, 180, 120, kCombo},
            {u"Static", u"Replace with:", 0xFFFF, 7, 27, 60, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_REPLACE_WITH, 70, 25, 180, 120, kCombo},
            {u"Static", u"In files of type:", 0xFFFF, 7, 45, 60, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_FILE_TYPES, 70, 43, 180, 120, kCombo},
            {u"Static", u"In place:", 0xFFFF, 7, 63, 60, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_PLACE, 70, 61, 160, 120, kCombo},
            {u"Button", u"...", D::IDC_BROWSE, 234, 61, 16, 13, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Search Options", 0xFFFF, 7, 80, 243, 79, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"Match case", D::IDC_MATCH_CASE, 14, 92, 110, 10, kCheck},
            {u"Button", u"Whole word", D::IDC_WHOLE_WORD, 14, 105, 110, 10, kCheck},
            {u"Button", u"Look in subfolders", D::IDC_SUBFOLDERS, 14, 118, 110, 10, kCheck},
            {u"Button", u"Regular expression", D::IDC_REGULAR_EXPRESSION, 130, 92, 110, 10, kCheck},
            {u"Button", u"Search in project", D::IDC_IN_PROJECT, 130, 105, 110, 10, kCheck},
            {u"Button", u"Smart replace", D::IDC_SMART_REPLACE, 130, 118, 110, 10, kCheck},
            {u"Button", u"Replace", IDOK, 260, 7, 53, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 260, 25, 53, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Help", D::IDC_HELP_BUTTON, 260, 43, 53, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

// The current value first, then the history's other non-empty entries.
void Fill(CComboBox& box, const CString& first, const std::vector<CString>& history)
{
    // Emptied first because the place box is filled again after browsing. With first "b" and
    // history "a", "b", "c" the list becomes "b", "a", "c".
    box.ResetContent();
    if (!first.IsEmpty()) box.AddString(first);
    for (const CString& text : history)
        if (!text.IsEmpty() && text != first) box.AddString(text);
    box.SetWindowText(first);
    // Without a current value the first history entry is preselected instead of leaving the field
    // blank.
    if (first.IsEmpty() && box.GetCount() > 0) box.SetCurSel(0);
}

// Reads a combo box during a notification. When CBN_SELCHANGE arrives the edit field still shows
// the old text, so `selecting` makes this take the newly selected list entry instead.
CString ComboText(CComboBox& box, bool selecting)
{
    CString text;
    const int sel = box.GetCurSel();
    if (selecting && sel >= 0)
        box.GetLBText(sel, text);
    else
        box.GetWindowText(text);
    return text;
}

// Scripts reach the dialog through Host.chooseReplaceInFilesParameters.
const bool kRegistered = (RegisterHostTarget(u"CReplaceInFiles"), true);

} // namespace

CReplaceInFiles::CReplaceInFiles(CWnd* pParent) { InitModalIndirect(&ReplaceInFilesTemplate(), pParent); }

// Only the stored places are filtered; `first` is put at the top even if IsOfferedPlace would
// refuse it, so a place the user has just chosen is not lost.
void CReplaceInFiles::FillPlaces(const CString& first)
{
    std::vector<CString> offered;
    for (const CString& place : GetSearchPlaces())
        if (CFindInFiles::IsOfferedPlace(place)) offered.push_back(place);
    Fill(m_place, first, offered);
}

BOOL CReplaceInFiles::OnInitDialog()
{
    if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_DIALOG_ICON))) SetIcon(icon, TRUE);
    if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
    CDialog::OnInitDialog();
    // The boxes have no window until they are subclassed, so this must come before the Fill calls.
    // The class has no DoDataExchange; controls are read and written by hand here and in OnOK.
    m_findWhat.SubclassDlgItem(IDC_FIND_WHAT, this);
    m_replaceWith.SubclassDlgItem(IDC_REPLACE_WITH, this);
    m_fileTypes.SubclassDlgItem(IDC_FILE_TYPES, this);
    m_place.SubclassDlgItem(IDC_PLACE, this);
    const CXFindParameters* params = GetFindParameters();
    Fill(m_findWhat, params->findWhat, params->findHistory);
    Fill(m_replaceWith, params->replaceWith, params->replaceHistory);
    FillPlaces(params->searchPath);
    Fill(m_fileTypes, params->fileTypes, params->fileTypeHistory);
    CheckDlgButton(IDC_SUBFOLDERS, params->searchSubFolders ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_WHOLE_WORD, params->wholeWord ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_MATCH_CASE, params->caseSensitive ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_SMART_REPLACE, params->smartReplace ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_REGULAR_EXPRESSION, params->regularExpression ? BST_CHECKED : BST_UNCHECKED);
    // A stored "search in project" choice counts only while a project is open. Otherwise the box
    // is cleared as well as disabled, so OnOK reads it as off.
    m_bSearchInProject = m_bProjectOpen && params->searchInProject;
    CheckDlgButton(IDC_IN_PROJECT, m_bSearchInProject ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* project = GetDlgItem(IDC_IN_PROJECT)) project->EnableWindow(m_bProjectOpen);
    // Comes last because it reads the texts filled in above.
    UpdateOkButton();
    return TRUE;
}

// Called from the notification handlers, but also from OnInitDialog and OnBrowse. In those two
// cases the current message is no CBN_SELCHANGE, so all three texts come from the edit fields.
void CReplaceInFiles::UpdateOkButton()
{
    const MSG* msg = GetCurrentMessage();
    const bool selecting = msg && msg->message == WM_COMMAND && HIWORD(msg->wParam) == CBN_SELCHANGE;
    // For WM_COMMAND the low word of wParam is the control's id. Only the box that sent the
    // notification is read from its list; the other two have up-to-date edit fields.
    const UINT from = msg ? LOWORD(msg->wParam) : 0;
    const CString find = ComboText(m_findWhat, selecting && from == IDC_FIND_WHAT);
    const CString types = ComboText(m_fileTypes, selecting && from == IDC_FILE_TYPES);
    const CString place = ComboText(m_place, selecting && from == IDC_PLACE);
    // The replacement text is not part of the test, so it may be empty, which lets a replace
    // delete the found text.
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(CFindInFiles::CanSearch(find, types, place));
}

void CReplaceInFiles::OnRequiredChange() { UpdateOkButton(); }

// Leaves `place` untouched and returns false unless the places dialog ends with OK. Being virtual,
// it can be overridden to supply a place without showing that dialog.
bool CReplaceInFiles::ChoosePlace(CString& place)
{
    CManagePlaces places(this);
    places.m_strChosenPath = place;
    if (places.DoModal() != IDOK) return false;
    place = places.GetChosenPath();
    return true;
}

void CReplaceInFiles::OnBrowse()
{
    CString place;
    m_place.GetWindowText(place);
    // Refilling puts the chosen place first and into the edit field. After Cancel the list and the
    // typed text stay as they were.
    if (ChoosePlace(place)) FillPlaces(place);
    UpdateOkButton();
}

void CReplaceInFiles::OnHelpButton() { ShowHelpTopic(u"replaceInFilesDialog.html"); }

void CReplaceInFiles::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (bShow) m_findWhat.SetFocus();
}

void CReplaceInFiles::OnOK()
{
    // The controls must be read before CDialog::OnOK ends the dialog, since callers look at the
    // members after DoModal, when the windows are gone.
    m_bLookInSubfolders = IsDlgButtonChecked(IDC_SUBFOLDERS) == BST_CHECKED;
    m_bWholeWord = IsDlgButtonChecked(IDC_WHOLE_WORD) == BST_CHECKED;
    m_bMatchCase = IsDlgButtonChecked(IDC_MATCH_CASE) == BST_CHECKED;
    m_bRegularExpression = IsDlgButtonChecked(IDC_REGULAR_EXPRESSION) == BST_CHECKED;
    m_bSearchInProject = IsDlgButtonChecked(IDC_IN_PROJECT) == BST_CHECKED;
    m_bSmartReplace = IsDlgButtonChecked(IDC_SMART_REPLACE) == BST_CHECKED;
    m_findWhat.GetWindowText(m_strFindWhat);
    m_replaceWith.GetWindowText(m_strReplaceWith);
    m_fileTypes.GetWindowText(m_strFileTypes);
    m_place.GetWindowText(m_strPlace);
    CDialog::OnOK();
}

// Expects the members as OnOK left them. Some settings go through setters and others are assigned
// directly; keep to the setter where one is used here, because setters can run update scripts.
void CReplaceInFiles::StoreChoices() const
{
    CXFindParameters* params = GetFindParameters();
    CString place = m_strPlace;
    const int last = place.GetLength() - 1;
    // Drops one trailing separator so that "src/" and "src" count as the same place in the
    // history. For "src/" last is 3 and the result is "src"; a lone "/" has last 0 and is kept.
    if (last > 0 && (place[last] == u'/' || place[last] == u'\\')) place = place.Left(last);
    // The setters tell their update scripts; an unchanged value tells none.
    if (m_strFindWhat != params->findWhat) params->SetFindWhat(m_strFindWhat);
    if (m_strReplaceWith != params->replaceWith) params->SetReplaceWith(m_strReplaceWith);
    if (m_strFileTypes != params->fileTypes) params->SetFileTypes(m_strFileTypes);
    if (!place.IsEmpty()) {
        params->SetSearchPlaces(place);
        std::vector<CString> places = GetSearchPlaces();
        // Moves the place to the front without a duplicate: "a", "b", "c" with place "b" becomes
        // "b", "a", "c".
        places.erase(std::remove(places.begin(), places.end(), place), places.end());
        places.insert(places.begin(), place);
        SetSearchPlaces(places, place);
    }
    params->searchSubFolders = m_bLookInSubfolders != 0;
    params->wholeWord = m_bWholeWord != 0;
    params->SetMatchCase(m_bMatchCase != 0);
    params->SetRegularExpression(m_bRegularExpression != 0);
    params->smartReplace = m_bSmartReplace != 0;
    params->searchInProject = m_bSearchInProject != 0;
    // Runs after all the values above have been stored.
    params->AddToHistories(params->findFlags);
}

// The lambda captures `chosen` and `caption` by reference, and `chosen` is read right after the
// call, so this relies on RunOnMainThread returning only when the lambda has finished or will not
// run. In the latter case the result stays false.
bool CReplaceInFiles::ChooseForScript(const CString& caption)
{
    bool chosen = false;
    // Every window of the program lives on the user-interface thread.
    RunOnMainThread([&] {
        std::vector<CString> projectFiles;
        CReplaceInFiles dialog(g_pMainFrame);
        dialog.m_strCaption = caption;
        // Only the return value matters here; the file list itself is not used.
        dialog.m_bProjectOpen = GetProjectFileList(projectFiles);
        if (dialog.DoModal() != IDOK) return;
        dialog.StoreChoices();
        chosen = true;
    });
    return chosen;
}
