/*
 * Edits a source document as a live page and carries the result back into the source. A preview
 * update posts a deferred load, LoadFromSource hands the text to the browser control, and
 * DocumentComplete applies design mode and shows the page. WriteBackToSource goes the other way,
 * replacing the source from its body on as one undo step; saving and closing call it first. A
 * checksum of the source, shared by both directions, keeps an unchanged text from being loaded
 * again. Cut and Delete are undoable commands kept in lists here, and other edits stay in the
 * engine's own history.
 */
#include "browser/designer/CXHtmlEditor.h"

#include "browser/designer/DesignerComClasses.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/AppFolders.h"
#include "browser/CKernoView.h"
#include "browser/designer/CellClipboard.h"
#include "browser/designer/CXHtmlCutCommand.h"
#include "browser/designer/CXHtmlDeleteCommand.h"
#include "browser/designer/CXHtmlEditorDispatch.h"
#include "browser/designer/DesignerComClasses.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "browser/ControlSiteSecurity.h"
#include "browser/PageTrust.h"
#include "browser/designer/GlyphTable.h"
#include "browser/designer/HtmlBodyWriter.h"
#include "browser/designer/HtmlPieceSplitter.h"
#include "editor/commands/CGroupCommand.h"
#include "editor/commands/CXDeleteCommand.h"
#include "editor/commands/CXReplaceCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/view/CEditorsView.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "framework/FrameworkMessageIds.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/com/DispatchMember.h"
#include "platform/html/DesignPositioning.h"
#include "platform/html/DesignTableSizing.h"
#include "platform/html/EditCommandTarget.h"
#include "platform/html/PageBridge.h"
#include "platform/html/WebBrowserControl.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/win/menus/menus.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"
#include "scripting/objects/HostPreferences.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CXHtmlEditor, CHtmlEditView)

namespace {

// How long a call into the page may take.
constexpr unsigned kPageCallLimitMs = 5000;
// The control's child id in the view.
constexpr UINT kControlId = 0xE900;
// The deferred load the view posts itself.
constexpr UINT UM_BROWSER_DEFERRED_UPDATE = 35388;
constexpr UINT kCmdClose = 57602;
// The script commands of document types.
constexpr UINT kLastTypeCommand = 28999;
// The context menu offers these commands, but the message map below has no entry for them, so
// OnCmdMsg leaves them to the rest of the command route.
constexpr UINT kCmdOpenFolder = 40289;
constexpr UINT kCmdSaveAs = 57604;
constexpr UINT kCmdSaveCopyAs = 57611;
constexpr UINT kCmdSaveAll = 32922;
constexpr UINT kCmdCloseAll = 32919;
constexpr UINT kCmdDeleteFile = 40617;
constexpr UINT kCmdArchiveDelete = 40669;
constexpr UINT kCmdFindNext = 40066;
constexpr UINT kCmdFindPrevious = 40067;
constexpr UINT kCmdReplaceNext = 40215;

constexpr LPCTSTR kReadOnlyMessage = u"Cannot modify a file that is not enabled for editing.\n"
                                     u"This file may be open in another application, may be\n"
                                     u"a read-only file or may be disabled for editing.\n"
                                     u"To enable editing choose the 'Edit File' command in the\n"
                                     u"context menu.";

} // namespace

BEGIN_MESSAGE_MAP(CXHtmlEditor, CHtmlEditView)
ON_WM_CREATE()
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_MESSAGE(UM_QUERY_DESIGNER_VIEW, OnQueryDesignerView)
ON_MESSAGE(UM_EDITOR_UPDATE_PREVIEW, OnUpdatePreview)
ON_MESSAGE(UM_EDITOR_SAVE_PREVIEW, OnSavePreview)
ON_MESSAGE(UM_BROWSER_DEFERRED_UPDATE, OnDeferredUpdate)
ON_MESSAGE(CXHtmlEditor::UM_DESIGNER_SCRIPT_OPTION, OnScriptOption)
ON_MESSAGE(CXHtmlEditor::UM_DESIGNER_PAGE_OBJECT, OnPageObject)
ON_MESSAGE(UM_EDITOR_ATTACH_CLIENT, OnAttachClient)
ON_MESSAGE(UM_EDITOR_DETACH_CLIENT, OnDetachClient)
ON_COMMAND(ID_FILE_SAVE, OnFileSave)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE, OnUpdateFileSave)
ON_COMMAND(kCmdClose, OnFileClose)
ON_COMMAND(ID_EDIT_CUT, OnEditCut)
ON_COMMAND(ID_EDIT_CLEAR, OnEditDelete)
ON_UPDATE_COMMAND_UI(ID_EDIT_CUT, OnUpdateEditCut)
ON_UPDATE_COMMAND_UI(ID_EDIT_CLEAR, OnUpdateEditCut)
ON_COMMAND(ID_EDIT_COPY, OnEditCopy)
ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, OnUpdatePage)
ON_COMMAND(ID_EDIT_PASTE, OnEditPaste)
ON_UPDATE_COMMAND_UI(ID_EDIT_PASTE, OnUpdateEditPaste)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnEditSelectAll)
ON_UPDATE_COMMAND_UI(ID_EDIT_SELECT_ALL, OnUpdatePage)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditRedo)
ON_COMMAND(ID_EDIT_FIND, OnEditFind)
ON_COMMAND(ID_EDIT_REPLACE, OnEditReplace)
ON_UPDATE_COMMAND_UI(ID_EDIT_REPLACE, OnUpdateEditReplace)
ON_COMMAND(kCmdFindNext, OnFindNext)
ON_COMMAND(kCmdFindPrevious, OnFindPrevious)
ON_UPDATE_COMMAND_UI(kCmdFindNext, OnUpdateFindNext)
ON_UPDATE_COMMAND_UI(kCmdFindPrevious, OnUpdateFindNext)
ON_COMMAND(kCmdReplaceNext, OnReplaceNext)
ON_UPDATE_COMMAND_UI(kCmdReplaceNext, OnUpdateReplaceNext)
ON_REGISTERED_MESSAGE(CXHtmlEditor::s_findReplaceMessage, OnFindReplaceMessage)
END_MESSAGE_MAP()

CXHtmlEditor::CXHtmlEditor()
    : m_pSiteSecurity(ControlSiteSecurity::Create(
          [this](const CString& url) { return PageMayReachProgram(url, m_strScript); }, INET_E_DEFAULT_ACTION)),
      m_guard(CXHtmlDesignerPopup::PostNotice)
{
    m_snap.SetGridSize(kDefaultGridSize);
}

CXHtmlEditor::~CXHtmlEditor()
{
    // The callback given to this object captures the designer, and a reference held elsewhere can
    // outlast the one released here, hence Detach before Release.
    m_pSiteSecurity->Detach();
    m_pSiteSecurity->Release();
}

BOOL CXHtmlEditor::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A command can destroy this window while its handler is still running. OnCmdMsg and
    // WindowProc therefore both run inside m_life, which PostNcDestroy asks before it lets the
    // object be deleted.
    return m_life.Run(this, [&]() -> BOOL {
        // The document type's script commands, then the panel that last
        // took the edit commands (File/Close stays the window's own).
        if (nID >= CUserMultiDocTemplate::kFirstCommandId && nID <= kLastTypeCommand) {
            // A command the document type does not take falls through to the panel and then to the
            // normal route.
            CDocument* doc = GetDocument();
            auto* type = doc ? dynamic_cast<CUserMultiDocTemplate*>(doc->GetDocTemplate()) : nullptr;
            if (type && type->ExecuteCommand(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
        }
        // The global pointer may name this designer, which would recurse without the comparison,
        // or a panel whose window is gone, which the IsWindow test leaves out.
        if (nID != kCmdClose && g_pAuxiliaryCommandTarget && g_pAuxiliaryCommandTarget != this &&
            ::IsWindow(g_pAuxiliaryCommandTarget->m_hWnd) &&
            g_pAuxiliaryCommandTarget->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
        return CHtmlEditView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    });
}

LRESULT CXHtmlEditor::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The designer takes the edit commands back from the panels.
    if (message == WM_SETFOCUS) g_pAuxiliaryCommandTarget = nullptr;
    return m_life.Run(this, [&] { return CHtmlEditView::WindowProc(message, wParam, lParam); });
}

void CXHtmlEditor::PostNcDestroy()
{
    // The base version is where an MFC view deletes itself. When DeferDelete answers true that
    // step is left out, because a call further up the stack is still using the object.
    if (!m_life.DeferDelete()) CHtmlEditView::PostNcDestroy();
}

IInternetSecurityManager* CXHtmlEditor::GetSiteSecurity() const { return m_pSiteSecurity; }

// Null strings are stored as empty ones. The script text has two uses: OnUpdatePreview may take it
// as the page to show, and the site security callback passes it on when it judges a page. The flag
// becomes the design mode that editing and writing back depend on.
void CXHtmlEditor::SetTabInfo(LPCTSTR title, LPCTSTR script, BOOL flag, CDocument* document, LPCTSTR extra)
{
    m_strTabTitle = title ? title : u"";
    m_strScript = script ? script : u"";
    m_bDesignMode = flag;
    m_pFrameDocument = document;
    m_strExtra = extra ? extra : u"";
}

BOOL CXHtmlEditor::PreCreateWindow(CREATESTRUCT& cs)
{
    // The page scrolls itself: the tab container shows no bar of its own.
    cs.style &= ~WS_VSCROLL;
    return CHtmlEditView::PreCreateWindow(cs);
}

int CXHtmlEditor::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CHtmlEditView::OnCreate(lpCreateStruct) == -1) return -1;
    // Positioned elements are moved by dragging; the snap host places them.
    if (m_pControl) {
        m_pControl->SetClientSite(static_cast<IServiceProvider*>(m_pSiteSecurity));
        vesk::html::DesignPositioning::Enable(*m_pControl, [this](RECT& rect, int handle) { m_snap.SnapRect(rect, handle); });
        // Table borders are dragged to resize rows and columns.
        vesk::html::DesignTableSizing::Enable(*m_pControl, m_tableDesigner.MakeHost());
    }
    return 0;
}

// Takes back what OnCreate gave the control, since the drag callbacks capture this view and must
// not be called once it is gone. The clients are released over a copy of the list: one that
// detaches itself during ReleaseEditor changes m_clients through OnDetachClient, which would
// invalidate a loop over the list itself.
void CXHtmlEditor::OnDestroy()
{
    if (m_pControl) {
        m_pControl->SetClientSite(nullptr);
        vesk::html::DesignPositioning::Enable(*m_pControl, {});
        vesk::html::DesignTableSizing::Enable(*m_pControl, {});
    }
    if (m_rulers.IsAttached()) m_rulers.Detach();
    m_undo.clear();
    m_redo.clear();
    // The script objects let go of the designer.
    for (CXHtmlEditorDispatch* client : std::vector<CXHtmlEditorDispatch*>(m_clients)) client->ReleaseEditor();
    m_clients.clear();
    CHtmlEditView::OnDestroy();
}

LRESULT CXHtmlEditor::OnQueryDesignerView(WPARAM, LPARAM) { return 1; }

// --- Source and page ------------------------------------------------------------------

CSourceEdit* CXHtmlEditor::LiveSourceView() { return CKernoView::FirstSourceEditor(GetDocument()); }

// A document that is missing or is no CEditorsDoc counts as editable, so callers that need a
// document must test for it themselves.
bool CXHtmlEditor::IsEditingDisabled() const
{
    auto* doc = dynamic_cast<CEditorsDoc*>(GetDocument());
    return doc && doc->IsReadOnly();
}

// A tab text such as "page.html" is navigated to directly. An empty text, or one containing
// ".script", means the source is shown instead.
LRESULT CXHtmlEditor::OnUpdatePreview(WPARAM, LPARAM)
{
    m_pSourceView = LiveSourceView();
    // A page named by the tab is shown instead of the source.
    if (!m_strScript.IsEmpty() && m_strScript.Find(u".script") < 0) {
        if (m_pControl) m_pControl->Navigate2(m_strScript.GetString());
        return 0;
    }
    // Posted, so that the sender of the update returns before the load begins. When several
    // updates queue up, the later ones find the checksum unchanged and load nothing.
    PostMessage(UM_BROWSER_DEFERRED_UPDATE, 0, 0);
    return 0;
}

LRESULT CXHtmlEditor::OnDeferredUpdate(WPARAM, LPARAM)
{
    // Looked up again because the source view may have closed between the post and its delivery.
    m_pSourceView = LiveSourceView();
    if (m_pSourceView) LoadFromSource();
    return 0;
}

void CXHtmlEditor::LoadFromSource()
{
    CSourceEdit* source = LiveSourceView();
    CSourceDoc* doc = source ? source->GetSourceDocument() : nullptr;
    if (doc && m_pControl) {
        const DWORD crc = doc->ComputeContentCrc();
        // The page is loaded the first time and after that only when the text differs.
        // WriteBackToSource stores the checksum of its own result, so the designer's edits do not
        // come back as a reload.
        if (!m_bHaveCrc || crc != m_dwContentCrc || !m_bLoaded) {
            m_dwContentCrc = crc;
            m_bHaveCrc = true;
            const int last = doc->m_lines.GetLastLineNumber();
            const CLineData* lastLine = doc->GetLine(last);
            const TextPosition end{last, lastLine ? lastLine->m_nLength : 0};
            const std::unique_ptr<TCHAR[]> text = doc->GetTextRange(TextPosition{0, 0}, end, nullptr);
            // The view points into the buffer held by text, which therefore has to live until
            // LoadEditablePage has been called.
            const std::u16string_view html = text ? std::u16string_view(text.get()) : std::u16string_view();
            const HtmlPieceSplitter::Place body = HtmlPieceSplitter::BodyPlace(HtmlPieceSplitter::Split(html));
            // A source without a body is all body: the page's body replaces it.
            m_bSourceHasBody = body.line >= 0;
            m_nBodyLine = m_bSourceHasBody ? body.line : 0;
            m_nBodyColumn = m_bSourceHasBody ? body.column : 0;
            CString path = doc->GetPathName();
            // A document never saved has no path and goes by its title, without asterisks:
            // "Page1*" becomes "Page1".
            if (path.IsEmpty()) {
                path = doc->GetTitle();
                path.Remove(u'*');
            }
            m_bLoaded = true;
            // Shown before it is made editable, the page would lose what is
            // typed into it meanwhile: it shows once it is complete.
            ::ShowWindow(m_pControl->GetHwnd(), SW_HIDE);
            m_pControl->LoadEditablePage(html, path.GetString());
        }
    }
    // Cleared even when nothing was loaded: from here OnSavePreview may write the page back again.
    m_bWritingBack = false;
}

// Ends the hiding begun in LoadFromSource. The settings come first, so the page is already
// editable, or already guarded, when the user sees it.
void CXHtmlEditor::DocumentComplete(const std::u16string&)
{
    ApplyDesignSettings();
    if (m_pControl) ::ShowWindow(m_pControl->GetHwnd(), SW_SHOW);
}

void CXHtmlEditor::ApplyDesignSettings()
{
    if (!m_pControl) return;
    const bool readOnly = IsEditingDisabled();
    // One guard per page: its count of blocked keys starts again.
    m_guard = CXHtmlDesignerPopup(CXHtmlDesignerPopup::PostNotice);
    m_guard.SetReadOnly(readOnly);
    // A read-only page is shown, not edited: it takes no typing, paste or drop.
    m_pControl->SetDesignMode(m_bDesignMode && !readOnly);
    // A new page took every behaviour of the old one off.
    m_nGridCookie = 0;
    // PlaceGrid returns at once while a cookie is set, so the old page's cookie has to be zeroed
    // before the grid can go onto the new one.
    if (m_bGridShown) PlaceGrid(true);
}

// --- Grid, snapping and the script object ----------------------------------------------

void CXHtmlEditor::ShowGrid(bool on)
{
    // The wish is remembered apart from the cookie. If the page is not ready the grid cannot be
    // placed now, and ApplyDesignSettings places it when the page completes.
    m_bGridShown = on;
    PlaceGrid(on);
}

namespace {

// The page document's body, with one reference, or null.
IDispatch* BodyOf(IDispatch* document)
{
    // The variant gives up its own reference when this function returns, so the caller's has to be
    // added.
    const CComVariant body = DispatchMember::Get(document, u"body");
    if (body.vt != VT_DISPATCH || !body.pdispVal) return nullptr;
    IDispatch* answer = body.pdispVal;
    answer->AddRef();
    return answer;
}

} // namespace

// The cookie is the state: 0 means no grid on the page, another value names the behaviour to
// remove. Asking for the state already in force does nothing.
void CXHtmlEditor::PlaceGrid(bool on)
{
    if (on && m_nGridCookie) return;
    if (!on && !m_nGridCookie) return;
    IDispatch* document = GetPageDocument();
    IDispatch* body = BodyOf(document);
    if (document) document->Release();
    if (on) {
        // The grid object is made on first use and kept, so later pages get the same one.
        if (!m_pGrid && FAILED(m_pGrid.CoCreateInstance(kXHtmlGridClass, nullptr, CLSCTX_INPROC_SERVER))) return;
        SizeGrid();
        CComVariant grid;
        grid.vt = VT_UNKNOWN;
        grid.punkVal = m_pGrid;
        grid.punkVal->AddRef();
        CComVariant cookie = DispatchMember::Call(body, u"addBehavior", {CComVariant(), grid});
        // Only a positive number is taken as a cookie. After a failed call it stays 0, and the
        // next request to show the grid tries again.
        if (SUCCEEDED(cookie.ChangeType(VT_I4)) && cookie.lVal > 0) m_nGridCookie = cookie.lVal;
    } else {
        DispatchMember::Call(body, u"removeBehavior", {CComVariant(LONG{m_nGridCookie})});
        m_nGridCookie = 0;
    }
    if (body) body->Release();
}

// Needs m_pGrid to be set: PlaceGrid calls this after creating the object, and SetGridSize tests
// for it.
void CXHtmlEditor::SizeGrid()
{
    CComPtr<IDispatch> grid;
    if (SUCCEEDED(m_pGrid.QueryInterface(&grid))) DispatchMember::Call(grid, u"SetGridSize", {CComVariant(LONG{m_nGridSize})});
}

void CXHtmlEditor::EnableSnapTo(bool on) { m_snap.SetEnabled(on); }

void CXHtmlEditor::ShowRuler(bool on)
{
    if (!on) {
        if (m_rulers.IsAttached()) m_rulers.Detach();
        return;
    }
    // A ruler already attached is not attached twice, it only gets its font and scale again.
    // Without a window there is nothing to attach to.
    if (!m_hWnd || (!m_rulers.IsAttached() && !m_rulers.Attach(this, TRUE))) return;
    // The source editor's ruler, counted from the page's left edge.
    LOGFONTW lf{};
    ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    m_rulers.m_horzRuler.SetScaleAndFont(0, &lf, RGB(240, 240, 240), RGB(128, 128, 128));
    m_rulers.m_horzRuler.SetScale(100);
}

void CXHtmlEditor::ShowGlyphs(bool on)
{
    if (!m_pControl) return;
    // The folder is read again each time: glyphs added since then show.
    const CString folder = g_installPath + u"/data/glyphs";
    // Switching off is done by showing an empty list, which replaces the glyphs shown before.
    vesk::html::DesignGlyphs::Show(*m_pControl, on ? GlyphTable::Load(folder.GetString())
                                                   : std::vector<vesk::html::DesignGlyphs::Glyph>());
}

// Keeps the snapping and the visible grid on the same spacing. A size of 0 or less is refused and
// changes nothing. If no grid object exists yet, the stored size reaches it when PlaceGrid creates
// it.
bool CXHtmlEditor::SetGridSize(int size)
{
    if (size <= 0) return false;
    m_nGridSize = size;
    m_snap.SetGridSize(size);
    if (m_pGrid) SizeGrid();
    return true;
}

// wParam holds the option and a nonzero lParam switches it on; values outside the four options are
// ignored. As a window message it runs on the window's thread, whichever thread sent it.
LRESULT CXHtmlEditor::OnScriptOption(WPARAM wParam, LPARAM lParam)
{
    const bool on = lParam != 0;
    switch (static_cast<ScriptOption>(wParam)) {
    case ScriptOption::Grid: ShowGrid(on); break;
    case ScriptOption::Snap: EnableSnapTo(on); break;
    case ScriptOption::Glyphs: ShowGlyphs(on); break;
    case ScriptOption::Ruler: ShowRuler(on); break;
    }
    return 0;
}

// Answers null until the page is complete, and may block for up to kPageCallLimitMs. On success
// the variant is deliberately not cleared: its reference passes to the caller, who must release
// it. On failure whatever came back is cleared here.
IDispatch* CXHtmlEditor::GetWindowObject()
{
    if (!m_pControl || !m_pControl->Bridge() || m_pControl->GetReadyState() != vesk::html::ReadyState::Complete)
        return nullptr;
    VARIANT window;
    VariantInit(&window);
    const std::vector<VARIANT> none;
    if (m_pControl->Bridge()->CallPageFunction(u"__veskWindow", none, &window, kPageCallLimitMs) !=
            vesk::html::PageBridge::CallResult::Answered ||
        window.vt != VT_DISPATCH || !window.pdispVal) {
        VariantClear(&window);
        return nullptr;
    }
    return window.pdispVal; // the answer's reference
}

IDispatch* CXHtmlEditor::GetPageDocument()
{
    IDispatch* window = GetWindowObject();
    if (!window) return nullptr;
    const CComVariant document = DispatchMember::Get(window, u"document");
    window->Release();
    if (document.vt != VT_DISPATCH || !document.pdispVal) return nullptr;
    // Added for the caller, because the variant releases its own reference on return. The window
    // object was only needed to reach the document and is already released.
    document.pdispVal->AddRef();
    return document.pdispVal;
}

// Document for wParam 1, window otherwise. The pointer travels in the result with its reference,
// so the sender has to release it, and 0 means there is no page object to give.
LRESULT CXHtmlEditor::OnPageObject(WPARAM wParam, LPARAM)
{
    return reinterpret_cast<LRESULT>(wParam == 1 ? GetPageDocument() : GetWindowObject());
}

// The list holds plain pointers without a reference, so a client must detach before it is
// destroyed, or OnDestroy would call a dead object. Null and a client already listed are ignored.
LRESULT CXHtmlEditor::OnAttachClient(WPARAM, LPARAM lParam)
{
    auto* client = reinterpret_cast<CXHtmlEditorDispatch*>(lParam);
    if (client && std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end()) m_clients.push_back(client);
    return 0;
}

LRESULT CXHtmlEditor::OnDetachClient(WPARAM, LPARAM lParam)
{
    auto* client = reinterpret_cast<CXHtmlEditorDispatch*>(lParam);
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
    return 0;
}

// True means that the source agrees with the page, also when the page had no changes to write.
// False comes back before the source has been touched: outside design mode, before a load, without
// a source or control, or when the page's HTML cannot be read or converted.
bool CXHtmlEditor::WriteBackToSource()
{
    // Set before the checks, and it stays set until the next LoadFromSource, so the preview save
    // that follows a file save does not write a second time.
    m_bWritingBack = true;
    CSourceEdit* source = LiveSourceView();
    CSourceDoc* doc = source ? source->GetSourceDocument() : nullptr;
    if (!m_bDesignMode || !m_bLoaded || !doc || !m_pControl) return false;
    // Only a plain S_FALSE counts as unchanged; another answer lets the page be written.
    if (m_pControl->IsDirty() == S_FALSE) return true;
    std::u16string page;
    if (!m_pControl->GetDocumentHTML(&page)) return false;
    bool upper = true;
    PreferenceValue(u"Upper Case HTML Tags", upper);
    std::u16string body;
    if (!HtmlBodyWriter::Write(page, upper, m_bSourceHasBody, body)) return false;

    // Groups the deletion and the insertion so that one Undo in the source reverts both. A command
    // that fails to execute is not added and is deleted here instead.
    auto* group = new CGroupCommand(u"Visual Edit");
    const int last = doc->m_lines.GetLastLineNumber();
    const CLineData* lastLine = doc->GetLine(last);
    // From "<body" on: what stands before it, on its line too, stays.
    const int bodyLine = std::min(m_nBodyLine, last);
    const CLineData* startLine = doc->GetLine(bodyLine);
    const int bodyColumn = bodyLine == m_nBodyLine && startLine ? std::min(m_nBodyColumn, startLine->m_nLength) : 0;
    const TextPosition start{bodyLine, bodyColumn};
    const TextPosition end{last, lastLine ? lastLine->m_nLength : 0};
    if (end.line > start.line || end.character > 0) {
        auto* remove = new CXDeleteCommand(start, end);
        if (remove->Execute(source)) group->AddCommand(remove);
        else delete remove;
    }
    if (!body.empty()) {
        // Start and end are the same, so this replacement only inserts, at the point where the
        // deletion left the text ending.
        auto* insert = new CXReplaceCommand(start, start, body.c_str());
        if (insert->Execute(source)) group->AddCommand(insert);
        else delete insert;
    }
    // Taken after the edits, so that the preview update they may cause finds a matching checksum
    // and leaves the page alone.
    m_dwContentCrc = doc->ComputeContentCrc();
    m_bHaveCrc = true;
    // The commands have already run; the source view is only given the group for its undo list. An
    // empty group would be an undo step without effect.
    if (group->GetCount() > 0) source->SendMessage(UM_EDITOR_ADD_UNDO_COMMAND, 0, reinterpret_cast<LPARAM>(group));
    else delete group;
    // The page and the source agree from here: the next change counts anew.
    m_pControl->SetDesignMode(!IsEditingDisabled());
    return true;
}

LRESULT CXHtmlEditor::OnSavePreview(WPARAM, LPARAM)
{
    if (!m_bWritingBack) WriteBackToSource();
    return 0;
}

// --- Commands -------------------------------------------------------------------------

void CXHtmlEditor::OnFileSave()
{
    WriteBackToSource();
    // The file is saved as the source's own Save saves it; its preview save
    // finds the page written back already.
    if (CDocument* doc = GetDocument()) doc->OnCmdMsg(ID_FILE_SAVE, CN_COMMAND, nullptr, nullptr);
}

// Changes made in the page reach the document only when written back, so its modified flag alone
// cannot tell whether there is something to save. Save is therefore offered whenever there is a
// page.
void CXHtmlEditor::OnUpdateFileSave(CCmdUI* pCmdUI)
{
    CDocument* doc = GetDocument();
    pCmdUI->Enable(m_pControl != nullptr || (doc && doc->IsModified()));
}

void CXHtmlEditor::OnFileClose()
{
    WriteBackToSource();
    // Posted rather than sent, so this handler has returned before the frame begins to close and
    // takes the view with it.
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
}

// The beep sounds only when the notice script answers false. The status line then gets the message
// up to its first line break, "Cannot modify a file that is not enabled for editing." SendMessage
// waits for the frame, so the local string outlives its use.
void CXHtmlEditor::RefuseChange()
{
    if (!RunApplicationNoticeScript(u"ModifyingReadOnlyFile", u"")) ::MessageBeep(static_cast<UINT>(-1));
    if (HWND main = GetMainFrameWindow(); main && ::IsWindow(main)) {
        CString first(kReadOnlyMessage);
        first = first.Left(first.Find(u'\n'));
        ::SendMessage(main, WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(first)));
    }
}

void CXHtmlEditor::RunOwnCommand(std::unique_ptr<CXHtmlEditCommand> command)
{
    if (!m_bDesignMode || IsEditingDisabled()) {
        RefuseChange();
        return;
    }
    // A command that did nothing is dropped and both lists stay as they are. One that succeeded
    // takes over the undo list's end and makes the commands waiting for redo obsolete.
    if (!command->Execute(this)) return;
    m_undo.push_back(std::move(command));
    m_redo.clear();
    m_bOwnCommandUndone = false;
}

void CXHtmlEditor::OnEditCut() { RunOwnCommand(std::make_unique<CXHtmlCutCommand>()); }

void CXHtmlEditor::OnEditDelete() { RunOwnCommand(std::make_unique<CXHtmlDeleteCommand>()); }

void CXHtmlEditor::OnUpdateEditCut(CCmdUI* pCmdUI)
{
    // Always offered on a page: a refused change tells the user why.
    pCmdUI->Enable(m_pControl != nullptr);
}

void CXHtmlEditor::OnEditCopy()
{
    // Cells selected at their edges are copied as cells.
    if (m_pControl && CellClipboard::CopySelected(*m_pControl, m_hWnd)) return;
    ExecCommand(vesk::html::EditCommandTarget::Copy);
}

void CXHtmlEditor::OnEditPaste()
{
    if (!m_bDesignMode || IsEditingDisabled()) {
        RefuseChange();
        return;
    }
    // A paste goes into the engine's history, so Redo is again a matter for the page.
    m_bOwnCommandUndone = false;
    ExecCommand(vesk::html::EditCommandTarget::Paste);
}

void CXHtmlEditor::OnUpdateEditPaste(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_pControl && m_bDesignMode && !IsEditingDisabled());
}

void CXHtmlEditor::OnEditSelectAll()
{
    ExecCommand(vesk::html::EditCommandTarget::SelectAll);
}

void CXHtmlEditor::OnUpdatePage(CCmdUI* pCmdUI) { pCmdUI->Enable(m_pControl != nullptr); }

// The designer's own commands are taken back first, newest first; the engine's history has its
// turn when the list is empty. Cut and Delete keep the default CanRedo, which is false, so after
// their Undo they are dropped and the flag makes OnUpdateEditRedo grey out Redo.
void CXHtmlEditor::OnEditUndo()
{
    if (!m_undo.empty()) {
        std::unique_ptr<CXHtmlEditCommand> command = std::move(m_undo.back());
        m_undo.pop_back();
        command->Undo(this);
        if (command->CanRedo(this)) m_redo.push_back(std::move(command));
        else m_bOwnCommandUndone = true;
        return;
    }
    m_bOwnCommandUndone = false;
    if (m_pControl && m_bDesignMode && !IsEditingDisabled()) m_pControl->ExecEditingCommand("Undo");
}

void CXHtmlEditor::OnEditRedo()
{
    if (!m_redo.empty()) {
        std::unique_ptr<CXHtmlEditCommand> command = std::move(m_redo.back());
        m_redo.pop_back();
        command->Redo(this);
        // Back on the undo list without clearing the remaining redo commands, unlike in
        // RunOwnCommand, so that several can be redone in turn.
        m_undo.push_back(std::move(command));
        return;
    }
    if (m_pControl && m_bDesignMode && !IsEditingDisabled()) m_pControl->ExecEditingCommand("Redo");
}

void CXHtmlEditor::OnUpdateEditUndo(CCmdUI* pCmdUI)
{
    if (!m_undo.empty()) {
        // Names the command OnEditUndo would take next, so the menu text and the action agree.
        pCmdUI->SetText(m_undo.back()->GetUndoText());
        pCmdUI->Enable(TRUE);
        return;
    }
    pCmdUI->SetText(u"&Undo\tCtrl+Z");
    pCmdUI->Enable(m_pControl && m_bDesignMode && !IsEditingDisabled());
}

void CXHtmlEditor::OnUpdateEditRedo(CCmdUI* pCmdUI)
{
    if (!m_redo.empty()) {
        pCmdUI->SetText(m_redo.back()->GetRedoText());
        pCmdUI->Enable(TRUE);
        return;
    }
    pCmdUI->SetText(u"&Redo\tCtrl+Y");
    // A command of the designer's own that was just undone leaves nothing to
    // redo; otherwise the page's history decides.
    pCmdUI->Enable(m_pControl && m_bDesignMode && !IsEditingDisabled() && !m_bOwnCommandUndone);
}

void CXHtmlEditor::OnContextMenu(CWnd*, CPoint point)
{
    HMENU menu = ::CreatePopupMenu();
    ::AppendMenu(menu, MF_STRING, kCmdOpenFolder, u"Open Containing Folder...");
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(menu, MF_STRING, kCmdClose, u"&Close");
    ::AppendMenu(menu, MF_STRING, ID_FILE_SAVE, u"&Save");
    ::AppendMenu(menu, MF_STRING, kCmdSaveAs, u"Save &As...");
    ::AppendMenu(menu, MF_STRING, kCmdSaveCopyAs, u"Save &Copy As...");
    ::AppendMenu(menu, MF_STRING, kCmdSaveAll, u"Sa&ve All");
    ::AppendMenu(menu, MF_STRING, kCmdCloseAll, u"Cl&ose All");
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(menu, MF_STRING, kCmdDeleteFile, u"Delete &File...");
    ::AppendMenu(menu, MF_STRING, kCmdArchiveDelete, u"Archive and Delete File...");
    ::AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    ::AppendMenu(menu, MF_STRING, ID_EDIT_CUT, u"Cu&t");
    ::AppendMenu(menu, MF_STRING, ID_EDIT_COPY, u"&Copy");
    ::AppendMenu(menu, MF_STRING, ID_EDIT_PASTE, u"&Paste");
    // Windows sends -1, -1 when the menu is opened from the keyboard. It then opens at the middle
    // of the view: a client area of 400 by 300 gives 200, 150, turned into screen coordinates.
    if (point.x == -1 && point.y == -1) {
        CRect rc;
        GetClientRect(&rc);
        point = rc.CenterPoint();
        ClientToScreen(&point);
    }
    // With the main window as owner the chosen command takes the same route as one from the menu
    // bar. Without one the view receives it itself.
    HWND owner = GetMainFrameWindow();
    ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0,
                     owner && ::IsWindow(owner) ? owner : m_hWnd, nullptr);
    ::DestroyMenu(menu);
}

BOOL CXHtmlEditor::PreTranslateMessage(MSG* pMsg)
{
    if (!m_hWnd || !::IsWindow(m_hWnd)) return FALSE;
    if (m_pControl && pMsg->hwnd == m_pControl->GetHwnd() && m_guard.IsReadOnly()) {
        // The keys of a read-only page that would change it, as the page
        // hands them back.
        bool blocked = false;
        // Control characters are not typing and pass: "a" (0x61) is blocked here, while Backspace
        // (0x08) is caught by its key code in the branches below. With Ctrl held, key down and key
        // up are not offered to the guard, so shortcuts such as Ctrl+C still work.
        if (pMsg->message == WM_CHAR && pMsg->wParam >= 0x20 && pMsg->wParam != 0x7F)
            blocked = m_guard.BlocksKey(CXHtmlDesignerPopup::KeyEvent::Press, 0);
        else if (pMsg->message == WM_KEYDOWN && (::GetKeyState(VK_CONTROL) & 0x8000) == 0)
            blocked = m_guard.BlocksKey(CXHtmlDesignerPopup::KeyEvent::Down, static_cast<unsigned>(pMsg->wParam));
        else if (pMsg->message == WM_KEYUP && (::GetKeyState(VK_CONTROL) & 0x8000) == 0)
            blocked = m_guard.BlocksKey(CXHtmlDesignerPopup::KeyEvent::Up, static_cast<unsigned>(pMsg->wParam));
        // TRUE ends the message here: it is neither translated nor dispatched, so a blocked key
        // down produces no character either.
        if (blocked) return TRUE;
    }
    return CHtmlEditView::PreTranslateMessage(pMsg);
}
