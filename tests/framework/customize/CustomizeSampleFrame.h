// A sample MDI program for the Customize dialog's tests: a main frame with
// the menu bar, two cool toolbars and the window tabs; menu 128 and two
// document types whose menus share a "File" menu; command names in the
// string table; the dialog's pictures from the source tree. The pages of
// the dialog are one line each in the table of CustomizeSampleFrame.cpp.
#pragma once

#include "framework/customize/COXCustomizeManager.h"
#include "framework/customize/COXCustomizePage.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/docking/COXSizeDockBar.h"
#include "framework/menus/COXMenuBarFrame.h"
#include "framework/tabs/COXTabClientWnd.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace customize_sample {

// Commands of the sample program.
enum : UINT {
    ID_NEW = 0x7401,
    ID_OPEN,
    ID_SAVE,
    ID_COPY,
    ID_PASTE,
    ID_BOLD,
    ID_ITALIC,
    ID_GRID,
    ID_ABOUT,
    ID_ERASE,
    ID_NO_PICTURE,
};
constexpr UINT kTextMenu = 0x7500;
constexpr UINT kDrawMenu = 0x7501;
constexpr UINT kStandardBar = 0xE800;
// Not 0xE801: that is the status bar's id, whose text the frame sets.
constexpr UINT kFormatBar = 0xE807;
constexpr UINT kRecentFile = 0xE110;
constexpr UINT kWindowList = 0xFF00;

using SampleFrameBase = COXMenuBarFrame<COXMDIFrameWndSizeDock, COXSizeDockBar>;

// A cool toolbar that records the popup menus it owns and closes each as
// soon as it waits for input.
class CSampleToolBar : public COXCoolToolBar {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int popups = 0;
    std::vector<std::u16string> popupItems;
};

class CSampleCustomizeFrame : public SampleFrameBase {
public:
    CSampleCustomizeFrame();
    CSampleToolBar standardBar;
    CSampleToolBar formatBar;
    COXTabClientWnd tabs;
    CImageList standardImages;
    CImageList formatImages;

protected:
    int OnCreate(LPCREATESTRUCT lpcs);
    DECLARE_MESSAGE_MAP()
};

class CustomizeSampleFixture;

// One page of the sample dialog: its identifier and how it is made ready.
struct SamplePage {
    DWORD id;
    std::function<std::unique_ptr<COXCustomizePage>(CustomizeSampleFixture&)> make;
};

// The pages the sample dialog shows, in registration order.
const std::vector<SamplePage>& SamplePages();

class CustomizeSampleFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The frame made with its bars, without any page or dialog.
    void MakeFrame();
    // Every page of the table made and registered.
    void RegisterPages();
    // The dialog's window made and shown.
    void OpenDialog();
    void CloseDialog();

    template <class P>
    P* PageOf() const
    {
        for (const auto& page : pages_)
            if (auto* p = dynamic_cast<P*>(page.get())) return p;
        return nullptr;
    }
    // A PNG under the build's snapshots folder; its path.
    std::string Snapshot(HWND hwnd, const std::string& name);
    // The key the sample keeps its settings under in the registry, below
    // "Software". The registry is one per user, and suites of this program
    // run side by side: each process has a key of its own.
    static CString RegistryKey();
    // "Software\<the key>", the path the suites delete and look into.
    static CString RegistryPath() { return CString(u"Software\\") + RegistryKey(); }

public:
    CWinApp* app_ = nullptr;
    CSampleCustomizeFrame* frame_ = nullptr;
    CMultiDocTemplate* textTemplate_ = nullptr;
    CMultiDocTemplate* drawTemplate_ = nullptr;
    std::unique_ptr<COXCustomizeManager> manager_;
    std::vector<std::unique_ptr<COXCustomizePage>> pages_;
};

} // namespace customize_sample
