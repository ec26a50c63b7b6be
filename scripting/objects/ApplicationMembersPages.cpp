// The Application's members for help, pages, generators, debuggers, the
// environment and stop entries, and the help engine object's members.
#include "scripting/objects/ApplicationMemberTable.h"

#include "app/documents/FileIdentity.h"
#include "app/shared/BrowserControl.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/Md5.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/CStopCommand.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/shellfolders.h"
#include "platform/base/wstring.h"
#include "platform/com/objbase.h"
#include "scripting/objects/HostPromptRequests.h"
#include "scripting/CXScript.h"
#include "scripting/CXStopCommand.h"
#include "mainframe/MainFrameMessages.h"
#include "java/jdwp/CXJDKDebugger.h"
#include "scriptobjects/ui/CInfoPanel.h"
#include "scriptobjects/ui/CXInfoPanel.h"
#include "scriptobjects/ui/CXOutput.h"
#include "templates/compiler/CContentTemplate.h"
#include "templates/runtime/CXCALContext.h"
#include "app/shared/OutputLines.h"
#include "app/shell/GlobalObjects.h"
#include "browser/HelpIndexLoader.h"
#include "browser/help/CInfoTab.h"
#include "platform/base/utf.h"
#include "platform/win/winuser.h"

#include <cstdio>
#include <cstdlib>
#include <vector>
#include <mutex>

namespace {

using enum HostKind;
using enum HostThread;

std::u16string ValueText(const HostCall& call, UINT i)
{
    if (call.Missing(i)) return {};
    VARIANT text;
    VariantInit(&text);
    std::u16string result;
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&call.Any(i)), 0, VT_BSTR)) && text.bstrVal)
        result.assign(text.bstrVal, SysStringLen(text.bstrVal));
    VariantClear(&text);
    return result;
}

void Nothing(HostCall&) {}
void False(HostCall& call) { call.Return(false); }

// Help goes through the information tab's collection once it is loaded:
// before that showing help answers false (the trace line is still written).
int ShowHelpInInfoTab(HostCall& call, const char16_t* member)
{
    const std::u16string keyword = call.Str(0), target = ValueText(call, 1), extra = ValueText(call, 2);
    if (g_bTraceScripts)
        WriteOutput(CString(u"Trace: ") + member + u"(" + keyword.c_str() + u"," + target.c_str() + u"," +
                    extra.c_str() + u")\r\n");
    return g_loadedInfoTab ? CInfoTab::ShowKeywordFromAnyThread(keyword) : 0;
}

void ShowHelp(HostCall& call) { call.Return(ShowHelpInInfoTab(call, u"Application::showHelp") != 0); }
void ShowKeyword(HostCall& call) { ShowHelpInInfoTab(call, u"HelpEngine::showKeyword"); }
void KernoInstalled(HostCall& call) { call.Return(g_bKernoEnabled != 0); }
void KernoLoaded(HostCall& call) { call.Return(g_loadedInfoTab != nullptr); }

// The targets of a keyword as a list of associations (label, location);
// nothing before the collection is loaded.
void KernoItemList(HostCall& call)
{
    if (CXList* list = g_loadedInfoTab ? CInfoTab::LookupKeywordFromAnyThread(call.Str(0)) : nullptr)
        call.ReturnObject(list->GetIDispatch(FALSE));
}

std::mutex g_environmentLock; // getenv and setenv are not safe side by side

void GetEnvironment(HostCall& call)
{
    const std::string name = vesk::Utf16ToUtf8(call.Str(0));
    std::lock_guard guard(g_environmentLock);
    if (name.empty() || name.find('=') != std::string::npos) return;
    if (const char* value = ::getenv(name.c_str())) call.Return(vesk::Utf8ToUtf16(value));
}

void SetEnvironment(HostCall& call)
{
    const std::string name = vesk::Utf16ToUtf8(call.Str(0)), value = vesk::Utf16ToUtf8(call.Str(1));
    std::lock_guard guard(g_environmentLock);
    if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos) return;
    const char* old = ::getenv(name.c_str());
    const std::u16string before = old ? vesk::Utf8ToUtf16(old) : std::u16string();
    if (::setenv(name.c_str(), value.c_str(), 1) == 0) call.Return(std::u16string_view(before));
}

// A short fingerprint of a text: MD5 over its UTF-16 bytes, folded to 64 bits.
void Hash(HostCall& call)
{
    const std::u16string text = call.Str(0);
    std::vector<BYTE> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    MD5_CTX context;
    MD5Init(&context);
    MD5Update(static_cast<UINT>(bytes.size()), &context, bytes.data());
    MD5Final(&context);
    uint32_t d[4];
    for (int i = 0; i < 4; ++i)
        d[i] = context.digest[4 * i] | (context.digest[4 * i + 1] << 8) | (context.digest[4 * i + 2] << 16) |
               (static_cast<uint32_t>(context.digest[4 * i + 3]) << 24);
    char out[17];
    std::snprintf(out, sizeof out, "%08X%08X", d[1] ^ d[0], d[3] ^ d[2]);
    call.Return(std::u16string(out, out + 16));
}

// A stop entry of the script's own, keyed by the file the script names.
// Flags for a key already listed: 0 the new entry goes without a key, 1 the
// listed entry leaves the list first, 2 both keep the key.
void NewStopCommand(HostCall& call)
{
    const std::u16string name = call.Str(0), path = call.Path(1);
    const long flags = call.Missing(2) ? 0 : VariantToInt(call.Any(2), 0);
    CString key;
    if (!path.empty()) GetFileIdentity(path.c_str(), key);
    if (!path.empty() && !key.IsEmpty() && IsStopCommandRegistered(key)) {
        if (flags == 1) {
            if (CStopCommand* listed = FindStopCommand(key))
                SendToMainFrame(UM_REGISTER_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(listed));
        } else if (!(flags & 2)) {
            key.Empty();
        }
    }
    call.ReturnObject((new CXStopCommand(name.c_str(), key))->GetIDispatch(FALSE));
}

// A special folder of the user by its name (any case); empty for names
// with no folder on disk here (the recycle bin, the drives) and unknown ones.
void GetFolder(HostCall& call)
{
    std::u16string name = call.Str(0);
    for (auto& c : name)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    static const struct {
        const char16_t* name;
        int csidl;
    } kFolders[] = {
        {u"", CSIDL_APPDATA},           {u"APPDATA", CSIDL_APPDATA},   {u"BITBUCKET", -1},
        {u"PERSONAL", CSIDL_PERSONAL},  {u"DESKTOP", CSIDL_DESKTOP},   {u"DESKTOPDIRECTORY", CSIDL_DESKTOPDIRECTORY},
        {u"WINDOWS", CSIDL_WINDOWS},    {u"SYSTEM", CSIDL_SYSTEM},     {u"TEMPLATES", CSIDL_TEMPLATES},
        {u"RECENT", CSIDL_RECENT},      {u"PROGRAM_FILES", CSIDL_PROGRAM_FILES}, {u"DRIVES", -1},
        {u"FAVORITES", CSIDL_FAVORITES},
    };
    for (const auto& folder : kFolders) {
        if (name != folder.name) continue;
        char16_t path[MAX_PATH] = {};
        if (folder.csidl >= 0 && ::SHGetSpecialFolderPath(nullptr, path, folder.csidl, FALSE))
            return call.Return(std::u16string_view(path));
        break;
    }
    call.Return(std::u16string_view());
}

// The information panel of a name as a script object: made when missing
// (unless `create` is false), empty when the main window has none to give.
void InfoPanelObject(HostCall& call, bool create)
{
    const std::u16string name = call.Str(0);
    const LRESULT answer = SendToMainFrame(create ? UM_NEW_INFO_PANEL : UM_GET_INFO_PANEL,
                                           reinterpret_cast<WPARAM>(name.c_str()), 0);
    // The main window answers -1 for a panel whose window it could not make.
    if (answer == 0 || answer == -1) return;
    auto* object = new CXInfoPanel(reinterpret_cast<CInfoPanel*>(answer));
    call.ReturnObject(object->GetIDispatch(FALSE));
}

void NewInfoPanel(HostCall& call) { InfoPanelObject(call, true); }
void GetInfoPanel(HostCall& call) { InfoPanelObject(call, call.Missing(1) || call.Bool(1)); }

void IEInstalled(HostCall& call) { call.Return(BrowserControlInstalled()); }

// Without the browser control there is nothing to open the page in, and the
// main window is not asked.
void OpenUrl(HostCall& call)
{
    if (!BrowserControlInstalled()) return call.Return(false);
    const PageAddress page = SplitPageAddress(call.Str(0));
    call.Return(SendToMainFrame(UM_OPEN_URL, reinterpret_cast<WPARAM>(page.target.c_str()),
                                reinterpret_cast<LPARAM>(page.document.c_str())) != 0);
}

// The script's texts for the logon dialog; after OK an Association of the
// user name and the password, after Cancel nothing.
void ShowLogonDialog(HostCall& call)
{
    LogonRequest request;
    request.caption = call.Str(0).c_str();
    request.userLabel = call.Str(1).c_str();
    request.passwordLabel = call.Str(2).c_str();
    if (auto* names = dynamic_cast<CXList*>(VariantToObject(call.Any(3), RUNTIME_CLASS(CXList)))) {
        for (POSITION at = names->GetHeadPosition(); at;)
            if (const VARIANT* item = names->GetNext(at)) request.names.emplace_back(StringFromVariant(*item, u"").c_str());
    } else if (!call.Missing(3)) {
        request.user = StringFromVariant(call.Any(3), u"").c_str();
    }
    if (!call.Missing(4)) request.password = StringFromVariant(call.Any(4), u"").c_str();
    CXScript* script = call.Script();
    const WPARAM stopFlag = script ? reinterpret_cast<WPARAM>(&script->Aborted) : 0;
    if (!SendToMainFrame(UM_LOGON_DIALOG, stopFlag, reinterpret_cast<LPARAM>(&request))) return;
    auto* answer = new CXAssociation;
    answer->SetStrings(request.user, request.password);
    call.ReturnObject(answer->GetIDispatch(FALSE)); // the creator's reference passes to the result
}

// The last visible or minimised top-level window of the class (any letter
// case), in window order, other instances' published windows included: it
// comes to the front with the focus, restored when it was minimised.
void ActivateApplication(HostCall& call)
{
    struct Search {
        CString cls;
        HWND found = nullptr;
    } search{CString(call.Str(0).c_str())};
    ::EnumWindows(
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (!::IsWindowVisible(hwnd) && !::IsIconic(hwnd)) return TRUE;
            WCHAR name[257] = {};
            ::GetClassName(hwnd, name, 257);
            if (s->cls.CompareNoCase(name) == 0) s->found = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
        call.Return(false);
        return;
    }
    // Taking the foreground from another thread's window needs its input.
    const DWORD self = ::GetCurrentThreadId();
    const HWND front = ::GetForegroundWindow();
    const DWORD frontThread = front ? ::GetWindowThreadProcessId(front, nullptr) : 0;
    const bool attached = frontThread && frontThread != self && ::AttachThreadInput(self, frontThread, TRUE);
    ::SetForegroundWindow(search.found);
    // A maximised window stays maximised: only a minimised one is restored.
    if (::IsIconic(search.found)) ::ShowWindow(search.found, SW_RESTORE);
    ::SetFocus(search.found);
    if (attached) ::AttachThreadInput(self, frontThread, FALSE);
    call.Return(true);
}

// Another window kit's form joins the program: the main window becomes the
// parent of the window the handle names. A handle that names no window (or
// the main window itself) changes nothing.
void AttachToDotNetForm(HostCall& call)
{
    const HWND form = reinterpret_cast<HWND>(static_cast<INT_PTR>(call.Int(0)));
    if (!form || !::IsWindow(form)) return;
    const auto attach = [form] {
        const HWND main = GetMainFrameWindow();
        if (main && main != form && ::IsWindow(form)) ::SetParent(form, main);
    };
    // A window is re-parented by the thread it belongs to.
    if (::GetWindowThreadProcessId(form, nullptr) == ::GetCurrentThreadId()) attach();
    else RunOnMainThread(attach);
}

void MinusOne(HostCall& call) { call.Return(-1L); }
void EmptyText(HostCall& call) { call.Return(std::u16string_view()); }

// A debugger other than jdb, driven the same way; the script recognises its
// prompt (debugPrompt). The tool must be a file that exists.
void NewCLDebugger(HostCall& call)
{
    const CString toolPath(call.Str(0).c_str());
    const CString cleanupPath = CXJDKDebugger::CheckedCleanupPath(call.Any(2), u"newCLDebugger");
    if (::GetFileAttributes(toolPath) == INVALID_FILE_ATTRIBUTES)
        call.Fail(u"Invalid toolpath of \"" + std::u16string(toolPath.View()) + u"\" in call to newCLDebugger");
    auto* debugger = new CXJDKDebugger(toolPath, CString(call.Str(1).c_str()), cleanupPath,
                                       VariantToInt(call.Any(3), 0), CXJDKDebugger::OutputEditorOf(call.Any(4)), true);
    call.ReturnObject(debugger->GetIDispatch(FALSE));
}

// A page shown as its type asks: a file of a type edited through a page
// opens in that page. A generator that would make the page first is not
// run here.
void ShowGeneratedPage(HostCall& call)
{
    if (!call.Missing(1) && !ValueText(call, 1).empty())
        return call.Fail(u"showGeneratedPage with a generator is not available in this version");
    std::u16string page = ValueText(call, 0);
    if (page.empty()) return call.Fail(u"showGeneratedPage needs the page to show");
    WCHAR full[1024] = {};
    if (GetFullPathName(page.c_str(), 1024, full, nullptr) > 0) page = full;
    if (GetFileAttributes(page.c_str()) == INVALID_FILE_ATTRIBUTES)
        return call.Fail(u"The page " + page + u" does not exist");
    SendToMainFrame(UM_OPEN_DOCUMENT_ALT, 1, reinterpret_cast<LPARAM>(page.c_str()));
}

void NotBuilt(HostCall& call) { call.Fail(call.CallName() + u" is not available in this version"); }

// A template context: its folder (relative templates are found there) and
// the tab its messages go to (an Output object's editor, else "Build").
void NewTemplateContext(HostCall& call)
{
    const std::u16string path = ValueText(call, 0);
    auto* output = call.Missing(1) ? nullptr
                                   : static_cast<CXOutput*>(VariantToObject(call.Any(1), RUNTIME_CLASS(CXOutput)));
    auto* context = new CXCALContext(path, output ? output->OutputEditor() : nullptr);
    call.ReturnObject(context->GetIDispatch(FALSE));
}

// With a context the text runs there; without one the generated script is
// the answer (empty when the text does not compile: the error is reported).
void ParseGenerator(HostCall& call)
{
    const std::u16string text = call.Str(0);
    if (!call.Missing(1)) {
        if (auto* context = static_cast<CXCALContext*>(VariantToObject(call.Any(1), RUNTIME_CLASS(CXCALContext)))) {
            VARIANT result = context->Parse(text.c_str());
            call.ReturnVariant(result);
            VariantClear(&result);
            return;
        }
    }
    CContentTemplate compiler(nullptr, nullptr, 0);
    try {
        call.Return(std::u16string_view(compiler.CompileRunFunction(text)));
    } catch (const TemplateCompileError&) {
        call.Return(std::u16string_view());
    }
}

// Fills the output editor from the template editor's text as the run goes;
// the answer is an empty text, or empty when either is no editor.
void PreviewGenerator(HostCall& call)
{
    if (CXCALContext::StartPreview(V_VT(&call.Any(0)) == VT_DISPATCH ? V_DISPATCH(&call.Any(0)) : nullptr,
                                   V_VT(&call.Any(1)) == VT_DISPATCH ? V_DISPATCH(&call.Any(1)) : nullptr))
        call.Return(std::u16string_view());
}

constexpr HostParam S = PStr, I = PInt, A = PAny;
constexpr HostParam V = Opt(kNone);
constexpr HostTarget Generators = ServiceTarget(u"Generators");
constexpr HostTarget Debugger = ServiceTarget(u"JdkDebugger");
constexpr HostTarget InfoPanel = MessageTarget(UM_NEW_INFO_PANEL);

const HostMemberRow kRows[] = {
    // Help.
    {u"showHelp", Method, {S, V, V}, VT_BOOL, false, Caller, kNoTarget, false, ShowHelp},
    {u"isKernoInstalled", Method, {}, VT_BOOL, false, Caller, kNoTarget, false, KernoInstalled},
    {u"isKernoLoaded", Method, {}, VT_BOOL, false, Caller, kNoTarget, false, KernoLoaded},
    {u"getKernoItemList", Method, {S, V, V}, VT_VARIANT, false, Caller, kNoTarget, false, KernoItemList},
    // Pages, generators, debuggers, the environment, stop entries.
    {u"openUrl", Method, {S}, VT_BOOL, false, UI, kNoTarget, true, OpenUrl},
    {u"IEInstalled", Method, {}, VT_BOOL, false, Caller, kNoTarget, false, IEInstalled},
    {u"activeXInstalled", Method, {S}, VT_BOOL, false, Caller, kNoTarget, false, False},
    {u"showGeneratedPage", Method, {V, V, V}, VT_EMPTY, false, UI, kNoTarget, true, ShowGeneratedPage},
    {u"compileGenerator", Method, {S, V, V}, VT_VARIANT, false, Caller, kNoTarget, false, Nothing},
    {u"previewGenerator", Method, {V, V, V, V}, VT_VARIANT, false, UI, Generators, true, PreviewGenerator},
    {u"parseGenerator", Method, {S, V}, VT_VARIANT, false, Caller, Generators, true, ParseGenerator},
    {u"newCALContext", Method, {V, V}, VT_DISPATCH, false, Caller, Generators, false, NewTemplateContext},
    {u"newDashContext", Method, {V, V}, VT_DISPATCH, false, Caller, Generators, false, NewTemplateContext},
    {u"newImage", Method, {S, I, I, I, V, V, V, V}, VT_VARIANT, false, Caller, kNoTarget, false, Nothing},
    {u"openImage", Method, {S, V}, VT_VARIANT, false, Caller, kNoTarget, false, Nothing},
    {u"newCLDebugger", Method, {S, S, S, V, V}, VT_DISPATCH, false, Caller, Debugger, true, NewCLDebugger},
    {u"newScriptDebugger", Method, {S}, VT_VARIANT, false, Caller, kNoTarget, false, Nothing},
    {u"newInfoPanel", Method, {S}, VT_VARIANT, false, UI, InfoPanel, false, NewInfoPanel},
    {u"getInfoPanel", Method, {S, V}, VT_VARIANT, false, UI, InfoPanel, false, GetInfoPanel},
    {u"getEnvironmentVariable", Method, {S}, VT_VARIANT, false, Caller, kNoTarget, false, GetEnvironment},
    {u"setEnvironmentVariable", Method, {S, S}, VT_VARIANT, false, Caller, kNoTarget, true, SetEnvironment},
    {u"getFolder", Method, {S}, VT_BSTR, false, Caller, kNoTarget, false, GetFolder},
    {u"hash", Method, {S}, VT_BSTR, false, Caller, kNoTarget, false, Hash},
    {u"showLogonDialog", Method, {S, S, S, V, V}, VT_VARIANT, false, UI, MessageTarget(UM_LOGON_DIALOG), false,
     ShowLogonDialog},
    {u"newStopCommand", Method, {S, S, V}, VT_DISPATCH, false, Caller, kNoTarget, false, NewStopCommand},
    {u"activateApplication", Method, {S, V}, VT_BOOL, false, UI, kNoTarget, false, ActivateApplication},
    {u"attachToDotNetForm", Method, {I}, VT_EMPTY, false, Caller, kNoTarget, false, AttachToDotNetForm},
    {u"runDotNetApplication", Method, {S}, VT_I4, false, Caller, kNoTarget, true, MinusOne},
    {u"getDotNetVersion", Method, {}, VT_BSTR, false, Caller, kNoTarget, false, EmptyText},
};

// The help engine object's own members: showing a keyword goes through the
// loaded collection; looking up and showing contents give nothing.
const HostMemberRow kHelpRows[] = {
    {u"lookup", Method, {S, V, V}, VT_VARIANT, false, Caller, kNoTarget, false, Nothing},
    {u"showKeyword", Method, {S, V, V}, VT_VARIANT, false, Caller, kNoTarget, false, ShowKeyword},
    {u"showContent", Method, {A, V}, VT_VARIANT, false, Caller, kNoTarget, false, Nothing},
};

} // namespace

std::span<const HostMemberRow> ApplicationPageMembers() { return kRows; }

PageAddress SplitPageAddress(const std::u16string& url)
{
    PageAddress page{url, url};
    const auto startsWith = [&url](std::u16string_view prefix) {
        return _wcsnicmp(url.c_str(), prefix.data(), prefix.size()) == 0;
    };
    if (!startsWith(u"ms-its:")) {
        // A plain page with an anchor opens the page and goes to the anchor;
        // with nothing after the "#" both are the page.
        if (const size_t hash = url.find(u'#'); hash != std::u16string::npos) {
            page.document = url.substr(0, hash);
            if (hash + 1 == url.size()) page.target = page.document;
        }
        return page;
    }
    // A compiled help address: the file it names, without the topic inside.
    constexpr std::u16string_view kFilePrefix = u"ms-its:file:\\\\\\";
    const size_t start = startsWith(kFilePrefix) ? kFilePrefix.size() : 7;
    const size_t topic = url.find(u"::");
    page.document = topic == std::u16string::npos ? url.substr(start) : url.substr(start, topic > start ? topic - start : 0);
    return page;
}
std::span<const HostMemberRow> HelpEngineMembers() { return kHelpRows; }
