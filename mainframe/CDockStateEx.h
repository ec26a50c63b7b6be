// The main window's bar layout as it is kept between runs: the dock state's
// records plus, per bar, its name, whether its positions follow the screen
// size (panels) or are only kept on screen (toolbars), and the size of its
// floating frame.
#pragma once

#include "platform/mfc/CDockState.h"
#include "platform/base/CString.h"

#include <memory>
#include <vector>

class BarStateStore;

struct CControlBarInfoEx : CControlBarInfo {
    CString m_strBarName;
    int m_nScaleBar = 0;
    int m_nMRUFloatWidth = 0;
    int m_nMRUFloatHeight = 0;
};

class CDockStateEx : public CDockState {
public:
    // Store entries live under this profile name.
    static constexpr const char16_t* kProfileName = u"WorkspaceDockState";
    // A damaged store cannot make the loader read or allocate without end.
    static constexpr int kMaxBars = 1024;
    static constexpr int kMaxContainedIds = 4096;
    // Coordinates and sizes beyond this are damage, not a layout.
    static constexpr int kMaxCoordinate = 32767;

    // Replaces the records with those of the store; positions taken on a
    // screen of another size are scaled (panels) or kept on screen (toolbars).
    void LoadState(BarStateStore& store);
    // Writes the records that are worth keeping, numbered without gaps, and
    // the summary with the current screen size.
    void SaveState(BarStateStore& store);
    // False when the record's BarID is 0 (it is filled all the same).
    bool LoadBarInfo(BarStateStore& store, int index, CControlBarInfoEx& info);
    // False for a visible, docked, never moved dock bar holding at most one
    // bar: nothing is written then.
    bool SaveBarInfo(BarStateStore& store, int index, CControlBarInfoEx& info);
    // The first loaded record of that exact name that is not a dock bar's.
    CControlBarInfoEx* FindBarInfo(LPCTSTR name);
    void ClearEx() { m_records.clear(); }

    // The screen the state is restored on (the current one unless a test
    // says otherwise) and the part of it a clipped position must stay in.
    void SetDeviceSize(CSize size) { m_sizeDevice = size; }
    CSize DeviceSize() const;
    CRect ClipRect() const;
    void ScalePoint(CPoint& point) const;
    void ClipPoint(CPoint& point) const;
    void ScaleRectPos(CRect& rect) const;

    std::vector<std::unique_ptr<CControlBarInfoEx>> m_records;

private:
    CSize m_sizeDevice;
};
