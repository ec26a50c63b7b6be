#include "framework/docking/COXSizeDockBar.h"

#include "framework/docking/COXSizeControlBar.h"

IMPLEMENT_DYNAMIC(COXSizeDockBar, CDockBar)

BEGIN_MESSAGE_MAP(COXSizeDockBar, CDockBar)
END_MESSAGE_MAP()

void COXSplitterRect::Draw(CDC*) const {}

COXSizeDockBar::COXSizeDockBar() = default;
COXSizeDockBar::~COXSizeDockBar() = default;

CSize COXSizeDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) { return CDockBar::CalcFixedLayout(bStretch, bHorz); }
BOOL COXSizeDockBar::DistributeRow(int, int, CPtrArray&) { return FALSE; }
void COXSizeDockBar::DistributeAllRows(int) {}
void COXSizeDockBar::EqualizeAllRows() {}
void COXSizeDockBar::MakeRoomForBar(CControlBar*) {}
void COXSizeDockBar::ExpandBar(COXSizeControlBar*, BOOL) {}
int COXSizeDockBar::CountOtherBarsInRow(CControlBar*, const CRect&) { return 0; }
COXSplitterRect* COXSizeDockBar::HitTestSplitter(CPoint) { return nullptr; }
