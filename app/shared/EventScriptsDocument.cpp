// The runners of one document type's events and those with a fixed script.
#include "app/shell/AppFolders.h"
#include "app/shared/EventScripts.h"
#include "app/shared/AppServices.h"
#include "app/shared/EventScriptsCall.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/shellfolders.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/win/menus/menus.h"
#include "platform/win/winuser.h"

#include <atomic>
#include <mutex>

using namespace eventscripts;

namespace {

// Guards both g_folderLookup and g_menuWrapper. Code that calls one of them copies it under the
// lock and calls the copy after releasing it, because the mutex is not recursive and a callback
// that came back into a setter here would deadlock.
std::mutex g_lookupLock;
DocumentEventFolderLookup g_folderLookup;

// Used while no lookup is installed. The folder is named after the template's docName string, so a
// type called "Text" gets <install path>/Tools/EventHandlers/Text. Fails only when the document
// has no template.
bool DefaultEventFolder(CDocument* document, CString& folder)
{
    CDocTemplate* docTemplate = document->GetDocTemplate();
    if (!docTemplate) return false;
    CString typeName;
    docTemplate->GetDocString(typeName, CDocTemplate::docName);
    folder = g_installPath + u"/Tools/EventHandlers/" + typeName;
    return true;
}

// An empty path is answered without asking the system, so callers can pass on the empty result of
// a failed path search. A directory bearing the script's name does not count.
bool IsFile(const CString& path)
{
    const DWORD a = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(path);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// The script of the document's type folder, whether or not it exists.
// Empty without a document or template.
CString TypeScriptPath(CDocument* document, LPCTSTR scriptName)
{
    if (!document) return CString();
    DocumentEventFolderLookup lookup;
    {
        std::lock_guard g(g_lookupLock);
        lookup = g_folderLookup;
    }
    CString folder;
    // An installed lookup replaces the default folder entirely: when it returns false,
    // DefaultEventFolder is not tried.
    if (!(lookup ? lookup(document, folder) : DefaultEventFolder(document, folder))) return CString();
    return folder + u"/" + scriptName;
}

// The type's own script when it exists, else the common one (which may not
// exist). Empty without a document or template.
CString DocumentScriptPath(CDocument* document, LPCTSTR scriptName)
{
    const CString own = TypeScriptPath(document, scriptName);
    // Empty means that no type folder could be determined. It is returned as it is, so such a
    // document does not fall through to the common script.
    if (own.IsEmpty()) return own;
    if (IsFile(own)) return own;
    return GetToolsFolder() + EventScript::FileFolder + scriptName;
}

// Does nothing without an object or an existing script. A null `flag` calls the handler with the
// object alone; otherwise the flag follows as the second argument.
void NotifyDocumentScript(CDocument* document, IDispatch* object, LPCTSTR scriptName, const VARIANT* flag)
{
    if (!object) return;
    const CString path = DocumentScriptPath(document, scriptName);
    if (!IsFile(path)) return;
    Arg target(object);
    if (flag)
        RunNotifyScriptArgs(path, &target.v, flag, nullptr);
    else
        RunNotifyScriptArg(path, &target.v);
}

std::atomic<bool> g_configureFilesBusy{false};
ScriptMenuWrapper g_menuWrapper;

IDispatch* WrapMenu(HMENU menu, LPCTSTR menuSet)
{
    ScriptMenuWrapper wrapper;
    {
        std::lock_guard g(g_lookupLock);
        wrapper = g_menuWrapper;
    }
    return wrapper.wrap ? wrapper.wrap(menu, u"", menuSet) : nullptr;
}

} // namespace

// Installing an empty lookup brings DefaultEventFolder back, since TypeScriptPath tests the copy
// before each use.
void SetDocumentEventFolderLookup(DocumentEventFolderLookup lookup)
{
    std::lock_guard g(g_lookupLock);
    g_folderLookup = std::move(lookup);
}

// Looks in the type's folder only; FindDocumentEventScript also accepts the common script. Empty
// when the file does not exist.
CString FindTypeEventScript(CDocument* document, LPCTSTR scriptName)
{
    const CString path = TypeScriptPath(document, scriptName);
    return IsFile(path) ? path : CString();
}

CString FindDocumentEventScript(CDocument* document, LPCTSTR scriptName)
{
    const CString path = DocumentScriptPath(document, scriptName);
    return IsFile(path) ? path : CString();
}

// The script runs even without an editor, and then sees an empty value as its first argument. A
// null `text` arrives as an empty string.
void RunConfigureEditorScript(CDocument* document, IDispatch* editor, LPCTSTR text)
{
    if (!document || !document->GetDocTemplate()) return;
    const CString path = DocumentScriptPath(document, u"onConfigureEditor.script");
    if (!IsFile(path)) return;
    Arg object;
    if (editor) {
        object.v.vt = VT_DISPATCH;
        object.v.pdispVal = editor;
        // The Arg destructor clears the variant and thereby releases one reference, so one is
        // added here to leave the caller's own untouched.
        editor->AddRef();
    }
    Arg shown(text ? text : u"");
    RunNotifyScriptArgs(path, &object.v, &shown.v, nullptr);
}

// `answer` is overwritten on each call that reaches the script: with its answer as text, or with
// nothing on failure. It stays as it was when there is no template or no script of the type.
bool RunSetCodepageScript(CDocument* document, LPCTSTR head, CString& answer)
{
    if (!document || !document->GetDocTemplate()) return false;
    // Only the type's own script decides a type's code page.
    const CString own = TypeScriptPath(document, u"onSetCodepage.script");
    if (!IsFile(own)) return false;
    Arg argument(head ? head : u"");
    VARIANT result;
    VariantInit(&result);
    const bool ran = RunEventScriptArgs(own, &result, &argument.v, nullptr, nullptr);
    // Converted in place, so a script may return a number or a string: 1252 becomes "1252". An
    // empty value converts to an empty string, which the return below counts as no answer.
    if (ran && VariantChangeType(&result, &result, 0, VT_BSTR) == S_OK) answer = CString(result.bstrVal);
    else answer.Empty();
    VariantClear(&result);
    return ran && !answer.IsEmpty();
}

void RunFileOpenedScript(IDispatch* editor, CDocument* document)
{
    NotifyDocumentScript(document, editor, EventScript::FileOpened, nullptr);
}

void RunCloseFileScript(IDispatch* editor, CDocument* document)
{
    NotifyDocumentScript(document, editor, EventScript::CloseFile, nullptr);
}

void RunSaveFileScript(BOOL flag, IDispatch* object, CDocument* document)
{
    // Any non-zero BOOL, 2 for example, reaches the script as true.
    Arg f(flag != FALSE);
    NotifyDocumentScript(document, object, EventScript::SaveFile, &f.v);
}

void RunFileSavedScript(BOOL flag, IDispatch* object, CDocument* document)
{
    Arg f(flag != FALSE);
    NotifyDocumentScript(document, object, EventScript::FileSaved, &f.v);
}

// False also stands for a missing object or script, so the caller cannot tell these from a handler
// that answered false.
bool RunReadOnlyChangedScript(CDocument* document, IDispatch* object)
{
    if (!object) return false;
    const CString path = DocumentScriptPath(document, EventScript::ReadOnlyStatusChanged);
    if (!IsFile(path)) return false;
    Arg target(object);
    return RunEventScriptBool(path, &target.v, nullptr, nullptr);
}

// The path is not checked: when the type has no script of its own, it names the common one, which
// may not exist. Callers must test for the file themselves.
CString GetPrintHeaderScript(CDocument* document)
{
    return DocumentScriptPath(document, EventScript::GetPrintHeader);
}

void SetScriptMenuWrapper(ScriptMenuWrapper wrapper)
{
    std::lock_guard g(g_lookupLock);
    g_menuWrapper = std::move(wrapper);
}

// Test and assignment share one lock, so a wrapper already set is never replaced by the default,
// while SetScriptMenuWrapper replaces whatever is there.
void SetDefaultScriptMenuWrapper(ScriptMenuWrapper wrapper)
{
    std::lock_guard g(g_lookupLock);
    if (!g_menuWrapper.wrap) g_menuWrapper = std::move(wrapper);
}

// Null when no wrapper is installed. Otherwise the caller owns the returned reference and must
// release it, as ResetContextMenu does.
IDispatch* WrapScriptMenu(HMENU menu, LPCTSTR label, LPCTSTR menuSet)
{
    ScriptMenuWrapper wrapper;
    {
        std::lock_guard g(g_lookupLock);
        wrapper = g_menuWrapper;
    }
    return wrapper.wrap ? wrapper.wrap(menu, label ? label : u"", menuSet) : nullptr;
}

// The count is taken before the script can add items, which makes it the right `firstPosition` for
// ResetContextMenu. Without a script the answer is true, so the menu is not held back.
bool RunContextMenuScript(HMENU menu, LPCTSTR menuName, const VARIANT* data, int* itemCount)
{
    if (itemCount) *itemCount = ::GetMenuItemCount(menu);
    const CString script = GetToolsFolder() + EventScript::ContextMenus + (menuName ? menuName : u"") + u".script";
    if (!IsFile(script)) return true;
    Arg menuObject;
    if (IDispatch* wrapped = WrapMenu(menu, u".main")) {
        // The argument takes over the wrapper's only reference.
        V_VT(&menuObject.v) = VT_DISPATCH;
        menuObject.v.pdispVal = wrapped;
    }
    Arg name(menuName);
    // Keeps the argument's place when there is no `data`; the menu name must stay the third
    // argument.
    Arg none;
    return RunEventScriptBool(script, &menuObject.v, data ? data : &none.v, &name.v);
}

void ResetContextMenu(HMENU menu, int firstPosition)
{
    if (!::IsMenu(menu)) return;
    if (IDispatch* wrapped = WrapMenu(menu, u".main")) {
        ScriptMenuWrapper wrapper;
        {
            std::lock_guard g(g_lookupLock);
            wrapper = g_menuWrapper;
        }
        // Runs while the script's items are still in the menu, before the loop below deletes
        // whatever remains from `firstPosition` on.
        if (wrapper.removeScriptItems) wrapper.removeScriptItems(wrapped);
        wrapped->Release();
    }
    // Deletes from the end so that the remaining positions stay valid: with 8 items and
    // `firstPosition` 5, positions 7, 6 and 5 go. A failed count of -1 starts the loop at -2 and
    // deletes nothing.
    for (int i = ::GetMenuItemCount(menu) - 1; i >= firstPosition && i >= 0; --i)
        ::DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
}

void RunWarningScript(LPCTSTR text)
{
    RunNotifyScriptString(GetToolsFolder() + EventScript::FileFolder + EventScript::Warning, text);
}

void RunConfigureFilesScript(LPCTSTR filePath, IDispatch* fileObject)
{
    const CString path = filePath ? filePath : u"";
    // The marker is looked for anywhere in the path, so files in a folder whose name contains it
    // are skipped too.
    if (!fileObject || path.Find(u"$OnConfigureFiles") >= 0) return;
    // A configuration script that opens files must not raise itself again.
    bool expected = false;
    // A call that finds the flag set, nested or from another thread, is dropped and not queued.
    if (!g_configureFilesBusy.compare_exchange_strong(expected, true)) return;
    CString folder;
    GetFolderPart(path, folder);
    const CString script = folder + u"/" + EventScript::ConfigureFiles;
    if (IsFile(script)) {
        Arg object(fileObject);
        RunNotifyScriptArg(script, &object.v);
    }
    // Has to be reached on every way out after the exchange above; an early return in between
    // would keep this event from running again in the process.
    g_configureFilesBusy = false;
}

bool RunApplicationNoticeScript(LPCTSTR noticeName, LPCTSTR text)
{
    Arg name; // an absent name is passed as an empty value
    if (noticeName && *noticeName) {
        V_VT(&name.v) = VT_BSTR;
        name.v.bstrVal = SysAllocString(noticeName);
    }
    Arg message(text);
    Arg none;
    return RunEventScriptBool(EventScript::ApplicationNotice, &name.v, &message.v, &none.v);
}

bool RunGrantUrlSecurityScript(LPCTSTR url)
{
    Arg address(url);
    return RunEventScriptBool(EventScript::GrantUrlSecurity, &address.v, nullptr, nullptr);
}

// `folder` is input as well as output. Without a script it is cut to its own folder part; when
// scripting has shut down or the call fails it keeps its incoming value, and the result then only
// says whether that was non-empty.
bool QueryDefaultDirectoryScript(LPCTSTR dialogKind, CString& folder, LPCTSTR text)
{
    const CString script = ResolveEventScriptPath(EventScript::DefaultDirectory);
    if (script.IsEmpty()) {
        CString part;
        GetFolderPart(folder, part);
        folder = part;
    } else if (!g_bScriptingShutDown) {
        Arg kind(dialogKind);
        Arg given(text);
        Arg answer;
        const VARIANT* args[2] = {&kind.v, &given.v};
        if (Invoke(script, u"OnEvent", args, 2, &answer.v)) {
            folder = StringFromVariant(answer.v, u"").c_str();
            // Expanded before the final test, so a named folder that expands to nothing counts as
            // no answer.
            if (!folder.IsEmpty() && folder[0] == u'@') folder = ExpandNamedPath(folder, 0);
        }
    }
    return !folder.IsEmpty();
}

void RunDefaultDirectoryScript(LPCTSTR path)
{
    const CString script = ResolveEventScriptPath(EventScript::DefaultDirectory);
    if (script.IsEmpty()) return;
    CString p = path ? path : u"";
    const int length = p.GetLength();
    // "C:/work/" is passed as "C:/work". A lone "/" is kept by the length test, since cutting it
    // would leave an empty path.
    if (length > 1 && (p[length - 1] == u'/' || p[length - 1] == u'\\') && !FindFileExtension(p))
        p = p.Left(length - 1);
    RunNotifyScriptString(script, p);
}

void ShowHelpTopic(LPCTSTR topic)
{
    CString path = g_docsPath + u"/Ide/Help Topics";
    AppendPathComponent(path, topic ? topic : u"");
    // Without the topic or the handler that shows it the request would go
    // nowhere: the user is told instead of left wondering.
    if (!IsFile(path) || ResolveEventScriptPath(EventScript::ProcessTargetList).IsEmpty()) {
        AppServices::MessageBox(u"Help pages are not available in this version.", MB_OK | MB_ICONINFORMATION);
        return;
    }
    Arg target(path.GetString());
    CallScriptFunctionChecked(EventScript::ProcessTargetList, nullptr, u"DisplayBrowser", &target.v, nullptr);
    if (HWND main = GetMainFrameWindow()) ::BringWindowToTop(main);
}

// Tests for the page only. ShowHelpTopic needs the ProcessTargetList script as well, so true here
// does not guarantee that the topic can be shown.
bool HasNewDialogHelpTopic()
{
    return IsFile(g_docsPath + u"/Ide/Help Topics/newDialog.html");
}
