// Drives the real veskpro executable from a test: a fresh portable install in
// a temporary folder, the program started on the test run's X server
// (VESK_TEST_DISPLAY), real X input through xdotool, and what can be seen from
// outside: files, the log, window properties and screenshots.
//
// Every wait has a deadline. A program that does not end in time is killed
// and the test fails; nothing here can hang the run.
#pragma once

#include "tests/program/StoredFileBytes.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace progtest {

using Ms = std::chrono::milliseconds;
using XWindow = unsigned long;

// How long one step may take. Starting a sanitizer build under GTK is the slow part.
inline constexpr Ms kStartLimit{30000};
inline constexpr Ms kStepLimit{10000};
// An exit ends with the sanitizers' leak check, which reads the symbols of
// the whole program once: seconds on a quiet machine, several times that on
// a loaded one.
inline constexpr Ms kExitLimit{40000};

// The X display of the test run, or empty when there is none (tests skip then).
std::string TestDisplay();

// The result of a helper program run to its end.
struct CommandResult {
    int exitCode = -1;      // -1: killed or did not start
    bool timedOut = false;
    std::string out;
    std::string err;
    bool Ok() const { return exitCode == 0 && !timedOut; }
};

// Runs argv[0] (looked up in PATH) with DISPLAY set to the test display and
// waits at most `limit` for it; a tool that overruns is killed.
CommandResult RunTool(const std::vector<std::string>& argv, Ms limit = kStepLimit);

// Polls `done` every 50 ms until it is true or the limit passes; whether it came true.
bool WaitUntil(const std::function<bool()>& done, Ms limit = kStepLimit);

std::string ReadFileText(const std::filesystem::path& path); // empty when missing
// An ASCII text as the program's archives store a string (the marker for
// UTF-16, its length, the characters), as map files hold their keys.
std::string ArchivedString(const std::string& ascii);
void WriteFileText(const std::filesystem::path& path, const std::string& text); // makes the folders

// ---- X windows -------------------------------------------------------------

struct WindowInfo {
    XWindow id = 0;
    int x = 0, y = 0;          // absolute upper-left corner of the inside
    int width = 0, height = 0;
    bool viewable = false;     // mapped and all its ancestors mapped
    bool overrideRedirect = false;
};

// The windows (visible or not) whose title (WM_NAME) matches the POSIX
// regular expression, as xdotool finds them; empty when none.
std::vector<XWindow> FindWindowsByTitle(const std::string& regex, bool onlyVisible = true);
std::vector<XWindow> FindWindowsByClass(const std::string& regex, bool onlyVisible = true);
// Waits for a visible window with a matching title; 0 after the limit.
XWindow WaitForWindowByTitle(const std::string& regex, Ms limit = kStepLimit);
XWindow WaitForWindowByClass(const std::string& regex, Ms limit = kStepLimit);
// Waits until no visible window has a matching title.
bool WaitForNoWindowByTitle(const std::string& regex, Ms limit = kStepLimit);

std::optional<WindowInfo> GetWindowInfo(XWindow id);
std::string WindowTitle(XWindow id);
// One property as xprop prints it ("NAME(TYPE) = value"); empty when unset.
std::string WindowProperty(XWindow id, const std::string& name);
// The root's children in stacking order, the one above all others first.
std::vector<XWindow> RootChildrenTopFirst();
// Of the root's children, the viewable ones, topmost first.
std::vector<WindowInfo> ViewableTopLevelsTopFirst();
// The viewable top-level window titled as the program whose width is below
// the limit: a message box, not the main window.
XWindow MessageBoxOf(int widthBelow);
// The text of the tooltip shown now (a popup of the program's with a
// title), or "".
std::string ShownTooltip();
// Rests the pointer at window coordinates and waits for the tooltip there;
// its text, or "".
std::string TooltipAt(XWindow window, int x, int y);
// The newest viewable top-level window other than `main` (an open popup
// menu), once it is on top; nothing when none came within the step limit.
std::optional<WindowInfo> OpenedPopup(XWindow main);
// A submenu opened over the popup `below`, once it is on top: a submenu a
// script fills shows only after its handler ran.
std::optional<WindowInfo> OpenedPopupOver(XWindow main, XWindow below);
// Index in the stacking list (0: top); -1 when `id` is no child of the root.
int StackingIndex(XWindow id);

// ---- Input -----------------------------------------------------------------

// Gives the window the keyboard focus (there is no window manager to ask).
bool FocusWindow(XWindow id);
// The window that has the X input focus (0 when none).
XWindow FocusedWindow();
// xdotool key names, e.g. "alt+f", "ctrl+n", "Escape"; sent with XTEST to the focus.
bool Key(const std::string& keys);
bool TypeText(const std::string& text);
// Moves the pointer to window-relative coordinates (root when id is 0) and clicks.
bool Click(XWindow id, int x, int y, int button = 1);
bool MovePointer(XWindow id, int x, int y);
// Two clicks of the left button 80 ms apart, well inside the double-click time.
bool DoubleClick(XWindow id, int x, int y);
// The text of the X clipboard (the CLIPBOARD selection); empty when nobody owns it.
std::string ReadClipboard();
// The text of a read-only edit box of the program: a click at (x, y) in the
// window gives it the focus, Ctrl+Home, Ctrl+Shift+End and Ctrl+C copy all
// of it to the clipboard.
std::string CopyTextOfEditAt(XWindow id, int x, int y);

// ---- Screenshots -------------------------------------------------------------

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    int Brightness() const { return (r * 299 + g * 587 + b * 114) / 1000; }
    bool operator==(const Rgb&) const = default;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// An 8-bit RGB picture.
class Image {
public:
    Image() = default;
    // `rgb` holds three bytes a pixel, row by row.
    Image(int width, int height, std::vector<std::uint8_t> rgb);
    static std::optional<Image> LoadPng(const std::filesystem::path& path);
    // An 8-bit RGB PNG; whether it was written.
    bool SavePng(const std::filesystem::path& path) const;
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgb At(int x, int y) const;
    // Clipped to the picture; the whole picture when width or height is 0.
    Rect Clip(Rect r) const;
    int DistinctColours(Rect r = {}) const;
    // Pixels darker than `below` (0..255 brightness).
    int DarkPixels(Rect r = {}, int below = 96) const;
    // Pixels of a strong colour, far from any grey (coloured text).
    int SaturatedPixels(Rect r = {}) const;
    int DarkestBrightness(Rect r = {}) const;
    // The colour most pixels of the area have.
    Rgb MostCommon(Rect r = {}) const;
    bool operator==(const Image&) const = default;

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgb_;
};

// The caption buttons of the first title bar inside `area` (rows with at
// least 100 pixels of active-caption blue in a row), left to right; empty
// when there is no such bar.
std::vector<Rect> CaptionButtons(const Image& image, Rect area);

// Where the main toolbar's gripper stands in a picture of the main window:
// its first ridge's light column and top row (-1, -1 when none). The menu
// bar docks above the toolbar with a gripper of its own, so the toolbar's is
// the next one down when there are two.
struct ToolbarGripper {
    int x = -1, y = -1;
};
ToolbarGripper FindToolbarGripper(const Image& image);
// The middles of the toolbar's buttons, left to right, from the columns of
// the bar's row (right of the gripper) that hold anything but the bar's
// face; a separator's two etched columns are too narrow to be a button.
std::vector<int> ToolbarButtonsAlong(const Image& shot, const ToolbarGripper& g);

// The selected window tab of a picture of the main window: the lowest band
// of rows, at least 8 high, each holding 20 to 300 pixels of the "background
// current tab" colour (the editor's current line has that colour too but
// runs the view's width); nullopt when there is none.
std::optional<Rect> FindSelectedWindowTab(const Image& image);

// The middle row of each line of text in the docked output panel of a
// picture of the main window (width by height): the panel's text rows lie
// above its tab buttons, the scan starts right of the line-number column.
std::vector<int> OutputPanelTextRows(const Image& shot, int width, int height);

// The text area of the editor in a picture of the main window: the rows
// with a run of at least 200 pixels of paper, and where most of those runs
// start (the margin lies left of it).
struct EditorPage {
    int left = -1, top = -1, right = -1, bottom = -1;
    bool Found() const { return right - left > 200 && bottom - top > 100; }
};
EditorPage FindEditorPage(const Image& shot);

// The main window's status bar in a picture of it: the columns where the
// sunken pane borders run down (seven rows of shadow grey) and the row
// through their middle, searched from the bottom; y is -1 when fewer than
// `panesWithBorders` edges stand in any row. The bar's panes are the message
// pane without a border, then encoding, caret position and line end, then
// CAP, NUM, SCRL, OVR, READ and REC.
struct StatusBarEdges {
    int y = -1;
    std::vector<int> edges;
};
StatusBarEdges FindStatusBar(const Image& image, size_t panesWithBorders);
constexpr size_t kStatusBarBorderedPanes = 9;

// Whether the picture shows the start-up splash, centred in the window: the
// middle band's most common colour is the dialog face and dark text lies on it.
bool ShowsSplash(const Image& image);

class ProgramHarness;

// Whether the main window's title names the text (a document's name).
bool TitleNames(XWindow main, const std::string& name);
// Opens a file through File/Open as a user does: Ctrl+O, its path typed
// into the dialog once it has painted, Enter; true once the dialog has gone.
bool OpenThroughDialog(ProgramHarness& program, XWindow main, const std::filesystem::path& file);

// A map file (e.g. Preferences.map) as the program stores one: an empty
// name, entries of a key and a boolean value, and the empty key that ends it.
std::string MapFileBytes(const std::vector<std::pair<std::string, bool>>& entries);

// The folder of the JDK that Debian's openjdk-17-jdk-headless installs (not
// whatever other JDK the machine has); empty when it is not installed.
std::string PackagedJdk();

// The window's picture (the root's with id 0) as the screen shows it, kept as
// PNG at `png` for a look after the run.
std::optional<Image> Screenshot(XWindow id, const std::filesystem::path& png);

// ---- The program -------------------------------------------------------------

class ProgramHarness {
public:
    // A fresh install tree: <root>/app/veskpro (hard link or copy of the
    // built program), <root>/app/Tools (copy of the shipped tools folder),
    // <root>/home as HOME and XDG folders, <root>/work for documents.
    // Takes the X server lock the display tests share, so no other display
    // test moves the pointer or focus meanwhile.
    ProgramHarness();
    // Ends a program still running (SIGTERM, then SIGKILL after the step
    // limit, which fails the test). The tree is removed unless the test failed
    // or VESK_KEEP_PROGRAM_TREE is set.
    ~ProgramHarness();
    ProgramHarness(const ProgramHarness&) = delete;
    ProgramHarness& operator=(const ProgramHarness&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path InstallDir() const { return root_ / "app"; }
    std::filesystem::path Executable() const { return InstallDir() / "veskpro"; }
    std::filesystem::path ToolsDir() const { return InstallDir() / "Tools"; }
    std::filesystem::path DataDir() const { return InstallDir() / "Ide" / "Data"; }
    std::filesystem::path SettingsFile() const { return DataDir() / "Vesk Pro.ini"; }
    // Whether a start leaves the tip of the day to the settings (Keep) or
    // turns it off where the settings do not name it (Off, the default).
    enum class TipAtStart { Off, Keep };
    void SetTipAtStart(TipAtStart tip) { showTipAtStartup_ = tip; }
    // The workspace panel, which a first start shows at the left, would move
    // every window the checks measure: it starts hidden unless a test keeps
    // the program's own choice (or wrote "ShowProjectPanel" itself).
    enum class WorkspacePanelAtStart { Hidden, Keep };
    void SetWorkspacePanelAtStart(WorkspacePanelAtStart panel) { workspacePanelAtStart_ = panel; }
    std::filesystem::path LogFile() const { return DataDir() / "Tarvex.log"; }
    std::filesystem::path WorkDir() const { return root_ / "work"; }

    // Writes a document under WorkDir() and gives its full path.
    std::filesystem::path AddDocument(const std::string& relative, const std::string& text);
    // Writes a file under ToolsDir(), e.g. "EventHandlers/File/onFileOpened.script".
    std::filesystem::path AddTool(const std::string& relative, const std::string& text);

    // Starts the program with these arguments on the test display, in WorkDir(),
    // standard output and error going to files. False when it could not start.
    // Once the program has ended it may be started again.
    bool Start(const std::vector<std::string>& args = {});
    bool Running();
    pid_t Pid() const { return pid_; }
    // Waits for the program's end: its exit code (128+signal when a signal
    // ended it). After the limit it is killed, the test fails and nullopt comes back.
    std::optional<int> WaitForExit(Ms limit = kExitLimit);
    // SIGTERM ends the program's session (modified documents are saved,
    // asking the user under a display); then WaitForExit.
    std::optional<int> Terminate(Ms limit = kExitLimit);
    // The stacks of every thread of the running program (from gdb) and the X
    // server's window tree: what a start that shows no window was doing.
    std::string Diagnosis();
    // Kills a running program and forgets it, so that Start can run again.
    void Abandon();
    std::string Stdout() const;
    std::string Stderr() const;
    // The variables that make another start of the program the same user of
    // this install ("HOME=...", the XDG folders, the locale and the desktop
    // services a start under Xvfb goes without), for `env`.
    std::vector<std::string> SameUserEnvironment() const;
    // The first line of a sanitizer report in the standard error; empty when none.
    std::string SanitizerReport() const;

    // The visible main window of this program (its title ends in "Vesk Pro";
    // _NET_WM_PID names this process), waited for; 0 after the limit.
    XWindow WaitForMainWindow(Ms limit = kStartLimit);
    // Waits for the file to exist and (when given) to contain the text.
    bool WaitForFile(const std::filesystem::path& path, const std::string& containing = {}, Ms limit = kStepLimit);
    bool WaitForLogLine(const std::string& containing, Ms limit = kStepLimit);
    // Screenshot into Root()/shots/<name>.png (kept with the tree of a failed test).
    std::optional<Image> Shot(XWindow id, const std::string& name);
    // The same once painting has settled: two pictures in a row alike.
    // After the limit the last picture comes back (nullopt only when none could be taken).
    std::optional<Image> SettledShot(XWindow id, const std::string& name, Ms limit = Ms(3000));
    // Waits until the main window is painted and its start-up splash has gone
    // (the first key or click takes it away, else it goes by itself after
    // three seconds): while it is up, File/New and other commands refuse.
    // False when the splash is still there after the limit.
    bool WaitForNoSplash(XWindow main, Ms limit = 2 * kStepLimit);

    // Desktop
    // By default a start keeps the classic fixed colours and fonts the pixel
    // checks are written against (VESK_FIXED_LOOK=1); with this on, the
    // program follows the desktop's theme as it does for a user.
    void SetDesktopLook(bool on) { desktopLook_ = on; }
    // Another variable for the program's environment at its next start (e.g. GDK_SCALE).
    void SetEnvironment(const std::string& name, const std::string& value) { extraEnv_[name] = value; }
    // Desktop end
    // A command the next starts run the program through, given the program's
    // own command line after its words (a full path first, e.g.
    // {"/usr/bin/setpriv", "--inh-caps=-chown", "--"}). It must end by
    // executing the program, so that the process started stays the program.
    void SetLauncher(std::vector<std::string> words) { launcher_ = std::move(words); }

private:
    void KillNow();
    // Desktop
    bool desktopLook_ = false;
    std::map<std::string, std::string> extraEnv_;
    // Desktop end
    std::vector<std::string> launcher_;
    std::filesystem::path root_;
    pid_t pid_ = -1;
    TipAtStart showTipAtStartup_ = TipAtStart::Off;
    WorkspacePanelAtStart workspacePanelAtStart_ = WorkspacePanelAtStart::Hidden;
    std::optional<int> exitCode_;
};

// Desktop
// A window manager (openbox) on the test display while the object lives;
// Running() is false when none could be started. Make it after the
// ProgramHarness, whose X server lock keeps other display tests away.
class WindowManager {
public:
    WindowManager();
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};
// Desktop end

// HiDPI screen
// An X server of the test's own while the object lives: a private Xvfb of
// the given size (2560x1600, as scale 2 is used on) on a free display number,
// which TestDisplay() names meanwhile, so that the program, the window
// manager, xdotool and the screenshots all go there. Running() is false when
// none could be started. Make it after the ProgramHarness (whose lock on the
// shared server it keeps) and before a WindowManager meant for it.
class HiDpiScreen {
public:
    explicit HiDpiScreen(int width = 2560, int height = 1600);
    ~HiDpiScreen();
    HiDpiScreen(const HiDpiScreen&) = delete;
    HiDpiScreen& operator=(const HiDpiScreen&) = delete;
    bool Running() const { return pid_ > 0; }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    // The variables TestDisplay() reads, as they were before (nullopt: unset).
    std::optional<std::string> savedGroup_, savedDisplay_;
};
// HiDPI screen end

// Fixture: skips without a test display, else gives each test a fresh install.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (TestDisplay().empty()) GTEST_SKIP() << "no X server for program tests (VESK_TEST_DISPLAY unset)";
        program_ = std::make_unique<ProgramHarness>();
    }
    void TearDown() override { program_.reset(); }
    ProgramHarness& Program() { return *program_; }

    // The install's settings file before the start, e.g. "[Preferences]\nShowRuler=1\n".
    void WriteSettings(const std::string& text)
    {
        std::filesystem::create_directories(Program().DataDir());
        std::ofstream(Program().SettingsFile()) << text;
    }
    // The install's settings file holds this text (a line, or a part of one).
    bool SettingsHold(const std::string& line)
    {
        return ReadFileText(Program().SettingsFile()).find(line) != std::string::npos;
    }
    // The value of the first "key=" line of the install's settings file
    // (whatever its section), or empty.
    std::string SettingValue(const std::string& key)
    {
        const std::string text = "\n" + ReadFileText(Program().SettingsFile());
        const size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos) return "";
        const size_t start = at + key.size() + 2;
        const size_t end = text.find_first_of("\r\n", start);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    // Copies a screenshot this test took (its name without ".png") beside
    // the build's other snapshots, for a look by eye after a passing run.
    void KeepShot(const std::string& shot, const std::string& as)
    {
        const auto snapshots = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
        std::filesystem::create_directories(snapshots);
        std::filesystem::copy_file(Program().Root() / "shots" / (shot + ".png"), snapshots / (as + ".png"),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // Tests that measure the docked panels by their pixels start with the
    // row of window tabs off, so that only the panels stand below the documents.
    void WindowTabsOff() { WriteSettings("[Preferences]\nMDITabsAttached=0\n"); }
    // Looking down the middle column: the first row below the documents'
    // area (the MDI client's dark grey), where the bottom dock bar begins.
    static int DocumentsBottom(const Image& shot)
    {
        const int x = shot.Width() / 2;
        const Rgb grey{128, 128, 128};
        int y = shot.Height() / 4;
        while (y < shot.Height() && !(shot.At(x, y) == grey)) ++y;
        while (y < shot.Height() && shot.At(x, y) == grey) ++y;
        return y;
    }

    // Starts with the arguments and waits for the main window; 0 (and a
    // failure) when it does not come.
    // Gives the main window the keyboard and takes the start-up splash away
    // (a key does; File/New and other commands wait for it), then lets the
    // painting settle.
    void SettleAfterStart(XWindow main)
    {
        FocusWindow(main);
        Key("Escape");
        program_->SettledShot(main, "started");
    }

    // Binds Ctrl+Shift+F6 to the script (the install's Hotkeys.bin), starts
    // the program and gives it the keyboard; 0 when no main window comes.
    XWindow StartWithScriptOnCtrlShiftF6(const std::filesystem::path& script)
    {
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
        const XWindow main = StartAndWaitForMainWindow();
        if (main) SettleAfterStart(main);
        return main;
    }

    // Ends the program through File/Exit and expects it to exit cleanly (a
    // sanitizer report at exit fails the test).
    void ExitThroughFileMenu()
    {
        ASSERT_TRUE(Key("alt+f"));
        ASSERT_TRUE(Key("x"));
        const auto code = program_->WaitForExit();
        ASSERT_TRUE(code);
        EXPECT_EQ(*code, 0) << program_->Stderr();
    }

    // A start that shows no window within a shorter limit is reported with
    // what the program was doing and tried once more: a start-up that hangs
    // now and then must be seen in the log, not turn every run red until it
    // is found.
    // Unless asked to leave it, the start-up splash is waited away too, so
    // that the first input reaches a program that takes it.
    enum class Splash { WaitUntilGone, Leave };
    XWindow StartAndWaitForMainWindow(const std::vector<std::string>& args = {}, Splash splash = Splash::WaitUntilGone)
    {
        for (int attempt = 1;; ++attempt) {
            if (!program_->Start(args)) return 0;
            const XWindow main = program_->WaitForMainWindow(attempt == 1 ? Ms(15000) : kStartLimit);
            if (main) {
                if (splash == Splash::WaitUntilGone) {
                    EXPECT_TRUE(program_->WaitForNoSplash(main)) << "the start-up splash did not go";
                }
                return main;
            }
            const std::string diagnosis = program_->Diagnosis();
            if (attempt == 1 && program_->Running()) {
                std::printf("warning: no main window 15 s after the start; starting again. The program was:\n%s\n",
                            diagnosis.c_str());
                program_->Abandon();
                continue;
            }
            ADD_FAILURE() << "no main window; stderr:\n" << program_->Stderr() << "\n" << diagnosis;
            return 0;
        }
    }

private:
    std::unique_ptr<ProgramHarness> program_;
};

} // namespace progtest
