/*
 * Runs the modal dialog that collects the text, file types, place and options for a search through
 * files. The fields and histories have to be set before it opens, because OnInitDialog and the
 * data exchange fill the controls from them; OnOK brings the values back. While the dialog is
 * open, changes in the three required combo boxes lead to UpdateOkButton, which enables Find only
 * when all three hold text. Browse hands the place to a second dialog and rebuilds the list of
 * places afterwards.
 */
#include "editor/dialogs/CFindInFiles.h"

#include "app/shared/EventScripts.h"
#include "app/shared/SearchPlaces.h"
#include "mainframe/dialogs/CManagePlaces.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

IMPLEMENT_DYNAMIC(CFindInFiles, CDialog)

BEGIN_MESSAGE_MAP(CFindInFiles, CDialog)
    ON_CBN_SELCHANGE(CFindInFiles::IDC_FIND_WHAT, OnRequiredChange)
    ON_CBN_EDITCHANGE(CFindInFiles::IDC_FIND_WHAT, OnRequiredChange)
    ON_CBN_EDITUPDATE(CFindInFiles::IDC_FIND_WHAT, OnRequiredChange)
    ON_CBN_SELCHANGE(CFindInFiles::IDC_FILE_TYPES, OnRequiredChange)
    ON_CBN_EDITCHANGE(CFindInFiles::IDC_FILE_TYPES, OnRequiredChange)
    ON_CBN_EDITUPDATE(CFindInFiles::IDC_FILE_TYPES, OnRequiredChange)
    ON_CBN_SELCHANGE(CFindInFiles::IDC_PLACE, OnRequiredChange)
    ON_CBN_EDITCHANGE(CFindInFiles::IDC_PLACE, OnRequiredChange)
    ON_CBN_EDITUPDATE(CFindInFiles::IDC_PLACE, OnRequiredChange)
    ON_BN_CLICKED(CFindInFiles::IDC_REGULAR_EXPRESSION, OnRequiredChange)
    ON_BN_CLICKED(CFindInFiles::IDC_BROWSE, OnBrowse)
    ON_BN_CLICKED(CFindInFiles::IDC_HELP_BUTTON, OnHelpButton)
    ON_CONTROL_RANGE(BN_CLICKED, CFindInFiles::IDC_OUTPUT_1, CFindInFiles::IDC_OUTPUT_2, OnOutputTab)
    ON_CONTROL_RANGE(BN_CLICKED, CFindInFiles::IDC_OUTPUT_3, CFindInFiles::IDC_OUTPUT_4, OnOutputTab)
    ON_BN_CLICKED(CFindInFiles::IDC_IN_PROJECT, OnAccepted)
    ON_BN_CLICKED(CFindInFiles::IDC_PATHS_ONLY, OnAccepted)
    ON_COMMAND(CFindInFiles::kCmdSmartReplace, OnAccepted)
    ON_WM_SHOWWINDOW()
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {

// Tab n sits at index n - 1, so tab 3 is kOutputButtons[2]. OnOutputTab searches the array the
// other way, from id to tab number.
constexpr UINT kOutputButtons[] = {CFindInFiles::IDC_OUTPUT_1, CFindInFiles::IDC_OUTPUT_2,
                                   CFindInFiles::IDC_OUTPUT_3, CFindInFiles::IDC_OUTPUT_4};

const DLGTEMPLATE& FindInFilesTemplate()
{
    // Static, because InitModalIndirect is given its address and the template has to last until
    // the window is made.
    static const DLGTEMPLATE dialog = [] {
        using D = CFindInFiles;
        constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
        constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        // BS_RADIOBUTTON, unlike BS_AUTORADIOBUTTON, does not check itself on a click, so
        // OnOutputTab has to move the mark.
        constexpr DWORD kRadio = WS_VISIBLE | BS_RADIOBUTTON;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 320;
        t.cy = 168;
        t.title = u"Find In Files";
        // "Smart replace" and "File paths only" share one position; OnInitDialog hides the first
        // so that just the second shows.
        t.items = {
            {u"Static", u"Find what:", 0xFFFF, 7, 9, 60, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_FIND_WHAT, 70, 7, 180, 120, kCombo},
            {u"Static", u"In files of type:", 0xFFFF, 7, 27, 60, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_FILE_TYPES, 70, 25, 180, 120, kCombo},
            {u"Static", u"In place:", 0xFFFF, 7, 45, 60, 8, WS_VISIBLE | SS_LEFT},
            {u"ComboBox", u"", D::IDC_PLACE, 70, 43, 160, 120, kCombo},
            {u"Button", u"...", D::IDC_BROWSE, 234, 43, 16, 13, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Search Options", 0xFFFF, 7, 62, 150, 98, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"Match case", D::IDC_MATCH_CASE, 14, 74, 130, 10, kCheck},
            {u"Button", u"Whole word", D::IDC_WHOLE_WORD, 14, 87, 130, 10, kCheck},
            {u"Button", u"Look in subfolders", D::IDC_SUBFOLDERS, 14, 100, 130, 10, kCheck},
            {u"Button", u"Regular expression", D::IDC_REGULAR_EXPRESSION, 14, 113, 130, 10, kCheck},
            {u"Button", u"Search in project", D::IDC_IN_PROJECT, 14, 126, 130, 10, kCheck},
            {u"Button", u"Smart replace", D::IDC_SMART_REPLACE, 14, 139, 130, 10, kCheck},
            {u"Button", u"File paths only", D::IDC_PATHS_ONLY, 14, 139, 130, 10, kCheck},
            {u"Button", u"Output Tab", D::IDC_OUTPUT_GROUP, 164, 62, 86, 72, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"Find In Files 1", D::IDC_OUTPUT_1, 171, 74, 75, 10, kRadio | WS_TABSTOP | WS_GROUP},
            {u"Button", u"Find In Files 2", D::IDC_OUTPUT_2, 171, 88, 75, 10, kRadio},
            {u"Button", u"Find In Files 3", D::IDC_OUTPUT_3, 171, 102, 75, 10, kRadio},
            {u"Button", u"Find In Files 4", D::IDC_OUTPUT_4, 171, 116, 75, 10, kRadio},
            {u"Button", u"Find", IDOK, 260, 7, 53, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 260, 25, 53, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Help", D::IDC_HELP_BUTTON, 260, 43, 53, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

// The text a combo box shows; during a selection change the chosen entry's,
// which the edit part gets only afterwards.
CString ComboText(CComboBox& box, bool selecting)
{
    CString text;
    const int sel = box.GetCurSel();
    // GetCurSel is negative when no entry is chosen; there is no list text to fetch then, so the
    // edit part is read.
    if (selecting && sel >= 0)
        box.GetLBText(sel, text);
    else
        box.GetWindowText(text);
    return text;
}

} // namespace

CFindInFiles::CFindInFiles(CWnd* pParent) { InitModalIndirect(&FindInFilesTemplate(), pParent); }

int CFindInFiles::OutputTabNumber(const CString& name)
{
    // Case does not matter: "find in files 3" gives 3. "Find In Files 5" or an empty name gives 0,
    // which OnInitDialog takes as no match.
    for (int i = 1; i <= 4; ++i) {
        CString tab;
        tab.Format(u"Find In Files %d", i);
        if (name.CompareNoCase(tab) == 0) return i;
    }
    return 0;
}

bool CFindInFiles::IsOfferedPlace(const CString& place)
{
    if (place.IsEmpty()) return false;
    // Entries that begin with @ or $ are offered without a look at the disk; others must exist at
    // this moment. The emptiness test has to come first, since place[0] needs a character.
    if (place[0] == u'@' || place[0] == u'$') return true;
    return ::GetFileAttributes(place) != INVALID_FILE_ATTRIBUTES;
}

bool CFindInFiles::CanSearch(const CString& findWhat, const CString& fileTypes, const CString& place)
{
    // Only emptiness counts here; neither the place nor a regular expression is checked further.
    return !findWhat.IsEmpty() && !fileTypes.IsEmpty() && !place.IsEmpty();
}

void CFindInFiles::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FIND_WHAT, m_findWhat);
    DDX_Control(pDX, IDC_FILE_TYPES, m_fileTypes);
    DDX_Control(pDX, IDC_PLACE, m_place);
    DDX_Check(pDX, IDC_MATCH_CASE, m_bMatchCase);
    DDX_Check(pDX, IDC_REGULAR_EXPRESSION, m_bRegularExpression);
    DDX_Check(pDX, IDC_SUBFOLDERS, m_bLookInSubfolders);
    DDX_Check(pDX, IDC_WHOLE_WORD, m_bWholeWord);
    DDX_CBString(pDX, IDC_FILE_TYPES, m_strFileTypes);
    DDX_CBString(pDX, IDC_PLACE, m_strPlace);
    DDX_CBString(pDX, IDC_FIND_WHAT, m_strFindWhat);
    DDX_Check(pDX, IDC_IN_PROJECT, m_bSearchInProject);
    // The output tab and "File paths only" are not exchanged here: OnInitDialog sets them, and
    // OnOutputTab and OnOK read them back.
    DDX_Check(pDX, IDC_SMART_REPLACE, m_bSmartReplace);
}

void CFindInFiles::FillPlaces()
{
    // Emptied first, because OnBrowse fills the list a second time. This clears the edit part too,
    // so both callers write the place back afterwards.
    m_place.ResetContent();
    for (const CString& place : m_searchPathHistory)
        if (IsOfferedPlace(place)) m_place.AddString(place);
}

BOOL CFindInFiles::OnInitDialog()
{
    if (HICON icon = ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDI_DIALOG_ICON))) SetIcon(icon, TRUE);
    // Cleared before the base call, whose data exchange checks the box from this value. The box is
    // also disabled further down.
    if (!m_bProjectOpen) m_bSearchInProject = 0;
    CDialog::OnInitDialog();
    // The combo boxes can be filled only from here on, since the base call attaches them through
    // DoDataExchange.
    for (const CString& text : m_findHistory)
        if (!text.IsEmpty()) m_findWhat.AddString(text);
    FillPlaces();
    for (const CString& text : m_fileTypeHistory)
        if (!text.IsEmpty()) m_fileTypes.AddString(text);
    // A text that was handed in wins over the history. The lists are not sorted, so entry 0 is the
    // first history text that is not empty.
    if (m_strFindWhat.IsEmpty() && m_findWhat.GetCount() > 0) m_findWhat.SetCurSel(0);
    if (m_strFileTypes.IsEmpty() && m_fileTypes.GetCount() > 0) m_fileTypes.SetCurSel(0);
    // FillPlaces has cleared the edit part, so the place set by the data exchange has to be
    // written again.
    m_place.SetWindowText(m_strPlace);
    if (m_strPlace.IsEmpty() && m_place.GetCount() > 0) m_place.SetCurSel(0);

    // The active tab wins, then the saved setting, then tab 1. An active tab named "Output" with
    // the setting "Find In Files 3" gives m_nOutputTab 3 and checks the button at index 2.
    int tab = OutputTabNumber(m_strActiveOutputTab);
    if (!tab) tab = OutputTabNumber(m_strOutputSetting);
    m_nOutputTab = tab ? tab : 1;
    CheckRadioButton(IDC_OUTPUT_1, IDC_OUTPUT_4, kOutputButtons[m_nOutputTab - 1]);

    if (CWnd* smart = GetDlgItem(IDC_SMART_REPLACE)) smart->ShowWindow(SW_HIDE);
    CheckDlgButton(IDC_PATHS_ONLY, m_bFileNamesOnly ? BST_CHECKED : BST_UNCHECKED);
    if (CWnd* project = GetDlgItem(IDC_IN_PROJECT)) project->EnableWindow(m_bProjectOpen);
    // Comes after the combo boxes have their starting texts, because those decide whether Find is
    // enabled.
    UpdateOkButton();
    return TRUE;
}

void CFindInFiles::UpdateOkButton()
{
    // A selection change reaches here before the edit part shows the
    // chosen entry.
    const MSG* msg = GetCurrentMessage();
    // For WM_COMMAND the high word of wParam is the notification and the low word the control's
    // id. So only the box that sent CBN_SELCHANGE is read from its list; the other two are read
    // from their edit parts.
    const bool selecting = msg && msg->message == WM_COMMAND && HIWORD(msg->wParam) == CBN_SELCHANGE;
    const UINT from = msg ? LOWORD(msg->wParam) : 0;
    const CString find = ComboText(m_findWhat, selecting && from == IDC_FIND_WHAT);
    const CString types = ComboText(m_fileTypes, selecting && from == IDC_FILE_TYPES);
    const CString place = ComboText(m_place, selecting && from == IDC_PLACE);
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(CanSearch(find, types, place));
}

void CFindInFiles::OnRequiredChange() { UpdateOkButton(); }

bool CFindInFiles::ChoosePlace(CString& place)
{
    CManagePlaces places(this);
    places.m_strChosenPath = place;
    // Cancel returns before `place` is written, so the caller's text stays as it was.
    if (places.DoModal() != IDOK) return false;
    place = places.GetChosenPath();
    return true;
}

void CFindInFiles::OnBrowse()
{
    CString place;
    m_place.GetWindowText(place);
    if (ChoosePlace(place)) {
        // Reloaded in case the places changed while the second dialog was open. The text is set
        // after FillPlaces, which would otherwise clear it.
        m_searchPathHistory = GetSearchPlaces();
        FillPlaces();
        m_place.SetWindowText(place);
    }
    // Setting the text from code sends no edit notification, so the Find button is updated by
    // hand.
    UpdateOkButton();
}

void CFindInFiles::OnHelpButton() { ShowHelpTopic(u"findInFilesDialog.html"); }

void CFindInFiles::OnOutputTab(UINT id)
{
    // Every button is set explicitly: a click on the second checks it, clears the other three and
    // makes m_nOutputTab 2.
    for (int i = 0; i < 4; ++i) {
        CheckDlgButton(kOutputButtons[i], kOutputButtons[i] == id ? BST_CHECKED : BST_UNCHECKED);
        if (kOutputButtons[i] == id) m_nOutputTab = i + 1;
    }
}

void CFindInFiles::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (bShow) m_findWhat.SetFocus();
}

void CFindInFiles::OnSize(UINT nType, int cx, int cy) { CDialog::OnSize(nType, cx, cy); }

// The check boxes routed here keep their own state, which is read when the dialog is accepted, so
// a click needs no work.
void CFindInFiles::OnAccepted() {}

void CFindInFiles::OnOK()
{
    // The data exchange leaves this box out, so it is read here, before the base call closes the
    // dialog.
    m_bFileNamesOnly = IsDlgButtonChecked(IDC_PATHS_ONLY) == BST_CHECKED;
    m_findWhat.GetWindowText(m_strFindWhat);
    m_fileTypes.GetWindowText(m_strFileTypes);
    m_place.GetWindowText(m_strPlace);
    // The base call runs the data exchange, which fetches the remaining check boxes, and then ends
    // the dialog with IDOK.
    CDialog::OnOK();
}
