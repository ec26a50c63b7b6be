// The wait the program's exit gives running uploads of saved files, against
// a real ProFTPD on loopback that sends slowly: an upload that ends within
// the wait lands whole; one still running after it is ended, named in the
// log, and the site keeps its old file.
#include "projects/ftp/FtpUploadThread.h"

#include "projects/ftp/SiteTable.h"

#include "app/shared/OutputLines.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "tests/program/FtpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) { return mailservers::ReadFileText(p); }
CString C(const fs::path& p) { return CString(vesk::Utf8ToUtf16(p.string()).c_str()); }

class FtpUploadThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vesk-upload.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        server_ = std::make_unique<FtpServer>(folder_ / "server");
        // 20 KB a second.
        ASSERT_TRUE(server_->Start("TransferRate STOR 20\n")) << server_->Logs();
        SiteSessionData site;
        site.m_strName = u"web";
        site.m_strAddress = u"127.0.0.1";
        site.m_strUserName = u"bob";
        site.m_strPassword = u"pw";
        site.m_nPort = static_cast<unsigned short>(server_->Port());
        site.m_bPassive = TRUE;
        g_sites.Replace({site});
        savedLogPath_ = g_logPath;
        g_logPath = C(folder_ / "log.txt");
        fs::create_directories(server_->Site() / "docs");
    }
    void TearDown() override
    {
        g_logPath = savedLogPath_;
        g_sites.Clear();
        server_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // The local file and the site's old copy of it.
    fs::path Prepare(const std::string& name, size_t bytes)
    {
        mailservers::WriteFileText(server_->Site() / "docs" / name, "old\n");
        const fs::path local = folder_ / name;
        mailservers::WriteFileText(local, std::string(bytes, 'n'));
        return local;
    }
    fs::path Remote(const std::string& name) const { return server_->Site() / "docs" / name; }

    fs::path folder_;
    std::unique_ptr<FtpServer> server_;
    CString savedLogPath_;
};

TEST_F(FtpUploadThreadTest, AnUploadThatEndsWithinTheWaitLandsWhole)
{
    const fs::path local = Prepare("small.html", 10 * 1024);
    StartFtpUpload({u"@web", u"/docs/", C(local)});
    EXPECT_TRUE(WaitForFtpUploads(30000));
    EXPECT_TRUE(Read(Remote("small.html")) == Read(local));
    EXPECT_FALSE(fs::exists(server_->Site() / "docs" / ".small.html.part"));
    EXPECT_EQ(Read(folder_ / "log.txt"), "");
}

TEST_F(FtpUploadThreadTest, AnUploadStillRunningAfterTheWaitIsEndedAndNamedInTheLog)
{
    const fs::path local = Prepare("big.html", 2 << 20);
    StartFtpUpload({u"@web", u"/docs/", C(local)});
    const fs::path temp = server_->Site() / "docs" / ".big.html.part";
    const auto growing = [&] {
        std::error_code e;
        return fs::file_size(temp, e) > 0 && !e;
    };
    ASSERT_TRUE(mailservers::WaitUntil(growing, std::chrono::seconds(30))) << server_->Logs();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitForFtpUploads(300));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // The wait, and the ended upload's moment to wind down.
    EXPECT_LT(ms, 5000);
    EXPECT_EQ(Read(folder_ / "log.txt"),
              "Exit: abandoned the FTP upload of " + local.string() + " to @web/docs/\n");
    EXPECT_EQ(Read(Remote("big.html")), "old\n");
    // Its partial temporary file went over a fresh connection.
    EXPECT_FALSE(fs::exists(temp));
    // Nothing is left to wait for: an abandoned upload is not waited on again.
    EXPECT_TRUE(WaitForFtpUploads(0));
}

// A file deleted between its save and its upload: the upload fails with
// a line saying so, and the site keeps its file with no temporary one.
TEST_F(FtpUploadThreadTest, ALocalFileGoneSinceTheSaveFailsTheUploadAndLeavesTheSiteAsItWas)
{
    const fs::path local = Prepare("gone.html", 10);
    fs::remove(local);
    std::vector<std::string> lines;
    SetOutputSink([&](const OutputRequest& request, WPARAM) { lines.push_back(vesk::Utf16ToUtf8(request.text.View())); });
    FtpUploadThread({u"@web", u"/docs/", C(local)});
    SetOutputSink(nullptr);
    const std::string failed = "Uploading " + local.string() + " FAILED";
    const auto at = std::find(lines.begin(), lines.end(), failed);
    ASSERT_NE(at, lines.end()) << ::testing::PrintToString(lines);
    ASSERT_NE(at + 1, lines.end());
    EXPECT_GT(at[1].size(), 5u) << "the reason";
    EXPECT_EQ(Read(Remote("gone.html")), "old\n");
    EXPECT_FALSE(fs::exists(server_->Site() / "docs" / ".gone.html.part"));
}

} // namespace
