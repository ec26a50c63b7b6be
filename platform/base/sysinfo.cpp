/*
 * Answers Windows-style questions about the system on a POSIX host: version, user and computer
 * name, processors, memory, and message texts. The version figures are fixed constants, while
 * names, processor count and memory are asked of the host at each call, with fallbacks where it
 * gives no answer. Message formatting runs in stages: FormatMessage picks a source text,
 * HighestInsert finds how many arguments to fetch, and Expand walks the text, using ParseInsert to
 * recognise an insert and FormatInsert to print it. Failures are reported through the last error
 * with a zero or FALSE result. The one piece of shared state is a read-only message table built on
 * first use.
 */
#include "platform/base/sysinfo.h"

#include "platform/base/environment.h"
#include "platform/base/utf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// GetVersionEx and GetVersion both read these constants, so their answers agree. The build number
// has to stay below 0x8000: GetVersion shifts it into the upper 16 bits, where a larger one would
// set the top bit, which callers take as the mark of a system that is not NT.
constexpr DWORD kMajor = 10, kMinor = 0, kBuild = 19045;

// Compiled for both structure types, which is why the extended part goes through reinterpret_cast.
// Pass extended as true only with an OSVERSIONINFOEX, since the additional fields lie beyond the
// end of the plain structure.
template <class Info>
BOOL FillVersion(Info* info, bool extended)
{
    info->dwMajorVersion = kMajor;
    info->dwMinorVersion = kMinor;
    info->dwBuildNumber = kBuild;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = 0;
    if (extended) {
        auto* ex = reinterpret_cast<OSVERSIONINFOEX*>(info);
        ex->wServicePackMajor = 0;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0x100; // VER_SUITE_SINGLEUSERTS, as a desktop reports
        ex->wProductType = VER_NT_WORKSTATION;
        ex->wReserved = 0;
    }
    return TRUE;
}

// The caller must have stored the structure's size in its first DWORD. That size, not the pointer
// type of the chosen overload, decides how much is written, so an OSVERSIONINFOEX passed as a
// plain OSVERSIONINFO pointer is still filled completely.
BOOL VersionInto(void* info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD size = *static_cast<DWORD*>(info);
    if (size == sizeof(OSVERSIONINFOEX)) return FillVersion(static_cast<OSVERSIONINFOEX*>(info), true);
    if (size == sizeof(OSVERSIONINFO)) return FillVersion(static_cast<OSVERSIONINFO*>(info), false);
    // A size matching neither structure leaves the caller's memory untouched.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
}

// --------------------------------------------------------------------------
// System message texts

const std::map<DWORD, const char16_t*>& SystemMessages()
{
    // A function-local static is built once, on the first call, and C++ makes that construction
    // thread-safe. Later calls only read it, so no lock is needed. Texts are stored without a line
    // end, which FormatMessage adds.
    static const std::map<DWORD, const char16_t*> table = {
        {0, u"The operation completed successfully."},
        {1, u"Incorrect function."},
        {2, u"The system cannot find the file specified."},
        {3, u"The system cannot find the path specified."},
        {4, u"The system cannot open the file."},
        {5, u"Access is denied."},
        {6, u"The handle is invalid."},
        {8, u"Not enough memory resources are available to process this command."},
        {13, u"The data is invalid."},
        {14, u"Not enough memory resources are available to complete this operation."},
        {15, u"The system cannot find the drive specified."},
        {16, u"The directory cannot be removed."},
        {17, u"The system cannot move the file to a different disk drive."},
        {18, u"There are no more files."},
        {19, u"The media is write protected."},
        {21, u"The device is not ready."},
        {24, u"The program issued a command but the command length is incorrect."},
        {29, u"The system cannot write to the specified device."},
        {30, u"The system cannot read from the specified device."},
        {31, u"A device attached to the system is not functioning."},
        {32, u"The process cannot access the file because it is being used by another process."},
        {33, u"The process cannot access the file because another process has locked a portion of the file."},
        {38, u"Reached the end of the file."},
        {39, u"The disk is full."},
        {50, u"The request is not supported."},
        {53, u"The network path was not found."},
        {80, u"The file exists."},
        {82, u"The directory or file cannot be created."},
        {87, u"The parameter is incorrect."},
        {109, u"The pipe has been ended."},
        {111, u"The file name is too long."},
        {112, u"There is not enough space on the disk."},
        {120, u"This function is not supported on this system."},
        {122, u"The data area passed to a system call is too small."},
        {123, u"The filename, directory name, or volume label syntax is incorrect."},
        {126, u"The specified module could not be found."},
        {127, u"The specified procedure could not be found."},
        {131, u"An attempt was made to move the file pointer before the beginning of the file."},
        {145, u"The directory is not empty."},
        {161, u"The specified path is invalid."},
        {170, u"The requested resource is in use."},
        {183, u"Cannot create a file when that file already exists."},
        {193, u"%1 is not a valid Win32 application."},
        {203, u"The system could not find the environment option that was entered."},
        {206, u"The filename or extension is too long."},
        {234, u"More data is available."},
        {259, u"No more data is available."},
        {267, u"The directory name is invalid."},
        {288, u"Attempt to release mutex not owned by caller."},
        {299, u"Only part of a ReadProcessMemory or WriteProcessMemory request was completed."},
        {317, u"The system cannot find message text for message number 0x%1 in the message file for %2."},
        {1004, u"Invalid flags."},
        {1009, u"The configuration registry database is corrupt."},
        {1010, u"The configuration registry key is invalid."},
        {1011, u"The configuration registry key could not be opened."},
        {1012, u"The configuration registry key could not be read."},
        {1013, u"The configuration registry key could not be written."},
        {1018, u"Illegal operation attempted on a registry key that has been marked for deletion."},
        {1113, u"No mapping for the Unicode character exists in the target multi-byte code page."},
        {1155, u"No application is associated with the specified file for this operation."},
        {1168, u"Element not found."},
        {1223, u"The operation was canceled by the user."},
        {1359, u"An internal error occurred."},
        {1400, u"Invalid window handle."},
        {1401, u"Invalid menu handle."},
        {1402, u"Invalid cursor handle."},
        {1403, u"Invalid accelerator table handle."},
        {1404, u"Invalid hook handle."},
        {1408, u"Invalid window; it belongs to other thread."},
        {1410, u"Class already exists."},
        {1411, u"Class does not exist."},
        {1412, u"Class still has open windows."},
        {1413, u"Invalid index."},
        {1418, u"Thread does not have a clipboard open."},
        {1436, u"Child windows cannot have menus."},
        {1460, u"This operation returned because the timeout period expired."},
        {1804, u"The specified datatype is invalid."},
        {1812, u"The specified image file did not contain a resource section."},
        {1813, u"The specified resource type cannot be found in the image file."},
        {1814, u"The specified resource name cannot be found in the image file."},
        {1816, u"Not enough quota is available to process this command."},
        {1921, u"The name of the file cannot be resolved by the system."},
        {10004, u"A blocking operation was interrupted by a call to WSACancelBlockingCall."},
        {10013, u"An attempt was made to access a socket in a way forbidden by its access permissions."},
        {10014, u"The system detected an invalid pointer address in attempting to use a pointer argument in a call."},
        {10022, u"An invalid argument was supplied."},
        {10024, u"Too many open sockets."},
        {10035, u"A non-blocking socket operation could not be completed immediately."},
        {10036, u"A blocking operation is currently executing."},
        {10037, u"An operation was attempted on a non-blocking socket that already had an operation in progress."},
        {10038, u"An operation was attempted on something that is not a socket."},
        {10039, u"A required address was omitted from an operation on a socket."},
        {10040, u"A message sent on a datagram socket was larger than the internal message buffer or some other network limit, or the buffer used to receive a datagram into was smaller than the datagram itself."},
        {10041, u"A protocol was specified in the socket function call that does not support the semantics of the socket type requested."},
        {10042, u"An unknown, invalid, or unsupported option or level was specified in a getsockopt or setsockopt call."},
        {10043, u"The requested protocol has not been configured into the system, or no implementation for it exists."},
        {10044, u"The support for the specified socket type does not exist in this address family."},
        {10045, u"The attempted operation is not supported for the type of object referenced."},
        {10046, u"The protocol family has not been configured into the system or no implementation for it exists."},
        {10047, u"An address incompatible with the requested protocol was used."},
        {10048, u"Only one usage of each socket address (protocol/network address/port) is normally permitted."},
        {10049, u"The requested address is not valid in its context."},
        {10050, u"A socket operation encountered a dead network."},
        {10051, u"A socket operation was attempted to an unreachable network."},
        {10052, u"The connection has been broken due to keep-alive activity detecting a failure while the operation was in progress."},
        {10053, u"An established connection was aborted by the software in your host machine."},
        {10054, u"An existing connection was forcibly closed by the remote host."},
        {10055, u"An operation on a socket could not be performed because the system lacked sufficient buffer space or because a queue was full."},
        {10056, u"A connect request was made on an already connected socket."},
        {10057, u"A request to send or receive data was disallowed because the socket is not connected and (when sending on a datagram socket using a sendto call) no address was supplied."},
        {10058, u"A request to send or receive data was disallowed because the socket had already been shut down in that direction with a previous shutdown call."},
        {10060, u"A connection attempt failed because the connected party did not properly respond after a period of time, or established connection failed because connected host has failed to respond."},
        {10061, u"No connection could be made because the target machine actively refused it."},
        {10063, u"A name component or a name was too long."},
        {10064, u"A socket operation failed because the destination host was down."},
        {10065, u"A socket operation was attempted to an unreachable host."},
        {10092, u"The Windows Sockets version requested is not supported."},
        {10093, u"Either the application has not called WSAStartup, or WSAStartup failed."},
        {11001, u"No such host is known."},
        {11002, u"This is usually a temporary error during hostname resolution and means that the local server did not receive a response from an authoritative server."},
        {11003, u"A non-recoverable error occurred during a database lookup."},
        {11004, u"The requested name is valid, but no data of the requested type was found."},
        {0x80004001, u"Not implemented"},
        {0x80004002, u"No such interface supported"},
        {0x80004003, u"Invalid pointer"},
        {0x80004004, u"Operation aborted"},
        {0x80004005, u"Unspecified error"},
        {0x8000FFFF, u"Catastrophic failure"},
    };
    return table;
}

// Looks up the full value first, then unwraps an HRESULT that carries a Win32 code: 0x80070005 is
// not in the table, its upper half is 0x8007, so code 5 gives "Access is denied." Values such as
// 0x80004005 have entries of their own. Returns null for an unknown id.
const char16_t* SystemMessage(DWORD id)
{
    const auto& table = SystemMessages();
    auto it = table.find(id);
    if (it == table.end() && (id & 0xFFFF0000u) == 0x80070000u) it = table.find(id & 0xFFFF);
    return it == table.end() ? nullptr : it->second;
}

// --------------------------------------------------------------------------
// Inserts

std::u16string Pad(std::u16string s, int width, bool left)
{
    // The width is a minimum: longer text passes through uncut, and a width of 0 means no padding.
    // "ab" with width 5 becomes three spaces and "ab", or "ab" and three spaces when left-aligned.
    if (width > 0 && s.size() < static_cast<std::size_t>(width)) {
        const std::u16string fill(static_cast<std::size_t>(width) - s.size(), u' ');
        s = left ? s + fill : fill + s;
    }
    return s;
}

// Formats one argument by a printf-style format ("s", "d", "08X", "I64u", "hs" ...).
std::u16string FormatInsert(const std::u16string& spec, DWORD_PTR arg)
{
    // The specification is read in printf order: flags, width, precision, size prefix, conversion.
    // For "08X" the 0 is taken as a flag and 8 as the width, so the argument 255 prints as
    // "000000FF".
    std::string flags;
    std::size_t i = 0;
    while (i < spec.size() && std::strchr("-+ #0", static_cast<char>(spec[i])) && spec[i] < 0x80)
        flags += static_cast<char>(spec[i++]);
    // A precision of -1 means none was given. A point without digits sets it to 0, which for a
    // string yields empty text.
    int width = 0, precision = -1;
    while (i < spec.size() && spec[i] >= u'0' && spec[i] <= u'9') width = width * 10 + (spec[i++] - u'0');
    if (i < spec.size() && spec[i] == u'.') {
        precision = 0;
        for (++i; i < spec.size() && spec[i] >= u'0' && spec[i] <= u'9';) precision = precision * 10 + (spec[i++] - u'0');
    }
    bool wide64 = false, narrow = false, wideStr = false;
    // Collects size prefixes until none matches. Longer spellings must be tested before their own
    // beginnings: "I64" and "I32" before "I", and "ll" before "l", otherwise "I64u" would lose
    // only its "I" and the 6 would be taken for the conversion. An empty rest matches nothing and
    // ends the loop.
    for (;;) {
        const std::u16string_view rest = std::u16string_view(spec).substr(std::min(i, spec.size()));
        if (rest.starts_with(u"I64") || rest.starts_with(u"ll")) { wide64 = true; i += rest[0] == u'I' ? 3 : 2; }
        else if (rest.starts_with(u"I32")) i += 3;
        else if (rest.starts_with(u"h")) { narrow = true; ++i; }
        else if (rest.starts_with(u"l") || rest.starts_with(u"w")) { wideStr = true; ++i; }
        else if (rest.starts_with(u"I")) { wide64 = sizeof(void*) == 8; ++i; }
        else break;
    }
    // A specification that ends before its conversion is treated as a string, so "%1!10!" prints a
    // string padded to 10 characters.
    const char16_t conv = i < spec.size() ? spec[i] : u's';
    const bool left = flags.find('-') != std::string::npos;
    if (conv == u's' || conv == u'S') {
        std::u16string s;
        // Plain "s" means UTF-16 and "hs" narrow text. "S" is the opposite: narrow by default,
        // UTF-16 with an "l" or "w" prefix. Narrow text is read as UTF-8.
        const bool asNarrow = (conv == u'S' && !wideStr) || (conv == u's' && narrow);
        if (!arg) s = u"(null)";
        else if (asNarrow) s = vesk::Utf8ToUtf16(reinterpret_cast<const char*>(arg));
        else s = reinterpret_cast<const char16_t*>(arg);
        // The cut comes after the string has been read to its terminator, so the argument must be
        // null-terminated even when a precision is given.
        if (precision >= 0 && s.size() > static_cast<std::size_t>(precision)) s.resize(static_cast<std::size_t>(precision));
        return Pad(s, width, left);
    }
    if (conv == u'c' || conv == u'C') {
        // "C" and "hc" keep only the low byte of the argument, while "c" keeps a whole UTF-16
        // unit.
        std::u16string s(1, static_cast<char16_t>((conv == u'C' || narrow) ? static_cast<unsigned char>(arg) : arg));
        return Pad(s, width, left);
    }
    // An unsupported conversion prints as nothing and does not fail the message. The 0x80 test is
    // needed because the cast drops the high byte: U+0164 would otherwise pass as "d".
    if (!std::strchr("diuxXop", static_cast<char>(conv)) || conv >= 0x80) return u"";
    // The format is rebuilt from the parsed parts instead of being handed on, because its length
    // modifier has to match the type passed to snprintf. "ld" therefore becomes plain "%d" with an
    // int; "l" on the host may mean 64 bits, but here it means 32.
    std::string fmt = "%" + flags;
    if (width) fmt += std::to_string(width);
    if (precision >= 0) fmt += "." + std::to_string(precision);
    char out[128];
    // Pointers ignore flags, width and precision and print as upper-case hex with leading zeros,
    // 16 digits in a 64-bit build and 8 in a 32-bit one.
    if (conv == u'p') {
        std::snprintf(out, sizeof out, "%0*llX", int(sizeof(void*) * 2), static_cast<unsigned long long>(arg));
    } else if (wide64) {
        fmt += "ll";
        fmt += static_cast<char>(conv);
        std::snprintf(out, sizeof out, fmt.c_str(), static_cast<unsigned long long>(arg));
    } else if (conv == u'd' || conv == u'i') {
        fmt += static_cast<char>(conv);
        // Only the low 32 bits of the argument slot count. Narrowing to DWORD and then to int
        // restores the sign, so a slot holding 0xFFFFFFFF prints as -1.
        std::snprintf(out, sizeof out, fmt.c_str(), static_cast<int>(static_cast<DWORD>(arg)));
    } else {
        fmt += static_cast<char>(conv);
        std::snprintf(out, sizeof out, fmt.c_str(), static_cast<unsigned>(static_cast<DWORD>(arg)));
    }
    return vesk::Utf8ToUtf16(out);
}

// Reads an insert "%N" or "%N!spec!" at text[i] == '%'. Returns its length
// (0 when there is none).
std::size_t ParseInsert(std::u16string_view text, std::size_t i, int& number, std::u16string& spec)
{
    std::size_t j = i + 1;
    // Insert numbers start at 1. "%0", "%%" and "%n" therefore return 0 here and are left for the
    // caller to handle as escapes.
    if (j >= text.size() || text[j] < u'1' || text[j] > u'9') return 0;
    number = text[j++] - u'0';
    // At most two digits belong to the number: "%12" is insert 12, and "%123" is insert 12
    // followed by a literal 3.
    if (j < text.size() && text[j] >= u'0' && text[j] <= u'9') number = number * 10 + (text[j++] - u'0');
    spec.assign(1, u's');
    if (j < text.size() && text[j] == u'!') {
        const std::size_t close = text.find(u'!', j + 1);
        // "%2!08X!" gives number 2, the specification "08X" and length 7. Without a closing mark
        // the first one stays ordinary text: "%1! done" is insert 1 as a string, length 2,
        // followed by "! done".
        if (close != std::u16string_view::npos) {
            spec = std::u16string(text.substr(j + 1, close - j - 1));
            j = close + 1;
        }
    }
    return j - i;
}

// Returns the highest insert number, not how many inserts there are, because arguments are fetched
// by position: a text holding only "%3" needs three arguments.
int HighestInsert(std::u16string_view text)
{
    int highest = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') continue;
        int n = 0;
        std::u16string spec;
        if (std::size_t len = ParseInsert(text, i, n, spec)) {
            highest = std::max(highest, n);
            // The loop adds one more, so the scan resumes right behind the insert.
            i += len - 1;
        } else {
            // Steps over the escaped character too. In "%%1" the second percent sign must not be
            // taken for the start of insert 1.
            ++i;
        }
    }
    return highest;
}

// Appends the expanded text to out. Returns false as soon as an insert has no argument to go with
// it; out then holds a partial result, which FormatMessage throws away.
bool Expand(std::u16string_view text, DWORD flags, const std::vector<DWORD_PTR>& args, bool haveArgs,
            std::u16string& out)
{
    const bool ignoreInserts = flags & FORMAT_MESSAGE_IGNORE_INSERTS;
    // Only the full mask value has an effect: line breaks in the source become spaces. Other line
    // widths in these bits are ignored.
    const bool flowLines = (flags & FORMAT_MESSAGE_MAX_WIDTH_MASK) == FORMAT_MESSAGE_MAX_WIDTH_MASK;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (flowLines && (c == u'\r' || c == u'\n')) {
            // A CR LF pair counts as one break and gives one space. Breaks written as %n are
            // handled further down and survive.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += u' ';
            continue;
        }
        // A percent sign at the very end has nothing to escape and is copied as it is.
        if (c != u'%' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        int number = 0;
        std::u16string spec;
        if (const std::size_t len = ParseInsert(text, i, number, spec)) {
            if (ignoreInserts) {
                // The insert is copied with its number and specification so that it can be filled
                // in later. Other escapes, such as %n and %t, are still expanded in this mode.
                out.append(text.substr(i, len));
            } else {
                // ParseInsert never yields a number below 1, so subtracting 1 for the index cannot
                // wrap.
                if (!haveArgs || static_cast<std::size_t>(number) > args.size()) return false;
                out += FormatInsert(spec, args[static_cast<std::size_t>(number) - 1]);
            }
            i += len - 1;
            continue;
        }
        const char16_t d = text[++i];
        switch (d) {
        // "%0" ends the message: whatever follows is dropped, including a line end at the close of
        // the text.
        case u'0': return true;
        case u'n': out += u"\r\n"; break;
        case u'r': out += u'\r'; break;
        case u't': out += u'\t'; break;
        // Other characters stand for themselves, so "%%" gives "%" and "%." gives ".".
        default: out += d; break;
        }
    }
    return true;
}

} // namespace

BOOL GetVersionEx(LPOSVERSIONINFO info) { return VersionInto(info); }
BOOL GetVersionEx(LPOSVERSIONINFOEX info) { return VersionInto(info); }

// Packs the major version into the low byte, the minor into the next and the build into the upper
// half: 10, 0 and 19045 give 0x4A65000A.
DWORD GetVersion() { return kMajor | (kMinor << 8) | (kBuild << 16); }

namespace {

// The two callers differ in what size means on success. For the name "ann" 4 characters are
// needed: countNul stores 4, otherwise 3 is stored. On failure size receives the needed 4,
// terminator included, in both cases.
BOOL CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD size, DWORD tooSmallError, bool countNul)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    // A null buffer takes the same path as one that is too small, so callers can ask for the
    // length first and allocate afterwards.
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(tooSmallError);
        return FALSE;
    }
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
    *size = countNul ? needed : needed - 1;
    return TRUE;
}

} // namespace

BOOL GetUserName(LPWSTR buffer, LPDWORD size)
{
    std::string name;
    struct passwd pw {};
    struct passwd* result = nullptr;
    char buf[4096];
    // pw_name points into buf, so it is copied into the string while buf is alive. The effective
    // user is asked for, not the one who started the session.
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_name)
        name = result->pw_name;
    if (name.empty()) name = vesk::GetEnv("USER").value_or(vesk::GetEnv("LOGNAME").value_or(""));
    // A user without an account entry or environment variable, as can happen in a container, is
    // named by the numeric id, so the name is never empty.
    if (name.empty()) name = std::to_string(geteuid());
    return CopyName(vesk::Utf8ToUtf16(name), buffer, size, ERROR_INSUFFICIENT_BUFFER, true);
}

BOOL GetComputerName(LPWSTR buffer, LPDWORD size)
{
    char host[256] = {};
    // The buffer is zeroed and its last byte withheld from gethostname, so the name is terminated
    // even if it was truncated.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) std::strcpy(host, "LOCALHOST");
    // Keeps the host part only, so "pc1.lan" becomes "PC1". The upper-casing below touches ASCII
    // letters alone and leaves the bytes of multi-byte UTF-8 characters as they are.
    std::string name(host, std::strcspn(host, "."));
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
    return CopyName(vesk::Utf8ToUtf16(name), buffer, size, ERROR_BUFFER_OVERFLOW, false);
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    // There is no result to report a failure with, so a null pointer is ignored. The structure is
    // zeroed next, and fields not set below, such as the processor type on ARM64, read as 0.
    if (!info) return;
    *info = SYSTEM_INFO{};
#if defined(__x86_64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwProcessorType = 8664;
#elif defined(__aarch64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__i386__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info->dwProcessorType = 586;
#else
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
    const long page = sysconf(_SC_PAGESIZE);
    info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    // The address range and the allocation granularity below are fixed values chosen by pointer
    // size, not measured on the host.
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress =
        reinterpret_cast<LPVOID>(sizeof(void*) == 8 ? 0x7FFFFFFEFFFFull : 0x7FFEFFFFull);
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    if (cpus < 1) cpus = 1;
    info->dwNumberOfProcessors = static_cast<DWORD>(cpus);
    const unsigned bits = sizeof(DWORD_PTR) * 8;
    // Sets one bit for each processor, so 8 processors give 0xFF. The full mask is a separate case
    // because shifting by the width of the type or more is undefined in C++.
    info->dwActiveProcessorMask =
        static_cast<unsigned long>(cpus) >= bits ? ~DWORD_PTR(0) : (DWORD_PTR(1) << cpus) - 1;
    info->dwAllocationGranularity = 65536;
    info->wProcessorLevel = 6;
}

BOOL GlobalMemoryStatusEx(LPMEMORYSTATUSEX status)
{
    // The caller must set dwLength to the exact structure size before the call.
    if (!status || status->dwLength != sizeof(MEMORYSTATUSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::map<std::string, ULONGLONG> kb;
    std::ifstream in("/proc/meminfo");
    std::string key;
    ULONGLONG value = 0;
    std::string unit;
    // Each line holds a key with its colon, a number and usually the unit kB. Reading the rest of
    // the line discards the unit and also copes with lines that have none.
    while (in >> key >> value) {
        std::getline(in, unit);
        kb[key] = value;
    }
    // Looking up a missing key inserts it with the value 0, so absent entries simply count as
    // nothing. The figures are in kilobytes, hence the factor 1024.
    ULONGLONG total = kb["MemTotal:"] * 1024;
    ULONGLONG avail = (kb.count("MemAvailable:") ? kb["MemAvailable:"] : kb["MemFree:"]) * 1024;
    // Without a usable /proc/meminfo the totals come from sysconf page counts. It returns -1 for
    // an unknown value, which must not reach the unsigned arithmetic.
    if (total == 0) {
        const long pages = sysconf(_SC_PHYS_PAGES), free = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
        total = ULONGLONG(pages > 0 ? pages : 0) * ULONGLONG(page > 0 ? page : 4096);
        avail = ULONGLONG(free > 0 ? free : 0) * ULONGLONG(page > 0 ? page : 4096);
    }
    status->ullTotalPhys = total;
    status->ullAvailPhys = avail;
    // Percentage in use: 16 GB in total with 4 GB available gives 75. Capping the available amount
    // at the total keeps the unsigned subtraction from wrapping.
    status->dwMemoryLoad = total ? static_cast<DWORD>((total - std::min(avail, total)) * 100 / total) : 0;
    // As on Windows, the page file figures cover physical memory and swap together, not swap
    // alone.
    status->ullTotalPageFile = total + kb["SwapTotal:"] * 1024;
    status->ullAvailPageFile = avail + kb["SwapFree:"] * 1024;
    status->ullTotalVirtual = sizeof(void*) == 8 ? 0x7FFFFFFE0000ull : 0x7FFE0000ull;
    ULONGLONG used = 0;
    std::ifstream self("/proc/self/status");
    std::string line;
    while (std::getline(self, line))
        if (line.rfind("VmSize:", 0) == 0) used = std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    // The process's own mapped size is subtracted from the fixed total, capped so that the result
    // stops at 0. If the status file cannot be read, the whole range counts as available.
    status->ullAvailVirtual = status->ullTotalVirtual - std::min(used, status->ullTotalVirtual);
    status->ullAvailExtendedVirtual = 0;
    return TRUE;
}

// Returns the number of characters without the terminator, or 0 with the last error set. If
// several source flags are given, a string wins over the system table and that over a module. The
// language parameter is ignored, as the table has one language.
DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD messageId, DWORD, LPWSTR buffer, DWORD size,
                    va_list* arguments)
{
    std::u16string text;
    if (flags & FORMAT_MESSAGE_FROM_STRING) {
        if (!source) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        text = static_cast<const char16_t*>(source);
    } else if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
        const char16_t* message = SystemMessage(messageId);
        if (!message) {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
        text = message;
        // Added before expansion, so the line-flowing mode turns it into a single trailing space.
        text += u"\r\n";
    } else if (flags & FORMAT_MESSAGE_FROM_HMODULE) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND); // modules carry no message tables here
        return 0;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }

    std::vector<DWORD_PTR> args;
    const bool haveArgs = arguments != nullptr;
    // Without arguments a text that has no inserts still formats normally. One that has them, such
    // as system message 193 with its %1, then fails in Expand unless inserts are ignored.
    if (haveArgs && !(flags & FORMAT_MESSAGE_IGNORE_INSERTS)) {
        const int count = HighestInsert(text);
        if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) {
            // The array must hold at least as many entries as the highest insert number, even if
            // lower numbers do not appear in the text.
            const auto* array = reinterpret_cast<const DWORD_PTR*>(arguments);
            args.assign(array, array + count);
        } else {
            va_list copy;
            // Reading from a copy leaves the caller's own list where it was. Each argument is
            // fetched as a pointer-sized slot, and FormatInsert narrows it later.
            va_copy(copy, *arguments);
            for (int i = 0; i < count; ++i) args.push_back(va_arg(copy, DWORD_PTR));
            va_end(copy);
        }
    }
    std::u16string out;
    if (!Expand(text, flags, args, haveArgs, out)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // In this mode buffer is really the address of a pointer, which receives the new block; the
    // caller owns it and releases it with LocalFree. Size becomes a minimum in characters: a text
    // of 20 with size 0 allocates 21, with size 64 it allocates 64.
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        const std::size_t chars = std::max<std::size_t>(out.size() + 1, size);
        auto* block = static_cast<LPWSTR>(LocalAlloc(LMEM_FIXED, chars * sizeof(WCHAR)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        out.copy(block, out.size());
        block[out.size()] = 0;
        *reinterpret_cast<LPWSTR*>(buffer) = block;
        return static_cast<DWORD>(out.size());
    }
    // Text is never truncated: 20 characters need a size of at least 21, and with less the buffer
    // is left unwritten.
    if (out.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    out.copy(buffer, out.size());
    buffer[out.size()] = 0;
    return static_cast<DWORD>(out.size());
}

