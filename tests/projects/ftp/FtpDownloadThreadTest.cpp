// Where a download of the FTP tab lands: the remote folder below the local
// directory, and never a place a server's name leads to elsewhere.
#include "projects/ftp/FtpDownloadThread.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

} // namespace

TEST(FtpDownloadPaths, TheRemoteFolderLandsBelowTheLocalDirectory)
{
    const struct {
        const char16_t *local, *remote, *folder;
    } cases[] = {
        {u"/home/u/web", u"/a/b", u"/home/u/web/a/b/"},
        {u"/home/u/web/", u"/a/b/", u"/home/u/web/a/b/"},
        {u"/home/u/web", u"/", u"/home/u/web/"},
        {u"/home/u/web", u"", u"/home/u/web/"},
        {u"/home/u/web", u"docs", u"/home/u/web/docs/"},
        {u"/home/u/web", u"//a///b", u"/home/u/web/a/b/"},
        {u"/home/u/web", u"/with blank/caf\u00e9", u"/home/u/web/with blank/caf\u00e9/"},
        {u"/home/u/web", u"/a..b/.x", u"/home/u/web/a..b/.x/"},
        // Pieces that lead elsewhere, or name other folders on another system.
        {u"/home/u/web", u"/a/../../etc", u""},
        {u"/home/u/web", u"/..", u""},
        {u"/home/u/web", u"/./a", u""},
        {u"/home/u/web", u"/a\\..\\..\\b", u""},
        {u"", u"/a", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(LocalFolderForRemote(c.local, c.remote)), U8(c.folder)) << U8(c.local) << " + " << U8(c.remote);
}

TEST(FtpDownloadPaths, OnlyAPlainNameIsALocalFileName)
{
    for (const char16_t* name : {u"c.txt", u"with blank.html", u"caf\u00e9.html", u".hidden", u"..x", u"a..b"})
        EXPECT_TRUE(IsSafeLocalName(name)) << U8(name);
    for (const char16_t* name : {u"", u".", u"..", u"a/b", u"/abs", u"..\\..\\escape.txt", u"x\\y"})
        EXPECT_FALSE(IsSafeLocalName(name)) << U8(name);
}
