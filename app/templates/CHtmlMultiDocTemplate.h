// The HTML file type: an editor type whose files match by ".html" (and,
// less surely, ".htm"), with the markup's delimiters and comments and no
// string escapes.
#pragma once

#include "app/templates/CEditorMultiDocTemplate.h"

// The language settings of a type edited as HTML: brackets "<{" and ">}",
// "<!--" comments, no line comment, quotes in markup neither coloured nor
// escaped. The built-in HTML type and the types scripts base on HTML share them.
void ApplyHtmlLanguageSettings(CEditorMultiDocTemplate& type);
// Those of a VBScript type: brackets "(" and ")", no block comment, "'" line comments.
void ApplyVBScriptLanguageSettings(CEditorMultiDocTemplate& type);

class CHtmlMultiDocTemplate : public CEditorMultiDocTemplate {
    DECLARE_DYNAMIC(CHtmlMultiDocTemplate)
public:
    // The built-in HTML type (resource 281) with the HTML document and view classes.
    CHtmlMultiDocTemplate(CRuntimeClass* pDocClass, CRuntimeClass* pViewClass, LPCTSTR createScript);

    static constexpr UINT kResource = 281;

    // An open document of the path (by path, not by file identity), else
    // ".html" as the type's own, ".htm" as maybe its own, anything else as
    // foreign. Without a filter extension every path is foreign.
    Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) override;
    // The icon resource of the type, loaded once.
    HICON GetTypeIcon() override;
};
