// The framework's HTML edit view on the test X server (VESK_TEST_DISPLAY),
// with the real browser engine: the control fills the view and follows its
// size, the view hears the control's events, and the page is edited through
// the view's operations.
#include "tests/platform/html/EditedPageFixture.h"

#include "platform/html/EditCommandTarget.h"
#include "platform/mfc/CHtmlEditView.h"

#include <string>

namespace {

namespace dt = vesk::display::test;
using vesk::html::EditCommandTarget;

class PageView : public CHtmlEditView {
public:
    int completed = 0;
    void DocumentComplete(const std::u16string&) override { ++completed; }
};

using CHtmlEditViewUnderX = vesk::html::test::EditedPageFixture;

SIZE ClientSize(HWND hwnd)
{
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

TEST_F(CHtmlEditViewUnderX, TheControlFillsTheViewAndThePageIsEditedThroughIt)
{
    auto* view = new PageView; // the view deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, u"view", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), CWnd::FromHandle(host_), 1));
    vesk::html::WebBrowserControl* control = view->GetControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(GetDlgCtrlID(control->GetHwnd()), static_cast<int>(CHtmlEditView::kControlId));
    EXPECT_EQ(ClientSize(control->GetHwnd()).cx, 300);
    view->MoveWindow(0, 0, 200, 120);
    EXPECT_EQ(ClientSize(control->GetHwnd()).cx, 200);
    EXPECT_EQ(ClientSize(control->GetHwnd()).cy, 120);

    // Nothing to edit before a page is there.
    EXPECT_EQ(view->QueryStatus(EditCommandTarget::Copy) & EditCommandTarget::Enabled, 0u);
    const std::u16string page = u"<html><body><p id=\"p\">one</p><script>document.title='ran'</script></body></html>";
    view->SetDocumentHTML(page, vesk::Utf8ToUtf16((dir_ / "page.html").string()));
    ASSERT_TRUE(dt::PumpUntil([&] { return view->completed > 0; }, 15000));
    ASSERT_TRUE(view->SetDesignMode(true));
    EXPECT_EQ(view->QueryStatus(EditCommandTarget::SelectAll), EditCommandTarget::Supported | EditCommandTarget::Enabled);
    EXPECT_EQ(view->ExecCommand(EditCommandTarget::SelectAll), S_OK);
    EXPECT_EQ(view->QueryStatus(EditCommandTarget::Copy), EditCommandTarget::Supported | EditCommandTarget::Enabled);
    EXPECT_EQ(view->ExecCommand(12345), EditCommandTarget::kNotSupported);
    std::u16string html;
    ASSERT_TRUE(view->GetDocumentHTML(&html));
    EXPECT_NE(html.find(u"<p id=\"p\">one</p>"), std::u16string::npos) << vesk::Utf16ToUtf8(html);
    // Edited, not run: the script is there and did nothing.
    EXPECT_NE(html.find(u"document.title='ran'"), std::u16string::npos);
    EXPECT_NE(control->Title(), u"ran");

    const HWND controlWindow = control->GetHwnd();
    view->DestroyWindow();
    EXPECT_FALSE(IsWindow(controlWindow));
}

} // namespace
