// The layer's FTP calls and the framework's FTP classes against a real
// ProFTPD that the test starts on loopback.
#include "platform/net/afxinet.h"
#include "platform/net/wininet.h"

#include "platform/base/file.h"
#include "platform/base/utf.h"
#include "tests/program/FtpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Each fixture test runs its own server inside a fresh temporary folder and checks a call from two
// sides: the result with GetLastError and Response on the client, and the files on disk under
// Site. Ftp owns the two handles of a log-on, and Open fills them for tests that need an ordinary
// connection. The slow fixture only changes the server's configuration, so that a transfer lasts
// long enough to be interrupted. ScriptedServer takes the real server's place where a reply has to
// break off in the middle.
struct Ftp {
    HINTERNET session = nullptr, connect = nullptr;
    ~Ftp()
    {
        // The connection was made from the session, so it is closed first. Either handle can be
        // null here, after a failed log-on or when a test has closed the session itself.
        if (connect) InternetCloseHandle(connect);
        if (session) InternetCloseHandle(session);
    }
};

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

// Asks twice: the null buffer in the first call yields the length with the terminator, the second
// call fills the text and sets the length without it, so the resize drops the trailing zero.
std::string Response(DWORD* code = nullptr)
{
    DWORD error = 0, length = 0;
    InternetGetLastResponseInfo(&error, nullptr, &length);
    std::u16string text(length, u'\0');
    // The marker cannot be taken for a server reply, so a comparison with an expected text fails
    // visibly. The caller's code stays untouched in that case.
    if (!InternetGetLastResponseInfo(&error, text.data(), &length)) return "<no response>";
    text.resize(length);
    if (code) *code = error;
    return vesk::Utf16ToUtf8(text);
}

class FtpLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the real name over the X characters, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/vesk-ftp.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        // The server gets a subfolder, and the files made through Local lie beside it. The
        // round-trip test counts on this when it looks for leftovers.
        server_ = std::make_unique<FtpServer>(folder_ / "server");
        // A fatal failure in SetUp keeps the test body from running, so the tests can take a
        // started server for granted.
        ASSERT_TRUE(server_->Start(Extra())) << server_->Logs();
    }
    void TearDown() override
    {
        // The server goes before the folder it works in. The error code overload keeps a failed
        // removal from throwing out of TearDown.
        server_.reset();
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    // Additional configuration text handed to the server's Start. It is read in SetUp, when the
    // derived fixture is fully built, so an override takes effect.
    virtual std::string Extra() const { return {}; }

    // Returns void because the ASSERT macros need it. A fatal failure here leaves only Open, not
    // the calling test. The handles go into the caller's Ftp one by one, so the session is closed
    // even when the connection fails.
    void Open(Ftp& f, DWORD flags = INTERNET_FLAG_PASSIVE, const char16_t* password = u"pw")
    {
        f.session = InternetOpen(u"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        ASSERT_NE(f.session, nullptr);
        f.connect = InternetConnect(f.session, u"127.0.0.1", INTERNET_PORT(server_->Port()), u"bob", password,
                                    INTERNET_SERVICE_FTP, flags, 7);
        ASSERT_NE(f.connect, nullptr) << GetLastError() << " " << Response() << server_->Logs();
    }
    fs::path Site() const { return server_->Site(); }
    fs::path Local(const std::string& name) const { return folder_ / name; }

    fs::path folder_;
    std::unique_ptr<FtpServer> server_;
};

std::string Read(const fs::path& p) { return mailservers::ReadFileText(p); }

} // namespace

TEST_F(FtpLinkTest, FoldersAndFilesRoundTripInBothModes)
{
    // Zero means active mode. Both passes use the same server and folder, so the end of the body
    // must undo what the pass created, or the second one would fail at creating docs.
    for (DWORD flags : {DWORD(0), INTERNET_FLAG_PASSIVE}) {
        SCOPED_TRACE(flags ? "passive" : "active");
        Ftp f;
        Open(f, flags);
        DWORD code = 0;
        // The reply that ended the log-on is still readable after InternetConnect has returned.
        EXPECT_EQ(Response(&code), "230 User bob logged in");
        EXPECT_EQ(code, 230u);
        ASSERT_TRUE(FtpCreateDirectory(f.connect, u"docs")) << Response();
        ASSERT_TRUE(FtpSetCurrentDirectory(f.connect, u"docs"));
        char16_t dir[64];
        // On entry the capacity in characters, on return the count without the terminator: 5 for
        // "/docs".
        DWORD length = 64;
        ASSERT_TRUE(FtpGetCurrentDirectory(f.connect, dir, &length));
        EXPECT_EQ(std::u16string(dir, length), u"/docs");

        std::string bytes;
        // 7 has no common factor with 256, so each run of 256 bytes holds every byte value once,
        // zero, CR and LF included. A text conversion or a stop at a zero byte would change the
        // file.
        for (int i = 0; i < 70000; ++i) bytes += char(i * 7);
        mailservers::WriteFileText(Local("up.bin"), bytes);
        ASSERT_TRUE(FtpPutFile(f.connect, U(Local("up.bin").string()).c_str(), u"caf\u00e9 1.bin",
                               FTP_TRANSFER_TYPE_BINARY, 1))
            << GetLastError();
        // The name went in as UTF-16 and must arrive on the server's disk as UTF-8, with its blank
        // kept.
        EXPECT_EQ(Read(Site() / "docs" / "caf\xc3\xa9 1.bin"), bytes);
        // The old name is relative to the current folder and the new one absolute, so both forms
        // are covered.
        ASSERT_TRUE(FtpRenameFile(f.connect, u"caf\u00e9 1.bin", u"/docs/b.bin"));
        EXPECT_EQ(Response(), "250 Rename successful");
        ASSERT_TRUE(FtpGetFile(f.connect, u"b.bin", U(Local("down.bin").string()).c_str(), TRUE, FILE_ATTRIBUTE_NORMAL,
                               FTP_TRANSFER_TYPE_BINARY, 1));
        EXPECT_EQ(Read(Local("down.bin")), bytes);
        // Fail-if-exists keeps the local file; so does a download that fails.
        mailservers::WriteFileText(Local("down.bin"), "old");
        // TRUE asks to fail if the local file exists, and the error is a local one, not a server
        // reply.
        EXPECT_FALSE(FtpGetFile(f.connect, u"b.bin", U(Local("down.bin").string()).c_str(), TRUE, 0,
                                FTP_TRANSFER_TYPE_BINARY, 1));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_EXISTS));
        // FALSE would allow the file to be replaced, but the server refuses the download. The
        // extended error says that the reason is in the server's reply.
        EXPECT_FALSE(FtpGetFile(f.connect, u"missing", U(Local("down.bin").string()).c_str(), FALSE, 0,
                                FTP_TRANSFER_TYPE_BINARY, 1));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
        EXPECT_EQ(Response(), "550 /docs/missing: No such file or directory");
        EXPECT_EQ(Read(Local("down.bin")), "old");
        // The three entries are the server's folder, up.bin and down.bin. A partial file left by
        // the failed download would make a fourth.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 3); // no leftovers

        ASSERT_TRUE(FtpDeleteFile(f.connect, u"b.bin"));
        EXPECT_FALSE(fs::exists(Site() / "docs" / "b.bin"));
        EXPECT_FALSE(FtpSetCurrentDirectory(f.connect, u"nowhere"));
        EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
        // Back at the root, the relative name docs in the next call means the right folder. It is
        // empty by now, since the one uploaded file was renamed to b.bin and then deleted.
        ASSERT_TRUE(FtpSetCurrentDirectory(f.connect, u".."));
        ASSERT_TRUE(FtpRemoveDirectory(f.connect, u"docs"));
        EXPECT_FALSE(fs::exists(Site() / "docs"));
        // Without this the second pass would find down.bin in place, and its first download would
        // fail because the file exists.
        fs::remove(Local("down.bin"));
        fs::remove(Local("up.bin"));
    }
}

TEST_F(FtpLinkTest, LogOnFailuresHaveTheirCodes)
{
    Ftp f;
    f.session = InternetOpen(u"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    // A refused password has an error code of its own, yet the server's 530 reply can still be
    // read afterwards.
    EXPECT_EQ(InternetConnect(f.session, u"127.0.0.1", INTERNET_PORT(server_->Port()), u"bob", u"wrong",
                              INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 1),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_PASSWORD);
    DWORD code = 0;
    EXPECT_EQ(Response(&code), "530 Login incorrect.");
    EXPECT_EQ(code, 530u);
    // Nothing is expected to listen on a port from FreePort, so the failure comes from the
    // connection and not from the log-on.
    EXPECT_EQ(InternetConnect(f.session, u"127.0.0.1", INTERNET_PORT(MailServers::FreePort()), u"bob", u"pw",
                              INTERNET_SERVICE_FTP, 0, 1),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
    // The top-level domain invalid is reserved and never resolves, so this does not depend on the
    // network the test runs in.
    EXPECT_EQ(InternetConnect(f.session, u"no-such-host.invalid", 21, u"bob", u"pw", INTERNET_SERVICE_FTP, 0, 1),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_NAME_NOT_RESOLVED);
    // A line break in the user name would end the USER command early and start another one. It is
    // reported as a bad parameter, not as a failed log-on.
    EXPECT_EQ(InternetConnect(f.session, u"127.0.0.1", INTERNET_PORT(server_->Port()), u"bob\r\nDELE x", u"pw",
                              INTERNET_SERVICE_FTP, 0, 1),
              nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST_F(FtpLinkTest, CommandsAndTheLastResponse)
{
    Ftp f;
    Open(f);
    mailservers::WriteFileText(Site() / "victim", "keep");
    ASSERT_TRUE(FtpCommand(f.connect, FALSE, FTP_TRANSFER_TYPE_BINARY, u"NOOP", 1, nullptr));
    EXPECT_EQ(Response(), "200 NOOP command successful");
    ASSERT_TRUE(FtpCommand(f.connect, FALSE, FTP_TRANSFER_TYPE_BINARY, u"HELP", 1, nullptr));
    // A long reply: too small a buffer gives the length needed.
    char16_t small[16];
    DWORD length = 16, code = 0;
    // The failed call leaves the reply in place, so Response can fetch the whole of it afterwards.
    EXPECT_FALSE(InternetGetLastResponseInfo(&code, small, &length));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_GT(length, 260u);
    const std::string help = Response(&code);
    EXPECT_EQ(code, 214u);
    // A reply of several lines opens with the code and a hyphen and ends with a line that has the
    // code and a blank. The layer hands over all of it, joined by CR LF.
    EXPECT_EQ(help.rfind("214-", 0), 0u);
    EXPECT_NE(help.find("\r\n214 "), std::string::npos);
    EXPECT_FALSE(FtpCommand(f.connect, FALSE, 0, u"BOGUS", 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_EXTENDED_ERROR);
    EXPECT_EQ(Response(), "500 BOGUS not understood");
    // A line break would smuggle a second command: nothing is sent.
    for (const char16_t* smuggled : {u"NOOP\r\nDELE victim", u"NOOP\nDELE victim"}) {
        EXPECT_FALSE(FtpCommand(f.connect, FALSE, 0, smuggled, 1, nullptr));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    // File names go into a command as well, so they come under the same rule. The file's survival
    // shows that no DELE got through.
    EXPECT_FALSE(FtpDeleteFile(f.connect, u"victim\r\nNOOP"));
    EXPECT_TRUE(fs::exists(Site() / "victim"));
    // The reply belongs to the thread that made the call.
    std::thread([] {
        // The code starts at 1 so that the expected 0 must have been written by the call. With no
        // reply on this thread, the needed length is 1, for the terminator alone.
        DWORD c = 1, l = 0;
        InternetGetLastResponseInfo(&c, nullptr, &l);
        EXPECT_EQ(c, 0u);
        EXPECT_EQ(l, 1u);
    }).join();
}

TEST_F(FtpLinkTest, FindingEntriesThroughTheFrameworkClasses)
{
    fs::create_directories(Site() / "tree" / "empty");
    fs::create_directories(Site() / "tree" / "sub");
    mailservers::WriteFileText(Site() / "tree" / "zero.txt", "");
    mailservers::WriteFileText(Site() / "tree" / "with blank.html", "12345");
    mailservers::WriteFileText(Site() / "tree" / "caf\xc3\xa9.html", "x");
    {
        std::ofstream big(Site() / "tree" / "big.bin", std::ios::binary);
    }
    // 5 GiB does not fit in 32 bits: with the high half of the size lost, the listing would show 1
    // GiB.
    fs::resize_file(Site() / "tree" / "big.bin", 5ULL << 30); // sparse
    fs::create_directory_symlink("sub", Site() / "tree" / "dirlink");

    CInternetSession session(u"test");
    std::unique_ptr<CFtpConnection> connection(
        session.GetFtpConnection(u"127.0.0.1", u"bob", u"pw", INTERNET_PORT(server_->Port()), TRUE));
    ASSERT_TRUE(connection->SetCurrentDirectory(u"/tree"));
    CFtpFileFind find(connection.get());
    std::map<std::string, std::tuple<bool, ULONGLONG, std::string>> seen;
    BOOL more = find.FindFile();
    ASSERT_TRUE(more);
    // FindNextFile makes the next entry current and tells whether another one follows. The last
    // entry therefore comes with FALSE, and the body must still record it before the loop ends.
    while (more) {
        more = find.FindNextFile();
        seen[vesk::Utf16ToUtf8(std::u16string(find.GetFileName().View()))] = {
            find.IsDirectory() != FALSE, find.GetLength(), vesk::Utf16ToUtf8(std::u16string(find.GetFileURL().View()))};
    }
    const std::string base = "ftp://127.0.0.1:" + std::to_string(server_->Port()) + "/tree/";
    // Seven are the two folders, four files and one link made above. An entry for the folder
    // itself or its parent would raise the count.
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen["big.bin"], std::make_tuple(false, ULONGLONG(5ULL << 30), base + "big.bin"));
    EXPECT_EQ(seen["with blank.html"], std::make_tuple(false, ULONGLONG(5), base + "with blank.html"));
    EXPECT_EQ(std::get<0>(seen["empty"]), true);
    EXPECT_EQ(std::get<1>(seen["zero.txt"]), 0u);
    EXPECT_TRUE(seen.count("caf\xc3\xa9.html"));
    EXPECT_TRUE(seen.count("dirlink"));

    // A pattern is matched in the layer; no match is a clean failure.
    ASSERT_TRUE(find.FindFile(u"/tree/*.html"));
    int html = 0;
    // The same loop shape as above: the pass that gets FALSE still counts an entry. The two
    // matches are "with blank.html" and the one with the accented name.
    for (BOOL again = TRUE; again;) {
        again = find.FindNextFile();
        ++html;
    }
    EXPECT_EQ(html, 2);
    EXPECT_FALSE(find.FindFile(u"*.nothing"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES));

    // The layer reports a link with the attribute word 0.
    WIN32_FIND_DATA data{};
    HINTERNET h = FtpFindFirstFile(*connection, u"dirlink", &data, INTERNET_FLAG_RELOAD, 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(data.dwFileAttributes, 0u);
    InternetCloseHandle(h);
}

TEST_F(FtpLinkTest, StatusCallbackCountsTheFileData)
{
    // The callback is a plain function pointer, so the lambda cannot capture anything and has to
    // reach its counters through statics.
    static std::atomic<uint64_t> sent{0}, received{0};
    static std::atomic<DWORD_PTR> context{0};
    // Statics outlive the test, so a repeated run in the same process would otherwise start from
    // the old totals.
    sent = received = 0;
    Ftp f;
    f.session = InternetOpen(u"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    // Set before the connection is made, because a new handle takes over the callback of the
    // session it comes from.
    InternetSetStatusCallback(f.session, [](HINTERNET, DWORD_PTR ctx, DWORD status, LPVOID info, DWORD) {
        context = ctx;
        const DWORD n = *static_cast<DWORD*>(info);
        if (status == INTERNET_STATUS_REQUEST_SENT) sent += n;
        if (status == INTERNET_STATUS_RESPONSE_RECEIVED) received += n;
    });
    f.connect = InternetConnect(f.session, u"127.0.0.1", INTERNET_PORT(server_->Port()), u"bob", u"pw",
                                INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 42);
    ASSERT_NE(f.connect, nullptr);
    mailservers::WriteFileText(Local("one.bin"), std::string(1 << 20, 'q'));
    ASSERT_TRUE(FtpPutFile(f.connect, U(Local("one.bin").string()).c_str(), u"one.bin", FTP_TRANSFER_TYPE_BINARY, 1));
    // Exactly 1048576 bytes: commands and replies on the control connection are not counted.
    EXPECT_EQ(sent.load(), 1u << 20);
    // The context is the one given to InternetConnect, not the 1 passed with the transfer.
    EXPECT_EQ(context.load(), 42u);
    ASSERT_TRUE(FtpGetFile(f.connect, u"one.bin", U(Local("two.bin").string()).c_str(), TRUE, 0,
                           FTP_TRANSFER_TYPE_BINARY, 1));
    EXPECT_EQ(received.load(), 1u << 20);
}

TEST_F(FtpLinkTest, ReconnectsSilentlyAfterTheServerDroppedTheConnection)
{
    Ftp f;
    Open(f);
    fs::create_directories(Site() / "deep" / "er");
    // This sets the folder that has to come back after the restart.
    ASSERT_TRUE(FtpSetCurrentDirectory(f.connect, u"/deep/er"));
    server_->Stop();
    ASSERT_TRUE(server_->Start());
    // The first call may find the old connection dead; the folder survives.
    if (!FtpCommand(f.connect, FALSE, 0, u"NOOP", 1, nullptr)) {
        EXPECT_EQ(GetLastError(), ERROR_FTP_DROPPED);
    }
    mailservers::WriteFileText(Local("r.txt"), "again");
    // The name is relative, so the file lands in /deep/er only if the new log-on has gone back to
    // that folder.
    ASSERT_TRUE(FtpPutFile(f.connect, U(Local("r.txt").string()).c_str(), u"r.txt", FTP_TRANSFER_TYPE_BINARY, 1))
        << GetLastError() << Response();
    EXPECT_EQ(Read(Site() / "deep" / "er" / "r.txt"), "again");
}

namespace {
// ProFTPD counts this rate in kilobytes per second, so the 4 MiB file below needs about 20
// seconds.
class SlowFtpLinkTest : public FtpLinkTest {
    std::string Extra() const override { return "TransferRate STOR,RETR 200\n"; }
};
} // namespace

TEST_F(SlowFtpLinkTest, ClosingTheSessionFromAnotherThreadEndsATransferAtOnce)
{
    Ftp f;
    Open(f);
    mailservers::WriteFileText(Local("slow.bin"), std::string(4 << 20, 's'));
    // The lambda uses f by reference. The future is declared after f and its destructor waits for
    // the thread, so f outlives the transfer even if an ASSERT leaves the test early.
    auto put = std::async(std::launch::async, [&] {
        const BOOL ok = FtpPutFile(f.connect, U(Local("slow.bin").string()).c_str(), u"slow.bin",
                                   FTP_TRANSFER_TYPE_BINARY, 1);
        // The last error belongs to the thread that made the call, so it must be read here and
        // carried out with the result.
        return std::make_pair(ok, GetLastError());
    });
    // Once the file shows up on the server the upload has begun, so the close below hits a running
    // transfer and not the time before it.
    ASSERT_TRUE(mailservers::WaitUntil([&] { return fs::exists(Site() / "slow.bin"); }));
    const auto closed = std::chrono::steady_clock::now();
    InternetCloseHandle(f.session);
    // Keeps the destructor of Ftp from closing the session a second time.
    f.session = nullptr;
    ASSERT_EQ(put.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    // The upload would take about 20 seconds, so an end within 2 can only come from the close.
    EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::seconds(2));
    const auto [ok, error] = put.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, ERROR_INTERNET_OPERATION_CANCELLED);
    // Every later call on the connection fails the same way.
    EXPECT_FALSE(FtpCommand(f.connect, FALSE, 0, u"NOOP", 1, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INTERNET_OPERATION_CANCELLED);
}

namespace {

// A server on loopback that plays its lines one by one, each after a line
// from the client (the first at once), and then closes the connection.
class ScriptedServer {
public:
    explicit ScriptedServer(std::vector<std::string> lines) : lines_(std::move(lines))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The zeroed address leaves the port at 0, which lets the system choose a free one, and
        // getsockname then tells which. On failure Port stays 0 and no thread starts, which the
        // test checks.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Started after listen, so a client that connects before the thread reaches accept simply
        // waits in the queue.
        thread_ = std::thread([this] { Serve(); });
    }
    // The shutdown wakes a thread still waiting in accept when no client ever came. The socket is
    // closed only after the join, so the thread never uses a number that has been given away.
    ~ScriptedServer()
    {
        ::shutdown(listener_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    unsigned Port() const { return port_; }

private:
    void Serve()
    {
        const int client = ::accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (i > 0) {
                char c = 0;
                // Reads byte by byte so as to take exactly one client line per scripted reply. It
                // also ends when the client has gone.
                while (::read(client, &c, 1) == 1 && c != '\n') {
                }
            }
            if (::write(client, lines_[i].data(), lines_[i].size()) < 0) break;
        }
        ::close(client);
    }

    std::vector<std::string> lines_;
    int listener_ = -1;
    unsigned port_ = 0;
    std::thread thread_;
};

} // namespace

// A server that closes in the middle of a reply, at each step of the
// log-on: the connection fails at once with the dropped connection's error.
TEST(FtpLinkCutReplies, AReplyCutOffInTheMiddleFailsTheLogOnCleanly)
{
    // The last line of each script has no line end, and the close follows it at once. In the third
    // case the greeting goes out first, USER brings the 331, and PASS brings the cut 230.
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } cases[] = {
        {"in the greeting", {"220-Welcome to"}},
        {"in the answer to USER", {"220 ready\r\n", "331-Password for bo"}},
        {"in the answer to PASS", {"220 ready\r\n", "331 Password needed\r\n", "230-Logged i"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server(c.lines);
        ASSERT_NE(server.Port(), 0u);
        Ftp f;
        f.session = InternetOpen(u"test", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
        const auto start = std::chrono::steady_clock::now();
        f.connect = InternetConnect(f.session, u"127.0.0.1", INTERNET_PORT(server.Port()), u"bob", u"pw",
                                    INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 1);
        EXPECT_EQ(f.connect, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_FTP_DROPPED);
        // An upper limit, so that waiting for a time-out does not pass for noticing the close.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    }
}
