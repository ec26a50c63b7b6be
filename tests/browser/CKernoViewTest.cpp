#include "browser/CKernoView.h"

#include "framework/FrameworkMessageIds.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "tests/browser/SiteSecurityAsk.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class KernoViewPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
        view = static_cast<CKernoView*>(RUNTIME_CLASS(CKernoView)->CreateObject());
        ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, 1, nullptr));
    }
    void TearDown() override
    {
        frame->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        CoUninitialize();
    }
    void Update(const char16_t* url)
    {
        view->SendMessage(UM_EDITOR_UPDATE_PREVIEW, 0, reinterpret_cast<LPARAM>(url));
    }
    CFrameWnd* frame = nullptr;
    CKernoView* view = nullptr;
};

// A "code://" address carries the folder its names resolve against before
// the '?' and the page's text after it; without '?' it shows nothing.
TEST_F(KernoViewPreview, ACodeAddressShowsItsTextUnderItsFolder)
{
    struct Case {
        const char16_t* url;
        const char16_t* text;
        const char16_t* base;
    };
    const Case cases[] = {
        {u"code:///home/u/site/?<p>a?b</p>", u"<p>a?b</p>", u"/home/u/site/"},
        {u"code://?<b>x</b>", u"<b>x</b>", u""},
        {u"code:///no/mark", u"<b>x</b>", u""}, // the last page stays
        {u"", u"<b>x</b>", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url)));
        Update(c.url);
        EXPECT_EQ(view->GetShownText(), c.text);
        EXPECT_EQ(view->GetShownBase(), c.base);
    }
    // Any other address is navigated to.
    Update(u"/home/u/page.html");
    EXPECT_EQ(view->GetShownText(), u"<b>x</b>");
}

// Without a document to preview the update shows nothing, and an address
// given as the tab's start is kept only for a document.
TEST_F(KernoViewPreview, WithoutADocumentNothingIsPreviewed)
{
    view->SetPageSource(u"Preview", u"", FALSE, nullptr, u"http://example.invalid/");
    EXPECT_EQ(view->GetTabTitle(), u"Preview");
    EXPECT_EQ(view->GetInitialUrl(), u"");
    view->SendMessage(UM_EDITOR_UPDATE_PREVIEW, 0, 0);
    EXPECT_EQ(view->GetShownText(), u"");
    view->ShowDocumentText();
    EXPECT_EQ(view->GetShownBase(), u"");
}

} // namespace

namespace {

// Pages of local files, streamed text and the site the program opened reach
// the program; a page a link led to at another site does not.
TEST_F(KernoViewPreview, OnlyThePagesTheProgramOpenedReachIt)
{
    view->Navigate(u"https://Docs.Example.org/guide/index.html");
    struct Case {
        const char16_t* url;
        bool reaches;
    };
    const Case cases[] = {
        {u"file:///home/u/help/page.html", true},
        {u"FILE:///home/u/other.html", true},
        {u"about:blank", true},
        {u"https://docs.example.org/guide/second.html#top", true},
        {u"https://docs.example.org:8443/guide/", false},
        {u"http://docs.example.org/guide/", false},
        {u"https://evil.example.net/docs.example.org/", false},
        {u"https://docs.example.org.evil.net/", false},
        {u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(view->PageMayReachProgram(c.url), c.reaches)
            << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url));
    // A program that opened a local file trusts no web site.
    view->Navigate(u"/home/u/help/page.html");
    EXPECT_FALSE(view->PageMayReachProgram(u"https://docs.example.org/guide/"));
}

// The browser asks the view's control site what a page may do: the pages
// that reach the program get the site's table (a short policy buffer S_FALSE),
// others the browser's own rule.
TEST_F(KernoViewPreview, ItsSiteAnswersForThePagesThatReachTheProgram)
{
    view->Navigate(u"https://Docs.Example.org/guide/index.html");
    IInternetSecurityManager* site = view->GetSiteSecurity();
    ASSERT_NE(site, nullptr);
    constexpr DWORD kNone = SiteAnswer::kUnwritten;
    ExpectSiteAnswers(site, {
        {u"file:///home/u/help/page.html", 0x1605, 4, S_OK, URLPOLICY_JAVA_LOW},
        {u"file:///home/u/help/page.html", 0x1200, 4, S_OK, URLPOLICY_ALLOW},
        {u"file:///home/u/help/page.html", 0x1A00, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"file:///home/u/help/page.html", 0x1400, 3, S_FALSE, kNone},
        {u"https://docs.example.org/guide/second.html", 0x1400, 4, S_OK, URLPOLICY_ALLOW},
        {u"http://docs.example.org/guide/", 0x1400, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"https://evil.example.net/", 0x1200, 4, INET_E_DEFAULT_ACTION, kNone},
    });
}

} // namespace

namespace {

// A shortcut file opens the address it holds, anchor included, whatever the
// case of its extension; one without an address changes nothing.
TEST_F(KernoViewPreview, AShortcutFileOpensTheAddressItHolds)
{
    const auto folder = std::filesystem::temp_directory_path() / ("kerno-url-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto write = [&](const char* name, const char* text) {
        std::ofstream(folder / name) << text;
        return CString(vesk::Utf8ToUtf16((folder / name).string()).c_str());
    };
    const CString shortcut = write("guide.url", "[InternetShortcut]\r\nURL=file:///home/u/help/guide.html#part2\r\n");
    const CString upper = write("other.URL", "[InternetShortcut]\nURL=https://example.org/a.html\n");
    const CString empty = write("empty.url", "[InternetShortcut]\nIconIndex=0\n");

    view->OpenUrl(shortcut);
    EXPECT_EQ(view->GetAddress(), u"file:///home/u/help/guide.html#part2");
    EXPECT_EQ(view->GetRequestedUrl(), u"file:///home/u/help/guide.html#part2");
    view->OpenUrl(upper);
    EXPECT_EQ(view->GetAddress(), u"https://example.org/a.html");
    const int navigations = view->GetNavigationCount();
    view->OpenUrl(empty);
    view->OpenUrl(CString(vesk::Utf8ToUtf16((folder / "missing.url").string()).c_str()));
    EXPECT_EQ(view->GetNavigationCount(), navigations);
    EXPECT_EQ(view->GetAddress(), u"https://example.org/a.html");
    std::filesystem::remove_all(folder);
}

} // namespace
