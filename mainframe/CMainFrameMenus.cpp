// The main menu's dynamic parts: what is rebuilt each time a menu becomes
// active (the Tools menu's Stop list, the Window menu's list of open
// windows), what is made once per menu (the last Help items, the encoding
// lists under View), the popups scripts ask for by name, and the commands
// of those items.
#include "mainframe/CMainFrame.h"

#include "app/shared/CodePages.h"
#include "app/shared/NamedFolders.h"
#include "app/shell/CStopCommand.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/COutputMultiDocTemplate.h"
#include "app/templates/CWebBrowserMultiDocTemplate.h"
#include "app/workspace/CWorkspaceTemplate.h"
#include "editor/document/CSourceDoc.h"
#include "framework/menus/MenuPopupFinder.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "scriptobjects/data/CXFindParameters.h"
#include "app/shared/CXMapFile.h"

#include <iterator>

UINT CMainFrame::s_encodingFirst = 0;
UINT CMainFrame::s_encodingEnd = 0;
UINT CMainFrame::s_defaultEncodingFirst = 0;
UINT CMainFrame::s_defaultEncodingEnd = 0;
std::function<int(HMENU)> CMainFrame::s_prepareDynamicMenu;

namespace {

// The mnemonic of the n-th listed window; the ones past the 30th get none.
constexpr char16_t kWindowMnemonics[] = u"123456789BDEFGIJKLMNPQURSTUXYZ";
constexpr int kMnemonicCount = static_cast<int>(std::size(kWindowMnemonics)) - 1;
static_assert(kMnemonicCount == 30);

CString ItemLabel(HMENU menu, int position)
{
    WCHAR text[261] = {};
    ::GetMenuString(menu, static_cast<UINT>(position), text, 261, MF_BYPOSITION);
    return text;
}

// The label in either form: with its mnemonic ampersand or without it.
bool LabelIs(const CString& label, LPCTSTR withMnemonic)
{
    if (label == withMnemonic) return true;
    CString plain(withMnemonic);
    plain.Remove(u'&');
    return label == plain;
}

// The popup of the top-level item with that label, searching from the
// first item or from the last.
HMENU TopPopup(HMENU bar, LPCTSTR label, bool fromLast)
{
    const int count = ::GetMenuItemCount(bar);
    for (int k = 0; k < count; ++k) {
        const int i = fromLast ? count - 1 - k : k;
        if (LabelIs(ItemLabel(bar, i), label)) return ::GetSubMenu(bar, i);
    }
    return nullptr;
}

bool HasItemLabelled(HMENU menu, LPCTSTR label)
{
    for (int i = 0, n = ::GetMenuItemCount(menu); i < n; ++i)
        if (LabelIs(ItemLabel(menu, i), label)) return true;
    return false;
}

bool HasCommand(HMENU menu, UINT id)
{
    MENUITEMINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID;
    return ::GetMenuItemInfo(menu, id, FALSE, &info) != FALSE;
}

void RemoveAllItems(HMENU menu)
{
    for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) ::DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
}

// A popup with one item per code page of the program's list, numbered from
// `first`; the id after the last one made.
UINT AppendEncodingPopup(HMENU parent, LPCTSTR label, UINT first)
{
    HMENU popup = ::CreatePopupMenu();
    UINT id = first;
    for (POSITION pos = g_codePageList.GetHeadPosition(); pos && id <= CMainFrame::kLastEncodingCommand; ++id)
        ::AppendMenu(popup, MF_STRING, id, g_codePageList.GetNext(pos));
    ::AppendMenu(parent, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), label);
    return id;
}

// The code page an entry of the list names ("1252  (Windows Latin 1)").
CString CodePageEntry(UINT index)
{
    UINT i = 0;
    for (POSITION pos = g_codePageList.GetHeadPosition(); pos; ++i) {
        const CString& entry = g_codePageList.GetNext(pos);
        if (i == index) return entry;
    }
    return {};
}

// The document types whose windows the Window menu leaves out: projects,
// the web browser and the output documents.
bool ListsWindowsOf(CDocTemplate* type)
{
    if (!type || dynamic_cast<CWorkspaceTemplate*>(type) || dynamic_cast<COutputMultiDocTemplate*>(type)) return false;
    auto* app = dynamic_cast<CTheApp*>(AfxGetApp());
    if (app && (type == app->m_pKernoTemplate || type == app->m_pOutputTemplate)) return false;
    return true;
}

} // namespace

// Output panel
UINT CMainFrame::AppendEncodingList(HMENU parent, LPCTSTR label, UINT first)
{
    return AppendEncodingPopup(parent, label, first);
}
// Output panel end

// --- Finding script popups --------------------------------------------------------------

HMENU CMainFrame::FindOrCreateMenu(HMENU menu, LPCTSTR name) { return FindOrCreateMenuPopup(menu, name); }

LRESULT CMainFrame::OnFindOrCreateMenu(WPARAM wParam, LPARAM lParam)
{
    // lParam names the document type whose menu is searched; only a type the
    // document manager knows is asked for its menu.
    auto* name = reinterpret_cast<LPCTSTR>(wParam);
    auto* wanted = reinterpret_cast<CDocTemplate*>(lParam);
    CWinApp* app = AfxGetApp();
    if (!name || !wanted || !app || !app->m_pDocManager) return 0;
    for (POSITION pos = app->m_pDocManager->GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* type = app->m_pDocManager->GetNextDocTemplate(pos);
        if (type != wanted) continue;
        auto* user = dynamic_cast<CUserMultiDocTemplate*>(type);
        HMENU menu = user ? user->LoadTypeMenu() : nullptr;
        if (!menu || !::IsMenu(menu)) return 0;
        return reinterpret_cast<LRESULT>(FindOrCreateMenu(menu, name));
    }
    return 0;
}

// --- Menus becoming active ---------------------------------------------------------------

void CMainFrame::OnInitMenu(CMenu* pMenu)
{
    HMENU menu = pMenu ? pMenu->GetSafeHmenu() : nullptr;
    if (!menu) {
        COXMDIFrameWndSizeDock::OnInitMenu(pMenu);
        return;
    }
    InitMenuPopups(menu);
}

void CMainFrame::InitMenuPopups(HMENU bar)
{
    if (!bar || !::IsMenu(bar)) return;
    for (int i = 0, n = ::GetMenuItemCount(bar); i < n; ++i) {
        const CString label = ItemLabel(bar, i);
        HMENU popup = ::GetSubMenu(bar, i);
        if (!popup) continue;
        if (LabelIs(label, u"&Tools")) {
            // Every Stop popup lists the running operations, newest first.
            for (int j = 0, m = ::GetMenuItemCount(popup); j < m; ++j) {
                HMENU stop = ::GetSubMenu(popup, j);
                if (!stop || !LabelIs(ItemLabel(popup, j), u"&Stop")) continue;
                RemoveAllItems(stop);
                UINT id = kStopMenuFirst;
                ::EnterCriticalSection(&g_stopListLock);
                for (CStopCommand* entry = g_stopCommands; entry && id <= kStopMenuLast; entry = entry->m_next, ++id)
                    ::AppendMenu(stop, MF_STRING, id, u"Stop " + entry->m_name);
                ::LeaveCriticalSection(&g_stopListLock);
                if (id == kStopMenuFirst) ::AppendMenu(stop, MF_STRING, kStopMenuFirst, u"Stop...");
            }
        } else if (LabelIs(label, u"&Help")) {
            // The resource's first help items give way to the help pages,
            // once: the Editor item is gone afterwards.
            if (HasCommand(popup, kCmdEditorHelp)) {
                for (UINT id : {kCmdEditorHelp, 40126u, kCmdContents}) ::DeleteMenu(popup, id, MF_BYCOMMAND);
                ::AppendMenu(popup, MF_STRING, kCmdGettingStarted, u"&Getting Started...");
                ::AppendMenu(popup, MF_STRING, kCmdContents, u"&Contents...");
                if (!g_updateUrl.IsEmpty()) ::AppendMenu(popup, MF_STRING, kCmdCheckForUpdates, u"&Check for Updates...");
                if (!g_onlineUrl.IsEmpty())
                    ::AppendMenu(popup, MF_STRING, kCmdOnline, CString(u"&") + kAppName + u" Online...");
            }
        }
    }

    // The encoding lists hang under View's Choose Font popups.
    if (HMENU view = TopPopup(bar, u"&View", true)) {
        for (int j = ::GetMenuItemCount(view) - 1; j >= 0; --j) {
            HMENU font = ::GetSubMenu(view, j);
            if (!font || !LabelIs(ItemLabel(view, j), u"Choose &Font")) continue;
            const UINT count = static_cast<UINT>(g_codePageList.GetCount());
            if (!HasItemLabelled(font, u"File &Encoding")) {
                s_encodingFirst = kFirstEncodingCommand;
                s_encodingEnd = AppendEncodingPopup(font, u"File &Encoding", s_encodingFirst);
            }
            if (!HasItemLabelled(font, u"&Default File Encoding")) {
                s_defaultEncodingFirst = kFirstEncodingCommand + count;
                s_defaultEncodingEnd = AppendEncodingPopup(font, u"&Default File Encoding", s_defaultEncodingFirst);
            }
        }
    }

    // The Window menu: its fixed items (More Windows, a separator, New
    // Window, the four arrangements and Close All), then the window list.
    constexpr int kFixedWindowItems = 8;
    HMENU window = TopPopup(bar, u"&Window", true);
    if (!window) return;
    for (int j = ::GetMenuItemCount(window) - 1; j >= kFixedWindowItems; --j) ::DeleteMenu(window, static_cast<UINT>(j), MF_BYPOSITION);
    ::AppendMenu(window, MF_STRING, kCmdMoreWindows, u"&Windows...");
    ::AppendMenu(window, MF_SEPARATOR, 0, nullptr);
    UINT id = kFirstWindowListCommand;
    for (const WindowListEntry& entry : WindowListEntries()) {
        if (id > kLastWindowListCommand) break;
        ::AppendMenu(window, MF_STRING | (entry.checked ? MF_CHECKED : MF_UNCHECKED), id++, entry.text);
    }
}

std::vector<CMainFrame::WindowListEntry> CMainFrame::WindowListEntries() const
{
    std::vector<WindowListEntry> entries;
    CWinApp* app = AfxGetApp();
    if (!app || !app->m_pDocManager) return entries;
    CView* activeView = nullptr;
    if (CMDIChildWnd* child = MDIGetActive()) activeView = child->GetActiveView();
    const int longest = static_cast<int>(app->GetProfileInt(u"Workspace", u"MaxWindowMenuAbbreviatedNameLength", 32));
    for (POSITION typePos = app->m_pDocManager->GetFirstDocTemplatePosition(); typePos;) {
        CDocTemplate* type = app->m_pDocManager->GetNextDocTemplate(typePos);
        if (!ListsWindowsOf(type)) continue;
        for (POSITION docPos = type->GetFirstDocPosition(); docPos;) {
            CDocument* document = type->GetNextDoc(docPos);
            if (!document) continue;
            CString name;
            if (longest > 8) {
                name = document->GetPathName();
                AbbreviatePath(name, longest);
            } else {
                name = document->GetTitle();
            }
            if (name.IsEmpty()) name = document->GetTitle();
            if (name.IsEmpty()) name = u"Untitled";
            // A title may carry the mark already.
            if (document->IsModified() && name.Find(u'*') < 0) name += u"*";
            int shown = 0;
            for (POSITION viewPos = document->GetFirstViewPosition(); viewPos;) {
                CView* view = document->GetNextView(viewPos);
                if (!view || !::IsWindow(view->m_hWnd) || !::IsWindowVisible(view->m_hWnd)) continue;
                ++shown;
                CString text = name;
                if (shown > 1) {
                    CString number;
                    number.Format(u"(%d)", shown);
                    text += number;
                }
                const int index = static_cast<int>(entries.size());
                CString prefix = u"  ";
                if (index < kMnemonicCount) {
                    prefix = u"&";
                    prefix += kWindowMnemonics[index];
                }
                entries.push_back({view, prefix + u" " + text, view == activeView});
            }
        }
    }
    return entries;
}

void CMainFrame::OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu)
{
    HMENU popup = pPopupMenu ? pPopupMenu->GetSafeHmenu() : nullptr;
    if (!bSysMenu && popup && s_prepareDynamicMenu && s_prepareDynamicMenu(popup) == 1) return;
    COXMDIFrameWndSizeDock::OnInitMenuPopup(pPopupMenu, nIndex, bSysMenu);
}

LRESULT CMainFrame::OnMDIRefreshMenu(WPARAM, LPARAM) { return 0; }

// --- The commands of the dynamic items -------------------------------------------------------

void CMainFrame::OnWindowListItem(UINT nID)
{
    const std::vector<WindowListEntry> entries = WindowListEntries();
    const size_t index = nID - kFirstWindowListCommand;
    if (index >= entries.size()) return;
    SendMessage(UM_ACTIVATE_EDITOR, 0, reinterpret_cast<LPARAM>(entries[index].view));
}

void CMainFrame::OnStopItem(UINT nID)
{
    // The list may have changed since the menu was made: the entry at that
    // place now is the one stopped, only while it is still registered.
    StopRegisteredCommand(GetStopCommandAt(static_cast<int>(nID - kStopMenuFirst)));
}

void CMainFrame::OnEncodingItem(UINT nID)
{
    if (nID >= s_encodingFirst && nID < s_encodingEnd) {
        const CString entry = CodePageEntry(nID - s_encodingFirst);
        CMDIChildWnd* child = MDIGetActive();
        CView* view = child ? child->GetActiveView() : nullptr;
        if (auto* document = dynamic_cast<CSourceDoc*>(view ? view->GetDocument() : nullptr))
            if (!entry.IsEmpty()) document->ChangeCodePage(entry);
        return;
    }
    if (nID >= s_defaultEncodingFirst && nID < s_defaultEncodingEnd) {
        const CString entry = CodePageEntry(nID - s_defaultEncodingFirst);
        if (entry.IsEmpty()) return;
        if (AfxMessageBox(u"Do you really want to change the default file encoding?", MB_YESNO) != IDYES) return;
        int codePage = 0;
        for (int i = 0; i < entry.GetLength() && entry[i] >= u'0' && entry[i] <= u'9'; ++i)
            codePage = codePage * 10 + (entry[i] - u'0');
        if (codePage <= 0) return;
        g_defaultCodePage = codePage;
        if (CWinApp* app = AfxGetApp()) app->WriteProfileInt(u"Workspace", u"CodePage", g_defaultCodePage);
    }
}

void CMainFrame::OnUpdateEncodingItem(CCmdUI* pCmdUI)
{
    const UINT id = pCmdUI->m_nID;
    if (id >= s_encodingFirst && id < s_encodingEnd) {
        CMDIChildWnd* child = MDIGetActive();
        CView* view = child ? child->GetActiveView() : nullptr;
        auto* document = dynamic_cast<CSourceDoc*>(view ? view->GetDocument() : nullptr);
        pCmdUI->Enable(document != nullptr);
        return;
    }
    pCmdUI->Enable(id >= s_defaultEncodingFirst && id < s_defaultEncodingEnd);
}

void CMainFrame::OnFindOption(UINT nID)
{
    if (nID == kCmdUpdateFindWhat) {
        // A preference of the editor, kept in the preferences map.
        g_bAutoUpdateFindWhat = !g_bAutoUpdateFindWhat;
        if (CXMapFile* preferences = OpenMapFile(u"Preferences.map")) {
            preferences->SetBool(g_bAutoUpdateFindWhat, u"Auto update Find What");
            preferences->Release();
        }
        return;
    }
    CXFindParameters* find = GetFindParameters();
    if (!find) return;
    switch (nID) {
    case kCmdFindCaseSensitive:
        find->caseSensitive = !find->caseSensitive;
        find->DropRegex();
        break;
    case kCmdFindRegularExpression:
        find->regularExpression = !find->regularExpression;
        find->DropRegex();
        break;
    case kCmdFindWholeWord: find->wholeWord = !find->wholeWord; break;
    case kCmdFindSmartReplace: find->smartReplace = !find->smartReplace; break;
    default: break;
    }
}

void CMainFrame::OnUpdateFindOption(CCmdUI* pCmdUI)
{
    if (pCmdUI->m_nID == kCmdUpdateFindWhat) return pCmdUI->SetCheck(g_bAutoUpdateFindWhat);
    CXFindParameters* find = GetFindParameters();
    pCmdUI->Enable(find != nullptr);
    if (!find) return;
    switch (pCmdUI->m_nID) {
    case kCmdFindCaseSensitive: pCmdUI->SetCheck(find->caseSensitive); break;
    case kCmdFindRegularExpression: pCmdUI->SetCheck(find->regularExpression); break;
    case kCmdFindWholeWord: pCmdUI->SetCheck(find->wholeWord); break;
    case kCmdFindSmartReplace: pCmdUI->SetCheck(find->smartReplace); break;
    default: break;
    }
}
