// The Host members for files, folders, processes, the shell, DDE and HTTP.
// All of them work on the thread of the calling script; none shows a window
// of the program's own.
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "scripting/objects/FolderWalks.h"
#include "scripting/objects/HostFileObjects.h"
#include "scripting/objects/OutsideCalls.h"

namespace {

// Passes the length along, so a NUL inside the script's string is carried over instead of ending
// the text there.
CString Text(const std::u16string& text) { return CString(text.data(), int(text.size())); }

// A script string may hold a NUL, but a call taking a plain pointer stops at it: "C:\a", NUL, "b"
// would be looked up as "C:\a". Members test for this before they use a path.
bool HasNul(const std::u16string& text) { return text.find(u'\0') != std::u16string::npos; }

void ReturnFileList(HostCall& call, const std::vector<CString>& paths)
{
    IDispatch* list = NewFileList(paths);
    // With no list object the call's result is left unset.
    if (list) call.ReturnObject(list);
}

void FindFirstFileMember(HostCall& call)
{
    const std::u16string folder = call.Str(0);
    if (folder.empty()) call.Fail(call.CallName() + u": the folder is empty");
    auto search = std::make_unique<FolderSearch>();
    const bool found = search->First(Text(folder), Text(call.Str(1)), call.Bool(2));
    // The trace reads the search, so it comes before the move below, which leaves the pointer
    // empty.
    WriteTrace(FindFirstTraceText(*search, found));
    if (found) call.ReturnObject(NewFindFileObject(std::move(search)));
}

void FindNextFileMember(HostCall& call)
{
    FolderSearch* search = RequiredFolderSearch(call.Any(0), u"1", u"Host.findNextFile()");
    if (!search) return;
    const bool found = search->Next();
    WriteTrace(FindNextTraceText(*search, found));
    if (found) {
        // The script gets back the object it passed in, its search now one match further on;
        // references it kept from earlier calls see the new match too.
        call.ReturnVariant(call.Any(0));
    } else {
        // The end of the search is an explicit null, unlike an argument that yields no search,
        // where no result is set.
        VARIANT null;
        VariantInit(&null);
        V_VT(&null) = VT_NULL;
        call.ReturnVariant(null);
    }
}

void GetDirectoryFiles(HostCall& call)
{
    CString folder = Text(call.Str(0));
    if (HasNul(call.Str(0)) || HasNul(call.Str(1))) return;
    RemoveTrailingSeparator(folder);
    if (!folder.IsEmpty() && folder[0] == u'@') folder = ExpandNamedPath(folder, 0);
    const DWORD attributes = GetFileAttributes(folder.GetString());
    // A missing path or a plain file sets no result, while a folder without matches still goes on
    // to return a list made from no paths.
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    std::vector<CString> paths;
    CollectMatchingFiles(folder, Text(call.Str(1)), paths, call.Bool(2), call.Int(4));
    // Sorting ignores case and is stable, so entries differing only in case keep the order in
    // which they were collected.
    if (call.Bool(3))
        std::stable_sort(paths.begin(), paths.end(),
                         [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    ReturnFileList(call, paths);
}

void GetDirectories(HostCall& call)
{
    const std::u16string folder = call.Str(0);
    // A folder name with a NUL gives a list of no paths here, where getDirectoryFiles sets no
    // result.
    ReturnFileList(call, HasNul(folder) ? std::vector<CString>() : ListSubfolders(Text(folder), call.Bool(1)));
}

void PathExists(HostCall& call)
{
    const std::u16string path = call.Str(0);
    // Files and folders both count; a path whose attributes cannot be read answers false.
    call.Return(!path.empty() && !HasNul(path) && GetFileAttributes(Text(path).GetString()) != INVALID_FILE_ATTRIBUTES);
}

void GetRelativePathMember(HostCall& call)
{
    const CString path = Text(call.Str(0));
    const CString base = Text(call.Str(1));
    CString relative;
    // The script names the path first and the base second, the helper the other way round. If it
    // fails, the path comes back as given.
    if (!GetRelativePath(base.GetString(), path.GetString(), relative)) {
        call.Return(path.View());
        return;
    }
    // Drops one leading separator, so "\src\a.txt" becomes "src\a.txt" and does not read as a path
    // from the drive's root.
    if (!relative.IsEmpty() && (relative[0] == u'\\' || relative[0] == u'/')) relative = relative.Mid(1);
    call.Return(relative.View());
}

void Execute(HostCall& call) { call.Return(ExecuteProgram(Text(call.Str(0)), Text(call.Str(1)))); }

void ShellExecuteMember(HostCall& call)
{
    call.Return(ShellExecuteVerb(GetMainFrameWindow(), Text(call.Str(0)), Text(call.Str(1)), Text(call.Str(2))));
}

void WinHelpMember(HostCall& call)
{
    const CString command = Text(call.Str(0));
    const CString file = Text(call.Str(1));
    CString key;
    // The third argument is read only for "Keyword" with an existing file; otherwise it is not
    // checked and the key stays empty.
    if (command.CompareNoCase(u"Keyword") == 0 && !HasNul(call.Str(1)) &&
        GetFileAttributes(file.GetString()) != INVALID_FILE_ATTRIBUTES)
        key = Text(GetStringParam(call.Any(2), u"3", u"Host.winHelp()"));
    call.Return(!HasNul(call.Str(1)) && ShowWinHelp(GetMainFrameWindow(), command, file, key));
}

// Handed to SendDdeCommand as a callback; does nothing while there is no main window.
void RunIdleUpdate()
{
    if (GetMainFrameWindow()) SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
}

void SendDdeMessage(HostCall& call)
{
    VARIANT text;
    VariantInit(&text);
    CString command;
    // Converts into a separate variant, leaving the script's argument unchanged. A value that
    // cannot become text is sent as an empty command.
    if (SUCCEEDED(VariantChangeType(&text, const_cast<VARIANT*>(&call.Any(2)), 0, VT_BSTR)) && text.bstrVal)
        command = CString(text.bstrVal, int(SysStringLen(text.bstrVal)));
    VariantClear(&text);
    call.Return(SendDdeCommand(Text(call.Str(0)), Text(call.Str(1)), command, RunIdleUpdate));
}

void HttpPost(HostCall& call)
{
    const CString answer = PostToHttpServer(Text(call.Str(0)), Text(call.Str(1)), Text(call.Str(2)));
    call.Return(answer.View());
}

using enum HostKind;
using enum HostThread;

// A parameter's place in its list is the index the handler reads, as in call.Int(4) for the last
// one of getDirectoryFiles, so change the two together.
const HostMemberRow kRows[] = {
    {u"findFirstFile", Method, {PStr, PStr, Opt(DefBool(false))}, VT_VARIANT, true, Caller,
     ClassTarget(kFindFileClass), false, FindFirstFileMember},
    {u"findNextFile", Method, {PAny}, VT_VARIANT, true, Caller, ClassTarget(kFindFileClass), false,
     FindNextFileMember},
    {u"getDirectoryFiles", Method, {PStr, PStr, PBool, Opt(DefBool(false)), Opt(DefInt(0))}, VT_VARIANT, true, Caller,
     kNoTarget, false, GetDirectoryFiles},
    {u"getDirectories", Method, {PStr, Opt(DefBool(false))}, VT_DISPATCH, false, Caller, kNoTarget,
     false, GetDirectories},
    {u"pathExists", Method, {PStr}, VT_BOOL, false, Caller, kNoTarget, false, PathExists},
    {u"getRelativePath", Method, {PStr, PStr}, VT_BSTR, false, Caller, kNoTarget, false, GetRelativePathMember},
    {u"execute", Method, {PStr, PStr}, VT_BOOL, true, Caller, kNoTarget, true, Execute},
    {u"shellExecute", Method, {PStr, PStr, Opt(DefText(u""))}, VT_BOOL, true, Caller, kNoTarget, true,
     ShellExecuteMember},
    {u"winHelp", Method, {PStr, PStr, PAny}, VT_BOOL, true, Caller, kNoTarget, true, WinHelpMember},
    {u"sendDDEMessage", Method, {PStr, PStr, PAny}, VT_BOOL, true, Caller, kNoTarget, true, SendDdeMessage},
    {u"HttpPost", Method, {PStr, PStr, PStr}, VT_BSTR, false, Caller, kNoTarget, true, HttpPost},
};

} // namespace

// The span points at a static table, so it stays valid after the call.
std::span<const HostMemberRow> HostFileMembers() { return kRows; }
