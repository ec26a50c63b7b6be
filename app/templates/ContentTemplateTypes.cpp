#include "app/templates/ContentTemplateTypes.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/documents/CExpressDocManager.h"
#include "app/shared/PathRoutines.h"

#include "platform/base/wstring.h"
#include "platform/mfc/CWinApp.h"

namespace {

DashKeywordLoader g_dashKeywords;

// True when the first occurrence of `suffix` in `text` ends it; `at` is
// where it begins.
bool FirstOccurrenceEnds(const CString& text, LPCTSTR suffix, int& at)
{
    at = text.Find(suffix);
    return at >= 0 && at + ::lstrlen(suffix) == text.GetLength();
}

CString DocString(CDocTemplate* tpl, CDocTemplate::DocStringIndex index)
{
    CString s;
    tpl->GetDocString(s, index);
    return s;
}

CExpressDocManager* ApplicationManager()
{
    CWinApp* app = AfxGetApp();
    return app ? dynamic_cast<CExpressDocManager*>(app->m_pDocManager) : nullptr;
}

CDocTemplate* GetDashType(CDocTemplate* base, CExpressDocManager* manager, LPCTSTR suffix, LPCTSTR description)
{
    auto* editorBase = dynamic_cast<CEditorMultiDocTemplate*>(base);
    if (!editorBase) return base;
    if (!manager) manager = ApplicationManager();
    if (!manager) return base;

    const CString extension = DocString(base, CDocTemplate::filterExt) + suffix;
    if (CDocTemplate* known = manager->FindTemplateForExtension(extension)) return known;

    CString name = DocString(base, CDocTemplate::fileNewName);
    name.Replace(u" file", description);
    CString folder;
    GetFileTitlePart(editorBase->m_strHandlerFolder, folder);
    auto* dash = new CEditorMultiDocTemplate(CEditorMultiDocTemplate::kDashResource, nullptr, nullptr, nullptr, name,
                                             name, extension, extension, TRUE, folder);
    editorBase->CopySettingsTo(dash);
    // The copy brings the base's resource and string source: a Dash type
    // stays hidden from the user and answers its own strings.
    dash->m_nIDResource = CEditorMultiDocTemplate::kDashResource;
    dash->m_bOwnDocStrings = TRUE;
    dash->m_bDashType = TRUE;
    dash->m_strBaseType = DocString(base, CDocTemplate::filterExt);
    if (g_dashKeywords) g_dashKeywords(dash->m_keywords);
    manager->AddDocTemplate(dash);
    return dash;
}

} // namespace

bool EndsWithTemplateSuffix(LPCTSTR text)
{
    int at = 0;
    return text && *text && FirstOccurrenceEnds(text, u"-template", at);
}

bool GetBaseTypeName(CString& base, LPCTSTR text)
{
    if (!text) return false;
    const CString name = text;
    int at = 0;
    if (!FirstOccurrenceEnds(name, u"-template", at) && !FirstOccurrenceEnds(name, u"-document", at)) return false;
    base = name.Left(at);
    return true;
}

CDocTemplate* GetDashTemplateDocTemplate(CDocTemplate* base, CExpressDocManager* manager)
{
    return GetDashType(base, manager, u"-template", u" Dash Template file");
}

CDocTemplate* GetDashDocumentDocTemplate(CDocTemplate* base, CExpressDocManager* manager)
{
    return GetDashType(base, manager, u"-document", u" Dash Document file");
}

void SetDashKeywordLoader(DashKeywordLoader loader) { g_dashKeywords = std::move(loader); }
