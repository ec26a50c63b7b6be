// A fresh portable install whose application has started headless: the
// main window up, the splash gone, editor windows of every built-in type
// available.
#pragma once

#include "app/shell/CTheApp.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/frames/CPadFrame.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/display/HeadlessTest.h"
#include "tests/app/AppInstallFixture.h"

#include <gtest/gtest.h>

class StartedMainFrameFixture : public AppInstallFixture {
protected:
    void SetUp() override
    {
        InstallEditorViewClasses();
        RegisterPadFrameClass();
        RegisterOutputClasses();
        AppInstallFixture::SetUp();
        ASSERT_TRUE(app_->InitInstance());
        app_->DestroySplash();
        vesk::display::test::PumpUntilIdle();
    }
    CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(app_->m_pMainWnd); }
};
