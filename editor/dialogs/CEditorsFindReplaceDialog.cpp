/*
 * Builds the find and the replace dialog from templates made in code and keeps them in step with
 * the program's shared search settings. ShowOpenFor reuses an open dialog and CreateFor makes a
 * new one; the settings' dialog pointer records which one is open. FromNotification turns a
 * message to the owner back into the dialog, and StoreNotifiedOptions copies its state into the
 * settings. The closing notice, OnDestroy and the destructor clear the pointer only if it still
 * names this dialog, so that a newer dialog is not forgotten.
 */
#include "editor/dialogs/CEditorsFindReplaceDialog.h"

#include "app/shared/MainWndMessaging.h"
#include "scriptobjects/data/CXFindParameters.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CEditorsFindReplaceDialog, CFindReplaceDialog)

BEGIN_MESSAGE_MAP(CEditorsFindReplaceDialog, CFindReplaceDialog)
    ON_WM_SHOWWINDOW()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr WORD kHelp = 57670;
constexpr DWORD kEdit = WS_VISIBLE | WS_BORDER | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

const DLGTEMPLATE& ReplaceTemplate()
{
    // Static, because RegisterFindReplaceTemplates hands out its address and the template has to
    // outlive that call.
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
        d.cx = 262;
        d.cy = 110;
        d.title = u"Replace";
        d.items = {
            {u"Static", u"Fi&nd what:", 0xFFFF, 4, 9, 48, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", FR_FIND_TEXT, 56, 7, 140, 12, kEdit},
            {u"Static", u"Re&place with:", 0xFFFF, 4, 26, 50, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", FR_REPLACE_TEXT, 56, 24, 140, 12, kEdit},
            {u"Button", u"Match &whole word only", FR_WHOLE_WORD, 5, 44, 110, 12, kCheck | WS_GROUP},
            {u"Button", u"Match &case", FR_MATCH_CASE, 5, 58, 110, 12, kCheck},
            {u"Button", u"Regular Expression", CEditorsFindReplaceDialog::IDC_REGEX, 5, 72, 110, 12, kCheck},
            {u"Button", u"Smart replace", CEditorsFindReplaceDialog::IDC_SMART_REPLACE, 5, 86, 110, 12, kCheck},
            {u"Button", u"&Find Next", IDOK, 204, 5, 54, 14, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"&Replace", FR_REPLACE_BUTTON, 204, 22, 54, 14, kButton},
            {u"Button", u"Replace &All", FR_REPLACE_ALL, 204, 39, 54, 14, kButton},
            {u"Button", u"Cancel", IDCANCEL, 204, 56, 54, 14, kButton},
            {u"Button", u"&Help", kHelp, 204, 76, 54, 14, kButton},
        };
        return d;
    }();
    return t;
}

const DLGTEMPLATE& FindTemplate()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK;
        d.cx = 262;
        d.cy = 80;
        d.title = u"Find";
        // WS_GROUP on Up and its absence on Down make the two one radio group, which ends at Find
        // Next with the next WS_GROUP.
        d.items = {
            {u"Static", u"Fi&nd what:", 0xFFFF, 4, 9, 48, 8, WS_VISIBLE | SS_LEFT},
            {u"Edit", u"", FR_FIND_TEXT, 56, 7, 140, 12, kEdit},
            {u"Button", u"Match &whole word only", FR_WHOLE_WORD, 5, 28, 110, 12, kCheck | WS_GROUP},
            {u"Button", u"Match &case", FR_MATCH_CASE, 5, 42, 110, 12, kCheck},
            {u"Button", u"Regular Expression", CEditorsFindReplaceDialog::IDC_REGEX, 5, 56, 110, 12, kCheck},
            // Kept for the shared option code; the find-only dialog never shows it.
            {u"Button", u"Smart replace", CEditorsFindReplaceDialog::IDC_SMART_REPLACE, 5, 70, 110, 12,
             WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"Direction", FR_DIRECTION, 120, 28, 76, 28, WS_VISIBLE | WS_GROUP | BS_GROUPBOX},
            {u"Button", u"&Up", FR_UP, 126, 40, 30, 12, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON},
            {u"Button", u"&Down", FR_DOWN_BUTTON, 158, 40, 36, 12, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"Button", u"&Find Next", IDOK, 204, 5, 54, 14, WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 204, 22, 54, 14, kButton},
            {u"Button", u"&Help", kHelp, 204, 42, 54, 14, kButton},
        };
        return d;
    }();
    return t;
}
} // namespace

void RegisterFindReplaceTemplates()
{
    // The static's initializer runs once, so Create and CEditorsReplaceDialog can both call this
    // without registering the templates twice.
    static const bool done = [] {
        RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(CEditorsFindReplaceDialog::IDD_REPLACE), &ReplaceTemplate());
        RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(CEditorsFindReplaceDialog::IDD_FIND), &FindTemplate());
        return true;
    }();
    (void)done;
}

CEditorsFindReplaceDialog::CEditorsFindReplaceDialog() = default;

CEditorsFindReplaceDialog::~CEditorsFindReplaceDialog()
{
    CXFindParameters* settings = GetFindParameters();
    if (settings->dialog == this) settings->dialog = nullptr;
}

BOOL CEditorsFindReplaceDialog::Create(BOOL bFindOnly, LPCTSTR findText, LPCTSTR replaceText, DWORD flags,
                                       CWnd* parentView)
{
    RegisterFindReplaceTemplates();
    // Stored before the base Create, since OnInitDialog reads it while the window is being made.
    m_bFindOnly = bFindOnly;
    const UINT id = bFindOnly ? IDD_FIND : IDD_REPLACE;
    // With this flag the common dialog takes lpTemplateName from hInstance instead of its own
    // built-in template, so all three fields must be set before the base Create.
    m_fr.Flags |= FR_ENABLETEMPLATE;
    m_fr.hInstance = AfxGetResourceHandle();
    m_fr.lpTemplateName = MAKEINTRESOURCE(id);
    m_nIDHelp = id;
    const BOOL made = CFindReplaceDialog::Create(bFindOnly, findText, replaceText, flags, parentView);
    if (made) FocusFindText();
    return made;
}

BOOL CEditorsFindReplaceDialog::OnInitDialog()
{
    CXFindParameters* settings = GetFindParameters();
    // Both options are set before the base call, whose data exchange puts them into the check
    // boxes.
    m_bRegex = settings->regularExpression ? TRUE : FALSE;
    // Smart replace stays off in the find-only dialog even when the setting is on, because its box
    // is hidden there.
    m_bSmartReplace = (!m_bFindOnly && settings->smartReplace) ? TRUE : FALSE;
    return CFindReplaceDialog::OnInitDialog();
}

void CEditorsFindReplaceDialog::DoDataExchange(CDataExchange* pDX)
{
    CFindReplaceDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_REGEX, m_btnRegex);
    DDX_Check(pDX, IDC_REGEX, m_bRegex);
    // The control has to exist in either dialog for this exchange, which is why the find-only
    // template carries the hidden box.
    DDX_Control(pDX, IDC_SMART_REPLACE, m_btnSmartReplace);
    DDX_Check(pDX, IDC_SMART_REPLACE, m_bSmartReplace);
}

// With all the text selected, typing replaces the previous search text. Without a window or a find
// field nothing happens.
void CEditorsFindReplaceDialog::FocusFindText()
{
    if (!m_hWnd) return;
    HWND field = ::GetDlgItem(m_hWnd, FR_FIND_TEXT);
    if (!field) return;
    ::SetFocus(field);
    ::SendMessage(field, EM_SETSEL, 0, -1);
}

void CEditorsFindReplaceDialog::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CFindReplaceDialog::OnShowWindow(bShow, nStatus);
    if (bShow) FocusFindText();
}

void CEditorsFindReplaceDialog::OnOK()
{
    // The settings are stored before the base class acts on the button.
    SaveSearchOptions();
    CFindReplaceDialog::OnOK();
}

BOOL CEditorsFindReplaceDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Checked on each command, before the base class handles it, because the owner can go away
    // while this modeless dialog stays open.
    if (!::IsWindow(m_fr.hwndOwner) && g_pMainFrame && ::IsWindow(g_pMainFrame->m_hWnd))
        m_fr.hwndOwner = g_pMainFrame->m_hWnd;
    return CFindReplaceDialog::OnCommand(wParam, lParam);
}

void CEditorsFindReplaceDialog::OnDestroy()
{
    CXFindParameters* settings = GetFindParameters();
    if (settings->dialog == this) settings->dialog = nullptr;
    CFindReplaceDialog::OnDestroy();
}

BOOL CEditorsFindReplaceDialog::IsRegexChecked() const
{
    // Asks the box itself, because m_bRegex is only as new as the last data exchange or save.
    // Without a window the answer is FALSE.
    return m_hWnd && ::IsDlgButtonChecked(m_hWnd, IDC_REGEX) == BST_CHECKED;
}

bool CEditorsFindReplaceDialog::ShowOpenFor(CWnd* owner, bool findOnly)
{
    CXFindParameters* s = GetFindParameters();
    CEditorsFindReplaceDialog* open = s->dialog;
    // IsWindow also rules out a dialog whose window is already gone.
    if (!open || !::IsWindow(open->m_hWnd)) return false;
    // The view that asks now may not be the one the dialog was created for, and notifications go
    // to this handle.
    open->m_fr.hwndOwner = owner->m_hWnd;
    if (static_cast<bool>(open->IsFindOnly()) == findOnly) {
        open->ShowWindow(SW_SHOW);
        open->SetActiveWindow();
        open->FocusFindText();
        return true;
    }
    open->SendMessage(WM_CLOSE);
    // The close arrives as a posted Cancel: let it end the old dialog.
    MSG msg;
    // Takes messages for this window and its children only, until the dialog is cleared from the
    // settings or the queue is empty. After that `open` may be deleted, so it is compared but not
    // followed until the settings confirm it is still theirs.
    while (s->dialog == open && ::PeekMessage(&msg, open->m_hWnd, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    // The queue ran dry before the dialog let go, so its window is destroyed directly.
    if (s->dialog == open) open->DestroyWindow();
    return false;
}

CEditorsFindReplaceDialog* CEditorsFindReplaceDialog::FromNotification(LPARAM lParam)
{
    auto* request = reinterpret_cast<FINDREPLACE*>(lParam);
    auto* dialog = dynamic_cast<CEditorsFindReplaceDialog*>(CFindReplaceDialog::GetNotifier(lParam));
    if (!request || !dialog) return nullptr;
    if (request->Flags & FR_DIALOGTERM) {
        CXFindParameters* s = GetFindParameters();
        // The settings let go at the notice already, before the window is destroyed, so no command
        // picks up a dialog that is closing.
        if (s->dialog == dialog) s->dialog = nullptr;
        return nullptr;
    }
    return dialog;
}

void CEditorsFindReplaceDialog::StoreNotifiedOptions()
{
    CXFindParameters* s = GetFindParameters();
    s->SetFindWhat(GetFindString());
    // The find-only dialog has no replace field, so a plain find leaves the stored replacement
    // text as it was; smart replace is guarded the same way below.
    if (!IsFindOnly()) s->SetReplaceWith(GetReplaceString());
    s->wholeWord = MatchWholeWord() != 0;
    s->searchDown = SearchDown() != 0;
    s->SetMatchCase(MatchCase() != 0);
    s->SetRegularExpression(IsRegexChecked() != 0);
    if (!IsFindOnly()) s->smartReplace = ::IsDlgButtonChecked(m_hWnd, IDC_SMART_REPLACE) == BST_CHECKED;
    // Comes last, because SettingsFlags reads the options stored just above.
    s->AddToHistories(SettingsFlags());
}

DWORD CEditorsFindReplaceDialog::SettingsFlags()
{
    const CXFindParameters* s = GetFindParameters();
    // Searching down with match case on and whole word off gives FR_DOWN | FR_MATCHCASE. Regular
    // expression and smart replace have no flag here; OnInitDialog takes them from the settings.
    return (s->searchDown ? FR_DOWN : 0) | (s->wholeWord ? FR_WHOLEWORD : 0) | (s->caseSensitive ? FR_MATCHCASE : 0);
}

CEditorsFindReplaceDialog* CEditorsFindReplaceDialog::CreateFor(CWnd* owner, bool findOnly)
{
    CXFindParameters* s = GetFindParameters();
    auto* dialog = new CEditorsFindReplaceDialog;
    if (!dialog->Create(findOnly, s->findWhat, s->replaceWith, SettingsFlags(), owner)) {
        delete dialog;
        s->dialog = nullptr;
        return nullptr;
    }
    // The settings learn of the dialog only once its window exists; after a failed Create they
    // point to none.
    s->dialog = dialog;
    s->dialogIsFindOnly = findOnly;
    dialog->ShowWindow(SW_SHOW);
    dialog->SetActiveWindow();
    dialog->FocusFindText();
    s->AddToHistories(SettingsFlags());
    return dialog;
}

// Reads the controls directly instead of running a data exchange. Unlike StoreNotifiedOptions it
// neither stores the search direction nor calls AddToHistories.
void CEditorsFindReplaceDialog::SaveSearchOptions()
{
    if (!m_hWnd) return;
    CXFindParameters* settings = GetFindParameters();
    m_bRegex = IsRegexChecked();
    CString text;
    GetDlgItemText(FR_FIND_TEXT, text);
    settings->SetFindWhat(text);
    if (!m_bFindOnly) {
        GetDlgItemText(FR_REPLACE_TEXT, text);
        settings->SetReplaceWith(text);
    }
    settings->SetRegularExpression(m_bRegex != 0);
    settings->SetMatchCase(::IsDlgButtonChecked(m_hWnd, FR_MATCH_CASE) == BST_CHECKED);
    settings->wholeWord = ::IsDlgButtonChecked(m_hWnd, FR_WHOLE_WORD) == BST_CHECKED;
    if (!m_bFindOnly) {
        m_bSmartReplace = ::IsDlgButtonChecked(m_hWnd, IDC_SMART_REPLACE) == BST_CHECKED;
        settings->smartReplace = m_bSmartReplace != 0;
    }
}
