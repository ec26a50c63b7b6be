/*
 * Moves the layout of control bars between memory and two stores: text keys in the profile and a
 * binary archive. CDockState walks its list of CControlBarInfo objects and has each one read or
 * write itself, while it adds the bar count and the screen size. In the profile, a key left out on
 * saving comes back as LoadState's default, so the two methods must agree on those defaults. A
 * profile load ends by scaling positions to the present screen; an archive load keeps them as
 * stored.
 */
#include "platform/mfc/CDockState.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>

IMPLEMENT_SERIAL(CDockState, CObject, 0)

namespace {
// A damaged profile cannot make the loader read without end.
constexpr int kMaxBars = 1024;
constexpr int kMaxBarIDs = 4096;
// Versions the field order of CDockState::Serialize, apart from the class schema above. The reader
// refuses any other number, so a changed layout needs a new one.
constexpr WORD kArchiveVersion = 1;

// Joins the parts of a section name: profile "Main" with "-Bar" and 2 gives "Main-Bar2". The
// default index -1 adds no number, as for "-Summary".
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

// Converts a coordinate from a screen `then` pixels wide or high to one of `now` pixels: 960 saved
// at 1920 becomes 960 * 1280 / 1920 = 640 at 1280. An unknown size (0) leaves it alone.
int ScaleCoord(int v, int now, int then)
{
    if (now <= 0 || then <= 0 || now == then) return v;
    // Multiplied first, in 64 bits: the product of two ints cannot overflow, and 1280 / 1920 on
    // its own would be 0.
    return static_cast<int>(static_cast<long long>(v) * now / then);
}
} // namespace

// FALSE means that no section was written, so the caller may give nIndex to the next bar.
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
    // BarID is written whatever its value, since LoadState takes a missing or zero one for the end
    // of the list.
    app->WriteProfileInt(section, u"BarID", static_cast<int>(m_nBarID));
    if (!m_bVisible) app->WriteProfileInt(section, u"Visible", 0);
    // Horz is stored only for floating bars; a docked one loads with the default 1.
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
    // Ids {0, 5, 0} give Bars=3, Bar#0=0, Bar#1=5 and Bar#2=0. A list of one id is not stored and
    // loads as empty.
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

// Expects a fresh object: without Docking in the profile, the docking memory keeps whatever the
// members already hold.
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
    // A negative count becomes 0 and a huge one stops at kMaxBarIDs.
    const int bars = std::clamp(get(u"Bars", 0), 0, kMaxBarIDs);
    m_arrBarID.clear();
    for (int i = 0; i < bars; ++i) {
        CString key;
        key.Format(u"Bar#%d", i);
        m_arrBarID.push_back(static_cast<UINT>(get(key, 0)));
    }
    // No key holds this flag, so it is worked out from what was loaded.
    m_bDockBar = m_bFloating || m_arrBarID.size() > 1;
    return m_nBarID != 0;
}

// Pixels of the primary monitor, not of the whole virtual desktop.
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
    // The index advances only for a written bar, which keeps the numbering free of gaps: if the
    // second of three bars is skipped, the third takes number 1 and Bars becomes 2.
    for (auto& info : m_arrBarInfo)
        if (info->SaveState(lpszProfileName, index)) ++index;
    // Sections with higher numbers may remain from a longer earlier save; this count keeps
    // LoadState from reading them.
    app->WriteProfileInt(summary, u"Bars", index);
    const CSize screen = GetScreenSize();
    app->WriteProfileInt(summary, u"ScreenCX", screen.cx);
    app->WriteProfileInt(summary, u"ScreenCY", screen.cy);
}

void CDockState::LoadState(LPCTSTR lpszProfileName)
{
    // Cleared before the application check, so a load without an application leaves an empty list.
    Clear();
    CWinApp* app = AfxGetApp();
    if (!app) return;
    const CString summary = Section(lpszProfileName, u"-Summary");
    const int bars = std::clamp(static_cast<int>(app->GetProfileInt(summary, u"Bars", 0)), 0, kMaxBars);
    // A missing size reads as 0, which makes ScaleCoord keep the positions unchanged.
    m_sizeScreen = CSize(static_cast<int>(app->GetProfileInt(summary, u"ScreenCX", 0)),
                         static_cast<int>(app->GetProfileInt(summary, u"ScreenCY", 0)));
    for (int i = 0; i < bars; ++i) {
        // The sections are numbered without gaps: the first missing one
        // ends the list, whatever the count says.
        auto info = std::make_unique<CControlBarInfo>();
        if (!info->LoadState(lpszProfileName, i)) break;
        m_arrBarInfo.push_back(std::move(info));
    }
    // Needs both the bars and the saved m_sizeScreen in place.
    ScalePoints();
}

void CDockState::ScalePoints()
{
    const CSize now = GetScreenSize();
    for (auto& info : m_arrBarInfo) {
        // A docked bar keeps its m_pointPos, including the -1 that marks a coordinate as not set.
        // The last floating position is scaled for docked and floating bars alike.
        if (info->m_bFloating) {
            info->m_pointPos.x = ScaleCoord(info->m_pointPos.x, now.cx, m_sizeScreen.cx);
            info->m_pointPos.y = ScaleCoord(info->m_pointPos.y, now.cy, m_sizeScreen.cy);
        }
        info->m_ptMRUFloatPos.x = ScaleCoord(info->m_ptMRUFloatPos.x, now.cx, m_sizeScreen.cx);
        info->m_ptMRUFloatPos.y = ScaleCoord(info->m_ptMRUFloatPos.y, now.cy, m_sizeScreen.cy);
    }
    // The positions now belong to this screen, so a second call changes nothing.
    m_sizeScreen = now;
}

// Both halves must name the fields in the same order and width, as the archive holds no keys.
// Unlike the profile, it stores every field here, defaults and m_bDockBar included; only m_pBar
// stays out.
void CControlBarInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(m_nBarID) << static_cast<BYTE>(m_bVisible ? 1 : 0)
           << static_cast<BYTE>(m_bFloating ? 1 : 0) << static_cast<BYTE>(m_bHorz ? 1 : 0)
           << static_cast<BYTE>(m_bDockBar ? 1 : 0);
        ar << static_cast<int>(m_pointPos.x) << static_cast<int>(m_pointPos.y) << m_nMRUWidth;
        ar << static_cast<BYTE>(m_bDocking ? 1 : 0) << static_cast<DWORD>(m_uMRUDockID);
        ar << static_cast<int>(m_rectMRUDockPos.left) << static_cast<int>(m_rectMRUDockPos.top)
           << static_cast<int>(m_rectMRUDockPos.right) << static_cast<int>(m_rectMRUDockPos.bottom);
        ar << static_cast<DWORD>(m_dwMRUFloatStyle) << static_cast<int>(m_ptMRUFloatPos.x)
           << static_cast<int>(m_ptMRUFloatPos.y);
        ar.WriteCount(m_arrBarID.size());
        for (UINT id : m_arrBarID) ar << static_cast<DWORD>(id);
        return;
    }
    // Values go through locals of the stored width. Apart from m_nMRUWidth, which is read in
    // place, no member changes until the id count has passed its check.
    DWORD id = 0, dockId = 0, floatStyle = 0;
    BYTE visible = 0, floating = 0, horz = 0, dockBar = 0, docking = 0;
    int x = 0, y = 0, l = 0, t = 0, r = 0, b = 0, fx = 0, fy = 0;
    ar >> id >> visible >> floating >> horz >> dockBar >> x >> y >> m_nMRUWidth >> docking >> dockId;
    ar >> l >> t >> r >> b >> floatStyle >> fx >> fy;
    const DWORD_PTR count = ar.ReadCount();
    // A damaged count cannot make the loader allocate without bound.
    if (count > static_cast<DWORD_PTR>(kMaxBarIDs)) AfxThrowArchiveException(CArchiveException::badIndex);
    m_nBarID = id;
    m_bVisible = visible != 0;
    m_bFloating = floating != 0;
    m_bHorz = horz != 0;
    m_bDockBar = dockBar != 0;
    m_pointPos = CPoint(x, y);
    m_bDocking = docking != 0;
    m_uMRUDockID = dockId;
    m_rectMRUDockPos = CRect(l, t, r, b);
    m_dwMRUFloatStyle = floatStyle;
    m_ptMRUFloatPos = CPoint(fx, fy);
    m_arrBarID.clear();
    for (DWORD_PTR i = 0; i < count; ++i) {
        DWORD bar = 0;
        ar >> bar;
        m_arrBarID.push_back(bar);
    }
}

void CDockState::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << kArchiveVersion << static_cast<int>(m_sizeScreen.cx) << static_cast<int>(m_sizeScreen.cy);
        ar.WriteCount(m_arrBarInfo.size());
        for (const auto& info : m_arrBarInfo) info->Serialize(ar);
        return;
    }
    WORD version = 0;
    int cx = 0, cy = 0;
    ar >> version;
    // Checked before anything else is read, because the fields that follow only make sense in the
    // known layout.
    if (version != kArchiveVersion) AfxThrowArchiveException(CArchiveException::badSchema);
    ar >> cx >> cy;
    const DWORD_PTR count = ar.ReadCount();
    if (count > static_cast<DWORD_PTR>(kMaxBars)) AfxThrowArchiveException(CArchiveException::badIndex);
    // Read into a new list so a damaged archive leaves the state as it was.
    std::vector<std::unique_ptr<CControlBarInfo>> bars;
    for (DWORD_PTR i = 0; i < count; ++i) {
        auto info = std::make_unique<CControlBarInfo>();
        info->Serialize(ar);
        bars.push_back(std::move(info));
    }
    m_arrBarInfo = std::move(bars);
    // No scaling here: m_sizeScreen keeps the stored size, so that a later ScalePoints knows what
    // to scale from.
    m_sizeScreen = CSize(cx, cy);
}
