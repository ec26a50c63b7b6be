/*
 * Lets scripts drive a web-edit view or an HTML view through one dispatch table. A call reaches a
 * table entry, which finds its object through Owner and asks EditorWindow, EditorHandle or
 * HtmlHandle for the live target; null there means no work or an empty result. The entry then
 * sends a window message, calls the view, or goes on to its document and template. SetEditorWindow
 * and SetHtmlWindow announce the object's IDispatch to the window, and rebinding or destruction
 * withdraws it. A view pointer and its handle change together, because the handle decides whether
 * the pointer may be used.
 */
#include "scriptobjects/ui/CXWebEdit.h"

#include "app/shared/CXRect.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "browser/CKernoView.h"
#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"
#include "browser/webedit/CWebEditScriptCommand.h"
#include "editor/view/EditorMessages.h" // UM_EDITOR_ATTACH_CLIENT, UM_EDITOR_DETACH_CLIENT
#include "languages/views/popup/CPopupFrameWnd.h"
#include "mainframe/MainFrameMessages.h"
#include "scripting/ThreadBoundDispatch.h"
#include "scripting/objects/HostMemberTable.h"

#include "platform/base/thread.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/com/oleauto.h"
#include "platform/win/winuser.h"

#include <string>

IMPLEMENT_DYNAMIC(CXWebEdit, CCmdTarget)

namespace {

// The unchecked cast relies on this table being served for CXWebEdit objects.
CXWebEdit& Owner(DispCall& call) { return *static_cast<CXWebEdit*>(vesk::afx::DispOwner(call)); }

bool OnMainWindowThread()
{
    // Compares the thread that created the main window with the current one; without a main window
    // the answer is false.
    const HWND main = GetMainFrameWindow();
    return main && ::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId();
}

// The argument as text; `fallback` when it is missing.
CString TextArg(DispCall& call, UINT i, const char16_t* fallback)
{
    if (call.IsMissing(i)) return CString(fallback);
    return CString(StringFromVariant(call.Arg(i), fallback).c_str());
}

// openPopupTextEditor (load, title, read-only, file type, rectangle, save,
// data): the popup's Editor object, or empty when nothing opened. The main
// window makes the popup on its thread; the callbacks of a script running
// on a thread of its own are called on that thread.
void OpenPopupTextEditor(DispCall& call)
{
    // The index counts from 0 and the text from 1, so argument 4 is reported as "5".
    auto* rect = static_cast<CXRect*>(GetObjectParam(call.Arg(4), u"5", u"openPopupEditor", RUNTIME_CLASS(CXRect)));
    CXWebEdit& self = Owner(call);
    CPopupFrameWnd::OpenRequest request;
    request.fileType = TextArg(call, 3, u"txt");
    request.title = call.ArgStr(1).c_str();
    request.readOnly = call.ArgBool(2) ? TRUE : FALSE;
    request.rect = CRect(rect->ToRect());
    request.owner = self.EditorWindow();
    request.ownerWindow = self.EditorHandle();
    // Leaves before any VARIANT holds a value, so there is nothing to clear on this path.
    if (!request.owner || !GetMainFrameWindow()) return;
    VARIANT none;
    VariantInit(&none);
    // Decides both how the callbacks are passed and how the popup is opened; the two choices must
    // agree.
    const bool here = OnMainWindowThread();
    VARIANT load, save, data;
    VariantInit(&load);
    VariantInit(&save);
    VariantInit(&data);
    if (here) {
        // VariantCopyInd follows a by-reference argument to its value, so the copy owns what it
        // holds.
        VariantCopyInd(&load, const_cast<VARIANT*>(&call.Arg(0)));
        VariantCopyInd(&save, const_cast<VARIANT*>(call.IsMissing(5) ? &none : &call.Arg(5)));
    } else {
        // The binding has to happen here, while still on the script's own thread. Both targets are
        // empty, so plain assignment overwrites nothing that needs clearing.
        load = ThreadBoundDispatch::BindToThisThread(call.Arg(0));
        save = ThreadBoundDispatch::BindToThisThread(call.IsMissing(5) ? none : call.Arg(5));
    }
    if (!call.IsMissing(6)) VariantCopyInd(&data, const_cast<VARIANT*>(&call.Arg(6)));
    // The request merely points at these locals, so they may be cleared only after the opening
    // call has returned.
    request.load = &load;
    request.save = &save;
    request.data = &data;
    if (here)
        CPopupFrameWnd::OpenFor(request);
    else
        SendToMainFrame(UM_OPEN_POPUP_EDITOR, 0, reinterpret_cast<LPARAM>(&request));
    // The popup keeps copies of its own.
    VariantClear(&load);
    VariantClear(&save);
    VariantClear(&data);
    // The editor arrives with a reference that this function gives up once the result has been
    // set.
    if (request.editor) {
        call.Return(request.editor);
        request.editor->Release();
    }
}

void SendToEditor(DispCall& call, UINT message, LPARAM lParam)
{
    // The payload travels in lParam, with wParam 0; without a live editor window nothing is sent.
    if (const HWND window = Owner(call).EditorHandle()) ::SendMessage(window, message, 0, lParam);
}

CDocument* Document(DispCall& call)
{
    // Null when the view is gone or has no document, so callers have to test the result.
    CWebEdit* view = Owner(call).EditorWindow();
    return view ? view->GetDocument() : nullptr;
}

CString TemplateText(DispCall& call, CDocTemplate::DocStringIndex index)
{
    CDocument* doc = Document(call);
    CString text;
    // Walks from document to template; if either is missing the text stays empty. The index picks
    // one part of the template's description string.
    if (CDocTemplate* type = doc ? doc->GetDocTemplate() : nullptr) type->GetDocString(text, index);
    return text;
}

// The window a page's rectangle belongs to: the HTML window's parent when
// there is one, else the editor window's.
std::vector<HWND> RectWindows(CXWebEdit& self)
{
    // Both parents are collected, the HTML window's first. Reading the rectangle uses the front
    // entry, while setting it moves each window in the list.
    std::vector<HWND> windows;
    for (const HWND window : {self.HtmlHandle(), self.EditorHandle()})
        if (const HWND parent = window ? ::GetParent(window) : nullptr) windows.push_back(parent);
    return windows;
}

void GetWindowRectMember(DispCall& call)
{
    const std::vector<HWND> windows = RectWindows(Owner(call));
    if (windows.empty()) return;
    // Zeroed first, so a failed GetWindowRect yields an empty rectangle and not random values.
    RECT rc{};
    ::GetWindowRect(windows.front(), &rc);
    auto* rect = new CXRect(rc);
    call.Return(rect->GetIDispatch(FALSE));
    // Gives up the reference the new object was created with, leaving the result to keep it alive.
    rect->GetIDispatch(FALSE)->Release();
}

void SetWindowRectMember(DispCall& call)
{
    auto* rect = static_cast<CXRect*>(
        GetObjectParam(call.Arg(call.ArgCount() - 1), u"1", u"SetWindowRect", RUNTIME_CLASS(CXRect)));
    const RECT rc = rect->ToRect();
    // SetWindowPos wants a size, not a right and bottom edge: left 100 and right 500 become a
    // width of 400.
    for (const HWND parent : RectWindows(Owner(call))) {
        ::SetWindowPos(parent, nullptr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void PushUndoCommand(DispCall& call)
{
    CWebEdit* view = Owner(call).EditorWindow();
    if (!view) return;
    VARIANT none;
    VariantInit(&none);
    // Stays true when the argument is missing or cannot be converted: the number 0 turns it off,
    // the text "abc" leaves it on.
    bool repeatable = true;
    if (!call.IsMissing(4)) {
        VARIANT flag;
        VariantInit(&flag);
        if (SUCCEEDED(VariantChangeType(&flag, const_cast<VARIANT*>(&call.Arg(4)), 0, VT_BOOL)))
            repeatable = flag.boolVal != VARIANT_FALSE;
    }
    // The explicit reference return type avoids a bitwise VARIANT copy; `none` must therefore live
    // until the command has been constructed.
    const auto arg = [&](UINT i) -> const VARIANT& { return call.IsMissing(i) ? none : call.Arg(i); };
    view->PushCommand(new CWebEditScriptCommand(call.ArgStr(0).c_str(), repeatable ? TRUE : FALSE, arg(1), arg(2),
                                                arg(3)));
}

DispatchTable MakeWebEditDispatchTable()
{
    // Starts from a copy of the base class's table and adds the members below to it.
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    const DispParam any{VT_VARIANT, false};
    const DispParam optional{VT_VARIANT, true};
    // A setter finds the new value as the last argument of the call, hence ArgCount() - 1 here and
    // in the setters below.
    table.Property(
        u"signature", 1, VT_BSTR, [](DispCall& call) { call.Return(Owner(call).m_strSignature.View()); },
        [](DispCall& call) { Owner(call).m_strSignature = call.ArgStr(call.ArgCount() - 1).c_str(); });
    table.Property(
        u"modified", 2, VT_BOOL,
        [](DispCall& call) {
            // The flag is not stored here: reading and writing both go to the editor window by a
            // synchronous message.
            const HWND window = Owner(call).EditorHandle();
            call.Return(window && ::SendMessage(window, UM_EDITOR_IS_MODIFIED, 0, 0) != 0);
        },
        [](DispCall& call) {
            if (const HWND window = Owner(call).EditorHandle())
                ::SendMessage(window, UM_EDITOR_SET_MODIFIED, 0, call.ArgBool(call.ArgCount() - 1) ? 1 : 0);
        });
    table.Property(u"type", 3, VT_BSTR, [](DispCall& call) {
        // Reading `type` has a side effect: it records this object in a global pointer.
        g_pLastTypedObject = &Owner(call);
        call.Return(u"WebEdit");
    });
    table.Property(u"editorPath", 4, VT_BSTR, [](DispCall& call) {
        CWebEdit* view = Owner(call).EditorWindow();
        call.Return(view ? view->GetPageAddress().View() : std::u16string_view());
    });
    table.Property(
        u"destinationPath", 5, VT_BSTR,
        [](DispCall& call) {
            CDocument* doc = Document(call);
            call.Return(doc ? doc->GetPathName().View() : std::u16string_view());
        },
        [](DispCall& call) {
            const std::u16string path = call.ArgStr(call.ArgCount() - 1);
            // An empty path is ignored. TRUE asks MFC to add the path to the recent-file list as
            // well.
            if (CDocument* doc = Document(call); doc && !path.empty()) doc->SetPathName(path.c_str(), TRUE);
        });
    table.Property(u"fileFilter", 6, VT_BSTR,
                   [](DispCall& call) { call.Return(TemplateText(call, CDocTemplate::filterExt).View()); });
    table.Property(u"fileFilterDescription", 7, VT_BSTR,
                   [](DispCall& call) { call.Return(TemplateText(call, CDocTemplate::filterName).View()); });
    table.Property(u"optionsFile", 8, VT_BSTR, [](DispCall& call) {
        CWebEdit* view = Owner(call).EditorWindow();
        // The joined string is a temporary that lives until this statement ends; keeping its
        // View() in a variable would leave it dangling. A folder "C:/forms" gives
        // "C:/forms/options.map".
        call.Return(view ? (view->GetEditorFolder() + u"/options.map").View() : std::u16string_view());
    });
    table.Property(u"editorFolder", 9, VT_BSTR, [](DispCall& call) {
        CWebEdit* view = Owner(call).EditorWindow();
        call.Return(view ? view->GetEditorFolder().View() : std::u16string_view());
    });
    table.Property(u"fileTypeName", 10, VT_BSTR,
                   [](DispCall& call) { call.Return(TemplateText(call, CDocTemplate::fileNewName).View()); });
    table.Property(
        u"name", 11, VT_BSTR,
        [](DispCall& call) {
            CWebEdit* view = Owner(call).EditorWindow();
            if (!view) return call.Return(u"");
            // The document's title wins, even if empty; the parent window's caption serves only
            // without a document, cut to 511 characters plus the terminator.
            if (CDocument* doc = view->GetDocument()) return call.Return(doc->GetTitle().View());
            TCHAR text[512] = {};
            if (const HWND parent = ::GetParent(view->GetSafeHwnd())) ::GetWindowText(parent, text, 512);
            call.Return(text);
        },
        [](DispCall& call) {
            CWebEdit* view = Owner(call).EditorWindow();
            if (!view) return;
            const std::u16string name = call.ArgStr(call.ArgCount() - 1);
            // Writes to the same place the getter reads from, document first, so a script reads
            // back what it set.
            if (CDocument* doc = view->GetDocument()) doc->SetTitle(name.c_str());
            else if (const HWND parent = ::GetParent(view->GetSafeHwnd())) ::SetWindowText(parent, name.c_str());
        });
    table.Property(u"windowRect", 12, VT_VARIANT, GetWindowRectMember, SetWindowRectMember);
    table.Property(
        u"processDialogMessages", 13, VT_BOOL,
        [](DispCall& call) {
            CWebEdit* view = Owner(call).EditorWindow();
            call.Return(view && view->GetDialogMode());
        },
        [](DispCall& call) {
            if (CWebEdit* view = Owner(call).EditorWindow()) view->SetDialogMode(call.ArgBool(call.ArgCount() - 1));
        });
    table.Method(u"getScripts", 14, VT_VARIANT, {}, [](DispCall& call) {
        CWebEdit* view = Owner(call).EditorWindow();
        if (IDispatch* script = view ? view->GetDocumentScript() : nullptr) {
            call.Return(script);
            // GetDocumentScript hands over a reference, which is dropped after the result is set.
            script->Release();
        }
    });
    table.Method(u"pushUndoCommand", 15, VT_EMPTY, {DispParam{VT_BSTR}, any, any, any, optional}, PushUndoCommand);
    table.Method(u"openPopupTextEditor", 16, VT_VARIANT,
                 {any, DispParam{VT_BSTR}, DispParam{VT_BOOL}, optional, any, any, any}, OpenPopupTextEditor);
    table.Method(u"showPopupTextEditors", 17, VT_EMPTY, {DispParam{VT_BOOL}},
                 [](DispCall& call) { SendToEditor(call, UM_WEBEDIT_SHOW_CHILDREN, call.ArgBool(0) ? 1 : 0); });
    table.Method(u"closePopupTextEditors", 18, VT_EMPTY, {},
                 [](DispCall& call) { SendToEditor(call, UM_WEBEDIT_UPDATE, 0); });
    table.Method(u"close", 19, VT_EMPTY, {optional}, [](DispCall& call) {
        // By default the close is posted, so the script's call returns before the window handles
        // it; false sends it and waits.
        bool post = true;
        if (!call.IsMissing(0)) {
            VARIANT flag;
            VariantInit(&flag);
            if (SUCCEEDED(VariantChangeType(&flag, const_cast<VARIANT*>(&call.Arg(0)), 0, VT_BOOL)))
                post = flag.boolVal != VARIANT_FALSE;
        }
        CXWebEdit& self = Owner(call);
        // Both handles are read before the first close. If closing one parent synchronously
        // destroys the other window, GetParent answers null and the loop moves on.
        for (const HWND window : {self.HtmlHandle(), self.EditorHandle()}) {
            const HWND parent = window ? ::GetParent(window) : nullptr;
            if (!parent) continue;
            if (post)
                ::PostMessage(parent, WM_CLOSE, 0, 0);
            else
                ::SendMessage(parent, WM_CLOSE, 0, 0);
        }
    });
    table.Method(u"openUrl", 20, VT_EMPTY, {DispParam{VT_BSTR}}, [](DispCall& call) {
        CXWebEdit& self = Owner(call);
        const std::u16string url = call.ArgStr(0);
        // The editor view takes precedence. FromHandlePermanent makes no temporary wrapper, so a
        // null or unmapped handle gives null, and so does a window of another class.
        if (CWebEdit* view = self.EditorWindow()) view->OpenUrl(u"", url.c_str(), TRUE);
        else if (auto* html = dynamic_cast<CKernoView*>(CWnd::FromHandlePermanent(self.HtmlHandle())))
            html->OpenUrl(url.c_str());
    });
    table.Method(u"ReleaseEditor", 21, VT_ERROR, {DispParam{VT_BSTR}}, [](DispCall& call) {
        // The string argument is not read; the result is an error-typed VARIANT carrying S_OK.
        Owner(call).ReleaseEditor();
        call.Result().vt = VT_ERROR;
        call.Result().scode = S_OK;
    });
    table.Method(u"isVisible", 22, VT_VARIANT, {}, [](DispCall& call) {
        const CXWebEdit& self = Owner(call);
        const HWND window = self.HtmlHandle() ? self.HtmlHandle() : self.EditorHandle();
        // IsWindowVisible also looks at the parents, so a view inside a hidden frame counts as
        // invisible.
        call.Return(window && ::IsWindowVisible(window) != FALSE);
    });
    return table;
}

// Registration runs once, as a side effect of initialising this constant.
const bool kRegistered = [] {
    RegisterHostTarget(u"WebEdit");
    return true;
}();

} // namespace

CXWebEdit::CXWebEdit()
{
    (void)kRegistered;
    // Needed before GetIDispatch can hand out an interface, which Attach and Detach rely on.
    EnableAutomation();
}

CXWebEdit::~CXWebEdit()
{
    // After ReleaseEditor, or once a window is destroyed, its handle reads null and no message
    // goes out.
    Detach(HtmlHandle());
    Detach(EditorHandle());
}

const DispatchTable* CXWebEdit::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXWebEdit::GetThisDispatchTable()
{
    // Built on the first call and shared by all instances, which is why the entries get their
    // object from the call and capture nothing.
    static const DispatchTable table = MakeWebEditDispatchTable();
    return table;
}

void CXWebEdit::Attach(HWND window)
{
    // FALSE means no reference is added: the message carries a borrowed pointer.
    if (window) ::SendMessage(window, UM_EDITOR_ATTACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
}

void CXWebEdit::Detach(HWND window)
{
    if (window) ::SendMessage(window, UM_EDITOR_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
}

void CXWebEdit::SetEditorWindow(CWebEdit* view)
{
    // Must come before the members change, or the old window would not be told. A null view just
    // unbinds and leaves the previous signature in place.
    Detach(EditorHandle());
    m_pEditorWindow = view;
    m_hwndEditor = view ? view->GetSafeHwnd() : nullptr;
    Attach(EditorHandle());
    if (view) {
        const std::string number = std::to_string(view->GetSerialNumber());
        // Widens the digits one by one, which works because they are ASCII: 42 becomes u"42".
        m_strSignature = CString(std::u16string(number.begin(), number.end()));
    }
}

void CXWebEdit::SetHtmlWindow(CWnd* view)
{
    // Same order as for the editor window, but the signature is left alone.
    Detach(HtmlHandle());
    m_pHtmlWindow = view;
    m_hwndHtml = view ? view->GetSafeHwnd() : nullptr;
    Attach(HtmlHandle());
}

void CXWebEdit::ReleaseEditor()
{
    // Sends no detach message, so a view calling this while it goes away is not called back. The
    // signature remains readable.
    m_pEditorWindow = nullptr;
    m_hwndEditor = nullptr;
    m_pHtmlWindow = nullptr;
    m_hwndHtml = nullptr;
}

// A destroyed window's handle stays stored but reads as null from here on.
HWND CXWebEdit::EditorHandle() const { return m_hwndEditor && ::IsWindow(m_hwndEditor) ? m_hwndEditor : nullptr; }

HWND CXWebEdit::HtmlHandle() const { return m_hwndHtml && ::IsWindow(m_hwndHtml) ? m_hwndHtml : nullptr; }

// The pointer itself cannot show whether the view still exists, so the window handle answers for
// it.
CWebEdit* CXWebEdit::EditorWindow() const { return EditorHandle() ? m_pEditorWindow : nullptr; }
