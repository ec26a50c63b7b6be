// The single view child frame in the started program: the show state that
// every new child frame takes follows the user's last restore or maximise of
// a visible frame, and the document type's activation script is posted on
// activation and on deactivation.
#include "app/shared/MainWndMessaging.h"
#include "app/templates/CWebEditMultiDocTemplate.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/frames/CLayoutFrame.h"
#include "mainframe/frames/ChildFrameCaptions.h"
#include "platform/base/utf.h"
#include "platform/mfc/CDocument.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// Adds one document type to the started program and opens its frames; the global show state a test
// changes is put back afterwards, so later tests don't inherit it.
class LayoutFrameTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        savedShow_ = g_childShowCmd;
        // "Forms" names the type's handler folder, the one the activation test later finds in the
        // posted script paths.
        type_ = new CWebEditMultiDocTemplate(9, u"Form", u"about:blank", TRUE, u"Forms");
        app_->AddDocTemplate(type_);
    }
    void TearDown() override
    {
        g_childShowCmd = savedShow_;
        StartedMainFrameFixture::TearDown();
    }
    // Goes from a new, unnamed document to its first view and that view's parent frame; null if
    // any step fails or the frame is of another class, so callers must check.
    CLayoutFrame* OpenFrame()
    {
        CDocument* doc = type_->OpenDocumentFile(nullptr, TRUE);
        if (!doc) return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        CView* view = pos ? doc->GetNextView(pos) : nullptr;
        return view ? dynamic_cast<CLayoutFrame*>(view->GetParentFrame()) : nullptr;
    }
    // The activation scripts posted to the main window so far, taken off its queue.
    std::vector<std::string> TakePostedScripts()
    {
        std::vector<std::string> paths;
        MSG msg;
        const HWND main = Frame()->m_hWnd;
        // Equal lower and upper limits take this one message and leave the rest queued. Call it
        // before pumping, which would dispatch the messages and leave nothing to count.
        while (::PeekMessage(&msg, main, UM_POST_RUN_EVENT_SCRIPT_TEXT, UM_POST_RUN_EVENT_SCRIPT_TEXT, PM_REMOVE)) {
            if (auto* path = reinterpret_cast<CString*>(msg.wParam)) paths.push_back(vesk::Utf16ToUtf8(path->View()));
            // A message taken off by hand never reaches its handler, so its payload is released
            // here, after the path has been copied out.
            ReleasePostedPayload(msg.message, msg.wParam, msg.lParam);
        }
        return paths;
    }
    CWebEditMultiDocTemplate* type_ = nullptr;
    int savedShow_ = 3;
};

} // namespace

TEST_F(LayoutFrameTest, NewFramesOpenAsTheUserLastLeftAVisibleOne)
{
    const struct {
        const char* what;
        int action; // SW_ command given to the frame
        bool visible;
        bool nextMaximised;
    } cases[] = {
        {"restoring a visible frame", SW_RESTORE, true, false},
        {"maximising a visible frame", SW_MAXIMIZE, true, true},
        {"restoring a hidden frame changes nothing", SW_RESTORE, false, true},
    };
    // The cases share this state and depend on their order: it starts maximised, the first case
    // turns it to restored, the second back to maximised, and the third expects to find that
    // unchanged.
    g_childShowCmd = SW_SHOWMAXIMIZED;
    for (const auto& c : cases) {
        CLayoutFrame* frame = OpenFrame();
        ASSERT_NE(frame, nullptr) << c.what;
        if (!c.visible) frame->ShowWindow(SW_HIDE);
        // SW_RESTORE would make a hidden frame visible, so the hidden case sends the size message
        // directly.
        if (c.visible) frame->ShowWindow(c.action);
        else frame->SendMessage(WM_SIZE, c.action == SW_MAXIMIZE ? SIZE_MAXIMIZED : SIZE_RESTORED, 0);
        dt::PumpUntilIdle();
        CLayoutFrame* next = OpenFrame();
        ASSERT_NE(next, nullptr) << c.what;
        dt::PumpUntilIdle();
        EXPECT_EQ(next->IsZoomed() != FALSE, c.nextMaximised) << c.what;
        next->GetActiveDocument()->OnCloseDocument();
        frame->GetActiveDocument()->OnCloseDocument();
        dt::PumpUntilIdle();
    }
}

TEST_F(LayoutFrameTest, TheActivationScriptIsPostedOnActivationAndDeactivation)
{
    CLayoutFrame* first = OpenFrame();
    CLayoutFrame* second = OpenFrame();
    ASSERT_TRUE(first && second);
    // Without the type's script there is nothing to run.
    TakePostedScripts();
    // The second frame was opened last and is in front, so this is a real switch.
    first->MDIActivate();
    EXPECT_TRUE(TakePostedScripts().empty());

    const std::u16string folder(type_->m_strHandlerFolder.View());
    std::filesystem::create_directories(std::filesystem::path(folder));
    // The stream is a temporary, closed at the end of the statement, so the script is on disk
    // before the next activation.
    std::ofstream(std::filesystem::path(folder) / "onActivate.script") << "!!script\n!!/script\n";
    second->MDIActivate();
    // Drops what the switch to the second frame posted, so that the count below covers a single
    // switch.
    TakePostedScripts();
    first->MDIActivate();
    const std::vector<std::string> posted = TakePostedScripts();
    ASSERT_EQ(posted.size(), 2u) << "one for the frame left, one for the frame taken";
    for (const std::string& path : posted)
        EXPECT_NE(path.find("/EventHandlers/Forms/onActivate.script"), std::string::npos) << path;

    // While the program closes nothing is posted.
    g_bShuttingDown = 1;
    second->MDIActivate();
    const size_t whileClosing = TakePostedScripts().size();
    // Reset before the check, so that teardown runs with the flag cleared.
    g_bShuttingDown = 0;
    EXPECT_EQ(whileClosing, 0u);
}
