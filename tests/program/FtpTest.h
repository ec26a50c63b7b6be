// The fixture of the program checks that talk FTP: a real ProFTPD on
// loopback (FtpServer) and a loopback HTTP server to which the scripts of
// a check post what they saw (`put(key, value)`), and from which they may
// ask what to do next (the answer of a post). Also the bytes of Sites.bin,
// written before a start to define sites.
#pragma once

#include "tests/program/FtpServer.h"
#include "tests/program/ProgramHarness.h"

#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace progtest {

using namespace sitesfile;

class FtpTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        server_ = std::make_unique<FtpServer>(Program().Root() / "ftp");
        http_ = std::make_unique<LoopbackHttpServer>([this](const LoopbackRequest& r, LoopbackReply& reply) {
            std::lock_guard g(lock_);
            const std::string key = r.path.substr(1);
            posted_[key].push_back(r.body);
            const auto answer = answers_.find(key);
            reply.Whole(200, answer == answers_.end() ? "ok" : answer->second);
        });
    }
    void TearDown() override
    {
        http_.reset();
        server_.reset();
    }
    FtpServer& Server() { return *server_; }
    std::string Port() const { return std::to_string(server_->Port()); }
    unsigned HttpPort() const { return http_->Port(); }
    // The script's helper that posts a named value to the test.
    std::string PostHelper() const
    {
        return "function put(k, v) { HttpPost('', 'http://127.0.0.1:" + std::to_string(http_->Port()) +
               "/' + k, String(v)); }\n";
    }
    // A script line that posts the text of an output tab under the key.
    static std::string PostOutput(const std::string& tab, const std::string& key)
    {
        return "  var o = getOutput('" + tab + "', false).getEditor(), n = o.getLineCount();\n"
               "  put('" + key + "', n ? o.copy(0, 0, n - 1, o.getLineLength(n - 1)) : '');\n";
    }
    // Script lines that answer the text of an output tab.
    static std::string TabTextHelper(const std::string& tab)
    {
        return "  var o = getOutput('" + tab + "', false).getEditor(), n = o.getLineCount();\n"
               "  return n ? o.copy(0, 0, n - 1, o.getLineLength(n - 1)) : '';\n";
    }
    // An event script that posts each event's text under the event's name.
    std::string AddEventScript()
    {
        return Program()
            .AddTool("Check/ftpEvents.script", "!!script\n" + PostHelper() +
                                                   "function OnProgress(t) { put('OnProgress', t); }\n"
                                                   "function OnCompleteTask(t) { put('OnCompleteTask', t); }\n"
                                                   "function OnError(t) { put('OnError', t); }\n"
                                                   "!!/script\n")
            .string();
    }
    // A tool script that names the folder "web" (`webroot` of the work
    // folder) and posts "named" at its first run, and posts the "FTP" tab's
    // text as "shown" at each later run.
    std::filesystem::path AddNamedWebFolderScript()
    {
        return Program().AddTool("Check/named.script", "!!script\n" + PostHelper() +
                                                           "function DoCommand() {\n"
                                                           "  if (Application.expandNamedDirectoryPath('@web') != '') {\n" +
                                                           PostOutput("FTP", "shown") + "    return;\n"
                                                           "  }\n"
                                                           "  Application.addNamedDirectory('web', '" +
                                                           (Program().WorkDir() / "webroot").string() +
                                                           "');\n"
                                                           "  put('named', 'ok');\n"
                                                           "}\n!!/script\n");
    }
    std::vector<std::string> Posted(const std::string& key)
    {
        std::lock_guard g(lock_);
        auto it = posted_.find(key);
        return it == posted_.end() ? std::vector<std::string>() : it->second;
    }
    std::string PostedOnce(const std::string& key)
    {
        const auto all = Posted(key);
        return all.empty() ? std::string() : all.back();
    }
    bool WaitForPosted(const std::string& key, Ms limit = Ms(60000))
    {
        return WaitUntil([&] { return !Posted(key).empty(); }, limit);
    }
    // What a post to `key` answers from now on ("ok" until set): a script
    // asks the test this way what to do next.
    void Answer(const std::string& key, const std::string& text)
    {
        std::lock_guard g(lock_);
        answers_[key] = text;
    }

private:
    std::unique_ptr<FtpServer> server_;
    std::unique_ptr<LoopbackHttpServer> http_;
    std::mutex lock_;
    std::map<std::string, std::vector<std::string>> posted_;
    std::map<std::string, std::string> answers_;
};

} // namespace progtest
