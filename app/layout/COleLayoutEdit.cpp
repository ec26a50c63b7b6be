/*
 * Shows a layout document and serves the components placed in it, mostly by answering window
 * messages. Components attach as clients, ask for the document's path, and hand over objects that
 * the document turns into items, or commands for the undo chain. Undo and redo are two linked
 * chains that the view owns; a command moves between their heads as it is undone and redone. When
 * the window goes, the clients are told first, then the document's items drop their reference to
 * the view, and the destructor repeats the cleanup for whatever is left.
 */
#include "app/layout/COleLayoutEdit.h"

#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shared/EventScripts.h"
#include "app/documents/FileChecks.h"
#include "app/shared/MainWndMessaging.h"
#include "app/layout/COleLayoutDoc.h"
#include "app/layout/COleLayoutEditCommand.h"
#include "app/layout/COleLayoutItem.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/EditorViewState.h"
#include "editor/view/ScriptEditRequest.h"

#include "platform/base/wstring.h"
#include "platform/com/ComPtr.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/menus/menus.h"

IMPLEMENT_DYNCREATE(COleLayoutEdit, CView)

IDispatch* (*g_pfnCreateLayoutScriptObject)(COleLayoutEdit* pView) = nullptr;
// A view leaves this list in OnDestroy, or at the latest in its destructor, so the list does not
// keep a pointer to a deleted view.
CPtrList g_layoutViews;

namespace {

// Calls a method of an automation object with one string argument.
void InvokeWithString(IDispatch* object, LPCOLESTR method, LPCTSTR argument)
{
    // Does nothing for a null object or one that does not know the method, so a client need not
    // implement it. The outcome of the call itself is not reported either.
    if (!object) return;
    LPOLESTR names[] = {const_cast<LPOLESTR>(method)};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) return;
    VARIANT arg;
    ::VariantInit(&arg);
    arg.vt = VT_BSTR;
    // The argument owns this string; clearing the variant at the end frees it, so the called
    // object must copy what it wants to keep.
    arg.bstrVal = ::SysAllocString(argument ? argument : u"");
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    ::VariantInit(&result);
    object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    ::VariantClear(&result);
    ::VariantClear(&arg);
}

} // namespace

BEGIN_MESSAGE_MAP(COleLayoutEdit, CView)
    ON_MESSAGE(UM_LAYOUT_ATTACH_CLIENT, OnAttachClient)
    ON_MESSAGE(UM_LAYOUT_DETACH_CLIENT, OnDetachClient)
    ON_MESSAGE(UM_LAYOUT_GET_PATH, OnGetPath)
    ON_MESSAGE(UM_LAYOUT_PRINT, OnPrint)
    ON_MESSAGE(UM_LAYOUT_ADD_ITEM, OnAddItem)
    ON_MESSAGE(UM_EDITOR_ADD_UNDO_COMMAND, OnAddUndoCommand)
    ON_MESSAGE(UM_EDITOR_GET_SCRIPT_EDITOR, OnGetScriptObject)
    ON_MESSAGE(UM_EDITOR_IS_MODIFIED, OnIsModified)
    ON_MESSAGE(UM_EDITOR_SCRIPT_EDITABLE, OnScriptEditable)
    ON_MESSAGE(UM_RELOAD_DOCUMENT, OnReloadDocument)
    ON_MESSAGE(UM_EDITOR_STORE_VIEW_STATE, OnStoreViewState)
    ON_MESSAGE(UM_EDITOR_RESTORE_VIEW_STATE, OnRestoreViewState)
    ON_WM_CONTEXTMENU()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

COleLayoutEdit::COleLayoutEdit() = default;

// Releasing the clients and leaving the view list are repeated here for a view that did not go
// through OnDestroy. After OnDestroy both find nothing to do.
COleLayoutEdit::~COleLayoutEdit()
{
    ReleaseClients();
    if (POSITION pos = g_layoutViews.Find(this)) g_layoutViews.RemoveAt(pos);
    DeleteChain(m_pUndoChain);
    DeleteChain(m_pRedoChain);
    m_items.RemoveAll();
    if (m_pEditorObject) m_pEditorObject->Release();
}

// Null without a document and also for a document of another type, so callers test the result.
COleLayoutDoc* COleLayoutEdit::GetLayoutDocument() const { return dynamic_cast<COleLayoutDoc*>(m_pDocument); }

BOOL COleLayoutEdit::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                            CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    if (!CView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext)) return FALSE;
    // Made once, after the window exists, and held until the destructor releases it. Without the
    // hook there is no script object, and OnGetScriptObject answers 0.
    if (!m_pEditorObject && g_pfnCreateLayoutScriptObject) m_pEditorObject = g_pfnCreateLayoutScriptObject(this);
    return TRUE;
}

void COleLayoutEdit::OnInitialUpdate()
{
    // Set before the base call, so that a SetUpView reached during the update does not start it a
    // second time.
    m_bInitialUpdateDone = TRUE;
    CView::OnInitialUpdate();
    CDocument* document = GetDocument();
    CDocTemplate* docTemplate = document ? document->GetDocTemplate() : nullptr;
    if (!docTemplate) return;
    auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate);
    if (!editorTemplate || editorTemplate->m_strHandlerFolder.IsEmpty()) return;
    const CString script = editorTemplate->m_strHandlerFolder + u"/onMouseMove.script";
    // The file is looked for at this moment only; the member stays as it was when there is no such
    // script.
    if (IsExistingFile(script)) m_strMouseMoveScript = script;
}

// CView requires this override; the view paints nothing of its own.
void COleLayoutEdit::OnDraw(CDC*) {}

void COleLayoutEdit::RefreshFont()
{
    if (m_hWnd) Invalidate();
}

void COleLayoutEdit::SetUpView()
{
    if (!m_bInitialUpdateDone) OnInitialUpdate();
}

// --- Undoable edits --------------------------------------------------------------

void COleLayoutEdit::DeleteChain(COleLayoutEditCommand*& chain)
{
    while (COleLayoutEditCommand* command = chain) {
        // The head moves on before the delete, since the link is stored in the command itself. As
        // the chain is passed by reference, the caller's member ends up null.
        chain = command->next;
        delete command;
    }
}

// Takes ownership of the command. A new edit ends the redo history: with A and B done and B
// undone, adding C deletes B and leaves C, then A, to undo.
void COleLayoutEdit::AddUndoCommand(COleLayoutEditCommand* pCommand)
{
    if (!pCommand) return;
    DeleteChain(m_pRedoChain);
    pCommand->next = m_pUndoChain;
    m_pUndoChain = pCommand;
}

BOOL COleLayoutEdit::UndoLast()
{
    COleLayoutEditCommand* command = m_pUndoChain;
    if (!command) return FALSE;
    // The command is in neither chain while it runs, and it joins the redo chain only afterwards.
    m_pUndoChain = command->next;
    command->Undo(this);
    command->next = m_pRedoChain;
    m_pRedoChain = command;
    return TRUE;
}

BOOL COleLayoutEdit::RedoLast()
{
    COleLayoutEditCommand* command = m_pRedoChain;
    if (!command) return FALSE;
    // Unlinked before it runs: if Redo leads to AddUndoCommand, which deletes the redo chain, the
    // running command is not deleted with it.
    m_pRedoChain = command->next;
    command->Redo(this);
    command->next = m_pUndoChain;
    m_pUndoChain = command;
    return TRUE;
}

// --- Messages ------------------------------------------------------------------------

LRESULT COleLayoutEdit::OnAttachClient(WPARAM, LPARAM lParam)
{
    void* client = reinterpret_cast<void*>(lParam);
    // Kept once however often it attaches, and without a reference, so a client has to detach
    // before it goes. ReleaseClients casts the pointer back to IDispatch, so that is the interface
    // the sender must pass.
    if (client && !m_clients.Find(client)) m_clients.AddTail(client);
    return 0;
}

LRESULT COleLayoutEdit::OnDetachClient(WPARAM, LPARAM lParam)
{
    if (POSITION pos = m_clients.Find(reinterpret_cast<void*>(lParam))) m_clients.RemoveAt(pos);
    return 0;
}

LRESULT COleLayoutEdit::OnGetPath(WPARAM wParam, LPARAM lParam)
{
    CDocument* document = GetDocument();
    auto* buffer = reinterpret_cast<LPTSTR>(lParam);
    if (!document || !buffer) return 0;
    const CString& path = document->GetPathName();
    // A sender that says how large its buffer is gets nothing rather than
    // an overrun when the path does not fit.
    const size_t needed = static_cast<size_t>(path.GetLength()) + 1;
    // Sizes are in characters and include the terminating null: a path of 10 characters needs 11,
    // so a sender stating 11 gets the path and one stating 10 gets 0.
    if (wParam != 0 && needed > wParam) return 0;
    std::char_traits<char16_t>::copy(buffer, path.GetString(), needed);
    return 1;
}

LRESULT COleLayoutEdit::OnPrint(WPARAM, LPARAM)
{
    // Sent to the view itself as a command, so that printing takes the same route as the menu's
    // Print.
    SendMessage(WM_COMMAND, ID_FILE_PRINT);
    return 0;
}

LRESULT COleLayoutEdit::OnAddItem(WPARAM, LPARAM lParam)
{
    COleLayoutDoc* document = GetLayoutDocument();
    if (!document) return 1;
    // The document owns the new item. On failure CreateLayoutItem has already shown a message and
    // returns null; the answer is 1 either way.
    if (COleLayoutItem* item = document->CreateLayoutItem(reinterpret_cast<IUnknown*>(lParam), this))
        item->DoVerb(COleLayoutItem::kVerbShow, this);
    return 1;
}

LRESULT COleLayoutEdit::OnAddUndoCommand(WPARAM, LPARAM lParam)
{
    // The sender gives the command away: it must come from new, and the view deletes it later.
    AddUndoCommand(reinterpret_cast<COleLayoutEditCommand*>(lParam));
    return 0;
}

LRESULT COleLayoutEdit::OnGetScriptObject(WPARAM, LPARAM lParam)
{
    auto* out = reinterpret_cast<IDispatch**>(lParam);
    if (!out || !m_pEditorObject) return 0;
    // The receiver gets a reference of its own and must release it, as COleEditorsDoc does after
    // running a script. When the answer is 0 the receiver's pointer is left untouched.
    m_pEditorObject->AddRef();
    *out = m_pEditorObject;
    return 1;
}

LRESULT COleLayoutEdit::OnIsModified(WPARAM, LPARAM)
{
    CDocument* document = GetDocument();
    return document && document->IsModified() ? 1 : 0;
}

LRESULT COleLayoutEdit::OnScriptEditable(WPARAM, LPARAM)
{
    // Answered, never set: a layout's read-only state is its file's.
    COleLayoutDoc* document = GetLayoutDocument();
    // Three answers: -1 without a layout document, 0 for a read-only one and 1 for one that can be
    // edited.
    if (!document) return -1;
    return document->IsReadOnly() ? 0 : 1;
}

LRESULT COleLayoutEdit::OnReloadDocument(WPARAM, LPARAM lParam)
{
    // Changes are kept unless the reload is forced.
    COleLayoutDoc* document = GetLayoutDocument();
    if (!document || document->GetPathName().IsEmpty() || (document->IsModified() && !lParam)) return 0;
    // A copy of its own, because OnOpenDocument assigns the document's path while it still reads
    // this argument.
    const CString path = document->GetPathName();
    // Opening takes a new temporary copy and forgets the path of the old one, so the old file is
    // deleted beforehand.
    document->DeleteTempCopy();
    const BOOL reloaded = document->OnOpenDocument(path);
    // Done after a failed load too, since the attempt may already have emptied the document the
    // views show.
    document->UpdateAllViews(nullptr);
    return reloaded;
}

LRESULT COleLayoutEdit::OnStoreViewState(WPARAM, LPARAM lParam)
{
    auto* archive = reinterpret_cast<CArchive*>(lParam);
    if (!archive) return 0;
    // The frame's placement; a layout has no rows or selection to keep.
    EditorViewState state;
    CFrameWnd* frame = GetParentFrame();
    state.TakePlacementOf(frame ? frame->m_hWnd : nullptr);
    state.Store(*archive);
    return 0;
}

LRESULT COleLayoutEdit::OnRestoreViewState(WPARAM wParam, LPARAM)
{
    const auto* state = reinterpret_cast<const EditorViewState*>(wParam);
    CFrameWnd* frame = GetParentFrame();
    // The placement belongs to the frame, from which OnStoreViewState took it. Without a stored
    // state or a frame, the window stays where it is.
    if (!state || !state->IsPresent() || !frame) return 0;
    const WINDOWPLACEMENT wp = state->Placement();
    frame->SetWindowPlacement(&wp);
    return 0;
}

void COleLayoutEdit::OnContextMenu(CWnd*, CPoint point)
{
    CDocument* document = GetDocument();
    auto* userTemplate = document ? dynamic_cast<CUserMultiDocTemplate*>(document->GetDocTemplate()) : nullptr;
    HMENU menu = userTemplate ? userTemplate->LoadTypeContextMenu() : nullptr;
    if (!menu) {
        AfxMessageBox(u"Popup not defined", MB_OK);
        return;
    }
    CString name = TemplateDocString(userTemplate, CDocTemplate::filterExt);
    // The script gets the type's name without the dot: ".txt" becomes "txt". The template is not
    // tested again, because a menu was loaded only if there is one.
    if (!name.IsEmpty() && name[0] == u'.') name = name.Mid(1);
    int itemCount = 0;
    // TrackPopupMenu returns once the menu has closed, so the reset below does not touch a menu in
    // use. The reset also runs when the script declines the menu, with the count at 0 unless the
    // script run changed it.
    if (RunContextMenuScript(menu, name, nullptr, &itemCount))
        ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, point.x, point.y, 0, GetMainFrameWindow(), nullptr);
    // The menu is the template's, loaded once: what the script added goes,
    // the menu stays for the next time.
    ResetContextMenu(menu, itemCount);
}

void COleLayoutEdit::OnDestroy()
{
    ReleaseClients();
    // The items belong to the document and can outlive this view, so their pointers to it are
    // cleared before it goes.
    if (COleLayoutDoc* document = GetLayoutDocument()) document->ForgetView(this);
    if (POSITION pos = g_layoutViews.Find(this)) g_layoutViews.RemoveAt(pos);
    CView::OnDestroy();
}

void COleLayoutEdit::ReleaseClients()
{
    if (m_clients.IsEmpty()) return;
    const CString path = m_pDocument ? m_pDocument->GetPathName() : CString();
    CPtrList clients;
    // This overload appends the elements of the list, not its address. The member is emptied
    // before the calls, so a client that detaches in response finds nothing to remove, and a
    // second ReleaseClients does not tell anyone twice.
    clients.AddTail(&m_clients);
    m_clients.RemoveAll();
    for (POSITION pos = clients.GetHeadPosition(); pos;)
        InvokeWithString(static_cast<IDispatch*>(clients.GetNext(pos)), u"ReleaseLayout", path);
}
