/*
 * Runs the program under test against an X server and gives tests the means to drive it and see
 * its state. External tools such as xdotool, xprop and xclip go through RunTool, windows are
 * queried and grabbed through one shared XConnection, and whatever takes time is polled with
 * WaitUntil. A ProgramHarness takes a per-server lock, builds a private folder tree, starts the
 * program in it with a controlled environment, and on destruction ends the program before it drops
 * the tree and the lock. Pictures become Image objects, which the Find and Shows functions search
 * for toolbars, panes, tabs and the splash by colour. WindowManager and HiDpiScreen add a window
 * manager or a second server for their lifetime; since TestDisplay reads the environment anew at
 * each call, HiDpiScreen redirects later tool calls by changing two variables.
 */
#include "tests/program/ProgramHarness.h"
#include "tests/program/XConnection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace fs = std::filesystem;

namespace progtest {

namespace {

using Clock = std::chrono::steady_clock;

// The environment of a child: ours with some names replaced.
class ChildEnvironment {
public:
    // Splits at the first equals sign, so "A=b=c" keeps "b=c" as the value of A; an entry without
    // one is dropped.
    ChildEnvironment()
    {
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto eq = entry.find('=');
            if (eq != std::string::npos) vars_[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
    }
    // Replaces an inherited value of the same name, since the map holds one value per name; the
    // child never sees a name twice.
    void Set(const std::string& name, const std::string& value) { vars_[name] = value; }
    // Valid while this object lives and is not changed.
    char** Block()
    {
        // All strings are built before the first pointer is taken: a growing vector moves its
        // strings, and pointers collected on the way would dangle.
        strings_.clear();
        for (const auto& [k, v] : vars_) strings_.push_back(k + "=" + v);
        pointers_.clear();
        for (auto& s : strings_) pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

private:
    // The names and values as set; strings_ and pointers_ are rebuilt from it at each Block call.
    std::map<std::string, std::string> vars_;
    // Owns the "NAME=value" texts that pointers_ refers to.
    std::vector<std::string> strings_;
    // The null-terminated array the spawn calls expect.
    std::vector<char*> pointers_;
};

// The pointers lead into the strings of args, which must outlive the result and stay unchanged
// until the spawn call has returned. The closing null marks the end for exec.
std::vector<char*> ArgvOf(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Kills a child and reaps it.
void KillAndReap(pid_t pid)
{
    ::kill(pid, SIGKILL);
    // A signal may interrupt the wait, which is then repeated; another error, such as a child
    // already reaped, ends the loop.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Follows the shell's convention: an exit with 3 gives 3, an end by SIGKILL (9) gives 128 + 9 =
// 137. A status that is neither gives -1.
int DecodeStatus(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Base 0 lets strtoul take both decimal ids and ids written with 0x. Words that are not a number
// to their last character are skipped, and so is 0, which stands for "no window" throughout the
// harness.
std::vector<XWindow> ParseIds(const std::string& text)
{
    std::vector<XWindow> ids;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(word.c_str(), &end, 0);
        if (end && *end == '\0' && id) ids.push_back(id);
    }
    return ids;
}

// The 32 bytes hold the prefix, the 16 digits of a 64-bit id and the closing zero.
std::string Hex(XWindow id)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", id);
    return buf;
}

// The result is read from the output alone, whatever the exit code, so a tool that could not start
// looks like a search without a match.
std::vector<XWindow> Search(const std::string& kind, const std::string& regex, bool onlyVisible)
{
    std::vector<std::string> argv{"xdotool", "search"};
    if (onlyVisible) argv.push_back("--onlyvisible");
    argv.push_back(kind);
    argv.push_back(regex);
    const CommandResult r = RunTool(argv, Ms(5000));
    return ParseIds(r.out); // xdotool answers 1 when nothing matches
}

} // namespace

// Read at each call and not kept, so a changed variable takes effect for the next tool or program
// started. The CTest resource wins over VESK_TEST_DISPLAY; with neither, the result is empty.
std::string TestDisplay()
{
    // Run by CTest with X servers as resources, the test gets one of its own:
    // "id:d<N>,slots:1" names display :N.
    if (const char* group = std::getenv("CTEST_RESOURCE_GROUP_0_XSERVER")) {
        const std::string g = group;
        const auto at = g.find("id:d");
        if (at != std::string::npos) {
            const auto end = g.find(',', at);
            // For "id:d12,slots:1" the match is at 0 and the comma at 6, so two characters from
            // position 4 are taken and the display is ":12". Without a comma the rest of the text
            // is the number.
            return ":" + g.substr(at + 4, end == std::string::npos ? std::string::npos : end - at - 4);
        }
    }
    const char* d = std::getenv("VESK_TEST_DISPLAY");
    return d ? d : "";
}

// Reads both outputs until the tool has closed them, then reaps it; one limit covers both phases.
// A process the tool leaves behind with the pipes open therefore holds the call up to the limit.
CommandResult RunTool(const std::vector<std::string>& argvIn, Ms limit)
{
    CommandResult result;
    std::vector<std::string> args = argvIn;
    std::vector<char*> argv = ArgvOf(args);
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps these descriptors out of children; the copies made for 1 and 2 by the
    // dup2 actions lose that flag and stay open in the tool.
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return result;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input from /dev/null gives a tool that reads it an immediate end of file, where the test
    // runner's own input could make it wait.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    ChildEnvironment env;
    // Names the display under test even where the test runner's own DISPLAY is another one.
    env.Set("DISPLAY", TestDisplay());
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env.Block());
    // The parent's write ends are closed along with this: while they are open, the reads below
    // would never see an end of file.
    posix_spawn_file_actions_destroy(&actions);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The spawn calls return the error number themselves instead of setting errno, so rc goes to
    // strerror.
    if (rc != 0) {
        ::close(outPipe[0]);
        ::close(errPipe[0]);
        result.err = std::string("cannot start ") + argvIn[0] + ": " + std::strerror(rc);
        return result;
    }
    const auto deadline = Clock::now() + limit;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        // Computed anew each round, so output that trickles in cannot stretch the limit. A poll
        // that times out comes back here and finds nothing left.
        const auto left = std::chrono::duration_cast<Ms>(deadline - Clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        const int n = ::poll(fds, 2, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            // A finished pipe has fd -1, which poll ignores. POLLHUP counts as readable because a
            // closed pipe may report it alone, and the read returning 0 is what ends that pipe.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
            // Up to 4096 bytes are taken per round; what is left makes the next poll return at
            // once. An interrupted read changes nothing and is tried again.
            if (got > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(got));
            } else if (got == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) ::close(f.fd);
    // What the tool wrote before the limit stays in out and err; the exit code is set to -1.
    if (result.timedOut) {
        KillAndReap(pid);
        result.exitCode = -1;
        return result;
    }
    // The pipes are closed; the tool ends at once or is made to.
    int status = 0;
    // A tool may close its outputs and go on running, so the wait is polled against the same
    // deadline instead of blocking.
    while (true) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) {
            result.exitCode = DecodeStatus(status);
            break;
        }
        if (w < 0 && errno != EINTR) break;
        if (Clock::now() > deadline) {
            KillAndReap(pid);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(Ms(5));
    }
    return result;
}

// The condition is tried before the clock is looked at, so even a zero limit tests it once. With a
// limit of 120 ms and a quick condition the tries come at about 0, 50, 100 and 150 ms; a slow
// condition can run past the limit, as it is not interrupted.
bool WaitUntil(const std::function<bool()>& done, Ms limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(Ms(50));
    }
}

// Three marker bytes, a one-byte count of characters, then two bytes per character with the low
// one first: "ab" gives FF FE FF 02 61 00 62 00. The text must be ASCII and short enough for its
// length to fit the count byte.
std::string ArchivedString(const std::string& ascii)
{
    std::string out = {'\xFF', '\xFE', '\xFF', static_cast<char>(ascii.size())};
    for (char c : ascii) out += std::string{c, '\0'};
    return out;
}

// A file that cannot be opened reads as an empty text, which suits polling; a caller that must
// tell it from an empty file checks for existence, as WaitForFile does.
std::string ReadFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates the folders on the way and replaces an existing file. The stream is a temporary, so the
// file is written out and closed before the function returns.
void WriteFileText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// ---- X windows -------------------------------------------------------------

std::vector<XWindow> FindWindowsByTitle(const std::string& regex, bool onlyVisible)
{
    return Search("--name", regex, onlyVisible);
}

std::vector<XWindow> FindWindowsByClass(const std::string& regex, bool onlyVisible)
{
    return Search("--class", regex, onlyVisible);
}

// The pattern is searched for anywhere in the title, so an exact title needs ^ and $ around it.
// With several matches the first one xdotool lists is taken; 0 means none came within the limit.
XWindow WaitForWindowByTitle(const std::string& regex, Ms limit)
{
    XWindow found = 0;
    WaitUntil(
        [&] {
            const auto ids = FindWindowsByTitle(regex);
            if (!ids.empty()) found = ids.front();
            return found != 0;
        },
        limit);
    return found;
}

XWindow WaitForWindowByClass(const std::string& regex, Ms limit)
{
    XWindow found = 0;
    WaitUntil(
        [&] {
            const auto ids = FindWindowsByClass(regex);
            if (!ids.empty()) found = ids.front();
            return found != 0;
        },
        limit);
    return found;
}

bool WaitForNoWindowByTitle(const std::string& regex, Ms limit)
{
    return WaitUntil([&] { return FindWindowsByTitle(regex).empty(); }, limit);
}

// Without a connection to the display the answer is the same as for a window without information:
// nothing.
std::optional<WindowInfo> GetWindowInfo(XWindow id)
{
    XConnection* x = XConnection::Shared();
    return x ? x->Info(id) : std::nullopt;
}

std::string WindowTitle(XWindow id)
{
    XConnection* x = XConnection::Shared();
    return x ? x->Title(id) : std::string();
}

// Returns the whole line xprop prints, such as "_NET_WM_PID(CARDINAL) = 1234", not the bare value.
std::string WindowProperty(XWindow id, const std::string& name)
{
    const CommandResult r = RunTool({"xprop", "-id", Hex(id), name}, Ms(5000));
    // xprop also succeeds for a property the window lacks and says so in its output, so the exit
    // code alone is not enough.
    if (!r.Ok() || r.out.find("not found") != std::string::npos) return {};
    std::string t = r.out;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    return t;
}

std::vector<XWindow> RootChildrenTopFirst()
{
    XConnection* x = XConnection::Shared();
    return x ? x->RootChildrenTopFirst() : std::vector<XWindow>();
}

// A message box has exactly the title "Vesk Pro" and is narrower than widthBelow; the width rules
// out a larger window with the same title. Returns 0 when none is shown, so it can be polled for
// both coming and going.
XWindow MessageBoxOf(int widthBelow)
{
    for (XWindow id : FindWindowsByTitle("^Vesk Pro$")) {
        const auto info = GetWindowInfo(id);
        if (info && info->viewable && info->width < widthBelow) return id;
    }
    return 0;
}

// Takes the topmost window that bypasses the window manager and has a title; the title is the
// tip's text. Untitled windows of that kind are passed over.
std::string ShownTooltip()
{
    for (const WindowInfo& top : ViewableTopLevelsTopFirst()) {
        if (!top.overrideRedirect) continue;
        std::string title = WindowTitle(top.id);
        if (!title.empty()) return title;
    }
    return {};
}

// Returns the last text seen, which is empty when no tip shows at the end of the wait.
std::string TooltipAt(XWindow window, int x, int y)
{
    // The tip of the tool the pointer leaves may show a moment longer: the
    // new tool's tip is another text, or the same once that moment is over.
    const std::string left = ShownTooltip();
    // Taken before the move, so the move itself counts towards the 800 ms after which an unchanged
    // text is accepted as the new tool's tip.
    const auto moved = std::chrono::steady_clock::now();
    std::string tip;
    MovePointer(window, x, y);
    WaitUntil(
        [&] {
            tip = ShownTooltip();
            return !tip.empty() && (tip != left || std::chrono::steady_clock::now() - moved > Ms(800));
        },
        Ms(2500));
    return tip;
}

// Stacking order is kept, with the topmost first. A window that has gone since the list was made
// gives no information and is left out.
std::vector<WindowInfo> ViewableTopLevelsTopFirst()
{
    std::vector<WindowInfo> out;
    for (XWindow id : RootChildrenTopFirst())
        if (auto info = GetWindowInfo(id); info && info->viewable) out.push_back(*info);
    return out;
}

// Looks at the topmost window alone and waits until it is neither main nor below: passing an open
// menu as below finds the submenu that opens over it. A window narrower than 20 pixels does not
// count as a popup.
std::optional<WindowInfo> OpenedPopupOver(XWindow main, XWindow below)
{
    std::optional<WindowInfo> popup;
    const bool opened = WaitUntil([&] {
        const auto tops = ViewableTopLevelsTopFirst();
        if (tops.empty() || tops.front().id == main || tops.front().id == below || tops.front().width < 20) return false;
        popup = tops.front();
        return true;
    });
    return opened ? popup : std::nullopt;
}

std::optional<WindowInfo> OpenedPopup(XWindow main) { return OpenedPopupOver(main, main); }

// 0 is the top, so the smaller index lies in front. The result is -1 for a window that is not a
// direct child of the root, as happens when a window manager has put it inside a frame.
int StackingIndex(XWindow id)
{
    const auto ids = RootChildrenTopFirst();
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

// ---- Input -----------------------------------------------------------------

std::string ReadClipboard()
{
    // xclip fails when nobody owns the clipboard; that reads as empty.
    const CommandResult r = RunTool({"xclip", "-o", "-selection", "clipboard"}, Ms(3000));
    return r.Ok() ? r.out : std::string();
}

// The click gives the edit the focus, then the keys select and copy everything in it. The
// clipboard's former content is replaced and the text stays selected.
std::string CopyTextOfEditAt(XWindow id, int x, int y)
{
    if (!Click(id, x, y) || !Key("ctrl+Home ctrl+shift+End ctrl+c")) return {};
    std::string text;
    WaitUntil([&] { return !(text = ReadClipboard()).empty(); }, Ms(3000));
    return text;
}

bool FocusWindow(XWindow id)
{
    // With --sync xdotool returns once the window has the focus, so keys sent next arrive there.
    return RunTool({"xdotool", "windowfocus", "--sync", std::to_string(id)}, Ms(5000)).Ok();
}

XWindow FocusedWindow()
{
    // With -f the window that holds the focus itself is named, not a parent of it that has a
    // class.
    const CommandResult r = RunTool({"xdotool", "getwindowfocus", "-f"}, Ms(5000));
    return r.Ok() ? static_cast<XWindow>(std::strtoull(r.out.c_str(), nullptr, 10)) : 0;
}

// Chords separated by spaces go out in order from one xdotool run, so "alt+v r" is not split by
// the start of another process. Success means the keys were sent, not that the program has acted
// on them.
bool Key(const std::string& keys)
{
    std::vector<std::string> argv{"xdotool", "key", "--delay", "30"};
    std::istringstream in(keys);
    std::string k;
    while (in >> k) argv.push_back(k);
    return RunTool(argv, Ms(5000)).Ok();
}

bool TypeText(const std::string& text)
{
    // At 20 ms a character, 500 characters would use up the 10 seconds, so texts must stay well
    // below that.
    return RunTool({"xdotool", "type", "--delay", "20", text}, Ms(10000)).Ok();
}

// Coordinates are relative to the window, or to the screen when id is 0.
bool MovePointer(XWindow id, int x, int y)
{
    // A synchronous move waits for the pointer to move, and so waits to its
    // limit when the pointer is already there: it comes from a pixel beside.
    std::vector<std::string> argv{"xdotool"};
    // For x = 10 the pointer goes to 9 and then to 10; for x = 0 it goes to 1 first, as -1 would
    // lie outside. Just the second move is waited for.
    for (const int dx : {x > 0 ? -1 : 1, 0}) {
        argv.push_back("mousemove");
        if (dx == 0) argv.push_back("--sync");
        if (id) {
            argv.push_back("--window");
            argv.push_back(std::to_string(id));
        }
        argv.push_back(std::to_string(x + dx));
        argv.push_back(std::to_string(y));
    }
    return RunTool(argv, Ms(5000)).Ok();
}

bool Click(XWindow id, int x, int y, int button)
{
    if (!MovePointer(id, x, y)) return false;
    return RunTool({"xdotool", "click", std::to_string(button)}, Ms(5000)).Ok();
}

// Finds the package's javac in its file list and cuts "/bin/javac" off:
// "/usr/lib/jvm/java-17-openjdk-amd64/bin/javac" gives the folder before "/bin". Empty when the
// package is not installed.
std::string PackagedJdk()
{
    const CommandResult listed = RunTool({"dpkg", "-L", "openjdk-17-jdk-headless"});
    std::istringstream lines(listed.out);
    const std::string tail = "/bin/javac";
    for (std::string line; std::getline(lines, line);)
        if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            return line.substr(0, line.size() - tail.size());
    return {};
}

bool DoubleClick(XWindow id, int x, int y)
{
    // Both clicks come from one xdotool run 80 ms apart; two separate runs could lie too far apart
    // to count as a double click.
    return MovePointer(id, x, y) && RunTool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}).Ok();
}

// ---- Screenshots -------------------------------------------------------------

namespace {

std::uint32_t BigEndian32(const unsigned char* p)
{
    // The casts come before the shifts: a byte of 128 or more shifted by 24 as an int would reach
    // the sign bit.
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The PNG predictor: of left (a), above (b) and upper left (c), the one nearest to a + b - c. For
// 10, 20 and 12 the estimate is 18 with distances 8, 2 and 6, so 20 is returned. Ties go to a,
// then b; another order would decode wrong pixels.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

} // namespace

// Collects the header and the packed data, unpacks them and undoes each row's filter into plain
// RGB. Anything damaged or of an unsupported kind gives nothing; checksums are not compared, and
// alpha is dropped.
std::optional<Image> Image::LoadPng(const fs::path& path)
{
    const std::string file = ReadFileText(path);
    const auto* d = reinterpret_cast<const unsigned char*>(file.data());
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (file.size() < 8 || std::memcmp(d, kSignature, 8) != 0) return std::nullopt;
    std::uint32_t width = 0, height = 0;
    int depth = 0, colourType = -1, interlace = 0;
    std::string idat;
    // A chunk is 4 bytes of length, 4 of type, the body and 4 of checksum, hence 12 + length. A
    // header chunk with a body of 13 takes 25 bytes, so the next one starts at 8 + 25 = 33.
    for (size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = BigEndian32(d + at);
        // Checked before the body is touched, so a false length cannot lead past the end of the
        // file.
        if (at + 12 + length > file.size()) return std::nullopt;
        const std::string type(file, at + 4, 4);
        const unsigned char* body = d + at + 8;
        if (type == "IHDR" && length >= 13) {
            width = BigEndian32(body);
            height = BigEndian32(body + 4);
            depth = body[8];
            colourType = body[9];
            interlace = body[12];
        } else if (type == "IDAT") {
            // The image data may be split over several chunks but is one compressed stream, so the
            // parts are joined before unpacking.
            idat.append(reinterpret_cast<const char*>(body), length);
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    // Eight-bit RGB as the harness writes pictures (and the grey and alpha variants).
    int channels = 0;
    // Maps PNG's colour type to bytes per pixel: grey, RGB, grey with alpha, RGB with alpha.
    // Palette pictures are refused.
    switch (colourType) {
    case 0: channels = 1; break;
    case 2: channels = 3; break;
    case 4: channels = 2; break;
    case 6: channels = 4; break;
    default: return std::nullopt;
    }
    // The size limits come before the buffers are made: at 16384 by 16384 with four channels, raw
    // already needs about 1 GiB.
    if (depth != 8 || interlace != 0 || width == 0 || height == 0 || width > 16384 || height > 16384)
        return std::nullopt;
    const size_t stride = size_t(width) * channels;
    // Each row is preceded by one byte that names its filter.
    std::vector<unsigned char> raw((stride + 1) * height);
    uLongf rawSize = raw.size();
    // The unpacked size must match exactly; a short stream would leave rows that were never
    // written.
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) != Z_OK ||
        rawSize != raw.size())
        return std::nullopt;
    // PNG defines the row above the first as zeros.
    std::vector<unsigned char> prior(stride, 0), row(stride);
    Image image;
    image.width_ = static_cast<int>(width);
    image.height_ = static_cast<int>(height);
    image.rgb_.resize(size_t(width) * height * 3);
    for (std::uint32_t y = 0; y < height; ++y) {
        const unsigned char* line = raw.data() + y * (stride + 1);
        const int filter = line[0];
        for (size_t i = 0; i < stride; ++i) {
            // The filters work on the same channel of the neighbouring pixel, so the step back is
            // one pixel's bytes, not one byte. Left of the first pixel counts as 0.
            const int a = i >= size_t(channels) ? row[i - channels] : 0;
            const int b = prior[i];
            const int c = i >= size_t(channels) ? prior[i - channels] : 0;
            int v = line[1 + i];
            switch (filter) {
            case 0: break;
            case 1: v += a; break;
            case 2: v += b; break;
            case 3: v += (a + b) / 2; break;
            case 4: v += Paeth(a, b, c); break;
            default: return std::nullopt;
            }
            // Filter sums wrap at 256: 200 + 100 = 300 is stored as 44.
            row[i] = static_cast<unsigned char>(v);
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row.data() + size_t(x) * channels;
            unsigned char* o = image.rgb_.data() + (size_t(y) * width + x) * 3;
            if (channels >= 3) {
                o[0] = p[0], o[1] = p[1], o[2] = p[2];
            } else {
                // Grey goes into all three channels, so the searches see one pixel format.
                o[0] = o[1] = o[2] = p[0];
            }
        }
        // The finished row becomes the one above. The buffer swapped in holds old bytes, but each
        // is overwritten before it is read.
        prior.swap(row);
    }
    return image;
}

// rgb must hold width * height * 3 bytes, row by row from the top; nothing checks it here, and At
// relies on it.
Image::Image(int width, int height, std::vector<std::uint8_t> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb))
{
}

// Writes the form LoadPng reads: 8-bit RGB in a single data chunk. Returns false when packing or
// writing fails.
bool Image::SavePng(const fs::path& path) const
{
    const auto put32 = [](std::string& out, std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xff));
    };
    std::string png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&](const char* type, const std::string& body) {
        put32(png, static_cast<std::uint32_t>(body.size()));
        // The checksum covers type and body but not the length, so the two are joined first.
        const std::string typed = type + body;
        png += typed;
        put32(png, static_cast<std::uint32_t>(
                       crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
    };
    std::string raw;
    raw.reserve((std::size_t(width_) * 3 + 1) * height_);
    for (int y = 0; y < height_; ++y) {
        raw.push_back(0); // no filter
        raw.append(reinterpret_cast<const char*>(rgb_.data()) + std::size_t(y) * width_ * 3, std::size_t(width_) * 3);
    }
    // The fastest packing: pictures are taken at every step of a wait.
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(raw.size())));
    // Goes in as the buffer's capacity and comes back as the packed length, which is what the data
    // chunk uses.
    uLongf packedSize = packed.size();
    if (compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 1) != Z_OK)
        return false;
    std::string header;
    put32(header, static_cast<std::uint32_t>(width_));
    put32(header, static_cast<std::uint32_t>(height_));
    // The explicit count keeps the zero bytes, at the first of which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, no interlace
    chunk("IHDR", header);
    chunk("IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
    chunk("IEND", "");
    // An error here is not looked at: if the folder is missing, opening the file fails and the
    // result says so.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << png;
    return static_cast<bool>(out);
}

// Points outside give a default Rgb, so searches may probe a few pixels past the edge without
// checks of their own.
Rgb Image::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const auto* p = rgb_.data() + (size_t(y) * width_ + x) * 3;
    return {p[0], p[1], p[2]};
}

// An empty rectangle stands for the whole picture. In a 100 by 50 picture {90, 40, 20, 20} becomes
// {90, 40, 10, 10}, and one wholly outside comes out with no area. Clip once: such an empty result
// passed in again would mean the whole picture.
Rect Image::Clip(Rect r) const
{
    if (r.width <= 0 || r.height <= 0) return {0, 0, width_, height_};
    const int x0 = std::clamp(r.x, 0, width_), y0 = std::clamp(r.y, 0, height_);
    const int x1 = std::clamp(r.x + r.width, 0, width_), y1 = std::clamp(r.y + r.height, 0, height_);
    return {x0, y0, x1 - x0, y1 - y0};
}

int Image::DistinctColours(Rect r) const
{
    r = Clip(r);
    // One bit per possible colour: the program's start waits on this for
    // every screenshot, and sorting a window's pixels in the sanitized test
    // build cost more than the program took to start.
    std::vector<std::uint64_t> seen(std::size_t(1) << 18);
    int distinct = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        const std::uint8_t* p = rgb_.data() + (std::size_t(y) * width_ + r.x) * 3;
        for (int x = 0; x < r.width; ++x, p += 3) {
            const std::uint32_t colour = (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
            // The upper 18 bits pick the word and the lower 6 the bit: colour 65 is bit 1 of word
            // 1.
            std::uint64_t& word = seen[colour >> 6];
            const std::uint64_t bit = std::uint64_t(1) << (colour & 63);
            if (!(word & bit)) {
                word |= bit;
                ++distinct;
            }
        }
    }
    return distinct;
}

// Counts pixels whose largest and smallest channel differ by more than 80. Greys differ by 0 and a
// pale {212, 208, 200} by 12, while {200, 60, 60} differs by 140 and counts.
int Image::SaturatedPixels(Rect r) const
{
    r = Clip(r);
    int count = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Rgb c = At(x, y);
            count += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) > 80;
        }
    return count;
}

int Image::DarkPixels(Rect r, int below) const
{
    r = Clip(r);
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            if (At(x, y).Brightness() < below) ++n;
    return n;
}

int Image::DarkestBrightness(Rect r) const
{
    r = Clip(r);
    // Remains 256 when the area holds no pixel.
    int darkest = 256;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) darkest = std::min(darkest, At(x, y).Brightness());
    return darkest;
}

Rgb Image::MostCommon(Rect r) const
{
    r = Clip(r);
    std::map<std::uint32_t, int> counts;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Rgb c = At(x, y);
            ++counts[(std::uint32_t(c.r) << 16) | (c.g << 8) | c.b];
        }
    std::uint32_t best = 0;
    int most = -1;
    // The map runs from the lowest colour value up and a later one must be strictly more frequent,
    // so a tie goes to the lower value. An area without pixels gives black.
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, best = colour;
    return {std::uint8_t(best >> 16), std::uint8_t(best >> 8), std::uint8_t(best)};
}

namespace {

// Blue must clearly lead both other channels: {0, 0, 128} passes, while greys and white fail
// whatever their brightness.
bool IsCaptionBlue(const Rgb& c) { return c.b >= 80 && c.b > c.r + 40 && c.b > c.g + 30; }

} // namespace

namespace {

// A gripper's ridge runs down as a light column, the shadow two pixels to
// its right, then the second ridge's light column, for ten rows (the second
// ridge's dark side lies under the buttons' area).
ToolbarGripper FindGripperFrom(const Image& image, int top)
{
    constexpr Rgb light{255, 255, 255}, shadow{128, 128, 128};
    // Stopping 12 rows above the bottom keeps the ten compared rows inside the picture. Just the
    // left 40 columns above row 160 are searched, and the colours must match exactly.
    for (int y = top; y < 160 && y < image.Height() - 12; ++y)
        for (int x = 0; x < 40; ++x) {
            bool ridge = true;
            for (int dy = 0; dy < 10 && ridge; ++dy)
                ridge = image.At(x, y + dy) == light && image.At(x + 2, y + dy) == shadow &&
                        image.At(x + 3, y + dy) == light;
            if (ridge) return {x, y};
        }
    return {};
}

} // namespace

// Where a second gripper lies close below the first, the lower one is returned; a lone one is
// returned itself. With the first at row 24 the second search starts at 36 and accepts rows up to
// 63. A negative x means none was found.
ToolbarGripper FindToolbarGripper(const Image& image)
{
    const ToolbarGripper first = FindGripperFrom(image, 20);
    if (first.x < 0) return first;
    const ToolbarGripper next = FindGripperFrom(image, first.y + 12);
    return next.x >= 0 && next.y < first.y + 40 ? next : first;
}

// Takes the bar's most frequent colour as its face and returns the centre column of each wide
// enough stretch that differs from it, from left to right.
std::vector<int> ToolbarButtonsAlong(const Image& shot, const ToolbarGripper& g)
{
    const int top = g.y + 1, bottom = g.y + 17; // inside the bar's edges
    std::map<std::uint32_t, int> counts;
    for (int y = top; y <= bottom; ++y)
        for (int x = g.x; x < shot.Width(); ++x) {
            const Rgb c = shot.At(x, y);
            ++counts[(c.r << 16) | (c.g << 8) | c.b];
        }
    std::uint32_t face = 0;
    int most = 0;
    for (const auto& [colour, n] : counts)
        if (n > most) most = n, face = colour;
    // Small differences from the face, up to 11 per channel, still count as face.
    const auto isFace = [&](Rgb c) {
        const int r = int(face >> 16), gr = int((face >> 8) & 0xFF), b = int(face & 0xFF);
        return std::abs(c.r - r) < 12 && std::abs(c.g - gr) < 12 && std::abs(c.b - b) < 12;
    };
    std::vector<int> centres;
    int start = -1, end = -1;
    // Starts 8 columns in, past the gripper's own ridges, which would otherwise count as ink.
    for (int x = g.x + 8; x <= shot.Width(); ++x) {
        bool ink = false;
        for (int y = top; x < shot.Width() && y <= bottom && !ink; ++y) ink = !isFace(shot.At(x, y));
        if (ink) {
            if (start < 0) start = x;
            end = x;
        } else if (start >= 0 && x - end > 2) {
            // At least 9 columns are needed, so a separator line is no button. A stretch from 40
            // to 55 gives the centre 47.
            if (end - start >= 8) centres.push_back((start + end) / 2);
            start = -1;
        }
    }
    return centres;
}

// Looks in each row for 200 near-white pixels on end and takes the rows that start at the common
// left edge as the page. Without such a row the page comes back as it was constructed.
EditorPage FindEditorPage(const Image& shot)
{
    const auto paper = [](Rgb c) { return c.r >= 250 && c.g >= 250 && c.b >= 250; };
    EditorPage page;
    std::vector<std::pair<int, int>> rows; // row, start of its run
    for (int y = 0; y < shot.Height(); ++y) {
        int run = 0;
        for (int x = 0; x < shot.Width(); ++x) {
            run = paper(shot.At(x, y)) ? run + 1 : 0;
            if (run == 200) {
                // When the run reaches 200 at column 259, it began at 259 - 200 + 1 = 60. The
                // search of the row stops there, so page.right is a column known to lie in the
                // paper, not the paper's far edge.
                rows.emplace_back(y, x - run + 1);
                page.right = std::max(page.right, x);
                break;
            }
        }
    }
    if (rows.empty()) return page;
    // Most rows start their paper at the text's left edge (window edges are
    // single white lines further left); the page's rows are those.
    std::vector<int> starts;
    for (const auto& row : rows) starts.push_back(row.second);
    std::sort(starts.begin(), starts.end());
    // The median ignores a few stray rows: starts of 0, 60, 60, 60 and 61 give 60.
    page.left = starts[starts.size() / 2];
    for (const auto& [y, start] : rows) {
        // Two columns of play either way; rows that start elsewhere change neither top nor bottom.
        if (std::abs(start - page.left) > 2) continue;
        if (page.top < 0) page.top = y;
        page.bottom = y;
    }
    return page;
}

// Scans a band from 215 to 60 pixels above the bottom, in a strip that begins at column 50, and
// returns the middle row of each text line from the top down.
std::vector<int> OutputPanelTextRows(const Image& shot, int width, int height)
{
    std::vector<int> rows;
    int runStart = -1;
    for (int y = height - 215; y < height - 60; ++y) {
        const bool ink = shot.DarkPixels(Rect{50, y, width / 2 - 40, 1}) > 0;
        if (ink && runStart < 0) runStart = y;
        if (!ink && runStart >= 0) {
            // Ink fewer than 5 rows high is a rule or a border, not text. Ink in rows 500 to 508
            // ends at y = 509 and gives 504.
            if (y - runStart >= 5) rows.push_back((runStart + y) / 2);
            runStart = -1;
        }
    }
    return rows;
}

// The splash is known by the middle of the window: a light face colour with less blue than red,
// and more than 20 dark pixels of lettering on it. An empty light area fails the second test.
bool ShowsSplash(const Image& image)
{
    const Rect middle{image.Width() / 2 - 120, image.Height() / 2 - 40, 240, 60};
    const Rgb face = image.MostCommon(middle);
    return face.r > 190 && face.r < 225 && face.b < face.r && image.DarkPixels(middle, 80) > 20;
}

// Finds the title bar by its blue, then the columns in it that are mostly not blue, trims these to
// boxes and keeps the close group at the right end. The boxes are returned from left to right;
// without a title bar there are none.
std::vector<Rect> CaptionButtons(const Image& image, Rect area)
{
    area = image.Clip(area);
    // The title bar: the first run of rows with a long stretch of the caption colour.
    // Its first row is blue from end to end (the buttons begin below it),
    // which gives the bar's left and right.
    int top = -1, bottom = -1, left = area.x, right = area.x + area.width;
    for (int y = area.y; y < area.y + area.height; ++y) {
        int run = 0, longest = 0, longestEnd = 0;
        for (int x = area.x; x < area.x + area.width; ++x) {
            run = IsCaptionBlue(image.At(x, y)) ? run + 1 : 0;
            if (run > longest) longest = run, longestEnd = x + 1;
        }
        // Shorter blue stretches, such as icons or selected text, do not make a title bar.
        const bool bar = longest >= 100;
        if (bar && top < 0) {
            top = y;
            left = longestEnd - longest;
            right = longestEnd;
        }
        if (!bar && top >= 0) {
            bottom = y;
            break;
        }
    }
    if (top < 0) return {};
    // The bar reached the lower edge of the area without a row that ends it.
    if (bottom < 0) bottom = area.y + area.height;
    // Button columns: within the bar, hardly any caption colour from top to bottom.
    const int rows = bottom - top;
    std::vector<std::pair<int, int>> runs;
    int start = -1;
    // Goes one column past the bar, where button is false, so that a run touching the right edge
    // is closed too.
    for (int x = left; x <= right; ++x) {
        bool button = false;
        if (x < right) {
            int blue = 0;
            for (int y = top; y < bottom; ++y) blue += IsCaptionBlue(image.At(x, y));
            // Less than half the column is blue; a button leaves some blue above and below itself.
            button = blue * 2 < rows;
        }
        if (button && start < 0) start = x;
        if (!button && start >= 0) {
            runs.push_back({start, x});
            start = -1;
        }
    }
    std::vector<Rect> buttons;
    for (const auto& [x0, x1] : runs) {
        // The middle column is used to trim the blue above and below the box.
        const int mid = (x0 + x1) / 2;
        int y0 = top, y1 = bottom;
        while (y0 < bottom && IsCaptionBlue(image.At(mid, y0))) ++y0;
        while (y1 > y0 && IsCaptionBlue(image.At(mid, y1 - 1))) --y1;
        const int height = y1 - y0, width = x1 - x0;
        if (height < 6 || width < 6) continue; // a letter of the title, not a button
        // Buttons that touch (minimise and maximise) come as one run.
        const int count = std::max(1, (width + height / 2) / (height + 2));
        for (int i = 0; i < count; ++i)
            buttons.push_back({x0 + width * i / count, y0, width / count, height});
    }
    // The buttons stand close together at the right end, away from the
    // title's letters: keep the button-sized boxes there.
    std::vector<Rect> atEnd;
    // Walks from the right and stops at the first box of another shape or more than 4 pixels away,
    // which is where the title's letters begin. Inserting at the front keeps the order from left
    // to right.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (it->width < it->height - 4 || it->width > 2 * it->height) break;
        if (!atEnd.empty() && atEnd.front().x - (it->x + it->width) > 4) break;
        atEnd.insert(atEnd.begin(), *it);
    }
    return atEnd;
}

// A missing picture or a failed save is recorded as a test failure, and the test goes on. After a
// failed save the picture is still returned.
std::optional<Image> Screenshot(XWindow id, const fs::path& png)
{
    XConnection* x = XConnection::Shared();
    std::optional<Image> shot = x ? x->Grab(id) : std::nullopt;
    if (!shot) {
        ADD_FAILURE() << "no picture of window " << Hex(id) << " on " << TestDisplay();
        return std::nullopt;
    }
    if (!shot->SavePng(png)) ADD_FAILURE() << "could not write " << png;
    return shot;
}

// ---- The program -------------------------------------------------------------

namespace {

// The display tests share one lock per X server: whoever holds it owns the
// pointer and the focus. Harnesses of one test process share one hold.
int g_serverLockFd = -1;
// The number of harnesses alive in this process; the lock is taken by the first and dropped with
// the last.
int g_serverLockUsers = 0;

// The lock file is named after the display at the time of the first hold: ":99" gives
// "/tmp/vesk-gtk-tests_99.lock".
void AcquireServerLock()
{
    if (g_serverLockUsers++ > 0) return;
    std::string name = TestDisplay();
    std::replace(name.begin(), name.end(), ':', '_');
    std::replace(name.begin(), name.end(), '/', '_');
    // Close-on-exec matters here: a flock lasts while any copy of the descriptor is open, so a
    // child that inherited it would keep the server locked.
    g_serverLockFd = ::open(("/tmp/vesk-gtk-tests" + name + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    // Tried without blocking and repeated, so that a server held for two minutes ends in a
    // reported failure and not in a test that hangs.
    if (g_serverLockFd >= 0 && !WaitUntil([] { return ::flock(g_serverLockFd, LOCK_EX | LOCK_NB) == 0; }, Ms(120000)))
        ADD_FAILURE() << "the X server stayed busy with other tests";
}

void ReleaseServerLock()
{
    if (--g_serverLockUsers > 0) return;
    // Closing the descriptor gives up the flock. The file itself stays for the next user.
    if (g_serverLockFd >= 0) ::close(g_serverLockFd);
    g_serverLockFd = -1;
}

} // namespace

// Takes the server lock first, then builds an installation, a work folder and a home of its own.
// Failures are recorded and do not throw where an error code is used; without a temporary folder
// root_ stays empty, which the destructor expects.
ProgramHarness::ProgramHarness()
{
    AcquireServerLock();

    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk-program.XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
    if (!::mkdtemp(pattern.data())) {
        ADD_FAILURE() << "cannot make a temporary folder: " << std::strerror(errno);
        return;
    }
    root_ = pattern;
    fs::create_directories(InstallDir());
    fs::create_directories(WorkDir());
    for (const char* d : {"home", "home/config", "home/data", "home/cache", "home/runtime"})
        fs::create_directories(root_ / d);
    // The XDG base directory rules want the runtime folder accessible to its owner alone.
    fs::permissions(root_ / "home/runtime", fs::perms::owner_all, fs::perm_options::replace);
    // The program finds its install folder through /proc/self/exe, so a
    // symbolic link would lead it back to the build tree: a hard link or a copy.
    std::error_code ec;
    // A hard link fails across file systems, for example with TMPDIR on another disk, and the copy
    // takes its place. The copy resets ec, so the check after it reports just the final outcome.
    fs::create_hard_link(VESK_PROGRAM_PATH, Executable(), ec);
    if (ec) fs::copy_file(VESK_PROGRAM_PATH, Executable(), ec);
    if (ec) ADD_FAILURE() << "cannot place the program: " << ec.message();
    fs::copy(VESK_TOOLS_SOURCE, ToolsDir(), fs::copy_options::recursive, ec);
    if (ec) ADD_FAILURE() << "cannot copy the tools folder: " << ec.message();
    fs::copy(VESK_IMAGES_SOURCE, InstallDir() / "Images", fs::copy_options::recursive, ec);
    if (ec) ADD_FAILURE() << "cannot copy the images folder: " << ec.message();
    fs::copy(VESK_DATA_SOURCE, InstallDir() / "data", fs::copy_options::recursive, ec);
    if (ec) ADD_FAILURE() << "cannot copy the data folder: " << ec.message();
    // Spelling
    // The spelling engine library and its dictionaries, as an installation
    // brings them.
    const fs::path ide = fs::path(VESK_PROGRAM_PATH).parent_path() / "Ide";
    for (const char* part : {"Lib", "Dictionaries"}) {
        // A build without the spelling parts is no error; the program is then installed without
        // them.
        if (!fs::exists(ide / part)) continue;
        fs::create_directories(InstallDir() / "Ide" / part);
        fs::copy(ide / part, InstallDir() / "Ide" / part, fs::copy_options::recursive, ec);
        if (ec) ADD_FAILURE() << "cannot copy the spelling engine: " << ec.message();
    }
    // Spelling end
}

// Ends the program first, then deals with its tree, and gives up the lock last, so that the next
// test does not meet this program on the screen.
ProgramHarness::~ProgramHarness()
{
    if (pid_ > 0 && !exitCode_) {
        ::kill(pid_, SIGTERM);
        if (!WaitForExit(kExitLimit)) ADD_FAILURE() << "the program did not end when the test was over";
    }
    if (!root_.empty()) {
        // A failed test keeps its tree for inspection, with the program's error output printed;
        // the environment variable keeps it for a passing test too.
        if (::testing::Test::HasFailure() || std::getenv("VESK_KEEP_PROGRAM_TREE")) {
            std::fprintf(stderr, "program test tree kept: %s\n", root_.c_str());
            const std::string err = Stderr();
            if (!err.empty()) std::fprintf(stderr, "---- program stderr ----\n%s\n", err.c_str());
        } else {
            std::error_code ec;
            fs::remove_all(root_, ec);
        }
    }
    ReleaseServerLock();
}

fs::path ProgramHarness::AddDocument(const std::string& relative, const std::string& text)
{
    const fs::path path = WorkDir() / relative;
    WriteFileText(path, text);
    return path;
}

// Writes into the harness's own copy of the tools folder, so replacing a shipped script there
// leaves the source tree as it is.
fs::path ProgramHarness::AddTool(const std::string& relative, const std::string& text)
{
    const fs::path path = ToolsDir() / relative;
    WriteFileText(path, text);
    return path;
}

// Prepares the settings file, the environment and the redirections, then spawns. True means the
// process was created; whether its window comes is for WaitForMainWindow to tell.
bool ProgramHarness::Start(const std::vector<std::string>& argsIn)
{
    if (pid_ > 0 && Running()) {
        ADD_FAILURE() << "the program runs already";
        return false;
    }
    // A program that has ended may be started again (a restart).
    pid_ = -1;
    // A code left from the last run would make Running answer false for the new process.
    exitCode_.reset();
    // The tip of the day would stand in front of every check: off, unless a
    // test chose otherwise in the settings it wrote.
    if (showTipAtStartup_ == TipAtStart::Off) {
        std::filesystem::create_directories(DataDir());
        const std::string settings = fs::exists(SettingsFile()) ? ReadFileText(SettingsFile()) : std::string();
        // A settings file that already has the section is left alone. Otherwise the section is
        // appended, on a line of its own even if the file did not end with a line break.
        if (settings.find("[Tip]") == std::string::npos)
            std::ofstream(SettingsFile(), std::ios::app) << (settings.empty() || settings.back() == '\n' ? "" : "\n")
                                                         << "[Tip]\nStartUp=0\n";
    }
    if (workspacePanelAtStart_ == WorkspacePanelAtStart::Hidden) {
        std::filesystem::create_directories(DataDir());
        std::string settings = fs::exists(SettingsFile()) ? ReadFileText(SettingsFile()) : std::string();
        // As with the tip, a value the test wrote itself wins.
        if (settings.find("ShowProjectPanel=") == std::string::npos) {
            // The key goes directly under an existing section header, whose 14 characters include
            // the line break; a second section of the same name is thus avoided.
            const size_t at = settings.find("[Preferences]\n");
            if (at != std::string::npos)
                settings.insert(at + 14, "ShowProjectPanel=0\n");
            else
                settings += std::string(settings.empty() || settings.back() == '\n' ? "" : "\n") +
                            "[Preferences]\nShowProjectPanel=0\n";
            std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << settings;
        }
    }
    // Words in launcher_ run before the program and make pid_ the launcher's process. The spawn
    // below does no PATH search, so the first word must be a path.
    std::vector<std::string> args = launcher_;
    args.push_back(Executable().string());
    args.insert(args.end(), argsIn.begin(), argsIn.end());
    std::vector<char*> argv = ArgvOf(args);

    ChildEnvironment env;
    env.Set("DISPLAY", TestDisplay());
    // Home and the XDG folders all lie in the test's tree, so the user's real settings are neither
    // read nor changed.
    env.Set("HOME", (root_ / "home").string());
    env.Set("XDG_CONFIG_HOME", (root_ / "home/config").string());
    env.Set("XDG_DATA_HOME", (root_ / "home/data").string());
    env.Set("XDG_CACHE_HOME", (root_ / "home/cache").string());
    env.Set("XDG_RUNTIME_DIR", (root_ / "home/runtime").string());
    env.Set("LANG", "C.UTF-8");
    env.Set("LC_ALL", "C.UTF-8");
    env.Set("GDK_BACKEND", "x11");
    env.Set("NO_AT_BRIDGE", "1");                       // no accessibility bus under Xvfb
    env.Set("GSETTINGS_BACKEND", "memory");             // nor a settings daemon on a session bus
    env.Set("GTK_IM_MODULE", "gtk-im-context-simple");  // nor an input-method daemon
    // Desktop
    if (!desktopLook_) env.Set("VESK_FIXED_LOOK", "1");
    // Set after the fixed values, so a test's own value replaces them; the sanitizer options below
    // are set later still.
    for (const auto& [name, value] : extraEnv_) env.Set(name, value);
    // Desktop end
    // A leak or any other sanitizer report at the end makes the exit code non-zero.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // The runner's own options come last in the list, where they override the ones given here.
    env.Set("ASAN_OPTIONS", std::string("detect_leaks=1:halt_on_error=1:abort_on_error=0") +
                                (asan && *asan ? std::string(":") + asan : ""));
    const char* ubsan = std::getenv("UBSAN_OPTIONS");
    env.Set("UBSAN_OPTIONS",
            std::string("halt_on_error=1:print_stacktrace=1") + (ubsan && *ubsan ? std::string(":") + ubsan : ""));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Both files are truncated at each start, so Stdout, Stderr and SanitizerReport speak of the
    // latest run; read them before a restart if the earlier run matters.
    posix_spawn_file_actions_addopen(&actions, 1, (root_ / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, (root_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Relative names on the program's command line are resolved against the work folder.
    posix_spawn_file_actions_addchdir_np(&actions, WorkDir().c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Signals the test runner blocks must not stay blocked in the program.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // Without this flag the mask set above would be ignored.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
    const int rc = ::posix_spawn(&pid_, argv[0], &actions, &attr, argv.data(), env.Block());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // After a failed spawn the value of pid_ is not defined; -1 keeps the other methods from
        // signalling a foreign process.
        pid_ = -1;
        ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(rc);
        return false;
    }
    exitCode_.reset();
    return true;
}

// The home and toolkit values Start uses, as NAME=value words for another process that is to share
// the program's user data. They repeat the list in Start, so a change there belongs here too.
// DISPLAY is not among them.
std::vector<std::string> ProgramHarness::SameUserEnvironment() const
{
    const fs::path home = root_ / "home";
    return {"HOME=" + home.string(),
            "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_DATA_HOME=" + (home / "data").string(),
            "XDG_CACHE_HOME=" + (home / "cache").string(),
            "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
            "LANG=C.UTF-8",
            "LC_ALL=C.UTF-8",
            "GDK_BACKEND=x11",
            "NO_AT_BRIDGE=1",
            "GSETTINGS_BACKEND=memory",
            "GTK_IM_MODULE=gtk-im-context-simple"};
}

// Besides answering, this reaps the program: the call that first sees the end stores the exit
// code. Later calls answer from the stored code, because a reaped pid cannot be waited for again
// and may be reused.
bool ProgramHarness::Running()
{
    if (pid_ <= 0 || exitCode_) return false;
    int status = 0;
    const pid_t w = ::waitpid(pid_, &status, WNOHANG);
    if (w == pid_) {
        exitCode_ = DecodeStatus(status);
        return false;
    }
    return w == 0;
}

// Returns the code at once for a program that has already ended, and nothing for one that was not
// started. At the limit the program is killed, the test is marked failed and the result is empty.
std::optional<int> ProgramHarness::WaitForExit(Ms limit)
{
    if (pid_ <= 0) return std::nullopt;
    if (WaitUntil([&] { return !Running(); }, limit)) return exitCode_;
    KillNow();
    ADD_FAILURE() << "the program did not end within " << limit.count() << " ms and was killed";
    return std::nullopt;
}

std::optional<int> ProgramHarness::Terminate(Ms limit)
{
    // Running reaps a program that has just ended, so no signal goes to a pid that may be gone.
    if (Running()) ::kill(pid_, SIGTERM);
    return WaitForExit(limit);
}

// For failure messages: the stacks of all threads, then the server's window tree. gdb halts the
// program while it is attached and may take up to 30 seconds; without gdb that part is empty.
std::string ProgramHarness::Diagnosis()
{
    std::string out;
    if (Running())
        out += RunTool({"gdb", "-p", std::to_string(pid_), "-batch", "-ex", "thread apply all bt 30"}, Ms(30000)).out;
    out += "the X server's windows:\n" + RunTool({"xwininfo", "-root", "-tree"}, Ms(3000)).out;
    return out;
}

// Ends the program without recording a failure and forgets it, so Start may be called again and
// the destructor has nothing to wait for.
void ProgramHarness::Abandon()
{
    KillNow();
    pid_ = -1;
    exitCode_.reset();
}

void ProgramHarness::KillNow()
{
    if (pid_ > 0 && !exitCode_) {
        KillAndReap(pid_);
        // KillAndReap throws the status away, so the code for an end by SIGKILL, 137, is filled in
        // here. It also keeps a second call from killing again.
        exitCode_ = 128 + SIGKILL;
    }
}

std::string ProgramHarness::Stdout() const { return ReadFileText(root_ / "stdout.txt"); }
std::string ProgramHarness::Stderr() const { return ReadFileText(root_ / "stderr.txt"); }

// Returns just the first line that marks a report, or an empty text. Leaks are looked for when the
// program exits, so a full answer needs the program to have ended.
std::string ProgramHarness::SanitizerReport() const
{
    std::istringstream in(Stderr());
    std::string line;
    while (std::getline(in, line))
        if (line.find("ERROR: AddressSanitizer") != std::string::npos ||
            line.find("ERROR: LeakSanitizer") != std::string::npos ||
            line.find("runtime error:") != std::string::npos)
            return line;
    return {};
}

XWindow ProgramHarness::WaitForMainWindow(Ms limit)
{
    // Stays 0 both at the limit and when the program ends early; Running or the exit code tells
    // the two apart.
    XWindow found = 0;
    WaitUntil(
        [&] {
            if (!Running()) return true; // it ended: no window will come
            for (XWindow id : FindWindowsByTitle("Vesk Pro")) {
                const std::string pid = WindowProperty(id, "_NET_WM_PID");
                // A window of another process with a matching title is passed over. One that
                // carries no process id is accepted.
                if (pid.empty() || pid.find("= " + std::to_string(pid_)) != std::string::npos) {
                    found = id;
                    return true;
                }
            }
            return false;
        },
        limit);
    return found;
}

// An empty containing asks for the file's existence alone.
bool ProgramHarness::WaitForFile(const fs::path& path, const std::string& containing, Ms limit)
{
    return WaitUntil(
        [&] {
            if (!fs::exists(path)) return false;
            return containing.empty() || ReadFileText(path).find(containing) != std::string::npos;
        },
        limit);
}

bool ProgramHarness::WaitForLogLine(const std::string& containing, Ms limit)
{
    return WaitForFile(LogFile(), containing, limit);
}

std::optional<Image> ProgramHarness::Shot(XWindow id, const std::string& name)
{
    // A picture of the same name is overwritten, so repeated shots leave the last one in the tree.
    return Screenshot(id, root_ / "shots" / (name + ".png"));
}

bool ProgramHarness::WaitForNoSplash(XWindow main, Ms limit)
{
    // The window is mapped before the program first paints it, and the
    // splash comes with that first painting: a blank picture says nothing.
    // Two painted pictures in a row without the splash say it has gone.
    // A user who does not want to wait presses a key: any key press takes
    // the splash away at once, and a lone Shift reaches nothing else.
    int clear = 0;
    int presses = 0;
    return WaitUntil(
        [&] {
            const std::optional<Image> shot = Shot(main, "splash-wait");
            // Fewer than 8 colours is taken as a window that has not been painted yet.
            const bool painted = shot && shot->DistinctColours() >= 8;
            const bool splash = painted && ShowsSplash(*shot);
            // At most three presses, so a splash that ignores them is waited out without a stream
            // of keys.
            if (splash && presses < 3) {
                ++presses;
                Key("shift");
            }
            // An unpainted picture or one with the splash starts the count again, so the two clear
            // pictures must follow each other.
            clear = painted && !splash ? clear + 1 : 0;
            return clear >= 2;
        },
        limit);
}

// Returns the latest picture even when the window never came to rest within the limit; the result
// is empty just when the first shot fails.
std::optional<Image> ProgramHarness::SettledShot(XWindow id, const std::string& name, Ms limit)
{
    std::optional<Image> last = Shot(id, name);
    if (!last) return last;
    // Settled means unchanged for 300 ms by the clock: a picture comes at
    // once now, and two alike 100 ms apart can fall in a pause of a program
    // still busy. Counted in pictures instead, the time a picture takes
    // stretched the span past a blinking caret's half period (530 ms), and
    // a focused editor never settled.
    auto since = std::chrono::steady_clock::now();
    WaitUntil(
        [&] {
            std::this_thread::sleep_for(Ms(50));
            std::optional<Image> next = Shot(id, name);
            if (!next) return false;
            const auto now = std::chrono::steady_clock::now();
            // Each difference restarts the 300 ms. Comparing with the previous picture, not with
            // the first, lets a window change and then settle in its new look.
            if (!(*next == *last)) since = now;
            last = std::move(next);
            return now - since >= Ms(300);
        },
        limit);
    return last;
}

} // namespace progtest

namespace progtest {

bool TitleNames(XWindow main, const std::string& name)
{
    return WindowTitle(main).find(name) != std::string::npos;
}

// Searches upwards from the bottom for a row crossed by enough vertical pane borders, and returns
// that row with the borders' columns from left to right.
StatusBarEdges FindStatusBar(const Image& image, size_t panesWithBorders)
{
    constexpr Rgb kShadow{128, 128, 128};
    for (int y = image.Height() - 5; y > image.Height() - 60 && y > 3; --y) {
        std::vector<int> edges;
        for (int x = 6; x < image.Width() - 6; ++x) {
            bool line = true;
            // A border must run 3 pixels up and down from the row, 7 in all, in the exact shadow
            // colour, which text and horizontal edges do not give.
            for (int dy = -3; dy <= 3 && line; ++dy) line = image.At(x, y + dy) == kShadow;
            // The second column of a border two pixels thick is not counted as another border.
            if (line && (edges.empty() || edges.back() != x - 1)) edges.push_back(x);
        }
        if (edges.size() >= panesWithBorders) return {y, std::move(edges)};
    }
    return {};
}

// True means the dialog has closed after the name was entered. The file may still be loading, so
// callers wait for its name in the title.
bool OpenThroughDialog(ProgramHarness& program, XWindow main, const std::filesystem::path& file)
{
    // The last file's window has settled before the next command.
    program.SettledShot(main, "before-open-" + file.stem().string());
    if (!FocusWindow(main) || !Key("ctrl+o")) return false;
    const XWindow dialog = WaitForWindowByTitle("^Open");
    if (!dialog) return false;
    // Typing starts once the dialog has painted (its name box has the focus).
    program.SettledShot(dialog, "open-" + file.stem().string());
    if (!TypeText(file.string()) || !Key("Return")) return false;
    return WaitForNoWindowByTitle("^Open");
}

// Finds the tab by its exact colour, from the bottom up, and returns the box around it.
std::optional<Rect> FindSelectedWindowTab(const Image& image)
{
    constexpr Rgb kCurrentTab{200, 250, 250};
    // Counts the tab-coloured pixels of a row and sets left and right (one past the last) when
    // there are some; with none the two are left as they were.
    auto count = [&](int y, int& left, int& right) {
        int n = 0;
        for (int x = 0; x < image.Width(); ++x)
            if (image.At(x, y) == kCurrentTab) {
                if (!n || x < left) left = x;
                right = x + 1;
                ++n;
            }
        return n;
    };
    for (int y = image.Height() - 1; y >= 0; --y) {
        int left = 0, right = 0;
        const int n = count(y, left, right);
        // Fewer than 20 pixels are stray ones and more than 300 are too wide for a tab.
        if (n < 20 || n > 300) continue;
        int top = y;
        // Grows the band upwards while the rows still fit, widening left and right to the
        // outermost pixels, since rounded corners make some rows shorter.
        for (int l = 0, r = 0; top > 0; --top) {
            const int above = count(top - 1, l, r);
            if (above < 20 || above > 300) break;
            left = std::min(left, l);
            right = std::max(right, r);
        }
        // Rows 690 to 700 give a height of 11 and are accepted; under 8 rows it is a thin line.
        if (y - top + 1 >= 8) return Rect{left, top, right - left, y - top + 1};
        // Continues above the rejected band; the loop's own step then leaves its top row.
        y = top;
    }
    return std::nullopt;
}

std::string MapFileBytes(const std::vector<std::pair<std::string, bool>>& entries)
{
    std::string bytes = StoredText("");
    for (const auto& [key, value] : entries) {
        bytes += StoredText(key);
        // The explicit lengths keep the zero bytes of these literals. After its key and these two
        // bytes, an entry ends in FF FF for true and 00 00 for false.
        bytes += std::string("\x0B\x00", 2);
        bytes += value ? std::string("\xFF\xFF", 2) : std::string("\x00\x00", 2);
    }
    bytes += StoredText("");
    return bytes;
}

} // namespace progtest

// Desktop
namespace progtest {

// Starts openbox on the test display and returns once it manages the screen. When that fails, pid_
// is not positive and the destructor does nothing.
WindowManager::WindowManager()
{
    // Another test's manager must have gone first (nothing else runs one
    // here); one that is still going away is waited for.
    if (!WaitUntil([] { return !RunTool({"wmctrl", "-m"}).Ok(); }, Ms(5000))) return;
    std::vector<std::string> args{"openbox", "--sm-disable"};
    std::vector<char*> argv = ArgvOf(args);
    ChildEnvironment env;
    env.Set("DISPLAY", TestDisplay());
    // A manager that leaves at once found the last one's hold on the screen
    // not yet released by the server: it is started again, a few times.
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), env.Block());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            // No openbox can be started here, so further attempts would not help.
            pid_ = -1;
            return;
        }
        // Managing once it names itself on the root window.
        const bool up = WaitUntil([&] {
            int status = 0;
            // The manager has already ended: true stops this wait early, and the -1 in pid_ lets
            // the loop start another.
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return true;
            }
            // Both are asked because the root window's property can outlast the manager that set
            // it, while wmctrl names the manager that is running.
            const CommandResult r = RunTool({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
            return r.Ok() && r.out.find("window id") != std::string::npos &&
                   RunTool({"wmctrl", "-m"}).out.find("Openbox") != std::string::npos;
        });
        // Still running but not managing after the wait: it is removed and no further attempt is
        // made.
        if (!up && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
            return;
        }
    }
}

// Asks the manager to end and reaps it, with a kill if it does not go in time.
WindowManager::~WindowManager()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const bool gone = WaitUntil([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; });
    if (!gone) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // Gone for the X server too: the next test must not find its frames.
    WaitUntil([] { return !RunTool({"wmctrl", "-m"}).Ok(); });
}

} // namespace progtest
// Desktop end

// HiDPI screen
namespace progtest {

namespace {

// The value is copied, since a later setenv may invalidate the pointer getenv gave. An empty
// result means unset, which differs from set but empty.
std::optional<std::string> Variable(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// A variable that was unset before is removed again, not left empty.
void Restore(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// A server asked to end removes its socket and lock file, and its number is free again. After a
// kill these may stay behind, and the number would look taken to the constructor below.
void StopServer(pid_t pid)
{
    ::kill(pid, SIGTERM);
    if (!WaitUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, Ms(5000))) KillAndReap(pid);
}

} // namespace

// Starts a server of the given size and makes it the test display for this process. Make it before
// the ProgramHarness that is to use it, since the harness takes its lock and the program its
// DISPLAY from the environment of that moment.
HiDpiScreen::HiDpiScreen(int width, int height)
{
    // Free as tools/run-tests finds a number: neither a socket nor a lock
    // file. Numbers above the run's own servers; a number another process
    // took first makes the server leave at once, and the next is tried.
    for (int n = 200; n < 300 && pid_ <= 0; ++n) {
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        // No key auto-repeat: a key held under load between xdotool's press
        // and release must not type twice.
        std::vector<std::string> args{"Xvfb", ":" + std::to_string(n), "-screen", "0",
                                      std::to_string(width) + "x" + std::to_string(height) + "x24",
                                      "-nolisten", "tcp", "-ardelay", "30000", "-arinterval", "30000"};
        std::vector<char*> argv = ArgvOf(args);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return; // no Xvfb here
        bool left = false;
        // Ready once the socket exists. The wait also ends when the server leaves early, for
        // instance because its number was taken in between.
        const bool up = WaitUntil([&] {
            if (::waitpid(pid, nullptr, WNOHANG) == pid) left = true;
            return left || fs::exists(socket);
        });
        // The server has been reaped inside the wait, so there is nothing to kill before the next
        // number is tried.
        if (left) continue;
        if (!up) {
            KillAndReap(pid);
            return;
        }
        // Set just for a server that is up, which also ends the loop; pid_ is otherwise not
        // positive and both the rest here and the destructor are skipped.
        pid_ = pid;
        display_ = ":" + std::to_string(n);
    }
    if (pid_ <= 0) return;
    // Both variables are saved and replaced because TestDisplay prefers the CTest one. For ":205"
    // that becomes "id:d205,slots:1", which TestDisplay reads back as ":205".
    savedGroup_ = Variable("CTEST_RESOURCE_GROUP_0_XSERVER");
    savedDisplay_ = Variable("VESK_TEST_DISPLAY");
    ::setenv("CTEST_RESOURCE_GROUP_0_XSERVER", ("id:d" + display_.substr(1) + ",slots:1").c_str(), 1);
    ::setenv("VESK_TEST_DISPLAY", display_.c_str(), 1);
}

// The old display is restored first, so later calls go there. The connection to this server is
// closed while the server still runs, and the server is stopped last.
HiDpiScreen::~HiDpiScreen()
{
    if (pid_ <= 0) return;
    Restore("CTEST_RESOURCE_GROUP_0_XSERVER", savedGroup_);
    Restore("VESK_TEST_DISPLAY", savedDisplay_);
    XConnection::CloseTo(display_);
    StopServer(pid_);
}

} // namespace progtest
// HiDPI screen end
