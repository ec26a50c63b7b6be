/*
 * Builds the template of an editor file type and keeps its strings, handler folder, tab settings,
 * keywords, menus, icon and open documents. Each constructor starts with InitDefaults; the strings
 * then come from the string table or, with m_bOwnDocStrings set, from the template's own fields,
 * and GetDocString hides the difference from code that asks through DocStringOf. LoadTypeSettings
 * and SaveTypeSettings exchange the tab settings with the profile under the type's name. Editor
 * classes are found by name in a registry, so they have to be registered before a template that
 * needs them is built.
 */
#include "app/templates/CEditorMultiDocTemplate.h"

#include "app/shell/AppFolders.h"
#include "app/shared/EventScripts.h"
#include "app/documents/FileChecks.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/shared/PathRoutines.h"
#include "editor/dialogs/CTabStops.h"
#include "editor/lines/TabText.h"

#include "platform/base/registry.h"
#include "platform/base/stringtable.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/menus/menus.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CEditorMultiDocTemplate, CUserMultiDocTemplate)

namespace {

constexpr UINT ID_APP_EXIT_ = 57665;
constexpr UINT ID_EDIT_COPY_ = 57634;
constexpr UINT ID_EDIT_PASTE_ = 57637;

// Line feeds split each text in the order of DocStringIndex: window title, docName, fileNewName,
// filterName, filterExt, then the registry names. Entry 283 thus has "Java file" as fileNewName
// and ".java" as filterExt. The empty filterExt of entry 282 makes MatchDocType take paths without
// an extension as its own.
const vesk::StringTableEntry kDocStrings[] = {
    {277, u"X\nText\nText file\nText Files (*.txt)\n.txt\n\n\n\nText Files\n"},
    {283, u"\nJava\nJava file\nJava Source Files (*.java)\n.java\n\n\nJava Files\n"},
    {281, u"\nHTML\nHTML file\nHTML files (.html)\n.html\n\n\nHTML Files\n"},
    {284, u"X\nJavaScript\nJavaScript file\nJavaScript files (*.js)\n.js\n\nJavaScript File\nJavaScript\n"},
    {311, u"X\nVBScript\nVBScript file\nVBScript files (*.vbs)\n.vbs\n\nVBScript File\nVBScript\n"},
    {275, u"X\nOutput\nOutput file\nOutput files (*.output)\n.output\nOutput.File.4\nOutput File\nOutput\n"},
    {276, u"X\nScript\nScript file\nScript files (*.script)\n.script\nZVScript.File.4\nTarvex Script File\nScript\n"},
    {282, u"X\nNo Type\nNo Type file\nNo Type Files (*)\n\n\n\n\nNo Type Files\n"},
    {10, u"X\nLayout\nLayout file\nLayout files (*.layout)\n.layout\n\nTarvex Layout File\nLayout\n"},
};

std::mutex g_classLock;
std::vector<CRuntimeClass*>& RegisteredClasses()
{
    // Built on first use, so a class can be registered from another file's static initialiser.
    // Callers hold g_classLock.
    static std::vector<CRuntimeClass*> classes;
    return classes;
}

CString DocStringOf(const CDocTemplate& tpl, CDocTemplate::DocStringIndex index)
{
    // Starts empty because GetDocString may leave the string as it was; an unanswered index then
    // reads as empty.
    CString s;
    tpl.GetDocString(s, index);
    return s;
}

// A "%i" field as sscanf reads it: sign, then decimal, "0x" hex or "0" octal.
bool ParseIntField(const std::u16string& text, size_t& pos, int& out)
{
    // strtol works on bytes while pos counts UTF-16 units, so the consumed part is converted back
    // to measure it. With "4,0x10" and pos 2, four bytes are read, out becomes 16 and pos 6.
    const std::string narrow = vesk::Utf16ToUtf8(text.substr(pos));
    const char* begin = narrow.c_str();
    while (*begin == ' ' || *begin == '\t') ++begin;
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 0);
    if (end == begin) return false;
    out = static_cast<int>(value);
    pos += vesk::Utf8ToUtf16(std::string(narrow.c_str(), static_cast<size_t>(end - narrow.c_str()))).size();
    return true;
}

} // namespace

// --- Shared pieces ------------------------------------------------------------------

void RegisterEditorTemplateClass(CRuntimeClass* pClass)
{
    if (!pClass) return;
    std::lock_guard<std::mutex> lock(g_classLock);
    for (CRuntimeClass*& known : RegisteredClasses())
        if (::strcmp(known->m_lpszClassName, pClass->m_lpszClassName) == 0) {
            // Replacing in place keeps one entry per name. The constructors below look classes up
            // once, so templates already built do not see the replacement.
            known = pClass;
            return;
        }
    RegisteredClasses().push_back(pClass);
}

CRuntimeClass* EditorTemplateClass(const char* className)
{
    if (!className) return nullptr;
    {
        std::lock_guard<std::mutex> lock(g_classLock);
        for (CRuntimeClass* known : RegisteredClasses())
            if (::strcmp(known->m_lpszClassName, className) == 0) return known;
    }
    // Reached with the lock released. A class not entered in the list may still be known to the
    // framework by its name.
    return CRuntimeClass::FromName(className);
}

EditorDocumentServices& GetEditorDocumentServices()
{
    static EditorDocumentServices services;
    return services;
}

void SetEditorDocumentServices(EditorDocumentServices services) { GetEditorDocumentServices() = std::move(services); }

EditorTabSettings ReadDefaultTabSettings()
{
    // The Tab Options dialog keeps the one reader of "TabInfo".
    const TabStopSettings t = CTabStops::ReadDefaults();
    // Reading the defaults also refreshes this program-wide flag, which is not one of the ten
    // settings. InitDefaults calls this function, so it happens with each template built.
    g_bConvertEntireLine = t.convertEntireLine != 0;
    EditorTabSettings s;
    s[EditorTabSettings::tabWidth] = t.tabSize;
    s[EditorTabSettings::indentWidth] = t.indentSize;
    s[EditorTabSettings::useSpacesForTab] = t.tabsAsSpaces;
    s[EditorTabSettings::useSpacesForIndent] = t.indentSpaces;
    s[EditorTabSettings::autoIndentOption] = t.autoIndentOption;
    s[EditorTabSettings::indentOpenBrace] = t.indentOpenBrace;
    s[EditorTabSettings::indentCloseBrace] = t.indentCloseBrace;
    s[EditorTabSettings::indentComment] = t.indentComment;
    s[EditorTabSettings::indentCaseLabels] = t.indentCaseLabel;
    s[EditorTabSettings::indentStyle] = t.indentStyle;
    return s;
}

CString TypeHandlerFolder(LPCTSTR name)
{
    return g_installPath + u"/Tools/EventHandlers/" + (name ? name : u"");
}

CString UserCallbackFolder(const CString& handlerFolder)
{
    CString folder = g_dataPath + u"/FileHandlers/";
    // The component itself, in either separator, whatever its case.
    CString lower = handlerFolder;
    lower.MakeLower();
    lower.Replace(u'\\', u'/');
    const int at = lower.Find(u"/eventhandlers/");
    // The search text is 15 characters long, and the lower-cased copy keeps the positions of the
    // original, so the index fits both. For "/app/Tools/EventHandlers/Java" at is 10, and Mid(25)
    // appends "Java" with its case kept. Without the component the result is the plain
    // "/FileHandlers/" folder.
    if (at >= 0) folder += handlerFolder.Mid(at + 15);
    return folder;
}

CString CEditorMultiDocTemplate::GetUserCallbackFolder() const { return UserCallbackFolder(m_strHandlerFolder); }

void RegisterEditorDocStrings()
{
    static std::once_flag once;
    // Constructors of built-in types call this each time; call_once enters the table a single
    // time, also across threads.
    std::call_once(once, [] { vesk::RegisterStringTable(kDocStrings, std::size(kDocStrings)); });
}

// --- Construction -------------------------------------------------------------------

void CEditorMultiDocTemplate::InitDefaults()
{
    // The hash table can only be sized while the map is empty, so this comes before any word is
    // added.
    m_keywords.InitHashTable(499);
    m_tabSettings = ReadDefaultTabSettings();
}

CEditorMultiDocTemplate::CEditorMultiDocTemplate(LPCTSTR typeName, LPCTSTR createScript)
    : CUserMultiDocTemplate(kCustomResource, EditorTemplateClass("CSourceDoc"), EditorTemplateClass("CPadFrame"),
                            EditorTemplateClass("CGenericEdit"))
{
    InitDefaults();
    // With own strings and only the name set, GetDocString finds docName, filterName and filterExt
    // empty until the fields are filled.
    m_bOwnDocStrings = TRUE;
    m_strFileNewName = typeName ? typeName : u"";
    m_bShowInFileNew = TRUE;
    m_bCustomType = TRUE;
    m_bNoDefaultDocument = TRUE;
    m_strHandlerFolder = TypeHandlerFolder(m_strFileNewName);
    m_strCreateScript = createScript ? createScript : u"";
}

CEditorMultiDocTemplate::CEditorMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pViewClass,
                                                 LPCTSTR createScript)
    : CUserMultiDocTemplate(nIDResource, pDocClass, EditorTemplateClass("CPadFrame"), pViewClass)
{
    InitDefaults();
    // The table has to be registered before LoadString looks the id up, and the strings have to be
    // loaded before DocStringOf reads the folder name and extension.
    RegisterEditorDocStrings();
    m_strDocStrings.LoadString(nIDResource);
    m_bShowInFileNew = TRUE;
    SetAcceleratorsDirty(TRUE);
    // During construction the virtual GetDocString call reaches this class's version, not an
    // override in a subclass.
    m_strHandlerFolder = TypeHandlerFolder(DocStringOf(*this, fileNewName));
    m_strCreateScript = createScript ? createScript : u"";
    const CString ext = DocStringOf(*this, filterExt);
    if (!ext.IsEmpty()) RegisterFileExtension(ext);
}

CEditorMultiDocTemplate::CEditorMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                                 CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass,
                                                 LPCTSTR docName, LPCTSTR fileNewName, LPCTSTR filterName,
                                                 LPCTSTR filterExt, BOOL showInFileNew, LPCTSTR folderName)
    : CUserMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    InitDefaults();
    m_bOwnDocStrings = TRUE;
    m_strDocName = docName ? docName : u"";
    // Tries the given name, then the framework's text for an untitled document, then a literal
    // when that text cannot be loaded or is empty.
    if (m_strDocName.IsEmpty() && (!m_strDocName.LoadString(AFX_IDS_UNTITLED) || m_strDocName.IsEmpty()))
        m_strDocName = u"Untitled";
    m_strFileNewName = fileNewName ? fileNewName : u"";
    m_strFilterName = filterName ? filterName : u"";
    m_strFilterExt = filterExt ? filterExt : u"";
    m_bShowInFileNew = showInFileNew;
    const CString folder = folderName && *folderName ? CString(folderName) : m_strFileNewName;
    m_strHandlerFolder = TypeHandlerFolder(folder);
    // The create script is derived from the handler folder instead of being passed in, so the
    // folder has to be set first.
    m_strCreateScript = m_strHandlerFolder + u"/onCreate.script";
    SetAcceleratorsDirty(TRUE);
    if (!m_strFilterExt.IsEmpty()) RegisterFileExtension(m_strFilterExt);
}

CEditorMultiDocTemplate::CEditorMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass,
                                                 CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass,
                                                 BOOL showInFileNew)
    : CUserMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    InitDefaults();
    // The own strings stay empty, so no extension is registered. No handler folder is set either,
    // and GetUserCallbackFolder then gives the plain "/FileHandlers/" folder.
    m_bOwnDocStrings = TRUE;
    m_bShowInFileNew = showInFileNew;
    m_quoteColoring[0] = m_quoteColoring[1] = m_quoteColoring[2] = 0;
    SetAcceleratorsDirty(TRUE);
}

// The keyword map goes to releaseKeywords while it is still alive, as members are destroyed only
// after this body. The icon and the menu were loaded for this template alone, so it has to free
// them.
CEditorMultiDocTemplate::~CEditorMultiDocTemplate()
{
    // The colour scheme keeps the keyword maps it filled pointing at live elements.
    if (const EditorDocumentServices& editor = GetEditorDocumentServices(); editor.releaseKeywords)
        editor.releaseKeywords(m_keywords);
    if (m_hTypeIcon) ::DestroyIcon(m_hTypeIcon);
    if (m_hContextMenu) ::DestroyMenu(m_hContextMenu);
}

HMENU CEditorMultiDocTemplate::LoadTypeContextMenu()
{
    // The menu scripts run once, right after the load, so what they do to the popup lasts for
    // later calls; a failed load is tried again next time. The popup belongs to m_hContextMenu, so
    // a caller must not destroy it.
    if (!m_hContextMenu) {
        m_hContextMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nContextMenuResource));
        if (m_hContextMenu) RunMenuLoadScripts(::GetSubMenu(m_hContextMenu, 0), EventScript::LoadContextMenu);
    }
    return m_hContextMenu ? ::GetSubMenu(m_hContextMenu, 0) : nullptr;
}

// --- Documents ----------------------------------------------------------------------

void CEditorMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    CUserMultiDocTemplate::AddDocument(pDoc);
    RegisterOpenDocument(pDoc);
}

void CEditorMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    // The reverse order of AddDocument, so the registry holds the document only while the template
    // lists it.
    UnregisterOpenDocument(pDoc);
    CUserMultiDocTemplate::RemoveDocument(pDoc);
}

CDocTemplate::Confidence CEditorMultiDocTemplate::MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch)
{
    rpDocMatch = nullptr;
    if (!lpszPathName) return yesAttemptForeign;
    if (*lpszPathName && *lpszPathName != u'.') {
        for (POSITION pos = GetFirstDocPosition(); pos;) {
            CDocument* doc = GetNextDoc(pos);
            if (AfxComparePath(doc->GetPathName(), lpszPathName)) {
                rpDocMatch = doc;
                return yesAlreadyOpen;
            }
        }
    }
    const CString typeExt = DocStringOf(*this, filterExt);
    const LPCTSTR found = FindFileExtension(lpszPathName);
    const CString pathExt = found ? found : u"";
    // A type without an extension claims "README" but neither "" nor "a.txt"; a ".txt" type claims
    // "A.TXT", since case is ignored. A path that is not claimed still gets yesAttemptForeign,
    // which leaves the type available as a fallback.
    if (typeExt.IsEmpty()) return pathExt.IsEmpty() && *lpszPathName ? yesAttemptNative : yesAttemptForeign;
    return !pathExt.IsEmpty() && typeExt.CompareNoCase(pathExt) == 0 ? yesAttemptNative : yesAttemptForeign;
}

// --- Document strings and predicates -----------------------------------------------

BOOL CEditorMultiDocTemplate::GetDocString(CString& rString, enum DocStringIndex index) const
{
    if (!m_bOwnDocStrings) return CUserMultiDocTemplate::GetDocString(rString, index);
    switch (index) {
    case docName: rString = m_strDocName; break;
    case fileNewName:
        if (m_bShowInFileNew) rString = m_strFileNewName;
        break;
    case filterName: rString = m_strFilterName; break;
    case filterExt: rString = m_strFilterExt; break;
    default: break;
    }
    return !rString.IsEmpty();
}

BOOL CEditorMultiDocTemplate::IsJavaType() const
{
    // Case counts here, unlike in MatchDocType: a type with ".JAVA" is not a Java type.
    return DocStringOf(*this, filterExt) == CString(u".java");
}

BOOL CEditorMultiDocTemplate::IsKeyword(LPCTSTR word) const
{
    void* value = nullptr;
    // The result of Lookup decides, not the value, so a word stored with a null pointer still
    // counts.
    return word && m_keywords.Lookup(word, value);
}

// --- Copies -------------------------------------------------------------------------

CEditorMultiDocTemplate* CEditorMultiDocTemplate::CloneType()
{
    // Starts as a nameless custom type and takes the fields over one by one. Delimiters, keywords,
    // smart keys and colour expressions are not among them, and a field added to the class needs
    // its own line here to reach a clone.
    auto* clone = new CEditorMultiDocTemplate(u"", u"");
    clone->m_strDocName = m_strDocName;
    clone->m_strFileNewName = m_strFileNewName;
    clone->m_strFilterName = m_strFilterName;
    clone->m_strFilterExt = m_strFilterExt;
    clone->m_bTabSettingsChanged = m_bTabSettingsChanged;
    clone->m_bNoDefaultDocument = m_bNoDefaultDocument;
    clone->m_bOwnDocStrings = m_bOwnDocStrings;
    clone->m_bShowInFileNew = m_bShowInFileNew;
    clone->m_bLispStyleSmartIndent = m_bLispStyleSmartIndent;
    clone->m_chStringEscape = m_chStringEscape;
    for (int i = 0; i < 3; ++i) clone->m_quoteColoring[i] = m_quoteColoring[i];
    clone->m_nXmlRules = m_nXmlRules;
    clone->m_strVelocityTagRules = m_strVelocityTagRules;
    clone->m_nBackgroundColorFlag = m_nBackgroundColorFlag;
    clone->m_bSpellcheckAll = m_bSpellcheckAll;
    clone->m_bSpecialKeywordProgramAnchored = m_bSpecialKeywordProgramAnchored;
    clone->m_bSpecialKeywordProgramAnchored2 = m_bSpecialKeywordProgramAnchored2;
    clone->m_bLockOpenFiles = m_bLockOpenFiles;
    clone->m_bMultilineCommentOption = m_bMultilineCommentOption;
    clone->m_tabSettings = m_tabSettings;
    clone->m_nIDResource = m_nIDResource;
    clone->m_pDocClass = m_pDocClass;
    clone->m_pFrameClass = m_pFrameClass;
    clone->m_pViewClass = m_pViewClass;
    clone->m_strDocStrings = m_strDocStrings;
    return clone;
}

void CEditorMultiDocTemplate::CopySettingsTo(CEditorMultiDocTemplate* target)
{
    // Copying to itself is refused, as the keyword loop would write to the map it is walking.
    // Otherwise the target keeps its own name, filter and handler folder.
    if (!target || target == this) return;
    target->m_bTabSettingsChanged = m_bTabSettingsChanged;
    target->m_bNoDefaultDocument = m_bNoDefaultDocument;
    target->m_bOwnDocStrings = m_bOwnDocStrings;
    target->m_bShowInFileNew = m_bShowInFileNew;
    target->m_bLispStyleSmartIndent = m_bLispStyleSmartIndent;
    target->m_chStringEscape = m_chStringEscape;
    for (int i = 0; i < 3; ++i) target->m_quoteColoring[i] = m_quoteColoring[i];
    target->m_strBlockCommentStart = m_strBlockCommentStart;
    target->m_strBlockCommentEnd = m_strBlockCommentEnd;
    target->m_strLineComment = m_strLineComment;
    target->m_strStartDelimiters = m_strStartDelimiters;
    target->m_strEndDelimiters = m_strEndDelimiters;
    target->m_nXmlRules = m_nXmlRules;
    target->m_strVelocityTagRules = m_strVelocityTagRules;
    target->m_nBackgroundColorFlag = m_nBackgroundColorFlag;
    target->m_bSpellcheckAll = m_bSpellcheckAll;
    target->m_bSpecialKeywordProgramAnchored = m_bSpecialKeywordProgramAnchored;
    target->m_bSpecialKeywordProgramAnchored2 = m_bSpecialKeywordProgramAnchored2;
    target->m_bLockOpenFiles = m_bLockOpenFiles;
    target->m_bMultilineCommentOption = m_bMultilineCommentOption;
    target->m_tabSettings = m_tabSettings;
    target->m_nIDResource = m_nIDResource;
    target->m_pDocClass = m_pDocClass;
    target->m_pFrameClass = m_pFrameClass;
    target->m_pViewClass = m_pViewClass;
    target->m_strKeywordSet = m_strKeywordSet;
    // Adds to the target's map: its other words stay, and a word in both takes this map's value.
    // The pointers are copied, not what they point to.
    for (POSITION pos = m_keywords.GetStartPosition(); pos;) {
        CString word;
        void* value = nullptr;
        m_keywords.GetNextAssoc(pos, word, value);
        target->m_keywords.SetAt(word, value);
    }
    m_smartKeys.CopyBindingsTo(target->m_smartKeys);
}

// --- Menus and icon -----------------------------------------------------------------

void CEditorMultiDocTemplate::BuildDefaultMenu()
{
    HMENU bar = ::CreateMenu();
    HMENU file = ::CreatePopupMenu();
    ::AppendMenu(file, MF_STRING, ID_APP_EXIT_, u"E&xit");
    HMENU edit = ::CreatePopupMenu();
    ::AppendMenu(edit, MF_STRING, ID_EDIT_COPY_, u"&Copy");
    ::AppendMenu(edit, MF_STRING, ID_EDIT_PASTE_, u"&Paste");
    ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    // DestroyMenu also destroys the popups attached to a bar, so only the bar's handle is kept.
    // The old bar is freed before its handle is overwritten.
    if (m_hMenuShared && m_hMenuShared != bar) ::DestroyMenu(m_hMenuShared);
    m_hMenuShared = bar;
}

HICON CEditorMultiDocTemplate::GetTypeIcon()
{
    // Only a loaded icon is kept; after a null result the registry is read again on the next call.
    if (m_hTypeIcon) return m_hTypeIcon;
    const CString ext = DocStringOf(*this, filterExt);
    if (ext.IsEmpty()) return nullptr;
    WCHAR className[261] = {};
    LONG size = sizeof(className);
    // The default value under the extension names a class, and that class's DefaultIcon key holds
    // "file,index". If ".abc" names "abcfile", the second read is of "abcfile\DefaultIcon".
    if (::RegQueryValue(HKEY_CLASSES_ROOT, ext, className, &size) != ERROR_SUCCESS || !className[0]) return nullptr;
    WCHAR iconText[1024] = {};
    // The first read overwrote size with the length it returned, so the full buffer size has to be
    // set again.
    size = sizeof(iconText);
    const CString iconKey = CString(className) + u"\\DefaultIcon";
    if (::RegQueryValue(HKEY_CLASSES_ROOT, iconKey, iconText, &size) != ERROR_SUCCESS) return nullptr;
    const std::u16string text(iconText);
    // The last comma is the separator, because the file path may contain commas itself.
    const size_t comma = text.rfind(u',');
    // Without ", index" the value names no icon of a file.
    if (comma == std::u16string::npos) return nullptr;
    const std::u16string file = text.substr(0, comma);
    size_t pos = comma + 1;
    int index = 0;
    if (!ParseIntField(text, pos, index)) return nullptr;
    // The layer's image files hold one picture each: only the first one exists.
    if (index != 0 || file.empty()) return nullptr;
    m_hTypeIcon = static_cast<HICON>(::LoadImage(nullptr, file.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    return m_hTypeIcon;
}

// --- Settings -----------------------------------------------------------------------

CString CEditorMultiDocTemplate::GetSettingsSection() const { return DocStringOf(*this, fileNewName); }

void CEditorMultiDocTemplate::LoadTypeSettings()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    const std::u16string value(static_cast<LPCTSTR>(app->GetProfileString(GetSettingsSection(), u"TabInfo", u"")));
    if (value.empty()) return;
    size_t commas = 0;
    for (char16_t c : value)
        if (c == u',') ++commas;
    // Nine numbers come from before the indent style existed.
    int fields = 0;
    // Eight commas mean nine numbers, so the loop ends before index 9, indentStyle, which keeps
    // its earlier value. "4,4,0" has two commas and is ignored as a whole.
    if (commas == 8) fields = 9;
    else if (commas == 9) fields = 10;
    else return;
    size_t pos = 0;
    for (int i = 0; i < fields; ++i) {
        int n = 0;
        if (!ParseIntField(value, pos, n)) return;
        // Values are stored as they are read, so a bad field leaves the earlier ones changed. The
        // comma must follow its number directly: "4 ,4" in an entry ends the reading there.
        m_tabSettings[i] = n;
        if (i + 1 < fields) {
            if (pos >= value.size() || value[pos] != u',') return;
            ++pos;
        }
    }
}

void CEditorMultiDocTemplate::SaveTypeSettings()
{
    if (m_bTabSettingsChanged) {
        if (CWinApp* app = AfxGetApp()) {
            std::u16string text;
            // Writing all ten values gives the nine commas LoadTypeSettings needs to read them
            // back in full.
            for (int i = 0; i < EditorTabSettings::count; ++i) {
                if (i) text += u',';
                text += vesk::Utf8ToUtf16(std::to_string(m_tabSettings[i]));
            }
            app->WriteProfileString(GetSettingsSection(), u"TabInfo", text.c_str());
        }
    }
    CUserMultiDocTemplate::SaveTypeSettings();
}

// --- Smart keys and colour expressions ------------------------------------------------

CSyntaxColorItem* CEditorMultiDocTemplate::AddSyntaxColorExpression(LPCTSTR name, LPCTSTR expression, int kind,
                                                                    COLORREF color, LPCTSTR secondName,
                                                                    COLORREF secondColor)
{
    // The patterns go with this template, while their elements stay in the shared scheme. Neither
    // CloneType nor CopySettingsTo hands the patterns on.
    return m_colorExpressions.AddSyntaxColorExpression(name, expression, kind, color, secondName, secondColor);
}

void CEditorMultiDocTemplate::AddSmartKey(LPCTSTR key, LPCTSTR scriptPath, LPCTSTR extra, bool active, int delayMs)
{
    // The key enters this template's own table; another type gets it only when CopySettingsTo
    // copies the bindings.
    m_smartKeys.AddSmartKey(key, scriptPath, extra, active, delayMs);
}

BOOL CEditorMultiDocTemplate::HasSmartKey(LPCTSTR key) const { return m_smartKeys.HasSmartKey(key); }

BOOL CEditorMultiDocTemplate::RunSmartKey(TCHAR character, int caretLine, int caretChar, LPCTSTR key,
                                          const CString& lineText, IDispatch* editor, bool noDelay)
{
    return m_smartKeys.RunSmartKey(character, caretLine, caretChar, key, lineText, editor, noDelay);
}

BOOL CEditorMultiDocTemplate::RunSmartKeyNow(TCHAR character, LPCTSTR key, const CString& lineText, IDispatch* editor)
{
    return m_smartKeys.RunSmartKeyNow(character, key, lineText, editor);
}

void CEditorMultiDocTemplate::MarkSmartKeyScriptChanged(LPCTSTR scriptPath)
{
    m_smartKeys.MarkSmartKeyScriptChanged(scriptPath);
}
