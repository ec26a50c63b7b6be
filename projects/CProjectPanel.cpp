#include "projects/CProjectPanel.h"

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
END_MESSAGE_MAP()

CProjectPanel::CProjectPanel() : COXSizeControlBar(SIZEBAR_CONTEXTMENU) {}

CProjectPanel::~CProjectPanel()
{
    for (Tab* tab : m_tabs) delete tab;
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
    return GetTabCount() - 1;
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
    delete m_tabs[index];
    m_tabs.erase(m_tabs.begin() + index);
    if (m_nCurrentTab > index || m_nCurrentTab >= GetTabCount()) --m_nCurrentTab;
    if (m_nCurrentTab < 0 && GetTabCount() > 0) m_nCurrentTab = 0;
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
    if (IsTab(index)) m_tabs[index]->shown = shown;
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
