// Which site and remote folder a saved file's named path goes to.
#include "projects/ftp/UploadSavedFileToSite.h"

#include <gtest/gtest.h>

// Checks by table that a path is split only if it starts with '@', a site name and a slash. The
// site keeps its '@' and the folder has a slash at both ends, so "@web/x.html" gives "@web" and
// "/".
TEST(UploadSavedFileToSite, SplitsANamedPathIntoSiteAndFolder)
{
    struct Case {
        const char16_t* path;
        bool split;
        const char16_t* site;
        const char16_t* folder;
    } cases[] = {
        {u"@web/a/b/x.html", true, u"@web", u"/a/b/"},
        {u"@web/x.html", true, u"@web", u"/"},
        {u"@web/docs/index.html", true, u"@web", u"/docs/"},
        {u"/home/bob/x.html", false, u"", u""},
        {u"@web", false, u"", u""},
        {u"@/x.html", false, u"", u""},
        {u"", false, u"", u""},
    };
    for (const Case& c : cases) {
        CString site, folder;
        EXPECT_EQ(SplitSitePath(c.path, site, folder), c.split) << vesk::Utf16ToUtf8(c.path);
        // Site and folder are compared only after a split; for a refused path their content is
        // left open.
        if (c.split) {
            EXPECT_EQ(site, CString(c.site));
            EXPECT_EQ(folder, CString(c.folder));
        }
    }
}
