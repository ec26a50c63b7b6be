// What Run Browser starts: the browser's file name as the first word of the
// command line, whatever separators its path uses, and the page as one
// argument however it is spelt; and when the command is offered at all.
#include "editor/document/HtmlBrowserCommand.h"

#include "platform/base/process.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

// Each line is checked twice: against the exact expected text, and by splitting it again to see
// that quoting loses nothing of the page.
TEST(HtmlBrowserCommand, TheCommandLineIsTheProgramsNameAndThePageAsOneWord)
{
    struct Case {
        std::u16string browser;
        std::u16string page;
        std::u16string line;
    };
    // The program name is what follows the last slash or backslash. A page with white space or a
    // quote is wrapped in quotes. Inside them a quote gets a backslash, and backslashes before a
    // quote are doubled, so back\"q becomes back\\\"q. The page ending in one backslash ends in
    // two, or the closing quote would be read as part of the name.
    const Case cases[] = {
        {u"/usr/bin/firefox", u"/home/u/site/index.html", u"firefox /home/u/site/index.html"},
        {u"C:\\Program Files\\Web\\browse.exe", u"/p.html", u"browse.exe /p.html"},
        {u"/opt/mixed\\dir/open", u"/p.html", u"open /p.html"},
        {u"firefox", u"/p.html", u"firefox /p.html"},
        {u"/usr/bin/x", u"/home/u/my site/index.html", u"x \"/home/u/my site/index.html\""},
        {u"/usr/bin/x", u"/home/u/tab\there.html", u"x \"/home/u/tab\there.html\""},
        {u"/usr/bin/x", u"/home/u/say \"hi\".html", u"x \"/home/u/say \\\"hi\\\".html\""},
        {u"/usr/bin/x", u"/home/u/back\\\"q.html", u"x \"/home/u/back\\\\\\\"q.html\""},
        {u"/usr/bin/x", u"/home/u/line\nbreak.html", u"x \"/home/u/line\nbreak.html\""},
        {u"/usr/bin/x", u"/home/u/ends in\\", u"x \"/home/u/ends in\\\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf16ToUtf8(c.page));
        const std::u16string line = BrowserCommandLine(c.browser, c.page);
        EXPECT_EQ(Utf16ToUtf8(line), Utf16ToUtf8(c.line));
        // The started program reads its name and then the page, whole.
        const std::vector<std::u16string> words = vesk::SplitCommandLine(line);
        // Must stop the test here, since both words are indexed next.
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(Utf16ToUtf8(words[0]), Utf16ToUtf8(BrowserProgramName(c.browser)));
        EXPECT_EQ(Utf16ToUtf8(words[1]), Utf16ToUtf8(c.page));
    }
}

TEST(HtmlBrowserCommand, ItIsOfferedForASavedPageAndABrowserThatExists)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("vesk_runbrowser_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The temporary stream closes at the end of the statement, so the file exists before any
    // check. It gets no execute permission, and the command is still offered for it.
    std::ofstream(dir / "browser") << "#!/bin/sh\n";
    const CString browser(Utf8ToUtf16((dir / "browser").string()).c_str());
    const CString folder(Utf8ToUtf16(dir.string()).c_str());
    const CString missing(Utf8ToUtf16((dir / "missing").string()).c_str());
    struct Case {
        const char* what;
        CString browser;
        CString page;
        bool offered;
    };
    // The browser path has to name something that exists, be it a file or a folder. The page only
    // needs a path: /p.html is not created here.
    const Case cases[] = {
        {"a browser file and a saved page", browser, u"/p.html", true},
        {"a folder as the browser", folder, u"/p.html", true},
        {"no browser stored", u"", u"/p.html", false},
        {"a browser path naming nothing", missing, u"/p.html", false},
        {"an untitled page", browser, u"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CanRunBrowser(c.browser, c.page), c.offered) << c.what;
    fs::remove_all(dir);
}

} // namespace
