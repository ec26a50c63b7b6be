/*
 * Lets the user edit g_tabStops in a modal dialog whose template is built in code. OnInitDialog
 * copies the global into the controls, the click and change handlers keep dependent controls in
 * step, and OnOK copies the controls back. No handler before OnOK changes the global, so Cancel
 * leaves the old values in place. The profile is a separate step: ReadDefaults and WriteDefaults
 * work on a structure passed by the caller or returned to it and do not touch g_tabStops, so
 * pressing OK alone stores nothing there.
 */
#include "editor/dialogs/CTabStops.h"

#include "app/shared/EventScripts.h"
#include "app/shell/AppSettings.h"
#include "editor/lines/TabText.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

#include <cwctype>

TabStopSettings g_tabStops;

namespace {

constexpr LPCTSTR kSection = u"TabInfo";
// The four boxes that have a meaning only for the two smart indent modes; EnableIndentBoxes greys
// them together.
constexpr int kIndentBoxes[] = {CTabStops::IDC_OPEN_BRACE, CTabStops::IDC_CLOSE_BRACE, CTabStops::IDC_CASE_LABELS,
                                CTabStops::IDC_COMMENTS};
// The position in this array is the value of autoIndentOption: OnInitDialog and OnOK both turn one
// into the other by index, so a new order would change what stored settings mean.
constexpr int kAutoButtons[] = {CTabStops::IDC_AUTO_NONE, CTabStops::IDC_AUTO_SIMPLE, CTabStops::IDC_AUTO_RELATIVE,
                                CTabStops::IDC_AUTO_ABSOLUTE};

// Built once on first use and kept for the life of the program, so the address the constructor
// passes to InitModalIndirect stays valid while the dialog runs.
const DLGTEMPLATE& TabStopsTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using T = CTabStops;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 290;
        t.cy = 196;
        t.title = u"Tab Options";
        const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        const DWORD group = WS_VISIBLE | BS_GROUPBOX;
        // Controls that no code looks up share the id 0xFFFF. WS_GROUP on "None" starts the radio
        // group for the arrow keys, and on "Indent Open Brace" ends it. The radio buttons and the
        // BSD and K&R boxes lack the AUTO styles, so a click changes nothing by itself:
        // OnAutoIndent, OnBsd and OnKr must set the ticks. The doubled ampersand shows as a single
        // one.
        t.items = {
            {u"Static", u"Size in\ncharacters", 0xFFFF, 60, 7, 50, 18, WS_VISIBLE},
            {u"Static", u"Insert spaces\nfor tabs", 0xFFFF, 115, 7, 60, 18, WS_VISIBLE},
            {u"Static", u"Tab Size", 0xFFFF, 7, 30, 50, 8, WS_VISIBLE},
            {u"Edit", u"", T::IDC_TAB_SIZE, 60, 28, 40, 13, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Button", u"", T::IDC_TAB_SPACES, 130, 29, 12, 12, check},
            {u"Static", u"Indent Size", 0xFFFF, 7, 47, 50, 8, WS_VISIBLE},
            {u"Edit", u"", T::IDC_INDENT_SIZE, 60, 45, 40, 13,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Button", u"", T::IDC_INDENT_SPACES, 130, 46, 12, 12, check},
            {u"Button", u"Auto Indent", 0xFFFF, 7, 66, 130, 62, group},
            {u"Button", u"None", T::IDC_AUTO_NONE, 14, 78, 110, 10,
             WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON},
            {u"Button", u"Simple", T::IDC_AUTO_SIMPLE, 14, 90, 110, 10, WS_VISIBLE | BS_RADIOBUTTON},
            {u"Button", u"Smart (relative)", T::IDC_AUTO_RELATIVE, 14, 102, 110, 10, WS_VISIBLE | BS_RADIOBUTTON},
            {u"Button", u"Smart (absolute)", T::IDC_AUTO_ABSOLUTE, 14, 114, 110, 10, WS_VISIBLE | BS_RADIOBUTTON},
            {u"Button", u"Indent", 0xFFFF, 145, 66, 138, 62, group},
            {u"Button", u"Indent Open Brace", T::IDC_OPEN_BRACE, 152, 78, 125, 10, check | WS_GROUP},
            {u"Button", u"Indent Close Brace", T::IDC_CLOSE_BRACE, 152, 90, 125, 10, check},
            {u"Button", u"Indent Case Labels", T::IDC_CASE_LABELS, 152, 102, 125, 10, check},
            {u"Button", u"Indent Comments", T::IDC_COMMENTS, 152, 114, 125, 10, check},
            {u"Button", u"Style", 0xFFFF, 7, 132, 130, 36, group},
            {u"Button", u"BSD", T::IDC_BSD, 14, 144, 40, 10, WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX},
            {u"Button", u"K&&R", T::IDC_KR, 58, 144, 40, 10, WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX},
            {u"Button", u"Auto", T::IDC_AUTO_STYLE, 14, 156, 40, 10, check},
            {u"Button", u"File Conversion (global)", T::IDC_CONVERSION_GROUP, 145, 132, 138, 48, group},
            {u"Button", u"Spaces to tabs on open", T::IDC_OPEN_CONVERSION, 152, 144, 125, 10, check},
            {u"Button", u"Tabs to spaces on save", T::IDC_SAVE_CONVERSION, 152, 156, 125, 10, check},
            {u"Button", u"Convert entire line", T::IDC_ENTIRE_LINE, 152, 168, 125, 10, check},
            {u"Button", u"OK", IDOK, 233, 7, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 233, 25, 50, 14, WS_VISIBLE | WS_TABSTOP},
            {u"Button", u"Help", T::IDC_HELP_BUTTON, 233, 43, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return t;
    }();
    return dialog;
}

// A size field's number; 0 or less, above 36 or not a number: 4.
int SizeOf(const CString& text)
{
    // Leading blanks are skipped and text after the digits is ignored, so " 8x" gives 8, while
    // "-3" and an empty field have no leading digit and give 4.
    int i = 0;
    const int n = text.GetLength();
    while (i < n && text[i] == u' ') ++i;
    long value = 0;
    bool digits = false;
    // The bound on value stops the loop before a long row of digits can overflow: "99999" ends at
    // 9999, which is above 36 and so gives 4.
    while (i < n && text[i] >= u'0' && text[i] <= u'9' && value < 1000) {
        value = value * 10 + (text[i] - u'0');
        digits = true;
        ++i;
    }
    return digits && value > 0 && value <= 36 ? static_cast<int>(value) : 4;
}

} // namespace

// The range entry sends every id from 1053 to 1056 to OnAutoIndent, so the four radio button ids
// must stay consecutive.
BEGIN_MESSAGE_MAP(CTabStops, CDialog)
    ON_EN_CHANGE(CTabStops::IDC_TAB_SIZE, OnSizeChanged)
    ON_EN_CHANGE(CTabStops::IDC_INDENT_SIZE, OnSizeChanged)
    ON_BN_CLICKED(CTabStops::IDC_TAB_SPACES, OnTabSpaces)
    ON_BN_CLICKED(CTabStops::IDC_INDENT_SPACES, OnIndentSpaces)
    ON_CONTROL_RANGE(BN_CLICKED, CTabStops::IDC_AUTO_NONE, CTabStops::IDC_AUTO_ABSOLUTE, OnAutoIndent)
    ON_BN_CLICKED(CTabStops::IDC_BSD, OnBsd)
    ON_BN_CLICKED(CTabStops::IDC_KR, OnKr)
    ON_BN_CLICKED(CTabStops::IDC_HELP_BUTTON, OnHelpButton)
END_MESSAGE_MAP()

TabStopSettings CTabStops::ReadDefaults()
{
    TabStopSettings s;
    CWinApp* app = AfxGetApp();
    // Without an application object there is no profile to read, and the structure's own initial
    // values are returned.
    if (!app) return s;
    // The numbers come back as stored, with no range check here.
    auto get = [&](LPCTSTR key, int def) { return static_cast<int>(app->GetProfileInt(kSection, key, def)); };
    s.tabSize = get(u"TabSize", 4);
    s.indentSize = get(u"IndentSize", 4);
    s.indentOpenBrace = get(u"IndentOpenBrace", 0);
    s.indentCloseBrace = get(u"IndentCloseBrace", 0);
    s.autoIndentOption = get(u"AutoIndentOption", 2);
    // Stored the other way round: 1 keeps real tabs.
    s.tabsAsSpaces = get(u"TabSpaceOption", 1) ? 0 : 1;
    s.indentSpaces = get(u"IndentSpaceOption", 0);
    s.indentComment = get(u"IndentComment", 1);
    s.convertEntireLine = get(u"ConvertEntireLine", 0);
    s.indentCaseLabel = get(u"IndentCaseLabel", 0);
    s.indentStyle = get(u"IndentStyle", 1);
    return s;
}

void CTabStops::WriteDefaults(const TabStopSettings& s)
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    // Keys and section must match those in ReadDefaults, or a saved value would be replaced by its
    // default at the next read.
    auto put = [&](LPCTSTR key, int value) { app->WriteProfileInt(kSection, key, value); };
    put(u"TabSize", s.tabSize);
    put(u"IndentSize", s.indentSize);
    put(u"IndentOpenBrace", s.indentOpenBrace);
    put(u"IndentCloseBrace", s.indentCloseBrace);
    put(u"AutoIndentOption", s.autoIndentOption);
    // Undoes the inversion made in ReadDefaults: tabsAsSpaces 1 is stored as 0 and is read back as
    // 1.
    put(u"TabSpaceOption", s.tabsAsSpaces ? 0 : 1);
    put(u"IndentSpaceOption", s.indentSpaces);
    put(u"IndentComment", s.indentComment);
    put(u"ConvertEntireLine", s.convertEntireLine);
    put(u"IndentCaseLabel", s.indentCaseLabel);
    put(u"IndentStyle", s.indentStyle);
}

CTabStops::CTabStops(CWnd* pParent) { InitModalIndirect(&TabStopsTemplate(), pParent); }

CTabStops::~CTabStops() = default;

// No field is bound to a member here; OnInitDialog and OnOK move the values by hand.
void CTabStops::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

bool CTabStops::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

void CTabStops::Check(int id, bool on) { CheckDlgButton(id, on ? BST_CHECKED : BST_UNCHECKED); }

void CTabStops::EnableIndentBoxes(bool on)
{
    for (int id : kIndentBoxes) GetDlgItem(id)->EnableWindow(on);
}

BOOL CTabStops::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (!m_strTypeName.IsEmpty()) {
        CString title;
        GetWindowText(title);
        SetWindowText(title + u" for " + m_strTypeName);
    }
    const TabStopSettings& s = g_tabStops;
    CString number;
    number.Format(u"%d", s.tabSize);
    SetDlgItemText(IDC_TAB_SIZE, number);
    number.Format(u"%d", s.indentSize);
    SetDlgItemText(IDC_INDENT_SIZE, number);
    // An option of -1 matches no index, so no button is ticked. The buttons are then greyed below,
    // and OnOK, finding none ticked, leaves the option at -1.
    for (int i = 0; i < 4; ++i) Check(kAutoButtons[i], s.autoIndentOption == i);
    Check(IDC_OPEN_BRACE, s.indentOpenBrace != 0);
    Check(IDC_CLOSE_BRACE, s.indentCloseBrace != 0);
    Check(IDC_CASE_LABELS, s.indentCaseLabel != 0);
    Check(IDC_COMMENTS, s.indentComment != 0);
    Check(IDC_TAB_SPACES, s.tabsAsSpaces != 0);
    Check(IDC_INDENT_SPACES, s.indentSpaces != 0);
    // Must be set before ApplySizeRule runs below, which may tick the box by force and later needs
    // the user's own choice to go back to.
    m_bIndentSpacesChosen = s.indentSpaces != 0;
    Check(IDC_OPEN_CONVERSION, g_bOpenConversion);
    Check(IDC_SAVE_CONVERSION, g_defaultSaveConversion != 0);
    Check(IDC_ENTIRE_LINE, s.convertEntireLine != 0);
    GetDlgItem(IDC_CONVERSION_GROUP)->EnableWindow(TRUE);
    if (s.autoIndentOption == -1)
        for (int id : kAutoButtons) GetDlgItem(id)->EnableWindow(FALSE);
    EnableIndentBoxes(s.autoIndentOption == 2 || s.autoIndentOption == 3);
    // The style is a set of bits: 5 is 1 + 4 and ticks BSD and Auto, 2 ticks K&R alone.
    Check(IDC_BSD, s.indentStyle & 1);
    Check(IDC_KR, s.indentStyle & 2);
    Check(IDC_AUTO_STYLE, s.indentStyle & 4);
    // Comes after both sizes, the tabs box and the remembered choice are in place, because the
    // rule reads them all.
    ApplySizeRule();
    GetDlgItem(IDC_TAB_SIZE)->SetFocus();
    // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move the
    // focus to its own first choice.
    return FALSE;
}

void CTabStops::ApplySizeRule()
{
    CString tab, indent;
    GetDlgItem(IDC_TAB_SIZE)->GetWindowText(tab);
    GetDlgItem(IDC_INDENT_SIZE)->GetWindowText(indent);
    CWnd* indentSpaces = GetDlgItem(IDC_INDENT_SPACES);
    // An indent that is not a whole number of tabs can only be spaces; so
    // can any indent when tabs are typed as spaces.
    // The forced tick is the rule's, not the user's: once the rule no longer
    // holds (a field passing through "3" on its way to "37"), the box shows
    // what the user had chosen again.
    if (SizeOf(tab) != SizeOf(indent) || Checked(IDC_TAB_SPACES)) {
        Check(IDC_INDENT_SPACES, true);
        indentSpaces->EnableWindow(FALSE);
    } else if (!indentSpaces->IsWindowEnabled()) {
        Check(IDC_INDENT_SPACES, m_bIndentSpacesChosen);
        indentSpaces->EnableWindow(TRUE);
    }
}

void CTabStops::OnSizeChanged()
{
    // A change notice can be acted on only while the window exists, since the rule looks up its
    // controls.
    if (m_hWnd) ApplySizeRule();
}

void CTabStops::OnTabSpaces() { ApplySizeRule(); }

// Only a click by the user gets here; the forced tick in ApplySizeRule goes through Check and
// leaves the remembered choice alone.
void CTabStops::OnIndentSpaces() { m_bIndentSpacesChosen = Checked(IDC_INDENT_SPACES); }

void CTabStops::OnAutoIndent(UINT id)
{
    // The buttons do not switch each other off, so the clicked one is ticked and the other three
    // are cleared here.
    for (int button : kAutoButtons) Check(button, static_cast<int>(id) == button);
    EnableIndentBoxes(id == IDC_AUTO_RELATIVE || id == IDC_AUTO_ABSOLUTE);
}

void CTabStops::OnBsd()
{
    // The box still holds its old state when the click arrives, so the new state is its opposite.
    // Ticking BSD clears K&R, and OnKr does the reverse, so the two are not ticked together.
    const bool on = !Checked(IDC_BSD);
    Check(IDC_BSD, on);
    if (on) Check(IDC_KR, false);
}

void CTabStops::OnKr()
{
    const bool on = !Checked(IDC_KR);
    Check(IDC_KR, on);
    if (on) Check(IDC_BSD, false);
}

void CTabStops::OnHelpButton() { ShowHelpTopic(u"editTabOptionsDialog.html"); }

void CTabStops::OnOK()
{
    TabStopSettings& s = g_tabStops;
    for (int i = 0; i < 4; ++i)
        if (Checked(kAutoButtons[i])) s.autoIndentOption = i;
    CString text;
    GetDlgItem(IDC_TAB_SIZE)->GetWindowText(text);
    s.tabSize = SizeOf(text);
    GetDlgItem(IDC_INDENT_SIZE)->GetWindowText(text);
    s.indentSize = SizeOf(text);
    s.indentOpenBrace = Checked(IDC_OPEN_BRACE);
    s.indentCloseBrace = Checked(IDC_CLOSE_BRACE);
    s.indentCaseLabel = Checked(IDC_CASE_LABELS);
    s.indentComment = Checked(IDC_COMMENTS);
    s.convertEntireLine = Checked(IDC_ENTIRE_LINE);
    s.tabsAsSpaces = Checked(IDC_TAB_SPACES);
    // Takes the box as shown, including a tick forced by the size rule: tab 4 with indent 3 stores
    // 1 even if the user had left the box clear.
    s.indentSpaces = Checked(IDC_INDENT_SPACES);
    g_bOpenConversion = Checked(IDC_OPEN_CONVERSION);
    g_defaultSaveConversion = Checked(IDC_SAVE_CONVERSION) ? 1 : 0;
    // BSD with Auto gives 1 + 4 = 5; K&R alone gives 2.
    s.indentStyle = (Checked(IDC_BSD) ? 1 : 2) + (Checked(IDC_AUTO_STYLE) ? 4 : 0);
    EndDialog(IDOK);
}
