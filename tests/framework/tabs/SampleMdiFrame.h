// A sample MDI application for the window-tab tests: a main frame (the
// application's main window, which records the status texts it is sent),
// documents with paths shown in child frames with one view each, the tab
// client attached, and a raw subclass on the MDI client that counts the
// activations the client receives.
#pragma once

#include "framework/tabs/COXTabClientWnd.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tabtest {

class CSampleDoc : public CDocument {
    DECLARE_DYNCREATE(CSampleDoc)
};

// Records the commands that reach it and the items of the popup menus it owns.
class CSampleView : public CView {
    DECLARE_DYNCREATE(CSampleView)
public:
    void OnDraw(CDC* pDC) override;
    std::vector<UINT> commands;
    std::vector<std::string> menuItems;

protected:
    afx_msg void OnTabCommand(UINT id) { commands.push_back(id); }
    afx_msg void OnInitMenuPopup(CMenu* menu, UINT, BOOL);
    DECLARE_MESSAGE_MAP()
};

// A child frame that answers the tab-caption request when given a caption.
class CSampleChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CSampleChild)
public:
    CString caption;
    bool answersCaption = false;

protected:
    afx_msg LRESULT OnGetTabText(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()
};

class CSampleFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CSampleFrame)
public:
    std::vector<std::u16string> statusTexts;
    // Runs once at the next layout (then forgotten).
    std::function<void()> onNextLayout;
    void RecalcLayout(BOOL bNotify = TRUE) override;

protected:
    afx_msg LRESULT OnSetStatusText(WPARAM, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

class SampleMdiFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new document shown in its own child frame; its path is
    // <scratch>/<name> and its title the name.
    CSampleChild* OpenChild(const std::u16string& name);
    // The document title set apart from the path.
    static void SetDocTitle(CSampleChild* child, const std::u16string& title);
    CSampleView* ViewOf(CWnd* child);
    // The tab texts in order, joined with "|".
    std::string TabTexts();
    // The client point at the middle of a tab.
    POINT TabCenter(int index);
    // Activations (WM_MDIACTIVATE) the MDI client received.
    static int& Activations();
    // A PNG under the build's snapshots folder; its path.
    std::string Snapshot(HWND hwnd, const std::string& name);

    CWinApp* app_ = nullptr;
    CSampleFrame* frame_ = nullptr;
    CMultiDocTemplate* template_ = nullptr;
    COXTabClientWnd tabs_;
    std::filesystem::path dir_;
    WNDPROC savedClientProc_ = nullptr;
};

std::string Narrow(const CString& s);

} // namespace tabtest
