// Fetching DTD files: only a whole answer with status 200 becomes a file,
// sent with the program's request headers; missing pages, answers cut
// short, refused connections and slow servers past the limit leave none.
#include "scriptobjects/data/DtdDownload.h"

#include "platform/base/utf.h"
#include "tests/platform/net/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The first test starts a loopback server whose handler picks its reply by path, then runs a table
// of URLs through DownloadDtd and checks the result, whether the target exists and what it holds.
// The targets all lie in one temporary folder under the names DtdLocalName gives, and that folder
// is searched for leftovers at the end. The second test checks the naming alone, without any
// network. Read loads a file as raw bytes for the comparisons.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DtdDownloadTest, OnlyAWholeAnswerWithStatus200BecomesTheFile)
{
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/vesk-dtdget-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string body(10000, 'd'); // more than one block
    LoopbackRequest seen;
    std::mutex seenLock;
    LoopbackHttpServer server([&](const LoopbackRequest& request, LoopbackReply& reply) {
        {
            std::lock_guard lock(seenLock);
            // Each request replaces the one before, so after the table this holds the /slow.dtd
            // request: the three cases after it never reach the server.
            seen = request;
        }
        if (request.path == "/ok.dtd") {
            reply.Whole(200, body);
        } else if (request.path == "/chunks.dtd") {
            reply.StartChunked(200);
            for (int i = 0; i < 5; ++i) {
                reply.Chunk("<!ELEMENT e" + std::to_string(i) + " EMPTY>\n");
                std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a slow network
            }
            reply.EndChunks();
        } else if (request.path == "/cut.dtd") {
            // The header promises 5000 bytes but only 11 follow, so status 200 alone must not be
            // enough to keep the file.
            reply.Send("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\nonly a part");
        } else if (request.path == "/slow.dtd") {
            reply.StartChunked(200);
            // Twenty chunks 50 ms apart take about a second, well past this case's limit of 200
            // ms; a false from Chunk ends the loop early.
            for (int i = 0; i < 20 && reply.Chunk(std::string(100, 's')); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            reply.EndChunks();
        } else {
            reply.Whole(404, "missing");
        }
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    struct Case {
        std::string url;
        unsigned limitMs;
        bool kept;
        // Compared only when not empty; the chunked case leaves it empty and has its last chunk
        // looked for after the loop.
        std::string content;
    } cases[] = {
        {base + "/ok.dtd", 30000, true, body},
        {base + "/chunks.dtd", 30000, true, ""},
        {base + "/missing.dtd", 30000, false, ""},
        {base + "/cut.dtd", 30000, false, ""},
        {base + "/slow.dtd", 200, false, ""},
        {"http://127.0.0.1:" + std::to_string(LoopbackHttpServer::RefusedPort()) + "/x.dtd", 30000, false, ""},
        {"ftp://127.0.0.1/x.dtd", 30000, false, ""},
        {"not a url", 30000, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const std::string target = root + "/" + vesk::Utf16ToUtf8(DtdLocalName(vesk::Utf8ToUtf16(c.url).c_str()).View());
        EXPECT_EQ(DownloadDtd(vesk::Utf8ToUtf16(c.url).c_str(), vesk::Utf8ToUtf16(target).c_str(), c.limitMs), c.kept);
        EXPECT_EQ(fs::exists(target), c.kept);
        if (c.kept && !c.content.empty()) EXPECT_EQ(Read(target), c.content);
    }
    EXPECT_NE(Read(root + "/" + vesk::Utf16ToUtf8(DtdLocalName(vesk::Utf8ToUtf16(base + "/chunks.dtd").c_str()).View()))
                  .find("<!ELEMENT e4 EMPTY>"),
              std::string::npos);
    {
        std::lock_guard lock(seenLock);
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.headers["accept"], "text/*");
        EXPECT_EQ(seen.headers["user-agent"], "Tarvex");
        EXPECT_EQ(seen.headers["content-type"], "text/plain");
    }
    // No temporary file is left behind.
    for (const auto& entry : fs::directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    fs::remove_all(root);
}

// Each replaced character becomes one underscore while dots stay, so a URL turns into a single
// file name with no separators; a bare ".." is the exception and shrinks to "_".
TEST(DtdDownloadTest, LocalNamesKeepOnlySafeCharacters)
{
    struct Case {
        const char16_t* url;
        const char16_t* name;
    } cases[] = {
        {u"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd", u"http___www.w3.org_TR_xhtml1_DTD_xhtml1-strict.dtd"},
        {u"http://h/../../etc/passwd", u"http___h_.._.._etc_passwd"},
        {u"http://h/a?b=c&d\\e", u"http___h_a_b_c_d_e"},
        {u"..", u"_"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::u16string(DtdLocalName(c.url).View()), c.name);
}

} // namespace
