/*
 * Gives scripts a file to work with by path: its state on disk, its text in a window, and its
 * named values. Script calls arrive through a dispatch table whose lambdas unpack the arguments
 * and forward to the C++ methods. Opening, saving and closing first turn the path into a document
 * and then into that document's first view, by messages to the main window. The window state
 * captured on the way is what a later open restores. Serialization stores the path, that state and
 * the named values, and reads older record layouts too.
 */
#include "scriptobjects/data/CXDocument.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "browser/CKernoView.h"
#include "browser/webedit/CWebEdit.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CArchiveException.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CView.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/ui/CXWebEdit.h"

// The 2 is the schema written into new records and must move together with the checks in
// Serialize. VERSIONABLE_SCHEMA lets a record with another number reach Serialize instead of being
// refused beforehand.
IMPLEMENT_SERIAL(CXDocument, CCmdTarget, VERSIONABLE_SCHEMA | 2)

namespace {

CXDocument& Owner(DispCall& call) { return *static_cast<CXDocument*>(vesk::afx::DispOwner(call)); }

// An omitted argument comes back as VT_ERROR with DISP_E_PARAMNOTFOUND, the Automation convention
// for a missing optional parameter. One level of VARIANT reference is followed. The result points
// into the call or at the static, so it must not outlive the call.
const VARIANT& Arg(const DispCall& call, UINT i)
{
    static const VARIANT missing = [] {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_ERROR;
        v.scode = DISP_E_PARAMNOTFOUND;
        return v;
    }();
    if (i >= call.ArgCount()) return missing;
    const VARIANT& v = call.Arg(i);
    if (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal) return *v.pvarVal;
    return v;
}

// A missing argument and one that cannot be converted both count as false. A number such as 5
// converts to VARIANT_TRUE and so counts as true.
bool BoolArg(const DispCall& call, UINT i)
{
    const VARIANT& v = Arg(call, i);
    VARIANT out;
    VariantInit(&out);
    if (V_VT(&v) == VT_ERROR || FAILED(VariantChangeType(&out, const_cast<VARIANT*>(&v), 0, VT_BOOL))) return false;
    return out.boolVal != VARIANT_FALSE;
}

// Clearing after the hand-over drops the reference that the VARIANT from Open carries. The caller
// must not use or clear the value again.
void ReturnOwned(DispCall& call, VARIANT& value)
{
    call.ReturnVariant(value);
    VariantClear(&value);
}

// Compares the main window's owning thread with the current one. With no main window the answer is
// false, so callers skip their view work then too.
bool OnUiThread()
{
    const HWND main = GetMainFrameWindow();
    return main && ::GetWindowThreadProcessId(main, nullptr) == ::GetCurrentThreadId();
}

// MDIGetActive fills the flag along with the child it returns, so having no active child gives
// false whatever the flag holds.
bool ActiveChildMaximized()
{
    auto* mdi = dynamic_cast<CMDIFrameWnd*>(g_pMainFrame);
    if (!mdi || !::IsWindow(mdi->m_hWnd)) return false;
    BOOL maximized = FALSE;
    return mdi->MDIGetActive(&maximized) && maximized;
}

// An empty path gets the same answer as a file that is not there, so `exists` and `directory` are
// both false for it.
DWORD Attributes(const CString& path)
{
    return path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(path);
}

// The script object of a document's first view: an editor view hands out
// its own Editor object, a web-edit or HTML view a new WebEdit object bound
// to it. Empty for other views.
VARIANT ScriptObjectOf(CView* view)
{
    VARIANT result;
    VariantInit(&result);
    auto* page = dynamic_cast<CWebEdit*>(view);
    // The web-edit test comes first and rules out the second cast, so exactly one of the two
    // pointers is set when the new object is bound below.
    auto* html = page ? nullptr : dynamic_cast<CKernoView*>(view);
    if ((page || html) && ::IsWindow(view->m_hWnd)) {
        auto* web = new CXWebEdit;
        if (page) web->SetEditorWindow(page);
        else web->SetHtmlWindow(html);
        result.vt = VT_DISPATCH;
        result.pdispVal = web->GetIDispatch(FALSE); // the creator's reference passes to the result
        return result;
    }
    auto* edit = dynamic_cast<CSourceEdit*>(view);
    IDispatch* editor = nullptr;
    // The view writes the pointer into this local while the message is handled. Both a nonzero
    // answer and a non-null pointer are needed before the result becomes VT_DISPATCH.
    if (edit && ::IsWindow(edit->m_hWnd) &&
        ::SendMessage(edit->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor)) && editor) {
        result.vt = VT_DISPATCH;
        result.pdispVal = editor; // the reference the view gave
    }
    return result;
}

// Null goes in and null comes out, which lets callers nest the document lookup inside this call
// and test just the view.
CView* FirstView(void* document)
{
    return document ? reinterpret_cast<CView*>(SendToMainFrame(UM_GET_FIRST_VIEW, 0, reinterpret_cast<LPARAM>(document)))
                    : nullptr;
}

// Builds the member table on top of the base class's. The numbers are the dispatch ids, so each
// must stay unique within the table.
DispatchTable MakeDocumentDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    const DispParam optional{VT_VARIANT, true};
    table.Property(u"type", 1, VT_BSTR, [](DispCall& call) {
        g_pLastTypedObject = &Owner(call);
        call.Return(u"Document");
    });
    table.Property(u"path", 2, VT_BSTR, [](DispCall& call) { call.Return(Owner(call).GetPathName().View()); });
    // Two names share one implementation: `load` and `open` both run Open and differ in nothing
    // but their id.
    for (const auto& [name, id] : {std::pair{u"load", 3}, std::pair{u"open", 4}}) {
        table.Method(name, id, VT_VARIANT, {}, [](DispCall& call) {
            VARIANT result = Owner(call).Open();
            ReturnOwned(call, result);
        });
    }
    table.Method(u"save", 5, VT_BOOL, {}, [](DispCall& call) { call.Return(Owner(call).Save()); });
    // Both flags may be left out: close() arrives as Close(false, false).
    table.Method(u"close", 6, VT_BOOL, {optional, optional},
                 [](DispCall& call) { call.Return(Owner(call).Close(BoolArg(call, 0), BoolArg(call, 1))); });
    // A directory does not count as existing here. For a folder path `exists` is false and
    // `directory` true; for a missing path both are false.
    table.Method(u"exists", 7, VT_BOOL, {}, [](DispCall& call) {
        const DWORD a = Attributes(Owner(call).GetPathName());
        call.Return(a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY));
    });
    table.Method(u"directory", 8, VT_BOOL, {}, [](DispCall& call) {
        const DWORD a = Attributes(Owner(call).GetPathName());
        call.Return(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0);
    });
    table.Method(u"getProperty", 9, VT_VARIANT, {optional, optional},
                 [](DispCall& call) { Owner(call).Properties().GetMember(call); });
    table.Method(u"setProperty", 10, VT_BOOL, {optional, optional},
                 [](DispCall& call) { Owner(call).Properties().SetMember(call); });
    table.Method(u"removeProperty", 11, VT_VARIANT, {optional},
                 [](DispCall& call) { Owner(call).Properties().RemoveMember(call); });
    return table;
}

// Runs during static initialization, so the name is registered without an explicit call. The
// constructor mentions the constant to keep it referenced.
const bool kRegistered = [] {
    RegisterHostTarget(u"Document");
    return true;
}();

} // namespace

const DispatchTable* CXDocument::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXDocument::GetThisDispatchTable()
{
    // Built on first use and kept for the rest of the run, so the pointer handed out by
    // GetDispatchTable stays valid.
    static const DispatchTable table = MakeDocumentDispatchTable();
    return table;
}

CXDocument::CXDocument()
{
    (void)kRegistered;
    // Must come before any GetIDispatch call, since MFC gives out no dispatch interface for an
    // object without it.
    EnableAutomation();
    // All zero, its length too, until a window's state is captured or read.
    m_viewState.length = 0;
}

CXDocument::~CXDocument() = default;

// The pointer is good for immediate use and is not kept, because the document may close between
// two script calls. An empty path is answered without asking the main window.
void* CXDocument::FindOpenDocument() const
{
    if (m_strPath.IsEmpty()) return nullptr;
    return reinterpret_cast<void*>(SendToMainFrame(UM_FIND_OPEN_DOCUMENT, 0, reinterpret_cast<LPARAM>(m_strPath.GetString())));
}

// A null view, or one that is no source editor, leaves the earlier captured state as it was.
// Callers test OnUiThread first.
void CXDocument::CaptureViewState(void* view)
{
    // Only the user-interface thread reads a view.
    if (auto* edit = dynamic_cast<CSourceEdit*>(static_cast<CView*>(view)); edit && ::IsWindow(edit->m_hWnd))
        m_viewState = edit->GetViewState();
}

void CXDocument::SetPathName(const CString& path)
{
    // Stored before the early return and before the lookup, since FindOpenDocument reads this
    // member.
    m_strPath = path;
    if (path.IsEmpty() || path[0] == u'@' || path[0] == u'$' || !OnUiThread()) return;
    if (CView* view = FirstView(FindOpenDocument())) CaptureViewState(view);
}

// Gives an empty VARIANT for a missing file or a directory. A document that is already open just
// yields its view's script object; the options and the restored state apply to a newly opened one.
VARIANT CXDocument::Open()
{
    VARIANT result;
    VariantInit(&result);
    const DWORD attributes = Attributes(m_strPath);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return result;
    if (CView* view = FirstView(FindOpenDocument())) return ScriptObjectOf(view);
    OpenDocumentOptions options;
    options.makeVisible = 1;
    options.activate = 0;
    const LRESULT document = SendToMainFrame(UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options),
                                             reinterpret_cast<LPARAM>(m_strPath.GetString()));
    if (CView* view = FirstView(reinterpret_cast<void*>(document))) {
        // The new window goes where this document's window was.
        auto* edit = dynamic_cast<CSourceEdit*>(view);
        // Restored before the script object is handed out, so the script meets the window already
        // in its old position.
        if (edit && m_viewState.IsPresent())
            ::SendMessage(edit->m_hWnd, UM_EDITOR_RESTORE_VIEW_STATE, reinterpret_cast<WPARAM>(&m_viewState), 0);
        result = ScriptObjectOf(view);
    }
    // Sent whether or not a view was obtained, once the result has been built.
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 1);
    return result;
}

// Answers false off the user-interface thread or when the path has no open view. Otherwise the
// main window's answer to the save decides.
bool CXDocument::Save()
{
    if (!OnUiThread()) return false;
    CView* view = FirstView(FindOpenDocument());
    if (!view) return false;
    CaptureViewState(view);
    return SendToMainFrame(UM_SAVE_DOCUMENT, 0, reinterpret_cast<LPARAM>(view)) != 0;
}

// Closes the document's other windows first and its first view last, and returns the main window's
// answer for that last one. Off the user-interface thread the view list is not walked, so just the
// first view is closed.
bool CXDocument::Close(bool flag1, bool flag2)
{
    void* document = FindOpenDocument();
    CView* first = FirstView(document);
    if (!first) return false;
    // The other windows of the document close as a user would close them.
    std::vector<HWND> others;
    // Frames are gathered before any is closed, because closing a window changes the list being
    // walked.
    if (OnUiThread()) {
        auto* doc = static_cast<CDocument*>(document);
        POSITION pos = doc->GetFirstViewPosition();
        while (pos)
            if (CView* view = doc->GetNextView(pos); view && view != first)
                if (CFrameWnd* frame = view->GetParentFrame()) others.push_back(frame->m_hWnd);
    }
    // Closing one frame can destroy another, and two views may share a frame and list it twice, so
    // each handle is checked again right before use.
    for (HWND frame : others)
        if (::IsWindow(frame)) ::SendMessage(frame, WM_CLOSE, 0, 0);
    // Has to precede the close message, after which the window may no longer exist to be read.
    if (OnUiThread()) CaptureViewState(first);
    // The first flag travels in the low word and the second in the high word: close(true, false)
    // sends 1, close(false, true) sends 0x10000.
    return SendToMainFrame(UM_CLOSE_VIEW, MAKEWPARAM(flag1 ? 1 : 0, flag2 ? 1 : 0), reinterpret_cast<LPARAM>(first)) != 0;
}

VARIANT CXDocument::GetProperty(const std::u16string& name, const VARIANT* fallback) const
{
    return m_properties.Get(name, fallback);
}

void CXDocument::SetProperty(const std::u16string& name, const VARIANT& value) { m_properties.Set(name, value); }

VARIANT CXDocument::RemoveProperty(const std::u16string& name) { return m_properties.Remove(name); }

// Store and load must keep the same field order. Schema 0 has path, number and view state; schema
// 1 puts the maximized flag in front; schema 2 appends the named values.
void CXDocument::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<int>(ActiveChildMaximized() ? 1 : 0);
        ar << m_strPath;
        ar << static_cast<int>(m_nStoredValue);
        m_viewState.Store(ar);
        m_properties.Store(ar);
        return;
    }
    // Read once into a local, because MFC resets the archive's schema after handing it out.
    const UINT schema = ar.GetObjectSchema();
    // A record written by a later program has fields this one cannot place.
    if (schema > 2) AfxThrowArchiveException(CArchiveException::badSchema);
    if (schema >= 1) {
        int maximized = 0;
        ar >> maximized;
        // As a project file's window list does: windows opened from here on
        // restore maximised when the writer's were.
        g_restoreMaximized = maximized;
    }
    int stored = 0;
    ar >> m_strPath >> stored;
    m_nStoredValue = stored;
    m_viewState.Load(ar);
    // Cleared for every schema, so loading a schema 1 record does not leave the object's earlier
    // named values behind.
    m_properties.Clear();
    if (schema >= 2) m_properties.Load(ar);
}
