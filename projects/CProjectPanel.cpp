#include "projects/CProjectPanel.h"

#include "controls/CToolsBitmapButton.h"
#include "platform/win/controls/stdctrls.h"

#include "platform/mfc/afxres.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"

namespace {

// The main window's UM_LIST_RELOAD.
constexpr UINT UM_LIST_RELOAD = WM_APP + 2518;

// The shown flags of the tabs, one integer per tab keyed by its caption.
constexpr LPCTSTR kVisibilitySection = u"WorkspaceTabsVisible";

// The tab name of a tab path and the part after its first "/".
void SplitTabPath(LPCTSTR path, CString& name, CString& part)
{
    name = path ? path : u"";
    part.Empty();
    const int slash = name.Find(u'/');
    if (slash >= 0) {
        part = name.Mid(slash + 1);
        name = name.Left(slash);
    }
}

} // namespace

IMPLEMENT_DYNAMIC(CProjectPanel, COXSizeControlBar)

BEGIN_MESSAGE_MAP(CProjectPanel, COXSizeControlBar)
    ON_MESSAGE(UM_LIST_RELOAD, OnListReload)
    ON_WM_SIZE()
    ON_COMMAND_RANGE(CProjectPanel::kFirstTabCommand, CProjectPanel::kFirstTabCommand + CProjectPanel::kMaxTabs - 1,
                     OnTabButton)
END_MESSAGE_MAP()

CProjectPanel::CProjectPanel() : COXSizeControlBar(SIZEBAR_CONTEXTMENU) {}

CProjectPanel::~CProjectPanel()
{
    for (Tab* tab : m_tabs) {
        delete tab->button;
        delete tab;
    }
}

BOOL CProjectPanel::Create(CWnd* parent, UINT id)
{
    const BOOL made = COXSizeControlBar::Create(nullptr, u"Workspace Panel", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | CBRS_LEFT,
                                                CRect(0, 0, m_sizeDocked.cx, m_sizeDocked.cy), parent, id);
    m_sizeVert = m_sizeHorz = m_sizeDockedTaken = m_sizeDocked;
    return made;
}

CSize CProjectPanel::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    if (m_sizeDocked != m_sizeDockedTaken) {
        m_sizeVert = m_sizeHorz = m_sizeDockedTaken = m_sizeDocked;
    }
    return COXSizeControlBar::CalcFixedLayout(bStretch, bHorz);
}

int CProjectPanel::AddTab(int kind, LPCTSTR name, LPCTSTR text, LPCTSTR path, LPCTSTR imagePath, int flags)
{
    if (kind < kWebTab || kind > kFtpTab || GetTabCount() >= kMaxTabs) return -1;
    auto* tab = new Tab;
    tab->kind = kind;
    tab->name = name ? name : u"";
    tab->text = text ? text : u"";
    tab->path = path ? path : u"";
    tab->imagePath = imagePath ? imagePath : u"";
    tab->flags = flags;
    if (CWinApp* app = AfxGetApp(); app && !tab->name.IsEmpty())
        tab->shown = app->GetProfileInt(kVisibilitySection, tab->name, 1) != 0;
    m_tabs.push_back(tab);
    if (m_nCurrentTab < 0) m_nCurrentTab = 0;
    const int index = GetTabCount() - 1;
    // A panel without a window yet makes its buttons when it lays them out.
    if (m_hWnd && !CreateTabButton(index)) return -1;
    return index;
}

bool CProjectPanel::CreateTabButton(int index)
{
    Tab* tab = m_tabs[index];
    int shownBefore = 0;
    for (int i = 0; i < index; ++i)
        if (m_tabs[i]->shown) ++shownBefore;
    CRect client;
    GetClientRect(&client);
    const int x = client.left + kStripLeft + kButtonWidth * shownBefore;
    const CRect place(x, client.bottom - kStripUp, x + kButtonWidth, client.bottom - kStripUp + kButtonHeight);
    auto* button = new CToolsBitmapButton(index);
    const DWORD style = WS_CHILD | (tab->shown ? WS_VISIBLE : 0) | BS_PUSHLIKE | BS_OWNERDRAW;
    if (!button->Create(u"", style, place, this, kFirstTabCommand + index)) {
        delete button;
        return false;
    }
    button->SetBitmapFile(tab->imagePath);
    button->m_strToolTip = tab->name;
    button->EnableToolTips(TRUE);
    if (index > 0 && m_tabs[index - 1]->button && m_tabs[index - 1]->button->m_hWnd)
        button->SetWindowPos(m_tabs[index - 1]->button, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    tab->button = button;
    if (tab->shown) InvalidateRect(&place);
    return true;
}

void CProjectPanel::RecalcLayout()
{
    if (!m_hWnd) return;
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0) return;
    int x = client.left + kStripLeft;
    for (int i = 0; i < GetTabCount(); ++i) {
        Tab* tab = m_tabs[i];
        // A tab added before the panel had its window gets its button now.
        if (!tab->button) CreateTabButton(i);
        CToolsBitmapButton* button = tab->button;
        if (!button || !button->m_hWnd) continue;
        if (tab->shown) {
            button->SetWindowPos(nullptr, x, client.bottom - kStripUp, kButtonWidth, kButtonHeight,
                                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
            button->Invalidate();
            x += kButtonWidth;
        } else {
            button->ShowWindow(SW_HIDE);
        }
    }
}

void CProjectPanel::OnSize(UINT type, int cx, int cy)
{
    COXSizeControlBar::OnSize(type, cx, cy);
    RecalcLayout();
}

void CProjectPanel::OnTabButton(UINT id)
{
    const int index = static_cast<int>(id - kFirstTabCommand);
    if (!IsTab(index)) return;
    const int before = m_nCurrentTab;
    SelectTab(index);
    for (int i : {before, index})
        if (CToolsBitmapButton* button = GetTabButton(i); button && button->m_hWnd) button->Invalidate();
}

int CProjectPanel::FindTab(LPCTSTR name) const
{
    if (!name || !*name) return -1;
    for (int i = 0; i < GetTabCount(); ++i)
        if (m_tabs[i]->name.CompareNoCase(name) == 0) return i;
    return -1;
}

CWnd* CProjectPanel::GetTabWindow(LPCTSTR tabPath) const
{
    CString name, part;
    SplitTabPath(tabPath, name, part);
    const int index = FindTab(name);
    if (index < 0) return nullptr;
    // The documents and contents windows are the information views'; the
    // tree tabs have one window for every part.
    return m_tabs[index]->window;
}

CString CProjectPanel::GetTabName(int index) const { return IsTab(index) ? m_tabs[index]->name : CString(); }

bool CProjectPanel::SelectTab(int index)
{
    if (!IsTab(index)) return false;
    m_nCurrentTab = index;
    m_bInfoTabActive = false;
    if (CWnd* window = m_tabs[index]->window; window && window->m_hWnd) window->ShowWindow(SW_SHOW);
    return true;
}

void CProjectPanel::FocusActiveTab()
{
    if (m_bInfoTabActive || !IsTab(m_nCurrentTab)) return;
    if (CWnd* window = m_tabs[m_nCurrentTab]->window; window && window->m_hWnd) window->SetFocus();
}

bool CProjectPanel::ShowTabPath(LPCTSTR path)
{
    CString name, part;
    SplitTabPath(path, name, part);
    if (name.CompareNoCase(u"Info") == 0) {
        m_bInfoTabActive = true;
        m_strInfoPage = part;
        return true;
    }
    return SelectTab(FindTab(name));
}

bool CProjectPanel::RemoveTab(int index)
{
    if (!IsTab(index)) return false;
    if (CToolsBitmapButton* button = m_tabs[index]->button) {
        if (button->m_hWnd) button->DestroyWindow();
        delete button;
    }
    delete m_tabs[index];
    m_tabs.erase(m_tabs.begin() + index);
    if (m_nCurrentTab > index || m_nCurrentTab >= GetTabCount()) --m_nCurrentTab;
    if (m_nCurrentTab < 0 && GetTabCount() > 0) m_nCurrentTab = 0;
    // The later tabs' buttons move down with their tabs: a click selects the tab it shows.
    for (int i = index; i < GetTabCount(); ++i)
        if (CToolsBitmapButton* button = m_tabs[i]->button) {
            button->m_nCommandId = i;
            if (button->m_hWnd) button->SetDlgCtrlID(static_cast<int>(kFirstTabCommand) + i);
        }
    RecalcLayout();
    return true;
}

bool CProjectPanel::RefreshTab(int index)
{
    if (!IsTab(index)) return false;
    if (CWnd* window = m_tabs[index]->window; window && window->m_hWnd) window->Invalidate();
    return true;
}

bool CProjectPanel::GetTabShown(int index) const { return IsTab(index) && m_tabs[index]->shown; }

void CProjectPanel::SetTabShown(int index, bool shown)
{
    if (!IsTab(index)) return;
    m_tabs[index]->shown = shown;
    RecalcLayout();
}

void CProjectPanel::AddTabDirectory(int index, LPCTSTR folder)
{
    if (!IsTab(index) || !folder || !*folder) return;
    CStringList& folders = m_tabs[index]->folders;
    for (POSITION pos = folders.GetHeadPosition(); pos;)
        if (folders.GetNext(pos).CompareNoCase(folder) == 0) return;
    folders.AddTail(folder);
}

void CProjectPanel::RemoveTabDirectory(int index, LPCTSTR folder)
{
    if (!IsTab(index) || !folder) return;
    CStringList& folders = m_tabs[index]->folders;
    for (POSITION pos = folders.GetHeadPosition(); pos;) {
        const POSITION at = pos;
        if (folders.GetNext(pos).CompareNoCase(folder) == 0) {
            folders.RemoveAt(at);
            return;
        }
    }
}

const CStringList* CProjectPanel::GetTabDirectories(int index) const
{
    return IsTab(index) ? &m_tabs[index]->folders : nullptr;
}

void CProjectPanel::SaveTabVisibility()
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (const Tab* tab : m_tabs)
        if (!tab->name.IsEmpty()) app->WriteProfileInt(kVisibilitySection, tab->name, tab->shown ? 1 : 0);
}

LRESULT CProjectPanel::OnListReload(WPARAM, LPARAM lParam)
{
    if (lParam == -1)
        for (int i = 0; i < GetTabCount(); ++i) RefreshTab(i);
    return 0;
}
