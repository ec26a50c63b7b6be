// A second start of the program with a file name, from the same install and
// user, hands the file to the running program and ends: the running one
// opens the file, the second shows no window of its own. Files dragged from
// another program onto the main window open as well.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <type_traits>
#include <vector>

using namespace progtest;

namespace {

// A file manager's side of a drag and drop onto a window over the X
// drag-and-drop protocol: enter, position, drop, the file list handed over
// as text/uri-list when the target asks for it, and the target's finish.
// libX11 is loaded at run time: these tests link no X library.
class XdndSource {
public:
    XdndSource()
    {
        lib_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) return;
        bool all = true;
        auto load = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib_, name));
            all = all && fn;
        };
        load(open_, "XOpenDisplay");
        load(close_, "XCloseDisplay");
        load(atom_, "XInternAtom");
        load(create_, "XCreateSimpleWindow");
        load(destroy_, "XDestroyWindow");
        load(setOwner_, "XSetSelectionOwner");
        load(send_, "XSendEvent");
        load(pending_, "XPending");
        load(next_, "XNextEvent");
        load(change_, "XChangeProperty");
        load(getProperty_, "XGetWindowProperty");
        load(free_, "XFree");
        load(flush_, "XFlush");
        if (!all) return;
        display_ = open_(TestDisplay().c_str());
    }
    ~XdndSource()
    {
        if (display_) close_(display_);
        if (lib_) ::dlclose(lib_);
    }
    bool Ready() const { return display_ != nullptr; }

    // Drops the files at the root position (x, y) on the top-level window.
    // Empty when the target took the drop, else what went wrong.
    std::string Drop(unsigned long target, int x, int y, const std::vector<std::filesystem::path>& files)
    {
        Display* d = display_;
        const Atom aware = atom_(d, "XdndAware", False), enter = atom_(d, "XdndEnter", False);
        const Atom position = atom_(d, "XdndPosition", False), status = atom_(d, "XdndStatus", False);
        const Atom drop = atom_(d, "XdndDrop", False), finished = atom_(d, "XdndFinished", False);
        const Atom leave = atom_(d, "XdndLeave", False), selection = atom_(d, "XdndSelection", False);
        const Atom copy = atom_(d, "XdndActionCopy", False), uriList = atom_(d, "text/uri-list", False);

        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (getProperty_(d, target, aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) != Success ||
            !data || count == 0)
            return "the window takes no drops (no XdndAware)";
        const long version = std::min<long>(5, static_cast<long>(*reinterpret_cast<Atom*>(data)));
        free_(data);

        const Window source = create_(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        setOwner_(d, selection, source, CurrentTime);
        std::string list;
        for (const auto& f : files) list += "file://" + f.string() + "\r\n";

        auto message = [&](Atom what, long l1, long l2, long l3, long l4) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.display = d;
            e.xclient.window = target;
            e.xclient.message_type = what;
            e.xclient.format = 32;
            e.xclient.data.l[0] = static_cast<long>(source);
            e.xclient.data.l[1] = l1;
            e.xclient.data.l[2] = l2;
            e.xclient.data.l[3] = l3;
            e.xclient.data.l[4] = l4;
            send_(d, target, False, NoEventMask, &e);
            flush_(d);
        };
        // Waits for a client message of the kind, serving the target's
        // request for the file list meanwhile.
        auto await = [&](Atom what, XEvent& got) {
            const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
            while (std::chrono::steady_clock::now() < deadline) {
                if (!pending_(d)) {
                    WaitUntil([&] { return pending_(d) > 0; }, Ms(200));
                    continue;
                }
                XEvent e{};
                next_(d, &e);
                if (e.type == SelectionRequest) {
                    const XSelectionRequestEvent& rq = e.xselectionrequest;
                    XEvent answer{};
                    answer.xselection.type = SelectionNotify;
                    answer.xselection.requestor = rq.requestor;
                    answer.xselection.selection = rq.selection;
                    answer.xselection.target = rq.target;
                    answer.xselection.time = rq.time;
                    answer.xselection.property = None;
                    if (rq.target == uriList && rq.property != None) {
                        change_(d, rq.requestor, rq.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                        answer.xselection.property = rq.property;
                    }
                    send_(d, rq.requestor, False, NoEventMask, &answer);
                    flush_(d);
                } else if (e.type == ClientMessage && e.xclient.message_type == what) {
                    got = e;
                    return true;
                }
            }
            return false;
        };

        std::string fault;
        XEvent reply{};
        message(enter, version << 24, static_cast<long>(uriList), 0, 0);
        message(position, 0, (x << 16) | y, CurrentTime, static_cast<long>(copy));
        if (!await(status, reply)) fault = "no answer to the position";
        else if (!(reply.xclient.data.l[1] & 1)) fault = "the window refused the drop";
        if (fault.empty()) {
            message(drop, 0, CurrentTime, 0, 0);
            if (!await(finished, reply)) fault = "the drop did not finish";
        } else {
            message(leave, 0, 0, 0, 0);
        }
        destroy_(d, source);
        flush_(d);
        return fault;
    }

private:
    void* lib_ = nullptr;
    Display* display_ = nullptr;
    Display* (*open_)(const char*) = nullptr;
    int (*close_)(Display*) = nullptr;
    Atom (*atom_)(Display*, const char*, Bool) = nullptr;
    Window (*create_)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long, unsigned long) =
        nullptr;
    int (*destroy_)(Display*, Window) = nullptr;
    int (*setOwner_)(Display*, Atom, Window, Time) = nullptr;
    Status (*send_)(Display*, Window, Bool, long, XEvent*) = nullptr;
    int (*pending_)(Display*) = nullptr;
    int (*next_)(Display*, XEvent*) = nullptr;
    int (*change_)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int) = nullptr;
    int (*getProperty_)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                        unsigned long*, unsigned char**) = nullptr;
    int (*free_)(void*) = nullptr;
    int (*flush_)(Display*) = nullptr;
};

class HandOverTest : public ProgramTest {
protected:
    // Starts the program once more as the same user of the same install
    // (the environment of the first start) and waits for its end.
    CommandResult StartSecond(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"env", "-C", Program().WorkDir().string()};
        for (const std::string& variable : Program().SameUserEnvironment()) argv.push_back(variable);
        argv.push_back(Program().Executable().string());
        argv.insert(argv.end(), args.begin(), args.end());
        return RunTool(argv, kStartLimit);
    }
};

TEST_F(HandOverTest, ASecondStartWithAFileHandsItToTheRunningProgramAndEnds)
{
    const auto first = Program().AddDocument("First.txt", "the first file\n");
    const auto handed = Program().AddDocument("sub folder/Handed Over.txt", "handed over by a second start\n");
    const XWindow main = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("First.txt") != std::string::npos; }))
        << WindowTitle(main);
    SettleAfterStart(main);

    const CommandResult second = StartSecond({handed.string()});
    ASSERT_FALSE(second.timedOut) << "the second start did not end";
    EXPECT_EQ(second.exitCode, 0) << second.err;

    // The running program opened the file and shows it.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Handed Over.txt") != std::string::npos; }))
        << WindowTitle(main) << "\n" << ReadFileText(Program().LogFile());
    EXPECT_TRUE(Program().Running());
    // The second start left no main window of its own.
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});
    const auto shot = Program().SettledShot(main, "handed-over");
    ASSERT_TRUE(shot);
    KeepShot("handed-over", "HandOverTest-handed-over");

    ExitThroughFileMenu();
}

TEST_F(HandOverTest, FilesDroppedOnTheMainWindowOpen)
{
    XdndSource source;
    if (!source.Ready()) GTEST_SKIP() << "libX11 cannot be loaded to act as the drag source";
    const auto one = Program().AddDocument("Dropped One.txt", "dropped first\n");
    const auto two = Program().AddDocument("Dropped Two.txt", "dropped second\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    // Into the middle of the documents' area.
    const std::string fault = source.Drop(main, info->x + info->width / 2, info->y + info->height / 2, {one, two});
    ASSERT_EQ(fault, "");
    // Both open; the last one dropped is the active one.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Dropped Two.txt") != std::string::npos; }))
        << WindowTitle(main) << "\n" << ReadFileText(Program().LogFile());
    const auto shot = Program().SettledShot(main, "dropped");
    ASSERT_TRUE(shot);
    KeepShot("dropped", "HandOverTest-dropped");
    // The window tabs name both files: switching to the first shows it.
    ASSERT_TRUE(Key("ctrl+F6"));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Dropped One.txt") != std::string::npos; }))
        << WindowTitle(main);

    ExitThroughFileMenu();
}

// -exec handed to a running instance runs the script's function there with
// the parameter; a script that does not exist is refused by the second start
// itself, which says so and fails, and the running program is unharmed.
TEST_F(HandOverTest, AnExecRequestRunsInTheRunningInstanceAndAMissingScriptFailsTheSecondStart)
{
    Program().AddTool("tool.script", "!!script\n"
                                     "function Run(name) { Host.newEditor('" + Program().WorkDir().string() +
                                         "/' + name + '.txt', false); }\n"
                                     "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    const CommandResult ran = StartSecond({"-exec", "-method=Run", "-param=handed", "tool.script"});
    ASSERT_FALSE(ran.timedOut);
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_TRUE(Program().WaitForFile(Program().WorkDir() / "handed.txt")) << ReadFileText(Program().LogFile());

    const CommandResult missing = StartSecond({"-exec", "-method=Run", "missing.script"});
    ASSERT_FALSE(missing.timedOut);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("\"missing.script\" was not found"), std::string::npos) << missing.err;
    EXPECT_TRUE(Program().Running());
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});

    ExitThroughFileMenu();
}

// The desktop entry passes one file a start ("%f"): a file manager opening
// three files with the program starts it three times at once, and the three
// files end up open in one instance.
TEST_F(HandOverTest, ThreeStartsOfTheDesktopEntryLeaveThreeDocumentsInOneInstance)
{
    const std::filesystem::path entry = std::filesystem::path(VESK_SOURCE_DIR) / "packaging/veskpro.desktop";
    const CommandResult valid = RunTool({"desktop-file-validate", entry.string()});
    ASSERT_EQ(valid.exitCode, 0) << valid.out << valid.err;
    const std::string text = ReadFileText(entry);
    const size_t exec = text.find("\nExec=");
    ASSERT_NE(exec, std::string::npos);
    const std::string line = text.substr(exec + 6, text.find('\n', exec + 1) - exec - 6);
    ASSERT_EQ(line, "veskpro %f") << "one file a start";

    const std::vector<std::string> names{"Uno.txt", "Dos.txt", "Tres.txt"};
    std::vector<std::string> files;
    for (const std::string& name : names) files.push_back(Program().AddDocument(name, name + "\n").string());
    // As the file manager does: the program with "%f" replaced, once per
    // file; the last two at the same moment, while the first runs (which
    // of two first starts stays is the instance race's own check).
    const XWindow main = StartAndWaitForMainWindow({files[0]});
    ASSERT_NE(main, 0u);
    auto second = std::async(std::launch::async, [&] { return StartSecond({files[1]}); });
    auto third = std::async(std::launch::async, [&] { return StartSecond({files[2]}); });
    const CommandResult two = second.get(), three = third.get();
    EXPECT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(three.exitCode, 0) << three.err;
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});

    // All three are open: closing the one in front shows another until none
    // is left.
    std::vector<std::string> left = names;
    while (!left.empty()) {
        std::string shown;
        ASSERT_TRUE(WaitUntil([&] {
            for (const std::string& name : left)
                if (TitleNames(main, name)) shown = name;
            return !shown.empty();
        })) << WindowTitle(main) << " with " << left.size() << " left";
        left.erase(std::find(left.begin(), left.end(), shown));
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+w"));
        ASSERT_TRUE(WaitUntil([&] { return !TitleNames(main, shown); })) << WindowTitle(main);
    }
    ExitThroughFileMenu();
}

// Files handed over while the running program shows a modal dialog wait
// until it closes, then all open; none is dropped.
TEST_F(HandOverTest, FilesHandedOverWhileADialogIsOpenAllOpenWhenItCloses)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+h"));
    ASSERT_TRUE(Key("a"));
    const XWindow about = WaitForWindowByTitle("^About");
    ASSERT_NE(about, 0u) << "no About box";
    Program().SettledShot(about, "about");

    const std::vector<std::string> names{"One.txt", "Two.txt", "Three.txt"};
    for (const std::string& name : names) {
        const auto file = Program().AddDocument(name, name + "\n");
        const CommandResult second = StartSecond({file.string()});
        ASSERT_FALSE(second.timedOut);
        EXPECT_EQ(second.exitCode, 0) << second.err;
    }
    EXPECT_FALSE(TitleNames(main, "One.txt")) << "opened behind the dialog";

    ASSERT_TRUE(FocusWindow(about));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^About"));
    // All three open, the last handed over in front; closing each in turn
    // shows another of them until none is left.
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, names.back()); })) << WindowTitle(main);
    std::vector<std::string> left = names;
    while (!left.empty()) {
        std::string shown;
        ASSERT_TRUE(WaitUntil([&] {
            for (const std::string& name : left)
                if (TitleNames(main, name)) shown = name;
            return !shown.empty();
        })) << WindowTitle(main);
        Program().SettledShot(main, "open-" + shown);
        left.erase(std::find(left.begin(), left.end(), shown));
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+w"));
        ASSERT_TRUE(WaitUntil([&] { return !TitleNames(main, shown); })) << WindowTitle(main);
    }

    ExitThroughFileMenu();
}

// Command lines a user or a script may get wrong: many files, a file name
// with a line break, a caret position out of range. Each second start ends
// with a clear word and the running program carries on.
TEST_F(HandOverTest, BadCommandLinesOfASecondStartLeaveTheRunningProgramUnharmed)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    std::vector<std::string> many;
    for (int i = 0; i < 500; ++i) many.push_back(Program().AddDocument("many/F" + std::to_string(i) + ".txt", "x\n").string());
    const CommandResult crowd = StartSecond(many);
    ASSERT_FALSE(crowd.timedOut);
    EXPECT_EQ(crowd.exitCode, 0) << crowd.err;
    EXPECT_NE(crowd.err.find("499 names after it are ignored"), std::string::npos) << crowd.err;
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "F0.txt"); })) << WindowTitle(main);

    const auto odd = Program().AddDocument("line\nbreak.txt", "odd name\n");
    const CommandResult broken = StartSecond({odd.string()});
    ASSERT_FALSE(broken.timedOut);
    EXPECT_EQ(broken.exitCode, 0) << broken.err;
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "break.txt"); })) << WindowTitle(main);

    const auto far = Program().AddDocument("Far.txt", "one line\n");
    const CommandResult outside = StartSecond({"-row=-5", "-col=999999", far.string()});
    ASSERT_FALSE(outside.timedOut);
    EXPECT_EQ(outside.exitCode, 0) << outside.err;
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Far.txt"); })) << WindowTitle(main);

    EXPECT_TRUE(Program().Running());
    ExitThroughFileMenu();
}

// -row and -col of a second start place the caret as they do at a first
// start: the line counted from 1, the column from 0.
TEST_F(HandOverTest, RowAndColumnOfASecondStartPlaceTheCaretAsAtAFirstStart)
{
    const auto first = Program().AddDocument("First.txt", "first\n");
    const auto placed = Program().AddDocument("Placed.txt", "abcdef\nghijkl\nmnopqr\n");
    const XWindow main = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    const CommandResult second = StartSecond({"-row=2", "-col=3", placed.string()});
    ASSERT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Placed.txt"); })) << WindowTitle(main);
    Program().SettledShot(main, "placed");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(placed, "ghiXjkl")) << ReadFileText(placed);

    ExitThroughFileMenu();
}

} // namespace
