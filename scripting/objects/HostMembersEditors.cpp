// The Host members for editors, documents, projects, windows, HTML views and
// popup lists. Documents and editor windows belong to the user-interface
// thread: every step is a message to the main window. Members that hand a
// script an object of a class the program does not have yet (Editor,
// Document, Output, Project, Solution, the HTML views) name that class as
// their target and refuse until it is there.
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "mainframe/MainFrameMessages.h"
#include "scripting/CXHost.h"
#include "scriptobjects/data/CXFile.h"
// Editor object
#include "browser/webedit/CWebEdit.h"
#include "browser/designer/CXHtmlEditor.h"
#include "browser/designer/CXHtmlEditorDispatch.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/ScriptEditRequest.h"
#include "app/shared/CXBookmark.h"
#include "scriptobjects/data/CXBreakpoint.h"
#include "scriptobjects/data/CXEditor.h"
#include "scriptobjects/ui/CXWebEdit.h"
// Editor object end
// Popups
#include "app/shared/BrowserControl.h"
#include "app/shared/CXRect.h"
#include "browser/CKernoView.h"
#include "browser/CKernoViewFrameWindow.h"
#include "browser/CModelessHtmlView.h"
#include "html/IEWrapper.h"
#include "platform/html/WebBrowserControl.h"
#include "app/shared/CXList.h"
#include "app/shared/CXPoint.h"
#include "app/shared/CXRange.h"
#include "app/shared/ScriptParams.h"
#include "editor/view/EditorMessages.h"
#include "languages/views/popup/CPopupListBox.h"
// Popups end
// Document object
#include "scriptobjects/data/CXDocument.h"
// Document object end
// Output object
#include "scriptobjects/ui/CXOutput.h"
// Output object end
// Project object
#include "app/workspace/CWorkspaceDoc.h"
#include "projects/CSolutionDoc.h"
#include "projects/CXProject.h"
#include "projects/CXSolution.h"
// Project object end

namespace {

void ReturnEditorOf(HostCall& call, CWnd* view);

// The new or opened document's Editor object, as openEditor answers.
void NewEditor(HostCall& call)
{
    const std::u16string path = call.Str(0);
    ReturnEditorOf(call, call.host.NewEditorView(path.c_str(), call.Bool(1)));
}

void SaveAll(HostCall& call) { call.Return(call.host.SaveAll(call.Bool(0)) != FALSE); }

// The text of the script file's data block of the name; empty when none.
void GetData(HostCall& call)
{
    const auto& blocks = call.host.DataBlocks;
    const auto it = blocks.find(call.Str(0));
    call.Return(it == blocks.end() ? std::u16string_view() : std::u16string_view(it->second));
}

// The Editor object of a source editor view: the view hands out its own
// object, so repeated calls give the same one. Nothing for any other window.
void ReturnEditorOf(HostCall& call, CWnd* view)
{
    auto* source = dynamic_cast<CSourceEdit*>(view);
    const HWND window = source ? source->GetSafeHwnd() : nullptr;
    IDispatch* editor = nullptr;
    if (!window || !::SendMessage(window, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor)))
        return;
    call.ReturnObject(editor);
}

// Opens an existing file in an editor; the answer is the Editor object of
// the source editor that shows it, else empty.
void OpenEditor(HostCall& call)
{
    CString path = CXFile::PathFromVariant(call.Any(0));
    if (path.View().find(u'\0') != std::u16string_view::npos) return;
    if (!path.IsEmpty() && path[0] == u'@') path = ExpandNamedPath(path, 0);
    CorrectFileNameCase(path);
    const bool options = call.Bool(1);
    // The third argument would set "Ask before opening foreign file types"
    // for this call; nothing in the program asks that question yet.
    WriteTrace(u"openEditor(\"" + path + u"\")");
    const std::u16string_view view = path.View();
    if (view.rfind(u"\\\\", 0) == 0 || view.rfind(u"\\/", 0) == 0 || view.rfind(u"/\\", 0) == 0 ||
        view.rfind(u"//", 0) == 0) {
        CString mapped;
        if (MapToDriveBasedPath(path, mapped)) path = mapped;
    }
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(path.GetString());
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        WriteTrace(u"Try openEditor(\"" + path + u"\")");
        const LRESULT document =
            SendToMainFrame(UM_OPEN_EDITOR, options ? 1 : 0, reinterpret_cast<LPARAM>(path.GetString()));
        if (document) {
            WriteTrace(u"Success openEditor(\"" + path + u"\")");
            ReturnEditorOf(call, reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document)));
        }
    } else {
        WriteTrace(u"Host::openEditor(\"" + path + u"\") - invalid path");
    }
}

// "folder/.ext": the open-file prompt in the folder for the document type
// of the extension.
void OpenFileIn(HostCall& call)
{
    const CString spec(call.Str(0).c_str());
    CString folder;
    GetFolderPart(spec, folder);
    CString extension = spec.Mid(folder.GetLength());
    if (!extension.IsEmpty() && (extension[0] == u'/' || extension[0] == u'\\')) extension = extension.Mid(1);
    call.Return(SendToMainFrame(UM_OPEN_FILE_IN, reinterpret_cast<WPARAM>(extension.GetString()),
                                reinterpret_cast<LPARAM>(folder.GetString())) != 0);
}

void SaveProject(HostCall& call)
{
    SendToMainFrame(UM_SAVE_WORKSPACE, 0, 0);
    call.Return(true);
}

// Editor object
// Links the Editor class, which makes itself known to the views and the
// Host when the program starts.
[[maybe_unused]] IDispatch* (*volatile g_editorFactory)(CSourceEdit*) = &CXEditor::MakeForView;

// The active window's Editor object: the view hands out its own object, so
// repeated calls give the same one. Empty when the active window is no
// source editor.
void GetActiveEditor(HostCall& call)
{
    // The editor that find acts on: the active window's source editor.
    ReturnEditorOf(call, reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_FIND_TARGET, 0, 0)));
}

// An open file's editor (named by an existing file's path), or the editor at
// an index: of the visible source editors in window order, the active one
// first, when visibleOnly is set, else of the open editor documents.
void GetEditor(HostCall& call)
{
    const VARIANT& which = call.Any(0);
    if (V_VT(&which) == VT_BSTR) {
        const CString path = CXFile::PathFromVariant(which);
        const DWORD attributes = path.IsEmpty() || path.View().find(u'\0') != std::u16string_view::npos
                                     ? INVALID_FILE_ATTRIBUTES
                                     : GetFileAttributes(path.GetString());
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            const LRESULT document = SendToMainFrame(UM_FIND_OPEN_DOCUMENT, 0, reinterpret_cast<LPARAM>(path.GetString()));
            if (document)
                ReturnEditorOf(call, reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document)));
            return;
        }
    }
    const LONG index = GetIntParam(which, u"1", call.CallName());
    ReturnEditorOf(call, reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_EDITOR, call.Bool(1) ? 1 : 0, index)));
}

// The active window when its file's extension matches the kind (a wildcard
// mask; empty: any window): a source editor's Editor, or a WebEdit object
// over a web-edit view.
void GetActiveWindow(HostCall& call)
{
    const std::u16string kind = call.Str(0);
    auto* view = reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_ACTIVE_VIEW_OF_KIND, 0,
                                                         reinterpret_cast<LPARAM>(kind.c_str())));
    if (!view) return;
    if (auto* page = dynamic_cast<CWebEdit*>(view)) {
        auto* object = new CXWebEdit;
        object->SetEditorWindow(page);
        call.ReturnObject(object->GetIDispatch(FALSE)); // the creator's reference passes to the result
        return;
    }
    ReturnEditorOf(call, view);
}

// The active HTML designer's script object; nothing when the active view is
// no designer.
void GetActiveDHTMLEditor(HostCall& call)
{
    auto* designer = dynamic_cast<CXHtmlEditor*>(reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_ACTIVE_VIEW_OF_KIND, 0, 0)));
    if (!designer || !designer->GetSafeHwnd()) return;
    auto* object = new CXHtmlEditorDispatch;
    object->Attach(designer);
    call.ReturnObject(object->GetIDispatch(FALSE)); // the creator's reference passes to the result
}

// The active designer's page document; nothing without a designer or a page.
void GetActiveDOM(HostCall& call)
{
    auto* designer = dynamic_cast<CXHtmlEditor*>(reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_ACTIVE_VIEW_OF_KIND, 0, 0)));
    if (!designer || !designer->GetSafeHwnd()) return;
    if (IDispatch* document = designer->GetPageDocument()) call.ReturnObject(document);
}

// The breakpoints scripts set, as Breakpoint objects. One whose mark has gone
// from its file is dropped from the registry instead of being listed.
void GetBreakpointList(HostCall& call)
{
    auto* list = new CXList;
    for (const ListedScriptBreakpoint& listed : ListScriptBreakpoints()) {
        CXBreakpoint* object = CXBreakpoint::FromRegistered(listed.breakpoint);
        if (object && CXBookmark::MarkLine(object->m_strPath, object->m_strName) >= 0)
            list->AddObject(object, true);
        else
            UnregisterScriptBreakpoint(listed.path, listed.key);
        listed.breakpoint->Release();
    }
    call.ReturnObject(list->GetIDispatch(FALSE)); // the creator's reference passes to the result
}
// Editor object end

// Popups
// A list of the script's values next to a point of an editor (a Range) or
// of the screen (a Point); the user's pick runs the notify script. The list
// lives on the user-interface thread: a script on a thread of its own has
// the main window make it.
void ShowPopupList(HostCall& call)
{
    const std::u16string member = u"showPopupList()";
    auto* editor = static_cast<CXEditor*>(GetObjectParam(call.Any(0), u"1", member, RUNTIME_CLASS(CXEditor)));
    const auto* items = static_cast<const CXList*>(GetObjectParam(call.Any(3), u"4", member, RUNTIME_CLASS(CXList)));
    if (items->GetCount() < 1) return;
    CPopupListBox::Request request;
    const HWND window = editor->Window();
    if (auto* range = static_cast<CXRange*>(VariantToObject(call.Any(1), RUNTIME_CLASS(CXRange))); range && window) {
        const TextPosition start{static_cast<int>(range->m_nStartLine), static_cast<int>(range->m_nStartChar)};
        POINT screen{0, 0};
        if (::SendMessage(window, UM_EDITOR_SHOW_POPUP_LIST, reinterpret_cast<WPARAM>(&screen),
                          reinterpret_cast<LPARAM>(&start)))
            request.at = CPoint(screen);
    } else if (CXPoint* point = CXPoint::FromVariant(call.Any(1))) {
        request.at = CPoint(point->m_x, point->m_y);
    }
    request.size = call.Missing(2) ? nullptr : CXPoint::FromVariant(call.Any(2));
    request.items = items;
    request.notifyScript = CString(call.Str(4).c_str());
    request.typedPrefix = CString(call.Str(5).c_str());
    request.images = call.Missing(6) ? nullptr : &call.Any(6);
    request.owner = editor->GetIDispatch(FALSE);
    const HWND main = GetMainFrameWindow();
    if (!main) return;
    request.parent = g_pMainFrame;
    if (::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId())
        CPopupListBox::ShowFor(request);
    else
        SendToMainFrame(UM_SHOW_POPUP_LIST, 0, reinterpret_cast<LPARAM>(&request));
}
// Popups end
// Document object
// A new Document for the path of the open document at the index (counting
// the user's documents shown in windows); empty when there is none.
void GetDocument(HostCall& call)
{
    CString path;
    if (!SendToMainFrame(UM_GET_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&path), call.Int(0))) return;
    auto* document = new CXDocument;
    document->SetPathName(path);
    call.ReturnObject(document->GetIDispatch(FALSE)); // the creator's reference passes to the result
}
// Document object end

// Reached only once the target's class is registered without the member
// having been built for it: the same refusal as before.
// Output object
// A new Output object bound to the named tab (a note tab for getNotes) or,
// for a path, to that file's editor.
void AttachOutput(HostCall& call, bool note)
{
    const std::u16string name = call.Str(0);
    auto* output = new CXOutput;
    output->AttachToTab(name.c_str(), call.Bool(1), note);
    call.ReturnObject(output->GetIDispatch(FALSE));
}

void GetOutput(HostCall& call) { AttachOutput(call, false); }

void GetNotes(HostCall& call) { AttachOutput(call, true); }
// Output object end

// Project object
// A new Project object when a project is open after the request; empty otherwise.
void ReturnCurrentProject(HostCall& call)
{
    if (g_currentProject) call.ReturnObject((new CXProject)->GetIDispatch(FALSE));
}

void GetCurrentProject(HostCall& call) { ReturnCurrentProject(call); }

// Opens the project file, or makes a new one where none exists; the project
// that was open is saved and closed first.
void OpenProject(HostCall& call)
{
    const std::u16string path = call.Path(0);
    SendToMainFrame(UM_OPEN_PROJECT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    ReturnCurrentProject(call);
}

void NewProject(HostCall& call)
{
    const std::u16string path = call.Path(0);
    SendToMainFrame(UM_NEW_PROJECT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    ReturnCurrentProject(call);
}
// Project object end

// Solution object
// A new Solution object when a solution is open after the request; empty otherwise.
void ReturnCurrentSolution(HostCall& call)
{
    if (g_currentSolution) call.ReturnObject((new CXSolution)->GetIDispatch(FALSE));
}

void GetCurrentSolution(HostCall& call) { ReturnCurrentSolution(call); }

// Opens the solution file, or makes a new one where none exists; the
// project or solution that was open is saved and closed first.
void OpenSolution(HostCall& call)
{
    const std::u16string path = call.Path(0);
    SendToMainFrame(UM_OPEN_SOLUTION, 0, reinterpret_cast<LPARAM>(path.c_str()));
    ReturnCurrentSolution(call);
}

void NewSolution(HostCall& call)
{
    const std::u16string path = call.Path(0);
    SendToMainFrame(UM_NEW_SOLUTION, 0, reinterpret_cast<LPARAM>(path.c_str()));
    ReturnCurrentSolution(call);
}
// Solution object end

void NotYet(HostCall& call) { call.Fail(call.CallName() + u" is not available in this version"); }

// Pages in windows of their own
// Where the browser control is missing no page can show: the members refuse.
void RequireBrowserControl(HostCall& call)
{
    if (!BrowserControlInstalled()) NotYet(call);
}

RECT RequiredRect(HostCall& call, const char16_t* member)
{
    return static_cast<CXRect*>(GetObjectParam(call.Any(2), u"3", member, RUNTIME_CLASS(CXRect)))->ToRect();
}

// A WebEdit object bound to the popup's view (one reference), or null.
IDispatch* WebEditOf(CKernoViewFrameWindow* frame)
{
    if (!frame || !frame->GetView()) return nullptr;
    auto* object = new CXWebEdit;
    object->SetHtmlWindow(frame->GetView());
    return object->GetIDispatch(FALSE);
}

void ShowHtmlPopup(HostCall& call)
{
    RequireBrowserControl(call);
    const std::u16string url = call.Str(0), title = call.Str(1);
    const RECT rect = RequiredRect(call, u"showHtmlPopup");
    const std::u16string notify = call.Str(3);
    IDispatch* object = nullptr;
    RunOnMainThread([&] {
        object = WebEditOf(CKernoViewFrameWindow::OpenPopup(rect, notify.c_str(), title.c_str(), url.c_str()));
    });
    call.ReturnObject(object); // the creator's reference passes to the result
}

// With a title and a Rect: a popup without notify script; otherwise the
// hidden "Script Dialog" whose page runs unseen.
void ShowHtmlWindow(HostCall& call)
{
    RequireBrowserControl(call);
    const std::u16string url = call.Str(0), title = call.Str(1);
    auto* rect = call.Missing(2) ? nullptr : static_cast<CXRect*>(VariantToObject(call.Any(2), RUNTIME_CLASS(CXRect)));
    const RECT bounds = rect ? rect->ToRect() : RECT{};
    const bool popup = !title.empty() && rect;
    IDispatch* object = nullptr;
    RunOnMainThread([&] {
        object = WebEditOf(popup ? CKernoViewFrameWindow::OpenPopup(bounds, u"", title.c_str(), url.c_str())
                                 : CKernoViewFrameWindow::OpenScriptDialog(url.c_str()));
    });
    call.ReturnObject(object);
}

// The fourth value is accepted and has no effect.
void ShowHtmlToolWindow(HostCall& call)
{
    RequireBrowserControl(call);
    const std::u16string url = call.Str(0), title = call.Str(1);
    const RECT rect = RequiredRect(call, u"showHtmlToolWindow");
    RunOnMainThread([&] { CModelessHtmlView::Open(rect, url.c_str(), title.c_str()); });
}
// Pages in windows of their own end

// The page in the program's browser view: a view with a browser control
// hands that control to the script inside a wrapper, which lets it go with
// the script's last reference. Empty when the page shows in no such view.
void OpenBrowser(HostCall& call)
{
    const std::u16string url = call.Str(0);
    const bool flag = call.Bool(1);
    IDispatch* object = nullptr;
    RunOnMainThread([&] {
        auto* document = reinterpret_cast<CDocument*>(
            ::SendMessage(GetMainFrameWindow(), UM_SHOW_HTML_HELP, flag ? 1 : 0, reinterpret_cast<LPARAM>(url.c_str())));
        POSITION pos = document ? document->GetFirstViewPosition() : nullptr;
        CView* view = pos ? document->GetNextView(pos) : nullptr;
        vesk::html::WebBrowserControl* control = nullptr;
        if (auto* kerno = dynamic_cast<CKernoView*>(view)) control = kerno->GetControl();
        else if (auto* web = dynamic_cast<CWebEdit*>(view)) control = web->GetControl();
        if (!control) return;
        if (IEWrapper* wrapper = IEWrapper::Wrap(control->Application())) object = wrapper->GetIDispatch(FALSE);
    });
    call.ReturnObject(object); // the wrapper's first reference passes to the result
}

constexpr HostTarget kEditor = ClassTarget(u"Editor");
constexpr HostTarget kDocument = ClassTarget(u"Document");
constexpr HostTarget kOutput = ClassTarget(u"Output");
constexpr HostTarget kBreakpoint = ClassTarget(u"Breakpoint");
constexpr HostTarget kProject = ClassTarget(u"Project");
constexpr HostTarget kSolution = ClassTarget(u"Solution");
constexpr HostTarget kDesigner = ClassTarget(u"DHTMLEditor");
constexpr HostTarget kHtmlDialog = ServiceTarget(u"HtmlDialog");
constexpr HostTarget kPopupList = ClassTarget(u"PopupList");

using enum HostKind;
using enum HostThread;

const HostMemberRow kRows[] = {
    {u"getActiveEditor", Method, {}, VT_VARIANT, true, UI, kEditor, false, GetActiveEditor},
    {u"getEditor", Method, {PAny, Opt(DefBool(false))}, VT_VARIANT, true, UI, kEditor, false, GetEditor},
    {u"openEditor", Method, {PAny, Opt(DefBool(false)), Opt(kNone)}, VT_VARIANT, true, UI,
     MessageTarget(UM_OPEN_EDITOR), false, OpenEditor},
    {u"newEditor", Method, {PAny, Opt(DefBool(false))}, VT_VARIANT, true, UI, MessageTarget(UM_OPEN_EDITOR), false,
     NewEditor},
    {u"getData", Method, {PStr}, VT_VARIANT, true, Caller, kNoTarget, false, GetData},
    {u"getDocument", Method, {Opt(DefInt(0))}, VT_VARIANT, false, UI, kDocument, false, GetDocument},
    {u"saveAll", Method, {Opt(DefBool(true))}, VT_BOOL, false, UI, MessageTarget(UM_AUTO_SAVE), false, SaveAll},
    {u"openFileIn", Method, {PStr}, VT_BOOL, false, UI, MessageTarget(UM_OPEN_FILE_IN), false, OpenFileIn},
    {u"getOutput", Method, {Opt(DefText(u"Results")), Opt(DefBool(true))}, VT_DISPATCH, true, UI, kOutput, false,
     GetOutput},
    {u"getNotes", Method, {Opt(DefText(u"Notes")), Opt(DefBool(true))}, VT_DISPATCH, true, UI, kOutput, false,
     GetNotes},
    {u"getBreakpointList", Method, {}, VT_DISPATCH, false, Caller, kBreakpoint, false, GetBreakpointList},
    {u"openProject", Method, {PStr}, VT_VARIANT, true, UI, kProject, false, OpenProject},
    {u"newProject", Method, {PStr}, VT_VARIANT, true, UI, kProject, false, NewProject},
    {u"getCurrentProject", Method, {}, VT_VARIANT, false, UI, kProject, false, GetCurrentProject},
    {u"saveProject", Method, {}, VT_BOOL, true, UI, MessageTarget(UM_SAVE_WORKSPACE), false, SaveProject},
    {u"openSolution", Method, {PStr}, VT_VARIANT, true, UI, kSolution, false, OpenSolution},
    {u"newSolution", Method, {PStr}, VT_VARIANT, true, UI, kSolution, false, NewSolution},
    {u"getCurrentSolution", Method, {}, VT_VARIANT, false, UI, kSolution, false, GetCurrentSolution},
    {u"getActiveWindow", Method, {Opt(DefText(u""))}, VT_VARIANT, true, UI, kEditor, false, GetActiveWindow},
    {u"getActiveDOM", Method, {}, VT_VARIANT, true, UI, kDesigner, false, GetActiveDOM},
    {u"getActiveDHTMLEditor", Method, {}, VT_VARIANT, true, UI, kDesigner, false, GetActiveDHTMLEditor},
    {u"openBrowser", Method, {PStr, PBool}, VT_VARIANT, false, UI, MessageTarget(UM_SHOW_HTML_HELP), false,
     OpenBrowser},
    {u"showHTMLDialog", Method, {PAny, PAny, Opt(DefText(u""))}, VT_VARIANT, false, Caller, kHtmlDialog, false,
     NotYet},
    {u"showHtmlPopup", Method, {PStr, PStr, PAny, Opt(DefText(u""))}, VT_VARIANT, false, Caller, kNoTarget, false,
     ShowHtmlPopup},
    {u"showHtmlWindow", Method, {PStr, PStr, Opt(kNone)}, VT_VARIANT, false, Caller, kNoTarget, false,
     ShowHtmlWindow},
    {u"showHtmlToolWindow", Method, {PStr, PStr, PAny, Opt(DefText(u""))}, VT_EMPTY, false, Caller, kNoTarget, false,
     ShowHtmlToolWindow},
    {u"showPopupList", Method, {PAny, PAny, Opt(kNone), PAny, PStr, Opt(DefText(u"")), Opt(kNone)}, VT_EMPTY, false,
     Caller, kPopupList, false, ShowPopupList},
};

} // namespace

std::span<const HostMemberRow> HostEditorMembers() { return kRows; }
