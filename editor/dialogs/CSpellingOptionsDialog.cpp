/*
 * Puts the spelling engine's settings and the program's own checking switches into one modal form.
 * The constructor loads the engine and copies the current values into m_check and m_nDepth,
 * DoDataExchange carries them to and from the controls, and OnOK writes them back. Editing touches
 * just those copies, so leaving with Cancel keeps the settings as they were. The kChecks table
 * ties an index of m_check to its control, label and engine option, so the row order decides where
 * a value ends up.
 */
#include "editor/dialogs/CSpellingOptionsDialog.h"

#include "editor/view/SpellingEngineBinding.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"

namespace {

using D = CSpellingOptionsDialog;

// The check boxes in the order of m_check, with their engine option
// numbers (0: a program switch).
struct CheckBox {
    int id;
    const char16_t* text;
    unsigned option;
};
// Row 0 is read and written through the auto-correct calls, rows 1 to 7 through the engine's
// option calls, and rows 8 to 13 through SwitchOf. The loops below hard-code these bounds, so
// moving or adding a row means adjusting them, SwitchOf and the size of m_check together.
constexpr CheckBox kChecks[14] = {
    {D::IDC_AUTO_CORRECT, u"Auto correct (uses words in Common Misspelling)", 0},
    {D::IDC_CASE_SENSITIVE, u"Case sensitive", 512},
    {D::IDC_IGNORE_ALL_CAPS, u"Ignore all-caps words", 8},
    {D::IDC_IGNORE_CAPITALIZED, u"Ignore capitalized words", 1},
    {D::IDC_IGNORE_MIXED_CASE, u"Ignore mixed case words", 2},
    {D::IDC_IGNORE_WITH_NUMBERS, u"Ignore words with numbers", 4},
    {D::IDC_PHONETIC, u"Phonetic", 16384},
    {D::IDC_TYPOGRAPHICAL, u"Typographical", 32768},
    {D::IDC_CHECK_CODE, u"Check code", 0},
    {D::IDC_CHECK_TAGS, u"Check tags", 0},
    {D::IDC_CHECK_COMMENTS, u"Check comments", 0},
    {D::IDC_CHECK_STRINGS, u"Check quoted strings", 0},
    {D::IDC_CHECK_SUBWORDS, u"Check subwords", 0},
    {D::IDC_CHECK_ALL_DOCUMENTS, u"Enable check all documents", 0},
};

// Finds the program switch behind a row by position: index 10 gives switches[2], checkComments,
// matching the "Check comments" row. Callers dereference the result at once, so their loops must
// stay within 8 to 13; other indexes give null.
int* SwitchOf(int index)
{
    SpellingOptions& o = g_spellingOptions;
    int* switches[] = {&o.checkCode, &o.checkTags, &o.checkComments, &o.checkStrings, &o.checkSubWords,
                       &o.checkAllOpenDocuments};
    return index >= 8 && index < 14 ? switches[index - 8] : nullptr;
}

const DLGTEMPLATE& OptionsTemplate()
{
    // Built once, on the first call; being static, it outlives the dialogs that are handed its
    // address.
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 330;
        t.cy = 190;
        t.title = u"Spelling Options";
        const DWORD check = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
        // Rows are 14 units apart, so the left column ends with row 7 at y = 105, clear of the
        // radio buttons that start at 125.
        for (int i = 0; i < 8; ++i)
            t.items.push_back({u"Button", kChecks[i].text, static_cast<WORD>(kChecks[i].id), 7,
                               static_cast<short>(7 + i * 14), 190, 12, check});
        for (int i = 8; i < 14; ++i)
            t.items.push_back({u"Button", kChecks[i].text, static_cast<WORD>(kChecks[i].id), 205,
                               static_cast<short>(7 + (i - 8) * 14), 118, 12, check});
        // WS_GROUP here and on the Language label bounds the radio group. DDX_Radio starts from
        // IDC_FAST and numbers the buttons in creation order, so the order fast, medium, slow must
        // match 0, 1, 2 in m_nDepth.
        t.items.push_back({u"Button", u"Fast but less accurate", D::IDC_FAST, 7, 125, 120, 12,
                           WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON});
        t.items.push_back({u"Button", u"Medium", D::IDC_MEDIUM, 7, 139, 120, 12, WS_VISIBLE | BS_AUTORADIOBUTTON});
        t.items.push_back(
            {u"Button", u"Slow but more acurate", D::IDC_SLOW, 7, 153, 120, 12, WS_VISIBLE | BS_AUTORADIOBUTTON});
        t.items.push_back({u"Static", u"Language:", 0xFFFF, 140, 127, 50, 8, WS_VISIBLE | WS_GROUP});
        t.items.push_back({u"ComboBox", u"", D::IDC_LANGUAGE, 140, 137, 90, 60,
                           WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL});
        t.items.push_back({u"Button", u"Dictionaries...", D::IDC_DICTIONARIES, 240, 100, 80, 14, WS_VISIBLE | WS_TABSTOP});
        t.items.push_back({u"Button", u"Help...", D::IDC_HELP_BUTTON, 240, 116, 80, 14, WS_VISIBLE | WS_TABSTOP});
        t.items.push_back({u"Button", u"OK", IDOK, 240, 152, 38, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON});
        t.items.push_back({u"Button", u"Cancel", IDCANCEL, 282, 152, 40, 14, WS_VISIBLE | WS_TABSTOP});
        return t;
    }();
    return dialog;
}

} // namespace

BEGIN_MESSAGE_MAP(CSpellingOptionsDialog, CDialog)
END_MESSAGE_MAP()

CSpellingOptionsDialog::CSpellingOptionsDialog(CWnd* pParent)
{
    InitModalIndirect(&OptionsTemplate(), pParent);
    // Comes before the option reads below, which ask the engine for its current state.
    LoadSpellingEngine();
    m_check[0] = GetSpellAutoCorrect();
    for (int i = 1; i < 8; ++i) m_check[i] = GetSpellOption(kChecks[i].option) != 0;
    for (int i = 8; i < 14; ++i) m_check[i] = *SwitchOf(i) != 0;
    const int depth = g_spellingOptions.searchDepth;
    // Sorts the stored depth into bands: up to 20 is fast, 21 to 60 medium, above 60 slow. A
    // stored 45 shows as Medium and becomes 60 on OK, even if the user touches nothing.
    m_nDepth = depth <= 20 ? 0 : depth > 60 ? 2 : 1;
}

CSpellingOptionsDialog::~CSpellingOptionsDialog() = default;

void CSpellingOptionsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < 14; ++i) DDX_Check(pDX, kChecks[i].id, m_check[i]);
    DDX_Radio(pDX, IDC_FAST, m_nDepth);
}

BOOL CSpellingOptionsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    SendDlgItemMessage(IDC_LANGUAGE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"English"));
    SendDlgItemMessage(IDC_LANGUAGE, CB_SETCURSEL, 0, 0);
    return TRUE;
}

void CSpellingOptionsDialog::OnOK()
{
    // Brings the controls' state into the members; if that fails, the dialog stays open and no
    // setting has been written yet.
    if (!UpdateData(TRUE)) return;
    SetSpellAutoCorrect(m_check[0] != 0);
    for (int i = 1; i < 8; ++i) SetSpellOption(kChecks[i].option, m_check[i] ? 1 : 0);
    for (int i = 8; i < 14; ++i) *SwitchOf(i) = m_check[i] ? 1 : 0;
    static constexpr int kDepths[3] = {20, 60, 100};
    // With no radio button chosen m_nDepth is -1, which falls back to index 2, a depth of 100.
    g_spellingOptions.searchDepth = kDepths[m_nDepth < 0 || m_nDepth > 2 ? 2 : m_nDepth];
    EndDialog(IDOK);
}
