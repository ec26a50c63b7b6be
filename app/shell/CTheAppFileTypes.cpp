// File types that scripts define while the program runs.
#include "app/shell/CTheApp.h"

#include "app/documents/CExpressDocManager.h"
#include "app/templates/CBrowserFileMultiDocTemplate.h"
#include "app/templates/CDocumentTypeInfo.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/templates/CHtmlMultiDocTemplate.h"
#include "app/templates/CShellFileMultiDocTemplate.h"
#include "app/templates/CWebEditMultiDocTemplate.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wstring.h"

namespace {

// Whole-string match that ignores case: ".HTM" matches ".htm", but "xhtml" matches neither "html"
// nor ".html".
bool KindIs(const CString& kind, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names)
        if (kind.CompareNoCase(name) == 0) return true;
    return false;
}

// A kind naming a page: an "http:" address, or an existing file whose
// name does not begin with '.' (which would be an extension).
bool KindIsPage(const CString& kind)
{
    // An address is accepted on its prefix alone; the file system is not asked about it.
    if (kind.GetLength() >= 5 && kind.Left(5).CompareNoCase(u"http:") == 0) return true;
    if (kind.IsEmpty() || kind[0] == u'.') return false;
    const DWORD attributes = ::GetFileAttributes(kind);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace

// Turns a type description into a registered template, trying the kinds in a fixed order: browser,
// shell, page, then the editors, where an unmatched kind still gets the generic one. Each branch
// hands its template to the document manager before returning it. Null means that the manager is
// not a CExpressDocManager or that an editor class could not be found; nothing has been registered
// then.
CDocTemplate* CTheApp::CreateFileTypeTemplate(const CDocumentTypeInfo& info)
{
    auto* manager = dynamic_cast<CExpressDocManager*>(m_pDocManager);
    if (!manager) return nullptr;
    // Only the page and editor branches use this; a resource id of 0 selects the custom editor
    // resource.
    const UINT resource = info.resourceId ? info.resourceId : CEditorMultiDocTemplate::kCustomResource;
    const CString& kind = info.baseType;

    if (KindIs(kind, {u"browser"})) {
        auto* browser = new CBrowserFileMultiDocTemplate(info.filterExt, info.filterName, info.fileNewName);
        // The type's own showInFileNew is not consulted for browser and shell kinds; both stay out
        // of the File New list.
        browser->m_bShowInFileNew = FALSE;
        browser->m_strBaseType.Empty();
        browser->m_strKeywordSet.Empty();
        manager->AddDocTemplate(browser);
        return browser;
    }
    if (KindIs(kind, {u"shell"})) {
        auto* shell = new CShellFileMultiDocTemplate(info.fileNewName, info.filterName, info.filterExt,
                                                     info.scriptFolder, info.docName);
        shell->m_bShowInFileNew = FALSE;
        shell->m_strKeywordSet = info.keywordFolder;
        manager->AddDocTemplate(shell);
        return shell;
    }
    // Comes before the editor kinds, so a kind like "java" becomes a page if a file of that name
    // exists in the current folder.
    if (KindIsPage(kind)) {
        auto* page = new CWebEditMultiDocTemplate(resource, info.fileNewName, kind, info.showInFileNew,
                                                  info.scriptFolder);
        page->m_strDocName = info.docName.IsEmpty() ? CString(u"Untitled") : info.docName;
        page->m_strFilterName = info.filterName;
        page->m_strFilterExt = info.filterExt;
        manager->AddDocTemplate(page);
        // Page templates and editor templates go into separate lists; browser and shell templates
        // enter neither.
        m_userTypeTemplates.push_back(page);
        return page;
    }

    // Defaults for a kind that no test below matches. A branch overrides only what differs:
    // ".java" changes the view and keeps CSourceDoc, while ".wrl" changes both.
    const char* docClass = "CSourceDoc";
    const char* viewClass = "CGenericEdit";
    bool html = false, vbscript = false;
    if (KindIs(kind, {u".html", u".htm", u"html", u"htm"})) {
        docClass = "CHtmlDoc";
        viewClass = "CHtmlEdit";
        html = true;
    } else if (KindIs(kind, {u".java", u"java"})) {
        viewClass = "CJavaSourceEdit";
    } else if (KindIs(kind, {u".js", u"javascript"})) {
        viewClass = "CJScriptEdit";
    } else if (KindIs(kind, {u".txt", u"text"})) {
        viewClass = "CTextEdit";
    } else if (KindIs(kind, {u".vb", u".vbs", u"vbscript"})) {
        viewClass = "CVBScriptEdit";
        vbscript = true;
    } else if (KindIs(kind, {u".wrl", u"wrl", u"vrml"})) {
        docClass = "CVrmlDoc";
        viewClass = "CVrmlEdit";
    } else if (KindIs(kind, {u".tex", u"tex"})) {
        // The TeX view is the only way to its tags: a type asks for it by kind.
        viewClass = "CTexEdit";
    }
    CRuntimeClass* doc = EditorTemplateClass(docClass);
    CRuntimeClass* view = EditorTemplateClass(viewClass);
    CRuntimeClass* frame = EditorTemplateClass("CPadFrame");
    // A kind whose editor is not part of this program edits as a generic file.
    if (!doc || !view) {
        // Document and view are replaced as a pair, even if only one was missing, so that a
        // CVrmlEdit view, say, never ends up over a CSourceDoc.
        doc = EditorTemplateClass("CSourceDoc");
        view = EditorTemplateClass("CGenericEdit");
    }
    // The frame class has no substitute. The check stands before the allocation, so failing here
    // leaves nothing to free.
    if (!doc || !view || !frame) return nullptr;
    auto* type = new CEditorMultiDocTemplate(resource, doc, frame, view, info.docName, info.fileNewName,
                                             info.filterName, info.filterExt, info.showInFileNew, info.scriptFolder);
    // Must precede the keyword step below, which looks at whether the type's keyword set is still
    // empty.
    if (html) ApplyHtmlLanguageSettings(*type);
    else if (vbscript) ApplyVBScriptLanguageSettings(*type);
    manager->AddDocTemplate(type);
    m_userEditorTemplates.push_back(type);
    const EditorDocumentServices& editor = GetEditorDocumentServices();
    // The folder's keywords are loaded only into an empty set, so they do not replace keywords
    // already there. The loader is an optional service and may be null.
    if (type->m_keywords.IsEmpty() && !info.keywordFolder.IsEmpty() && editor.loadKeywordSet)
        editor.loadKeywordSet(type->m_keywords, info.keywordFolder);
    // Keeps the kind as the script gave it, even when the generic editor was substituted.
    type->m_strBaseType = kind;
    type->m_strKeywordSet = info.keywordFolder;
    type->m_bDashType = FALSE;
    return type;
}
