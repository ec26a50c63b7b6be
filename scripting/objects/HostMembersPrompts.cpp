// The Host members that talk to the user: message boxes, the prompt, the
// file and folder choosers, and the list, option, property, find and package
// dialogs. The message boxes, the prompt and the two choosers of the main
// window are shown by the main window on the user-interface thread (a sent
// request); the other dialogs run on the script's own thread.
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/FolderPrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/ScriptParams.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "app/shared/CXAssociation.h"
#include "app/shared/NamedFolders.h"
#include "editor/dialogs/CReplaceInFiles.h"
#include "java/dialogs/CChooseApplication.h"
#include "java/dialogs/CConfirmFile.h"
#include "java/dialogs/CConfirmFile2.h"
#include "java/dialogs/CEditDirectory.h"
#include "java/dialogs/CEditDirectoryFile.h"
#include "java/dialogs/CInsertJavaPackage.h"
#include "projects/CNewPackageDialog.h"
#include "projects/CXPackage.h"
#include "scripting/CXScript.h"
#include "scripting/objects/HostFileObjects.h"
#include "scripting/objects/HostPromptRequests.h"
#include "scriptobjects/data/CXFile.h"
// Commands
#include "app/shared/CXList.h"
#include "mainframe/dialogs/CEditMenus.h"
#include "scriptobjects/ui/CXChooseListDialog.h"
#include "scriptobjects/ui/CXChooseListSingleSortDialog.h"
#include "scriptobjects/ui/CXChooseOptions.h"
#include "scriptobjects/ui/CXEditListDialog.h"
#include "scriptobjects/ui/CXFindDialog.h"
#include "scriptobjects/ui/CXReplaceDialog.h"
#include "scriptobjects/data/CXFindData.h"
#include "editor/search/CBoostRegexInfo.h"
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

// The main window owns a script's dialog only on its own thread: a window
// cannot be owned across threads.
CWnd* ScriptDialogOwner()
{
    HWND main = GetMainFrameWindow();
    return main && ::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId() ? g_pMainFrame : nullptr;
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
    CWnd* owner = ScriptDialogOwner();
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
    CWnd* owner = ScriptDialogOwner();
    bool ok = false;
    {
        CXPropertyListDialog dialog(call.Str(0).c_str(), call.Str(1).c_str(), call.Str(2).c_str(), call.Str(3).c_str(),
                                    names, values, actions, owner);
        ok = dialog.DoModal() == IDOK;
    }
    PumpMessagesOnUiThread();
    call.Return(ok);
}

// Check boxes for the options; after OK the list of their flags.
void ChooseOptions(HostCall& call)
{
    auto* options = static_cast<CXList*>(GetObjectParam(call.Any(2), u"3", u"chooseOptions()", RUNTIME_CLASS(CXList)));
    auto* checks = static_cast<CXList*>(VariantToObject(call.Any(3), RUNTIME_CLASS(CXList)));
    auto* callbacks = static_cast<CXList*>(VariantToObject(call.Any(4), RUNTIME_CLASS(CXList)));
    CXList* result = nullptr;
    {
        CXChooseOptions dialog(CString(call.Str(0)), CString(call.Str(1)), options, checks, callbacks,
                               call.Bool(5), CString(call.Str(6)), VariantToDispatch(call.Any(7)),
                               ScriptDialogOwner());
        if (dialog.DoModal() == IDOK) result = dialog.TakeResult();
    }
    PumpMessagesOnUiThread();
    if (result) call.ReturnObject(result->GetIDispatch(FALSE));
}

// One value (or, with `multiple`, a list of values) picked from a list.
void ChooseFromList(HostCall& call)
{
    auto* items =
        static_cast<CXList*>(GetObjectParam(call.Any(1), u"2", u"Host.chooseFromList()", RUNTIME_CLASS(CXList)));
    IDispatch* formatter = VariantToDispatch(call.Any(2));
    const bool multiple = call.Bool(3);
    const bool sorted = call.Bool(4);
    const CString prompt = CString(call.Str(0));
    PumpMessagesOnUiThread();
    CComVariant chosen;
    CXList* chosenList = nullptr;
    if (sorted && !multiple) {
        CXChooseListSingleSortDialog dialog(CString(), prompt, items, formatter, ScriptDialogOwner());
        if (dialog.DoModal() == IDOK) chosen = dialog.GetChosenValue();
    } else {
        using Mode = CXChooseListDialog::Mode;
        const Mode mode = multiple ? (sorted ? Mode::MultipleSorted : Mode::MultipleUnsorted) : Mode::SingleUnsorted;
        CXChooseListDialog dialog(CString(), prompt, items, formatter, mode, -1, CString(), ScriptDialogOwner());
        if (dialog.DoModal() == IDOK) {
            chosenList = dialog.TakeChosenList();
            chosen = dialog.GetChosenValue();
        }
    }
    PumpMessagesOnUiThread();
    if (chosenList)
        call.ReturnObject(chosenList->GetIDispatch(FALSE));
    else if (chosen.vt != VT_EMPTY)
        call.ReturnVariant(chosen);
}

// One value picked from a list, the list starting on a row given by its
// index or by the start of its text.
void ChooseItem(HostCall& call)
{
    auto* items =
        static_cast<CXList*>(GetObjectParam(call.Any(2), u"3", u"Host.chooseItem()", RUNTIME_CLASS(CXList)));
    int initialIndex = -1;
    CString initialText;
    CComVariant index;
    if (SUCCEEDED(index.ChangeType(VT_I4, &call.Any(3))))
        initialIndex = index.lVal;
    else
        initialText = CString(StringFromVariant(call.Any(3), u""));
    using Mode = CXChooseListDialog::Mode;
    CComVariant chosen;
    {
        CXChooseListDialog dialog(CString(call.Str(0)), CString(call.Str(1)), items,
                                  VariantToDispatch(call.Any(4)), call.Bool(5) ? Mode::SingleSorted : Mode::SingleUnsorted,
                                  initialIndex, initialText, ScriptDialogOwner());
        if (dialog.DoModal() == IDOK) chosen = dialog.GetChosenValue();
    }
    PumpMessagesOnUiThread();
    if (chosen.vt != VT_EMPTY) call.ReturnVariant(chosen);
}

void RunListEditor(HostCall& call, CXList* items, const CXEditListDialog::Options& options)
{
    CXList* result = nullptr;
    {
        CXEditListDialog dialog(CString(call.Str(0)), CString(call.Str(1)), items, options,
                                ScriptDialogOwner());
        if (dialog.DoModal() == IDOK) result = dialog.TakeResult();
    }
    PumpMessagesOnUiThread();
    if (result) call.ReturnObject(result->GetIDispatch(FALSE));
}

// The list edited through the script's callbacks. With a formatter the rows
// show its texts and the values themselves come back; without one, the
// rows' texts.
void EditList(HostCall& call)
{
    auto* items = static_cast<CXList*>(GetObjectParam(call.Any(2), u"3", u"editList()", RUNTIME_CLASS(CXList)));
    CXEditListDialog::Options options;
    options.formatter = VariantToDispatch(call.Any(3));
    options.add = VariantToDispatch(call.Any(4));
    options.help = VariantToDispatch(call.Any(5));
    options.sorted = call.Bool(6);
    options.special1 = VariantToDispatch(call.Any(7));
    options.special1Text = CString(call.Str(8));
    options.special2 = VariantToDispatch(call.Any(9));
    options.special2Text = CString(call.Str(10));
    options.keepValues = options.formatter != nullptr;
    RunListEditor(call, items, options);
}

// The list's values put in a new order; nothing added or removed.
void ReorderList(HostCall& call)
{
    auto* items = static_cast<CXList*>(GetObjectParam(call.Any(2), u"3", u"editList1()", RUNTIME_CLASS(CXList)));
    CXEditListDialog::Options options;
    options.formatter = VariantToDispatch(call.Any(3));
    options.keepValues = true;
    options.noRemove = true;
    options.sorted = false;
    RunListEditor(call, items, options);
}

// A new package of the open project, defined by the user; the package the
// dialog made is taken out of the project again when the user cancels.
void ChooseNewPackage(HostCall& call)
{
    CString start;
    const std::u16string folder = PathArgument(call, 1, u"");
    if (!GetDialogStartFolder(call.Str(2).c_str(), folder.c_str(), start)) start.Empty();
    CXPackage* chosen = nullptr;
    {
        CNewPackageDialog dialog(ScriptDialogOwner());
        dialog.m_caption = call.Str(0).c_str();
        dialog.m_sourcePath = start;
        if (dialog.DoModal() == IDOK)
            chosen = dialog.TakePackage();
        else if (dialog.GetPackage() && g_currentProject)
            g_currentProject->RemoveProjectItem(dialog.GetPackage());
    }
    PumpMessagesOnUiThread();
    if (chosen) call.ReturnObject(chosen->GetIDispatch(FALSE));
}

// The package's definition edited; OK puts a package so defined in its
// place in the project.
void EditPackage(HostCall& call)
{
    auto* package =
        static_cast<CXPackage*>(GetObjectParam(call.Any(0), u"1", u"Host.editPackage()", RUNTIME_CLASS(CXPackage)));
    bool ok = false;
    {
        CNewPackageDialog dialog(ScriptDialogOwner());
        dialog.EditPackage(package);
        ok = dialog.DoModal() == IDOK;
    }
    PumpMessagesOnUiThread();
    call.Return(ok);
}

// The file a tool is about to use, confirmed or changed: a new File object,
// or nothing after Cancel. A File object is shown in named-folder form.
void ConfirmFile(HostCall& call)
{
    CString path;
    if (auto* file = static_cast<CXFile*>(VariantToObject(call.Any(2), RUNTIME_CLASS(CXFile))))
        path = ToNamedPath(file->m_strPath);
    else
        path = CString(StringFromVariant(call.Any(2), u"").c_str());
    bool ok = false;
    {
        CConfirmFile dialog(ScriptDialogOwner());
        dialog.m_prompt = call.Str(0).c_str();
        dialog.m_browseTitle = call.Str(1).c_str();
        dialog.m_path = path;
        dialog.m_filter = call.Str(3).c_str();
        dialog.m_caption = call.Str(4).c_str();
        ok = dialog.DoModal() == IDOK;
        path = dialog.m_path;
    }
    PumpMessagesOnUiThread();
    if (ok) call.ReturnObject((new CXFile(path))->GetIDispatch(FALSE));
}

// The program to run and its parameters: an association of the two after
// OK. With a list of remembered programs the user chooses among them.
void ChooseApplication(HostCall& call)
{
    const CString file = CString(StringFromVariant(call.Any(2), u"").c_str());
    CString browseStart = CString(call.Str(9).c_str());
    if (browseStart.IsEmpty()) browseStart = file;
    CXAssociation* chosen = nullptr;
    if (auto* list = static_cast<CXList*>(VariantToObject(call.Any(10), RUNTIME_CLASS(CXList)))) {
        CChooseApplication dialog(list, ScriptDialogOwner());
        dialog.m_prompt = call.Str(0).c_str();
        dialog.m_browseTitle = call.Str(1).c_str();
        dialog.m_application = file;
        dialog.m_filter = call.Str(3).c_str();
        dialog.m_parametersLabel = call.Str(4).c_str();
        dialog.m_parameters = call.Str(5).c_str();
        dialog.m_title = call.Str(6).c_str();
        dialog.m_browseStart = browseStart;
        dialog.SetButton1(CString(call.Str(7).c_str()), VariantToDispatch(call.Any(8)));
        dialog.SetButton2(CString(call.Str(11).c_str()), VariantToDispatch(call.Any(12)));
        if (dialog.DoModal() == IDOK) {
            chosen = new CXAssociation;
            chosen->SetStrings(ExpandNamedPath(dialog.m_application, 0), dialog.m_parameters);
        }
    } else {
        CConfirmFile2 dialog(ScriptDialogOwner());
        dialog.m_label1 = call.Str(0).c_str();
        dialog.m_browseTitle = call.Str(1).c_str();
        dialog.m_path = file;
        dialog.m_filter = call.Str(3).c_str();
        dialog.m_label2 = call.Str(4).c_str();
        dialog.m_parameters = call.Str(5).c_str();
        dialog.m_caption = call.Str(6).c_str();
        dialog.m_browseStart = browseStart;
        dialog.SetButton1(CString(call.Str(7).c_str()), VariantToDispatch(call.Any(8)));
        dialog.SetButton2(CString(call.Str(11).c_str()), VariantToDispatch(call.Any(12)));
        if (dialog.DoModal() == IDOK) {
            chosen = new CXAssociation;
            chosen->SetStrings(dialog.m_path, dialog.m_parameters);
        }
    }
    PumpMessagesOnUiThread();
    if (chosen) call.ReturnObject(chosen->GetIDispatch(FALSE));
}

void EditDirectoryPath(HostCall& call)
{
    CString folder;
    bool ok = false;
    {
        CEditDirectory dialog(ScriptDialogOwner());
        dialog.m_overridingCaption = call.Str(0).c_str();
        dialog.m_caption = call.Str(1).c_str();
        dialog.m_folder = call.Str(2).c_str();
        ok = dialog.DoModal() == IDOK;
        folder = dialog.m_folder;
    }
    PumpMessagesOnUiThread();
    if (ok) call.Return(std::u16string_view(folder.GetString(), folder.GetLength()));
}

// A value of folders and files: the text when it holds no ';', else a List
// of its parts, empty ones kept.
void EditDirectoryFilePath(HostCall& call)
{
    CString value;
    bool ok = false;
    {
        CEditDirectoryFile dialog(ScriptDialogOwner());
        dialog.m_caption = call.Str(0).c_str();
        dialog.m_value = call.Str(2).c_str();
        dialog.m_filterDescription = call.Str(3).c_str();
        dialog.m_filterPattern = call.Str(4).c_str();
        ok = dialog.DoModal() == IDOK;
        value = dialog.m_value;
    }
    PumpMessagesOnUiThread();
    if (!ok) return;
    if (value.Find(u';') < 0) {
        call.Return(std::u16string_view(value.GetString(), value.GetLength()));
        return;
    }
    auto* list = new CXList;
    for (const CString& part : CEditDirectoryFile::SplitValue(value)) list->AddString(part);
    call.ReturnObject(list->GetIDispatch(FALSE));
}

// The folder of a new sub-package, made: a File object for it, or nothing.
void ChooseNewSubpackage(HostCall& call)
{
    const CString folder = CInsertJavaPackage::AskAndCreate(ScriptDialogOwner());
    PumpMessagesOnUiThread();
    if (!folder.IsEmpty()) call.ReturnObject((new CXFile(folder))->GetIDispatch(FALSE));
}

// The FindData of the user's choice; the expression compiled when regular
// expressions are on (error 1000 naming the member when it does not).
CXFindData* MakeChosenFindData(const CString& findWhat, const CString& replaceWith, bool matchCase, bool wholeWord,
                               bool regularExpression, const char16_t* member)
{
    std::shared_ptr<CRegexInfo> regex;
    if (regularExpression) {
        regex.reset(CreateBoostRegexInfo(findWhat, matchCase, wholeWord));
        if (!regex) throw DispatchException(1000, std::u16string(u"Invalid regular expression in ") + member);
    }
    auto* data = new CXFindData;
    data->key = findWhat;
    data->replaceWith = replaceWith;
    data->caseSensitive = matchCase;
    data->wholeWord = wholeWord;
    data->SetRegex(std::move(regex));
    return data;
}

void ChooseFindParameters(HostCall& call)
{
    CXFindDialog dialog(ScriptDialogOwner());
    dialog.m_strCaption = CString(call.Str(0));
    dialog.m_strFindWhat = CString(call.Str(1));
    dialog.m_bMatchCase = call.Bool(2);
    dialog.m_bWholeWord = call.Bool(3);
    dialog.m_bRegularExpression = call.Bool(4);
    const long direction = call.Int(5);
    dialog.m_nDirection = direction == -1 || direction == 1 ? static_cast<int>(direction) : 0;
    const bool ok = dialog.DoModal() == IDOK;
    PumpMessagesOnUiThread();
    if (!ok) return;
    CXFindData* data = MakeChosenFindData(dialog.m_strFindWhat, CString(), dialog.m_bMatchCase != 0,
                                          dialog.m_bWholeWord != 0, dialog.m_bRegularExpression != 0,
                                          u"chooseFindParameters()");
    // No direction chosen keeps the FindData's own.
    if (dialog.m_nDirection >= 0) data->searchDown = dialog.m_nDirection == 1;
    call.ReturnObject(data->GetIDispatch(FALSE));
}

void ChooseReplaceParameters(HostCall& call)
{
    CXReplaceDialog dialog(ScriptDialogOwner());
    dialog.m_strCaption = CString(call.Str(0));
    dialog.m_strFindWhat = CString(call.Str(1));
    dialog.m_strReplaceWith = CString(call.Str(2));
    dialog.m_bMatchCase = call.Bool(3);
    dialog.m_bWholeWord = call.Bool(4);
    dialog.m_bRegularExpression = call.Bool(5);
    const bool ok = dialog.DoModal() == IDOK;
    PumpMessagesOnUiThread();
    if (!ok) return;
    CXFindData* data = MakeChosenFindData(dialog.m_strFindWhat, dialog.m_strReplaceWith, dialog.m_bMatchCase != 0,
                                          dialog.m_bWholeWord != 0, dialog.m_bRegularExpression != 0,
                                          u"chooseReplaceParameters()");
    data->searchDown = TRUE;
    call.ReturnObject(data->GetIDispatch(FALSE));
}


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
     VT_VARIANT, true, Caller, ClassTarget(u"CXFindDialog"), false, ChooseFindParameters},
    {u"chooseReplaceParameters", Method, {PStr, kEmptyText, kEmptyText, kBoolTrue, kBoolFalse, kBoolFalse},
     VT_VARIANT, true, Caller, ClassTarget(u"CXReplaceDialog"), false, ChooseReplaceParameters},
    {u"chooseReplaceInFilesParameters", Method, {PStr}, VT_VARIANT, false, Caller, ClassTarget(u"CReplaceInFiles"),
     false, [](HostCall& call) {
         if (CReplaceInFiles::ChooseForScript(CString(call.Str(0).c_str()))) call.Return(true);
     }},
    {u"chooseOptions", Method, {PStr, PStr, PAny, kNoValue, kNoValue, kBoolTrue, kEmptyText, kNoValue}, VT_VARIANT,
     true, Caller, ClassTarget(u"CXChooseOptions"), false, ChooseOptions},
    {u"chooseFromList", Method, {PStr, PAny, kNoValue, kBoolTrue, kBoolTrue}, VT_VARIANT, true, Caller,
     ClassTarget(u"CXChooseListDialog"), false, ChooseFromList},
    {u"chooseItem", Method, {PStr, PStr, PAny, Opt(DefInt(-1)), kNoValue, kBoolTrue}, VT_VARIANT, true, Caller,
     ClassTarget(u"CXChooseListDialog"), false, ChooseItem},
    {u"chooseApplication", Method,
     {PStr, PStr, PAny, kEmptyText, kEmptyText, kEmptyText, kEmptyText, kEmptyText, kNoValue, kNoValue, kNoValue,
      kEmptyText, kNoValue},
     VT_VARIANT, true, Caller, ClassTarget(u"CChooseApplication"), false, ChooseApplication},
    {u"chooseNewPackage", Method, {PStr, kEmptyText, Opt(DefText(u"new package"))}, VT_VARIANT, true, Caller,
     ClassTarget(u"CNewPackageDialog"), false, ChooseNewPackage},
    {u"chooseNewSubpackage", Method, {}, VT_VARIANT, true, Caller, ClassTarget(u"CInsertJavaPackage"), false,
     ChooseNewSubpackage},
    {u"confirmFile", Method, {PStr, PStr, PAny, kEmptyText, kEmptyText}, VT_VARIANT, true, Caller,
     ClassTarget(u"CConfirmFile"), false, ConfirmFile},
    {u"editProperties", Method, {PStr, PStr, PStr, PStr, PAny, PAny, PAny}, VT_BOOL, true, Caller,
     ClassTarget(u"CXPropertyListDialog"), false, EditProperties},
    {u"editList", Method,
     {PStr, PStr, PAny, kZero, kZero, kZero, kBoolTrue, kZero, kEmptyText, kZero, kEmptyText}, VT_VARIANT, true,
     Caller, ClassTarget(u"CXEditListDialog"), false, EditList},
    {u"reorderList", Method, {PStr, PStr, PAny, kNoValue}, VT_VARIANT, true, Caller,
     ClassTarget(u"CXEditListDialog"), false, ReorderList},
    {u"editDirectoryPath", Method, {PStr, PStr, PStr}, VT_VARIANT, true, Caller, ClassTarget(u"CEditDirectory"),
     false, EditDirectoryPath},
    {u"editDirectoryFilePath", Method, {PStr, PStr, PStr, kEmptyText, kEmptyText}, VT_VARIANT, true, Caller,
     ClassTarget(u"CEditDirectoryFile"), false, EditDirectoryFilePath},
    {u"editPackage", Method, {PAny}, VT_BOOL, true, Caller, ClassTarget(u"CNewPackageDialog"), false, EditPackage},
    {u"modifyMenus", Method, {PAny, Opt(DefText(u"Favorites"))}, VT_VARIANT, false, Caller,
     ClassTarget(u"CEditMenus"), false, ModifyMenus},
};

} // namespace

std::span<const HostMemberRow> HostPromptMembers() { return kRows; }
