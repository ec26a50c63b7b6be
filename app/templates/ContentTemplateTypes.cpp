#include "app/templates/ContentTemplateTypes.h"

#include "app/templates/CDocumentTypeInfo.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/documents/CExpressDocManager.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PathRoutines.h"
#include "mainframe/MainFrameMessages.h"

#include "platform/base/fileops.h"
#include "platform/base/registry.h"
#include "platform/base/wstring.h"
#include "platform/base/utf.h"
#include "platform/win/DesktopFileTypes.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>
#include <vector>

namespace {

DashKeywordLoader g_dashKeywords;

// What tells the two Dash types of a base apart.
struct DashKind {
    LPCTSTR suffix;      // of the extension
    LPCTSTR description; // replaces " file" in the base's name
};
constexpr DashKind kTemplateKind{u"-template", u" Dash Template file"};
constexpr DashKind kDocumentKind{u"-document", u" Dash Document file"};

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

// The definition of the Dash type of a base type, as the main window makes it.
CDocumentTypeInfo DashTypeInfo(CEditorMultiDocTemplate& base, const DashKind& kind)
{
    CDocumentTypeInfo info;
    CString description = DocString(&base, CDocTemplate::fileNewName);
    description.Replace(u" file", kind.description);
    const CString baseExtension = DocString(&base, CDocTemplate::filterExt);
    info.fileNewName = description;
    info.docName = description;
    info.filterName = baseExtension + kind.suffix;
    info.filterExt = baseExtension + kind.suffix;
    info.baseType = baseExtension;
    info.keywordFolder = base.m_strKeywordSet;
    info.showInFileNew = 1;
    GetFileTitlePart(base.m_strHandlerFolder, info.scriptFolder);
    info.resourceId = CEditorMultiDocTemplate::kDashResource;
    return info;
}

// A new Dash type takes the base's editing settings and keywords, and the
// Dash keywords on top.
void ConfigureDashType(CEditorMultiDocTemplate& base, CEditorMultiDocTemplate& dash)
{
    base.CopySettingsTo(&dash);
    // The copy brings the base's resource and string source: a Dash type
    // stays hidden from the user and answers its own strings.
    dash.m_nIDResource = CEditorMultiDocTemplate::kDashResource;
    dash.m_bOwnDocStrings = TRUE;
    dash.m_bDashType = TRUE;
    dash.m_strBaseType = DocString(&base, CDocTemplate::filterExt);
    if (g_dashKeywords) g_dashKeywords(dash.m_keywords);
}

// User-interface thread: the known Dash type, else a new one defined by the
// main window; the base when none comes.
CDocTemplate* FindOrMakeDashType(CEditorMultiDocTemplate& base, CExpressDocManager* manager, const DashKind& kind)
{
    if (!manager) manager = ApplicationManager();
    if (!manager) return &base;
    const CString baseExtension = DocString(&base, CDocTemplate::filterExt);
    // A base without one extension of its own gives no name to find its
    // Dash type by.
    if (baseExtension.GetLength() < 2 || baseExtension[0] != u'.' || baseExtension.FindOneOf(u";*") >= 0)
        return &base;
    const CString extension = baseExtension + kind.suffix;
    if (CDocTemplate* known = manager->FindTemplateForExtension(extension)) return known;
    // A closing program makes no more types.
    if (g_bShuttingDown) return &base;

    const CDocumentTypeInfo info = DashTypeInfo(base, kind);
    SendToMainFrame(UM_DEFINE_DOCUMENT_TYPE, 0, reinterpret_cast<LPARAM>(&info));
    CDocTemplate* made = manager->FindTemplateForExtension(extension);
    if (!made) return &base;
    auto* dash = dynamic_cast<CEditorMultiDocTemplate*>(made);
    if (!dash || !dash->IsTextType()) return made;
    ConfigureDashType(base, *dash);
    const CString bare = extension.Mid(1);
    RegisterShellOpenCommand(bare, info.fileNewName);
    RegisterShellIcon(bare);
    return dash;
}

CDocTemplate* GetDashType(CDocTemplate* base, CExpressDocManager* manager, const DashKind& kind)
{
    auto* editorBase = dynamic_cast<CEditorMultiDocTemplate*>(base);
    if (!editorBase) return base;
    // The document manager's list of types belongs to the user-interface
    // thread: the type is found and made there, whoever asks; two threads
    // asking at once are answered one after the other, with one type.
    CDocTemplate* answer = base;
    RunOnMainThread([&] { answer = FindOrMakeDashType(*editorBase, manager, kind); });
    return answer;
}

// The default value of a key of HKEY_CLASSES_ROOT; empty when unset.
CString ReadClassesDefault(const CString& key)
{
    LONG size = 0;
    if (::RegQueryValue(HKEY_CLASSES_ROOT, key, nullptr, &size) != ERROR_SUCCESS || size <= 0) return CString();
    std::vector<WCHAR> text(static_cast<size_t>(size) / sizeof(WCHAR) + 1, 0);
    if (::RegQueryValue(HKEY_CLASSES_ROOT, key, text.data(), &size) != ERROR_SUCCESS) return CString();
    return CString(text.data());
}

void WriteClassesDefault(const CString& key, const CString& value)
{
    ::RegSetValue(HKEY_CLASSES_ROOT, key, REG_SZ, value, static_cast<DWORD>((value.GetLength() + 1) * sizeof(WCHAR)));
}

// The full path of the program's executable.
CString ExecutablePath()
{
    std::vector<WCHAR> path(4096, 0);
    const DWORD length = ::GetModuleFileName(nullptr, path.data(), static_cast<DWORD>(path.size()));
    return CString(path.data(), static_cast<int>(std::min<DWORD>(length, static_cast<DWORD>(path.size()))));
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
    return GetDashType(base, manager, kTemplateKind);
}

CDocTemplate* GetDashDocumentDocTemplate(CDocTemplate* base, CExpressDocManager* manager)
{
    return GetDashType(base, manager, kDocumentKind);
}

CString GetShellFileTypeName(LPCTSTR extension)
{
    const CString bare = extension ? extension : u"";
    const CString known = ReadClassesDefault(u"." + bare);
    return known.IsEmpty() ? bare + u"file" : known;
}

void RegisterShellOpenCommand(LPCTSTR extension, LPCTSTR description)
{
    const CString bare = extension ? extension : u"";
    if (bare.IsEmpty()) return;
    const CString name = GetShellFileTypeName(bare);
    WriteClassesDefault(u"." + bare, name);
    WriteClassesDefault(name, description ? description : u"");
    CString command;
    command.Format(u"%s\\shell\\%s\\command", name.GetString(), u"open");
    WriteClassesDefault(command, u"\"" + ExecutablePath() + u"\" \"%1\"");
    // The desktop hears of the type through its MIME type.
    const std::string mime = vesk::MimeTypeOfExtension(vesk::Utf16ToUtf8(std::u16string(u".") + bare.GetString()));
    CWinApp* app = AfxGetApp();
    const CString program = app && app->m_pszAppName ? CString(app->m_pszAppName) : CString(u"Vesk Pro");
    if (!mime.empty()) vesk::OfferThisProgramForMimeTypes({mime}, vesk::Utf16ToUtf8(program.GetString()));
}

void RegisterShellIcon(LPCTSTR extension)
{
    const CString bare = extension ? extension : u"";
    if (bare.IsEmpty()) return;
    CString key;
    key.Format(u"%s\\DefaultIcon", GetShellFileTypeName(bare).GetString());
    // Unquoted: the type-icon reader takes everything before the last comma
    // as the file.
    CString icon;
    icon.Format(u"%s,-%u", ExecutablePath().GetString(), CEditorMultiDocTemplate::kDashResource);
    WriteClassesDefault(key, icon);
}

void SetDashKeywordLoader(DashKeywordLoader loader) { g_dashKeywords = std::move(loader); }
