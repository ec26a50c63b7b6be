// The instance list shared by running copies of a program, with real other
// processes: this test program starts itself again as the other instances
// (the InstanceManagerChild test, which only runs when started so). Each
// instance shows a published main window, so that the others find it, and
// logs what reaches that window.
#include "framework/customize/COXInstanceManager.h"

#include "tests/platform/base/ChildProcesses.h"

#include "platform/base/filemapping.h"
#include "platform/base/handle.h"
#include "platform/base/runtimedir.h"
#include "platform/base/thread.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/CrossProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

constexpr UINT kJoined = COXInstanceManager::WM_OX_INSTANCE_CREATED;
constexpr UINT kLeft = COXInstanceManager::WM_OX_INSTANCE_DESTROYED;

// What reached an instance's main window: "joined <pid>", "left <pid>",
// "close", "placed" (put in the z-order without activation, moving or sizing).
std::vector<std::string>* g_heard = nullptr;
std::string g_logPath;

void Note(const std::string& line)
{
    if (g_heard) g_heard->push_back(line);
    if (!g_logPath.empty())
        if (FILE* f = std::fopen(g_logPath.c_str(), "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
}

LRESULT CALLBACK InstanceProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == kJoined) Note("joined " + std::to_string(lp));
    if (msg == kLeft) Note("left " + std::to_string(lp));
    if (msg == WM_CLOSE) Note("close");
    if (msg == WM_WINDOWPOSCHANGED) {
        constexpr UINT kInPlace = SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE;
        const UINT flags = reinterpret_cast<const WINDOWPOS*>(lp)->flags;
        if ((flags & kInPlace) == kInPlace && !(flags & SWP_NOZORDER)) Note("placed");
    }
    // Only the other instances end with their window: a quit left in this
    // test program's queue would stop later tests from painting.
    if (msg == WM_DESTROY && !g_logPath.empty()) PostQuitMessage(0);
    return DefWindowProc(hwnd, msg, wp, lp);
}

// The main window of an instance: a visible top-level window of a class the
// other instances can see.
HWND MakeMainWindow(const std::u16string& cls)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = InstanceProc;
    wc.lpszClassName = cls.c_str();
    RegisterClass(&wc);
    vesk::PublishWindowClass(cls.c_str());
    return CreateWindowEx(0, cls.c_str(), u"instance", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                          nullptr, nullptr, nullptr);
}

std::u16string ClassFor(DWORD pid) { return u"VeskInstance" + vesk::Utf8ToUtf16(std::to_string(pid)); }

TEST(InstanceManagerChild, Run)
{
    const char* list = std::getenv("VESK_INSTANCE_LIST");
    const char* log = std::getenv("VESK_INSTANCE_LOG");
    if (!list || !log) GTEST_SKIP() << "run by the instance manager tests only";
    g_logPath = log;
    HWND main = MakeMainWindow(ClassFor(GetCurrentProcessId()));
    ASSERT_TRUE(main);
    {
        COXInstanceManager manager(vesk::Utf8ToUtf16(list).c_str());
        Note("ready");
        SetTimer(nullptr, 0, 30000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(3); }); // never hang
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
        EXPECT_EQ(m.wParam, 0u);
    }
}

std::vector<std::string> ReadLog(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class InstanceManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        listName = u"VeskInstanceTest" + vesk::Utf8ToUtf16(std::to_string(getpid())) + u"_" +
                   vesk::Utf8ToUtf16(::testing::UnitTest::GetInstance()->current_test_info()->name());
        char tmpl[] = "/tmp/vesk-instances-XXXXXX";
        scratch = mkdtemp(tmpl);
        g_heard = &heard;
    }
    void TearDown() override
    {
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (mainWindow) DestroyWindow(mainWindow);
        dt::PumpUntilIdle();
        g_heard = nullptr;
        std::filesystem::remove_all(scratch);
    }

    std::string LogOf(pid_t child) { return logs[child]; }

    // Starts another instance and waits until it is listed.
    pid_t StartInstance()
    {
        const std::string log = (scratch / ("instance" + std::to_string(++started) + ".log")).string();
        const pid_t child = SpawnThisTestProgram(
            "InstanceManagerChild.Run",
            {"VESK_INSTANCE_LIST=" + vesk::Utf16ToUtf8(listName), "VESK_INSTANCE_LOG=" + log}, "VESK_INSTANCE_");
        if (child <= 0) return 0;
        children.push_back(child);
        logs[child] = log;
        return dt::PumpUntil([&] { return !ReadLog(log).empty(); }, 20000) ? child : 0;
    }

    // Waits until the child has ended by itself.
    bool Ended(pid_t child)
    {
        int status = -1;
        const bool ended = dt::PumpUntil([&] { return waitpid(child, &status, WNOHANG) == child; }, 20000);
        if (ended) std::erase(children, child);
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    std::u16string listName;
    std::filesystem::path scratch;
    std::vector<pid_t> children;
    std::vector<std::string> heard;
    HWND mainWindow = nullptr;
    int started = 0;
    std::map<pid_t, std::string> logs;
};

std::vector<DWORD> ListOf(COXInstanceManager& manager)
{
    CDWordArray ids;
    EXPECT_TRUE(manager.GetInstanceList(ids));
    return std::vector<DWORD>(ids.GetData(), ids.GetData() + ids.GetSize());
}

TEST_F(InstanceManagerTest, OthersAreToldWhenAnInstanceJoinsAndLeaves)
{
    mainWindow = MakeMainWindow(ClassFor(GetCurrentProcessId()));
    ASSERT_TRUE(mainWindow);
    const DWORD self = GetCurrentProcessId();
    auto manager = std::make_unique<COXInstanceManager>(listName.c_str());
    EXPECT_EQ(manager->GetMaxAllowedInstances(), 1u);
    EXPECT_EQ(manager->GetInstanceCount(), 1u);
    EXPECT_FALSE(manager->AreOtherInstancesRunning());
    EXPECT_EQ(ListOf(*manager), std::vector<DWORD>{self});

    const pid_t a = StartInstance();
    ASSERT_GT(a, 0);
    ASSERT_TRUE(dt::PumpUntil([&] { return !heard.empty(); }, 20000));
    EXPECT_EQ(heard, std::vector<std::string>{"joined " + std::to_string(a)});
    EXPECT_EQ(ListOf(*manager), (std::vector<DWORD>{self, static_cast<DWORD>(a)}));
    EXPECT_TRUE(manager->AreOtherInstancesRunning());
    EXPECT_TRUE(manager->CheckMaxAllowedInstances(FALSE)); // 2 running, 1 allowed

    // This instance leaves first: the other is told; then it is closed.
    manager.reset();
    ASSERT_TRUE(dt::PumpUntil([&] { return ReadLog(LogOf(a)).size() >= 2; }, 20000));
    EXPECT_EQ(ReadLog(LogOf(a)), (std::vector<std::string>{"ready", "left " + std::to_string(self)}));
    manager = std::make_unique<COXInstanceManager>(listName.c_str());
    ASSERT_TRUE(dt::PumpUntil([&] { return ReadLog(LogOf(a)).size() >= 3; }, 20000));
    EXPECT_EQ(ReadLog(LogOf(a)).back(), "joined " + std::to_string(self));
    heard.clear();
    EXPECT_TRUE(manager->CloseInstance(static_cast<DWORD>(a)));
    ASSERT_TRUE(Ended(a));
    ASSERT_TRUE(dt::PumpUntil([&] { return !heard.empty(); }, 20000));
    EXPECT_EQ(heard, std::vector<std::string>{"left " + std::to_string(a)});
    EXPECT_EQ(ReadLog(LogOf(a)).back(), "close");
    EXPECT_EQ(ListOf(*manager), std::vector<DWORD>{self});
    EXPECT_FALSE(manager->CloseInstance(static_cast<DWORD>(a))); // gone: no window to close
}

// Three instances, the oldest two started first, this one last: lowering
// the maximum closes the newest others first and never the caller.
TEST_F(InstanceManagerTest, LoweringTheMaximumClosesTheNewestOthers)
{
    struct Case {
        DWORD maximum;
        bool olderClosed;
        bool newerClosed;
    };
    for (const Case& c : {Case{3, false, false}, Case{2, false, true}, Case{1, true, true}}) {
        SCOPED_TRACE(c.maximum);
        const pid_t older = StartInstance();
        const pid_t newer = StartInstance();
        ASSERT_TRUE(older > 0 && newer > 0);
        if (!mainWindow) mainWindow = MakeMainWindow(ClassFor(GetCurrentProcessId()));
        heard.clear();
        {
            COXInstanceManager manager(listName.c_str());
            const DWORD self = GetCurrentProcessId();
            EXPECT_EQ(ListOf(manager),
                      (std::vector<DWORD>{static_cast<DWORD>(older), static_cast<DWORD>(newer), self}));
            EXPECT_TRUE(manager.SetMaxAllowedInstances(c.maximum));
            EXPECT_EQ(manager.GetMaxAllowedInstances(), c.maximum);
            for (auto [child, closed] : {std::pair{newer, c.newerClosed}, std::pair{older, c.olderClosed}}) {
                if (closed) {
                    EXPECT_TRUE(Ended(child)) << child;
                    EXPECT_EQ(ReadLog(LogOf(child)).back(), "close");
                } else {
                    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), 0) << "closed though within the maximum";
                }
            }
            // Whoever is left is closed by the test itself.
            for (pid_t child : std::vector<pid_t>(children)) {
                manager.CloseInstance(static_cast<DWORD>(child));
                EXPECT_TRUE(Ended(child));
            }
            dt::PumpUntilIdle();
            EXPECT_EQ(ListOf(manager), std::vector<DWORD>{self});
        }
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "close"), 0) << "the caller was closed";
    }
}

TEST_F(InstanceManagerTest, ADeadInstanceLeftInASharedListIsPruned)
{
    // A living instance keeps the list; the other dies without leaving it.
    const pid_t keeper = StartInstance();
    const pid_t ghost = StartInstance();
    ASSERT_TRUE(keeper > 0 && ghost > 0);
    kill(ghost, SIGKILL);
    waitpid(ghost, nullptr, 0);
    std::erase(children, ghost);

    mainWindow = MakeMainWindow(ClassFor(GetCurrentProcessId()));
    COXInstanceManager manager(listName.c_str());
    const DWORD self = GetCurrentProcessId();
    EXPECT_EQ(ListOf(manager), (std::vector<DWORD>{static_cast<DWORD>(keeper), self}));
    EXPECT_EQ(manager.GetInstanceCount(), 2u);
    // With the maximum at 2 nobody is over it. Were the ghost counted, the
    // keeper (the newest other that has a window) would be closed for it.
    EXPECT_TRUE(manager.SetMaxAllowedInstances(2));
    EXPECT_FALSE(manager.CheckMaxAllowedInstances(FALSE));
    dt::PumpUntilIdle();
    EXPECT_EQ(waitpid(keeper, nullptr, WNOHANG), 0);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "close"), 0);
}

TEST_F(InstanceManagerTest, AFullListTakesNoMoreAndTellsNobody)
{
    mainWindow = MakeMainWindow(ClassFor(GetCurrentProcessId()));
    COXInstanceManager manager(listName.c_str());
    const DWORD self = GetCurrentProcessId();
    // Filled up as a thousand instances would (all of them alive: this one).
    HANDLE map = OpenFileMapping(FILE_MAP_WRITE, FALSE, (u"COXInstanceManager_FileMap_" + listName).c_str());
    ASSERT_TRUE(map);
    auto* area = static_cast<DWORD*>(MapViewOfFile(map, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(area);
    for (int i = 0; i < COXInstanceManager::kMaxListed; ++i) area[2 + i] = self;
    area[1] = COXInstanceManager::kMaxListed;
    dt::PumpUntilIdle();
    heard.clear();
    EXPECT_FALSE(manager.AddInstance(self));
    EXPECT_EQ(manager.GetInstanceCount(), 1000u);
    dt::PumpUntilIdle();
    EXPECT_TRUE(heard.empty());
    // Back to this instance alone, so that leaving tells nobody a thousand times.
    area[1] = 1;
    UnmapViewOfFile(area);
    CloseHandle(map);
    EXPECT_FALSE(manager.RemoveInstance(self + 1000000));
}

TEST_F(InstanceManagerTest, WithoutSharedMemoryEverythingAnswersNothing)
{
    // A folder where the list's memory would be: it cannot be made.
    const std::string path = vesk::RuntimeFolder() + "/" +
                             vesk::RuntimeObjectFileName("mapping", u"COXInstanceManager_FileMap_" + listName);
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    {
        COXInstanceManager manager(listName.c_str());
        CDWordArray ids;
        EXPECT_FALSE(manager.GetInstanceList(ids));
        EXPECT_EQ(manager.GetInstanceCount(), 0u);
        EXPECT_EQ(manager.GetMaxAllowedInstances(), 0u);
        EXPECT_FALSE(manager.AddInstance(GetCurrentProcessId()));
        EXPECT_FALSE(manager.RemoveInstance(GetCurrentProcessId()));
        EXPECT_FALSE(manager.SetMaxAllowedInstances(1));
        EXPECT_FALSE(manager.CheckMaxAllowedInstances(TRUE));
        EXPECT_EQ(manager.GetAdditionalData(), nullptr);
    }
    rmdir(path.c_str());
}

TEST(InstanceManager, TheListNameIsTheProgramPathWithoutSeparators)
{
    const CString name = COXInstanceManager::GetDefaultListName();
    EXPECT_EQ(name.Find(u'/'), -1);
    EXPECT_EQ(name.Find(u'\\'), -1);
    std::string exe(4096, '\0');
    exe.resize(static_cast<size_t>(readlink("/proc/self/exe", exe.data(), exe.size() - 1)));
    std::erase(exe, '/');
    EXPECT_EQ(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(name)), exe);
}

} // namespace
