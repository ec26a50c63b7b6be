// CMainFrame: the bar and dock layout kept from one run to the next, and the
// lasting ids of named bars.
#include "mainframe/CMainFrame.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shared/ScriptParams.h"
#include "app/shell/AppSettings.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "scriptobjects/ui/CXToolBar.h"

#include <vector>

namespace {
constexpr const char16_t* kRestoreStateMap = u"RestoreState.map";
constexpr const char16_t* kNextIdKey = u"NextChildWindowID";
constexpr const char16_t* kBarStateStoreName = u"Vesk Pro ToolBarStates.map";

bool ReadId(CXMapFile& map, LPCTSTR key, UINT& id)
{
    VARIANT value;
    ::VariantInit(&value);
    const bool found = map.GetValue(key, value);
    const LONG number = found ? VariantToInt(value, 0) : 0;
    ::VariantClear(&value);
    if (!found || number <= 0) return false;
    id = static_cast<UINT>(number);
    return true;
}

void WriteId(CXMapFile& map, LPCTSTR key, UINT id)
{
    VARIANT value;
    ::VariantInit(&value);
    V_VT(&value) = VT_I4;
    V_I4(&value) = static_cast<LONG>(id);
    map.SetVariant(key, value);
}
} // namespace

UINT CMainFrame::GetBarId(LPCTSTR name)
{
    const CString key = name ? name : u"";
    CXMapFile* map = key.IsEmpty() ? nullptr : OpenMapFile(kRestoreStateMap, true);
    if (!map) {
        // Without the file every bar would get the first id: the ids go on
        // from it for this run instead.
        void* value = nullptr;
        if (m_barIds.Lookup(key, value)) return static_cast<UINT>(reinterpret_cast<UINT_PTR>(value));
        const UINT id = m_nextBarId++;
        m_barIds.SetAt(key, reinterpret_cast<void*>(static_cast<UINT_PTR>(id)));
        return id;
    }
    UINT id = 0;
    if (!ReadId(*map, key, id)) {
        if (!ReadId(*map, kNextIdKey, id)) id = kFirstBarId;
        WriteId(*map, key, id);
        WriteId(*map, kNextIdKey, id + 1);
        map->Save();
    }
    map->Release();
    return id;
}

CControlBar* CMainFrame::FindControlBarById(UINT id)
{
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
    }
    return nullptr;
}

void CMainFrame::LoadBarStates()
{
    m_barStateStore.Open(kBarStateStoreName);
    BarStateStore::SetCurrent(&m_barStateStore);
    m_dockStateEx.LoadState(m_barStateStore);
    SetDockStateEx(m_dockStateEx);
    // A workspace panel that is to be seen but was left too small to find
    // again gets a third of the window.
    if (g_bShowProjectPanel && m_wndProjectPanel.m_hWnd) {
        CRect client;
        m_wndProjectPanel.GetClientRect(&client);
        if (client.Width() < 30 || client.Height() < 50) {
            CRect mine;
            GetClientRect(&mine);
            m_wndProjectPanel.SetWindowPos(nullptr, 0, 0, mine.Width() / 3, mine.Height() / 3,
                                           SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        }
    }
}

void CMainFrame::SaveBarStates()
{
    if (!m_barStateStore.IsOpen()) return;
    // The whole layout is collected first and the file replaced once: a
    // crash on the way leaves the layout of the last run on disk.
    CDockStateEx state;
    GetDockStateEx(state);
    m_barStateStore.RemoveAll();
    state.SaveState(m_barStateStore);
    m_barStateStore.Close();
    if (BarStateStore::Current() == &m_barStateStore) BarStateStore::SetCurrent(nullptr);
}

void CMainFrame::GetDockStateEx(CDockStateEx& state)
{
    state.Clear();
    state.ClearEx();
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (!bar->m_hWnd) continue;
        auto info = std::make_unique<CControlBarInfoEx>();
        bar->GetBarInfo(info.get());
        CString text;
        bar->GetWindowText(text);
        info->m_strBarName = text;
        // Toolbars keep their own coordinates on another screen (only kept
        // on it); panels follow the screen's size.
        info->m_nScaleBar = dynamic_cast<CToolBar*>(bar) ? 0 : 1;
        if (info->m_bFloating) {
            if (CWnd* frame = bar->GetParentFrame(); frame && frame->m_hWnd) {
                CRect rect;
                frame->GetWindowRect(&rect);
                info->m_nMRUFloatWidth = rect.Width();
                info->m_nMRUFloatHeight = rect.Height();
            }
        }
        info->m_pBar = nullptr;
        state.m_records.push_back(std::move(info));
    }
    state.m_sizeScreen = state.DeviceSize();
}

void CMainFrame::SetDockStateEx(CDockStateEx& state)
{
    // The frame's own rules place the bars; the records it works on are
    // copies, so that the loaded layout stays as it was read.
    CDockState applied;
    for (auto& record : state.m_records) {
        auto copy = std::make_unique<CControlBarInfo>(static_cast<const CControlBarInfo&>(*record));
        applied.m_arrBarInfo.push_back(std::move(copy));
    }
    SetDockState(applied);
    // A script toolbar shown again tells its script, as its show member does.
    for (size_t i = 0; i < state.m_records.size(); ++i) {
        const CControlBarInfoEx& record = *state.m_records[i];
        CControlBar* bar = applied.m_arrBarInfo[i]->m_pBar;
        if (!record.m_bVisible || record.m_bFloating || !bar || !HasControlBar(bar)) continue;
        CXToolBar* toolbar = CXToolBar::FindRegistered(record.m_strBarName);
        if (!toolbar) continue;
        const CString script = toolbar->ScriptPath();
        toolbar->ExternalRelease();
        if (!script.IsEmpty()) CallScriptFunctionChecked(script, nullptr, u"OnShow", nullptr, nullptr);
    }
    // The floating frames come back at the size they had.
    for (size_t i = 0; i < state.m_records.size(); ++i) {
        const CControlBarInfoEx& record = *state.m_records[i];
        CControlBar* bar = applied.m_arrBarInfo[i]->m_pBar;
        if (!record.m_bFloating || !bar || !HasControlBar(bar) || !bar->m_hWnd) continue;
        auto* dock = static_cast<CDockBar*>(bar);
        if (dock->GetDockedVisibleCount() == 0) continue;
        CFrameWnd* frame = dock->GetParentFrame();
        if (!frame || !frame->m_hWnd) continue;
        if (record.m_nMRUFloatWidth > 0 && record.m_nMRUFloatHeight > 0) {
            const CSize device = state.DeviceSize();
            frame->SetWindowPos(nullptr, 0, 0, std::min<int>(record.m_nMRUFloatWidth, device.cx),
                                std::min<int>(record.m_nMRUFloatHeight, device.cy),
                                SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        frame->RecalcLayout();
        frame->ShowWindow(SW_SHOWNA);
    }
    DelayRecalcLayout(FALSE);
}
