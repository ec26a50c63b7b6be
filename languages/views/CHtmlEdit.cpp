#include "languages/views/CHtmlEdit.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/KeywordFiles.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/SpellingEngineBinding.h"
#include "languages/html/ExcludedTagLists.h"
#include "languages/tags/CTagHost.h"
#include "languages/tags/LanguageHeads.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/views/ContextHelpScripts.h"

#include "platform/base/collections.h"
#include "platform/base/wstring.h"
#include "platform/win/messages.h"

IMPLEMENT_DYNCREATE(CHtmlEdit, CSourceEdit)

BEGIN_MESSAGE_MAP(CHtmlEdit, CSourceEdit)
    ON_WM_PAINT()
    ON_COMMAND(40180, OnContextHelp)
    ON_MESSAGE(WM_HELP, OnHelp)
    ON_MESSAGE(UM_EDITOR_ADD_KEYWORD, OnAddKeyword)
END_MESSAGE_MAP()

CHtmlEdit::CHtmlEdit()
{
    SetLanguageDelimiters(u"<{", u">}");
    m_chEscape = 0;
}

void CHtmlEdit::OnInitialUpdate()
{
    InitLanguage();
    CSourceEdit::OnInitialUpdate();
}

void CHtmlEdit::InitLanguage()
{
    if (m_bLanguageInitialized) return;
    CEditorMultiDocTemplate* type = GetEditorTemplate();
    if (!type) return;
    SetLanguageDelimiters(type->m_strStartDelimiters, type->m_strEndDelimiters);
    m_nHtmlFlags = static_cast<DWORD>(type->m_nXmlRules);
    m_strSpecialChars = type->m_strVelocityTagRules;
    m_chEscape = type->m_chStringEscape;
    CString filter;
    type->GetDocString(filter, CDocTemplate::filterExt);
    m_nServerLanguage = ServerLanguageOfFilter(filter);
    LoadExcludedTagLists();
    const bool makesHead = !GetColoringTagView();
    AttachLanguage();
    // The page's tags ask the shared host what pairs with nothing and which
    // server language the page's blocks are in.
    if (auto* host = dynamic_cast<CTagHost*>(GetColoringTagView())) {
        // The elements whose end tags close nothing (</P, </LI) have their
        // start tags in the ignore list: for the nesting neither counts, or
        // every paragraph would indent the rest of the page a level deeper.
        host->m_unpairedOpen = g_excludedOpenTags;
        host->m_unpairedOpen.insert(host->m_unpairedOpen.end(), g_ignoredOpenTags.begin(), g_ignoredOpenTags.end());
        host->m_unpairedEnd = g_excludedCloseTags;
        host->m_nHtmlFlags = m_nHtmlFlags;
        host->m_chEscape = m_chEscape;
        host->m_strOpenBrackets = type->m_strStartDelimiters;
        host->m_strCloseBrackets = type->m_strEndDelimiters;
        if (makesHead) host->m_nServerLanguage = m_nServerLanguage;
    }
    m_bLanguageInitialized = true;
}

CLangTag* CHtmlEdit::MakeLanguageHeadTag()
{
    LoadHtmlKeywordSets();
    // Java server blocks of a page colour with the Java lists.
    if (g_javaKeywords.GetCount() == 0) LoadKeywordFiles(&g_javaKeywords, u"java", true);
    CEditorMultiDocTemplate* type = GetEditorTemplate();
    // A page shown without a document type gets the plain page rules.
    if (!type) return MakeHtmlPageTag(false, false, 0, u"", 0);
    return MakeHtmlPageTag(type->m_quoteColoring[0] != 0, type->m_quoteColoring[1] != 0,
                           static_cast<DWORD>(type->m_nXmlRules), type->m_strVelocityTagRules,
                           type->m_nBackgroundColorFlag);
}

void CHtmlEdit::AddKeyword(LPCTSTR keyword, LPCTSTR elementName) { AddKeywordTo(&g_htmlKeywords, keyword, elementName); }

HtmlUnpairedRules CHtmlEdit::GetUnpairedRules() const
{
    return HtmlUnpairedRules{&g_excludedOpenTags, &g_excludedCloseTags, m_nHtmlFlags};
}

bool CHtmlEdit::IsUnpairedOpenTag(LPCTSTR text) const
{
    return text && GetUnpairedRules().IsUnpairedOpen(text, lstrlen(text));
}

bool CHtmlEdit::IsUnpairedEndTag(LPCTSTR text) const
{
    return text && GetUnpairedRules().IsUnpairedEnd(text, lstrlen(text));
}

bool CHtmlEdit::IsSpellCheckedAt(LPCTSTR, CLineData* line, int position)
{
    if (!line) return true;
    // Lines are coloured lazily; the decision reads this one's tags and colours.
    if (CSourceDoc* doc = GetSourceDocument();
        doc && (line->m_nLineNumber > doc->GetHighestColoredLine() || doc->IsRecolorPending(line->m_nLineNumber)))
        ColorLine(line, 0);
    HtmlSpellingSwitches switches;
    switches.checkTags = g_spellingOptions.checkTags != 0;
    switches.checkCode = g_spellingOptions.checkCode != 0;
    switches.checkComments = g_spellingOptions.checkComments != 0;
    return HtmlIsSpellCheckedAt(line, position, switches);
}

bool CHtmlEdit::FindMatchForward(LPCTSTR open, LPCTSTR close, TextPosition start, TextPosition* out, int depth)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = doc ? doc->GetLine(start.line) : nullptr;
    return HtmlMatchForward(line, open, close, start.character, out, depth, GetUnpairedRules());
}

bool CHtmlEdit::MatchBackward(LPCTSTR opens, LPCTSTR closes, TextPosition* result, TextPosition start, int* depth,
                              BOOL plain)
{
    if (plain || !opens || !closes || lstrlen(opens) != 1 || lstrlen(closes) != 1 || !result)
        return CSourceEdit::FindMatchBackward(opens, closes, result, start, depth);
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = doc ? doc->GetLine(start.line) : nullptr;
    // No caller limits the search: it runs to the document's start.
    return HtmlMatchBackward(line, opens, closes, TextPosition{-1, 0}, start.character, result, depth,
                             GetUnpairedRules());
}

// Without the HTML help script the editor's own help answers.
void CHtmlEdit::OnContextHelp()
{
    if (!RunContextHelpScript(ContextHelpScriptPath(u"htmlContextHelp.script"))) OnEditorHelp();
}

LRESULT CHtmlEdit::OnHelp(WPARAM, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    if (info && info->iContextType == HELPINFO_WINDOW) OnContextHelp();
    return 0;
}

LRESULT CHtmlEdit::OnAddKeyword(WPARAM wParam, LPARAM lParam)
{
    AddKeyword(reinterpret_cast<LPCTSTR>(wParam), reinterpret_cast<LPCTSTR>(lParam));
    return 0;
}

void CHtmlEdit::OnPaint()
{
    if (!m_bLanguageInitialized) InitLanguage();
    CSourceEdit::OnPaint();
}
