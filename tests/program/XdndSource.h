// A file manager's side of a drag and drop, for checks that drop files on
// the program's windows.
#pragma once

#include "tests/program/ProgramHarness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

namespace progtest {

// A file manager's side of a drag and drop onto a window over the X
// drag-and-drop protocol: enter, position, drop, the file list handed over
// as text/uri-list when the target asks for it, and the target's finish.
// libX11 is loaded at run time: these tests link no X library.
class XdndSource {
public:
    // Display_ is set only when the library loads, every function resolves and the display opens.
    // On any failure the object still exists, but Ready() is false.
    XdndSource()
    {
        lib_ = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!lib_) return;
        bool all = true;
        // Each member's own pointer type is deduced from fn, so the cast always matches the
        // declaration below. One missing symbol clears `all` for good.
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
        // The display goes first: close_ points into the library that dlclose may unload.
        if (display_) close_(display_);
        if (lib_) ::dlclose(lib_);
    }
    // Must be true before Drop is called, which uses the function pointers without checking them.
    bool Ready() const { return display_ != nullptr; }

    // Drops the files at the root position (x, y) on the top-level window.
    // Empty when the target took the drop, else what went wrong.
    std::string Drop(unsigned long target, int x, int y, const std::vector<std::filesystem::path>& files)
    {
        // Runs the whole exchange in the protocol's order: read the target's version, own the
        // selection, enter, position, wait for the status, then drop and wait for the finish, or
        // leave. It blocks while waiting, up to kStepLimit for each of the two answers.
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
        // Xlib hands back 32-bit items as longs, hence the read as an Atom. The lower of the
        // target's version and 5 is spoken: a target at 4 gets 4, one at 6 gets 5.
        const long version = std::min<long>(5, static_cast<long>(*reinterpret_cast<Atom*>(data)));
        free_(data);

        // A window that is never mapped. It names the source in each message and owns the
        // selection, so the target's answers and its request for the data come to this connection.
        const Window source = create_(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        // Ownership has to be in place before the target asks for the files, which it may do as
        // soon as it has been entered.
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
            // With an empty event mask the server delivers the event to the client that created
            // the target window, whatever events that client selected.
            send_(d, target, False, NoEventMask, &e);
            flush_(d);
        };
        // Waits for a client message of the kind, serving the target's
        // request for the file list meanwhile.
        auto await = [&](Atom what, XEvent& got) {
            const auto deadline = std::chrono::steady_clock::now() + kStepLimit;
            while (std::chrono::steady_clock::now() < deadline) {
                // XNextEvent blocks while the queue is empty, which would defeat the deadline, so
                // it is called only once something is pending. The 200 ms slices bring the loop
                // back to check the time.
                if (!pending_(d)) {
                    WaitUntil([&] { return pending_(d) > 0; }, Ms(200));
                    continue;
                }
                // Events that are neither a selection request nor the awaited message are dropped,
                // such as a further XdndStatus while XdndFinished is awaited.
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
                    // None tells the requestor that the conversion was refused; it stands for
                    // every target other than text/uri-list.
                    answer.xselection.property = None;
                    if (rq.target == uriList && rq.property != None) {
                        change_(d, rq.requestor, rq.property, uriList, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                        answer.xselection.property = rq.property;
                    }
                    // Sent after the property is written, because the requestor reads the property
                    // on receiving this notice.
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
        // The version sits in the top byte: 5 gives 0x05000000. Bit 0 stays clear, meaning that
        // the types are all in the message itself, here just one.
        message(enter, version << 24, static_cast<long>(uriList), 0, 0);
        // Root coordinates packed into one long: (300, 200) becomes 0x012C00C8. This limits x and
        // y to 16 bits each.
        message(position, 0, (x << 16) | y, CurrentTime, static_cast<long>(copy));
        if (!await(status, reply)) fault = "no answer to the position";
        else if (!(reply.xclient.data.l[1] & 1)) fault = "the window refused the drop";
        if (fault.empty()) {
            message(drop, 0, CurrentTime, 0, 0);
            if (!await(finished, reply)) fault = "the drop did not finish";
        } else {
            // Also sent when no status came in time, so that the target can end the drag it was
            // told about by the enter.
            message(leave, 0, 0, 0, 0);
        }
        // Kept until now because the target may fetch the list at any point before it finishes.
        // Destroying the window also gives up the selection.
        destroy_(d, source);
        flush_(d);
        return fault;
    }

private:
    void* lib_ = nullptr;
    Display* display_ = nullptr;
    // Xlib's functions under their own signatures, filled in by the constructor and usable only
    // while lib_ is open.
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

} // namespace progtest
