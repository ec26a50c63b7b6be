/*
 * Picks the transport, the server flag, the host and the port out of a JVM option string by plain
 * text search, and puts together the command line that starts the program. The constructor parses
 * once; SetPort later rewrites the address inside the same string, so that m_options and m_port
 * stay in step. The static functions work on their arguments alone, apart from the look at the
 * file system for the transport's library.
 */
#include "java/jdwp/JDWPLaunchOptions.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/handle.h"
#include "platform/base/utf.h"

#include <cstdlib>

namespace {

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind(u'/');
    return slash < 0 ? CString() : path.Left(slash);
}

// Without a slash the search gives -1, so Mid starts at 0 and the whole path is the name.
CString FileOf(const CString& path) { return path.Mid(path.ReverseFind(u'/') + 1); }

bool FileExists(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The path with every link on the way followed; the path itself when it
// cannot be opened.
CString FinalPath(const CString& path)
{
    HANDLE file = ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return path;
    char16_t buffer[4096] = {};
    const DWORD n = ::GetFinalPathNameByHandle(file, reinterpret_cast<LPWSTR>(buffer), 4096, 0);
    ::CloseHandle(file);
    // A result of 4096 or more is the size needed, not a path in the buffer, so the given path
    // serves instead.
    return n > 0 && n < 4096 ? CString(buffer) : path;
}

} // namespace

JDWPLaunchOptions::JDWPLaunchOptions(const CString& jvmOptions) : m_options(jvmOptions)
{
    Value(u"transport=", m_transport);
    CString server;
    m_server = Value(u"server=", server) && server.Trim() == u"y";
    CString address;
    if (Value(u"address=", address)) {
        address.Trim();
        // The last colon splits host from port: "box:8000" gives host "box" and port 8000, while
        // "8000" leaves the host empty.
        const int colon = address.ReverseFind(u':');
        if (colon >= 0) {
            m_host = address.Left(colon);
            address = address.Mid(colon + 1);
        }
        m_port = std::atoi(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(address)).c_str());
    }
}

bool JDWPLaunchOptions::Value(const char16_t* name, CString& value, int* start, int* end) const
{
    const int at = m_options.Find(name);
    if (at < 0) return false;
    const int from = at + int(std::char_traits<char16_t>::length(name));
    int to = m_options.Find(u',', from);
    if (to < 0) to = m_options.GetLength();
    // A blank ends the agent's options too: what follows is another option.
    const int blank = m_options.Find(u' ', from);
    if (blank >= 0 && blank < to) to = blank;
    value = m_options.Mid(from, to - from);
    if (start) *start = from;
    if (end) *end = to;
    return true;
}

void JDWPLaunchOptions::SetPort(int port)
{
    CString address;
    int start = 0, end = 0;
    // With no address in the options there is nothing to replace, and m_port keeps its value too.
    if (!Value(u"address=", address, &start, &end)) return;
    CString text;
    if (m_host.IsEmpty())
        text.Format(u"%i", port);
    else
        text.Format(u"%s:%i", static_cast<LPCTSTR>(m_host), port);
    // The value is replaced whole, host included: "address=box:0,suspend=n" with port 5005 becomes
    // "address=box:5005,suspend=n".
    m_options = m_options.Left(start) + text + m_options.Mid(end);
    m_port = port;
}

bool JDWPLaunchOptions::TransportInstalled(const CString& toolPath, const CString& transport)
{
    const CString library = u"lib" + transport + u".so";
    const CString folder = FolderOf(FinalPath(toolPath));
    // For a tool at /jdk/bin/jdb this looks in /jdk/bin first, then in /jdk/lib.
    return FileExists(folder + u"/" + library) || FileExists(FolderOf(folder) + u"/lib/" + library);
}

CString JDWPLaunchOptions::ProgramPath(const CString& toolPath)
{
    CString program = toolPath;
    if (FileOf(toolPath) == u"jdb") program = FolderOf(toolPath) + u"/java";
    program.Trim();
    if (program.Find(u' ') >= 0) program = u"\"" + program + u"\"";
    return program;
}

CString JDWPLaunchOptions::CommandLine(const CString& program, const CString& options, const CString& given)
{
    CString rest;
    // A quoted program may hold blanks, so its end is the closing quote and not the first blank.
    // When that quote is missing, nothing is carried over.
    if (!given.IsEmpty() && given[0] == u'"') {
        const int close = given.Find(u'"', 1);
        if (close >= 0) rest = given.Mid(close + 1);
    } else {
        const int space = given.Find(u' ');
        if (space >= 0) rest = given.Mid(space);
    }
    return program + u" " + options + u" " + rest.TrimLeft();
}
