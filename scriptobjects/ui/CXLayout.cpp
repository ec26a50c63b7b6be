/*
 * Binds a script object to a layout view and carries the script's calls to it. SetLayoutWindow
 * makes the binding, and Close, ReleaseLayout and OnFinalRelease undo it; in between, members test
 * Window() and send messages to the view or, for opening, closing, saving and activating, to the
 * main window. The view pointer, window handle and visible flag are atomics, while the stored path
 * and the open edit group are guarded by m_lock. The lock is let go before a message is sent, so a
 * receiver that calls back into the object does not block on it.
 */
#include "scriptobjects/ui/CXLayout.h"

#include "app/documents/FileChecks.h"
#include "app/layout/COleLayoutEdit.h"
#include "app/layout/COleLayoutGroupCommand.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/EditorViewState.h"
#include "editor/view/ScriptEditRequest.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CView.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/data/CXFile.h"

#include <vector>

IMPLEMENT_SERIAL(CXLayout, CCmdTarget, 1)

namespace {

constexpr WPARAM kPrintCommand = 57608;

CXLayout& Owner(DispCall& call) { return *static_cast<CXLayout*>(vesk::afx::DispOwner(call)); }

bool CanRead(const CString& path)
{
    // Sharing both read and write lets a file that another program has open for writing still
    // count as readable. OPEN_EXISTING keeps the test from creating the file.
    const HANDLE file = ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(file);
    return true;
}

// Error 1001 as the object has always raised it, naming the file.
DispatchException CannotOpen(const CString& path)
{
    return DispatchException(1001, u"Cannot open the layout file \"" + std::u16string(path.View()) + u"\"");
}

CString TextArg(const DispCall& call, UINT i) { return CString(call.ArgStr(i).c_str()); }

// The COM object a value holds, directly or by reference; null for others.
IUnknown* ObjectOf(const VARIANT& value)
{
    // One VARIANT layer is taken off first, then the object is read directly or through its
    // reference. The pointer is borrowed: no reference is added, so it is good only while the
    // argument lives.
    const VARIANT* v = &value;
    if (V_VT(v) == (VT_VARIANT | VT_BYREF) && v->pvarVal) v = v->pvarVal;
    if (V_VT(v) == VT_DISPATCH) return v->pdispVal;
    if (V_VT(v) == VT_UNKNOWN) return v->punkVal;
    if (V_VT(v) == (VT_DISPATCH | VT_BYREF) && v->ppdispVal) return *v->ppdispVal;
    if (V_VT(v) == (VT_UNKNOWN | VT_BYREF) && v->ppunkVal) return *v->ppunkVal;
    return nullptr;
}

void BackupTo(CXLayout& layout, DispCall& call)
{
    const CString folder = TextArg(call, 0);
    // A bad folder is reported in the output and the script goes on; no error is raised.
    if (folder.IsEmpty() || !IsExistingFolder(folder)) {
        WriteOutput(u"Error: to Folder path \"" + folder + u"\" is not valid in call to Layout.backupTo\r\n");
        return;
    }
    // The view is cast to CView before it becomes a number, because the receiver casts it back as
    // a CView and the two addresses may differ under multiple inheritance.
    if (COleLayoutEdit* view = layout.View(); view && layout.Window())
        SendToMainFrame(UM_BACKUP_EDITOR, reinterpret_cast<WPARAM>(folder.GetString()),
                        reinterpret_cast<LPARAM>(static_cast<CView*>(view)));
}

// Setting no result gives the script an empty value.
void ReturnEmpty(DispCall&) {}

DispatchTable MakeLayoutDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    const DispParam optional{VT_VARIANT, true};
    table.Property(u"path", DISPID_UNKNOWN, VT_BSTR, [](DispCall& call) { call.Return(Owner(call).GetPathName().View()); });
    table.Property(u"lastModified", DISPID_UNKNOWN, VT_VARIANT, [](DispCall& call) {
        // As the File object answers: a date, or a number for a missing file.
        auto* file = new CXFile(Owner(call).GetPathName());
        // The value is owned here and cleared after it has been passed on. The CXFile serves this
        // one question and goes with its creation reference.
        VARIANT value = file->GetLastModified();
        file->ExternalRelease();
        call.ReturnVariant(value);
        VariantClear(&value);
    });
    table.Property(u"name", DISPID_UNKNOWN, VT_BSTR, [](DispCall& call) {
        const CString path = Owner(call).GetPathName();
        // For "C:\m\a.x" the last separator is at 4, so the name is "a.x". A path without a
        // separator gives an empty name, not the whole text.
        const int separator = LastSeparator(path);
        call.Return(separator < 0 ? CString().View() : path.Mid(separator + 1).View());
    });
    table.Property(u"type", DISPID_UNKNOWN, VT_BSTR, [](DispCall& call) {
        // Reading the type has a side effect: this object becomes g_pLastTypedObject.
        g_pLastTypedObject = &Owner(call);
        call.Return(u"Layout");
    });
    table.Property(u"visible", DISPID_UNKNOWN, VT_BOOL, [](DispCall& call) {
        const HWND window = Owner(call).Window();
        call.Return(window && ::IsWindowVisible(window));
    });
    table.Property(u"isReadOnly", DISPID_UNKNOWN, VT_BOOL, [](DispCall& call) {
        const HWND window = Owner(call).Window();
        // The message asks whether the view is editable, so the answer is turned round: 0 means
        // read-only. Without a window the result is false.
        call.Return(window && ::SendMessage(window, UM_EDITOR_SCRIPT_EDITABLE, 0, 0) == 0);
    });
    // A layout file is binary; the type cannot be changed.
    table.Property(
        u"OSFileType", DISPID_UNKNOWN, VT_BSTR, [](DispCall& call) { call.Return(u"binary"); }, [](DispCall&) {});
    table.Method(u"addComponent", DISPID_UNKNOWN, VT_BOOL, {optional}, [](DispCall& call) {
        const HWND window = Owner(call).Window();
        IUnknown* object = ObjectOf(call.Arg(0));
        // False means there was no view or no object. True says only that the object was sent,
        // since the message's own answer is not looked at.
        if (!window || !object) return call.Return(false);
        ::SendMessage(window, UM_LAYOUT_ADD_ITEM, 0, reinterpret_cast<LPARAM>(object));
        call.Return(true);
    });
    table.Method(u"getSelectedComponents", DISPID_UNKNOWN, VT_VARIANT, {}, ReturnEmpty);
    // Nothing is removed, and the answer says so.
    table.Method(u"removeComponent", DISPID_UNKNOWN, VT_BOOL, {optional}, [](DispCall& call) { call.Return(false); });
    table.Method(u"getComponent", DISPID_UNKNOWN, VT_VARIANT, {optional}, ReturnEmpty);
    table.Method(u"getComponentList", DISPID_UNKNOWN, VT_VARIANT, {}, ReturnEmpty);
    table.Method(u"ReleaseLayout", DISPID_UNKNOWN, VT_I4, {optional}, [](DispCall& call) {
        call.Return(static_cast<LONG>(Owner(call).ReleaseLayout(TextArg(call, 0))));
    });
    table.Method(u"open", DISPID_UNKNOWN, VT_BOOL, {}, [](DispCall& call) { call.Return(Owner(call).Open()); });
    table.Method(u"backupTo", DISPID_UNKNOWN, VT_EMPTY, {optional},
                 [](DispCall& call) { BackupTo(Owner(call), call); });
    table.Method(u"getRelativePath", DISPID_UNKNOWN, VT_VARIANT, {optional}, [](DispCall& call) {
        const CString path = Owner(call).GetPathName();
        const CString base = TextArg(call, 0);
        CString relative;
        // With no base, or when no relative path can be made, the script gets the full path
        // instead. A leading separator is dropped, so "\sub\a.x" becomes "sub\a.x".
        if (base.IsEmpty() || !GetRelativePath(base, path, relative)) return call.Return(path.View());
        if (!relative.IsEmpty() && (relative[0] == u'\\' || relative[0] == u'/')) relative = relative.Mid(1);
        call.Return(relative.View());
    });
    table.Method(u"close", DISPID_UNKNOWN, VT_BOOL, {optional, optional}, [](DispCall& call) {
        // Called without arguments, close saves the changes and does not ask.
        call.Return(Owner(call).Close(call.ArgBool(0, true), call.ArgBool(1, false)));
    });
    table.Method(u"setActive", DISPID_UNKNOWN, VT_BOOL, {optional},
                 [](DispCall& call) { call.Return(Owner(call).SetActive(TextArg(call, 0))); });
    table.Method(u"getFile", DISPID_UNKNOWN, VT_VARIANT, {}, [](DispCall& call) {
        const CString path = Owner(call).GetPathName();
        // An object without a path gives an empty result rather than a File with no name.
        if (path.IsEmpty()) return;
        auto* file = new CXFile(path);
        call.Return(file->GetIDispatch(FALSE));
        file->ExternalRelease();
    });
    table.Method(u"update", DISPID_UNKNOWN, VT_EMPTY, {optional},
                 [](DispCall& call) { Owner(call).Update(TextArg(call, 0)); });
    table.Method(u"save", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& call) {
        if (COleLayoutEdit* view = Owner(call).View(); view && Owner(call).Window())
            SendToMainFrame(UM_SAVE_DOCUMENT, 0, reinterpret_cast<LPARAM>(static_cast<CView*>(view)));
    });
    table.Method(u"reload", DISPID_UNKNOWN, VT_BOOL, {optional}, [](DispCall& call) {
        const HWND window = Owner(call).Window();
        call.Return(window && ::SendMessage(window, UM_RELOAD_DOCUMENT, 0, call.ArgBool(0, false) ? 1 : 0) != 0);
    });
    table.Method(u"isModified", DISPID_UNKNOWN, VT_BOOL, {}, [](DispCall& call) {
        const HWND window = Owner(call).Window();
        call.Return(window && ::SendMessage(window, UM_EDITOR_IS_MODIFIED, 0, 0) != 0);
    });
    table.Method(u"print", DISPID_UNKNOWN, VT_EMPTY, {}, [](DispCall& call) {
        if (const HWND window = Owner(call).Window()) ::SendMessage(window, UM_EDITOR_PRINT, kPrintCommand, 0);
    });
    return table;
}

} // namespace

const DispatchTable* CXLayout::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXLayout::GetThisDispatchTable()
{
    static const DispatchTable table = MakeLayoutDispatchTable();
    return table;
}

// Must run before layout views ask for their script objects, since it sets the function pointer
// through which they make them.
void CXLayout::InstallViewFactory()
{
    RegisterHostTarget(u"Layout");
    g_pfnCreateLayoutScriptObject = &CXLayout::MakeForView;
}

IDispatch* CXLayout::MakeForView(COleLayoutEdit* view)
{
    auto* layout = new CXLayout;
    layout->SetLayoutWindow(view);
    // The view is listed once, however often an object is made for it.
    if (view && !g_layoutViews.Find(view)) g_layoutViews.AddTail(view);
    return layout->GetIDispatch(FALSE); // the creator's reference passes to the view
}

CXLayout::CXLayout() { EnableAutomation(); }

CXLayout::~CXLayout() = default;

void CXLayout::SetLayoutWindow(COleLayoutEdit* view)
{
    // The exchange reads and clears the handle in one step, so of two threads rebinding at once
    // only one sends the detach message for the old window.
    if (const HWND old = m_hwnd.exchange(nullptr); old && ::IsWindow(old))
        ::SendMessage(old, UM_LAYOUT_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
    // The handle is stored much later than the pointer, just before attaching. Until then Window()
    // is null and members on other threads treat the object as unbound.
    m_view.store(view);
    const HWND window = view ? view->m_hWnd : nullptr;
    {
        // The edits gathered so far become one step of the new view.
        std::unique_ptr<COleLayoutGroupCommand> group;
        {
            // The group is swapped under the lock but sent outside it. The object is constructed
            // without a group; the first one is made here.
            std::lock_guard lock(m_lock);
            group = std::move(m_group);
            m_group = std::make_unique<COleLayoutGroupCommand>();
        }
        // release() passes ownership to the view's undo stack. An empty group, or one with no
        // window to go to, is destroyed at the end of this block.
        if (group && group->GetCount() > 0 && window)
            ::SendMessage(window, UM_EDITOR_ADD_UNDO_COMMAND, 0, reinterpret_cast<LPARAM>(group.release()));
    }
    if (!window) return;
    // A view being made is not shown yet: its own style says whether it
    // will be.
    m_visible = (::GetWindowLong(window, GWL_STYLE) & WS_VISIBLE) ? TRUE : FALSE;
    m_hwnd.store(window);
    ::SendMessage(window, UM_LAYOUT_ATTACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
}

HWND CXLayout::Window() const
{
    // The handle can outlast its window, so it is tested at every use rather than trusted from
    // when it was stored.
    const HWND window = m_hwnd.load();
    return window && ::IsWindow(window) ? window : nullptr;
}

CString CXLayout::GetPathName() const
{
    if (const HWND window = Window()) {
        // Room for the longest path the file system takes.
        std::vector<TCHAR> path(32768, 0);
        // The size is given in characters, not bytes. The view is asked first so that the answer
        // follows its document; an answer of 0 falls back to the stored path.
        if (::SendMessage(window, UM_LAYOUT_GET_PATH, path.size(), reinterpret_cast<LPARAM>(path.data())))
            return CString(path.data());
    }
    std::lock_guard lock(m_lock);
    return m_path;
}

void CXLayout::StorePath(const CString& path)
{
    std::lock_guard lock(m_lock);
    m_path = path;
}

// Unlike Close, this leaves the open edit group in place, so a later SetLayoutWindow hands its
// edits to the next view.
long CXLayout::ReleaseLayout(const CString& path)
{
    m_hwnd.store(nullptr);
    m_view.store(nullptr);
    StorePath(path);
    return S_OK;
}

void CXLayout::OnFinalRelease()
{
    // A view still attached must not keep a pointer to an object that goes.
    if (const HWND window = Window())
        ::SendMessage(window, UM_LAYOUT_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
    m_hwnd.store(nullptr);
    m_view.store(nullptr);
    {
        std::lock_guard lock(m_lock);
        m_group.reset();
    }
    // As in MFC, the base class deletes the object here, so nothing may touch a member afterwards.
    CCmdTarget::OnFinalRelease();
}

bool CXLayout::Open()
{
    if (!Window()) {
        CString path;
        {
            std::lock_guard lock(m_lock);
            path = m_path;
        }
        // A missing file is no error: the method just returns false. Error 1001 is kept for a file
        // that exists but cannot be opened.
        if (IsExistingFile(path)) {
            // The main window would report an unreadable file in a box of its
            // own; the script learns which file it was instead.
            if (!CanRead(path)) throw CannotOpen(path);
            OpenDocumentOptions options;
            // The remembered flag decides both showing and activating, so a layout that was hidden
            // when closed opens hidden and does not take the focus.
            options.makeVisible = options.activate = m_visible ? 1 : 0;
            const LRESULT document = SendToMainFrame(UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options),
                                                     reinterpret_cast<LPARAM>(path.GetString()));
            if (!document) throw CannotOpen(path);
            auto* view = reinterpret_cast<CView*>(SendToMainFrame(UM_GET_FIRST_VIEW, 0, document));
            // If the document's first view is not a layout view, nothing is bound and the result
            // is false.
            if (auto* layout = dynamic_cast<COleLayoutEdit*>(view)) SetLayoutWindow(layout);
        }
    }
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    return Window() != nullptr;
}

bool CXLayout::Close(bool save, bool ask)
{
    const HWND window = Window();
    COleLayoutEdit* view = m_view.load();
    bool closed = false;
    if (window && view) {
        // The path must be fetched while the window can still answer. After the close, Open has
        // only this stored copy to work from.
        StorePath(GetPathName());
        const bool visible = ::IsWindowVisible(window) != FALSE;
        // Opened again, the file shows as it did.
        m_visible = visible ? TRUE : FALSE;
        ::SendMessage(window, UM_LAYOUT_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(GetIDispatch(FALSE)));
        // The binding is cleared before the main window closes the view, so calls that arrive
        // during the close find the object unbound. The local pointer still names the view to
        // close.
        m_hwnd.store(nullptr);
        m_view.store(nullptr);
        // The question is asked only for a shown view: Close(true, true) on a hidden one sends 1
        // for save and 0 for ask.
        SendToMainFrame(UM_CLOSE_VIEW, MAKEWPARAM(save ? 1 : 0, visible && ask ? 1 : 0),
                        reinterpret_cast<LPARAM>(static_cast<CView*>(view)));
        closed = true;
    } else {
        m_hwnd.store(nullptr);
        m_view.store(nullptr);
        StorePath(CString());
    }
    {
        std::lock_guard lock(m_lock);
        // Edits not yet handed over by Update are dropped here. The next SetLayoutWindow makes a
        // new group.
        m_group.reset();
    }
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    return closed;
}

void CXLayout::CloseEditGroup(const CString& name)
{
    const HWND window = Window();
    if (!window) return;
    std::unique_ptr<COleLayoutGroupCommand> full;
    {
        std::lock_guard lock(m_lock);
        if (!m_group) return;
        // The name is set before the count is tested. Update("Move") with no edits sends nothing
        // but leaves "Move" on the open group for the edits that follow; an empty name keeps the
        // one already set.
        if (!name.IsEmpty()) m_group->SetName(name);
        if (m_group->GetCount() == 0) return;
        full = std::move(m_group);
        m_group = std::make_unique<COleLayoutGroupCommand>();
    }
    ::SendMessage(window, UM_EDITOR_ADD_UNDO_COMMAND, 0, reinterpret_cast<LPARAM>(full.release()));
}

void CXLayout::Update(const CString& group)
{
    CloseEditGroup(group);
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
}

bool CXLayout::SetActive(const CString& group)
{
    // The edits go over before the view is activated. The idle update below runs even when no view
    // is bound.
    CloseEditGroup(group);
    COleLayoutEdit* view = m_view.load();
    const bool bound = view && Window();
    if (bound) SendToMainFrame(UM_ACTIVATE_EDITOR, 0, reinterpret_cast<LPARAM>(static_cast<CView*>(view)));
    SendToMainFrame(UM_RUN_IDLE_UPDATE, 0, 0);
    return bound;
}

void CXLayout::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << GetPathName();
        ar << static_cast<int>(m_visible ? 1 : 0);
        // A shown view writes its own state; a hidden or unbound one gets an empty record in the
        // same place. The loading side can thus read a state every time.
        const HWND window = Window();
        if (window && ::IsWindowVisible(window))
            ::SendMessage(window, UM_EDITOR_STORE_VIEW_STATE, 0, reinterpret_cast<LPARAM>(&ar));
        else
            SerializeEmptyViewState(ar);
        return;
    }
    CString path;
    int visible = 0;
    // Path, flag and view state are read in the order they were stored, and before the file is
    // looked for. Returning earlier would leave the archive in the middle of this record.
    ar >> path >> visible;
    EditorViewState state;
    state.Load(ar);
    // The file opens again where its window was; this object stays unbound
    // and keeps no path. A file that is gone is not made anew.
    if (!IsExistingFile(path)) return;
    OpenDocumentOptions options;
    options.makeVisible = options.activate = visible ? 1 : 0;
    const LRESULT document =
        SendToMainFrame(UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options), reinterpret_cast<LPARAM>(path.GetString()));
    auto* view = document ? reinterpret_cast<CView*>(SendToMainFrame(UM_GET_FIRST_VIEW, 0, document)) : nullptr;
    // An empty record is not present, so a view stored while hidden keeps the state it opened
    // with.
    if (view && ::IsWindow(view->m_hWnd) && state.IsPresent())
        view->SendMessage(UM_EDITOR_RESTORE_VIEW_STATE, reinterpret_cast<WPARAM>(&state), 0);
}
