// Resources and a frame with bars for the control-bar tests: command
// strings, a toolbar resource whose bitmap is a PNG strip made for the
// test, and helpers to make the bars of a main frame.
#pragma once

#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CStatusBar.h"
#include "platform/mfc/CToolBar.h"

#include <string>

namespace bartest {

constexpr UINT IDR_TESTBAR = 0x7100;   // toolbar resource and bitmap
constexpr UINT IDR_SECONDBAR = 0x7101; // a second toolbar
constexpr UINT IDR_SAMPLEMENU = 0x7102;
constexpr UINT ID_PANE_LINE = 0x7110;  // a status pane set by an update handler
constexpr UINT IDD_TESTDIALOGBAR = 0x7120;
constexpr UINT ID_DLGBAR_BUTTON = fwtest::ID_CMD_APP;
constexpr UINT ID_DLGBAR_ORPHAN = fwtest::ID_CMD_NONE + 0x10;

// The toolbar's buttons: New (the application serves it), All (the
// document's handler disables it), App (the application's handler checks
// it), the view's range command checked by the view, and a command nobody
// serves; a separator after the second.
extern const UINT kTestBarButtons[6];
constexpr int kTestBarImages = 5;
// Each image's colour, in button order: a filled square on light grey.
COLORREF ImageColor(int image);

// Registers strings, the toolbar resources, the menu and the dialog-bar
// template, and the image lookup that finds the generated bitmaps.
void RegisterResources(const std::string& scratchDir);

// A status bar with an update handler of its own for the line pane.
class CLineStatusBar : public CStatusBar {
public:
    int m_line = 12;
    afx_msg void OnUpdateLine(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()
};

// A frame's toolbar and status bar as a program makes them in OnCreate.
struct Bars {
    CToolBar* toolbar = nullptr;
    CLineStatusBar* status = nullptr;
};
// Made with new and deleted when their windows go.
Bars MakeBars(CFrameWnd* frame, bool docking);

CRect WindowRectIn(CWnd* wnd, CWnd* parent);

} // namespace bartest
