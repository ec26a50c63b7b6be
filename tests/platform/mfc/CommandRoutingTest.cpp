// Command routing through an MDI frame: active view, its document, the
// document's template, the child frame, the application; update handlers.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"

using namespace fwtest;

class CommandRoutingTest : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        FILE* f = fopen(dir.Native("a.txt").c_str(), "wb");
        fclose(f);
        doc = Open(dir.Path("a.txt"));
        ASSERT_NE(doc, nullptr);
        Trail().clear();
    }
    // A menu command as the menu sends it; the handlers that ran (update
    // handlers, which check the command is still enabled, left out).
    void Command(UINT id) { main->SendMessage(WM_COMMAND, id, 0); }
    static std::vector<std::string> Handlers()
    {
        std::vector<std::string> out;
        for (const auto& s : Trail())
            if (s.size() < 3 || s.compare(s.size() - 3, 3, "-ui") != 0) out.push_back(s);
        return out;
    }

    CTextDoc* doc = nullptr;
};

TEST_F(CommandRoutingTest, EachCommandReachesTheFirstTargetThatHandlesIt)
{
    struct Case {
        UINT id;
        std::vector<std::string> trail;
    };
    const Case cases[] = {
        {ID_CMD_DOC, {"doc"}},
        {ID_CMD_TEMPLATE, {"template"}},
        {ID_CMD_APP, {"app"}},
        {ID_CMD_FRAME, {"child-frame"}},
        {ID_CMD_NONE, {}},
        // The view's _EX handler declines, so the document gets it too.
        {ID_CMD_EX, {"view-ex", "doc-ex"}},
        {ID_RANGE_FIRST + 3, {"view-range-3"}},
    };
    for (const Case& c : cases) {
        Trail().clear();
        Command(c.id);
        EXPECT_EQ(Handlers(), c.trail) << "command " << std::hex << c.id;
    }
}

TEST_F(CommandRoutingTest, WithoutAChildTheMainFrameComesBeforeTheApplication)
{
    BoxAnswers no({IDNO});
    doc->OnCloseDocument();
    vesk::display::test::PumpUntilIdle();
    ASSERT_EQ(main->MDIGetActive(), nullptr);
    Trail().clear();
    Command(ID_CMD_FRAME);
    Command(ID_CMD_APP);
    Command(ID_CMD_DOC);
    EXPECT_EQ(Handlers(), (std::vector<std::string>{"main-frame", "app", "app"}));
}

TEST_F(CommandRoutingTest, UpdateHandlersEnableAndCheckItems)
{
    // A toolbar button or menu item as the bars and menus update them.
    struct Case {
        UINT id;
        BOOL enabled;
        int check;
    };
    const Case cases[] = {
        {ID_CMD_APP, TRUE, 1},          // the application's update handler checks it
        {ID_CMD_TEMPLATE, TRUE, -1},    // a handler but no update handler: left enabled
        {ID_CMD_NONE, FALSE, -1},       // nobody handles it: greyed
        {ID_RANGE_FIRST + 2, TRUE, 1},  // a range handler checks one of its ids
        {ID_RANGE_FIRST + 1, TRUE, 0},
    };
    for (const Case& c : cases) {
        CTestCmdUI ui;
        ui.m_nID = c.id;
        ui.DoUpdate(main, TRUE);
        EXPECT_EQ(ui.m_bEnabled, c.enabled) << std::hex << c.id;
        EXPECT_EQ(ui.m_nCheck, c.check) << std::hex << c.id;
    }
}

TEST_F(CommandRoutingTest, ContinueRoutingLetsTheNextUpdateHandlerDecide)
{
    CTestCmdUI ui;
    ui.m_nID = ID_CMD_ALL;
    EXPECT_TRUE(ui.DoUpdate(main, TRUE));
    EXPECT_EQ(Trail(), (std::vector<std::string>{"view-ui", "doc-ui"}));
    EXPECT_FALSE(ui.m_bEnabled);
}

TEST_F(CommandRoutingTest, ACommandDisabledSinceTheMenuWasShownDoesNotRun)
{
    // The document's update handler disables ID_CMD_ALL: as a menu command
    // (no control) it reaches no handler.
    Command(ID_CMD_ALL);
    EXPECT_EQ(Trail(), (std::vector<std::string>{"view-ui", "doc-ui"}));
    // A control's notification with the same id is not checked: the view runs it.
    Trail().clear();
    main->SendMessage(WM_COMMAND, ID_CMD_ALL, reinterpret_cast<LPARAM>(main->m_hWndMDIClient));
    EXPECT_EQ(Trail(), (std::vector<std::string>{"view"}));
}

TEST_F(CommandRoutingTest, HandlerQueryDoesNotRunTheHandler)
{
    AFX_CMDHANDLERINFO info{nullptr};
    EXPECT_TRUE(main->OnCmdMsg(ID_CMD_TEMPLATE, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, textTemplate);
    EXPECT_TRUE(Trail().empty());
    EXPECT_FALSE(main->OnCmdMsg(ID_CMD_NONE, CN_COMMAND, nullptr, &info));
}

TEST_F(CommandRoutingTest, IdleUpdateSetsTheMessageBarAndTitle)
{
    // The frame's title follows the active document.
    CString title;
    main->GetWindowText(title);
    EXPECT_EQ(Narrow(title), "a.txt - Vesk");
    CMDIChildWnd* child = main->MDIGetActive();
    ASSERT_NE(child, nullptr);
    child->GetWindowText(title);
    EXPECT_EQ(Narrow(title), "a.txt");
    doc->SetTitle(u"renamed");
    main->GetWindowText(title);
    EXPECT_EQ(Narrow(title), "renamed - Vesk");
}
