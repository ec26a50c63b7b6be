#include "browser/webedit/CWebDoc.h"
#include "browser/webedit/CWebEdit.h"

#include "app/shell/AppFolders.h"
#include "app/shell/GlobalObjects.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "scripting/HostScriptData.h"
#include "editor/view/EditorMessages.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "platform/base/utf.h"

#include "tests/app/MdiTestApp.h"
#include "tests/browser/SiteSecurityAsk.h"
#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Page documents opened into web-edit views of a main MDI frame.
class WebEditViewTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        env = std::make_unique<MdiTestApp>(P("test.ini"));
        pages = new CMultiDocTemplate(0, RUNTIME_CLASS(CWebDoc), RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CWebEdit));
        env->app->AddDocTemplate(pages);
    }
    void TearDown() override
    {
        g_restoreMaximized = 0;
        env.reset();
        TempTree::TearDown();
    }
    // A view whose frame is restored (not maximised) at the rectangle.
    CWebEdit* OpenRestoredAt(int x, int y, int width, int height)
    {
        CWebEdit* view = Open();
        if (!view) return nullptr;
        CFrameWnd* frame = view->GetParentFrame();
        frame->ShowWindow(SW_RESTORE);
        frame->MoveWindow(x, y, width, height);
        return view;
    }
    CWebEdit* Open()
    {
        CDocument* doc = pages->OpenDocumentFile(nullptr);
        POSITION pos = doc ? doc->GetFirstViewPosition() : nullptr;
        return dynamic_cast<CWebEdit*>(pos ? doc->GetNextView(pos) : nullptr);
    }
    // The record the view stores, as its little-endian 32-bit values.
    static std::vector<int32_t> Stored(CWebEdit* view)
    {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            view->SendMessage(UM_EDITOR_STORE_VIEW_STATE, 0, reinterpret_cast<LPARAM>(&ar));
        }
        std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
        file.SeekToBegin();
        file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        std::vector<int32_t> values;
        for (size_t at = 0; at + 4 <= bytes.size(); at += 4)
            values.push_back(int32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24));
        if (bytes.size() % 4) values.push_back(-1); // a torn record shows as a stray value
        return values;
    }
    // Restores from an archive holding `values` (cut to `bytes` bytes).
    static void Restore(CWebEdit* view, const std::vector<int32_t>& values, size_t bytes)
    {
        std::vector<uint8_t> raw;
        for (int32_t v : values)
            for (int i = 0; i < 4; ++i) raw.push_back(uint8_t(uint32_t(v) >> (8 * i)));
        raw.resize(bytes);
        CMemFile file;
        file.Write(raw.data(), static_cast<UINT>(raw.size()));
        file.SeekToBegin();
        CArchive ar(&file, CArchive::load);
        view->SendMessage(UM_EDITOR_RESTORE_VIEW_STATE, 0, reinterpret_cast<LPARAM>(&ar));
    }
    static WINDOWPLACEMENT PlacementOf(CWebEdit* view)
    {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof wp;
        view->GetParentFrame()->GetWindowPlacement(&wp);
        return wp;
    }

    std::unique_ptr<MdiTestApp> env;
    CMultiDocTemplate* pages = nullptr;
};

// The view's state is its frame's placement in the 64-byte record: flags,
// show command, the minimised and maximised positions, the normal rectangle,
// then six zeros. A maximised child is stored maximised.
TEST_F(WebEditViewTest, TheViewStateRecordHoldsTheFramesPlacement)
{
    CWebEdit* view = OpenRestoredAt(12, 14, 300, 200);
    ASSERT_NE(view, nullptr);
    CFrameWnd* frame = view->GetParentFrame();
    std::vector<int32_t> record = Stored(view);
    ASSERT_EQ(record.size(), 16u);
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[1], SW_SHOWNORMAL);
    EXPECT_EQ((std::vector<int32_t>(record.begin() + 6, record.begin() + 10)), (std::vector<int32_t>{12, 14, 312, 214}));
    EXPECT_EQ(std::vector<int32_t>(record.begin() + 10, record.end()), std::vector<int32_t>(6, 0));

    frame->ShowWindow(SW_MAXIMIZE);
    const std::vector<int32_t> maximised = Stored(view);
    ASSERT_EQ(maximised.size(), 16u);
    EXPECT_EQ(maximised[0], WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(maximised[1], SW_SHOWMAXIMIZED);
    EXPECT_EQ(maximised[6], 12) << "the normal place is kept";
}

// Restoring puts the frame where the record says; while the main window
// restores its windows with a maximised child, the frame comes back
// maximised. A record that ends early, or holds no placement, moves nothing.
TEST_F(WebEditViewTest, RestoringAViewStatePlacesTheFrame)
{
    CWebEdit* view = OpenRestoredAt(40, 50, 100, 100);
    ASSERT_NE(view, nullptr);
    CFrameWnd* frame = view->GetParentFrame();
    std::vector<int32_t> record(16, 0);
    record[1] = SW_SHOWNORMAL;
    record[6] = 30, record[7] = 20, record[8] = 230, record[9] = 170;
    // Trailing values are read and ignored.
    record[12] = 99;

    struct Case {
        const char* what;
        std::vector<int32_t> values;
        size_t bytes;
        int left;
    };
    const Case cases[] = {
        {"a record that ends early", record, 40, 40},
        {"an empty archive", record, 0, 40},
        {"a record without placement", std::vector<int32_t>(16, 0), 64, 40},
        {"a whole record", record, 64, 30},
    };
    for (const Case& c : cases) {
        Restore(view, c.values, c.bytes);
        EXPECT_EQ(PlacementOf(view).rcNormalPosition.left, c.left) << c.what;
    }
    EXPECT_EQ(PlacementOf(view).rcNormalPosition.bottom, 170);
    EXPECT_FALSE(frame->IsZoomed());

    g_restoreMaximized = 1;
    Restore(view, record, 64);
    EXPECT_TRUE(frame->IsZoomed());
    EXPECT_TRUE(env->messages.empty());
}

// A ".url" file opens the address it holds; one without an address (or
// gone) opens nothing and leaves the view as it was.
TEST_F(WebEditViewTest, AShortcutFileOpensTheAddressItHoldsOrNothing)
{
    CWebEdit* view = Open();
    ASSERT_NE(view, nullptr);
    MakeFile("site.url", "[InternetShortcut]\nURL=http://localhost/page.html#part\n");
    MakeFile("empty.url", "[InternetShortcut]\nIconIndex=0\n");
    struct Case {
        const char* what;
        std::string file;
        int navigations;
        const char16_t* current;
    };
    const Case cases[] = {
        {"a shortcut without an address", "empty.url", 0, u""},
        {"a shortcut that is gone", "gone.url", 0, u""},
        {"a shortcut with an address", "site.url", 1, u"http://localhost/page.html#part"},
    };
    for (const Case& c : cases) {
        const int before = view->GetNavigationCount();
        view->OpenUrl(nullptr, vesk::Utf8ToUtf16(N(c.file)).c_str(), FALSE);
        EXPECT_EQ(view->GetNavigationCount() - before, c.navigations) << c.what;
        EXPECT_EQ(std::u16string(view->GetCurrentUrl().GetString()), c.current) << c.what;
    }
    EXPECT_TRUE(env->messages.empty());
}

// The page editor's control site answers the browser for the pages that
// reach the program: local files, the editor page's own site, the program's
// web site (the host of master.ini's "OnlineUrl") and the addresses the
// user's grant script allows get scripting and objects; any other address,
// and a policy buffer too small, get no answer of the site's.
TEST_F(WebEditViewTest, ItsSiteAnswersForTheProgramsPagesAndTheGrantedOnes)
{
    const CString savedOnline = g_onlineUrl;
    const CString savedTools = g_toolsPath;
    g_onlineUrl = u"https://Home.Example.com/start";
    g_toolsPath = P("Tools").c_str();
    MakeFile("Tools/EventHandlers/Application/onGrantUrlSecurityRequest.script",
             "!!script\nfunction OnEvent(url) { return url.indexOf('/granted/') > 0; }\n!!/script\n");
    CWebEdit* view = Open();
    ASSERT_NE(view, nullptr);
    view->NavigateTo(u"https://pages.example.org/editor/Notes.html");
    IInternetSecurityManager* site = view->GetSiteSecurity();
    ASSERT_NE(site, nullptr);
    constexpr DWORD kNone = SiteAnswer::kUnwritten;
    ExpectSiteAnswers(site, {
        {u"file:///work/notes/page.html", 0x1400, 4, S_OK, URLPOLICY_ALLOW},
        {u"file:///work/notes/page.html", 0x1605, 4, S_OK, URLPOLICY_JAVA_LOW},
        {u"file:///work/notes/page.html", 0x1A00, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"file:///work/notes/page.html", 0x1200, 3, S_FALSE, kNone},
        {u"https://pages.example.org/editor/other.html", 0x1200, 4, S_OK, URLPOLICY_ALLOW},
        {u"https://home.example.com/news/", 0x1400, 4, S_OK, URLPOLICY_ALLOW},
        {u"https://home.example.com/news/", 0x1C10, 4, S_OK, URLPOLICY_JAVA_LOW},
        // The domain named anywhere else in an address is no visit to it.
        {u"https://home.example.com.evil.net/", 0x1400, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"https://evil.net/home.example.com/", 0x1400, 4, INET_E_DEFAULT_ACTION, kNone},
        {u"https://far.example.net/granted/x.html", 0x1400, 4, S_OK, URLPOLICY_ALLOW},
        {u"https://far.example.net/granted/x.html", 0x1400, 3, S_FALSE, kNone},
        {u"https://far.example.net/refused/x.html", 0x1400, 4, INET_E_DEFAULT_ACTION, kNone},
    });
    // Without an online address no web site is the program's own.
    g_onlineUrl = u"";
    EXPECT_EQ(AskSite(site, u"https://home.example.com/news/", 0x1400).result, INET_E_DEFAULT_ACTION);
    ReleaseThreadScripts();
    g_toolsPath = savedTools;
    g_onlineUrl = savedOnline;
}

} // namespace
