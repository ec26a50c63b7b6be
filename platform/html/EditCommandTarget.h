// The editing commands of a browser control's page by their command ids, as
// the system's browser answers them through its command target: select all
// (31), copy (15), paste (26) and delete (2007), each with its status
// (supported, and enabled for the page and selection there are now).
#pragma once

namespace vesk::html {

class WebBrowserControl;

class EditCommandTarget {
public:
    enum Command : unsigned { Copy = 15, Paste = 26, SelectAll = 31, Delete = 2007 };
    // Status bits, as the command target's status flags.
    enum Status : unsigned { Supported = 1, Enabled = 2 };
    // Exec's answers besides S_OK.
    static constexpr long kNotSupported = static_cast<long>(0x80040100);
    static constexpr long kDisabled = static_cast<long>(0x80040101);

    explicit EditCommandTarget(WebBrowserControl& control) : control_(control) {}

    // Supported | Enabled as they stand; 0 for an id of no command here.
    unsigned QueryStatus(unsigned id);
    // Runs the command: S_OK, kNotSupported for another id, kDisabled while
    // its status is not enabled (select all without a page, copy without a
    // selection, paste and delete on a page that is not edited, delete
    // without a selection).
    long Exec(unsigned id);

private:
    WebBrowserControl& control_;
};

} // namespace vesk::html
