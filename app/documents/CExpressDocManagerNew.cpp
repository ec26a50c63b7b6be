// File/New: the creatable types, the New dialog, creation scripts and
// template files, else a new untitled document of the chosen type.
#include "app/shared/EventScripts.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileChecks.h"
#include "app/documents/CFileNewDialog.h"
#include "app/shared/MacroLines.h"
#include "app/shared/ScriptParams.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "app/workspace/CWorkspaceTemplate.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWinApp.h"

namespace {

// A host hook, when set, answers alone. Otherwise the script gets the extension and the template
// name as two string arguments, and the result is true only if it ran and its answer does not
// convert to false.
bool RunNewDocumentScript(const CString& script, const CString& extension, const CString& templateName)
{
    const auto& host = CExpressDocManager::GetHost();
    if (host.runNewDocumentScript) return host.runNewDocumentScript(script, extension, templateName);
    VARIANT a1, a2, answer;
    VariantInit(&a1);
    VariantInit(&a2);
    VariantInit(&answer);
    V_VT(&a1) = VT_BSTR;
    a1.bstrVal = SysAllocString(extension);
    V_VT(&a2) = VT_BSTR;
    a2.bstrVal = SysAllocString(templateName);
    const bool ran = RunEventScriptArgs(script, &answer, &a1, &a2, nullptr);
    // The answer is converted before the clears below release it together with the two argument
    // strings allocated above.
    const bool ok = ran && VariantToBool(answer, true);
    VariantClear(&a1);
    VariantClear(&a2);
    VariantClear(&answer);
    return ok;
}

// Callers report the request as handled after this call whatever happens here, so OnFileNew then
// creates no untitled document.
void OpenScriptDialog(const CString& path)
{
    const auto& host = CExpressDocManager::GetHost();
    if (host.openScriptDialog) host.openScriptDialog(path);
}

// The type's creation script; a ".dscript" opens in a script dialog.
bool RunTypeCreateScript(CUserMultiDocTemplate* type, const CString& extension, const CString& templateName)
{
    const CString& script = type->m_strCreateScript;
    if (script.IsEmpty()) return false;
    if (script.Find(u".dscript") >= 0) {
        OpenScriptDialog(script);
        return true;
    }
    return RunNewDocumentScript(script, extension, templateName);
}

// False means nothing took the request, so the caller goes on to a plain untitled document. That
// covers an empty path, a file that no longer exists, another extension and a script that answered
// false.
bool RunTemplateFile(const CString& templateName, const CString& path, const CString& extension)
{
    if (path.IsEmpty() || !IsExistingFile(path)) return false;
    // The New dialog lists template files whatever the letter case of their
    // extension, so each listed one runs.
    CString lower = path;
    lower.MakeLower();
    // A ".dscript" path does not match here, since the "d" stands between the dot and "script"; it
    // falls to the next test.
    if (lower.Find(u".script") >= 0 && RunNewDocumentScript(path, extension, templateName)) return true;
    if (lower.Find(u".dscript") >= 0) {
        OpenScriptDialog(path);
        return true;
    }
    return false;
}

// The New dialog over every registered template; false when cancelled or
// when it had nothing to offer.
bool ChooseInNewDialog(const CDocManager& manager, CDocTemplate*& chosen, CString& text, CString& templateFile)
{
    std::vector<CDocTemplate*> templates;
    for (POSITION pos = manager.GetFirstDocTemplatePosition(); pos;) templates.push_back(manager.GetNextDocTemplate(pos));
    // Custom types scripts added come as their own rows after the others.
    const auto* express = dynamic_cast<const CExpressDocManager*>(&manager);
    // With a manager of another class the cast gives null and the dialog gets an empty custom
    // list.
    CFileNewDialog dialog(templates, express ? express->CustomTemplates() : std::vector<CDocTemplate*>{});
    if (dialog.DoModal() != IDOK) return false;
    chosen = dialog.m_pChosenTemplate;
    text = dialog.m_strChosenText;
    templateFile = dialog.m_strChosenPath;
    return true;
}

} // namespace

// "Web/HTML - Blank" has its dash at 8 and its slash at 3, so four characters from position 4 are
// taken and the result is "HTML/Blank". Text without " - " gives an empty name, which OnFileNew
// treats as a bare type.
CString CExpressDocManager::NewItemTemplateName(const CString& itemText)
{
    const int dash = itemText.Find(u" - ");
    if (dash < 0) return CString();
    const CString after = itemText.Mid(dash + 3);
    const int slash = itemText.Find(u'/');
    // A slash behind the dash belongs to the name itself: "Text - A/B" gives "A/B".
    if (slash < 0 || slash > dash) return after;
    return itemText.Mid(slash + 1, dash - slash - 1) + u"/" + after;
}

// Keeps registration order. Custom types are not registered, so they are absent here and do not
// count towards the two types that make OnFileNew ask.
std::vector<CDocTemplate*> CExpressDocManager::EnabledNewTypes() const
{
    std::vector<CDocTemplate*> types;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* pTemplate = GetNextDocTemplate(pos);
        const CString name = TemplateDocString(pTemplate, CDocTemplate::fileNewName);
        if (!name.IsEmpty() && IsFileTypeEnabled(name)) types.push_back(pTemplate);
    }
    return types;
}

void CExpressDocManager::OnFileNew()
{
    if (!GetFirstDocTemplatePosition()) {
        AfxMessageBox(u"Failed to create empty document.");
        return;
    }
    const std::vector<CDocTemplate*> types = EnabledNewTypes();
    // A single enabled type is used without asking; the empty check is needed because back() on an
    // empty vector is undefined.
    CDocTemplate* chosen = types.empty() ? nullptr : types.back();
    CString itemText, templateFile;
    if (types.size() >= 2) {
        const Host& host = GetHost();
        // Clears the preset, so a confirmed dialog that set no template ends in the message below
        // instead of creating the last type.
        chosen = nullptr;
        if (host.chooseNewType) {
            if (!host.chooseNewType(types, chosen, itemText, templateFile)) return;
        } else if (!ChooseInNewDialog(*this, chosen, itemText, templateFile)) {
            return;
        }
    }
    if (!chosen) {
        AfxMessageBox(u"No templates are activated for file creation. See View/Enable File Types...", MB_OK);
        return;
    }
    // Projects leave here, before any creation script or document code is reached.
    if (chosen->IsKindOf(RUNTIME_CLASS(CWorkspaceTemplate))) {
        if (GetHost().newProject) GetHost().newProject();
        RecordFileNewProject();
        return;
    }
    auto* type = dynamic_cast<CUserMultiDocTemplate*>(chosen);
    if (type && type->ShowsInFileNew()) {
        const CString templateName = NewItemTemplateName(itemText);
        const CString extension = TemplateDocString(type, CDocTemplate::filterExt);
        bool done = false;
        // For a named item the creation script goes first, and the template file is tried only if
        // that script did not take the request; web templates skip the file.
        if (!templateName.IsEmpty()) {
            if (!type->m_strCreateScript.IsEmpty()) done = RunTypeCreateScript(type, extension, templateName);
            if (!done && !type->IsWebTemplate()) done = RunTemplateFile(templateName, templateFile, extension);
        } else if (!type->m_strCreateScript.IsEmpty()) {
            done = RunTypeCreateScript(type, extension, templateName);
        }
        if (done) return;
    }
    // The null path asks for a new untitled document. Templates that are not CUserMultiDocTemplate
    // take the framework's own call.
    if (type) type->OpenFileDocument(nullptr, TRUE, TRUE, 0);
    else chosen->OpenDocumentFile(nullptr);
}
