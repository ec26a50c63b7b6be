/*
 * Walks through a document word by word, stops at each word the spelling engine does not know and
 * lets the user decide about it. The caller gives the view to SetRange before the dialog runs;
 * OnInitDialog then posts kCheckNextMessage, which starts CheckNext. CheckNext returns when it has
 * shown a problem word, with m_cur at its start, and the button handlers act on the word, move
 * m_cur and post the message again through ClearAndContinue. Replacements are executed at once and
 * gathered in m_pGroup, which HandOverChanges passes to the view as one undo step.
 */
#include "editor/dialogs/CSpellingDialog.h"

#include "app/shared/AppServices.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "editor/commands/CGroupCommand.h"
#include "editor/commands/CReplaceCommand.h"
#include "editor/dialogs/CSpellingOptionsDialog.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/SpellingEngineBinding.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsg.h"
#include "platform/spell/SpellingEngineApi.h"
#include "platform/win/controls/stdctrls.h"

#include <cwctype>

namespace {

const DLGTEMPLATE& SpellingTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 286;
        t.cy = 156;
        t.title = u"Spelling";
        using S = CSpellingDialog;
        const DWORD button = WS_VISIBLE | WS_TABSTOP;
        t.items = {
            {u"Static", u"Not in dictionary:", 0xFFFF, 7, 7, 120, 8, WS_VISIBLE},
            {u"Edit", u"", S::IDC_NOT_IN_DICTIONARY, 7, 17, 200, 14,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY},
            {u"Static", u"Change to:", 0xFFFF, 7, 35, 120, 8, WS_VISIBLE},
            {u"Edit", u"", S::IDC_CHANGE_TO, 7, 45, 200, 14, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"Static", u"Suggestions:", 0xFFFF, 7, 63, 120, 8, WS_VISIBLE},
            {u"ListBox", u"", S::IDC_SUGGESTIONS, 7, 73, 130, 76,
             WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY},
            {u"Button", u"Ignore", S::IDC_IGNORE, 214, 7, 65, 14, button},
            {u"Button", u"Ignore All", S::IDC_IGNORE_ALL, 214, 23, 65, 14, button},
            {u"Button", u"Change", S::IDC_CHANGE, 214, 39, 65, 14, button},
            {u"Button", u"Change All", S::IDC_CHANGE_ALL, 214, 55, 65, 14, button},
            {u"Button", u"Add", S::IDC_ADD, 214, 71, 65, 14, button},
            {u"Button", u"Suggest", S::IDC_SUGGEST, 214, 87, 65, 14, button},
            {u"Button", u"Options...", S::IDC_OPTIONS, 214, 103, 65, 14, button},
            {u"Button", u"Undo Last", S::IDC_UNDO_LAST, 142, 135, 65, 14, button},
            {u"Button", u"Dictionaries...", S::IDC_DICTIONARIES, 214, 119, 65, 14, button},
            {u"Button", u"Close", IDCANCEL, 214, 135, 65, 14, button},
        };
        return t;
    }();
    return dialog;
}

bool IsLower(TCHAR c) { return std::iswlower(static_cast<wint_t>(c)) != 0; }
bool IsUpper(TCHAR c) { return std::iswupper(static_cast<wint_t>(c)) != 0; }

} // namespace

BEGIN_MESSAGE_MAP(CSpellingDialog, CDialog)
    ON_MESSAGE(CSpellingDialog::kCheckNextMessage, OnCheckNextMessage)
    ON_BN_CLICKED(CSpellingDialog::IDC_IGNORE, OnIgnore)
    ON_BN_CLICKED(CSpellingDialog::IDC_IGNORE_ALL, OnIgnoreAll)
    ON_BN_CLICKED(CSpellingDialog::IDC_CHANGE, OnChange)
    ON_BN_CLICKED(CSpellingDialog::IDC_CHANGE_ALL, OnChangeAll)
    ON_BN_CLICKED(CSpellingDialog::IDC_ADD, OnAdd)
    ON_BN_CLICKED(CSpellingDialog::IDC_SUGGEST, OnSuggest)
    ON_BN_CLICKED(CSpellingDialog::IDC_OPTIONS, OnOptions)
    ON_BN_CLICKED(CSpellingDialog::IDC_UNDO_LAST, OnUndoLast)
    ON_BN_CLICKED(CSpellingDialog::IDC_DICTIONARIES, OnDictionaries)
    ON_LBN_SELCHANGE(CSpellingDialog::IDC_SUGGESTIONS, OnSuggestionChosen)
    ON_LBN_DBLCLK(CSpellingDialog::IDC_SUGGESTIONS, OnIgnore)
    ON_EN_CHANGE(CSpellingDialog::IDC_CHANGE_TO, OnChangeToEdited)
END_MESSAGE_MAP()

CSpellingDialog::CSpellingDialog(CWnd* pParent)
{
    InitModalIndirect(&SpellingTemplate(), pParent);
    LoadSpellingEngine();
    // The group belongs to the dialog until HandOverChanges gives it away.
    m_pGroup = new CGroupCommand(u"Spell changes");
}

// Deletes only a group that was not handed over; after a hand-over m_pGroup is null and this does
// nothing.
CSpellingDialog::~CSpellingDialog() { delete m_pGroup; }

// Counts the changes not yet handed over, so it is 0 once HandOverChanges has run.
int CSpellingDialog::GetChangeCount() const { return m_pGroup ? m_pGroup->GetCount() : 0; }

// Sets the range to check: the selection if there is one, otherwise the whole document. The end is
// exclusive.
void CSpellingDialog::SetRange(CSourceEdit* view)
{
    m_pView = view;
    CSourceDoc* doc = view ? view->GetSourceDocument() : nullptr;
    if (view && view->HasSelection()) {
        m_bSelection = true;
        m_cur = m_start = view->GetSelectionStartLine();
        m_end = view->GetSelectionEndLine();
    } else {
        m_bSelection = false;
        m_cur = m_start = TextPosition{0, 0};
        m_end = TextPosition{doc ? doc->m_lines.GetLastLineNumber() + 1 : 0, 0};
    }
    SetSpellOption(32, 1);
}

void CSpellingDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_NOT_IN_DICTIONARY, m_editWord);
    DDX_Control(pDX, IDC_CHANGE_TO, m_editChangeTo);
    DDX_Control(pDX, IDC_SUGGESTIONS, m_listSuggestions);
}

BOOL CSpellingDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    GetDlgItem(IDC_UNDO_LAST)->EnableWindow(FALSE);
    GetDlgItem(IDC_SUGGEST)->EnableWindow(FALSE);
    // Posted rather than called, so that initialisation finishes before the first check, which may
    // show a message box or even end the dialog.
    PostMessage(kCheckNextMessage);
    return TRUE;
}

CString CSpellingDialog::ItemText(int id) const
{
    CString text;
    if (CWnd* item = GetDlgItem(id)) item->GetWindowText(text);
    return text;
}

LRESULT CSpellingDialog::OnCheckNextMessage(WPARAM, LPARAM)
{
    CheckNext();
    return 0;
}

// Checks a word and, if it is unknown but of mixed case, its parts. A result of 0 or less, or one
// without kUnknownWord, means the word is accepted. "getFooBar" is checked as "get", "Foo" and
// "Bar".
int CSpellingDialog::CheckWordWithSubWords(const CString& word, CString& replacement)
{
    int r = SpellCheckWord(word, word.GetLength(), replacement);
    if (r <= 0 || !(r & spell_api::kUnknownWord)) return r;
    if (!(r & (spell_api::kMixedCaseLower | spell_api::kMixedCaseUpper)) || !g_spellingOptions.checkSubWords) return r;
    // Camel case: each part of two or more letters on its own.
    const int n = word.GetLength();
    int i = 0;
    while (i < n) {
        const int from = i;
        if (IsLower(word[i])) {
            while (i < n && IsLower(word[i])) ++i;
        } else if (IsUpper(word[i])) {
            // A part is one capital with the small letters after it. In "HTTPServer" each of H, T,
            // T and P is a part of one letter and is skipped below, and only "Server" is checked.
            ++i;
            while (i < n && IsLower(word[i])) ++i;
        } else {
            // Digits and other characters separate parts: "utf8Text" gives "utf" and "Text".
            ++i;
            continue;
        }
        if (i - from < 2) continue;
        CString partReplacement;
        const CString part = word.Mid(from, i - from);
        const int pr = SpellCheckWord(part, part.GetLength(), partReplacement);
        if (pr > 0 && (pr & spell_api::kUnknownWord)) {
            // The first unknown part decides the result, and the replacement returned is the one
            // for that part.
            replacement = partReplacement;
            return pr;
        }
    }
    // Clears what the check of the whole word may have left here, since the word now counts as
    // accepted.
    replacement.Empty();
    return 0;
}

void CSpellingDialog::CheckNext()
{
    // A posted check message can still arrive after the changes were handed over or after the
    // view's window was destroyed.
    if (m_bEnded || !m_pView || !::IsWindow(m_pView->GetSafeHwnd())) return;
    CSourceDoc* doc = m_pView->GetSourceDocument();
    if (!doc) return;
    if (CLineData* line = doc->GetLine(m_cur.line)) m_pView->ColorLine(line, 0);
    const bool autoCorrect = GetSpellAutoCorrect();
    for (;;) {
        CLineData* line = nullptr;
        // After the call the word starts at m_cur, as the reads from m_pText below show; a length
        // of 0 means there are no more words.
        const int length = m_pView->FindNextWord(m_cur, &line, m_bSelection ? 1 : 0);
        if (length == 0 || !line) {
            if (ContinueWithOtherDocuments()) {
                // ContinueWithOtherDocuments has switched m_pView, m_cur and m_end, so the local
                // document pointer must follow.
                doc = m_pView->GetSourceDocument();
                continue;
            }
            return;
        }
        if (m_cur.line > m_end.line || (m_cur.line == m_end.line && m_cur.character + length > m_end.character)) {
            AppServices::MessageBox(u"Spell check is complete", MB_OK);
            HandOverChanges();
            EndDialog(IDOK);
            return;
        }
        // Single letters are not checked, and a word that would run past the line's text is never
        // read. As in the other branches that continue, m_cur must move on, or the loop would find
        // the same word again.
        if (length < 2 || m_cur.character + length > line->m_nLength) {
            m_cur.character += length;
            continue;
        }
        const CString word(line->m_pText + m_cur.character, length);
        CString replacement;
        int r = SpellCheckWord(word, length, replacement);
        if (r <= 0 || !(r & spell_api::kUnknownWord)) {
            m_cur.character += length;
            continue;
        }
        if ((r & spell_api::kChangeEntry) && autoCorrect && !replacement.IsEmpty()) {
            // Steps over the new text so that the replacement is not checked in turn. If the view
            // refuses the change, the old word is still there and its own length is skipped.
            if (ReplaceWord(length, replacement)) m_cur.character += replacement.GetLength();
            else m_cur.character += length;
            continue;
        }
        if (r & (spell_api::kMixedCaseLower | spell_api::kMixedCaseUpper)) {
            r = CheckWordWithSubWords(word, replacement);
            if (r <= 0 || !(r & spell_api::kUnknownWord)) {
                m_cur.character += length;
                continue;
            }
        }
        // A problem word: shown and selected.
        m_editWord.SetWindowText(word);
        m_pView->SetSelection(m_cur, TextPosition{m_cur.line, m_cur.character + length});
        m_pView->ScrollLineIntoView(m_cur.line);
        // An empty field is not final: OnSuggest, called below, then fills in the first
        // suggestion.
        if (!replacement.IsEmpty()) m_editChangeTo.SetWindowText(replacement);
        else if (r & (spell_api::kMixedCaseLower | spell_api::kMixedCaseUpper)) m_editChangeTo.SetWindowText(word);
        else m_editChangeTo.SetWindowText(u"");
        // Must be cleared before OnSuggest, which would otherwise look up the text of the Change
        // to field instead of the problem word.
        m_bChangeEdited = false;
        OnSuggest();
        return;
    }
}

// Called when the current document has no more words. Returns true with the view and range
// switched to another document, or false after it has ended the dialog, in which case the caller
// must stop.
bool CSpellingDialog::ContinueWithOtherDocuments()
{
    // The documents other than this one are checked only on request; the
    // list of open documents comes from the application's templates.
    if (g_spellingOptions.checkAllOpenDocuments && !m_bAskedAll) {
        // Set before the question is asked, so the list is gathered and the user asked at most
        // once per dialog.
        m_bAskedAll = true;
        std::list<CSourceDoc*> others;
        if (CWinApp* app = AfxGetApp()) {
            for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
                CDocTemplate* tpl = app->GetNextDocTemplate(tp);
                for (POSITION dp = tpl ? tpl->GetFirstDocPosition() : nullptr; dp;) {
                    auto* other = dynamic_cast<CSourceDoc*>(tpl->GetNextDoc(dp));
                    if (other && other != m_pView->GetSourceDocument()) others.push_back(other);
                }
            }
        }
        if (!others.empty()) {
            if (AppServices::MessageBox(
                    u"Spelling check for this document is complete.\nSpell check all open documents?", MB_YESNO) != IDYES) {
                HandOverChanges();
                EndDialog(IDOK);
                return false;
            }
            m_documents = std::move(others);
        }
    }
    while (!m_documents.empty()) {
        CSourceDoc* next = m_documents.front();
        m_documents.pop_front();
        POSITION vp = next->GetFirstViewPosition();
        auto* view = vp ? dynamic_cast<CSourceEdit*>(next->GetNextView(vp)) : nullptr;
        if (!view || !::IsWindowVisible(view->GetSafeHwnd())) break;
        // The changes made so far belong to the view they were made in.
        HandOverChanges();
        // HandOverChanges has marked the check as ended and given the group away. Both must be set
        // up anew, or CheckNext would return at once and ReplaceWord would have no group to add
        // to.
        m_bEnded = false;
        m_pGroup = new CGroupCommand(u"Spell changes");
        m_changeStarts.clear();
        // Undo Last reaches back only to changes made in the view now being checked.
        GetDlgItem(IDC_UNDO_LAST)->EnableWindow(FALSE);
        m_pView = view;
        if (CLineData* first = next->GetLine(0)) m_pView->ColorLine(first, 0);
        SendToMainFrame(UM_ACTIVATE_EDITOR, reinterpret_cast<WPARAM>(view->GetParentFrame()),
                        reinterpret_cast<LPARAM>(view));
        m_bSelection = false;
        m_cur = TextPosition{0, 0};
        m_end = TextPosition{next->m_lines.GetLastLineNumber() + 1, 0};
        return true;
    }
    AppServices::MessageBox(u"Spelling check is complete", MB_OK);
    HandOverChanges();
    EndDialog(IDOK);
    return false;
}

// Replaces `length` characters at m_cur and records the change for Undo Last. It does not move
// m_cur; callers do that, and only when this returns true do they step by the length of the new
// text.
bool CSpellingDialog::ReplaceWord(int length, const CString& replacement)
{
    if (!m_pView || !m_pView->IsEditable()) return false;
    const TextPosition from = m_cur;
    auto* command = new CReplaceCommand(from, TextPosition{from.line, from.character + length}, replacement, 1);
    if (!command->Execute(m_pView)) {
        delete command;
        return false;
    }
    // The group now holds the command. The command list and m_changeStarts grow and shrink
    // together, which lets OnUndoLast pair the last command with its position.
    m_pGroup->AddCommand(command);
    m_changeStarts.push_back(from);
    GetDlgItem(IDC_UNDO_LAST)->EnableWindow(TRUE);
    return true;
}

void CSpellingDialog::ClearAndContinue()
{
    m_editWord.SetWindowText(u"");
    m_editChangeTo.SetWindowText(u"");
    m_bChangeEdited = false;
    GetDlgItem(IDC_SUGGEST)->EnableWindow(FALSE);
    m_listSuggestions.ResetContent();
    Invalidate();
    // Posting lets the button handler return before the search goes on.
    PostMessage(kCheckNextMessage);
}

void CSpellingDialog::OnIgnore()
{
    // Steps over the shown word by its length, so the next search starts behind it. A double click
    // on a suggestion and Enter in the list also end up here.
    m_cur.character += ItemText(IDC_NOT_IN_DICTIONARY).GetLength();
    ClearAndContinue();
}

void CSpellingDialog::OnIgnoreAll()
{
    // The entry has an empty replacement, unlike the one OnChangeAll adds.
    AddToTemporaryDictionary(ItemText(IDC_NOT_IN_DICTIONARY), u"");
    OnIgnore();
}

void CSpellingDialog::OnChange()
{
    const CString word = ItemText(IDC_NOT_IN_DICTIONARY);
    const CString changeTo = ItemText(IDC_CHANGE_TO);
    if (!word.IsEmpty() && !changeTo.IsEmpty()) {
        // With "teh" at character 4 changed to "the", m_cur moves to 7. If the field is empty or
        // the replacement fails, m_cur stays and the next check begins at the same word.
        if (ReplaceWord(word.GetLength(), changeTo)) m_cur.character += changeTo.GetLength();
    }
    ClearAndContinue();
}

void CSpellingDialog::OnChangeAll()
{
    // Only the shown occurrence is replaced here, by OnChange. Later ones are handled in CheckNext
    // according to what SpellCheckWord reports for them.
    AddToTemporaryDictionary(ItemText(IDC_NOT_IN_DICTIONARY), ItemText(IDC_CHANGE_TO));
    OnChange();
}

void CSpellingDialog::OnAdd()
{
    const CString word = ItemText(IDC_NOT_IN_DICTIONARY);
    if (!word.IsEmpty()) {
        AddToUserDictionary(word);
        m_cur.character += word.GetLength();
    }
    ClearAndContinue();
}

void CSpellingDialog::OnSuggest()
{
    const CString changeTo = ItemText(IDC_CHANGE_TO);
    // Looks up the text typed into Change to, if any, and otherwise the problem word.
    const CString word = m_bChangeEdited && !changeTo.IsEmpty() ? changeTo : ItemText(IDC_NOT_IN_DICTIONARY);
    if (!word.IsEmpty()) {
        std::vector<CString> list;
        GetSpellingSuggestions(word, word.GetLength(), list);
        m_listSuggestions.ResetContent();
        if (list.empty()) {
            m_listSuggestions.AddString(u"(no suggestions)");
            // Disabled so that the placeholder line cannot be picked as a replacement.
            m_listSuggestions.EnableWindow(FALSE);
        } else {
            // Fills only an empty field, so a replacement from the engine or the user's own text
            // is kept.
            if (changeTo.IsEmpty()) m_editChangeTo.SetWindowText(list.front());
            m_listSuggestions.EnableWindow(TRUE);
            for (const CString& s : list) m_listSuggestions.AddString(s);
        }
    }
    GetDlgItem(IDC_SUGGEST)->EnableWindow(FALSE);
    m_bChangeEdited = false;
}

void CSpellingDialog::OnSuggestionChosen()
{
    const int i = m_listSuggestions.GetCurSel();
    if (i < 0) return;
    CString text;
    m_listSuggestions.GetText(i, text);
    m_editChangeTo.SetWindowText(text);
    // Chosen, not typed: Suggest keeps to the word.
    m_bChangeEdited = false;
    GetDlgItem(IDC_SUGGEST)->EnableWindow(FALSE);
}

void CSpellingDialog::OnChangeToEdited()
{
    // SetWindowText on an edit control raises EN_CHANGE just as typing does, so the focus tells
    // the two apart.
    if (::GetFocus() != m_editChangeTo.GetSafeHwnd()) return; // set by the dialog, not typed
    m_bChangeEdited = true;
    GetDlgItem(IDC_SUGGEST)->EnableWindow(TRUE);
}

void CSpellingDialog::OnOptions()
{
    CSpellingOptionsDialog options(this);
    options.DoModal();
}

// Takes back the newest change and returns to where it was made. Words after that point are
// checked again, including ones ignored since.
void CSpellingDialog::OnUndoLast()
{
    if (m_pGroup && m_pGroup->GetCount() > 0 && !m_changeStarts.empty()) {
        // RemoveTail takes the command out of the group, so it has to be deleted here.
        auto* command = static_cast<CSourceEditCommand*>(m_pGroup->Members().RemoveTail());
        command->Undo(m_pView);
        delete command;
        m_cur = m_changeStarts.back();
        m_changeStarts.pop_back();
    }
    GetDlgItem(IDC_UNDO_LAST)->EnableWindow(m_pGroup && m_pGroup->GetCount() > 0);
    ClearAndContinue();
}

void CSpellingDialog::OnDictionaries()
{
    const CString path = g_dataPath + u"/User Dictionaries/User.tlx";
    WriteLocatedMessage(0, u"User dictionary", path, 0, nullptr, 0);
    AppServices::MessageBox(u"To edit your user dictionary just open the file User.tlx\nSee the path in output panel",
                            MB_OK);
}

void CSpellingDialog::HandOverChanges()
{
    // Makes a second call harmless, for example when the dialog is cancelled after the check has
    // already ended.
    if (m_bEnded) return;
    m_bEnded = true;
    CGroupCommand* group = m_pGroup;
    // Cleared before the message is sent, because the view takes over the group and the destructor
    // must not delete it.
    m_pGroup = nullptr;
    if (group && group->GetCount() > 0 && m_pView && ::IsWindow(m_pView->GetSafeHwnd()))
        m_pView->SendMessage(UM_EDITOR_ADD_UNDO_COMMAND, 0, reinterpret_cast<LPARAM>(group));
    else
        delete group;
    CloseTemporaryDictionary();
}

// CDialog::OnOK is deliberately not called: Enter arrives here as IDOK and would otherwise close
// the dialog in the middle of a check.
void CSpellingDialog::OnOK()
{
    // Enter in the suggestion list takes the word as it stands.
    if (::GetFocus() == m_listSuggestions.GetSafeHwnd()) OnIgnore();
}

void CSpellingDialog::OnCancel()
{
    // The close box, the Close button and Escape: the changes stay one undo
    // step of the view whichever way the dialog ends.
    HandOverChanges();
    CDialog::OnCancel();
}
