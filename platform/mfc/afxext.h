// The framework's extensions in one include: control bars (tool, status and
// dialog bars, docking and the saved bar state), the bitmap button, the
// check list box and the rectangle tracker.
#pragma once

#include "platform/mfc/CBitmapButton.h"
#include "platform/mfc/CCheckListBox.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDialogBar.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/CRectTracker.h"
#include "platform/mfc/CStatusBar.h"
#include "platform/mfc/CToolBar.h"
