// The designer's control site: local files are the designer's own pages
// and get the site's table; a policy buffer too small gets the browser's
// own rule, as every address the rule does not cover does. A designer
// closed inside one of its own handlers lives until the handler returns.
#include "browser/designer/CXHtmlEditor.h"

#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxmsg.h"
#include "tests/browser/SiteSecurityAsk.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A designer whose handlers close its frame, as a page call that pumps the
// frame's WM_CLOSE does, and then go on using the view.
class ClosingDesigner : public CXHtmlEditor {
public:
    static constexpr UINT kCloseMessage = WM_APP + 0x71;
    static constexpr UINT kCloseCommand = 0x7E71;
    static inline int s_deleted = 0;
    // What the handler read from the view after the close.
    static inline int s_afterClose = -1;

    afx_msg LRESULT OnCloseMessage(WPARAM, LPARAM)
    {
        CloseFrameAndLookAgain();
        return 1;
    }
    afx_msg void OnCloseCommand() { CloseFrameAndLookAgain(); }

protected:
    ~ClosingDesigner() override { ++s_deleted; }

private:
    void CloseFrameAndLookAgain()
    {
        GetParent()->DestroyWindow();
        s_afterClose = GetTabTitle().GetLength() + GetGridSize();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ClosingDesigner, CXHtmlEditor)
ON_MESSAGE(ClosingDesigner::kCloseMessage, OnCloseMessage)
ON_COMMAND(ClosingDesigner::kCloseCommand, OnCloseCommand)
END_MESSAGE_MAP()

// Through the window's handlers and through its command routing.
TEST(CXHtmlEditorLife, ADesignerClosedInsideItsHandlerIsDeletedWhenTheHandlerReturns)
{
    const std::function<void(ClosingDesigner*)> roads[] = {
        [](ClosingDesigner* view) { EXPECT_EQ(view->SendMessage(ClosingDesigner::kCloseMessage), 1); },
        [](ClosingDesigner* view) {
            EXPECT_TRUE(view->OnCmdMsg(ClosingDesigner::kCloseCommand, CN_COMMAND, nullptr, nullptr));
        },
    };
    for (const auto& road : roads) {
        ClosingDesigner::s_deleted = 0;
        ClosingDesigner::s_afterClose = -1;
        auto* frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        auto* view = new ClosingDesigner;
        view->SetTabInfo(u"Design", nullptr, TRUE, nullptr, nullptr);
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 300, 200), frame, 1, nullptr));
        road(view);
        EXPECT_EQ(ClosingDesigner::s_afterClose, 6 + CXHtmlEditor::kDefaultGridSize);
        EXPECT_EQ(ClosingDesigner::s_deleted, 1) << "deleted once, when the handler returned";
        vesk::display::test::PumpUntilIdle();
        EXPECT_EQ(ClosingDesigner::s_deleted, 1);
    }
}

TEST(CXHtmlEditorSite, AnswersForItsOwnPagesAndLeavesShortBuffersToTheBrowser)
{
    CoInitialize(nullptr);
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    auto* editor = static_cast<CXHtmlEditor*>(RUNTIME_CLASS(CXHtmlEditor)->CreateObject());
    ASSERT_TRUE(editor->Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 300, 200), frame, 1, nullptr));
    IInternetSecurityManager* site = editor->GetSiteSecurity();
    ASSERT_NE(site, nullptr);
    constexpr DWORD kNone = SiteAnswer::kUnwritten;
    ExpectSiteAnswers(site, {
        {u"file:///work/page.html", 0x1406, 4, S_OK, URLPOLICY_ALLOW},
        {u"file:///work/page.html", 0x1C00, 4, S_OK, URLPOLICY_JAVA_LOW},
        {u"file:///work/page.html", 0x1406, 3, INET_E_DEFAULT_ACTION, kNone},
        {u"file:///work/page.html", 0x1A00, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"https://example.org/page.html", 0x1406, 4, INET_E_DEFAULT_ACTION, kNone},
    });
    frame->DestroyWindow();
    vesk::display::test::PumpUntilIdle();
    CoUninitialize();
}

} // namespace
