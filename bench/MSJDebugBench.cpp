// The VM debugger's "MSJ Debugger" panel in the running program, watched
// from outside through the X server's pixels:
// - from the hot key of a script that sets a breakpoint and calls
//   launchDebugger to the panel showing the first stop (its window of the
//   program's pid visible and painted, with a status, a stack list entry and
//   variables in its tree); target under 2 s and at most 1.5 times the
//   program's wire-protocol debugger on the same program and line, measured
//   in the same iteration: the hot key of a script that starts
//   Java.newJDKDebugger as Java/Debug does, to its breakpoint-hit handler
//   (wire_hit). Its context handler, which has the stack and the locals in
//   the "Debugger" panel as the shipped one does, tells when it shows as
//   much as the panel does (wire_context);
// - from a click on Step to the panel refreshed for a frame of 20 locals
//   (the value box of a selected variable, which every stepped line
//   changes, shows the new value; the stack list and the tree are refreshed
//   before it in the same handler, and painted with it); target under
//   150 ms. The time includes the VM's step and the execution arrow's move.
// The input is real (xdotool, not waited for), and each figure ends when the
// pixels show it. Each program is a fresh portable install of this build
// tree's `veskpro`, started on the X display named by DISPLAY with Main.java
// open and left to settle; openbox is started when the display has no
// window manager. Skipped without a display, a built program, a JDK 17 or
// xdotool.
#include "bench/PeerProcess.h"
#include "bench/PlainJdb.h"
#include "tests/program/MSJDebugPanelLayout.h"
#include "tests/program/StoredFileBytes.h"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

using namespace benchpeer;

namespace {

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// --- the program debugged -------------------------------------------------------------------

constexpr int kLocals = 20;
constexpr int kSteps = 30;
// More lines than steps: every step measured ends on the next of them.
constexpr int kSteppedLines = kSteps + 10;
// The line (from 0) of the first of the stepped lines, where the run stops.
constexpr int kFirstSteppedLine = 24;

// main with 20 locals of mixed kinds (primitives first, then arrays and
// objects); then lines that each change every primitive and the arrays'
// first elements, so that every step changes every value the panel shows.
std::string ProgramText()
{
    std::string text = "public class Main {\n"                                    // 0
                       "    static class Point { int x = 1; int y = 2; }\n"       // 1
                       "    public static void main(String[] args) {\n";          // 2
    const char* declarations[kLocals] = {
        "int i0 = 0;", "int i1 = 10;", "int i2 = 20;", "int i3 = 30;", "int i4 = 40;", "long l0 = 1L;",
        "long l1 = 1L << 40;", "short s0 = 3;", "byte b0 = 4;", "char c0 = 'A';", "float f0 = 1.5f;",
        "double d0 = 2.25;", "double d1 = -7.5;", "boolean z0 = false;",
        "int[] a0 = {1, 2, 3, 4, 5};", "long[] a1 = new long[16];", "int[][] g0 = {{1, 2}, {3, 4}};",
        "String t0 = \"text\";", "Point p0 = new Point();", "StringBuilder sb = new StringBuilder(\"x\");"};
    for (const char* declaration : declarations) text += std::string("        ") + declaration + "\n"; // 3..22
    text += "        System.out.println(\"start\");\n"; // 23
    const std::string change = "        i0++; i1++; i2++; i3++; i4++; l0++; l1++; s0++; b0++; c0++; f0 += 1; d0 += 1; "
                               "d1 -= 1; z0 = !z0; a0[0]++; a1[0]++; g0[0][0]++;\n";
    for (int i = 0; i < kSteppedLines; ++i) text += change; // 24..63
    text += "        System.out.println(i0 + l0 + s0 + b0 + c0 + f0 + d0 + d1 + (z0 ? 1 : 0) + a0[0] + a1[0] + "
            "g0[0][0] + t0 + p0.x + sb + i1 + i2 + i3 + i4 + l1);\n"
            "    }\n"
            "}\n";
    return text;
}

// --- the X server's windows and pixels -------------------------------------------------------

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool Ink() const { return r + g + b < 150; }
};

struct Pixels {
    int width = 0, height = 0;
    std::vector<Rgb> data;
    int Width() const { return width; }
    int Height() const { return height; }
    const Rgb& At(int x, int y) const { return data[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
    bool operator==(const Pixels& o) const
    {
        return width == o.width && height == o.height &&
               std::equal(data.begin(), data.end(), o.data.begin(), o.data.end());
    }
};

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// A connection of the benchmark's own to the display: the windows of the
// program's process by title, and pieces of their pixels, read far more
// often than a screenshot tool could be run.
class XDisplay {
public:
    XDisplay() : m_display(XOpenDisplay(nullptr))
    {
        XSetErrorHandler(IgnoreXErrors);
        if (!m_display) return;
        m_pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
        m_nameAtom = XInternAtom(m_display, "_NET_WM_NAME", False);
        m_utf8Atom = XInternAtom(m_display, "UTF8_STRING", False);
    }
    ~XDisplay()
    {
        if (m_display) XCloseDisplay(m_display);
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;
    explicit operator bool() const { return m_display != nullptr; }

    // Whether a window manager names itself on the root window.
    bool HasWindowManager()
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom check = XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False);
        const bool found = XGetWindowProperty(m_display, DefaultRootWindow(m_display), check, 0, 1, False, XA_WINDOW,
                                              &type, &format, &items, &after, &data) == Success &&
                           data && items == 1;
        if (data) XFree(data);
        return found;
    }

    // A viewable window of the process whose title `wanted` accepts, or 0.
    Window Find(pid_t pid, const std::function<bool(const std::string&)>& wanted)
    {
        return Search(DefaultRootWindow(m_display), pid, wanted, 0);
    }

    // The pixels of a rectangle of a window; empty when it cannot be read
    // (not viewable, or gone).
    Pixels Grab(Window window, int x, int y, int width, int height)
    {
        Pixels pixels;
        XImage* image = XGetImage(m_display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image) return pixels;
        pixels.width = width;
        pixels.height = height;
        pixels.data.resize(std::size_t(width) * std::size_t(height));
        // Read straight from the image where it holds 32-bit pixels: a
        // call per pixel would slow the watching down.
        const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                std::uint32_t value = 0;
                if (direct)
                    std::memcpy(&value, image->data + std::size_t(row) * std::size_t(image->bytes_per_line) + std::size_t(column) * 4, 4);
                else
                    value = std::uint32_t(XGetPixel(image, column, row));
                pixels.data[std::size_t(row) * std::size_t(width) + std::size_t(column)] = {
                    std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value)};
            }
        XDestroyImage(image);
        return pixels;
    }
    Pixels Grab(Window window)
    {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable) return {};
        return Grab(window, 0, 0, attributes.width, attributes.height);
    }

private:
    Window Search(Window window, pid_t pid, const std::function<bool(const std::string&)>& wanted, int depth)
    {
        if (depth > 0 && Viewable(window) && PidOf(window) == pid && wanted(TitleOf(window))) return window;
        if (depth >= 3) return 0;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, window, &root, &parent, &children, &count)) return 0;
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) found = Search(children[i], pid, wanted, depth + 1);
        if (children) XFree(children);
        return found;
    }
    bool Viewable(Window window)
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(m_display, window, &attributes) && attributes.map_state == IsViewable;
    }
    long PidOf(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_display, window, m_pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) == Success &&
            data && items == 1 && format == 32)
            pid = long(*reinterpret_cast<unsigned long*>(data));
        if (data) XFree(data);
        return pid;
    }
    std::string TitleOf(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(m_display, window, m_nameAtom, 0, 256, False, m_utf8Atom, &type, &format, &items, &after,
                               &data) == Success &&
            data && format == 8)
            title.assign(reinterpret_cast<char*>(data), items);
        if (data) XFree(data);
        return title;
    }

    Display* m_display;
    Atom m_pidAtom = 0, m_nameAtom = 0, m_utf8Atom = 0;
};

// --- where the panel's controls are ----------------------------------------------------------

// A rectangle of the panel in pixels.
struct Area {
    int x = 0, y = 0, width = 0, height = 0;
};

// Rectangles of the panel given in dialog units (the template's), inside
// the frames of its controls.
Area Units(const MSJDebugPanelLayout& layout, double left, double top, double right, double bottom)
{
    const auto [x0, y0] = layout.At(left, top);
    const auto [x1, y1] = layout.At(right, bottom);
    return {x0, y0, x1 - x0, y1 - y0};
}
Area TreeOf(const MSJDebugPanelLayout& layout) { return Units(layout, 9, 53, 125, 178); }
Area ValueBoxOf(const MSJDebugPanelLayout& layout) { return Units(layout, 139, 53, 266, 113); }
Area StackListOf(const MSJDebugPanelLayout& layout) { return Units(layout, 39, 25, 200, 33); }
Area StatusLineOf(const MSJDebugPanelLayout& layout) { return Units(layout, 7, 185, 265, 193); }

int InkIn(const Pixels& shot, const Area& area)
{
    int ink = 0;
    for (int y = std::max(0, area.y); y < std::min(shot.height, area.y + area.height); ++y)
        for (int x = std::max(0, area.x); x < std::min(shot.width, area.x + area.width); ++x)
            if (shot.At(x, y).Ink()) ++ink;
    return ink;
}

// Whether the panel shows a stop: a status, an entry of the stack list and
// variables in the tree are painted.
bool ShowsAStop(XDisplay& x, Window panel, const MSJDebugPanelLayout& layout)
{
    const auto inkIn = [&](const Area& a) {
        return InkIn(x.Grab(panel, a.x, a.y, a.width, a.height), {0, 0, a.width, a.height});
    };
    return inkIn(StatusLineOf(layout)) > 10 && inkIn(StackListOf(layout)) > 10 && inkIn(TreeOf(layout)) > 30;
}

// Real input through xdotool, not waited for: the time runs from here while
// it goes (xdotool waits after its input, a click 100 ms by default).
void Input(std::vector<std::string> args)
{
    static const std::string xdotool = Run("command -v xdotool | tr -d '\\n'");
    args.insert(args.begin(), xdotool);
    const pid_t pid = Spawn(args, {});
    // Reaped at once once it ends; the benchmark does not wait for it.
    if (pid > 0) std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
}

// A window manager for the benchmark when the display has none: the panel
// is placed and raised as on a desktop. Ended with the benchmark.
class WindowManagerIfNone {
public:
    explicit WindowManagerIfNone(XDisplay& x)
    {
        if (x.HasWindowManager() || !Installed("openbox")) return;
        m_pid = Spawn({Run("command -v openbox | tr -d '\\n'"), "--sm-disable"}, {});
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (m_pid > 0 && Clock::now() < end && !x.HasWindowManager())
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~WindowManagerIfNone()
    {
        if (m_pid > 0) Stop(m_pid);
    }
    WindowManagerIfNone(const WindowManagerIfNone&) = delete;
    WindowManagerIfNone& operator=(const WindowManagerIfNone&) = delete;

private:
    pid_t m_pid = -1;
};

// --- the program, started with a script on a hot key -----------------------------------------

const fs::path& JavaHome()
{
    static const fs::path home = JdkBin().empty() ? fs::path() : JdkBin().parent_path();
    return home;
}

// One run of the program: a fresh install with Main.java (compiled with
// debugging information) in its work folder and `script` on Ctrl+Shift+F6.
class ProgramRun {
public:
    ProgramRun(const std::string& name, const std::string& script) : m_root(MakeInstall(name))
    {
        m_work = m_root / "work";
        fs::create_directories(m_work);
        std::ofstream(m_work / "Main.java") << ProgramText();
        const std::string javac =
            (JdkBin() / "javac").string() + " -g -d '" + m_work.string() + "' '" + (m_work / "Main.java").string() + "'";
        if (std::system(javac.c_str()) != 0) {
            m_unready = "javac failed";
            return;
        }
        const fs::path data = m_root / "app" / "Ide" / "Data";
        fs::create_directories(data);
        std::ofstream(data / "Vesk Pro.ini") << "[Tip]\nStartUp=0\n[Preferences]\nShowProjectPanel=0\n";
        const fs::path tool = m_root / "app" / "Tools" / "Check" / "run.script";
        fs::create_directories(tool.parent_path());
        std::ofstream(tool) << Substituted(script);
        std::ofstream(m_root / "app" / "Tools" / "Check" / "ended.script") << "!!script\nfunction OnNotify(text) {}\n!!/script\n";
        // The wire-protocol debugger's handlers are the shipped Java/Debug
        // ones (the arrow moved, the stack and the locals shown in the
        // "Debugger" panel), each telling first when it was called.
        const fs::path shipped = m_root / "app" / "Tools" / "Java" / "JDK";
        if (!Wrapped(shipped / "BreakpointHit.script", tool.parent_path() / "hit.script", "text, className, line",
                     "Application.setConfiguration('Check', 'hit', String(line));") ||
            !Wrapped(shipped / "ShowContext.script", tool.parent_path() / "context.script", "frames, locals, unused",
                     "Application.setConfiguration('Check', 'context', 'called');")) {
            m_unready = "the shipped Java/JDK handler scripts have no OnNotify to wrap";
            return;
        }
        std::ofstream(data / "Hotkeys.bin", std::ios::binary) << progtest::HotkeysFileBytes(tool.string(), "Ctrl + Shift + F6", 6, 0x75);
        m_unready.clear();
    }
    ~ProgramRun()
    {
        if (m_pid > 0) Stop(m_pid);
        EndLeftVms();
        fs::remove_all(m_root);
    }

    // Starts the program and waits until its main window, with Main.java
    // open, has stopped changing and the program is idle; empty when it
    // did, else why not.
    std::string Start(XDisplay& x)
    {
        if (!m_unready.empty()) return m_unready;
        std::vector<std::string> environment = QuietEnvironment(m_root / "home");
        // The program's named objects live in the runtime folder: one of
        // its own, so that no instance of another run takes Main.java over.
        fs::create_directories(m_root / "home" / "runtime");
        fs::permissions(m_root / "home" / "runtime", fs::perms::owner_all);
        environment.push_back("XDG_RUNTIME_DIR=" + (m_root / "home" / "runtime").string());
        environment.push_back("JAVA_HOME=" + JavaHome().string());
        environment.push_back("LANG=C.UTF-8");
        environment.push_back("VESK_FIXED_LOOK=1");
        m_pid = SpawnIn(m_work, {(m_root / "app" / "veskpro").string(), (m_work / "Main.java").string()}, environment);
        if (m_pid <= 0 || !WaitForWindow(m_pid, std::chrono::seconds(120))) return "no main window came";
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < end && !(m_main = x.Find(m_pid, [](const std::string& title) {
                                         return title.find("Main.java") != std::string::npos;
                                     })))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!m_main) return "the main window did not name Main.java";
        // Settled: the picture stays the same and the program is idle (the
        // work it does after its start would hold the hot key up).
        Pixels last = x.Grab(m_main);
        double cpu = CpuSeconds(m_pid);
        for (int i = 0; i < 60; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            Pixels now = x.Grab(m_main);
            const double used = CpuSeconds(m_pid);
            const bool idle = used - cpu < 0.02;
            cpu = used;
            if (now == last && !now.data.empty() && idle) break;
            last = std::move(now);
        }
        Run("xdotool windowfocus --sync " + std::to_string(m_main) + " key Escape");
        return {};
    }
    // Presses the hot key (the main window has the keyboard).
    void PressHotKey() { Input({"key", "--delay", "0", "ctrl+shift+F6"}); }

    pid_t Pid() const { return m_pid; }
    // A value the scripts wrote to the settings file, or "".
    std::string Setting(const std::string& key) const
    {
        std::ifstream in(m_root / "app" / "Ide" / "Data" / "Vesk Pro.ini");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key + "=", 0) == 0) {
                line.erase(0, key.size() + 1);
                while (!line.empty() && line.back() == '\r') line.pop_back();
                return line;
            }
        return {};
    }

private:
    // A copy of a shipped handler script whose OnNotify first runs `first`.
    static bool Wrapped(const fs::path& from, const fs::path& to, const std::string& parameters, const std::string& first)
    {
        std::ifstream in(from);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string handler = "function OnNotify(" + parameters + ")";
        const std::size_t at = text.find(handler);
        const std::size_t end = text.rfind("!!/script");
        if (at == std::string::npos || end == std::string::npos) return false;
        text.replace(at, handler.size(), "function ShippedOnNotify(" + parameters + ")");
        text.insert(text.rfind("!!/script"), handler + "\n{\n  " + first + "\n  ShippedOnNotify(" + parameters + ");\n}\n");
        std::ofstream(to) << text;
        return true;
    }
    std::string Substituted(std::string text) const
    {
        const std::pair<std::string, std::string> names[] = {
            {"$WORK", m_work.string()}, {"$JAVA", (JdkBin() / "java").string()}};
        for (const auto& [name, value] : names)
            for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
                text.replace(at, name.size(), value);
        return text;
    }
    static pid_t SpawnIn(const fs::path& folder, const std::vector<std::string>& args,
                         const std::vector<std::string>& environment)
    {
        // The program's current folder is the work folder.
        const fs::path here = fs::current_path();
        fs::current_path(folder);
        const pid_t pid = Spawn(args, environment);
        fs::current_path(here);
        return pid;
    }
    // A VM of this run that outlived the program (started by it, named by
    // the run's work folder on its command line) is ended.
    void EndLeftVms() const
    {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream in(entry.path() / "cmdline");
            std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (line.find("-agentlib:jdwp") != std::string::npos && line.find(m_work.string()) != std::string::npos) {
                const pid_t vm = pid_t(std::stol(name));
                ::kill(vm, SIGKILL);
            }
        }
    }

    fs::path m_root;
    fs::path m_work;
    std::string m_unready = "not made";
    pid_t m_pid = -1;
    Window m_main = 0;
};

// The script that debugs Main in the panel, stopped at the first stepped line.
const std::string kPanelScript = "!!script\n"
                                 "function DoCommand() {\n"
                                 "  Host.getActiveEditor().setBreakpoint(" + std::to_string(kFirstSteppedLine) + ");\n"
                                 "  var d = Host.newTool('MSJDebug');\n"
                                 "  d.addSourceDirectory('$WORK');\n"
                                 "  d.launchDebugger('$JAVA -cp $WORK Main', 'Main', '$WORK');\n"
                                 "}\n"
                                 "!!/script\n";

// The script that debugs Main over the wire protocol as Java/Debug does,
// with the same breakpoint; the hit handler writes the line.
const std::string kWireScript =
    "!!script\n"
    "function DoCommand() {\n"
    "  var s = Java.newJDKDebugger('$JAVA', 'java -classpath $WORK Main', 'Check/ended.script', 0,\n"
    "    Host.getOutput('Debug'), '-agentlib:jdwp=transport=dt_socket,address=127.0.0.1:0,suspend=y');\n"
    "  Host.setGlobal('Debugger', s);\n"
    "  Host.setGlobal('JavaDebugRoot', '$WORK');\n"
    "  s.breakpointHitHandler = 'Check/hit.script';\n"
    "  s.contextHandler = 'Check/context.script';\n"
    "  s.sendCommand('stop at Main:" + std::to_string(kFirstSteppedLine + 1) + "\\n');\n"
    "  s.resume();\n"
    "  s.sendCommand('run\\n');\n"
    "}\n"
    "!!/script\n";

// Waits (bounded) for the panel of the run to show its first stop; the
// panel window, 0 when none came.
Window WaitForPanelStop(XDisplay& x, const ProgramRun& run, MSJDebugPanelLayout& layout, Clock::time_point end)
{
    Window panel = 0;
    while (Clock::now() < end) {
        if (!panel) panel = x.Find(run.Pid(), [](const std::string& title) { return title == "MSJ Debugger"; });
        if (panel && !layout.Found()) layout = MSJDebugPanelLayout::In(x.Grab(panel));
        // Once its controls are placed, only what a stop fills is looked at.
        if (layout.Found() && ShowsAStop(x, panel, layout)) return panel;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

const char* WhyNot()
{
    if (const char* why = WhyTheProgramCannotStart()) return why;
    if (JdkBin().empty()) return "no JDK 17 (javac, java)";
    if (!Installed("xdotool")) return "xdotool is not installed";
    return nullptr;
}

void Report(benchmark::State& state, std::vector<double> ms, const std::string& name)
{
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[name + "_median_ms"] = ms[ms.size() / 2];
    state.counters[name + "_min_ms"] = ms.front();
    state.counters[name + "_max_ms"] = ms.back();
}

double Median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms.empty() ? 0 : ms[ms.size() / 2];
}

// --- from the hot key to the first stop ---------------------------------------------------------

void BM_HotKeyToFirstStop(benchmark::State& state)
{
    if (const char* why = WhyNot()) return state.SkipWithError(why);
    XDisplay x;
    if (!x) return state.SkipWithError("the display cannot be opened");
    const WindowManagerIfNone manager(x);
    std::vector<double> panelMs, hitMs, contextMs;
    for (auto _ : state) {
        // The wire-protocol debugger, then the panel: each on a fresh program.
        {
            ProgramRun run("msjdebug-wire", kWireScript);
            if (const std::string why = run.Start(x); !why.empty()) return state.SkipWithError(why.c_str());
            const auto start = Clock::now();
            run.PressHotKey();
            const auto end = start + std::chrono::seconds(30);
            double hit = -1, context = -1;
            while (Clock::now() < end && context < 0) {
                const double ms = MsSince(start);
                if (hit < 0 && !run.Setting("hit").empty()) hit = ms;
                if (!run.Setting("context").empty()) context = ms;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (run.Setting("hit") != std::to_string(kFirstSteppedLine + 1))
                return state.SkipWithError(("the wire-protocol debugger did not stop: " + run.Setting("hit")).c_str());
            if (context < 0) return state.SkipWithError("the wire-protocol debugger showed no stack and locals");
            hitMs.push_back(hit < 0 ? context : hit);
            contextMs.push_back(context);
        }
        {
            ProgramRun run("msjdebug-panel", kPanelScript);
            if (const std::string why = run.Start(x); !why.empty()) return state.SkipWithError(why.c_str());
            MSJDebugPanelLayout layout;
            const auto start = Clock::now();
            run.PressHotKey();
            if (!WaitForPanelStop(x, run, layout, start + std::chrono::seconds(30)))
                return state.SkipWithError("the panel did not show a stop");
            panelMs.push_back(MsSince(start));
        }
    }
    Report(state, panelMs, "panel");
    Report(state, hitMs, "wire_hit");
    Report(state, contextMs, "wire_context");
    state.counters["target_ms"] = std::min(2000.0, 1.5 * Median(hitMs));
    if (!hitMs.empty()) {
        state.counters["x_wire_hit"] = Median(panelMs) / Median(hitMs);
        state.counters["x_wire_context"] = Median(panelMs) / Median(contextMs);
    }
}
BENCHMARK(BM_HotKeyToFirstStop)->Unit(benchmark::kSecond)->Iterations(10)->UseRealTime();

// --- the refresh after Step ------------------------------------------------------------------------

void BM_PanelRefreshAfterStep(benchmark::State& state)
{
    if (const char* why = WhyNot()) return state.SkipWithError(why);
    XDisplay x;
    if (!x) return state.SkipWithError("the display cannot be opened");
    const WindowManagerIfNone manager(x);
    ProgramRun run("msjdebug-step", kPanelScript);
    if (const std::string why = run.Start(x); !why.empty()) return state.SkipWithError(why.c_str());
    MSJDebugPanelLayout layout;
    run.PressHotKey();
    const Window panel = WaitForPanelStop(x, run, layout, Clock::now() + std::chrono::seconds(60));
    if (!panel) return state.SkipWithError("the panel did not show a stop");
    // A primitive selected: its value shows in the value box. The panel
    // stays where it was put: its controls' places hold.
    const auto [rowX, rowY] = layout.Row(2);
    Run("xdotool mousemove --window " + std::to_string(panel) + " " + std::to_string(rowX) + " " +
        std::to_string(rowY) + " click 1");
    const Area value = ValueBoxOf(layout);
    const auto grab = [&](const Area& a) { return x.Grab(panel, a.x, a.y, a.width, a.height); };
    const auto settled = [&](const Area& a) {
        Pixels last = grab(a);
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            Pixels now = grab(a);
            if (now == last) return now;
            last = std::move(now);
        }
        return last;
    };
    if (InkIn(settled(value), {0, 0, value.width, value.height}) == 0)
        return state.SkipWithError("no value shows for the selected row");
    const auto [stepX, stepY] = layout.At(156, 173);
    Run("xdotool mousemove --window " + std::to_string(panel) + " " + std::to_string(stepX) + " " +
        std::to_string(stepY));
    std::vector<double> clickMs;
    for (auto _ : state) {
        const Pixels valueBefore = settled(value);
        const auto start = Clock::now();
        Input({"click", "--delay", "0", "1"});
        const auto end = start + std::chrono::seconds(10);
        bool refreshed = false;
        while (!refreshed && Clock::now() < end) refreshed = !(grab(value) == valueBefore);
        if (!refreshed) return state.SkipWithError("the value box did not change after Step");
        const double ms = MsSince(start);
        clickMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    Report(state, clickMs, "click_to_refreshed");
    state.counters["target_ms"] = 150;
    state.counters["locals"] = kLocals;
}
BENCHMARK(BM_PanelRefreshAfterStep)->Unit(benchmark::kMillisecond)->Iterations(kSteps)->UseManualTime();

} // namespace
