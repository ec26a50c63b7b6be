/*
 * Decides which document template opens a file, and runs the steps around opening, saving and
 * closing documents. Templates enter the extension tables as they are added, and the user's saved
 * mappings are laid over them. An open request cleans the name, looks for an open document or a
 * template, may ask the user, runs the scripts and then hands the path to the chosen template. The
 * tables and the host hooks are globals, shared by all managers.
 */
#include "app/documents/CExpressDocManager.h"

#include "app/shell/AppSettings.h"
#include "app/templates/ContentTemplateTypes.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shared/EventScripts.h"

#include "app/documents/FileIdentity.h"
#include "app/documents/COpenAsDialog.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/shared/PathRoutines.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "app/shared/CXMapFile.h"

#include "platform/base/fileops.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNAMIC(CExpressDocManager, CDocManager)

CMapStringToPtr g_templateByExtension;
// Extension to type name; the name is the key under which ActiveFileTypes.map keeps the enabled
// flag.
CMapStringToString g_typeNameByExtension;
// The user's choices as one text of "[extension;filter extension]" pairs, such as "[.h;.cpp]",
// which opens .h files in the template that owns .cpp.
CString g_mappedTemplates;

namespace {

constexpr const char16_t* kFailedToOpen = u"Failed to open document.";
constexpr const char16_t* kActiveFileTypes = u"ActiveFileTypes.map";
constexpr const char16_t* kProgramName = u"Vesk Pro";
// The longest name the program keeps for a file (a longer one would be cut,
// and another file opened).
constexpr int kMaxNameLength = MAX_PATH - 1;

// Each hook that is set takes the place of a built-in step; an empty one leaves the built-in step,
// or none where there is no such step.
CExpressDocManager::Host g_host;

CUserMultiDocTemplate* AsUserTemplate(CDocTemplate* pTemplate)
{
    return pTemplate && pTemplate->IsKindOf(RUNTIME_CLASS(CUserMultiDocTemplate))
               ? static_cast<CUserMultiDocTemplate*>(pTemplate)
               : nullptr;
}

bool IsWebTemplate(CDocTemplate* pTemplate)
{
    CUserMultiDocTemplate* user = AsUserTemplate(pTemplate);
    return user && user->IsWebTemplate();
}

CString DocString(CDocTemplate* pTemplate, CDocTemplate::DocStringIndex index)
{
    CString text;
    if (pTemplate) pTemplate->GetDocString(text, index);
    return text;
}

CString Lower(const CString& text)
{
    CString lower = text;
    lower.MakeLower();
    return lower;
}

// Maps a path's identity to a document (nothing for a path without one).
// Only a registered document is entered: its unregistering removes the entry
// again, and an entry of any other document would never be found live.
void RecordDocumentIdentity(LPCTSTR path, CDocument* document)
{
    CString identity;
    if (IsRegisteredOpenDocument(document) && GetFileIdentity(path, identity))
        g_documentByIdentity.SetAt(identity, document);
}

// The onPreOpenFile script with the name as received; true when it took the
// request over.
bool RunPreOpenScript(const CString& name)
{
    // A host hook replaces the script altogether.
    if (g_host.runPreOpenScript) return g_host.runPreOpenScript(name);
    CString path(EventScript::FileFolder);
    path += EventScript::PreOpenFile;
    VARIANT argument;
    VariantInit(&argument);
    V_VT(&argument) = VT_BSTR;
    // The variant owns the string, and VariantClear below frees it.
    argument.bstrVal = SysAllocString(name);
    const bool tookOver = RunEventScriptBool(path, &argument, nullptr, nullptr);
    VariantClear(&argument);
    return tookOver;
}

// The documents of a template, collected first: closing one changes the list.
std::vector<CDocument*> DocumentsOf(CDocTemplate* pTemplate)
{
    std::vector<CDocument*> documents;
    for (POSITION pos = pTemplate->GetFirstDocPosition(); pos;)
        if (CDocument* document = pTemplate->GetNextDoc(pos)) documents.push_back(document);
    return documents;
}

} // namespace

void CExpressDocManager::SetHost(Host host) { g_host = std::move(host); }
const CExpressDocManager::Host& CExpressDocManager::GetHost() { return g_host; }

CExpressDocManager::CExpressDocManager() = default;

CExpressDocManager::~CExpressDocManager()
{
    // The tables point at templates that the framework destroys with the manager.
    g_templateByExtension.RemoveAll();
    g_typeNameByExtension.RemoveAll();
    // These templates came from AddEditorTemplate, and this manager owns them.
    for (CDocTemplate* custom : m_customTemplates) delete custom;
}

// Leaves both extension tables empty, so lookups by extension find nothing until templates are
// entered again.
void CExpressDocManager::SaveTemplateSettings()
{
    g_templateByExtension.RemoveAll();
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
        if (auto* type = dynamic_cast<CEditorMultiDocTemplate*>(GetNextDocTemplate(pos))) type->SaveTypeSettings();
    g_typeNameByExtension.RemoveAll();
}

// Returns a separate list in the framework's order, so callers may loop over it while they open or
// close documents. Templates of other classes are left out.
std::vector<CUserMultiDocTemplate*> CExpressDocManager::UserTemplates() const
{
    std::vector<CUserMultiDocTemplate*> templates;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
        if (CUserMultiDocTemplate* user = AsUserTemplate(GetNextDocTemplate(pos))) templates.push_back(user);
    return templates;
}

// --- Templates and extensions ------------------------------------------------------------------

void CExpressDocManager::AddDocTemplate(CDocTemplate* pTemplate)
{
    CDocManager::AddDocTemplate(pTemplate);
    const CString extension = DocString(pTemplate, CDocTemplate::filterExt);
    // The last template added for an extension wins here, while the type name below keeps the
    // first one. Web templates stay out of the table, so looking up an extension does not lead to
    // them through this step; the web road asks them directly.
    if (!extension.IsEmpty() && !IsWebTemplate(pTemplate)) g_templateByExtension.SetAt(extension, pTemplate);
    const CString typeName = DocString(pTemplate, CDocTemplate::fileNewName);
    if (typeName.IsEmpty()) return;
    CString known;
    if (!g_typeNameByExtension.Lookup(extension, known)) g_typeNameByExtension.SetAt(extension, typeName);
    CUserMultiDocTemplate* user = AsUserTemplate(pTemplate);
    // Called for its side effect: a public type not yet in the map is entered as enabled, and a
    // flag already stored is kept.
    if (user && user->IsPublic()) EnterFileType(typeName);
}

CDocTemplate* CExpressDocManager::AddEditorTemplate(LPCTSTR typeName, LPCTSTR createScript)
{
    auto* custom = new CEditorMultiDocTemplate(typeName, createScript);
    m_customTemplates.push_back(custom);
    return custom;
}

// The table answers first, so a mapping made by the user beats a template's own claim. After that
// the templates are asked in order, with the extension standing in for a path, and the first
// native match is taken. Null means no choice, as for an empty text or "*.*".
CDocTemplate* CExpressDocManager::FindTemplateForExtension(LPCTSTR extensionText) const
{
    const CString extension = Lower(extensionText ? extensionText : u"");
    if (extension.IsEmpty() || extension == u"*.*") return nullptr;
    void* found = nullptr;
    if (g_templateByExtension.Lookup(extension, found)) return static_cast<CDocTemplate*>(found);
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        CDocument* document = nullptr;
        if (user->MatchDocType(extension, document) == CDocTemplate::yesAttemptNative) return user;
    }
    return nullptr;
}

void CExpressDocManager::MapExtensionToTemplate(CDocTemplate* pTemplate, LPCTSTR extensionText)
{
    const CString extension = extensionText ? extensionText : u"";
    if (!pTemplate || extension.IsEmpty()) return;
    g_templateByExtension.SetAt(extension, pTemplate);
    const CString filterExt = DocString(pTemplate, CDocTemplate::filterExt);
    // The bracket and the semicolon make the search exact, so ".h" does not hit ".hpp". With the
    // list "[.h;.cpp][.inc;.txt]", mapping .h to the template of .c finds the prefix at 0 and the
    // bracket at 8, deletes 9 characters and appends, giving "[.inc;.txt][.h;.c]".
    const CString prefix = u"[" + extension + u";";
    const int at = g_mappedTemplates.Find(prefix);
    if (at >= 0) {
        const int close = g_mappedTemplates.Find(u']', at);
        // An entry without its closing bracket is removed up to the end of the list.
        g_mappedTemplates.Delete(at, close < 0 ? g_mappedTemplates.GetLength() - at : close - at + 1);
    }
    g_mappedTemplates += prefix + filterExt + u"]";
}

// Just reads the saved texts. ApplyMappedTemplates must follow before the mappings take effect.
void CExpressDocManager::LoadTemplateChoices()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    m_strDefaultTemplate = app->GetProfileString(u"DefaultTemplate", u"Count", u"*.*");
    g_mappedTemplates = app->GetProfileString(u"MappedTemplates", u"List", u"");
}

void CExpressDocManager::SaveTemplateChoices()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    app->WriteProfileString(u"DefaultTemplate", u"Count", m_strDefaultTemplate);
    app->WriteProfileString(u"MappedTemplates", u"List", g_mappedTemplates);
}

// Needs the templates to be added and LoadTemplateChoices to have run, since both halves of its
// work go through the template list and the extension table.
void CExpressDocManager::ApplyMappedTemplates()
{
    // Each editor type takes its saved tab settings; the output type keeps the editor's.
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        auto* editor = dynamic_cast<CEditorMultiDocTemplate*>(user);
        if (!editor || editor->IsProjectTemplate()) continue;
        bool output = false;
        // Walks up the run-time class chain by name, so types derived from the output template are
        // left out as well.
        for (const CRuntimeClass* c = editor->GetRuntimeClass(); c && !output; c = c->m_pBaseClass)
            output = std::strcmp(c->m_lpszClassName, "COutputMultiDocTemplate") == 0;
        if (!output) editor->LoadTypeSettings();
    }
    int start = 0;
    while (start < g_mappedTemplates.GetLength()) {
        int close = g_mappedTemplates.Find(u']', start);
        if (close < 0) close = g_mappedTemplates.GetLength();
        // For "[.h;.cpp]" the bracket is at 8, so the piece is "[.h;.cpp" with its semicolon at 3.
        // Mid(1, 2) gives ".h" and Mid(4) gives ".cpp".
        const CString piece = g_mappedTemplates.Mid(start, close - start);
        start = close + 1;
        const int semicolon = piece.Find(u';');
        if (semicolon < 0) continue;
        const CString extension = piece.Mid(1, semicolon - 1);
        void* target = nullptr;
        // A pair whose target has no template is passed over but stays in the saved list, so it
        // can apply again when that template is present.
        if (!extension.IsEmpty() && g_templateByExtension.Lookup(piece.Mid(semicolon + 1), target) && target)
            g_templateByExtension.SetAt(extension, target);
    }
}

// The list is built on the first request and then kept, so templates must be added before anyone
// asks for a count or an entry.
void CExpressDocManager::BuildSortedTemplateList()
{
    if (m_newFileTemplatesBuilt) return;
    m_newFileTemplatesBuilt = true;
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        // Leaves the types that are text and not image. The next test drops those without a name
        // to show.
        if (!user->IsTextOrImageType() || user->IsImageType()) continue;
        if (DocString(user, CDocTemplate::fileNewName).IsEmpty() || DocString(user, CDocTemplate::filterName).IsEmpty())
            continue;
        m_newFileTemplates.push_back(user);
    }
    // Sorted by the shown name without regard to case; equal names keep the order in which the
    // templates were added.
    std::stable_sort(m_newFileTemplates.begin(), m_newFileTemplates.end(), [](CDocTemplate* a, CDocTemplate* b) {
        return DocString(a, CDocTemplate::filterName).CompareNoCase(DocString(b, CDocTemplate::filterName)) < 0;
    });
}

CDocTemplate* CExpressDocManager::GetNewFileTemplate(int index)
{
    BuildSortedTemplateList();
    // An index outside the list gives null, so a caller may pass a menu offset unchecked.
    if (index < 0 || index >= static_cast<int>(m_newFileTemplates.size())) return nullptr;
    return m_newFileTemplates[static_cast<size_t>(index)];
}

int CExpressDocManager::GetNewFileTemplateCount()
{
    BuildSortedTemplateList();
    return static_cast<int>(m_newFileTemplates.size());
}

// --- Enabled types -----------------------------------------------------------------------------

bool CExpressDocManager::IsFileTypeEnabled(LPCTSTR typeName)
{
    CXMapFile* types = OpenDataMapFile(kActiveFileTypes);
    // Without the map nothing can be disabled, so every type counts as enabled.
    if (!types) return true;
    bool enabled = true;
    if (!types->GetBool(typeName, enabled)) enabled = true; // missing means enabled
    types->Release();
    return enabled;
}

// Differs from IsFileTypeEnabled in that it writes: a name not yet in the map is stored as
// enabled.
bool CExpressDocManager::EnterFileType(LPCTSTR typeName)
{
    CXMapFile* types = OpenDataMapFile(kActiveFileTypes);
    if (!types) return true;
    bool enabled = true;
    VARIANT stored;
    VariantInit(&stored);
    if (!types->GetValue(typeName, stored)) {
        if (typeName && *typeName) types->SetBool(true, typeName);
    } else {
        VARIANT flag;
        VariantInit(&flag);
        // The stored value need not be a boolean. The integer 0 converts to VARIANT_FALSE and
        // disables the type, while a text that cannot be converted leaves it enabled.
        enabled = FAILED(VariantChangeType(&flag, &stored, 0, VT_BOOL)) || flag.boolVal != VARIANT_FALSE;
    }
    VariantClear(&stored);
    types->Release();
    return enabled;
}

void CExpressDocManager::SetFileTypeEnabled(LPCTSTR typeName, bool enabled)
{
    if (CXMapFile* types = OpenDataMapFile(kActiveFileTypes)) {
        types->SetBool(enabled, typeName);
        types->Release();
    }
}

// --- Opening -------------------------------------------------------------------------------------

bool CExpressDocManager::CleanFileName(LPCTSTR name, CString& cleaned)
{
    cleaned = name ? name : u"";
    if (!cleaned.IsEmpty() && cleaned[0] == u'"') cleaned = cleaned.Mid(1);
    // Cuts at the last quote, so anything behind the quoted name goes too: "C:\a.txt" /x in quotes
    // loses its first quote, finds the other at 8 and becomes C:\a.txt.
    const int quote = cleaned.ReverseFind(u'"');
    if (quote >= 0) cleaned = cleaned.Left(quote);
    // Checked before the path routines see the name, so they are not given one that would be cut.
    if (cleaned.GetLength() > kMaxNameLength) return false;
    if (cleaned.IsEmpty()) return true;
    CString full;
    if (GetFullLongPath(full, cleaned)) cleaned = full;
    CString target = cleaned;
    if (ResolveShortcut(target) && !target.IsEmpty()) cleaned = target;
    // A network path is exchanged for its drive-letter form when a mapping exists.
    if (cleaned.GetLength() >= 2 && cleaned[0] == u'\\' && cleaned[1] == u'\\') {
        CString mapped;
        if (MapToDriveBasedPath(cleaned, mapped) && !mapped.IsEmpty()) cleaned = mapped;
    }
    return true;
}

// Returns 0 for no match and a positive value for a match. An open document is found first, by
// file identity, so another name of the same file leads to it. Then the extension table is tried,
// and last the content-template types. A positive result with a null document means that a
// template is known but the file is not open.
int CExpressDocManager::MatchFileToTemplate(LPCTSTR path, CDocTemplate*& pTemplate, CDocument*& pDocument)
{
    pTemplate = nullptr;
    pDocument = nullptr;
    if (!path || !*path || path[0] == u'.') return 0;
    CString identity;
    if (GetCurrentFileIdentity(path, identity)) {
        if (CDocument* document = FindDocumentOfIdentity(identity)) {
            pDocument = document;
            pTemplate = document->GetDocTemplate();
            return 1;
        }
    }
    const CString text = path;
    const int dot = text.ReverseFind(u'.');
    const int separator = std::max(text.ReverseFind(u'/'), text.ReverseFind(u'\\'));
    // A dot before the last separator belongs to a folder. In "/a.b/readme" the dot is at 2 and
    // the separator at 4, so the file has no extension.
    if (dot < 0 || dot < separator) return 0;
    void* found = nullptr;
    // This lookup takes the extension as written; the lower-case form is used from here on for the
    // content-template types.
    if (g_templateByExtension.Lookup(text.Mid(dot), found) && found) {
        pTemplate = static_cast<CDocTemplate*>(found);
        return 1;
    }
    // A content-template file ("x.java-template", "x.java-document") opens
    // in its base type's Dash type, made once and then kept under the full
    // extension.
    const CString extension = Lower(text.Mid(dot));
    CString baseName;
    if (!GetBaseTypeName(baseName, extension)) return 0;
    void* base = nullptr;
    // Without a template for the base type there is nothing to derive the Dash type from.
    if (!g_templateByExtension.Lookup(baseName, base) || !base) return 0;
    CDocTemplate* dash = nullptr;
    if (g_templateByExtension.Lookup(extension, found) && found) {
        dash = static_cast<CDocTemplate*>(found);
    } else {
        dash = EndsWithTemplateSuffix(extension) ? GetDashTemplateDocTemplate(static_cast<CDocTemplate*>(base), this)
                                                 : GetDashDocumentDocTemplate(static_cast<CDocTemplate*>(base), this);
        // Kept in the table, so the next file with this extension finds it and does not make a
        // second template.
        if (dash) g_templateByExtension.SetAt(extension, dash);
    }
    if (!dash) return 0;
    pTemplate = dash;
    return dash->MatchDocType(path, pDocument);
}

// Returns the highest confidence among the templates asked, and sets chosen and document to match
// it. When no template rises above noAttempt, both keep the caller's values. An empty filter asks
// every template.
int CExpressDocManager::AskTemplates(LPCTSTR path, CDocTemplate*& chosen, CDocument*& document,
                                     const std::function<bool(CDocTemplate*)>& asked)
{
    int best = CDocTemplate::noAttempt;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* candidate = GetNextDocTemplate(pos);
        if (asked && !asked(candidate)) continue;
        CDocument* match = nullptr;
        const int confidence = candidate->MatchDocType(path, match);
        // The first template keeps a tie.
        if (confidence > best) {
            best = confidence;
            chosen = candidate;
            document = match;
        }
        // Nothing ranks above an open document, so the remaining templates need not be asked.
        if (best == CDocTemplate::yesAlreadyOpen) break;
    }
    return best;
}

// Answers whether the open may go on; false comes just from a cancelled or empty choice of
// template. The caller's template is replaced when the user picks another.
bool CExpressDocManager::AskForDisabledOrForeignType(const CString& path, const CString& extension,
                                                     CDocTemplate*& chosen, bool knownTypesOnlyAsk)
{
    CString typeName;
    // Stays true when the type is unknown, the map cannot be opened or the name is not in it.
    bool enabled = true;
    const bool known = g_typeNameByExtension.Lookup(extension, typeName) != FALSE;
    if (known) {
        if (CXMapFile* types = OpenDataMapFile(kActiveFileTypes)) {
            types->GetBool(typeName, enabled);
            types->Release();
        }
    }
    // On the editor and web roads a known, enabled type opens without a question.
    if (known && knownTypesOnlyAsk && enabled) return true;
    if (!enabled) {
        CString question;
        question.Format(u"The file type \"%s\" is disabled in View/Enable File Types...\nWould you like to enable it? "
                        u"(Requires %s restart",
                        typeName.GetString(), kProgramName);
        // Either answer lets this open go on with the template already chosen; "yes" just changes
        // the stored flag.
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) SetFileTypeEnabled(typeName, true);
        return true;
    }
    // Without the host hook, or when it answers no, foreign types open without asking.
    if (!g_host.askBeforeForeignTypes || !g_host.askBeforeForeignTypes()) return true;
    if (extension == u".pdoc" || extension == u".data" || extension == u".tlx") return true;
    CString fileName;
    GetFileNamePart(path, fileName);
    CDocTemplate* picked = chosen;
    bool remember = false;
    if (g_host.chooseTemplate) {
        if (!g_host.chooseTemplate(fileName, picked, remember) || !picked) return false;
    } else {
        COpenAsDialog dialog;
        dialog.m_strFileName = fileName;
        dialog.m_strExtension = extension;
        if (dialog.DoModal() != IDOK || !dialog.m_pTemplate) return false;
        picked = dialog.m_pTemplate;
        remember = dialog.m_bApplyToAll != FALSE;
    }
    chosen = picked;
    // Remembering enters the choice in the table at once and in the list that SaveTemplateChoices
    // writes.
    if (remember) MapExtensionToTemplate(picked, extension);
    return true;
}

CDocument* CExpressDocManager::OpenFile(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState)
{
    return OpenOnRoad(lpszPathName, bMakeVisible, bActivate, nViewState, Road::any);
}

CDocument* CExpressDocManager::OpenFileInEditor(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                int nViewState)
{
    return OpenOnRoad(lpszPathName, bMakeVisible, bActivate, nViewState, Road::editor);
}

CDocument* CExpressDocManager::OpenFileInWebView(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate,
                                                 int nViewState)
{
    return OpenOnRoad(lpszPathName, bMakeVisible, bActivate, nViewState, Road::web);
}

// The one path behind the three public open calls. It returns the open document, a newly opened
// one, or null. Null covers a failed open, a cancelled question and a script that took the request
// over, so a caller cannot tell these apart.
CDocument* CExpressDocManager::OpenOnRoad(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState,
                                          Road road)
{
    CString received = lpszPathName ? lpszPathName : u"";
    // Kept beside the cleaned path for the pre-open script, which is given the name before
    // shortcuts and drive mappings are resolved.
    if (!received.IsEmpty() && received[0] == u'"') received = received.Mid(1);
    CString path;
    if (!CleanFileName(lpszPathName, path)) {
        AfxMessageBox(kFailedToOpen, MB_ICONEXCLAMATION);
        return nullptr;
    }
    const LPCTSTR extensionAt = FindFileExtension(path);
    const CString written = extensionAt ? extensionAt : u"";
    const CString extension = Lower(written);
    // Which templates a road asks, and through which it opens.
    const auto usable = [road](CDocTemplate* candidate) {
        CUserMultiDocTemplate* user = AsUserTemplate(candidate);
        switch (road) {
        case Road::editor: return user && user->IsTextType();
        case Road::web: return IsWebTemplate(candidate);
        default: return !IsWebTemplate(candidate);
        }
    };

    CDocTemplate* chosen = nullptr;
    CDocument* open = nullptr;
    int confidence = CDocTemplate::noAttempt;
    void* byExtension = nullptr;
    // The web road skips the identity and extension lookups, which could answer with an editor's
    // document or template for the same file.
    if (road == Road::web) {
        confidence = AskTemplates(path, chosen, open, usable);
    } else if (!path.IsEmpty() && MatchFileToTemplate(path, chosen, open) > 0) {
        // The lookup's positive result is turned into the framework's scale: an open document
        // outranks a known template, and a template found through the table counts as native, so
        // no question is asked below.
        confidence = open ? CDocTemplate::yesAlreadyOpen
                          : (chosen ? CDocTemplate::yesAttemptNative : CDocTemplate::yesAttemptForeign);
    } else if (g_templateByExtension.Lookup(extension, byExtension) && byExtension) {
        chosen = static_cast<CDocTemplate*>(byExtension);
        confidence = chosen->MatchDocType(path, open);
    }
    // Last resort when neither table gave a template: the road's templates judge the path
    // themselves.
    if (!chosen && road != Road::web) confidence = AskTemplates(path, chosen, open, usable);

    if (open) {
        // An invisible request still gets the open document, but its window is left alone.
        if (bMakeVisible && g_host.showDocument) g_host.showDocument(*open, bActivate != FALSE);
        // Enters this file's present identity, so the next request finds the document without
        // asking the templates. Web documents are not entered, so they do not answer for a file on
        // the other roads.
        if (road != Road::web) RecordDocumentIdentity(path, open);
        return open;
    }
    if (!chosen) {
        AfxMessageBox(kFailedToOpen, MB_ICONEXCLAMATION);
        return nullptr;
    }
    // Questions are put just for a visible request that a template accepted as foreign. The editor
    // and web roads pass the extension as written, the general road in lower case.
    if (bMakeVisible && confidence == CDocTemplate::yesAttemptForeign &&
        !AskForDisabledOrForeignType(path, road == Road::any ? extension : written, chosen, road != Road::any))
        return nullptr;
    // Runs after the user's questions and before the current folder changes, so a request that the
    // script takes over leaves the folder as it was.
    if (RunPreOpenScript(received)) return nullptr;
    if (bMakeVisible && !path.IsEmpty()) {
        CString folder, fileName;
        // The user's folder follows the opened file, except when the path is itself a folder root
        // or the name contains ".pxv".
        if (GetParentPath(path, folder) && GetFileNamePart(path, fileName) && !fileName.IsEmpty() &&
            folder != path && fileName.Find(u".pxv") < 0) {
            if (g_host.setCurrentUserFolder) g_host.setCurrentUserFolder(folder);
            else g_currentUserDirectoryPath = folder;
        }
        if (g_host.runDefaultDirectoryScript) g_host.runDefaultDirectoryScript(path);
        else RunDefaultDirectoryScript(path);
    }
    CUserMultiDocTemplate* user = AsUserTemplate(chosen);
    // The extension table can yield a template that the road's filter has not seen, so the kind is
    // checked again before opening.
    if (!user || (road == Road::editor && !user->IsTextType())) return nullptr;
    CDocument* document = user->OpenFileDocument(path, bMakeVisible, bActivate, nViewState);
    if (document && road != Road::web) RecordDocumentIdentity(path, document);
    return document;
}

// Opens by an extension or type name, which is passed to the template in place of a path. The
// table's template tries first. If it gives no document, the other native matches are tried in
// order until one does, leaving out project and web templates.
CDocument* CExpressDocManager::OpenFileByType(LPCTSTR name, BOOL bMakeVisible, BOOL bActivate, int nViewState)
{
    const CString lower = Lower(name ? name : u"");
    CDocument* document = nullptr;
    void* found = nullptr;
    CUserMultiDocTemplate* first = nullptr;
    if (g_templateByExtension.Lookup(lower, found) && (first = AsUserTemplate(static_cast<CDocTemplate*>(found))))
        document = first->OpenFileDocument(lower, bMakeVisible, bActivate, nViewState);
    if (document) return document;
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        if (user->IsProjectTemplate() || user->IsWebTemplate()) continue;
        CDocument* match = nullptr;
        if (user->MatchDocType(lower, match) != CDocTemplate::yesAttemptNative) continue;
        if ((document = user->OpenFileDocument(lower, bMakeVisible, bActivate, nViewState))) break;
    }
    return document;
}

// Gives back a document that is already open as it is, without showing or activating it. Otherwise
// the native web templates are tried in order, and one that fails to open passes the request to
// the next.
CDocument* CExpressDocManager::OpenFileInWebViewByType(LPCTSTR name, BOOL bMakeVisible, BOOL bActivate,
                                                       int nViewState)
{
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        if (!user->IsWebTemplate()) continue;
        CDocument* match = nullptr;
        const int confidence = user->MatchDocType(name, match);
        if (match) return match;
        if (confidence != CDocTemplate::yesAttemptNative) continue;
        if (CDocument* document = user->OpenFileDocument(name, bMakeVisible, bActivate, nViewState)) return document;
    }
    return nullptr;
}

CDocument* CExpressDocManager::FindOpenDocument(LPCTSTR path)
{
    if (!path || !*path) return nullptr;
    CDocTemplate* pTemplate = nullptr;
    CDocument* document = nullptr;
    // A positive match settles the question: a known template without an open document gives null,
    // and so does an open document that is neither text nor image.
    if (MatchFileToTemplate(path, pTemplate, document) > 0) {
        CUserMultiDocTemplate* user = AsUserTemplate(pTemplate);
        return document && user && user->IsTextOrImageType() ? document : nullptr;
    }
    // Reached when the lookup knows neither the file nor its extension; the text and image
    // templates then search their own documents.
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        if (!user->IsTextOrImageType()) continue;
        CDocument* match = nullptr;
        user->MatchDocType(path, match);
        if (match) return match;
    }
    return nullptr;
}

// Unlike FindOpenDocument, this cleans the name first, so quotes and shortcuts are handled, and it
// accepts a document of any kind.
CDocument* CExpressDocManager::FindOpenDocumentForPath(LPCTSTR pathText)
{
    if (!pathText || !*pathText || pathText[0] == u'.') return nullptr;
    CString path;
    if (!CleanFileName(pathText, path)) return nullptr;
    CDocTemplate* pTemplate = nullptr;
    CDocument* document = nullptr;
    if (!path.IsEmpty() && MatchFileToTemplate(path, pTemplate, document) > 0) return document;
    // The failed lookup may have left a document behind, and AskTemplates keeps the caller's value
    // when nothing matches.
    document = nullptr;
    AskTemplates(path, pTemplate, document, {});
    return document;
}

// --- All documents -------------------------------------------------------------------------------

bool CExpressDocManager::SaveModifiedDocuments()
{
    // A save prompt runs a message loop, through which a second request can arrive; it is refused
    // while the first is still asking.
    if (m_bSavingModified) return false;
    m_bSavingModified = true;
    bool agreed = true;
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        if (user->IsProjectTemplate()) continue;
        for (CDocument* document : DocumentsOf(user)) {
            // Untitled documents are not asked.
            if (document->GetPathName().IsEmpty()) continue;
            if (!document->SaveModified()) {
                agreed = false;
                break;
            }
        }
        if (!agreed) break;
    }
    // The loops above leave by break and not by return, so this line is reached after a refusal
    // too. Otherwise every later call would be refused.
    m_bSavingModified = false;
    return agreed;
}

// Stops at the first template that refuses, so the scripts of those after it do not run.
bool CExpressDocManager::CanCloseProjects()
{
    for (CUserMultiDocTemplate* user : UserTemplates())
        if (!user->RunCloseScripts()) return false;
    return true;
}

// Runs the close scripts of the project templates alone and ignores their answers, so it cannot be
// refused as CanCloseProjects can.
void CExpressDocManager::CloseWorkspace()
{
    for (CUserMultiDocTemplate* user : UserTemplates())
        if (user->IsProjectTemplate()) user->RunCloseScripts();
}

// With all false, modified documents stay open. With all true they are closed as well, and the
// framework's OnCloseDocument does not offer to save, so SaveModifiedDocuments belongs before such
// a call.
void CExpressDocManager::CloseEditorDocuments(bool all)
{
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        if (user->IsProjectTemplate() || IsOutputTemplate(user)) continue;
        for (CDocument* document : DocumentsOf(user))
            if (all || !document->IsModified()) document->OnCloseDocument();
    }
}

// Untitled documents count here, although SaveModifiedDocuments passes over them, so this can be
// false right after that one returned true.
bool CExpressDocManager::AreEditorDocumentsSaved()
{
    for (CUserMultiDocTemplate* user : UserTemplates()) {
        if (user->IsProjectTemplate() || IsOutputTemplate(user)) continue;
        for (CDocument* document : DocumentsOf(user))
            if (document->IsModified()) return false;
    }
    return true;
}
