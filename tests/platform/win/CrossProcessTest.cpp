// FindWindow and WM_COPYDATA between two processes: this test binary starts
// itself again as the other instance (the CrossProcessChild test, which only
// runs when started so).
#include "tests/platform/win/WinTestSupport.h"

#include "tests/platform/base/ChildProcesses.h"
#include "tests/platform/win/StackingDisplay.h"

#include "platform/base/runtimedir.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/win/CrossProcess.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr ULONG_PTR kQuit = 0xDEAD;

LRESULT Checksum(const COPYDATASTRUCT* cds)
{
    LRESULT sum = static_cast<LRESULT>(cds->dwData) * 100000;
    auto* p = static_cast<const unsigned char*>(cds->lpData);
    for (DWORD i = 0; i < cds->cbData; ++i) sum += p[i] * static_cast<LRESULT>(i + 1);
    return sum;
}

constexpr ULONG_PTR kCallBack = 5;

LRESULT CALLBACK ChildProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COPYDATA) {
        auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        if (cds->dwData == kQuit) PostQuitMessage(0);
        if (cds->dwData == kCallBack) {
            // Back to the sender while it waits for this answer.
            std::u16string parent = vesk::Utf8ToUtf16(std::getenv("VESK_CROSS_PARENT"));
            HWND back = FindWindow(parent.c_str(), nullptr);
            COPYDATASTRUCT again{6, 0, nullptr};
            return back ? 1000 + SendMessage(back, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&again)) : -1;
        }
        return Checksum(cds);
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COPYDATA) return reinterpret_cast<const COPYDATASTRUCT*>(lp)->dwData == 6 ? 77 : 0;
    return DefWindowProc(hwnd, msg, wp, lp);
}

std::string SocketOf(const std::u16string& cls)
{
    std::string name = vesk::Utf16ToUtf8(cls), hex;
    for (unsigned char c : name) {
        char b[3];
        std::snprintf(b, sizeof b, "%02x", std::tolower(c));
        hex += b;
    }
    return vesk::RuntimeFolder() + "/wnd-" + hex + ".sock";
}

TEST(CrossProcessChild, ServeOneWindow)
{
    const char* cls = std::getenv("VESK_CROSS_CLASS");
    if (!cls) GTEST_SKIP() << "run by the CrossProcess test only";
    std::u16string name = vesk::Utf8ToUtf16(cls);
    WNDCLASS wc{};
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = name.c_str();
    ASSERT_TRUE(RegisterClass(&wc));
    ASSERT_TRUE(vesk::PublishWindowClass(name.c_str()));
    HWND h = CreateWindowEx(0, name.c_str(), u"child window", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                            nullptr, nullptr);
    ASSERT_TRUE(h);
    SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(3); }); // never hang
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
    EXPECT_EQ(m.wParam, 0u);
    DestroyWindow(h);
}

// The other instance of the EnumWindows and PostMessage test: a visible main
// window, a hidden one, a tool window and an owned one; what reaches the main
// window goes to the log, and WM_CLOSE ends the instance.
LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_CLOSE || msg == WM_SYSCOMMAND || msg >= WM_USER) {
        if (FILE* f = std::fopen(std::getenv("VESK_CROSS_LOG"), "a")) {
            std::fprintf(f, "%u %llu %lld\n", msg, static_cast<unsigned long long>(wp), static_cast<long long>(lp));
            std::fclose(f);
        }
    }
    if (msg == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProc(hwnd, msg, wp, lp);
}

TEST(CrossProcessChild, ServeSeveralWindows)
{
    const char* cls = std::getenv("VESK_CROSS_CLASS");
    if (!cls || !std::getenv("VESK_CROSS_LOG")) GTEST_SKIP() << "run by the CrossProcess test only";
    std::u16string name = vesk::Utf8ToUtf16(cls);
    WNDCLASS wc{};
    wc.lpfnWndProc = LoggingProc;
    wc.lpszClassName = name.c_str();
    ASSERT_TRUE(RegisterClass(&wc));
    ASSERT_TRUE(vesk::PublishWindowClass(name.c_str()));
    HWND hidden = CreateWindowEx(0, name.c_str(), u"hidden", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    HWND tool = CreateWindowEx(WS_EX_TOOLWINDOW, name.c_str(), u"tool", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
    HWND main = CreateWindowEx(0, name.c_str(), u"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                               nullptr, nullptr, nullptr);
    HWND owned = CreateWindowEx(0, name.c_str(), u"owned", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, main, nullptr,
                                nullptr, nullptr);
    ASSERT_TRUE(hidden && tool && main && owned);
    SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(3); }); // never hang
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
    EXPECT_EQ(m.wParam, 0u);
}

// The other instance of the SetWindowPos test: a shown main window and a
// hidden one, on a display that keeps their stacking. What the hidden window
// hears goes to the log; WM_APP asks it to log what this instance shows.
void AppendLine(const std::string& line)
{
    if (FILE* f = std::fopen(std::getenv("VESK_CROSS_LOG"), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

StackingDisplay* g_childDisplay = nullptr;
HWND g_hidden = nullptr;
HWND g_main = nullptr;

// The two windows of the test by name; "" for any other.
std::string TestWindowName(HWND h)
{
    return h && h == g_hidden ? "hidden" : h && h == g_main ? "main" : "";
}

LRESULT CALLBACK PlacedProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (hwnd == g_hidden) {
        if (msg == WM_WINDOWPOSCHANGING && (reinterpret_cast<const WINDOWPOS*>(lp)->flags & SWP_SHOWWINDOW)) {
            // Held until the other instance's SetWindowPos has returned there.
            const std::string go = std::getenv("VESK_CROSS_GO");
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (access(go.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < deadline) Sleep(5);
            AppendLine(access(go.c_str(), F_OK) == 0 ? "changing after the caller returned"
                                                     : "changing while the caller waited");
        }
        if (msg == WM_WINDOWPOSCHANGED) {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
            AppendLine("changed " + std::to_string(pos->x) + " " + std::to_string(pos->y));
        }
        if (msg == WM_ACTIVATE || msg == WM_NCACTIVATE) AppendLine("activated");
        if (msg == WM_APP) {
            std::string layer;
            for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
                if (!TestWindowName(h).empty()) layer += (layer.empty() ? "" : " ") + TestWindowName(h);
            AppendLine(std::string("shown ") + (IsWindowVisible(hwnd) ? "yes" : "no") + ", active " +
                       TestWindowName(GetActiveWindow()) + ", z-order " + layer + ", display " +
                       g_childDisplay->Describe(TestWindowName));
        }
    }
    if (msg == WM_DESTROY && hwnd == g_main) PostQuitMessage(0);
    return DefWindowProc(hwnd, msg, wp, lp);
}

TEST(CrossProcessChild, ServePlacedWindow)
{
    const char* cls = std::getenv("VESK_CROSS_CLASS");
    if (!cls || !std::getenv("VESK_CROSS_LOG") || !std::getenv("VESK_CROSS_GO"))
        GTEST_SKIP() << "run by the CrossProcess test only";
    StackingDisplay display;
    const DisplayInstalled installed(&display);
    g_childDisplay = &display;
    std::u16string name = vesk::Utf8ToUtf16(cls);
    WNDCLASS wc{};
    wc.lpfnWndProc = PlacedProc;
    wc.lpszClassName = name.c_str();
    ASSERT_TRUE(RegisterClass(&wc));
    ASSERT_TRUE(vesk::PublishWindowClass(name.c_str()));
    HWND hidden = g_hidden = CreateWindowEx(0, name.c_str(), u"hidden", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                            nullptr, nullptr, nullptr);
    ASSERT_TRUE(hidden);
    g_main = CreateWindowEx(0, name.c_str(), u"main", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                            nullptr);
    ASSERT_TRUE(g_main);
    ShowWindow(g_main, SW_SHOW);
    SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(3); }); // never hang
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
    EXPECT_EQ(m.wParam, 0u);
    DestroyWindow(hidden);
    g_childDisplay = nullptr;
    g_hidden = g_main = nullptr;
}

TEST(CrossProcess, FindWindowAndCopyDataReachAnotherInstance)
{
    std::u16string cls = u"VeskCrossTest" + vesk::Utf8ToUtf16(std::to_string(getpid()));
    EXPECT_EQ(FindWindow(cls.c_str(), nullptr), nullptr); // nobody serves it yet
    // This side publishes a window too, for the other instance to answer through.
    std::u16string parentCls = u"VeskCrossParent" + vesk::Utf8ToUtf16(std::to_string(getpid()));
    WNDCLASS pwc{};
    pwc.lpfnWndProc = ParentProc;
    pwc.lpszClassName = parentCls.c_str();
    ASSERT_TRUE(RegisterClass(&pwc));
    ASSERT_TRUE(vesk::PublishWindowClass(parentCls.c_str()));
    HWND mine = CreateWindowEx(0, parentCls.c_str(), u"parent", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(mine);

    std::string exe(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    ASSERT_GT(n, 0);
    exe.resize(static_cast<size_t>(n));
    std::string classVar = "VESK_CROSS_CLASS=" + vesk::Utf16ToUtf8(cls);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "VESK_CROSS_", 11) != 0) env.emplace_back(*e);
    env.push_back(classVar);
    env.push_back("VESK_CROSS_PARENT=" + vesk::Utf16ToUtf8(parentCls));
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=CrossProcessChild.ServeOneWindow";
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    HWND remote = nullptr;
    for (int i = 0; i < 500 && !remote; ++i) {
        remote = FindWindow(cls.c_str(), nullptr);
        if (!remote) Sleep(20);
    }
    ASSERT_TRUE(remote) << "the other instance never showed its window";
    EXPECT_TRUE(IsWindow(remote));
    EXPECT_EQ(FindWindow(cls.c_str(), nullptr), remote); // found again: the same stand-in
    EXPECT_EQ(FindWindow(cls.c_str(), u"child window"), remote);
    EXPECT_EQ(FindWindow(cls.c_str(), u"other title"), nullptr);
    WCHAR title[64];
    EXPECT_EQ(GetWindowText(remote, title, 64), 12);
    EXPECT_EQ(std::u16string(title), u"child window");
    DWORD pid = 0;
    GetWindowThreadProcessId(remote, &pid);
    EXPECT_EQ(pid, static_cast<DWORD>(child));

    // Only the user's own processes may talk to the socket; it is private.
    struct stat st{};
    ASSERT_EQ(stat(SocketOf(cls).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_EQ(st.st_uid, geteuid());

    // Garbage on the socket is dropped; the window is still served after it.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, SocketOf(cls).c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const char junk[64] = "not a request at all, just bytes";
    ASSERT_EQ(write(fd, junk, sizeof junk), static_cast<ssize_t>(sizeof junk));
    char back[8];
    EXPECT_LE(read(fd, back, sizeof back), 0);
    close(fd);

    const char narrow[] = "-open C:/work/file.java";
    COPYDATASTRUCT a{7, sizeof narrow, const_cast<char*>(narrow)};
    EXPECT_EQ(SendMessage(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&a)), Checksum(&a));
    const char16_t wide[] = u"d\u00e9j\u00e0 vu \u20ac";
    COPYDATASTRUCT b{8, sizeof wide, const_cast<char16_t*>(wide)};
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeout(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&b), SMTO_ABORTIFHUNG, 5000, &result));
    EXPECT_EQ(static_cast<LRESULT>(result), Checksum(&b));
    COPYDATASTRUCT empty{9, 0, nullptr};
    EXPECT_EQ(SendMessage(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 900000);

    // The other instance sends back while handling ours: served here meanwhile.
    COPYDATASTRUCT callBack{kCallBack, 0, nullptr};
    EXPECT_EQ(SendMessage(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&callBack)), 1077);

    COPYDATASTRUCT quit{kQuit, 0, nullptr};
    SendMessage(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&quit));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The other instance is gone: its window cannot be found or reached.
    EXPECT_EQ(FindWindow(cls.c_str(), nullptr), nullptr);
    EXPECT_EQ(SendMessage(remote, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&a)), 0);
    EXPECT_TRUE(DestroyWindow(remote));
    EXPECT_FALSE(IsWindow(remote));
    DestroyWindow(mine);
}

struct Seen {
    DWORD pid;
    std::vector<HWND> windows;
};

std::vector<HWND> WindowsOf(DWORD pid)
{
    Seen seen{pid, {}};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Seen*>(lp);
            DWORD p = 0;
            GetWindowThreadProcessId(h, &p);
            if (p == s->pid) s->windows.push_back(h);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    return seen.windows;
}

std::u16string TitleOf(HWND h)
{
    WCHAR t[64] = {};
    GetWindowText(h, t, 64);
    return t;
}

TEST(CrossProcess, EnumWindowsSeesAnotherInstanceAndPostMessageReachesIt)
{
    const std::u16string cls = u"VeskCrossEnum" + vesk::Utf8ToUtf16(std::to_string(getpid()));
    const std::string log = ::testing::TempDir() + "cross-enum-" + std::to_string(getpid()) + ".log";
    std::remove(log.c_str());
    const pid_t child = SpawnThisTestProgram("CrossProcessChild.ServeSeveralWindows",
                                             {"VESK_CROSS_CLASS=" + vesk::Utf16ToUtf8(cls), "VESK_CROSS_LOG=" + log},
                                             "VESK_CROSS_");
    ASSERT_GT(child, 0);
    // A window is listed once published; its title and its shown style may
    // follow a moment later: wait for the three titles and the two shown.
    const auto named = [](const std::vector<HWND>& windows) {
        std::set<std::u16string> titles;
        int shown = 0;
        for (HWND h : windows) {
            titles.insert(TitleOf(h));
            if (IsWindowVisible(h)) ++shown;
        }
        return titles == std::set<std::u16string>{u"main", u"tool", u"hidden"} && shown == 2;
    };
    std::vector<HWND> theirs;
    for (int i = 0; i < 500 && !(theirs.size() == 3 && named(theirs)); ++i) {
        theirs = WindowsOf(static_cast<DWORD>(child));
        if (!(theirs.size() == 3 && named(theirs))) Sleep(20);
    }
    // Their unowned windows; the owned one is not listed.
    ASSERT_EQ(theirs.size(), 3u);
    HWND main = nullptr, tool = nullptr, hidden = nullptr;
    for (HWND h : theirs) (TitleOf(h) == u"main" ? main : TitleOf(h) == u"tool" ? tool : hidden) = h;
    ASSERT_TRUE(main && tool && hidden);
    EXPECT_EQ(TitleOf(hidden), u"hidden");
    // The class is the one the window has there, spelled as that instance spells it.
    WCHAR className[64] = {};
    EXPECT_EQ(GetClassName(main, className, 64), static_cast<int>(cls.size()));
    EXPECT_EQ(std::u16string(className), cls);
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_FALSE(IsWindowVisible(hidden));
    EXPECT_EQ(GetWindow(main, GW_OWNER), nullptr);
    EXPECT_TRUE(GetWindowLong(tool, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLong(main, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_FALSE(IsIconic(main));
    EXPECT_EQ(WindowsOf(static_cast<DWORD>(child)), theirs); // enumerated again: the same stand-ins

    // Messages with pointers cannot cross; those without do, in order.
    SetLastError(0);
    EXPECT_FALSE(PostMessage(main, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x")));
    EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
    EXPECT_TRUE(PostMessage(main, 1946, 0, 1234));
    EXPECT_TRUE(PostMessage(main, 1947, 0, -5));
    EXPECT_TRUE(PostMessage(main, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    bool iconic = false;
    for (int i = 0; i < 500 && !iconic; ++i) {
        WindowsOf(static_cast<DWORD>(child)); // refreshes what the stand-ins show
        iconic = IsIconic(main);
        if (!iconic) Sleep(20);
    }
    EXPECT_TRUE(iconic);
    EXPECT_TRUE(PostMessage(main, WM_CLOSE, 0, 0));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::string got;
    if (FILE* f = std::fopen(log.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f)) got += line;
        std::fclose(f);
    }
    EXPECT_EQ(got, "1946 0 1234\n1947 0 -5\n274 61472 0\n16 0 0\n");
    std::remove(log.c_str());
    // Gone: nothing of it is listed, and posting to it fails.
    EXPECT_TRUE(WindowsOf(static_cast<DWORD>(child)).empty());
    EXPECT_FALSE(PostMessage(main, 1946, 0, 1));
    DestroyWindow(main);
}

std::string ReadLog(const std::string& path)
{
    std::string got;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, f)) got += line;
        std::fclose(f);
    }
    return got;
}

// Waits (at most ten seconds) for `done`; true when it came.
bool WaitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(10);
    }
    return true;
}

// SetWindowPos on another instance's window is carried out by that instance:
// placed behind a window of ours, its window shows right below it there
// without being activated, and with SWP_ASYNCWINDOWPOS the call returns
// before that instance's window procedure has the placement; without it,
// once the window procedure had it.
TEST(CrossProcess, SetWindowPosPlacesAnotherInstancesWindowBehindOurs)
{
    const std::u16string cls = u"VeskCrossPlace" + vesk::Utf8ToUtf16(std::to_string(getpid()));
    const std::string base = ::testing::TempDir() + "cross-place-" + std::to_string(getpid());
    const std::string log = base + ".log", go = base + ".go";
    std::remove(log.c_str());
    std::remove(go.c_str());
    // Our window has this id on our display, which the other instance's display stacks against.
    StackingDisplay display;
    const DisplayInstalled installed(&display);
    wintest::RegisterLogClasses();
    HWND ours = CreateWindowEx(0, u"LogWnd", u"ours", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(ours);
    // Gone with the test however it ends: a window left shown here would take
    // the activation in later tests.
    const std::unique_ptr<HWND__, decltype(&DestroyWindow)> ownsOurs(ours, &DestroyWindow);
    display.SetNativeId(ours, 0x5A5A);
    const pid_t child = SpawnThisTestProgram(
        "CrossProcessChild.ServePlacedWindow",
        {"VESK_CROSS_CLASS=" + vesk::Utf16ToUtf8(cls), "VESK_CROSS_LOG=" + log, "VESK_CROSS_GO=" + go}, "VESK_CROSS_");
    ASSERT_GT(child, 0);
    HWND hidden = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        for (HWND h : WindowsOf(static_cast<DWORD>(child)))
            if (TitleOf(h) == u"hidden") hidden = h;
        return hidden && WindowsOf(static_cast<DWORD>(child)).size() == 2;
    }));
    ASSERT_FALSE(IsWindowVisible(hidden));
    const auto report = [&] {
        const size_t before = ReadLog(log).size();
        EXPECT_TRUE(PostMessage(hidden, WM_APP, 0, 0));
        EXPECT_TRUE(WaitFor([&] { return ReadLog(log).find("shown", before) != std::string::npos; }));
        std::string got = ReadLog(log).substr(before);
        return got.substr(got.find("shown"));
    };

    EXPECT_TRUE(SetWindowPos(hidden, ours, 0, 0, 0, 0,
                             SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS));
    FILE* f = std::fopen(go.c_str(), "w");
    ASSERT_TRUE(f);
    std::fclose(f);
    EXPECT_TRUE(WaitFor([&] {
        WindowsOf(static_cast<DWORD>(child)); // refreshes what the stand-ins show
        return IsWindowVisible(hidden) != FALSE;
    }));
    EXPECT_EQ(report(), "shown yes, active main, z-order hidden main, display #5a5a hidden main\n");
    EXPECT_EQ(ReadLog(log).find("changing while the caller waited"), std::string::npos);
    EXPECT_NE(ReadLog(log).find("changing after the caller returned\nchanged 0 0\n"), std::string::npos);

    // Without SWP_ASYNCWINDOWPOS the call returns once the window was placed.
    EXPECT_TRUE(SetWindowPos(hidden, HWND_BOTTOM, 7, 9, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_NE(ReadLog(log).find("changed 7 9\n"), std::string::npos);
    EXPECT_EQ(report(), "shown yes, active main, z-order main hidden, display #5a5a main hidden\n");
    EXPECT_EQ(ReadLog(log).find("activated"), std::string::npos);

    HWND main = nullptr;
    for (HWND h : WindowsOf(static_cast<DWORD>(child)))
        if (TitleOf(h) == u"main") main = h;
    EXPECT_TRUE(PostMessage(main, WM_CLOSE, 0, 0));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Gone: placing its window fails.
    SetLastError(0);
    EXPECT_FALSE(SetWindowPos(hidden, ours, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    DestroyWindow(hidden);
    DestroyWindow(main);
    std::remove(log.c_str());
    std::remove(go.c_str());
}

TEST(CrossProcess, PublishingNeedsAName)
{
    SetLastError(0);
    EXPECT_FALSE(vesk::PublishWindowClass(u""));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(vesk::PublishWindowClass(nullptr));
}

} // namespace
