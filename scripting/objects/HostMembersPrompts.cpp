// The Host members that talk to the user: message boxes, the prompt, the
// file and folder choosers, and the list, option, property, find and package
// dialogs. The message boxes, the prompt and the two choosers of the main
// window are shown by the main window on the user-interface thread (a sent
// request); the other dialogs run on the script's own thread.
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/ScriptParams.h"
#include "editor/dialogs/CReplaceInFiles.h"
#include "scripting/CXScript.h"
#include "scripting/objects/HostFileObjects.h"
#include "scripting/objects/HostPromptRequests.h"
// Commands
#include "app/shared/CXList.h"
#include "mainframe/dialogs/CEditMenus.h"
#include "scriptobjects/ui/CXPropertyListDialog.h"
#include "platform/mfc/CWnd.h"
// Commands end

namespace {

// The sending script's stop flag, for the main window to see a request that
// a Stop overtook.
WPARAM StopFlag(HostCall& call)
{
    CXScript* script = call.Script();
    return script ? reinterpret_cast<WPARAM>(&script->Aborted) : 0;
}

void Alert(HostCall& call)
{
    const std::u16string text = call.Str(0);
    SendToMainFrame(UM_ALERT, StopFlag(call), reinterpret_cast<LPARAM>(text.c_str()));
}

void Confirm(HostCall& call)
{
    const std::u16string text = call.Str(0);
    call.Return(SendToMainFrame(UM_CONFIRM, StopFlag(call), reinterpret_cast<LPARAM>(text.c_str())) != 0);
}

void Prompt(HostCall& call)
{
    InputBoxRequest request;
    request.prompt = call.Str(0).c_str();
    request.text = call.Str(1).c_str();
    if (SendToMainFrame(UM_INPUT_BOX, StopFlag(call), reinterpret_cast<LPARAM>(&request)))
        call.Return(std::u16string_view(static_cast<LPCTSTR>(request.text), request.text.GetLength()));
}

// A File object or a path, as the path text.
std::u16string PathArgument(HostCall& call, UINT i, const std::u16string& fallback)
{
    if (call.Missing(i)) return fallback;
    return StringFromVariant(call.Any(i), fallback.c_str());
}

void ChooseFile(HostCall& call)
{
    FileChoiceRequest request;
    request.title = call.Str(0).c_str();
    request.filterName = call.Str(1).c_str();
    request.filterPattern = call.Str(2).c_str();
    request.startPath = PathArgument(call, 3, call.Str(2)).c_str();
    request.kind = call.Str(4).c_str();
    request.open = call.Bool(5);
    // The main window answers the new File object with its one reference.
    call.ReturnObject(reinterpret_cast<IDispatch*>(
        SendToMainFrame(UM_FILE_DIALOG, StopFlag(call), reinterpret_cast<LPARAM>(&request))));
}

// The dialog of chooseFile in open mode choosing several files; the main
// window shows it, as every window of the program lives on its thread.
void ChooseFiles(HostCall& call)
{
    FileChoiceRequest request;
    request.title = call.Str(0).c_str();
    request.filterName = call.Str(1).c_str();
    request.filterPattern = call.Str(2).c_str();
    request.startPath = PathArgument(call, 3, call.Str(2)).c_str();
    request.kind = call.Str(4).c_str();
    request.multiple = true;
    if (SendToMainFrame(UM_FILE_DIALOG, StopFlag(call), reinterpret_cast<LPARAM>(&request)))
        call.ReturnObject(NewFileList(request.chosen));
}

// The name of a file to make, chosen in the program's save dialog; a File
// object for it, or empty after Cancel.
void ChooseNewFileName(HostCall& call)
{
    FileChoiceRequest request;
    request.title = call.Str(0).c_str();
    request.filterName = GetStringParam(call.Any(1), u"2", u"Host.chooseNewFileName()").c_str();
    request.filterPattern = GetStringParam(call.Any(2), u"3", u"Host.chooseNewFileName()").c_str();
    request.open = false;
    request.newName = true;
    call.ReturnObject(reinterpret_cast<IDispatch*>(
        SendToMainFrame(UM_FILE_DIALOG, StopFlag(call), reinterpret_cast<LPARAM>(&request))));
}

void ChooseDirectory(HostCall& call)
{
    FileChoiceRequest request;
    request.title = call.Str(0).c_str();
    request.startPath = PathArgument(call, 1, u"").c_str();
    request.kind = call.Str(2).c_str();
    if (SendToMainFrame(UM_CHOOSE_DIRECTORY, StopFlag(call), reinterpret_cast<LPARAM>(&request)))
        call.Return(std::u16string_view(static_cast<LPCTSTR>(request.result), request.result.GetLength()));
}

// Commands
// The menu list edited in "Edit Menus" on a copy; after OK the edited copy,
// after Cancel nothing. The caller's list is never changed.
void ModifyMenus(HostCall& call)
{
    auto* list = static_cast<CXList*>(GetObjectParam(call.Any(0), u"1", u"modifyMenus()", RUNTIME_CLASS(CXList)));
    const std::u16string name = call.Str(1);
    HWND main = GetMainFrameWindow();
    // The window of the main frame is the owner only on its own thread.
    CWnd* owner = main && ::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId() ? g_pMainFrame : nullptr;
    CXList* result = nullptr;
    {
        CEditMenus dialog(owner);
        dialog.SetSource(list, CString(name.c_str()));
        if (dialog.DoModal() == IDOK) result = dialog.TakeResult();
    }
    PumpMessagesOnUiThread();
    if (result) call.ReturnObject(result->GetIDispatch(FALSE));
}
// Commands end

// Names and values edited side by side; on OK the values list holds the
// edited texts. The three lists are required.
void EditProperties(HostCall& call)
{
    auto* names = static_cast<CXList*>(GetObjectParam(call.Any(4), u"5", u"editProperties()", RUNTIME_CLASS(CXList)));
    auto* values = static_cast<CXList*>(GetObjectParam(call.Any(5), u"6", u"editProperties()", RUNTIME_CLASS(CXList)));
    auto* actions =
        static_cast<CXList*>(GetObjectParam(call.Any(6), u"7", u"editProperties()", RUNTIME_CLASS(CXList)));
    HWND main = GetMainFrameWindow();
    // The window of the main frame is the owner only on its own thread.
    CWnd* owner = main && ::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId() ? g_pMainFrame : nullptr;
    bool ok = false;
    {
        CXPropertyListDialog dialog(call.Str(0).c_str(), call.Str(1).c_str(), call.Str(2).c_str(), call.Str(3).c_str(),
                                    names, values, actions, owner);
        ok = dialog.DoModal() == IDOK;
    }
    PumpMessagesOnUiThread();
    call.Return(ok);
}

// The members whose dialog class has not landed: the table's target check
// refuses them before they get here.
void DialogNotBuilt(HostCall& call) { call.Fail(call.CallName() + u" is not available in this version"); }

const HostParam kBoolTrue = Opt(DefBool(true));
const HostParam kBoolFalse = Opt(DefBool(false));
const HostParam kEmptyText = Opt(DefText(u""));
const HostParam kNoValue = Opt(kNone);
const HostParam kZero = Opt(DefInt(0));

using enum HostKind;
using enum HostThread;

const HostMemberRow kRows[] = {
    {u"alert", Method, {PStr}, VT_EMPTY, true, UI, MessageTarget(UM_ALERT), false, Alert},
    {u"confirm", Method, {PStr}, VT_BOOL, true, UI, MessageTarget(UM_CONFIRM), false, Confirm},
    {u"prompt", Method, {PStr, Opt(DefText(u"<undefined>"))}, VT_VARIANT, true, UI, MessageTarget(UM_INPUT_BOX),
     false, Prompt},
    {u"chooseFile", Method, {PStr, PStr, PStr, kNoValue, Opt(DefText(u"choose file")), kBoolTrue}, VT_VARIANT, true,
     UI, MessageTarget(UM_FILE_DIALOG), false, ChooseFile},
    {u"chooseFiles", Method, {PStr, PStr, PStr, kNoValue, Opt(DefText(u"choose file"))}, VT_VARIANT, true, UI,
     MessageTarget(UM_FILE_DIALOG), false, ChooseFiles},
    {u"chooseDirectory", Method, {PStr, kEmptyText, kEmptyText}, VT_VARIANT, true, UI,
     MessageTarget(UM_CHOOSE_DIRECTORY), false, ChooseDirectory},
    {u"chooseNewFileName", Method, {PStr, PAny, PAny}, VT_VARIANT, true, Caller, ClassTarget(u"CEditorFileDialog"),
     false, ChooseNewFileName},
    {u"chooseFindParameters", Method, {PStr, kEmptyText, kBoolTrue, kBoolFalse, kBoolFalse, Opt(DefInt(1))},
     VT_VARIANT, true, Caller, ClassTarget(u"CXFindDialog"), false, DialogNotBuilt},
    {u"chooseReplaceParameters", Method, {PStr, kEmptyText, kEmptyText, kBoolTrue, kBoolFalse, kBoolFalse},
     VT_VARIANT, true, Caller, ClassTarget(u"CXReplaceDialog"), false, DialogNotBuilt},
    {u"chooseReplaceInFilesParameters", Method, {PStr}, VT_VARIANT, false, Caller, ClassTarget(u"CReplaceInFiles"),
     false, [](HostCall& call) {
         if (CReplaceInFiles::ChooseForScript(CString(call.Str(0).c_str()))) call.Return(true);
     }},
    {u"chooseOptions", Method, {PStr, PStr, PAny, kNoValue, kNoValue, kBoolTrue, kEmptyText, kNoValue}, VT_VARIANT,
     true, Caller, ClassTarget(u"CXChooseOptions"), false, DialogNotBuilt},
    {u"chooseFromList", Method, {PStr, PAny, kNoValue, kBoolTrue, kBoolTrue}, VT_VARIANT, true, Caller,
     ClassTarget(u"CXChooseListDialog"), false, DialogNotBuilt},
    {u"chooseItem", Method, {PStr, PStr, PAny, Opt(DefInt(-1)), kNoValue, kBoolTrue}, VT_VARIANT, true, Caller,
     ClassTarget(u"CXChooseListDialog"), false, DialogNotBuilt},
    {u"chooseApplication", Method,
     {PStr, PStr, PAny, kEmptyText, kEmptyText, kEmptyText, kEmptyText, kEmptyText, kNoValue, kNoValue, kNoValue,
      kEmptyText, kNoValue},
     VT_VARIANT, true, Caller, ClassTarget(u"CChooseApplication"), false, DialogNotBuilt},
    {u"chooseNewPackage", Method, {PStr, kEmptyText, Opt(DefText(u"new package"))}, VT_VARIANT, true, Caller,
     ClassTarget(u"CNewPackageDialog"), false, DialogNotBuilt},
    {u"chooseNewSubpackage", Method, {}, VT_VARIANT, true, Caller, ClassTarget(u"CInsertJavaPackage"), false,
     DialogNotBuilt},
    {u"confirmFile", Method, {PStr, PStr, PAny, kEmptyText, kEmptyText}, VT_VARIANT, true, Caller,
     ClassTarget(u"CConfirmFile"), false, DialogNotBuilt},
    {u"editProperties", Method, {PStr, PStr, PStr, PStr, PAny, PAny, PAny}, VT_BOOL, true, Caller,
     ClassTarget(u"CXPropertyListDialog"), false, EditProperties},
    {u"editList", Method,
     {PStr, PStr, PAny, kZero, kZero, kZero, kBoolTrue, kZero, kEmptyText, kZero, kEmptyText}, VT_VARIANT, true,
     Caller, ClassTarget(u"CXEditListDialog"), false, DialogNotBuilt},
    {u"reorderList", Method, {PStr, PStr, PAny, kNoValue}, VT_VARIANT, true, Caller,
     ClassTarget(u"CXEditListDialog"), false, DialogNotBuilt},
    {u"editDirectoryPath", Method, {PStr, PStr, PStr}, VT_VARIANT, true, Caller, ClassTarget(u"CEditDirectory"),
     false, DialogNotBuilt},
    {u"editDirectoryFilePath", Method, {PStr, PStr, PStr, kEmptyText, kEmptyText}, VT_VARIANT, true, Caller,
     ClassTarget(u"CEditDirectoryFile"), false, DialogNotBuilt},
    {u"editPackage", Method, {PAny}, VT_BOOL, true, Caller, ClassTarget(u"CNewPackageDialog"), false,
     DialogNotBuilt},
    {u"modifyMenus", Method, {PAny, Opt(DefText(u"Favorites"))}, VT_VARIANT, false, Caller,
     ClassTarget(u"CEditMenus"), false, ModifyMenus},
};

} // namespace

std::span<const HostMemberRow> HostPromptMembers() { return kRows; }
