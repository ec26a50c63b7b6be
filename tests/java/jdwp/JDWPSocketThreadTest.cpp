// The connection to a real VM (the JDK's debugging agent on loopback), both
// ways round, and the framing faults only a fake peer can produce.
#include "java/jdwp/JDWPSocketThread.h"

#include "tests/java/jdwp/JDWPRealVMFixture.h"

#include "java/jdwp/CJPDAResumeVMCommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAVersionVMCommand.h"
#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPIDSizes.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace jdwptest;
using Bytes = std::vector<std::uint8_t>;

// The tests run a connection's socket thread against a peer and judge it by the transcript and by
// the thread's result. In the first half the peer is a real java process started anew by each test
// that needs one, from classes compiled once for the suite. In the second half it is a
// hand-written socket whose packets are built byte by byte, which allows lengths, sizes and event
// data that a VM would not send. Either way the session's port and callbacks are set before the
// thread starts, and the transcript is judged as a whole only after Ended() has joined the thread.
class SocketThreadVM : public RealVM {
protected:
    static void SetUpTestSuite()
    {
        // The program adds 0 + 1 + 2, so a run that was resumed and reached its end prints "total
        // 3".
        dir = CompileProgram("socket", {{"Main.java", "public class Main {\n"
                                                     "    public static void main(String[] args) {\n"
                                                     "        int total = 0;\n"
                                                     "        for (int i = 0; i < 3; i++) total += i;\n"
                                                     "        System.out.println(\"total \" + total);\n"
                                                     "    }\n"
                                                     "}\n"}});
    }
    static void TearDownTestSuite()
    {
        if (!dir.empty()) fs::remove_all(dir);
    }
    void SetUp() override
    {
        // An empty folder means javac failed or is absent. Skipping here, in SetUp, keeps the test
        // body from running at all.
        if (dir.empty()) GTEST_SKIP() << "javac is not installed";
    }
    // This overload hides the base class's StartVM, so the call has to name RealVM to reach it.
    int StartVM(const std::string& agent) { return RealVM::StartVM(dir, agent); }

    // Static because gtest makes a new fixture object for each test, while the compiled classes
    // have to outlast them all.
    static inline fs::path dir;
};

TEST_F(SocketThreadVM, AttachesTalksAndSeesTheVMDie)
{
    // With suspend=y the program waits for a resume before main runs. Port 0 lets the system
    // choose a free one, which StartVM reads from the line the agent prints.
    const int port = StartVM("transport=dt_socket,server=y,suspend=y,address=127.0.0.1:0");
    ASSERT_GT(port, 0);
    Connection c;
    // Queued before the VM started: held until its start event.
    Resume(c.session);
    c.session->m_port = port;
    c.session->m_host = u"127.0.0.1";
    c.Start();
    ASSERT_TRUE(c.transcript.WaitFor("<Version>"));
    EXPECT_TRUE(c.transcript.WaitFor("The Java VM has died\r\n"));
    // Ended() takes the thread's result and so joins it. Nothing can be added to the transcript
    // after that, and the text read next is complete.
    EXPECT_EQ(c.Ended(), 0u);
    const std::string t = c.transcript.Text();
    // Version first (urgent), then the resume.
    EXPECT_NE(t.find("<Version>\nJava Debug Wire Protocol"), std::string::npos) << t;
    // The text has to carry the version numbers 17 and 0, so a JDK that reports others fails here.
    EXPECT_NE(t.find(" (17:0) ["), std::string::npos) << t;
    EXPECT_NE(t.find("<resume>cont"), std::string::npos) << t;
    // The order is judged by offset. A missing "<resume>" would give npos, which is larger than
    // any offset and would pass, so the check before this one is needed.
    EXPECT_LT(t.find("<Version>"), t.find("<resume>")) << t;
    // StartVM has read the output up to the listening line; this reads the rest until the process
    // closes its end, which is why it waits for the VM's death.
    EXPECT_NE(RestOfOutput().find("total 3"), std::string::npos);
    // Checked while c still lives, because the connection's destructor resets the sizes.
    EXPECT_EQ(JDWPIDSizes::Size(JDWPIDKind::Object), 8);
}

// The roles are swapped: the session listens and the agent, started with server=n, connects to it.
// The VM can therefore be started only once the port is known.
TEST_F(SocketThreadVM, ListensForTheVM)
{
    Connection c;
    c.session->m_listen = true;
    std::promise<int> bound;
    // Runs on the socket thread and hands the port to the test. It has to be in place before
    // Start(), or the call could be missed.
    c.session->m_onListening = [&bound](int port) { bound.set_value(port); };
    c.Start();
    // Taking the future after Start() loses nothing: a value already set waits in the promise's
    // shared state.
    auto port = bound.get_future();
    ASSERT_EQ(port.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // For server=n StartVM returns 0 at once without reading any output, so its result says
    // nothing and is not checked.
    StartVM("transport=dt_socket,server=n,suspend=y,address=127.0.0.1:" + std::to_string(port.get()));
    ASSERT_TRUE(c.transcript.WaitFor("<Version>"));
    Resume(CJPDASession::Active());
    EXPECT_TRUE(c.transcript.WaitFor("The Java VM has died\r\n"));
    EXPECT_EQ(c.Ended(), 0u);
}

// A killed process has its socket closed by the system without sending a death event. The thread
// must end by itself with 0 all the same, and must not report a death it was never told of.
TEST_F(SocketThreadVM, KilledVMEndsTheConnection)
{
    const int port = StartVM("transport=dt_socket,server=y,suspend=y,address=127.0.0.1:0");
    ASSERT_GT(port, 0);
    Connection c;
    c.session->m_port = port;
    c.Start();
    ASSERT_TRUE(c.transcript.WaitFor("<Version>"));
    // The VM is still suspended here, as no resume was queued. The pid is kept, so TearDown still
    // reaps the process.
    kill(pid, SIGKILL);
    EXPECT_EQ(c.Ended(), 0u);
    EXPECT_EQ(c.transcript.Text().find("died"), std::string::npos);
}

TEST_F(SocketThreadVM, NoVMListeningIsReportedAfterTheRetries)
{
    // A port just freed: every try is refused at once.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port makes bind pick a free one, and getsockname then tells which. The socket
    // never listens and is closed before the connection tries that port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    Connection c;
    c.session->m_port = ntohs(address.sin_port);
    c.Start();
    // A connection that was never made gives -1, while those made and then ended give 0 in the
    // other tests.
    EXPECT_EQ(c.Ended(), DWORD(-1));
    // The whole transcript is compared, so the message may come once after the last try, not once
    // for each.
    EXPECT_EQ(c.transcript.Text(), "No connection could be made because the target machine actively refused it.\r\n"
                                   "Check to make sure you do not have an orphaned java process on the target "
                                   "machine.\r\n");
}

// ---------------------------------------------------------------------------
// A fake peer on loopback for what a VM does not send.

class FakePeer {
public:
    // Binds to a port the system picks and listens at once. The debugger can then connect before
    // Accept() is called, because the system completes the connection and keeps it waiting.
    FakePeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        ::listen(m_listener, 1);
    }
    ~FakePeer()
    {
        if (m_peer >= 0) close(m_peer);
        close(m_listener);
    }
    int Port() const { return m_port; }
    // Accepts the debugger and answers its handshake with `reply`.
    bool Accept(const std::string& reply = "JDWP-Handshake")
    {
        // Blocks until the debugger connects. The result tells whether its greeting was right and
        // the reply was sent; a deliberately wrong reply still gives true.
        m_peer = ::accept(m_listener, nullptr, nullptr);
        if (m_peer < 0) return false;
        std::string hello = ReadBytes(14);
        if (hello != "JDWP-Handshake") return false;
        return Write(Bytes(reply.begin(), reply.end()));
    }
    // MSG_NOSIGNAL turns a write to a connection the debugger has closed into a false result.
    // Without it the SIGPIPE would end the whole test program.
    bool Write(const Bytes& bytes) { return ::send(m_peer, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    // A stream may deliver a packet in pieces, so this reads on until it has `count` bytes, and
    // never past them into the next packet. A result shorter than `count` means the connection
    // closed or failed.
    std::string ReadBytes(size_t count)
    {
        std::string got;
        char buffer[256];
        while (got.size() < count) {
            ssize_t n = ::recv(m_peer, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        return got;
    }
    // Whether the debugger sends anything within `ms` milliseconds.
    bool SendsWithin(int ms)
    {
        // poll also reports a closed connection, so a debugger that hangs up counts as sending.
        pollfd p{m_peer, POLLIN, 0};
        return ::poll(&p, 1, ms) > 0;
    }
    // One command packet from the debugger: its id, set and command.
    bool ReadCommand(int& id, int& set, int& command)
    {
        // The header is 11 bytes: length, id, flags, then set and command at 9 and 10. On a short
        // header the three results are left untouched.
        std::string header = ReadBytes(11);
        if (header.size() < 11) return false;
        auto* h = reinterpret_cast<const std::uint8_t*>(header.data());
        const int length = int(jdwp::GetU32(h));
        id = int(jdwp::GetU32(h + 4));
        set = h[9];
        command = h[10];
        // The length counts the header too, so a packet of length 11 has no data. The data is read
        // and dropped so that the next call starts at a header.
        return ReadBytes(size_t(length - 11)).size() == size_t(length - 11);
    }

private:
    int m_listener = -1;
    int m_peer = -1;
    int m_port = 0;
};

// The length is passed separately from the data so that a test can announce more or less than it
// sends. With flags 0x80 the packet is a reply and a and b form its error code, high byte first: 0
// and 112 mean error 112. With flags 0 they are the command set and command.
Bytes Packet(std::uint32_t length, std::uint32_t id, std::uint8_t flags, std::uint8_t a, std::uint8_t b, const Bytes& data)
{
    Bytes p(11);
    jdwp::PutU32(p.data(), length);
    jdwp::PutU32(p.data() + 4, id);
    p[8] = flags;
    p[9] = a;
    p[10] = b;
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

Bytes Composite(std::initializer_list<Bytes> events)
{
    // A suspend policy byte, then the event count in four bytes. Only the lowest of them is
    // filled, so this holds for up to 255 events. One VMDeath gives 5 + 5 bytes of data and a
    // packet length of 21.
    Bytes data = {2, 0, 0, 0, std::uint8_t(events.size())};
    for (const Bytes& e : events) data.insert(data.end(), e.begin(), e.end());
    return Packet(std::uint32_t(11 + data.size()), 7, 0, 64, 100, data);
}

// Event kind 90, a request id of 0 in four bytes, then thread 1 as an eight-byte id.
Bytes VMStart() { return {90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}; }
Bytes VMDeath() { return {99, 0, 0, 0, 0}; }

// The order of the members matters. The peer is built first, so its socket listens before the
// thread connects, and it is destroyed last, after the connection's destructor has stopped the
// thread.
struct Faked {
    FakePeer peer;
    Connection c;
    Faked()
    {
        c.session->m_port = peer.Port();
        c.Start();
    }
};

TEST(FakeVMPeer, LengthWordsAtAndPastTheLimit)
{
    // 100004 is the largest length taken and 100005 the first refused. 3 is less than the header
    // itself, and -1 goes out as 0xFFFFFFFF.
    struct Case {
        std::int64_t length;
        bool accepted;
    } cases[] = {{100004, true}, {100005, false}, {3, false}, {-1, false}};
    for (const Case& k : cases) {
        Faked f;
        ASSERT_TRUE(f.peer.Accept());
        Bytes p = Packet(std::uint32_t(k.length), 42, 0x80, 0, 0, {});
        // An accepted packet must really be as long as it says, so 99993 zeros follow its 11
        // header bytes. The refused ones send the header alone, since the length word is enough to
        // end the connection.
        if (k.accepted) p.resize(size_t(k.length), 0);
        ASSERT_TRUE(f.peer.Write(p));
        if (k.accepted) {
            // A reply no command waits for is dropped; the next packet is read.
            f.peer.Write(Composite({VMDeath()}));
            EXPECT_TRUE(f.c.transcript.WaitFor("The Java VM has died")) << k.length;
        } else {
            EXPECT_TRUE(f.c.transcript.WaitFor("Fatal internal error - 1100: 0x")) << k.length;
        }
        EXPECT_EQ(f.c.Ended(), 0u);
        // Compares two truths: "Fatal" is absent exactly when the length was acceptable.
        EXPECT_EQ(f.c.transcript.Text().find("Fatal") == std::string::npos, k.accepted) << f.c.transcript.Text();
    }
}

TEST(FakeVMPeer, WrongHandshakeEndsTheConnection)
{
    Faked f;
    // The wrong reply has the right 14 bytes of length and differs only in the last, so comparing
    // the length or a prefix would not catch it.
    ASSERT_TRUE(f.peer.Accept("JDWP-Handshakx"));
    EXPECT_TRUE(f.c.transcript.WaitFor("did not answer the Java debug handshake"));
    EXPECT_EQ(f.c.Ended(), 0u);
}

// Nothing is sent before the VM starts; then IDSizes and Version, urgent,
// before the resume queued first. Bad sizes end the connection.
TEST(FakeVMPeer, SendingWaitsForTheStartAndBadSizesEndIt)
{
    for (int bad : {0, -4, 65}) {
        Faked f;
        Resume(f.c.session);
        ASSERT_TRUE(f.peer.Accept());
        ASSERT_TRUE(f.peer.Write(Composite({VMStart()})));
        int id, set, command;
        ASSERT_TRUE(f.peer.ReadCommand(id, set, command));
        EXPECT_EQ(std::make_pair(set, command), std::make_pair(1, 7)); // IDSizes first
        Bytes sizes;
        // The reply lists the sizes of field, method, object, reference type and frame ids, so the
        // bad one is the object id's. Five words of four bytes and the header make the length 31.
        for (int s : {8, 8, bad, 8, 8}) {
            std::uint8_t w[4];
            jdwp::PutI32(w, s);
            sizes.insert(sizes.end(), w, w + 4);
        }
        // The reply has to carry the id just read, as that is how it is matched to its command.
        ASSERT_TRUE(f.peer.Write(Packet(31, std::uint32_t(id), 0x80, 0, 0, sizes)));
        EXPECT_TRUE(f.c.transcript.WaitFor("identifier sizes this debugger cannot use")) << bad;
        EXPECT_EQ(f.c.Ended(), 0u);
        // The refused size was not kept: object ids still have 8 bytes.
        EXPECT_EQ(JDWPIDSizes::Size(JDWPIDKind::Object), 8);
    }
}

TEST(FakeVMPeer, AVMThatNeverStartsGetsNothingAndCanBeStopped)
{
    Faked f;
    Resume(f.c.session);
    ASSERT_TRUE(f.peer.Accept());
    // 300 ms spans about three rounds of the connection loop, so a resume let out by its timeout
    // would be seen.
    EXPECT_FALSE(f.peer.SendsWithin(300));
    // This handle is the connection's own duplicate, so setting it is valid even if the thread has
    // already freed the session.
    SetEvent(f.c.quit);
    EXPECT_EQ(f.c.Ended(), 0u);
    EXPECT_EQ(f.c.transcript.Text(), "");
}

TEST(FakeVMPeer, ErrorRepliesAndCutRepliesAreVMErrors)
{
    Faked f;
    ASSERT_TRUE(f.peer.Accept());
    ASSERT_TRUE(f.peer.Write(Composite({VMStart()})));
    int id, set, command;
    ASSERT_TRUE(f.peer.ReadCommand(id, set, command)); // IDSizes
    // An error in reply to IDSizes does not end the connection: Version is still sent next.
    ASSERT_TRUE(f.peer.Write(Packet(11, std::uint32_t(id), 0x80, 0, 112, {})));
    ASSERT_TRUE(f.peer.ReadCommand(id, set, command)); // Version
    EXPECT_EQ(std::make_pair(set, command), std::make_pair(1, 1));
    // A Version reply whose description runs past the packet.
    ASSERT_TRUE(f.peer.Write(Packet(19, std::uint32_t(id), 0x80, 0, 0, {0, 0, 0, 100, 'a', 'b', 'c', 'd'})));
    ASSERT_TRUE(f.peer.Write(Composite({VMDeath()})));
    EXPECT_TRUE(f.c.transcript.WaitFor("The Java VM has died"));
    EXPECT_EQ(f.c.Ended(), 0u);
    const std::string t = f.c.transcript.Text();
    // By now `id` is that of Version. Ids are handed out in sequence, so IDSizes had the one
    // before.
    EXPECT_NE(t.find("VM error 112 for commandID " + std::to_string(id - 1) + " - VM_DEAD\r\n"), std::string::npos) << t;
    // The description claims 100 bytes and only 4 follow. The reply's own error code was 0, so the
    // failed read is reported as error 0.
    EXPECT_NE(t.find("VM error 0 for commandID " + std::to_string(id) + " - NONE\r\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("<Version>"), std::string::npos);
}

// Commands queued together go one after the other as each reply comes, a
// resume too, not at the connection loop's idle timeout (a tenth of a
// second each).
TEST(FakeVMPeer, QueuedCommandsFollowEachReplyAtOnce)
{
    Faked f;
    ASSERT_TRUE(f.peer.Accept());
    ASSERT_TRUE(f.peer.Write(Composite({VMStart()})));
    int id, set, command;
    ASSERT_TRUE(f.peer.ReadCommand(id, set, command)); // IDSizes
    Bytes sizes;
    for (int i = 0; i < 5; ++i) sizes.insert(sizes.end(), {0, 0, 0, 8});
    ASSERT_TRUE(f.peer.Write(Packet(31, std::uint32_t(id), 0x80, 0, 0, sizes)));
    // A version: description, major, minor, VM version and name.
    const Bytes version = {0, 0, 0, 1, 'd', 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0, 1, 'v', 0, 0, 0, 1, 'n'};
    ASSERT_TRUE(f.peer.ReadCommand(id, set, command));
    ASSERT_TRUE(f.peer.Write(Packet(34, std::uint32_t(id), 0x80, 0, 0, version)));
    // Waiting here makes the first "<Version>" certain before more are queued, which the count
    // below relies on.
    ASSERT_TRUE(f.c.transcript.WaitFor("<Version>"));

    constexpr int kQueued = 20;
    for (int i = 0; i < kQueued; ++i) {
        // Queued without the duplicate check, so that ten of each kind can wait at once. Even
        // numbers are resumes, whose replies carry no data, and odd ones are versions.
        if (i % 2) Queue(new CJPDAVersionVMCommand);
        else Queue(new CJPDAResumeVMCommand(0));
    }
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kQueued; ++i) {
        ASSERT_TRUE(f.peer.ReadCommand(id, set, command)) << i;
        const bool isVersion = i % 2;
        EXPECT_EQ(std::make_pair(set, command), std::make_pair(1, isVersion ? 1 : 9)) << i;
        ASSERT_TRUE(isVersion ? f.peer.Write(Packet(34, std::uint32_t(id), 0x80, 0, 0, version))
                              : f.peer.Write(Packet(11, std::uint32_t(id), 0x80, 0, 0, {})));
    }
    // One version from the start and 20 / 2 from the queue make 11. The last command, number 19,
    // is a version, so its text shows that all the replies were handled.
    ASSERT_TRUE(f.c.transcript.WaitFor("<Version>", 20, 1 + kQueued / 2));
    // Waiting for the timeout each would take a second at least.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(f.c.transcript.Text().find("VM error"), std::string::npos) << f.c.transcript.Text();
}

// An event no request asked for is skipped by its layout, so the VM's
// death after it in the same packet is still read.
TEST(FakeVMPeer, UnaskedEventBeforeAnotherInOnePacket)
{
    Faked f;
    ASSERT_TRUE(f.peer.Accept());
    // Kind 2 for a request 9 that was never made. After these 5 bytes come 8 + 1 + 16 + 8 = 33
    // more, which the reader must step over exactly to find the death event.
    Bytes breakpoint = {2, 0, 0, 0, 9};
    breakpoint.insert(breakpoint.end(), 8, 1);  // thread
    breakpoint.push_back(1);                    // location: tag
    breakpoint.insert(breakpoint.end(), 16, 2); // class and method
    breakpoint.insert(breakpoint.end(), 8, 0);  // index
    ASSERT_TRUE(f.peer.Write(Composite({breakpoint, VMDeath()})));
    EXPECT_TRUE(f.c.transcript.WaitFor("The Java VM has died"));
    EXPECT_EQ(f.c.Ended(), 0u);

    Faked cut;
    ASSERT_TRUE(cut.peer.Accept());
    // Breaks off after 3 of the thread id's 8 bytes, so the event cannot be skipped and the
    // connection ends with a message.
    Bytes shortEvent = {2, 0, 0, 0, 9, 1, 1, 1};
    ASSERT_TRUE(cut.peer.Write(Composite({shortEvent})));
    EXPECT_TRUE(cut.c.transcript.WaitFor("does not hold what it announces"));
    EXPECT_EQ(cut.c.Ended(), 0u);
}

} // namespace
