/*
 * Shows a custom editor's web page as an MFC view and carries calls between the program and the
 * page's script. Navigate loads the page, DocumentComplete posts a refresh, and OnRefreshView
 * hands the page its program object through Application_Init; after that, commands, saves, drops
 * and closing call page functions by name. Some editing commands fall back on the browser engine.
 * Page calls can pump messages, so the view may be closed during one, and m_life holds back its
 * deletion until the handlers have returned. File-level variables track the live views, the active
 * one and the browser window of a view without document.
 */
#include "browser/webedit/CWebEdit.h"

#include "browser/ControlSiteSecurity.h"
#include "browser/PageFind.h"
#include "browser/PageTrust.h"
#include "editor/dialogs/CEditorsFindReplaceDialog.h"
#include "scriptobjects/data/CXFindParameters.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "app/shared/OutputLines.h"
#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEditCommand.h"
#include "browser/InternetShortcut.h"
#include "app/workspace/CWorkspaceDoc.h" // g_restoreMaximized
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorViewState.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "editor/view/EditorMessages.h" // UM_EDITOR_ATTACH_CLIENT, UM_EDITOR_IS_MODIFIED, ...
#include "editor/seams/MainWindowMessages.h" // UM_RELOAD_DOCUMENT
#include "languages/views/popup/MiniEditMessages.h"
#include "mainframe/CMainFrame.h"         // UM_WEBEDIT_DROP_FILES
#include "mainframe/MainFrameMessages.h" // UM_REFRESH_VIEW

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/profile.h"
#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/menus/menus.h"
#include "platform/win/shellapi.h"

#include <algorithm>
#include <atomic>
#include <set>

namespace {
// Gives each view its serial number; the first one made gets 1.
std::atomic<int> g_viewsMade{0};
// Functions set from outside through SetWebEditServices. Each may be empty, so it is tested before
// it is called.
WebEditServices g_services;
// Filled by the constructor and emptied by the destructor, so that IsLiveView can tell whether a
// pointer still means a view.
std::set<const CWebEdit*> g_liveViews;
// Does not own the view. Deactivation, OnDestroy and the destructor each clear it when it names
// that view.
CWebEdit* g_activeWebEdit = nullptr;
// The browser window of the last activated view without document: commands
// of a page dialog go there when nothing else takes them.
HWND g_commandWindow = nullptr;

constexpr UINT kControlId = 0xE900;
constexpr UINT kCmdSelectAll = 57642;
constexpr UINT kCmdClear = 57632;
constexpr UINT kCmdCopy = 57634;
constexpr UINT kCmdCut = 57635;
constexpr UINT kCmdPaste = 57637;
constexpr UINT kCmdReplace = 57641;
constexpr UINT kCmdFind = 57636;
constexpr UINT kCmdFindNext = 40066;
constexpr UINT kCmdFindPrevious = 40067;
constexpr UINT kCmdPrint = 57607;
constexpr UINT kCmdPrintSetup = 57606;
// The system gives this message its number at run time, so the message map needs the registered
// form of the entry.
const UINT kFindDialogMessage = ::RegisterWindowMessage(FINDMSGSTRING);
constexpr UINT kCmdRegex = 40218;
constexpr UINT kCmdUndo = 57643;
constexpr UINT kCmdRedo = 57644;
constexpr UINT kCmdRepeat = 57640;
constexpr UINT kCmdToolsBack = 40311;
constexpr UINT kCmdToolsNext = 40312;
constexpr UINT kCmdBack = 40308;
constexpr UINT kCmdForward = 40309;
constexpr UINT kCmdRefresh = 40364;
// Commands from here to kLastTypeCommand, both included, are offered to the document's template
// first.
constexpr UINT kFirstTypeCommand = 25000;
constexpr UINT kLastTypeCommand = 28999;
// The engine's editing commands.
constexpr int kExecCut = 11, kExecCopy = 12, kExecPaste = 13, kExecSelectAll = 17, kExecClear = 18;
constexpr int kExecPrint = 6, kExecPageSetup = 8;

// Frees the strings and object references that Text and Object put into the arguments. Each caller
// does this itself after the page call.
void ClearArgs(std::vector<VARIANT>& args)
{
    for (VARIANT& v : args) VariantClear(&v);
}

VARIANT Text(LPCTSTR s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The string is a fresh copy that belongs to the variant and must be freed with VariantClear.
    v.bstrVal = SysAllocString(s ? s : u"");
    return v;
}

VARIANT Object(IDispatch* d)
{
    VARIANT v;
    VariantInit(&v);
    // A null object leaves the variant empty, so the page still gets an argument in that place.
    if (d) {
        v.vt = VT_DISPATCH;
        v.pdispVal = d; // takes the maker's reference
    }
    return v;
}

// A page's answer as a truth value: an empty one counts as `empty`.
bool Truth(const VARIANT& v, bool empty)
{
    if (v.vt == VT_EMPTY) return empty;
    VARIANT b;
    VariantInit(&b);
    // A value that cannot be converted to a truth value counts as `empty` too.
    if (FAILED(VariantChangeType(&b, const_cast<VARIANT*>(&v), 0, VT_BOOL))) return empty;
    return b.boolVal != VARIANT_FALSE;
}

CString FolderOf(const CString& path)
{
    int cut = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
    // "/a/b.html" gives "/a". A name without a separator gives nothing, and so does "/b.html",
    // whose only separator is at position 0.
    return cut > 0 ? path.Left(cut) : CString();
}

// Sends a message to each popup editor's view.
void SendToPopupEditors(const std::vector<CFrameWnd*>& frames, UINT message)
{
    // A copy is walked, because handling the message may change the caller's list.
    for (CFrameWnd* frame : std::vector<CFrameWnd*>(frames)) {
        if (!frame || !frame->GetSafeHwnd()) continue;
        // A frame without an active view gets the message itself.
        CView* view = frame->GetActiveView();
        ::SendMessage(view ? view->GetSafeHwnd() : frame->GetSafeHwnd(), message, 0, 0);
    }
}

CString WithoutAnchor(const CString& url)
{
    // Only the last '#' counts: "a.htm#x#y" becomes "a.htm#x".
    const int hash = url.ReverseFind(u'#');
    return hash >= 0 ? url.Left(hash) : url;
}

} // namespace

void SetWebEditServices(const WebEditServices& services) { g_services = services; }

// This only writes a trace line; it neither stops the page nor changes what the page may reach.
void TraceRefusedPage(vesk::html::WebBrowserControl* control, const CString& url)
{
    if (control && control->Bridge() && !control->Bridge()->ExternalAllowed())
        WriteTrace(u"the page " + url + u" was not opened by the program: it gets no program objects");
}

void ConnectPageToProgram(vesk::html::WebBrowserControl* control)
{
    if (!control) return;
    vesk::html::PageBridge* bridge = control->Bridge();
    if (g_services.external) {
        IDispatch* external = g_services.external();
        bridge->SetExternal(external);
        // Gives back the reference that came from the service, once the bridge has been handed the
        // object.
        if (external) external->Release();
    }
    bridge->onNoAnswer = [](const std::u16string& url) {
        WriteOutput(CString(u"Warning: the page ") + url.c_str() + u" does not answer.\r\n");
    };
    // In the form of the scripts' own errors: a double click opens the
    // page's file at the line.
    bridge->onPageError = [](const std::u16string& where, int line, const std::u16string& message) {
        WriteLocatedMessage(line, message.c_str(), where.c_str(), -2, nullptr, 1);
    };
}

IMPLEMENT_DYNCREATE(CWebEdit, CView)

BEGIN_MESSAGE_MAP(CWebEdit, CView)
    // Popups
    ON_MESSAGE(UM_WEBEDIT_SHOW_CHILDREN, OnShowChildren)
    ON_MESSAGE(UM_WEBEDIT_UPDATE, OnUpdate)
    // Popups end
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ERASEBKGND()
    ON_WM_DESTROY()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(UM_REFRESH_VIEW, OnRefreshView)
    ON_MESSAGE(UM_RELOAD_DOCUMENT, OnReloadDocument)
    ON_MESSAGE(UM_EDITOR_IS_MODIFIED, OnIsModified)
    ON_MESSAGE(UM_EDITOR_SET_MODIFIED, OnSetModified)
    ON_MESSAGE(UM_EDITOR_ATTACH_CLIENT, OnAttachClient)
    ON_MESSAGE(UM_EDITOR_DETACH_CLIENT, OnDetachClient)
    ON_MESSAGE(UM_WEBEDIT_DROP_FILES, OnDropFiles)
    ON_MESSAGE(UM_EDITOR_STORE_VIEW_STATE, OnStoreViewState)
    ON_MESSAGE(UM_EDITOR_RESTORE_VIEW_STATE, OnRestoreViewState)
    ON_COMMAND(kCmdSelectAll, OnSelectAll)
    ON_COMMAND(kCmdClear, OnClear)
    ON_COMMAND(kCmdCopy, OnCopy)
    ON_COMMAND(kCmdCut, OnCut)
    ON_COMMAND(kCmdPaste, OnPaste)
    ON_COMMAND(kCmdReplace, OnReplace)
    ON_COMMAND(kCmdFind, OnFind)
    ON_COMMAND(kCmdFindNext, OnFindNext)
    ON_COMMAND(kCmdFindPrevious, OnFindPrevious)
    ON_UPDATE_COMMAND_UI(kCmdFindNext, OnUpdateFindAgain)
    ON_UPDATE_COMMAND_UI(kCmdFindPrevious, OnUpdateFindAgain)
    ON_REGISTERED_MESSAGE(kFindDialogMessage, OnFindDialogMessage)
    ON_COMMAND(kCmdPrint, OnPrint)
    ON_COMMAND(kCmdPrintSetup, OnPrintSetup)
    ON_UPDATE_COMMAND_UI(kCmdPrint, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(kCmdPrintSetup, OnUpdateAlways)
    ON_COMMAND(kCmdUndo, OnUndo)
    ON_COMMAND(kCmdRedo, OnRedo)
    ON_COMMAND(kCmdRepeat, OnRepeat)
    ON_COMMAND(kCmdToolsBack, OnClaimed)
    ON_COMMAND(kCmdToolsNext, OnClaimed)
    ON_COMMAND(kCmdBack, OnClaimed)
    ON_COMMAND(kCmdForward, OnClaimed)
    ON_COMMAND(kCmdRefresh, OnClaimed)
    ON_UPDATE_COMMAND_UI(kCmdSelectAll, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(kCmdClear, OnUpdateClear)
    ON_UPDATE_COMMAND_UI(kCmdCopy, OnUpdateCopy)
    ON_UPDATE_COMMAND_UI(kCmdCut, OnUpdateCut)
    ON_UPDATE_COMMAND_UI(kCmdPaste, OnUpdatePaste)
    ON_UPDATE_COMMAND_UI(kCmdReplace, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(kCmdFind, OnUpdateAlways)
    ON_UPDATE_COMMAND_UI(kCmdRegex, OnUpdateNever)
    ON_UPDATE_COMMAND_UI(kCmdUndo, OnUpdateUndo)
    ON_UPDATE_COMMAND_UI(kCmdRedo, OnUpdateRedo)
    ON_UPDATE_COMMAND_UI(kCmdRepeat, OnUpdateRepeat)
END_MESSAGE_MAP()

CWebEdit::CWebEdit()
    : m_nSerial(++g_viewsMade),
      m_pSiteSecurity(ControlSiteSecurity::Create(
          [this](const CString& url) { return PageMayReachProgram(url, m_strProgramAddress); }, S_FALSE))
{
    g_liveViews.insert(this);
}

CWebEdit::~CWebEdit()
{
    // The callback given to this object at construction uses the view. Others may still hold the
    // object after the Release, so it is detached first.
    m_pSiteSecurity->Detach();
    m_pSiteSecurity->Release();
    g_liveViews.erase(this);
    if (g_activeWebEdit == this) g_activeWebEdit = nullptr;
}

IInternetSecurityManager* CWebEdit::GetSiteSecurity() const { return m_pSiteSecurity; }

// Looks up the address without touching the object, so a pointer to a view that is already gone
// may be passed.
bool CWebEdit::IsLiveView(const CWebEdit* view) { return view && g_liveViews.count(view) != 0; }

CWebEdit* CWebEdit::GetActiveWebEdit() { return g_activeWebEdit; }

CWebEdit* CWebEdit::FindActiveWebEdit(LPCTSTR editorPage)
{
    CWebEdit* view = g_activeWebEdit;
    // A view without a document is never found this way, even when it is the active one.
    if (!view || !editorPage || !view->GetDocument()) return nullptr;
    // The page address is compared without case.
    return view->m_strEditorPage.CompareNoCase(editorPage) == 0 ? view : nullptr;
}

CWebDoc* CWebEdit::GetWebDoc() const { return dynamic_cast<CWebDoc*>(m_pDocument); }

int CWebEdit::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1) return -1;
    CRect rc;
    GetClientRect(&rc);
    // Without a display that shows pages the view stays empty, as the
    // information view does.
    m_pControl = vesk::html::WebBrowserControl::Create(m_hWnd, rc, kControlId, this);
    if (m_pControl) {
        // The site is set before the first navigation, so that it is already in place when a page
        // loads.
        m_pControl->SetClientSite(static_cast<IServiceProvider*>(m_pSiteSecurity));
        ConnectPageToProgram(m_pControl);
        // An address given before the window existed could only be stored, because Navigate had no
        // control to use. It is loaded now.
        if (!m_strCurrentUrl.IsEmpty()) Navigate(m_strCurrentUrl);
    }
    return 0;
}

void CWebEdit::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    if (m_pControl) ::MoveWindow(m_pControl->GetHwnd(), 0, 0, cx, cy, TRUE);
}

void CWebEdit::OnSetFocus(CWnd* pOldWnd)
{
    // A page that does not answer would swallow the keys: the view keeps
    // them, so that the program's own keys still work.
    if (m_pControl && ::IsWindow(m_pControl->GetHwnd()) && m_pControl->Responsive()) ::SetFocus(m_pControl->GetHwnd());
    else CView::OnSetFocus(pOldWnd);
}

// The control covers the whole client area, so erasing beneath it would only flicker.
BOOL CWebEdit::OnEraseBkgnd(CDC* pDC) { return m_pControl ? TRUE : CView::OnEraseBkgnd(pDC); }

void CWebEdit::OnDraw(CDC*) {}

void CWebEdit::OnDestroy()
{
    if (g_activeWebEdit == this) g_activeWebEdit = nullptr;
    // The control is cut off from its events and its site before the pointer is dropped, so that
    // it does not call into a view that is going away. Later page calls find a null pointer and
    // fail quietly.
    if (m_pControl) {
        if (g_commandWindow == m_pControl->GetHwnd()) g_commandWindow = nullptr;
        m_pControl->SetEvents(nullptr);
        m_pControl->SetClientSite(nullptr);
        ::ShowWindow(m_pControl->GetHwnd(), SW_HIDE);
        m_pControl = nullptr;
    }
    m_stacks.Clear();
    // The script objects attached to the view let go of it.
    m_clients.ReleaseAll(m_pDocument ? m_pDocument->GetPathName() : CString());
    CView::OnDestroy();
}

void CWebEdit::SetDialogMode(BOOL on)
{
    // The flag is kept because each loaded page starts without the style; OnRefreshView applies it
    // again. Switching the mode off changes the flag only, and a page that has the style keeps it.
    m_bDialogMode = on;
    // A dialog's text is not selected outside its fields.
    if (m_pControl && on)
        m_pControl->RunScript(u"document.documentElement && (document.documentElement.style.userSelect = 'none'), 1",
                              nullptr, kUpdateCallLimitMs);
}

// --- Navigation

void CWebEdit::SetEditorPage(LPCTSTR address)
{
    m_strEditorPage = address ? address : u"";
    m_strEditorFolder = FolderOf(m_strEditorPage);
}

void CWebEdit::NavigateTo(LPCTSTR address)
{
    // Unlike OpenUrl, this makes the address the editor page, which is what DocumentComplete needs
    // before it starts the page with Application_Init.
    SetEditorPage(address);
    m_strCurrentUrl = m_strEditorPage;
    Navigate(m_strEditorPage);
}

void CWebEdit::OpenUrl(LPCTSTR target, LPCTSTR url, BOOL activate)
{
    // The address is kept with its anchor while the navigation goes without it: with no target,
    // "a.htm#top" loads "a.htm". An Internet shortcut is replaced by the address it holds, and the
    // target is then ignored.
    m_strCurrentUrl = url ? url : u"";
    CString where = target ? target : u"";
    if (IsInternetShortcut(m_strCurrentUrl)) {
        m_strCurrentUrl = InternetShortcutUrl(m_strCurrentUrl);
        where = WithoutAnchor(m_strCurrentUrl);
    } else if (where.IsEmpty()) {
        where = WithoutAnchor(m_strCurrentUrl);
    }
    if (where.IsEmpty()) return;
    Navigate(where);
    // OnRefreshView shows the view and its frame once the page has started, and clears this again.
    m_bShowOnLoad = TRUE;
    if (activate && GetParentFrame()) GetParentFrame()->ActivateFrame();
}

void CWebEdit::Navigate(const CString& target)
{
    ++m_nNavigations;
    // The site's callback compares page addresses with this one, so it is set before the load
    // begins. An empty target leaves the last address in place.
    if (!target.IsEmpty()) m_strProgramAddress = target;
    if (m_pControl && !target.IsEmpty()) m_pControl->Navigate2(target.GetString(), 14);
}

void CWebEdit::NavigateComplete2(const std::u16string& url)
{
    TraceRefusedPage(m_pControl, url.c_str());
}

void CWebEdit::DocumentComplete(const std::u16string&)
{
    // The answers kept by PageHas belong to the page that was there before.
    m_pageFunctions.clear();
    // Posted and not sent, so that Application_Init runs after the browser's event has returned.
    if (!m_strEditorPage.IsEmpty()) PostMessage(UM_REFRESH_VIEW, 0, 0);
}

// --- Page calls

bool CWebEdit::CallPage(LPCTSTR name, const std::vector<VARIANT>& args, VARIANT* result, unsigned limitMs)
{
    // Set to empty before the early returns, so that a caller may read and clear the result after
    // a failure.
    if (result) VariantInit(result);
    if (!m_pControl || !name) return false;
    const auto answer = m_pControl->Bridge()->CallPageFunction(name, args, result, limitMs);
    // A missing function, an exception and no answer in time all come back as false. SavePage has
    // to tell them apart and so asks the bridge itself.
    return answer == vesk::html::PageBridge::CallResult::Answered;
}

IDispatch* CWebEdit::GetDocumentScript()
{
    // The caller gets a reference it must release, or null when the page gives no object.
    if (!m_pControl) return nullptr;
    VARIANT window;
    std::vector<VARIANT> none;
    if (m_pControl->Bridge()->CallPageFunction(u"__veskWindow", none, &window, kPageCallLimitMs) !=
            vesk::html::PageBridge::CallResult::Answered ||
        window.vt != VT_DISPATCH) {
        VariantClear(&window);
        return nullptr;
    }
    return window.pdispVal; // the reference of the answer
}

BOOL CWebEdit::SavePage(BOOL autoSave, LPCTSTR path)
{
    // The popup editors hand in their changed text first, so that the page saves it too.
    SendToPopupEditors(m_popupFrames, UM_MINIEDIT_COMMIT_IF_CHANGED);
    std::vector<VARIANT> args{Text(path), VARIANT{}};
    VariantInit(&args[1]);
    args[1].vt = VT_BOOL;
    args[1].boolVal = autoSave ? VARIANT_TRUE : VARIANT_FALSE;
    VARIANT result;
    VariantInit(&result);
    // The bridge is called directly, because a missing function and a failing one are treated
    // differently below.
    const auto answer =
        m_pControl ? m_pControl->Bridge()->CallPageFunction(u"File_Save", args, &result, kPageCallLimitMs)
                   : vesk::html::PageBridge::CallResult::Missing;
    ClearArgs(args);
    // Without the function the save fails quietly; an answer that is no
    // result (none, or an exception) is the page's fault and is said so.
    if (answer == vesk::html::PageBridge::CallResult::Missing || answer == vesk::html::PageBridge::CallResult::NoAnswer)
        return FALSE;
    if (answer == vesk::html::PageBridge::CallResult::Threw || result.vt == VT_EMPTY || result.vt == VT_ERROR) {
        VariantClear(&result);
        AfxMessageBox(u"Error: the File_Save(path, autoSave) function in custom editor \"" + m_strEditorPage +
                          u"\" did not return a result. File_Save() must return true if it saved the file and false "
                          u"otherwise",
                      MB_OK);
        return FALSE;
    }
    // Only an answer that converts to true counts as saved: 1 does, while 0 or a value without a
    // truth value gives FALSE and leaves the document modified.
    const bool saved = Truth(result, false);
    VariantClear(&result);
    return saved ? TRUE : FALSE;
}

void CWebEdit::ReloadPage(LPCTSTR path)
{
    std::vector<VARIANT> args{Text(path)};
    CallPage(u"File_Reload", args, nullptr);
    ClearArgs(args);
    SendToPopupEditors(m_popupFrames, UM_MINIEDIT_COMMIT);
}

BOOL CWebEdit::NotifyReadOnlyChange(BOOL readOnly)
{
    std::vector<VARIANT> args(1);
    VariantInit(&args[0]);
    args[0].vt = VT_I4;
    // The page gets the state as the number 1 or 0.
    args[0].lVal = readOnly ? 1 : 0;
    VARIANT result;
    const bool answered = CallPage(u"Event_OnReadOnlyChange", args, &result);
    // A page without the function, or one that answers nothing, counts as not having taken the
    // change. CheckOutsideChange then leaves the command stacks and the modified flag alone.
    const bool taken = answered && Truth(result, false);
    VariantClear(&result);
    return taken ? TRUE : FALSE;
}

void CWebEdit::ClosePage()
{
    // The popups are all hidden at once and then closed one after the other by OnUpdate. The page
    // hears of the closing only when that is done, and its answer is not used.
    for (CFrameWnd* frame : m_popupFrames)
        if (frame && frame->GetSafeHwnd()) frame->ShowWindow(SW_HIDE);
    OnUpdate(0, 0);
    std::vector<VARIANT> none;
    CallPage(u"File_Close", none, nullptr);
}

void CWebEdit::ClearCommandStacks() { m_stacks.Clear(); }

void CWebEdit::PushCommand(CWebEditCommand* command)
{
    if (!command) return;
    m_stacks.Push(command);
    // A new command marks the document modified at once; undo, redo and repeat ask the stacks
    // instead.
    if (m_pDocument) m_pDocument->SetModifiedFlag(TRUE);
}

void CWebEdit::UpdateModifiedFromStacks()
{
    // Undoing back to the saved state clears the modified mark. After an automatic save the
    // document still counts as modified, because CWebDoc adds that state to the flag.
    if (m_pDocument) m_pDocument->SetModifiedFlag(m_stacks.AtSavedState() ? FALSE : TRUE);
}

// --- Page start

LRESULT CWebEdit::OnRefreshView(WPARAM, LPARAM)
{
    // Application_Init can pump messages, so a second refresh may arrive while the first still
    // waits; it is dropped.
    if (!m_pControl || m_bPageStarting) return 0;
    m_bPageStarting = TRUE;
    m_bBrowserFind = FALSE;
    if (m_bDialogMode) SetDialogMode(TRUE);
    CWebDoc* doc = GetWebDoc();
    // A view without a document is a page dialog, and its browser window becomes the one that
    // RouteCmdMsg offers commands to.
    if (!m_pDocument) g_commandWindow = m_pControl->GetHwnd();
    // The handle is copied because the test after the call needs the old value, whatever has
    // become of the member.
    const HWND self = m_hWnd;
    std::vector<VARIANT> args{Object(g_services.newWebEdit ? g_services.newWebEdit(this) : nullptr)};
    VARIANT result;
    const bool answered = CallPage(u"Application_Init", args, &result);
    ClearArgs(args);
    // The page may have closed its window meanwhile.
    if (!::IsWindow(self)) return 0;
    m_bPageStarting = FALSE;
    // Only a clear false from Application_Init closes the view. A page that returns nothing, lacks
    // the function or does not answer in time carries on.
    if (answered && doc && !Truth(result, true)) {
        VariantClear(&result);
        // Cleared so that the close does not ask about saving. The close itself is posted and runs
        // after this handler.
        doc->SetModifiedFlag(FALSE);
        ::PostMessage(GetMainFrameWindow(), UM_CLOSE_VIEW, 0x10001, reinterpret_cast<LPARAM>(this));
        return 0;
    }
    VariantClear(&result);
    // A page without its own find leaves it to the engine.
    VARIANT has;
    std::vector<VARIANT> name{Text(u"Edit_Find")};
    // A page that does not answer counts as having no find of its own. The flag decides whether
    // Find Next and Find Previous use the engine.
    if (!CallPage(u"__veskHas", name, &has) || !Truth(has, false)) m_bBrowserFind = TRUE;
    ClearArgs(name);
    VariantClear(&has);
    // Records the file's time now that the page has started, so that later checks compare with it.
    if (doc && !doc->GetPathName().IsEmpty()) doc->OnFileSaved(doc->GetPathName(), FALSE);
    if (m_bShowOnLoad) {
        m_bShowOnLoad = FALSE;
        ShowWindow(SW_SHOW);
        if (CFrameWnd* frame = GetParentFrame()) {
            frame->ShowWindow(SW_SHOW);
            frame->SetActiveView(this);
        }
    }
    // The page takes the keyboard when its window has it: a window opened
    // meanwhile (a popup editor over the page) keeps it.
    const HWND focus = ::GetFocus();
    // No focus at all, or a focus under the same top-level window, lets the page have it. A page
    // that does not answer leaves the keyboard with the view.
    if (m_pControl && (!focus || ::GetAncestor(focus, GA_ROOT) == ::GetAncestor(m_hWnd, GA_ROOT)))
        ::SetFocus(m_pControl->Responsive() ? m_pControl->GetHwnd() : m_hWnd);
    return 0;
}

void CWebEdit::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView)
{
    if (bActivate) {
        g_activeWebEdit = this;
        if (!m_pDocument && m_pControl) g_commandWindow = m_pControl->GetHwnd();
        // The file is checked only on a real switch to this view. When the same view is activated
        // again, pDeactiveView is this view and the check is left out.
        if (CWebDoc* doc = GetWebDoc(); doc && pActivateView == this && pDeactiveView != this)
            doc->CheckOutsideChange(FALSE);
    } else if (g_activeWebEdit == this) {
        g_activeWebEdit = nullptr;
    }
    CView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

// --- Messages

LRESULT CWebEdit::OnReloadDocument(WPARAM, LPARAM lParam)
{
    CWebDoc* doc = GetWebDoc();
    // A nonzero lParam forces a reload; the message posted by CWebDoc::OnIdle carries 0 and brings
    // the ordinary check.
    return doc ? doc->CheckOutsideChange(lParam != 0) : 0;
}

LRESULT CWebEdit::OnIsModified(WPARAM, LPARAM) { return m_pDocument && m_pDocument->IsModified() ? 1 : 0; }

LRESULT CWebEdit::OnSetModified(WPARAM, LPARAM lParam)
{
    if (m_pDocument) m_pDocument->SetModifiedFlag(lParam != 0);
    return 0;
}

LRESULT CWebEdit::OnAttachClient(WPARAM, LPARAM lParam)
{
    m_clients.Attach(reinterpret_cast<IDispatch*>(lParam));
    return 0;
}

LRESULT CWebEdit::OnDetachClient(WPARAM, LPARAM lParam)
{
    m_clients.Detach(reinterpret_cast<IDispatch*>(lParam));
    return 0;
}

LRESULT CWebEdit::OnDropFiles(WPARAM, LPARAM lParam)
{
    // A page without the function leaves the drop to the main window.
    auto drop = reinterpret_cast<HDROP>(lParam);
    VARIANT has;
    std::vector<VARIANT> name{Text(u"Edit_OnDropFile")};
    const bool takes = drop && CallPage(u"__veskHas", name, &has) && Truth(has, false);
    ClearArgs(name);
    VariantClear(&has);
    // 0 tells the sender that the drop was not taken.
    if (!takes) return 0;
    POINT point{};
    ::DragQueryPoint(drop, &point);
    // The index 0xFFFFFFFF asks for the number of files and not for a name.
    const UINT count = ::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
    // The page may close this view while it handles a file, so the loop tests the window before
    // each one.
    const HWND self = m_hWnd;
    for (UINT i = 0; i < count && ::IsWindow(self); ++i) {
        // Names past the system's path limit are no files the page can open.
        const UINT length = ::DragQueryFile(drop, i, nullptr, 0);
        // The length leaves out the closing null: with MAX_PATH at 260, a name of 259 characters
        // just fits the buffer and one of 260 is skipped.
        if (length == 0 || length >= MAX_PATH) continue;
        TCHAR path[MAX_PATH] = {};
        ::DragQueryFile(drop, i, path, MAX_PATH);
        const DWORD attributes = ::GetFileAttributes(path);
        // Folders are skipped. A path whose attributes cannot be read still goes to the page.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // Each file gets its own call and its own point object, with the same drop position.
        std::vector<VARIANT> args{Text(path),
                                  Object(g_services.newPoint ? g_services.newPoint(point.x, point.y) : nullptr)};
        CallPage(u"Edit_OnDropFile", args, nullptr);
        ClearArgs(args);
    }
    return 1;
}

// The view's state is its frame's placement; a page keeps no rows or
// selection of the program's, so the record's last six values are zeros.
LRESULT CWebEdit::OnStoreViewState(WPARAM, LPARAM lParam)
{
    auto* archive = reinterpret_cast<CArchive*>(lParam);
    if (!archive) return 0;
    EditorViewState state;
    if (CFrameWnd* frame = GetParentFrame(); frame && state.TakePlacementOf(frame->m_hWnd)) {
        // A maximised active child comes back maximised, whatever its own
        // placement says.
        auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
        BOOL maximized = FALSE;
        if (main && ::IsWindow(main->m_hWnd) && main->MDIGetActive(&maximized) && maximized) {
            state.flags = WPF_RESTORETOMAXIMIZED;
            state.showCmd = SW_SHOWMAXIMIZED;
        }
    }
    // Stored even when no placement was taken, so that the archive still holds a record for this
    // view.
    state.Store(*archive);
    return 0;
}

LRESULT CWebEdit::OnRestoreViewState(WPARAM wParam, LPARAM lParam)
{
    EditorViewState state;
    // The state is read from the archive in lParam or, without one, copied from the structure in
    // wParam. The archive wins when both are given.
    if (auto* archive = reinterpret_cast<CArchive*>(lParam)) {
        try {
            state.Load(*archive);
        } catch (CArchiveException* e) {
            // A record that ends early restores nothing.
            e->Delete();
            return 0;
        }
    } else if (const auto* given = reinterpret_cast<const EditorViewState*>(wParam)) {
        state = *given;
    }
    CFrameWnd* frame = GetParentFrame();
    if (!state.IsPresent() || !frame) return 0;
    WINDOWPLACEMENT wp = state.Placement();
    // This setting overrides the stored placement, so the frame comes back maximised whatever the
    // record says.
    if (g_restoreMaximized != 0) {
        wp.flags = WPF_RESTORETOMAXIMIZED;
        wp.showCmd = SW_SHOWMAXIMIZED;
    }
    frame->SetWindowPlacement(&wp);
    return 0;
}

void CWebEdit::OnContextMenu(CWnd*, CPoint point)
{
    // The menu comes from the document's template, so a view without a document shows none.
    if (!m_pDocument) return;
    CDocTemplate* docTemplate = m_pDocument->GetDocTemplate();
    auto* editorTemplate = dynamic_cast<CEditorMultiDocTemplate*>(docTemplate);
    HMENU menu = editorTemplate ? editorTemplate->LoadTypeContextMenu() : nullptr;
    if (!menu) {
        AfxMessageBox(u"Popup not defined", MB_OK);
        return;
    }
    // Marks where the page's additions begin. With 5 items before and 7 after, positions 6 and 5
    // are deleted again at the end, last one first so that the others keep their places.
    const int before = ::GetMenuItemCount(menu);
    std::vector<VARIANT> args{Object(g_services.newMenu ? g_services.newMenu(menu) : nullptr)};
    CallPage(u"Application_SetupContextMenu", args, nullptr);
    ClearArgs(args);
    // Both coordinates are -1 when the menu was asked for from the keyboard; it then opens at the
    // middle of the view.
    if (point.x == -1 && point.y == -1) {
        CRect rc;
        GetClientRect(&rc);
        point = rc.CenterPoint();
        ClientToScreen(&point);
    }
    // The chosen command goes to the main window, or to this view when there is none.
    CWnd* target = AfxGetMainWnd() ? AfxGetMainWnd() : this;
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, target->GetSafeHwnd(), nullptr);
    // The items the page added are for this menu only.
    for (int n = ::GetMenuItemCount(menu); n > before; --n) ::DeleteMenu(menu, n - 1, MF_BYPOSITION);
}

// --- Commands

BOOL CWebEdit::RouteCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Commands are offered in a fixed order: a type command to the document's template, then the
    // command to the last activated page dialog, and last to this view's own handlers.
    if (nID >= kFirstTypeCommand && nID <= kLastTypeCommand && m_pDocument && m_pDocument->GetDocTemplate() &&
        m_pDocument->GetDocTemplate()->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The stored handle is the browser control's, and its parent is the dialog's view. That view
    // is called through CView::OnCmdMsg and not through this routing, so two views cannot pass a
    // command back and forth.
    if (g_commandWindow && ::IsWindow(g_commandWindow) && (!m_pControl || g_commandWindow != m_pControl->GetHwnd()))
        if (CWnd* other = CWnd::FromHandlePermanent(::GetParent(g_commandWindow)); other && other != this)
            if (auto* view = dynamic_cast<CWebEdit*>(other); view && IsLiveView(view) && !view->m_pDocument &&
                                                             view->CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
                return TRUE;
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// The update and command handlers call the page and pump messages while
// they wait, the view's own close among them: the view is deleted only once
// none of its handlers is on the stack any more.
BOOL CWebEdit::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return m_life.Run(this, [&] { return RouteCmdMsg(nID, nCode, pExtra, pHandlerInfo); });
}

LRESULT CWebEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_life.Run(this, [&] { return CView::WindowProc(message, wParam, lParam); });
}

void CWebEdit::PostNcDestroy()
{
    // The base class deletes the view here. That must wait while one of the view's handlers is
    // still running.
    if (!m_life.DeferDelete()) CView::PostNcDestroy();
}

void CWebEdit::RunEditCommand(LPCTSTR function, int engineCommand)
{
    std::vector<VARIANT> none;
    // An answer from the page ends the command, whatever its value. Without one the engine's
    // command runs, and 0 means that there is none to fall back on.
    if (CallPage(function, none, nullptr)) return;
    if (m_pControl && engineCommand) m_pControl->ExecWB(engineCommand);
}

void CWebEdit::OnSelectAll() { RunEditCommand(u"Edit_SelectAll", kExecSelectAll); }
void CWebEdit::OnClear() { RunEditCommand(u"Edit_Clear", kExecClear); }
void CWebEdit::OnCopy() { RunEditCommand(u"Edit_Copy", kExecCopy); }
void CWebEdit::OnCut() { RunEditCommand(u"Edit_Cut", kExecCut); }
void CWebEdit::OnPaste() { RunEditCommand(u"Edit_Paste", kExecPaste); }
void CWebEdit::OnReplace() { RunEditCommand(u"Edit_Replace", 0); }
void CWebEdit::OnFind()
{
    std::vector<VARIANT> none;
    // The program's find dialog opens only when the page did not answer Edit_Find itself.
    if (CallPage(u"Edit_Find", none, nullptr) || !m_pControl || !GetFindParameters()) return;
    // A new search starts again at the body's edge.
    m_bFindMark = false;
    // An open dialog is used again; a new one is made only when there is none to show.
    if (!CEditorsFindReplaceDialog::ShowOpenFor(this, true)) CEditorsFindReplaceDialog::CreateFor(this, true);
}

LRESULT CWebEdit::OnFindDialogMessage(WPARAM, LPARAM lParam)
{
    CEditorsFindReplaceDialog* dialog = CEditorsFindReplaceDialog::FromNotification(lParam);
    // Other notifications from the dialog, such as its closing, are ignored.
    if (!dialog || !dialog->FindNext() || !m_pControl) return 0;
    // The options are stored first, because the search direction below is read from the stored
    // parameters.
    dialog->StoreNotifiedOptions();
    PageFind::Next(*m_pControl, GetFindParameters()->searchDown, m_bFindMark);
    return 0;
}

void CWebEdit::OnFindNext()
{
    // A page with its own find leaves m_bBrowserFind off, and the command then does nothing.
    if (m_pControl && m_bBrowserFind) PageFind::Next(*m_pControl, true, m_bFindMark);
}

void CWebEdit::OnFindPrevious()
{
    if (m_pControl && m_bBrowserFind) PageFind::Next(*m_pControl, false, m_bFindMark);
}

void CWebEdit::OnUpdateFindAgain(CCmdUI* pCmdUI)
{
    const CXFindParameters* s = GetFindParameters();
    // Needs a text to look for as well, so the commands stay grey until a first search was
    // entered.
    pCmdUI->Enable(m_pControl && m_bBrowserFind && s && !s->findWhat.IsEmpty());
}

void CWebEdit::OnPrint()
{
    if (m_pControl) m_pControl->ExecWB(kExecPrint);
}

void CWebEdit::OnPrintSetup()
{
    if (m_pControl) m_pControl->ExecWB(kExecPageSetup);
}
// Having a handler, even an empty one, ends the routing here, so that no later target acts on
// these commands while the view is active.
void CWebEdit::OnClaimed() {}

bool CWebEdit::PageHas(LPCTSTR function)
{
    const std::u16string name = function ? function : u"";
    // Command updates come often, so an answer is kept until the next page has loaded.
    if (auto it = m_pageFunctions.find(name); it != m_pageFunctions.end()) return it->second;
    VARIANT has;
    std::vector<VARIANT> args{Text(function)};
    // The short limit keeps a slow page from holding up menus and toolbars.
    const bool answered = CallPage(u"__veskHas", args, &has, kUpdateCallLimitMs);
    ClearArgs(args);
    const bool yes = answered && Truth(has, false);
    VariantClear(&has);
    // A page that did not answer is asked again next time.
    if (answered) m_pageFunctions[name] = yes;
    return yes;
}

void CWebEdit::UpdateByPage(CCmdUI* pCmdUI, LPCTSTR function)
{
    // Without the page's own say the engine's command is offered: it does
    // nothing without a selection, and an update never waits for the page.
    if (!m_pControl || !PageHas(function)) {
        pCmdUI->Enable(m_pControl != nullptr);
        return;
    }
    if (g_services.newCmdUI) {
        IDispatch* cmdUI = g_services.newCmdUI(pCmdUI);
        std::vector<VARIANT> args{Object(cmdUI)};
        const bool answered = CallPage(function, args, nullptr, kUpdateCallLimitMs);
        ClearArgs(args);
        // The page may keep the object, while pCmdUI is good only during this update. The service
        // is therefore told as soon as the call is over, answered or not.
        if (g_services.endCmdUI) g_services.endCmdUI(pCmdUI);
        if (answered) return;
    }
    // Reached when no command object can be made or the page did not answer in time; the command
    // is then offered.
    pCmdUI->Enable(TRUE);
}

void CWebEdit::OnUpdateClear(CCmdUI* pCmdUI) { UpdateByPage(pCmdUI, u"Edit_Clear_Update"); }
void CWebEdit::OnUpdateCopy(CCmdUI* pCmdUI) { UpdateByPage(pCmdUI, u"Edit_Copy_Update"); }
void CWebEdit::OnUpdateCut(CCmdUI* pCmdUI) { UpdateByPage(pCmdUI, u"Edit_Cut_Update"); }

void CWebEdit::OnUpdatePaste(CCmdUI* pCmdUI)
{
    // Decided from the clipboard alone, without asking the page: pasting is offered only when
    // there is text.
    pCmdUI->Enable(::IsClipboardFormatAvailable(CF_TEXT) || ::IsClipboardFormatAvailable(CF_UNICODETEXT));
}

void CWebEdit::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
void CWebEdit::OnUpdateNever(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CWebEdit::OnUndo()
{
    // The modified flag is looked at again only when the stack reports that something was undone.
    if (m_stacks.Undo(this)) UpdateModifiedFromStacks();
}

void CWebEdit::OnRedo()
{
    if (m_stacks.Redo(this)) UpdateModifiedFromStacks();
}

void CWebEdit::OnRepeat()
{
    if (m_stacks.Repeat(this)) UpdateModifiedFromStacks();
}

void CWebEdit::OnUpdateUndo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_stacks.CanUndo());
    // The name of the command to be undone is added to the menu text only when there is one.
    if (m_stacks.CanUndo()) CSourceEdit::AppendMenuShortcutText(pCmdUI, m_stacks.UndoText());
}

void CWebEdit::OnUpdateRedo(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_stacks.CanRedo());
    if (m_stacks.CanRedo()) CSourceEdit::AppendMenuShortcutText(pCmdUI, m_stacks.RedoText());
}

void CWebEdit::OnUpdateRepeat(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_stacks.CanRepeat());
    if (m_stacks.CanRepeat()) CSourceEdit::AppendMenuShortcutText(pCmdUI, m_stacks.RepeatText());
}

// Popups
void CWebEdit::AddPopupFrame(CFrameWnd* frame)
{
    // A frame is listed once, so that a single removal on its closing is enough and it is not sent
    // messages twice.
    if (frame && std::find(m_popupFrames.begin(), m_popupFrames.end(), frame) == m_popupFrames.end())
        m_popupFrames.push_back(frame);
}

void CWebEdit::RemovePopupFrame(CFrameWnd* frame)
{
    m_popupFrames.erase(std::remove(m_popupFrames.begin(), m_popupFrames.end(), frame), m_popupFrames.end());
}

LRESULT CWebEdit::OnShowChildren(WPARAM, LPARAM lParam)
{
    for (CFrameWnd* frame : m_popupFrames)
        if (frame && frame->GetSafeHwnd()) frame->ShowWindow(lParam ? SW_SHOW : SW_HIDE);
    return 0;
}

LRESULT CWebEdit::OnUpdate(WPARAM, LPARAM)
{
    // Each frame leaves the list as it goes.
    const std::vector<CFrameWnd*> frames = m_popupFrames;
    for (CFrameWnd* frame : frames) {
        // One that closed with an earlier one is gone from the list, and gone.
        if (std::find(m_popupFrames.begin(), m_popupFrames.end(), frame) == m_popupFrames.end()) continue;
        const HWND window = frame ? frame->GetSafeHwnd() : nullptr;
        // Sent and not posted, so that the frame has handled its close before the next one is
        // looked up in the list.
        if (window && ::IsWindow(window)) ::SendMessage(window, WM_CLOSE, 0, 0);
    }
    return 0;
}
// Popups end
