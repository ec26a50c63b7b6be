/*
 * Hosts five views behind a tab strip, with a box above it that picks the active subset of one
 * shared help collection. StartLoading fills the collection on a worker thread, which ends by
 * posting UM_INFO_REFRESH; the handler joins the thread, fills the box, restores the saved subset
 * and tells the views. Until then m_loaded is false and lookups find nothing. Keyword requests end
 * in ShowTargets, which passes the targets to an event script, and requests from other threads are
 * first sent to the tab's own thread.
 */
#include "browser/help/CInfoTab.h"

#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/EventScripts.h"
#include "app/shared/OutputLines.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "browser/HelpIndexLoader.h"
#include "browser/help/CIndexList.h"
#include "browser/help/CInfoTabContentsView.h"
#include "browser/help/CInfoTabDocumentsView.h"
#include "browser/help/CInfoTabFavoritesView.h"
#include "browser/help/CInfoTabIndexView.h"
#include "browser/help/CInfoTabSearchView.h"
#include "browser/help/HelpKeywords.h"
#include "browser/help/InfoTabMessages.h"
#include "browser/help/InfoViewDrawing.h"
#include "mainframe/SchemeItemDrawing.h"
#include "platform/base/handle.h"
#include "platform/base/thread.h"
#include "platform/win/sysparams.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"
#include "projects/views/CProjectInsertView.h"

#include <pthread.h>

namespace {

// The order is shared with m_views and the strip's items: one index means the same tab in all
// three, so a change here must be made in OnCreate too.
constexpr LPCTSTR kTabLabels[CInfoTab::kViewCount] = {u"Documents", u"Contents", u"Index", u"Search", u"Favorites"};
constexpr LPCTSTR kSubsetSection = u"Workspace";
constexpr LPCTSTR kSubsetEntry = u"KernoActiveSubset";

// A script's request, answered on the tab's thread: wParam 0 shows the
// keyword (the answer 0 or 1), 1 looks it up (the answer a new list).
constexpr UINT UM_INFO_SCRIPT_REQUEST = WM_APP + 2543;

} // namespace

BEGIN_MESSAGE_MAP(CInfoTab, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_ERASEBKGND()
    ON_NOTIFY(TCN_SELCHANGE, CInfoTab::kTabStripId, OnTabChange)
    ON_MESSAGE(UM_INFO_COMMAND, OnInfoCommand)
    ON_MESSAGE(UM_INFO_REFRESH, OnInfoRefresh)
    ON_MESSAGE(UM_INFO_SCRIPT_REQUEST, OnScriptRequest)
END_MESSAGE_MAP()

CInfoTab::CInfoTab() = default;

// A std::thread destroyed while joinable ends the program, so the loader is joined here as well,
// in case OnDestroy did not run. The global pointers are cleared only if they still point to this
// tab. m_font is a stock object and is left alone, while m_viewFont is owned and goes after the
// views that use it.
CInfoTab::~CInfoTab()
{
    if (m_loader.joinable()) m_loader.join();
    if (g_theInfoTab == this) g_theInfoTab = nullptr;
    if (g_loadedInfoTab == this) g_loadedInfoTab = nullptr;
    for (CWnd*& view : m_views) {
        delete view;
        view = nullptr;
    }
    if (m_viewFont) ::DeleteObject(m_viewFont);
}

// Creating the window runs OnCreate, so a tab returned from here already has its controls and
// views. Null when the window could not be made.
CWnd* CInfoTab::Make(CWnd* parent, UINT id)
{
    auto* tab = new CInfoTab;
    if (!tab->CreateTab(parent, id)) {
        delete tab;
        return nullptr;
    }
    return tab;
}

BOOL CInfoTab::CreateTab(CWnd* parent, UINT id)
{
    static LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                                                     reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    return CWnd::CreateEx(0, windowClass, u"INFOTAB", WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 10, 10), parent, id);
}

int CInfoTab::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1) return -1;
    m_font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    m_viewFont = CreateSchemeFont(u"$workspace text");
    m_textHeight = help::FontTextHeight(m_hWnd, m_font);
    const CRect none(0, 0, 10, 10);
    m_subsetLabel.Create(u"Active Subset", WS_CHILD | WS_VISIBLE, none, this);
    m_subsetBox.m_bUseWorkspaceFont = FALSE;
    m_subsetBox.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, none, this, kSubsetBoxId);
    // Entry 0 stands for the whole collection; the loaded files are added behind it later, so the
    // box's index is also the subset number.
    m_subsetBox.AddString(u"[Entire Collection]");
    m_subsetBox.SetCurSel(0);
    m_tabStrip.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TCS_TOOLTIPS | TCS_FOCUSNEVER, none,
                      this, kTabStripId);
    for (int i = 0; i < kViewCount; ++i) m_tabStrip.InsertItem(i, kTabLabels[i]);
    for (CWnd* control : {static_cast<CWnd*>(&m_subsetLabel), static_cast<CWnd*>(&m_subsetBox),
                          static_cast<CWnd*>(&m_tabStrip)})
        control->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);

    // The dialog font stands in when the scheme gives none.
    HFONT viewFont = m_viewFont ? m_viewFont : m_font;
    auto* documents = new CInfoTabDocumentsView;
    auto* index = new CInfoTabIndexView;
    m_views[0] = documents;
    auto* contents = new CInfoTabContentsView;
    m_views[1] = contents;
    m_views[2] = index;
    auto* search = new CInfoTabSearchView;
    m_views[3] = search;
    auto* favorites = new CInfoTabFavoritesView;
    m_views[4] = favorites;
    // The views are children of the strip, not of the tab, so Layout places them in the strip's
    // coordinates. The pointers are already in m_views, where the destructor deletes them.
    documents->CreateView(&m_tabStrip, 1001, viewFont);
    contents->CreateView(&m_tabStrip, 1002, viewFont);
    index->CreateView(&m_tabStrip, 1003, m_font, viewFont);
    search->CreateView(&m_tabStrip, 1004, m_font);
    favorites->CreateView(&m_tabStrip, 1005, m_font);
    m_indexList = index->GetList();
    g_theInfoTab = this;
    return 0;
}

void CInfoTab::OnDestroy()
{
    // The loader writes into the collection until it posts: wait for it
    // before anything goes.
    if (m_loader.joinable()) m_loader.join();
    // Saved only after loading has finished: before that the stored choice has not been applied,
    // and writing would replace it with the collection's initial one.
    if (CWinApp* app = AfxGetApp(); app && m_loaded)
        app->WriteProfileInt(kSubsetSection, kSubsetEntry, m_collection.ActiveSubset());
    CWnd::OnDestroy();
}

// Stacks label, subset box and strip from the top, spaced by the text height. With a text height
// of 13 and a size of 200 by 300, the label ends at 19, the box starts at 23, the strip runs from
// 49 to 298 and the views get 4, 24 to 192, 245 inside it.
void CInfoTab::Layout(int cx, int cy)
{
    if (cx <= 0 || cy <= 0 || !m_tabStrip.m_hWnd) return;
    const int t = m_textHeight;
    const CRect label(8, 6, cx - 6, 6 + t);
    m_subsetLabel.MoveWindow(&label);
    // The 12 text heights include the dropped list; the closed box is lower, so the strip starts
    // just 2 text heights below the box's top.
    const CRect box(6, label.bottom + 4, cx - 6, label.bottom + 4 + 12 * t);
    m_subsetBox.MoveWindow(&box);
    const CRect strip(2, box.top + 2 * t, cx - 2, cy - 2);
    m_tabStrip.MoveWindow(&strip);
    const CRect view(4, 24, strip.Width() - 4, strip.Height() - 4);
    for (CWnd* v : m_views)
        if (v && v->m_hWnd) v->MoveWindow(&view);
}

void CInfoTab::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    Layout(cx, cy);
}

void CInfoTab::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    // The first showing opens the Documents view. Later ones find m_currentTab set and keep the
    // view the user had.
    if (show && m_currentTab < 0 && m_views[0] && m_views[0]->m_hWnd) {
        m_views[0]->ShowWindow(SW_SHOW);
        m_views[0]->SendMessage(UM_INFO_FOCUS_INPUT);
        m_currentTab = 0;
    }
}

BOOL CInfoTab::OnEraseBkgnd(CDC* dc)
{
    help::FillButtonFace(dc);
    return TRUE;
}

// Only two of the pages have a tree to give; another name, or null, gives null. The casts rely on
// the slots OnCreate assigned.
CTreeCtrl* CInfoTab::GetPageTree(LPCTSTR part) const
{
    const CString name = part ? part : u"";
    if (name.CompareNoCase(u"Contents") == 0 && m_views[1]) return &static_cast<CInfoTabContentsView*>(m_views[1])->GetTree();
    if (name.CompareNoCase(u"Documents") == 0 && m_views[0]) return static_cast<CInfoTabDocumentsView*>(m_views[0])->GetTree();
    return nullptr;
}

// Does not move the strip's own marker; a caller other than the strip must do that itself, as
// SelectTabByName does. The new view is shown before the old one is hidden.
void CInfoTab::SelectTab(int index)
{
    if (index == m_currentTab || index < 0 || index >= kViewCount) return;
    if (CWnd* view = m_views[index]; view && view->m_hWnd) {
        view->ShowWindow(SW_SHOW);
        view->SendMessage(UM_INFO_FOCUS_INPUT);
    }
    if (m_currentTab >= 0)
        if (CWnd* old = m_views[m_currentTab]; old && old->m_hWnd) old->ShowWindow(SW_HIDE);
    m_currentTab = index;
}

void CInfoTab::SelectTabByName(LPCTSTR name)
{
    const CString wanted = name ? name : u"";
    for (int i = 0; i < kViewCount; ++i) {
        if (wanted.CompareNoCase(kTabLabels[i]) != 0) continue;
        // Setting the strip's selection from code sends no TCN_SELCHANGE, so the view has to be
        // switched by a call of its own. An unknown name changes nothing.
        if (m_tabStrip.m_hWnd) m_tabStrip.SetCurSel(i);
        SelectTab(i);
        return;
    }
}

void CInfoTab::OnTabChange(NMHDR*, LRESULT* result)
{
    const int selected = m_tabStrip.GetCurSel();
    SelectTab(selected < 0 ? 0 : selected);
    if (result) *result = 0;
}

void CInfoTab::BroadcastToViews(LPARAM lParam)
{
    for (CWnd* view : m_views)
        if (view && view->m_hWnd) view->SendMessage(UM_INFO_DOCUMENTS_UPDATE, 0, lParam);
}

// The views are sent the pointer, not posted it, so the vector need only live until this call
// returns.
void CInfoTab::StopWork(std::vector<DWORD>* threadIds) { BroadcastToViews(reinterpret_cast<LPARAM>(threadIds)); }

BOOL CInfoTab::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    // The tab's own map holds only the tab strip's notification; commands
    // go to the current view alone.
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    if (m_currentTab < 0 || !m_views[m_currentTab]) return FALSE;
    return m_views[m_currentTab]->OnCmdMsg(id, code, extra, handlerInfo);
}

void CInfoTab::StartLoading()
{
    // Loading happens once: the thread stays joinable until OnInfoRefresh joins it, and that
    // handler then sets m_loaded.
    if (m_loader.joinable() || m_loaded) return;
    HelpIndexCollection::LoadOptions options;
    options.indexFolder = g_docsPath;
    options.dataFolder = g_dataPath;
    options.ignoreHidden = g_bIgnoreHiddenFolders != 0;
    // Runs on the loader's thread, so lines are only collected here; OnInfoRefresh writes them out
    // after the join.
    options.output = [this](const CString& line) { m_loaderOutput.push_back(line); };
    g_bHelpLoaderBusy = 1;
    // Window handle and priority are read here, on the tab's thread, and the options are copied
    // into the lambda because this function returns before the loader is done.
    const HWND tab = m_hWnd;
    const int priority = g_workerThreadPriority;
    m_loader = std::thread([this, options, tab, priority] {
        ::SetThreadPriority(::GetCurrentThread(), priority);
        const HRESULT ole = ::CoInitialize(nullptr);
        // The loader reaches the tab only through the post below; the tab
        // reads what it wrote only once the post arrives.
        m_collection.Load(options);
        // CoUninitialize must match only a CoInitialize that succeeded; S_FALSE, for COM already
        // initialized on the thread, counts as success.
        if (SUCCEEDED(ole)) ::CoUninitialize();
        g_bHelpLoaderBusy = 0;
        ::PostMessage(tab, UM_INFO_REFRESH, 0, 0);
    });
}

LRESULT CInfoTab::OnInfoRefresh(WPARAM wParam, LPARAM lParam)
{
    // With wParam -1 the message is a request to refresh the one view whose index is in lParam; an
    // index out of range is ignored. Otherwise it is the loader's notice that it has finished.
    if (static_cast<int>(wParam) == -1) {
        if (lParam >= 0 && lParam < kViewCount && m_views[lParam] && m_views[lParam]->m_hWnd)
            m_views[lParam]->SendMessage(UM_INFO_REFRESH, 0, reinterpret_cast<LPARAM>(this));
        return 0;
    }
    if (m_loaded) return 0;
    // The thread posted as its last step, so the wait is short. After the join its writes to the
    // collection and the output lines are visible here, and nothing else changes them.
    if (m_loader.joinable()) m_loader.join();
    for (const CString& line : m_loaderOutput) WriteOutput(line, -1, nullptr, 1, 1);
    m_loaderOutput.clear();
    // Files count from 1, and the box already holds the entry for the whole collection, so file f
    // lands at index f.
    for (unsigned f = 1; f <= m_collection.FileCount(); ++f) m_subsetBox.AddString(m_collection.FileTitle(f).c_str());
    m_collection.UpdateHelpPaths();
    m_loaded = true;
    // The saved subset; one that names no loaded file leaves the entire collection.
    int subset = 0;
    if (CWinApp* app = AfxGetApp()) subset = static_cast<int>(app->GetProfileInt(kSubsetSection, kSubsetEntry, 0));
    if (subset < 0 || subset > static_cast<int>(m_collection.FileCount())) subset = 0;
    // Selecting from code sends no change notice, so the collection is given the subset directly.
    m_subsetBox.SetCurSel(subset);
    m_collection.SetActiveSubset(subset);
    // Posted, so the views refresh after this handler has returned and the tab is fully set up,
    // g_loadedInfoTab included.
    for (CWnd* view : m_views)
        if (view && view->m_hWnd) view->PostMessage(UM_INFO_REFRESH, 0, reinterpret_cast<LPARAM>(this));
    g_loadedInfoTab = this;
    WriteOutput(u"Kerno engine loaded.\r\n", -1, nullptr, 1, 1);
    return 0;
}

LRESULT CInfoTab::OnInfoCommand(WPARAM, LPARAM lParam)
{
    if (lParam == kSubsetBoxId) OnSubsetChanged();
    return 0;
}

void CInfoTab::OnSubsetChanged()
{
    if (!m_loaded) return;
    const int selected = m_subsetBox.GetCurSel();
    // Picking the current subset again costs no reload; a negative index means that nothing is
    // selected.
    if (selected < 0 || selected == m_collection.ActiveSubset()) return;
    // The collection changes before the views hear of it, because the sent message makes them
    // reload inside the loop.
    m_collection.SetActiveSubset(selected);
    if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(kSubsetSection, kSubsetEntry, m_collection.ActiveSubset());
    for (CWnd* view : m_views)
        if (view && view->m_hWnd) view->SendMessage(UM_INFO_LIST_RELOAD, 0, reinterpret_cast<LPARAM>(this));
}

// The answer is a new list for the caller. It is empty, not null, before loading has finished or
// when the keyword has no targets.
CXList* CInfoTab::LookupKeyword(const std::u16string& keyword) const
{
    auto* list = new CXList;
    if (!m_loaded) return list;
    for (const auto& target : m_collection.LookupKeyword(keyword)) {
        auto* association = new CXAssociation;
        association->SetStrings(target.label.c_str(), target.location.c_str());
        list->AddObject(association->GetIDispatch(FALSE), false);
    }
    return list;
}

// True means that the script was called, whatever it answered. False, with nothing built, when
// there are no targets or no script is set for the event.
bool CInfoTab::ShowTargets(const std::u16string& keyword,
                                const std::vector<HelpIndexCollection::Target>& targets)
{
    if (targets.empty() || ResolveEventScriptPath(EventScript::ProcessTargetList).IsEmpty()) return false;
    auto* list = new CXList;
    for (const auto& target : targets) {
        auto* association = new CXAssociation;
        association->SetStrings(target.label.c_str(), target.location.c_str());
        list->AddObject(association->GetIDispatch(FALSE), false);
    }
    VARIANT word, listArg;
    VariantInit(&word);
    VariantInit(&listArg);
    V_VT(&word) = VT_BSTR;
    // A copy of the keyword, which clearing `word` frees below.
    V_BSTR(&word) = SysAllocString(keyword.c_str());
    V_VT(&listArg) = VT_DISPATCH;
    V_DISPATCH(&listArg) = list->GetIDispatch(FALSE); // the variant takes the creator's reference
    if (g_bTraceScripts) {
        CString line;
        line.Format(u"Trace: IndexList::Show(...) - calling %s with %i\r\n",
                    static_cast<LPCTSTR>(ResolveEventScriptPath(EventScript::ProcessTargetList)),
                    static_cast<int>(targets.size()));
        WriteOutput(line);
    }
    VARIANT result;
    VariantInit(&result);
    CallScriptFunctionChecked(EventScript::ProcessTargetList, &result, u"OnEvent", &word, &listArg);
    // A target the script answers with was shown: it joins the favourites' history.
    if (auto* shown = static_cast<CXAssociation*>(VariantToObject(result, RUNTIME_CLASS(CXAssociation)));
        shown && g_theFavoritesView && V_VT(&shown->Value()) == VT_BSTR && V_BSTR(&shown->Value())) {
        const BSTR location = V_BSTR(&shown->Value());
        g_theFavoritesView->AddToHistory(
            {std::u16string(shown->KeyText().View()), std::u16string(location, SysStringLen(location))});
    }
    // Cleared only now, since `shown` and its location string belong to the object held by
    // `result` and had to last until the history had its copy.
    VariantClear(&result);
    VariantClear(&word);
    VariantClear(&listArg);
    return true;
}

// The number is checked against the collection and the active subset first, so one left over from
// another subset shows nothing. Unlike ShowKeyword, this collects the targets of the single entry.
void CInfoTab::ShowEntry(uint32_t entry)
{
    if (!m_loaded || !m_collection.IsEntryValid(entry) || !m_collection.IsEntryInSubset(entry)) return;
    std::u16string keyword;
    std::vector<HelpIndexCollection::Target> targets;
    if (!m_collection.GetEntryText(entry, keyword) || !m_collection.AddKeywordTargets(entry, targets)) return;
    ShowTargets(keyword, targets);
}

int CInfoTab::ShowKeyword(const std::u16string& keyword)
{
    if (!m_loaded) return 0;
    if (g_bTraceScripts) WriteOutput(CString(u"Trace: IndexList::Show(") + keyword.c_str() + u")\r\n");
    return ShowTargets(keyword, m_collection.LookupKeyword(keyword)) ? 1 : 0;
}

// SendMessage runs the handler on the tab's thread and blocks until it answers, so the pointer to
// the caller's string stays valid and the collection is read on one thread. The tab's thread must
// not be waiting for the caller meanwhile, or neither goes on. Answers 0 until a tab has finished
// loading.
int CInfoTab::ShowKeywordFromAnyThread(const std::u16string& keyword)
{
    CInfoTab* tab = g_loadedInfoTab;
    if (!tab || !tab->m_hWnd) return 0;
    return static_cast<int>(tab->SendMessage(UM_INFO_SCRIPT_REQUEST, 0, reinterpret_cast<LPARAM>(&keyword)));
}

// Null here means that no loaded tab exists; a keyword without targets gives an empty list
// instead. The caller receives the list made on the tab's thread.
CXList* CInfoTab::LookupKeywordFromAnyThread(const std::u16string& keyword)
{
    CInfoTab* tab = g_loadedInfoTab;
    if (!tab || !tab->m_hWnd) return nullptr;
    return reinterpret_cast<CXList*>(tab->SendMessage(UM_INFO_SCRIPT_REQUEST, 1, reinterpret_cast<LPARAM>(&keyword)));
}

LRESULT CInfoTab::OnScriptRequest(WPARAM wParam, LPARAM lParam)
{
    // Refers to the sender's own string, which lasts only while the sender waits, so this message
    // must be sent and not posted.
    const auto& keyword = *reinterpret_cast<const std::u16string*>(lParam);
    if (wParam == 1) return reinterpret_cast<LRESULT>(LookupKeyword(keyword));
    return ShowKeyword(keyword);
}
