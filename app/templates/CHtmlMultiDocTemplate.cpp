/*
 * Rates how well a path fits the HTML editor type and sets the delimiters, comment marks and quote
 * handling of types edited as HTML or VBScript. The constructor applies the HTML settings to
 * itself once the base class is built; both settings functions take any editor type and overwrite
 * only the fields they name.
 */
#include "app/templates/CHtmlMultiDocTemplate.h"

#include "app/shared/PathRoutines.h"

#include "platform/base/wstring.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CWinApp.h"

IMPLEMENT_DYNAMIC(CHtmlMultiDocTemplate, CEditorMultiDocTemplate)

CHtmlMultiDocTemplate::CHtmlMultiDocTemplate(CRuntimeClass* pDocClass, CRuntimeClass* pViewClass,
                                             LPCTSTR createScript)
    : CEditorMultiDocTemplate(kResource, pDocClass, pViewClass, createScript)
{
    ApplyHtmlLanguageSettings(*this);
}

void ApplyHtmlLanguageSettings(CEditorMultiDocTemplate& type)
{
    type.m_strStartDelimiters = u"<{";
    type.m_strEndDelimiters = u">}";
    type.m_strBlockCommentStart = u"<!--";
    type.m_strBlockCommentEnd = u"-->";
    type.m_strLineComment.Empty();
    // Quotes in markup text are not strings: neither coloured nor escaped.
    type.m_quoteColoring[0] = 0;
    type.m_quoteColoring[1] = 0;
    type.m_chStringEscape = 0;
}

void ApplyVBScriptLanguageSettings(CEditorMultiDocTemplate& type)
{
    // Quote colouring and the escape character are left as they were, so a type given the HTML
    // settings before keeps them at 0.
    type.m_strStartDelimiters = u"(";
    type.m_strEndDelimiters = u")";
    type.m_strBlockCommentStart.Empty();
    type.m_strBlockCommentEnd.Empty();
    type.m_strLineComment = u"'";
}

CDocTemplate::Confidence CHtmlMultiDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    // Cleared first, so the caller gets a document only together with yesAlreadyOpen.
    rpDocMatch = nullptr;
    if (!lpszPathName) return noAttempt;
    for (POSITION pos = GetFirstDocPosition(); pos;) {
        CDocument* document = GetNextDoc(pos);
        // An untitled document is no match for any name.
        if (document->GetPathName().IsEmpty()) continue;
        if (AfxComparePath(document->GetPathName(), lpszPathName)) {
            rpDocMatch = document;
            return yesAlreadyOpen;
        }
    }
    CString ownExtension;
    GetDocString(ownExtension, filterExt);
    // The type's extension is only tested for being there, not compared. Case does not matter:
    // "Page.HTML" is native, "page.htm" maybe native, "page.txt" foreign.
    if (!ownExtension.IsEmpty()) {
        LPCTSTR extension = FindFileExtension(lpszPathName);
        if (extension && ::lstrcmpi(extension, u".html") == 0) return yesAttemptNative;
        if (extension && ::lstrcmpi(extension, u".htm") == 0) return maybeAttemptNative;
    }
    return yesAttemptForeign;
}

HICON CHtmlMultiDocTemplate::GetTypeIcon()
{
    // A failed load leaves the handle null and is tried again at the next call. Icons from
    // LoadIcon are shared and must not be destroyed.
    if (!m_hTypeIcon) m_hTypeIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(kResource));
    return m_hTypeIcon;
}
