/*
 * Carries a document type's language settings from its template into the view and into the tags
 * that colour the document. InitLanguage runs before the source view's own initial update and
 * keeps the few values the view itself needs, while MakeLanguageHeadTag gathers the fuller set
 * through SettingsOf for the head tag. If no template can be had yet, the view stays uninitialized
 * and OnPaint tries again. The settings are taken once, but the keyword map is shared by address,
 * so a keyword added later goes into the same map the head tag was given.
 */
#include "languages/views/CGenericEdit.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/view/EditorMessages.h"
#include "languages/tags/CTagHost.h"
#include "languages/tags/LanguageHeads.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/views/ContextHelpScripts.h"

#include "platform/win/messages.h"

#include <cwctype>

IMPLEMENT_DYNCREATE(CGenericEdit, CSourceEdit)

BEGIN_MESSAGE_MAP(CGenericEdit, CSourceEdit)
    ON_WM_PAINT()
    ON_COMMAND(40180, OnContextHelp)
    ON_MESSAGE(WM_HELP, OnHelp)
    ON_MESSAGE(UM_EDITOR_ADD_KEYWORD, OnAddKeyword)
END_MESSAGE_MAP()

namespace {

// The generic language of a document type, as its template holds it.
LanguageSettings SettingsOf(CEditorMultiDocTemplate& type)
{
    LanguageSettings s;
    s.blockCommentOpen = type.m_strBlockCommentStart;
    s.blockCommentClose = type.m_strBlockCommentEnd;
    s.nestedComments = type.m_bMultilineCommentOption != FALSE;
    s.lineComment = type.m_strLineComment;
    s.startDelimiters = type.m_strStartDelimiters;
    s.endDelimiters = type.m_strEndDelimiters;
    s.lispIndent = type.m_bLispStyleSmartIndent != FALSE;
    s.singleQuotes = type.m_quoteColoring[0] != 0;
    s.doubleQuotes = type.m_quoteColoring[1] != 0;
    s.multiLineStrings = type.m_quoteColoring[2] != 0;
    s.escapeChar = type.m_chStringEscape;
    s.extraKeywordChars = type.m_strSpecialKeywordCharacters;
    // A pointer to the type's own map, not a copy: the template has to outlive whatever keeps
    // these settings.
    s.keywords = &type.m_keywords;
    s.expression1 = type.m_strSpecialKeywordExpression;
    s.anchored1 = type.m_bSpecialKeywordProgramAnchored != FALSE;
    s.expression2 = type.m_strSpecialKeywordExpression2;
    s.anchored2 = type.m_bSpecialKeywordProgramAnchored2 != FALSE;
    s.spellcheckAll = type.m_bSpellcheckAll != FALSE;
    s.dash = type.IsDashType() != FALSE;
    s.eventFolder = type.m_strHandlerFolder;
    return s;
}

} // namespace

void CGenericEdit::OnInitialUpdate()
{
    InitLanguage();
    CSourceEdit::OnInitialUpdate();
}

void CGenericEdit::InitLanguage()
{
    // The flag is set on the last line only, so a call that finds no template leaves it false and
    // a later call does the whole job.
    if (m_bLanguageInitialized) return;
    CEditorMultiDocTemplate* type = GetEditorTemplate();
    if (!type) return;
    m_strExtraKeywordChars = type->m_strSpecialKeywordCharacters;
    m_bSpellcheckAll = type->m_bSpellcheckAll != FALSE;
    m_strCommentOpen = type->m_strBlockCommentStart;
    m_strCommentClose = type->m_strBlockCommentEnd;
    m_strLineComment = type->m_strLineComment;
    // Only a punctuation character escapes inside strings.
    const TCHAR escape = type->m_chStringEscape;
    // The 0x80 bound keeps the test to ASCII, where iswpunct does not vary with the locale's wider
    // characters: a backslash (0x5C) is kept, while 'n' or 0xA7 gives 0.
    m_chEscape = escape && escape < 0x80 && std::iswpunct(static_cast<wint_t>(escape)) ? escape : 0;
    SetLanguageDelimiters(type->m_strStartDelimiters, type->m_strEndDelimiters);
    AttachLanguage();
    // Expressions decide colours anywhere on a line: re-scans start before
    // the context tag.
    if (auto* host = dynamic_cast<CTagHost*>(GetColoringTagView());
        host && (!type->m_strSpecialKeywordExpression.IsEmpty() || !type->m_strSpecialKeywordExpression2.IsEmpty()))
        host->m_bForceRescan = true;
    m_bLanguageInitialized = true;
}

CLangTag* CGenericEdit::MakeLanguageHeadTag()
{
    CEditorMultiDocTemplate* type = GetEditorTemplate();
    return type ? MakeGenericHeadTag(SettingsOf(*type)) : nullptr;
}

void CGenericEdit::AddKeyword(LPCTSTR keyword, LPCTSTR elementName)
{
    if (CEditorMultiDocTemplate* type = GetEditorTemplate()) AddKeywordTo(&type->m_keywords, keyword, elementName);
}

bool CGenericEdit::IsDelimiter(TCHAR ch) { return ch == u':' || CSourceEdit::IsDelimiter(ch); }

int CGenericEdit::FindNextWord(TextPosition& linePos, CLineData** line, int mode)
{
    // With spellcheckAll the caller's mode is dropped and 1 is passed instead.
    return CSourceEdit::FindNextWord(linePos, line, m_bSpellcheckAll ? 1 : mode);
}

CString CGenericEdit::GetContextHelpScript() const
{
    CDocument* doc = GetDocument();
    CDocTemplate* type = doc ? doc->GetDocTemplate() : nullptr;
    if (!type) return CString();
    CString ext;
    type->GetDocString(ext, CDocTemplate::filterExt);
    // A filter of ".abc" becomes "abc" and so names "abcContextHelp.script"; one without the
    // leading dot is used as it is.
    if (!ext.IsEmpty() && ext[0] == u'.') ext = ext.Mid(1);
    return ContextHelpScriptPath(ext + u"ContextHelp.script");
}

void CGenericEdit::OnContextHelp()
{
    const CString script = GetContextHelpScript();
    if (!script.IsEmpty() && RunContextHelpScript(script)) return;
    OnEditorHelp();
}

LRESULT CGenericEdit::OnHelp(WPARAM, LPARAM lParam)
{
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    // Help asked for from a menu item starts nothing here, but the message is still answered TRUE.
    if (info && info->iContextType == HELPINFO_WINDOW) OnContextHelp();
    return TRUE;
}

LRESULT CGenericEdit::OnAddKeyword(WPARAM wParam, LPARAM lParam)
{
    AddKeyword(reinterpret_cast<LPCTSTR>(wParam), reinterpret_cast<LPCTSTR>(lParam));
    return 0;
}

void CGenericEdit::OnPaint()
{
    // Covers a view that had no document type at its initial update; the colouring has to be
    // attached before the base class draws.
    if (!m_bLanguageInitialized) InitLanguage();
    CSourceEdit::OnPaint();
}
