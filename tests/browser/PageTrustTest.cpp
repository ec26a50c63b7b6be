// Which pages reach the program: local files and streamed text, the site the
// program opened, and the program's own web site; a page at any other site
// (without a grant script, none here) does not.
#include "browser/PageTrust.h"

#include "app/shell/GlobalObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PageTrust, OnlyTheProgramsOwnPagesAndSitesReachIt)
{
    const CString savedOnline = g_onlineUrl;
    g_onlineUrl = u"https://Home.Example.com/start";
    struct Case {
        const char16_t* url;
        const char16_t* opened;
        bool reaches;
    };
    const Case cases[] = {
        {u"file:///home/u/page.html", u"", true},
        {u"about:blank", u"https://docs.example.org/", true},
        {u"https://docs.example.org/b.html#x", u"https://Docs.Example.org/a.html", true},
        {u"https://docs.example.org:8443/", u"https://docs.example.org/a.html", false},
        {u"http://docs.example.org/", u"https://docs.example.org/a.html", false},
        {u"https://docs.example.org.evil.net/", u"https://docs.example.org/a.html", false},
        {u"https://home.example.com/news/", u"/home/u/editor.html", true},
        {u"https://home.example.com.evil.net/", u"/home/u/editor.html", false},
        {u"https://evil.net/home.example.com/", u"/home/u/editor.html", false},
        {u"https://evil.net/", u"", false},
        {u"", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PageMayReachProgram(c.url, c.opened), c.reaches)
            << std::string(c.url, c.url + std::char_traits<char16_t>::length(c.url));
    // Without an online address no web site is the program's own.
    g_onlineUrl = u"";
    EXPECT_FALSE(PageMayReachProgram(u"https://home.example.com/news/", u""));
    g_onlineUrl = savedOnline;
}

TEST(PageTrust, OriginsAreSchemeHostAndPortInLowerCase)
{
    EXPECT_EQ(PageOriginOf(u"HTTPS://Docs.Example.org:81/a/b"), CString(u"https://docs.example.org:81"));
    EXPECT_EQ(PageOriginOf(u"https://docs.example.org"), CString(u"https://docs.example.org"));
    EXPECT_EQ(PageOriginOf(u"About:blank"), CString(u"about:"));
    EXPECT_EQ(PageOriginOf(u"/home/u/page.html"), CString());
    EXPECT_EQ(PageOriginOf(u"C:/page.html"), CString());
}

} // namespace
