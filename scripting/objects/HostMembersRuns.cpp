// The Host members that run other scripts, stop or pause the running one,
// read its own parameters and path, and the small services: key state,
// sounds, the wait cursor, system information and string services.
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXRect.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/GlobalObjects.h"
#include "editor/search/SpencerRegexEngine.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/keyboard.h"
#include "platform/win/sysparams.h"
#include "scripting/CXHost.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"
#include "scripting/ThreadBoundDispatch.h"
#include "scripting/objects/DialogPages.h"
#include "scripting/objects/HostPreferences.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cwctype>

namespace {

// Runs another script in one of two ways and answers whether that was begun. With the second
// argument true a fresh script is loaded and handed to RunAsync; otherwise RunDoCommand runs the
// file. A dialog script or a file that cannot be found raises an error through Fail, and the lines
// after each Fail rely on it not returning.
void Run(HostCall& call)
{
    const std::u16string path = call.Path(0);
    if (path.find(u".dscript") != std::u16string::npos)
        call.Fail(u"Cannot open a dialog script \"" + path + u"\" in call to Host.run(). "
                  u"Use Host.runDialogScript() instead of Host.run()");
    // Whatever the caller left queued is handled before the other script starts.
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 1);
    // An empty path, the default in the table, answers false instead of raising the error below.
    if (path.empty()) return call.Return(false);
    CString resolved(path.c_str());
    // From here on only the resolved path is used, both to open the file and in the error text; a
    // folder is refused like a missing file.
    const DWORD attributes = ResolveScriptPath(resolved);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        call.Fail(u"Cannot open script \"" + std::u16string(resolved.GetString()) + u"\" in call to Host.run()");
    // A script that will not load answers false, not an error. The pointer is moved into RunAsync,
    // so the script must not be touched here afterwards.
    if (call.Bool(1)) {
        CXScriptPtr script = NewScript();
        if (!script->Load(std::u16string(resolved.GetString()))) return call.Return(false);
        return call.Return(CXScript::RunAsync(std::move(script), u"", -1, nullptr));
    }
    // What the command reports is not looked at: true here says only that the file was found and
    // the call came back.
    RunDoCommand(std::u16string(resolved.GetString()), -1, nullptr);
    call.Return(true);
}

// The page in a popup window: titled at the rectangle with a handler for
// its closing, or, given only the page, a dialog the page sizes itself.
void RunDialogScript(HostCall& call)
{
    // Without the browser views' opener the member is not offered at all.
    const DialogPageOpener open = GetDialogPageOpener();
    if (!open) return;
    DialogPageRequest request;
    request.path = call.Str(0).c_str();
    // Only a path that starts with '@' is expanded; any other goes to the opener as the script
    // wrote it.
    if (!request.path.IsEmpty() && request.path[0] == u'@') request.path = ExpandNamedPath(request.path, 0);
    request.title = call.Missing(1) ? CString() : CString(call.Str(1).c_str());
    RECT rect{0, 0, 0, 0};
    if (!call.Missing(2)) {
        auto* given =
            static_cast<CXRect*>(GetObjectParam(call.Any(2), u"3", u"runDialogScript", RUNTIME_CLASS(CXRect)));
        rect = given->ToRect();
    }
    // Four zeros, whether the rectangle was left out or given so, become 100 by 100. A single
    // nonzero side is enough to keep the given one: {0, 0, 0, 50} stays as it is.
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) rect = RECT{0, 0, 100, 100};
    request.rect = rect;
    VARIANT callback;
    VariantInit(&callback);
    if (!call.Missing(3)) {
        // An object is bound to the script's thread here, before the hop to the main thread, where
        // "this thread" would be the wrong one. Any other value is read as text and passed on as
        // the handler.
        if (V_VT(&call.Any(3)) == VT_DISPATCH)
            callback = ThreadBoundDispatch::BindToThisThread(call.Any(3));
        else
            request.handler = call.Str(3).c_str();
    }
    // The pointer comes out of the variant, which must keep its reference until the opener has
    // returned; hence the VariantClear comes last.
    request.callback = V_VT(&callback) == VT_DISPATCH ? V_DISPATCH(&callback) : nullptr;
    // An empty title counts as none, but a rectangle or handler counts as soon as it is passed: a
    // rectangle of zeros already makes the page not plain.
    request.plain = request.title.IsEmpty() && call.Missing(2) && call.Missing(3);
    // The lambda holds the local request by reference, so this relies on RunOnMainThread coming
    // back only after the opener has run.
    RunOnMainThread([&] { open(request); });
    VariantClear(&callback);
}

// The script is interrupted only after the user has closed the message box; without a message it
// is interrupted at once.
void Exit(HostCall& call)
{
    const std::u16string message = call.Str(0);
    if (!message.empty()) AfxMessageBox(message.c_str(), MB_OK);
    if (CXScript* script = call.Script()) script->Interrupt();
}

// Both arguments travel in the message itself: the flag as WPARAM 1 or 0, the length of the wait
// as LPARAM. The waiting is done by the main window's handler.
void Wait(HostCall& call)
{
    SendToMainFrame(UM_WAIT_WITH_MESSAGES, call.Bool(1) ? 1 : 0, call.Int(0));
}

// An unknown name raises no error: the result stays unset, and a trace line is written only while
// script tracing is on.
void GetParameter(HostCall& call)
{
    const std::u16string name = call.Str(0);
    const auto& parameters = call.host.Parameters;
    const auto it = parameters.find(name);
    if (it != parameters.end()) return call.Return(std::u16string_view(it->second));
    if (g_bTraceScripts)
        WriteOutput((u"Trace: Host::getParameter(\"" + name + u"\") - Invalid parameter\r\n").c_str(), -1, nullptr,
                    1, 1);
}

// Without a running script the answer is an empty text, in keeping with the text type declared in
// the table.
void GetScriptPath(HostCall& call)
{
    CXScript* script = call.Script();
    call.Return(script ? std::u16string_view(script->Path) : std::u16string_view());
}

// Answers the dispatch object of a script: the caller's own for an empty path, else that of the
// script file named. Each failure on the way leaves the result unset instead of raising an error.
void GetScriptObject(HostCall& call)
{
    const std::u16string given = call.Path(0);
    CXScript* script = call.Script();
    if (given.empty() && script) {
        IDispatch* own = script->GetScriptDispatch();
        return call.ReturnObject(own);
    }
    CString path = ExpandNamedPath(given.c_str(), 0);
    DWORD attributes = ::GetFileAttributes(path);
    // The expanded path is tried as it stands first; the script lookup runs only when nothing
    // exists there.
    if (attributes == INVALID_FILE_ATTRIBUTES) attributes = ResolveScriptPath(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        // The second argument, true by default, only decides whether a missing script is reported
        // in the output; the result is unset either way.
        if (call.Bool(1))
            WriteOutput((u"Cannot open script \"" + given + u"\" in call to Host.getScriptObject()\r\n").c_str(), -4,
                        nullptr, 1, 1);
        return;
    }
    HostScriptData* data = GetHostScriptData(std::u16string(path.GetString()));
    if (!data) return;
    bool created = false;
    IDispatch* dispatch = nullptr;
    CXScript* clone = nullptr;
    if (!data->GetDispatch(created, dispatch, clone) || !dispatch) return;
    // A copy started for this call lives as long as this Host.
    if (clone) {
        // Keep must come before Release: the other way round, the copy could lose its last
        // reference before this Host holds it.
        call.host.Keep(clone->GetIDispatch(FALSE));
        clone->GetIDispatch(FALSE)->Release();
    }
    call.ReturnObject(dispatch);
}

// Stands behind members that are offered but do nothing, such as playSound and getReport: scripts
// may call them, and the result stays unset.
void Nothing(HostCall&) {}

void GetVariableType(HostCall& call) { call.Return(std::u16string_view()); }

void AppName(HostCall& call) { call.Return(std::u16string_view(u"Vesk Pro")); }

void AppVersion(HostCall& call)
{
    call.Return(std::u16string_view(g_buildNumber.GetString(), g_buildNumber.GetLength()));
}

// Reading this property has a side effect: it records this Host as the object last asked for its
// type.
void Type(HostCall& call)
{
    g_pLastTypedObject = &call.host;
    call.Return(std::u16string_view(u"Host"));
}

// No version of the table runs this program: always empty here.
void GetOSVersion(HostCall& call) { call.Return(std::u16string_view()); }

// The count is returned as a signed 32-bit number, so it turns negative after 2147483647
// milliseconds, about 24.8 days of uptime.
void TickCount(HostCall& call) { call.Return(static_cast<long>(::GetTickCount())); }

// Knows four names, compared without regard to case; any other leaves the key code at 0 and
// answers false.
void IsKeyDown(HostCall& call)
{
    CString key(call.Str(0).c_str());
    int vk = 0;
    if (key.CompareNoCase(u"Shift") == 0) vk = VK_SHIFT;
    else if (key.CompareNoCase(u"Control") == 0) vk = VK_CONTROL;
    else if (key.CompareNoCase(u"Left Button") == 0) vk = VK_LBUTTON;
    else if (key.CompareNoCase(u"Right Button") == 0) vk = VK_RBUTTON;
    // The high bit tells that the key is down at this moment; the other bits are ignored.
    call.Return(vk != 0 && (::GetAsyncKeyState(vk) & 0x8000) != 0);
}

void Beep(HostCall&) { ::MessageBeep(0); }

void ShowWaitCursor(HostCall&) { SendToMainFrame(UM_SET_WAIT_CURSOR, 0, 1); }
void HideWaitCursor(HostCall&) { SendToMainFrame(UM_SET_WAIT_CURSOR, 0, 0); }

// Answers the first match as an association of the matched text and its index, or nothing. In
// "foo42" the pattern "[0-9]+" gives "42" and 3. With a start of 2 the search sees only "o42", yet
// the index is still 3, as it is counted from the beginning of the whole text.
void SearchInString(HostCall& call)
{
    std::u16string text = call.Str(0);
    const std::u16string pattern = call.Str(1);
    const long start = call.Int(2);
    const bool matchCase = call.Bool(3);
    if (pattern.empty() || text.empty()) return;
    // Lowering replaces one character by one, so indexes still fit the caller's text, but the
    // matched text comes back in lower case.
    if (!matchCase)
        for (auto& c : text) c = static_cast<char16_t>(std::towlower(c));
    // Compiled before the start is checked, so a bad pattern raises its error even when the start
    // is out of range.
    RegProgram* program = RegComp(pattern.c_str(), matchCase);
    if (!program) call.Fail(u"Invalid regular expression in searchInString()");
    // Frees the compiled program on every way out below; the match pointers are read from it while
    // it is still alive.
    struct Free {
        RegProgram* p;
        ~Free() { std::free(p); }
    } owner{program};
    // A start equal to the length is refused too, so the search begins on a real character.
    if (start < 0 || static_cast<size_t>(start) >= text.size()) return;
    if (!RegExec(text.c_str() + start, program)) return;
    const char16_t* begin = program->startp[0];
    const char16_t* end = program->endp[0];
    // An empty match counts as none: "x*" on "abc" matches zero characters and gives no result.
    if (!begin || !end || end <= begin) return;
    auto* found = new CXAssociation;
    VARIANT key, value;
    VariantInit(&key);
    VariantInit(&value);
    SetVariantString(key, std::u16string(begin, end));
    SetVariantInt(value, static_cast<LONG>(begin - text.c_str()));
    found->SetKey(key);
    found->SetValueMember(value);
    // Clearing the locals here relies on the association having taken its own copies.
    VariantClear(&key);
    VariantClear(&value);
    call.ReturnObject(found->GetIDispatch(FALSE));
}

// Replaces a stretch given by start and length: "abcdef" with 2, 3 and "X" becomes "abXf". A
// length of 0 inserts, and a start at the end of the text appends.
void ReplaceInString(HostCall& call)
{
    const std::u16string text = call.Str(0);
    const long start = call.Int(1);
    const long length = call.Int(2);
    // The signs are tested first, so the sum of the two unsigned values cannot wrap. A range past
    // the end gives no result, not a shortened replacement.
    if (start < 0 || length < 0 || static_cast<unsigned long>(start) + static_cast<unsigned long>(length) > text.size())
        return;
    std::u16string result = text;
    result.replace(start, length, call.Str(3));
    call.Return(std::u16string_view(result));
}

// Packs the number's raw bytes into a text; no hex digits are written. The text has as many
// characters as the size, twice the bytes that are filled: 0x12345678 with size 2 gives the
// character 0x5678 and then a null character.
void EncodeHex(HostCall& call)
{
    const unsigned long value = static_cast<unsigned long>(call.Int(0));
    long size = call.Int(1);
    // Sizes other than 1 and 2 are taken as 4.
    if (size != 1 && size != 2) size = 4;
    // Every byte of the string is set: the value's low bytes first, zeros after.
    std::u16string text(static_cast<size_t>(size), u'\0');
    auto* bytes = reinterpret_cast<unsigned char*>(text.data());
    for (long i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    // The view carries the length, so null characters inside the text do not cut it short.
    call.Return(std::u16string_view(text));
}

// Declared ahead because the table takes its address before the definition below it.
void UpdatePreferences(HostCall&);

using enum HostKind;
using enum HostThread;
// Optional without a default value; a handler finds out through Missing that it was left out.
const HostParam kAnyOpt = Opt(kNone);

// The order of the parameters in a row is the index its handler reads them by, so both must change
// together. The rows marked UI are those whose handlers send the very message named as their
// target.
const HostMemberRow kRows[] = {
    {u"run", Method, {Opt(DefText(u"")), Opt(DefBool(false))}, VT_BOOL, true, Caller, kNoTarget, true, Run},
    {u"runDialogScript", Method, {PStr, Opt(DefText(u"")), kAnyOpt, kAnyOpt}, VT_EMPTY, false, Caller,
     ClassTarget(u"CWebEditFrameWnd"), false, RunDialogScript},
    {u"exit", Method, {Opt(DefText(u""))}, VT_EMPTY, false, Caller, kNoTarget, false, Exit},
    {u"wait", Method, {PInt, Opt(DefBool(false))}, VT_EMPTY, false, UI, MessageTarget(UM_WAIT_WITH_MESSAGES), false,
     Wait},
    {u"getParameter", Method, {PStr}, VT_VARIANT, true, Caller, kNoTarget, false, GetParameter},
    {u"getScriptPath", Method, {}, VT_BSTR, false, Caller, kNoTarget, false, GetScriptPath},
    {u"getScriptObject", Method, {PStr, Opt(DefBool(true))}, VT_VARIANT, true, Caller, kNoTarget, false,
     GetScriptObject},
    {u"updatePreferences", Method, {}, VT_EMPTY, false, Caller, kNoTarget, false, UpdatePreferences},
    {u"getReport", Method, {kAnyOpt}, VT_VARIANT, false, Caller, kNoTarget, false, Nothing},
    {u"getActiveImage", Method, {}, VT_VARIANT, true, Caller, kNoTarget, false, Nothing},
    {u"getVariableType", Method, {kAnyOpt}, VT_BSTR, false, Caller, kNoTarget, false, GetVariableType},
    {u"repeatCommand", Method, {kAnyOpt, kAnyOpt, kAnyOpt, kAnyOpt, kAnyOpt, kAnyOpt}, VT_EMPTY, true, Caller,
     kNoTarget, false, Nothing},
    {u"appName", Property, {}, VT_BSTR, true, Caller, kNoTarget, false, AppName},
    {u"appVersion", Property, {}, VT_BSTR, true, Caller, kNoTarget, false, AppVersion},
    {u"type", Property, {}, VT_BSTR, false, Caller, kNoTarget, false, Type},
    {u"getOSVersion", Method, {}, VT_BSTR, false, Caller, kNoTarget, false, GetOSVersion},
    {u"getTickCount", Method, {}, VT_I4, false, Caller, kNoTarget, false, TickCount},
    {u"isKeyDown", Method, {PStr}, VT_BOOL, false, Caller, kNoTarget, false, IsKeyDown},
    {u"beep", Method, {}, VT_EMPTY, false, Caller, kNoTarget, false, Beep},
    {u"playSound", Method, {kAnyOpt, Opt(DefInt(0)), Opt(DefInt(0))}, VT_EMPTY, false, Caller, kNoTarget, false,
     Nothing},
    {u"showWaitCursor", Method, {}, VT_EMPTY, false, UI, MessageTarget(UM_SET_WAIT_CURSOR), false, ShowWaitCursor},
    {u"hideWaitCursor", Method, {}, VT_EMPTY, false, UI, MessageTarget(UM_SET_WAIT_CURSOR), false, HideWaitCursor},
    {u"searchInString", Method, {PStr, PStr, Opt(DefInt(0)), Opt(DefBool(true))}, VT_VARIANT, true, Caller,
     kNoTarget, false, SearchInString},
    {u"replaceInString", Method, {PStr, PInt, PInt, PStr}, VT_VARIANT, true, Caller, kNoTarget, false,
     ReplaceInString},
    {u"encodeHex", Method, {PInt, PInt}, VT_BSTR, true, Caller, kNoTarget, false, EncodeHex},
};

void UpdatePreferences(HostCall&) { LoadPreferences(); }

} // namespace

// The span only points at the table, which lives as long as the program.
std::span<const HostMemberRow> HostRunMembers() { return kRows; }
