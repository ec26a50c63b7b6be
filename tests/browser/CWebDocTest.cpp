#include "browser/CWebDoc.h"

#include "platform/mfc/CMultiDocTemplate.h"

#include "tests/platform/base/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

class WebDocTest : public TempTree {};

TEST_F(WebDocTest, SaveAllWritesOnlyModifiedPagesThatStillHaveTheirFile)
{
    CMultiDocTemplate pages(0, RUNTIME_CLASS(CWebDoc), nullptr, nullptr);
    pages.m_bAutoDelete = FALSE;
    struct Case {
        const char* what;
        bool exists;
        bool modified;
        BOOL automatic;
        bool written;
    };
    const Case cases[] = {
        {"modified page", true, true, FALSE, true},
        {"modified page, automatic save", true, true, TRUE, true},
        {"unchanged page", true, false, FALSE, false},
        // An automatic save must not bring back a file deleted outside.
        {"page whose file is gone, automatic save", false, true, TRUE, false},
        {"page whose file is gone, saved by the user", false, true, FALSE, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(N("page.html"));
        if (c.exists) MakeFile("page.html", "old");
        auto* doc = static_cast<CWebDoc*>(pages.CreateNewDocument());
        ASSERT_NE(doc, nullptr);
        doc->SetPathName(P("page.html").c_str(), FALSE);
        doc->SetModifiedFlag(c.modified);
        EXPECT_TRUE(doc->SaveDocument(c.automatic, FALSE)) << c.what;
        const bool written = Exists("page.html") && Read("page.html") != "old";
        EXPECT_EQ(written, c.written) << c.what;
        delete doc;
    }

    // Without a template there is nowhere to save through: nothing happens.
    CWebDoc loose;
    loose.SetModifiedFlag(TRUE);
    EXPECT_TRUE(loose.SaveDocument(FALSE, FALSE));
    EXPECT_TRUE(loose.RunCloseScript());
}

} // namespace
