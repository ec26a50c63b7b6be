// FTP over loopback against a real ProFTPD, side by side with curl on the
// same server: listing a folder of 10,000 entries (the layer's find
// first/next walk against curl's listing); uploading a 100 MB file (the
// layer's put, and the running program's upload of a saved file to its
// site, against curl -T), with the program's memory during its upload; and
// the FTP tab's tree showing 10,000 entries added on the server, and what
// an unchanged rescan of them draws (counted as the tree window's paints in
// this process, and as the X server's damage on the running program's
// window).
#include "bench/TreeFillPump.h"
#include "platform/base/utf.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/net/wininet.h"
#include "projects/ftp/SiteTable.h"
#include "projects/views/CProjectFTPView.h"
#include "projects/views/ProjectThreadData.h"
#include "projects/views/ProjectViewHost.h"
// After the program's headers: the system's file headers name what they use.
#include "bench/PeerProcess.h"
#include "tests/program/FtpServer.h"
#include "tests/program/StoredFileBytes.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace {

const std::filesystem::path& Folder()
{
    static const auto folder = std::filesystem::temp_directory_path() / ("vesk_ftpbench_" + std::to_string(getpid()));
    return folder;
}

// The server of the whole run, with the big folder and the big file.
FtpServer* Server()
{
    static std::unique_ptr<FtpServer> server;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::filesystem::remove_all(Folder());
        server = std::make_unique<FtpServer>(Folder() / "server");
        if (!server->Start()) {
            server.reset();
            return nullptr;
        }
        std::filesystem::create_directories(server->Site() / "big");
        for (int i = 0; i < 10000; ++i)
            mailservers::WriteFileText(server->Site() / "big" / ("entry" + std::to_string(i) + ".html"), "x");
        std::string bytes(100 << 20, '\0');
        for (size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = char(i >> 12);
        mailservers::WriteFileText(Folder() / "upload.bin", bytes);
        std::atexit([] {
            server.reset();
            std::filesystem::remove_all(Folder());
        });
    }
    return server.get();
}

std::string Url(const std::string& path)
{
    return "ftp://bob:pw@127.0.0.1:" + std::to_string(Server()->Port()) + path;
}

void Curl(benchmark::State& state, const std::string& arguments)
{
    if (!Server()) return state.SkipWithError("ProFTPD did not start");
    for (auto _ : state)
        if (std::system(("curl -s -o /dev/null " + arguments).c_str()) != 0)
            return state.SkipWithError("curl failed");
}

void LayerListing(benchmark::State& state)
{
    if (!Server()) return state.SkipWithError("ProFTPD did not start");
    HINTERNET session = InternetOpen(u"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connect = InternetConnect(session, u"127.0.0.1", INTERNET_PORT(Server()->Port()), u"bob", u"pw",
                                        INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 1);
    if (!connect) return state.SkipWithError("no connection");
    for (auto _ : state) {
        WIN32_FIND_DATA data{};
        HINTERNET find = FtpFindFirstFile(connect, u"/big/*", &data, INTERNET_FLAG_RELOAD, 1);
        int count = find ? 1 : 0;
        while (find && InternetFindNextFile(find, &data)) ++count;
        if (find) InternetCloseHandle(find);
        if (count != 10000) return state.SkipWithError("the listing is incomplete");
    }
    InternetCloseHandle(connect);
    InternetCloseHandle(session);
}

void CurlListing(benchmark::State& state) { Curl(state, Url("/big/")); }

void LayerUpload(benchmark::State& state)
{
    if (!Server()) return state.SkipWithError("ProFTPD did not start");
    HINTERNET session = InternetOpen(u"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connect = InternetConnect(session, u"127.0.0.1", INTERNET_PORT(Server()->Port()), u"bob", u"pw",
                                        INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 1);
    if (!connect) return state.SkipWithError("no connection");
    const std::u16string local = vesk::Utf8ToUtf16((Folder() / "upload.bin").string());
    for (auto _ : state)
        if (!FtpPutFile(connect, local.c_str(), u"/up.bin", FTP_TRANSFER_TYPE_BINARY, 1))
            return state.SkipWithError("the upload failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
    InternetCloseHandle(connect);
    InternetCloseHandle(session);
}

void CurlUpload(benchmark::State& state)
{
    Curl(state, "-T " + (Folder() / "upload.bin").string() + " " + Url("/up.bin"));
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
}

// The running program saves a 100 MB text file that lies under the named
// folder "web", and uploads it to the site "web" (passive, as curl) in the
// background. A tool script handed over with -exec opens the file in an
// editor, writes the time and saves it (the editor's save, the road of
// Ctrl+S; the document is unmodified, so the save writes nothing and hands
// the file to its upload at once). The upload is timed from that time
// until the file lies on the site under its own name with all its bytes
// (it is renamed there from its temporary name only when whole), polled
// every 2 ms. Compare with
// CurlUpload, which also logs on for each run. Meanwhile the program's
// resident memory (VmRSS) is sampled every 2 ms: "rss_growth_mb" is its
// highest value during the upload less its value just before the save.
void ProgramSaveToSiteUpload(benchmark::State& state)
{
    using namespace benchpeer;
    if (const char* why = WhyTheProgramCannotStart()) return state.SkipWithError(why);
    if (!Server()) return state.SkipWithError("ProFTPD did not start");
    const fs::path root = MakeInstall("ftp-save");
    const fs::path work = root / "work", web = work / "webroot";
    fs::create_directories(web);
    uintmax_t size = 0;
    {
        std::ofstream out(web / "big.txt", std::ios::binary);
        const std::string line = std::string(99, 'x') + "\n";
        for (size_t n = 0; n < (size_t(100) << 20) / line.size(); ++n) out << line;
    }
    size = fs::file_size(web / "big.txt");
    const fs::path data = root / "app" / "Ide" / "Data";
    fs::create_directories(data);
    // The tip of the day would hold the handed-over request back.
    std::ofstream(data / "Vesk Pro.ini") << "[Tip]\nStartUp=0\n";
    std::ofstream(data / "Sites.bin", std::ios::binary) << progtest::sitesfile::SitesFile(Server()->Port(), true);
    std::ofstream(root / "app" / "Tools" / "save.script")
        << "!!script\nfunction Run(name) {\n"
           "  Application.addNamedDirectory('web', '" << web.string() << "');\n"
           "  var e = Host.openEditor('" << (web / "big.txt").string() << "', true);\n"
           "  var o = Host.getOutput('Probe');\n"
           "  o.openLog('" << work.string() << "/' + name + '.txt');\n"
           "  o.writeLog('' + (new Date()).getTime());\n"
           "  o.closeLog();\n"
           "  e.save();\n"
           "}\n!!/script\n";
    const std::string program = (root / "app" / "veskpro").string();
    const std::vector<std::string> env = QuietEnvironment(root / "home");
    const pid_t pid = Spawn({program}, env);
    if (pid <= 0 || !WaitForWindow(pid, std::chrono::seconds(60))) {
        if (pid > 0) Stop(pid);
        return state.SkipWithError("the program showed no window");
    }
    const fs::path remote = Server()->Site() / "big.txt";
    const auto landed = [&] {
        std::error_code e;
        return fs::file_size(remote, e) == size && !e;
    };
    // Hands the script over (again while the first instance did not take
    // it) and answers the time the save began, -1 when it never ran.
    int run = 0;
    const auto save = [&] {
        const std::string name = "saved" + std::to_string(++run);
        double saved = -1;
        for (int tries = 0; tries < 30 && saved < 0; ++tries) {
            const pid_t second = Spawn({program, "-exec", "-method=Run", "-param=" + name, "save.script"}, env);
            int status = 0;
            if (second > 0) waitpid(second, &status, 0);
            const auto wait = Clock::now() + std::chrono::seconds(tries == 0 ? 60 : 2);
            while (Clock::now() < wait && (saved = NumberInFile(work / (name + ".txt"))) < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return saved;
    };
    const auto waitForLanding = [&] {
        const auto end = Clock::now() + std::chrono::seconds(120);
        while (!landed() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return landed();
    };
    // Once, untimed: the editor opens the file.
    fs::remove(remote);
    if (save() < 0 || !waitForLanding()) {
        Stop(pid);
        return state.SkipWithError("the first save was not uploaded");
    }
    long growthKiB = 0, beforeKiB = 0;
    for (auto _ : state) {
        // Whatever else the last upload did on the thread is over.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        fs::remove(remote);
        const long before = StatusKiB(pid, "VmRSS");
        beforeKiB = before;
        long peak = before;
        std::thread sampler;
        std::atomic<bool> sampling{true};
        sampler = std::thread([&] {
            while (sampling) {
                peak = std::max(peak, StatusKiB(pid, "VmRSS"));
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const double saved = save();
        const bool whole = saved >= 0 && waitForLanding();
        const double end = double(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count());
        sampling = false;
        sampler.join();
        if (!whole) {
            state.SkipWithError(saved < 0 ? "the handed-over script did not run" : "the upload did not land");
            break;
        }
        state.SetIterationTime((end - saved) / 1000);
        growthKiB = std::max(growthKiB, peak - before);
    }
    state.counters["rss_before_mb"] = double(beforeKiB) / 1024;
    state.counters["rss_growth_mb"] = double(growthKiB) / 1024;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    Stop(pid);
    fs::remove_all(root);
}

// The FTP tab's own view, worker and tree window, as the program makes them
// for Application.addWorkspaceTab(..., 4), over the site's folder "/many"
// with the tab's rescan every second. In this process the paints of the
// tree's window can be counted: every WM_PAINT the window's thread takes
// for it (an unchanged rescan that repainted would show here, as the fill
// does), and the items it holds (TVM_GETCOUNT). Timed: 10,000 files made on
// the server (the clock starts once they all are there) until the tree
// holds every one, the wait for the next rescan included; then the paints
// during three rescans that find nothing changed.
void FtpTabShowsAddedEntries(benchmark::State& state)
{
    if (!Server()) return state.SkipWithError("ProFTPD did not start");
    static CWinApp app(u"FtpBench");
    SiteSessionData site;
    site.m_strName = u"web";
    site.m_strRemoteDirectory = u"/";
    site.m_strAddress = u"127.0.0.1";
    site.m_strUserName = u"bob";
    site.m_strPassword = u"pw";
    site.m_nPort = static_cast<unsigned short>(Server()->Port());
    site.m_bPassive = TRUE;
    g_sites.Put(site);
    const auto many = Server()->Site() / "many";
    std::filesystem::remove_all(many);
    std::filesystem::create_directories(many);
    SetProjectViewHost({});
    auto* frame = new CFrameWnd; // deletes itself when its window goes
    frame->Create(nullptr, u"Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 600));
    struct View : CProjectFTPView {
        ProjectThreadData* Worker() const { return m_workers.empty() ? nullptr : m_workers.front(); }
    };
    auto* view = new View;
    view->Create(CProjectView::kTreeStyle, CRect(0, 0, 300, 500), frame, 1);
    view->Initialize(u"Site", u"@web", u"/many", 1000);
    frame->ShowWindow(SW_SHOW);
    view->ShowWindow(SW_SHOW);
    ProjectThreadData* worker = view->Worker();
    // The files in the tree: every item but the root (the folder holds no folders).
    const auto entries = [&] { return int(view->GetCount()) - 1; };
    TreeFillPump(view->m_hWnd, [&] { return bool(worker->m_firstScanDone); });
    int fillPaints = 0, rescanPaints = 0, shown = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            mailservers::WriteFileText(many / ("entry" + std::to_string(i) + ".html"), "x");
        const auto start = std::chrono::steady_clock::now();
        const unsigned before = worker->m_roundsDone;
        const TreeFillPump fill(view->m_hWnd, [&] { return entries() == 10000; });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        shown = entries();
        // The round that added them ends (its one repaint) before the
        // unchanged ones are watched.
        const TreeFillPump end(view->m_hWnd, [&] { return worker->m_roundsDone > before; });
        fillPaints += fill.paints + end.paints;
        const unsigned rounds = worker->m_roundsDone;
        const TreeFillPump rescans(view->m_hWnd, [&] { return worker->m_roundsDone >= rounds + 3; });
        rescanPaints += rescans.paints;
        // Emptied again for the next run: the rescan sweeps them away.
        std::filesystem::remove_all(many);
        std::filesystem::create_directories(many);
        TreeFillPump(view->m_hWnd, [&] { return entries() == 0; });
    }
    state.counters["entries_shown"] = shown;
    state.counters["fill_paints"] = fillPaints;
    state.counters["unchanged_rescan_paints"] = rescanPaints;
    view->DestroyWindow();
    delete view;
    frame->DestroyWindow();
    WaitForProjectWorkers(10000);
}

// The running program's FTP tab over the site's folder "/many", added at
// start-up with a rescan every second (the output panel hidden, so that the
// tab's "Scanning directory" lines draw nothing). The X server's damage
// reports (XDamage, raw rectangles) on the program's main window name every
// area the program draws anew, whatever draws it and even with the same
// pixels. Timed: 10,000 files made on the server (the clock starts once all
// are there) until the program last draws before two quiet seconds; the
// tree's worker repaints once more after a round has inserted every item,
// so that last drawing is the full tree shown (the wait for the next
// rescan included). Then the damage during five more seconds (five
// unchanged rescans) is counted: a rescan that repainted the tree, or
// anything else, would show there.
void ProgramFtpTabShowsAddedEntriesAndRescansDrawNothing(benchmark::State& state)
{
    using namespace benchpeer;
    if (const char* why = WhyTheProgramCannotStart()) return state.SkipWithError(why);
    if (!Server()) return state.SkipWithError("ProFTPD did not start");
    Display* display = XOpenDisplay(nullptr);
    int damageEvent = 0, damageError = 0;
    if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        if (display) XCloseDisplay(display);
        return state.SkipWithError("the X server has no damage extension");
    }
    const auto many = Server()->Site() / "many";
    fs::remove_all(many);
    fs::create_directories(many);
    const fs::path root = MakeInstall("ftp-tab");
    const fs::path data = root / "app" / "Ide" / "Data";
    fs::create_directories(data);
    std::ofstream(data / "Vesk Pro.ini") << "[Tip]\nStartUp=0\n[Preferences]\nShowOutputPanel=0\n";
    std::ofstream(data / "Sites.bin", std::ios::binary) << progtest::sitesfile::SitesFile(Server()->Port(), true);
    fs::create_directories(root / "app" / "Tools" / "EventHandlers" / "Startup");
    std::ofstream(root / "app" / "Tools" / "EventHandlers" / "Startup" / "onPostStartup.script")
        << "!!script\nfunction OnNotify(a) {\n"
           "  Application.addWorkspaceTab('Site', '@web', '/many', '', 1000, 4);\n"
           "  Application.selectWorkspaceTab('Site');\n"
           "}\n!!/script\n";
    const pid_t pid = Spawn({(root / "app" / "veskpro").string()}, QuietEnvironment(root / "home"));
    if (pid <= 0 || !WaitForWindow(pid, std::chrono::seconds(60))) {
        if (pid > 0) Stop(pid);
        XCloseDisplay(display);
        return state.SkipWithError("the program showed no window");
    }
    // The main window: the program's largest visible one.
    Window main = 0;
    long largest = 0;
    std::istringstream ids(Run("xdotool search --onlyvisible --pid " + std::to_string(pid)));
    for (unsigned long id = 0; ids >> id;) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(display, Window(id), &a) && long(a.width) * a.height > largest) {
            largest = long(a.width) * a.height;
            main = Window(id);
        }
    }
    const Damage damage = XDamageCreate(display, main, XDamageReportRawRectangles);
    XSync(display, False);
    // Reads the damage reported until `quiet` passes without any (or a
    // minute passes); answers the events and the time of the last one.
    struct Drawn {
        size_t events = 0;
        double pixels = 0;
        Clock::time_point last{};
    };
    const auto collect = [&](std::chrono::milliseconds quiet, std::chrono::milliseconds atMost) {
        Drawn drawn;
        const auto start = Clock::now();
        auto calmSince = start;
        while (Clock::now() - calmSince < quiet && Clock::now() - start < atMost) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type != damageEvent + XDamageNotify) continue;
                const XRectangle& r = reinterpret_cast<XDamageNotifyEvent&>(event).area;
                ++drawn.events;
                drawn.pixels += double(r.width) * r.height;
                drawn.last = calmSince = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return drawn;
    };
    using std::chrono::milliseconds;
    // Started and settled on the empty folder.
    collect(milliseconds(2000), milliseconds(60000));
    size_t fillEvents = 0, unchangedEvents = 0;
    double unchangedPixels = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            mailservers::WriteFileText(many / ("entry" + std::to_string(i) + ".html"), "x");
        const auto added = Clock::now();
        const Drawn fill = collect(milliseconds(2000), milliseconds(60000));
        fillEvents += fill.events;
        state.SetIterationTime(fill.events ? std::chrono::duration<double>(fill.last - added).count() : 60.0);
        const Drawn unchanged = collect(milliseconds(5000), milliseconds(5000));
        unchangedEvents += unchanged.events;
        unchangedPixels += unchanged.pixels;
        // Emptied again for the next run, and settled.
        fs::remove_all(many);
        fs::create_directories(many);
        collect(milliseconds(2000), milliseconds(60000));
    }
    state.counters["fill_damage_events"] = double(fillEvents);
    state.counters["unchanged_rescan_damage_events"] = double(unchangedEvents);
    state.counters["unchanged_rescan_damaged_pixels"] = unchangedPixels;
    XDamageDestroy(display, damage);
    XCloseDisplay(display);
    Stop(pid);
    fs::remove_all(root);
    fs::remove_all(many);
}

} // namespace

BENCHMARK(LayerListing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlListing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LayerUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CurlUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ProgramSaveToSiteUpload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(FtpTabShowsAddedEntries)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(ProgramFtpTabShowsAddedEntriesAndRescansDrawNothing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
