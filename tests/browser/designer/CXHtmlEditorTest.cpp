// The designer's control site: local files are the designer's own pages
// and get the site's table; a policy buffer too small gets the browser's
// own rule, as every address the rule does not cover does.
#include "browser/designer/CXHtmlEditor.h"

#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/browser/SiteSecurityAsk.h"

#include <gtest/gtest.h>

namespace {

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
