// The agent's options as the debugger reads them, the port filled in, and
// the program and command line that start the debugged program.
#include "java/jdwp/JDWPLaunchOptions.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

std::string N(const CString& s) { return vesk::Utf16ToUtf8(static_cast<LPCTSTR>(s)); }

// An option that is not given leaves its member empty, false or 0. A colon in the address parts
// host from port: "box:8000" gives "box" and 8000, while a plain "8000" is all port and leaves the
// host empty.
TEST(JDWPLaunchOptions, ReadsTransportServerHostAndPort)
{
    const struct {
        const char16_t* options;
        const char* transport;
        bool server;
        const char* host;
        int port;
    } cases[] = {
        {u"-agentlib:jdwp=transport=dt_socket,server=y,address=8000", "dt_socket", true, "", 8000},
        {u"-agentlib:jdwp=transport=dt_socket,address=box:8000,suspend=y", "dt_socket", false, "box", 8000},
        {u"-agentlib:jdwp=transport=dt_socket,address=127.0.0.1:0", "dt_socket", false, "127.0.0.1", 0},
        {u"-agentlib:jdwp=transport=dt_socket,address=*:5005", "dt_socket", false, "*", 5005},
        // The host is read from the address's own value, never past it.
        {u"-agentlib:jdwp=address=8000,suspend=y -Dx=a:b", "", false, "", 8000},
        {u"-agentlib:jdwp=transport=dt_shmem,server=n", "dt_shmem", false, "", 0},
    };
    for (const auto& k : cases) {
        JDWPLaunchOptions o(k.options);
        EXPECT_EQ(N(o.m_transport), k.transport) << N(k.options);
        EXPECT_EQ(o.m_server, k.server) << N(k.options);
        EXPECT_EQ(N(o.m_host), k.host) << N(k.options);
        EXPECT_EQ(o.m_port, k.port) << N(k.options);
    }
}

// Only the port within the address changes: the host before it and the options after it must
// survive, since this text is what the debugged program is started with. An address without a host
// is replaced whole, so "address=0" becomes "address=7".
TEST(JDWPLaunchOptions, APickedPortGoesIntoTheAddress)
{
    JDWPLaunchOptions withHost(u"-agentlib:jdwp=transport=dt_socket,address=127.0.0.1:0,suspend=y");
    withHost.SetPort(40123);
    EXPECT_EQ(N(withHost.m_options), "-agentlib:jdwp=transport=dt_socket,address=127.0.0.1:40123,suspend=y");
    EXPECT_EQ(withHost.m_port, 40123);
    JDWPLaunchOptions bare(u"-agentlib:jdwp=transport=dt_socket,address=0");
    bare.SetPort(7);
    EXPECT_EQ(N(bare.m_options), "-agentlib:jdwp=transport=dt_socket,address=7");
}

TEST(JDWPLaunchOptions, ProgramAndCommandLine)
{
    // A path to jdb is turned into the java beside it, as the agent option is one for java.
    EXPECT_EQ(N(JDWPLaunchOptions::ProgramPath(u"/opt/jdk/bin/jdb")), "/opt/jdk/bin/java");
    EXPECT_EQ(N(JDWPLaunchOptions::ProgramPath(u"/opt/jdk/bin/java")), "/opt/jdk/bin/java");
    // A path with a blank comes back quoted, so that it stays one word on the command line.
    EXPECT_EQ(N(JDWPLaunchOptions::ProgramPath(u"/opt/my jdk/bin/java")), "\"/opt/my jdk/bin/java\"");
    // The first word of the given command line makes way for the program and the agent's options;
    // the arguments after it are kept.
    EXPECT_EQ(N(JDWPLaunchOptions::CommandLine(u"/j/java", u"-agentlib:jdwp=x", u"java -cp /a Main")),
              "/j/java -agentlib:jdwp=x -cp /a Main");
    // A quoted first word is dropped up to its closing quote, not up to the blank inside it.
    EXPECT_EQ(N(JDWPLaunchOptions::CommandLine(u"/j/java", u"-agentlib:jdwp=x", u"\"/my java\" Main 1")),
              "/j/java -agentlib:jdwp=x Main 1");
    // With no arguments to keep, the blank after the options remains.
    EXPECT_EQ(N(JDWPLaunchOptions::CommandLine(u"/j/java", u"-agentlib:jdwp=x", u"java")), "/j/java -agentlib:jdwp=x ");
}

// Debian puts the JDK's programs behind links: the library is found beside
// the real program.
TEST(JDWPLaunchOptions, TransportLibraryFoundThroughLinks)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("jdwp-transport-" + std::to_string(getpid()));
    fs::create_directories(root / "jdk/bin");
    fs::create_directories(root / "jdk/lib");
    fs::create_directories(root / "links");
    std::ofstream(root / "jdk/bin/java") << "";
    // An empty file is enough, because the test asks only whether the library is there.
    std::ofstream(root / "jdk/lib/libdt_socket.so") << "";
    // No lib folder stands next to "links", so the library can be found only by following the link
    // to jdk/bin/java and looking in jdk/lib.
    fs::create_symlink(root / "jdk/bin/java", root / "links/java");
    const CString linked(vesk::Utf8ToUtf16((root / "links/java").string()).c_str());
    EXPECT_TRUE(JDWPLaunchOptions::TransportInstalled(linked, u"dt_socket"));
    EXPECT_FALSE(JDWPLaunchOptions::TransportInstalled(linked, u"dt_shmem"));
    // A program path that leads nowhere must give false, not an exception.
    EXPECT_FALSE(JDWPLaunchOptions::TransportInstalled(u"/no/such/java", u"dt_socket"));
    // The checks above are EXPECTs, so a failed one still lets the test get here and clear the
    // folder.
    fs::remove_all(root);
}

} // namespace
