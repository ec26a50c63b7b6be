// The framework's control bars in one include: tool, status and dialog
// bars, docking and the saved bar state.
#pragma once

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDialogBar.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/CStatusBar.h"
#include "platform/mfc/CToolBar.h"
