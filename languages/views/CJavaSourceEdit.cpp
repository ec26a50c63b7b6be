#include "languages/views/CJavaSourceEdit.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/lines/KeywordFiles.h"
#include "editor/view/EditorMessages.h"
#include "languages/tags/LanguageHeads.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/views/ContextHelpScripts.h"

#include "platform/base/collections.h"
#include "platform/base/stringtable.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win/messages.h"

IMPLEMENT_DYNCREATE(CJavaSourceEdit, CSourceEdit)

BEGIN_MESSAGE_MAP(CJavaSourceEdit, CSourceEdit)
    ON_WM_PAINT()
    ON_COMMAND(40180, OnContextHelp)
    ON_MESSAGE(WM_HELP, OnHelp)
    ON_MESSAGE(UM_EDITOR_ADD_KEYWORD, OnAddKeyword)
    ON_COMMAND(32900, OnReformatCommand)
    ON_UPDATE_COMMAND_UI(32900, OnUpdateReformat)
    // Help/Java stays off: there is no help-file viewer to show.
    ON_UPDATE_COMMAND_UI(40126, OnUpdateJavaHelpFiles)
END_MESSAGE_MAP()

namespace {

constexpr UINT kCmdReformat = 32900;

// The status bar's text for Reformat, entered in the string table when the
// first Java view is made unless the program's resources have one.
void RegisterReformatPrompt()
{
    static const vesk::StringTableEntry entry{kCmdReformat, CJavaSourceEdit::kReformatPrompt};
    static bool done = false;
    if (done) return;
    done = true;
    int length = 0;
    if (!vesk::FindStringResource(kCmdReformat, &length)) vesk::RegisterStringTable(&entry, 1);
}

CString JavaHelpScript() { return ContextHelpScriptPath(u"javaContextHelp.script"); }

} // namespace

CJavaSourceEdit::CJavaSourceEdit()
{
    SetLanguageDelimiters(u"{([", u"})]");
    RegisterReformatPrompt();
}

void CJavaSourceEdit::OnInitialUpdate()
{
    InitLanguage();
    CSourceEdit::OnInitialUpdate();
}

void CJavaSourceEdit::InitLanguage()
{
    if (m_bLanguageInitialized) return;
    AttachLanguage();
    m_bLanguageInitialized = true;
}

CLangTag* CJavaSourceEdit::MakeLanguageHeadTag()
{
    if (g_javaKeywords.GetCount() == 0) LoadKeywordFiles(&g_javaKeywords, u"java", true);
    return MakeJavaHeadTag();
}

void CJavaSourceEdit::AddKeyword(LPCTSTR keyword, LPCTSTR elementName)
{
    AddKeywordTo(&g_javaKeywords, keyword, elementName);
}

bool CJavaSourceEdit::IsBlockDelimiter(TCHAR ch) { return ch == u':' || CSourceEdit::IsBlockDelimiter(ch); }

bool CJavaSourceEdit::CanReformat() const
{
    const int mode = GetAutoIndentOption();
    return (mode == 2 || mode == 3) && !IsReadOnly();
}

// Without the Java help script the editor's own help answers, so the
// command always shows something or says why not.
void CJavaSourceEdit::OnContextHelp()
{
    if (!RunContextHelpScript(JavaHelpScript())) OnEditorHelp();
}

LRESULT CJavaSourceEdit::OnHelp(WPARAM, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    if (info && info->iContextType == HELPINFO_WINDOW && RunContextHelpScript(JavaHelpScript())) return TRUE;
    // Unhandled: the frame's own help handling goes on.
    return Default();
}

LRESULT CJavaSourceEdit::OnAddKeyword(WPARAM wParam, LPARAM lParam)
{
    AddKeyword(reinterpret_cast<LPCTSTR>(wParam), reinterpret_cast<LPCTSTR>(lParam));
    return 0;
}

void CJavaSourceEdit::OnReformatCommand()
{
    if (CanReformat()) Reformat(-1, -1);
}

void CJavaSourceEdit::OnUpdateReformat(CCmdUI* pCmdUI) { pCmdUI->Enable(CanReformat()); }

void CJavaSourceEdit::OnUpdateJavaHelpFiles(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CJavaSourceEdit::OnPaint()
{
    if (!m_bLanguageInitialized) InitLanguage();
    CSourceEdit::OnPaint();
}
