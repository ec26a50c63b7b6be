#include "platform/mfc/CDockState.h"

#include "platform/mfc/CWinApp.h"

#include <algorithm>

namespace {
// A damaged profile cannot make the loader read without end.
constexpr int kMaxBars = 1024;
constexpr int kMaxBarIDs = 4096;

CString Section(LPCTSTR profile, LPCTSTR suffix, int index = -1)
{
    CString s = profile ? profile : u"";
    s += suffix;
    if (index >= 0) {
        CString n;
        n.Format(u"%d", index);
        s += n;
    }
    return s;
}

int ScaleCoord(int v, int now, int then)
{
    if (now <= 0 || then <= 0 || now == then) return v;
    return static_cast<int>(static_cast<long long>(v) * now / then);
}
} // namespace

BOOL CControlBarInfo::SaveState(LPCTSTR lpszProfileName, int nIndex)
{
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    const CString section = Section(lpszProfileName, u"-Bar", nIndex);
    // Nothing of an earlier bar with this number may stay behind.
    app->WriteProfileString(section, nullptr, nullptr);
    if (m_bDockBar && m_bVisible && !m_bFloating && m_pointPos.x == -1 && m_pointPos.y == -1 &&
        m_arrBarID.size() <= 1)
        return FALSE;
    app->WriteProfileInt(section, u"BarID", static_cast<int>(m_nBarID));
    if (!m_bVisible) app->WriteProfileInt(section, u"Visible", 0);
    if (m_bFloating) {
        app->WriteProfileInt(section, u"Horz", m_bHorz ? 1 : 0);
        app->WriteProfileInt(section, u"Floating", 1);
    }
    if (m_pointPos.x != -1) app->WriteProfileInt(section, u"XPos", m_pointPos.x);
    if (m_pointPos.y != -1) app->WriteProfileInt(section, u"YPos", m_pointPos.y);
    if (m_nMRUWidth != 32767) app->WriteProfileInt(section, u"MRUWidth", m_nMRUWidth);
    if (m_bDocking) {
        app->WriteProfileInt(section, u"Docking", 1);
        app->WriteProfileInt(section, u"MRUDockID", static_cast<int>(m_uMRUDockID));
        app->WriteProfileInt(section, u"MRUDockLeftPos", m_rectMRUDockPos.left);
        app->WriteProfileInt(section, u"MRUDockTopPos", m_rectMRUDockPos.top);
        app->WriteProfileInt(section, u"MRUDockRightPos", m_rectMRUDockPos.right);
        app->WriteProfileInt(section, u"MRUDockBottomPos", m_rectMRUDockPos.bottom);
        app->WriteProfileInt(section, u"MRUFloatStyle", static_cast<int>(m_dwMRUFloatStyle));
        app->WriteProfileInt(section, u"MRUFloatXPos", m_ptMRUFloatPos.x);
        app->WriteProfileInt(section, u"MRUFloatYPos", m_ptMRUFloatPos.y);
    }
    if (m_arrBarID.size() > 1) {
        app->WriteProfileInt(section, u"Bars", static_cast<int>(m_arrBarID.size()));
        for (size_t i = 0; i < m_arrBarID.size(); ++i) {
            CString key;
            key.Format(u"Bar#%d", static_cast<int>(i));
            app->WriteProfileInt(section, key, static_cast<int>(m_arrBarID[i]));
        }
    }
    return TRUE;
}

BOOL CControlBarInfo::LoadState(LPCTSTR lpszProfileName, int nIndex)
{
    CWinApp* app = AfxGetApp();
    if (!app) return FALSE;
    const CString section = Section(lpszProfileName, u"-Bar", nIndex);
    auto get = [&](LPCTSTR key, int def) { return static_cast<int>(app->GetProfileInt(section, key, def)); };
    m_nBarID = static_cast<UINT>(get(u"BarID", 0));
    m_bVisible = get(u"Visible", 1) != 0;
    m_bHorz = get(u"Horz", 1) != 0;
    m_bFloating = get(u"Floating", 0) != 0;
    m_pointPos = CPoint(get(u"XPos", -1), get(u"YPos", -1));
    m_nMRUWidth = get(u"MRUWidth", 32767);
    m_bDocking = get(u"Docking", 0) != 0;
    if (m_bDocking) {
        m_uMRUDockID = static_cast<UINT>(get(u"MRUDockID", 0));
        m_rectMRUDockPos = CRect(get(u"MRUDockLeftPos", 0), get(u"MRUDockTopPos", 0), get(u"MRUDockRightPos", 0),
                                 get(u"MRUDockBottomPos", 0));
        m_dwMRUFloatStyle = static_cast<DWORD>(get(u"MRUFloatStyle", 0));
        m_ptMRUFloatPos = CPoint(get(u"MRUFloatXPos", 0), get(u"MRUFloatYPos", 0));
    }
    const int bars = std::clamp(get(u"Bars", 0), 0, kMaxBarIDs);
    m_arrBarID.clear();
    for (int i = 0; i < bars; ++i) {
        CString key;
        key.Format(u"Bar#%d", i);
        m_arrBarID.push_back(static_cast<UINT>(get(key, 0)));
    }
    m_bDockBar = m_bFloating || m_arrBarID.size() > 1;
    return m_nBarID != 0;
}

CSize CDockState::GetScreenSize()
{
    return CSize(::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN));
}

void CDockState::SaveState(LPCTSTR lpszProfileName)
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    const CString summary = Section(lpszProfileName, u"-Summary");
    app->WriteProfileString(summary, nullptr, nullptr);
    int index = 0;
    for (auto& info : m_arrBarInfo)
        if (info->SaveState(lpszProfileName, index)) ++index;
    app->WriteProfileInt(summary, u"Bars", index);
    const CSize screen = GetScreenSize();
    app->WriteProfileInt(summary, u"ScreenCX", screen.cx);
    app->WriteProfileInt(summary, u"ScreenCY", screen.cy);
}

void CDockState::LoadState(LPCTSTR lpszProfileName)
{
    Clear();
    CWinApp* app = AfxGetApp();
    if (!app) return;
    const CString summary = Section(lpszProfileName, u"-Summary");
    const int bars = std::clamp(static_cast<int>(app->GetProfileInt(summary, u"Bars", 0)), 0, kMaxBars);
    m_sizeScreen = CSize(static_cast<int>(app->GetProfileInt(summary, u"ScreenCX", 0)),
                         static_cast<int>(app->GetProfileInt(summary, u"ScreenCY", 0)));
    for (int i = 0; i < bars; ++i) {
        // The sections are numbered without gaps: the first missing one
        // ends the list, whatever the count says.
        auto info = std::make_unique<CControlBarInfo>();
        if (!info->LoadState(lpszProfileName, i)) break;
        m_arrBarInfo.push_back(std::move(info));
    }
    ScalePoints();
}

void CDockState::ScalePoints()
{
    const CSize now = GetScreenSize();
    for (auto& info : m_arrBarInfo) {
        if (info->m_bFloating) {
            info->m_pointPos.x = ScaleCoord(info->m_pointPos.x, now.cx, m_sizeScreen.cx);
            info->m_pointPos.y = ScaleCoord(info->m_pointPos.y, now.cy, m_sizeScreen.cy);
        }
        info->m_ptMRUFloatPos.x = ScaleCoord(info->m_ptMRUFloatPos.x, now.cx, m_sizeScreen.cx);
        info->m_ptMRUFloatPos.y = ScaleCoord(info->m_ptMRUFloatPos.y, now.cy, m_sizeScreen.cy);
    }
    m_sizeScreen = now;
}
