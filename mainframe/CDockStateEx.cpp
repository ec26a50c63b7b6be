/*
 * Converts the list of bar records to and from numbered sections of a BarStateStore, fitting
 * positions to the present screen while loading. LoadState reads the summary section first,
 * because its screen size is the base from which each record's positions are scaled. LoadBarInfo
 * then fills one record per section, correcting and logging values out of range. SaveState goes
 * the other way and writes the summary last, once it knows how many records were accepted. Entries
 * that SaveBarInfo leaves out are the ones whose loading default gives the same value again.
 */
#include "mainframe/CDockStateEx.h"

#include "app/shared/SharedUtilities.h"
#include "mainframe/BarStateStore.h"

#include <algorithm>

namespace {
// Loading and saving both take their section names from here: -1 gives
// "WorkspaceDockState-Summary" and 2 gives "WorkspaceDockState-Bar2".
CString Section(int index)
{
    CString section;
    if (index < 0) section.Format(u"%s-Summary", CDockStateEx::kProfileName);
    else section.Format(u"%s-Bar%d", CDockStateEx::kProfileName, index);
    return section;
}

// Converts a coordinate between screen sizes: 500 saved at width 1024 becomes 500 * 1280 / 1024 =
// 625 at width 1280. An unknown size (0) leaves the value alone. The product is formed in 64 bits
// so that it cannot overflow before the division.
int Scale(int value, int now, int then)
{
    if (now <= 0 || then <= 0 || now == then) return value;
    return static_cast<int>(static_cast<long long>(value) * now / then);
}

void LogDamage(const CString& section, LPCTSTR entry, int value, int kept)
{
    CString line;
    line.Format(u"Warning: Bar state %s %s = %d is out of range; %d is used.\n", section.GetString(), entry, value,
                kept);
    AppendToLogFile(line);
}
} // namespace

CSize CDockStateEx::DeviceSize() const
{
    return m_sizeDevice.cx > 0 && m_sizeDevice.cy > 0 ? m_sizeDevice : GetScreenSize();
}

CRect CDockStateEx::ClipRect() const
{
    // A bar placed at the very edge could not be grabbed any more: it keeps
    // a corner's worth of room inside the screen.
    const CSize device = DeviceSize();
    constexpr int kGrip = 32;
    // A 1024 by 768 screen gives 992 by 736. The lower bound of 0 keeps the rectangle from turning
    // inside out on a screen smaller than the grip.
    return CRect(0, 0, std::max(0, device.cx - kGrip), std::max(0, device.cy - kGrip));
}

// Needs m_sizeScreen, which LoadState sets before it reads any record. Scaling comes before
// clipping: x = 1000 from a screen 1024 wide becomes 781 on one 800 wide, and is then held at 768.
void CDockStateEx::ScalePoint(CPoint& point) const
{
    const CSize device = DeviceSize();
    point.x = Scale(point.x, device.cx, m_sizeScreen.cx);
    point.y = Scale(point.y, device.cy, m_sizeScreen.cy);
    ClipPoint(point);
}

// Limits only the right and bottom sides; negative coordinates pass unchanged.
void CDockStateEx::ClipPoint(CPoint& point) const
{
    const CRect clip = ClipRect();
    point.x = std::min<int>(point.x, clip.right);
    point.y = std::min<int>(point.y, clip.bottom);
}

// Moves the rectangle by its top left corner; width and height stay as they were saved.
void CDockStateEx::ScaleRectPos(CRect& rect) const
{
    CPoint corner = rect.TopLeft();
    ScalePoint(corner);
    rect.OffsetRect(corner - rect.TopLeft());
}

void CDockStateEx::LoadState(BarStateStore& store)
{
    Clear();
    m_records.clear();
    const CString summary = Section(-1);
    int bars = store.ReadInt(summary, u"Bars", 0);
    const int screenX = store.ReadInt(summary, u"ScreenCX", 0);
    const int screenY = store.ReadInt(summary, u"ScreenCY", 0);
    // A store without these entries gives 0 by 0, which makes Scale leave positions as they are.
    m_sizeScreen = CSize(std::clamp(screenX, 0, kMaxCoordinate), std::clamp(screenY, 0, kMaxCoordinate));
    if (m_sizeScreen.cx != screenX) LogDamage(summary, u"ScreenCX", screenX, m_sizeScreen.cx);
    if (m_sizeScreen.cy != screenY) LogDamage(summary, u"ScreenCY", screenY, m_sizeScreen.cy);
    if (bars < 0 || bars > kMaxBars) {
        const int kept = std::clamp(bars, 0, kMaxBars);
        LogDamage(summary, u"Bars", bars, kept);
        bars = kept;
    }
    for (int n = 0; n < bars; ++n) {
        auto info = std::make_unique<CControlBarInfoEx>();
        // A record without an id stays: it names no bar and is skipped
        // when the layout is applied.
        LoadBarInfo(store, n, *info);
        m_records.push_back(std::move(info));
    }
}

bool CDockStateEx::LoadBarInfo(BarStateStore& store, int index, CControlBarInfoEx& info)
{
    const CString section = Section(index);
    const auto readInt = [&](LPCTSTR entry, int defaultValue) { return store.ReadInt(section, entry, defaultValue); };
    // A coordinate or size out of every screen's reach is damage: it is
    // brought into range and logged.
    const auto readCoord = [&](LPCTSTR entry, int defaultValue, int low) {
        const int value = readInt(entry, defaultValue);
        const int kept = std::clamp(value, low, kMaxCoordinate);
        if (kept != value) LogDamage(section, entry, value, kept);
        return kept;
    };
    info.m_nBarID = static_cast<UINT>(readInt(u"BarID", 0));
    info.m_strBarName = store.ReadString(section, u"BarName");
    info.m_nScaleBar = readInt(u"ScaleBar", 0);
    info.m_bVisible = readInt(u"Visible", 1) != 0;
    info.m_bHorz = readInt(u"Horz", 1) != 0;
    info.m_bFloating = readInt(u"Floating", 0) != 0;
    info.m_pointPos.y = readCoord(u"YPos", -1, -kMaxCoordinate);
    info.m_pointPos.x = readCoord(u"XPos", -1, -kMaxCoordinate);
    const bool scale = info.m_nScaleBar != 0;
    // (-1, -1) means "never placed" and stays so.
    if (info.m_pointPos != CPoint(-1, -1)) {
        if (scale) ScalePoint(info.m_pointPos);
        else ClipPoint(info.m_pointPos);
    }
    // A record that is not floating keeps the frame size it came with, which is 0 by 0 for the new
    // records LoadState passes in.
    if (info.m_bFloating) {
        info.m_nMRUFloatWidth = readCoord(u"MRUFloatWidth", 0, 0);
        info.m_nMRUFloatHeight = readCoord(u"MRUFloatHeight", 0, 0);
    }
    // 32767 stands for "no width stored" and SaveBarInfo does not write it. A bad width therefore
    // goes back to 32767 and not to the nearest limit: -5 becomes 32767, not 0.
    info.m_nMRUWidth = readInt(u"MRUWidth", 32767);
    if (info.m_nMRUWidth < 0 || info.m_nMRUWidth > kMaxCoordinate) {
        LogDamage(section, u"MRUWidth", info.m_nMRUWidth, 32767);
        info.m_nMRUWidth = 32767;
    }
    info.m_bDocking = readInt(u"Docking", 0) != 0;
    if (info.m_bDocking) {
        info.m_uMRUDockID = static_cast<UINT>(readInt(u"MRUDockID", 0));
        CRect& rect = info.m_rectMRUDockPos;
        rect.left = readCoord(u"MRUDockLeftPos", 0, -kMaxCoordinate);
        rect.top = readCoord(u"MRUDockTopPos", 0, -kMaxCoordinate);
        rect.right = readCoord(u"MRUDockRightPos", 0, -kMaxCoordinate);
        rect.bottom = readCoord(u"MRUDockBottomPos", 0, -kMaxCoordinate);
        if (scale) {
            // A workspace panel dragged down to a sliver could not be found
            // again: it comes back at least this wide.
            constexpr int kMinWorkspaceWidth = 50;
            // Widens before the move, since ScaleRectPos does not change the size: left 100 and
            // right 110 become 100 and 150.
            if (info.m_strBarName.Find(u"Workspace Panel") >= 0 && rect.Width() < kMinWorkspaceWidth)
                rect.right = rect.left + kMinWorkspaceWidth;
            ScaleRectPos(rect);
        } else {
            // Same limits as ClipPoint, applied to the corner; the whole rectangle shifts with it,
            // so its size is kept.
            const CRect clip = ClipRect();
            CPoint corner = rect.TopLeft();
            corner.x = std::min<int>(corner.x, clip.right);
            corner.y = std::min<int>(corner.y, clip.bottom);
            rect.OffsetRect(corner - rect.TopLeft());
        }
        info.m_dwMRUFloatStyle = static_cast<DWORD>(readInt(u"MRUFloatStyle", 0));
        info.m_ptMRUFloatPos.y = readCoord(u"MRUFloatYPos", 0, -kMaxCoordinate);
        info.m_ptMRUFloatPos.x = readCoord(u"MRUFloatXPos", 0, -kMaxCoordinate);
        if (scale) ScalePoint(info.m_ptMRUFloatPos);
        else ClipPoint(info.m_ptMRUFloatPos);
    }
    int contained = readInt(u"Bars", 0);
    if (contained < 0 || contained > kMaxContainedIds) {
        const int kept = std::clamp(contained, 0, kMaxContainedIds);
        LogDamage(section, u"Bars", contained, kept);
        contained = kept;
    }
    info.m_arrBarID.clear();
    info.m_arrBarID.reserve(static_cast<size_t>(contained));
    for (int i = 0; i < contained; ++i) {
        CString key;
        key.Format(u"Bar#%d", i);
        // A missing entry is kept as 0, so the ids after it hold their places in the list.
        info.m_arrBarID.push_back(static_cast<UINT>(readInt(key, 0)));
    }
    // Not stored but worked out again here: a record counts as a dock bar when it floats or holds
    // more than one id.
    info.m_bDockBar = info.m_bFloating || info.m_arrBarID.size() > 1;
    return info.m_nBarID != 0;
}

// The number moves on only when a record was written. If the second of three is refused, the
// others become Bar0 and Bar1 and the count is 2. Entries left out do not overwrite older ones in
// the store, so a previous layout has to be removed before this call.
void CDockStateEx::SaveState(BarStateStore& store)
{
    int saved = 0;
    for (auto& info : m_records)
        if (SaveBarInfo(store, saved, *info)) ++saved;
    const CString summary = Section(-1);
    store.WriteInt(summary, u"Bars", saved);
    const CSize screen = DeviceSize();
    store.WriteInt(summary, u"ScreenCX", screen.cx);
    store.WriteInt(summary, u"ScreenCY", screen.cy);
}

bool CDockStateEx::SaveBarInfo(BarStateStore& store, int index, CControlBarInfoEx& info)
{
    // Decided before the first write, so a refused record leaves nothing behind and its number
    // goes to the next one.
    if (info.m_bDockBar && info.m_bVisible && !info.m_bFloating && info.m_pointPos == CPoint(-1, -1) &&
        info.m_arrBarID.size() <= 1)
        return false;
    const CString section = Section(index);
    const auto write = [&](LPCTSTR entry, int value) { store.WriteInt(section, entry, value); };
    write(u"BarID", static_cast<int>(info.m_nBarID));
    store.WriteString(section, u"BarName", info.m_strBarName);
    write(u"ScaleBar", info.m_nScaleBar);
    write(u"Visible", info.m_bVisible ? 1 : 0);
    write(u"Horz", info.m_bHorz ? 1 : 0);
    write(u"Floating", info.m_bFloating ? 1 : 0);
    write(u"MRUFloatWidth", info.m_nMRUFloatWidth);
    write(u"MRUFloatHeight", info.m_nMRUFloatHeight);
    // Each coordinate is tested by itself. A left-out one loads as -1 again, so (-1, 5) survives
    // although only YPos is written.
    if (info.m_pointPos.x != -1) write(u"XPos", info.m_pointPos.x);
    if (info.m_pointPos.y != -1) write(u"YPos", info.m_pointPos.y);
    if (info.m_nMRUWidth != 32767) write(u"MRUWidth", info.m_nMRUWidth);
    write(u"Docking", info.m_bDocking ? 1 : 0);
    write(u"MRUDockID", static_cast<int>(info.m_uMRUDockID));
    write(u"MRUDockLeftPos", info.m_rectMRUDockPos.left);
    write(u"MRUDockTopPos", info.m_rectMRUDockPos.top);
    write(u"MRUDockRightPos", info.m_rectMRUDockPos.right);
    write(u"MRUDockBottomPos", info.m_rectMRUDockPos.bottom);
    write(u"MRUFloatStyle", static_cast<int>(info.m_dwMRUFloatStyle));
    write(u"MRUFloatXPos", info.m_ptMRUFloatPos.x);
    write(u"MRUFloatYPos", info.m_ptMRUFloatPos.y);
    // A list of one id or none is not written and loads as an empty list.
    if (info.m_arrBarID.size() > 1) {
        write(u"Bars", static_cast<int>(info.m_arrBarID.size()));
        for (size_t i = 0; i < info.m_arrBarID.size(); ++i) {
            CString key;
            key.Format(u"Bar#%d", static_cast<int>(i));
            write(key, static_cast<int>(info.m_arrBarID[i]));
        }
    }
    return true;
}

// A null name is treated as an empty one and so matches a record without a name. The record still
// belongs to m_records: the pointer ends with the next LoadState or ClearEx.
CControlBarInfoEx* CDockStateEx::FindBarInfo(LPCTSTR name)
{
    const CString wanted = name ? name : u"";
    for (auto& info : m_records)
        if (info->m_strBarName == wanted && info->m_arrBarID.empty()) return info.get();
    return nullptr;
}
