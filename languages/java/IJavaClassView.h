// What the Java outline sink needs of the class view's worker: items added
// or updated below a parent, group items, package items and a message pump
// that tells whether the worker is to keep running. The class view's worker
// implements it; tests and benchmarks keep the items in memory.
#pragma once

#include "platform/base/windef.h"

class IJavaClassView {
public:
    using Item = void*;

    // Whether the view shows package items (the outline hangs below them).
    virtual bool ShowsPackages() = 0;
    // The package's item, made when missing; the root item for "".
    virtual Item PackageItem(LPCTSTR package) = 0;
    // A class's item below parent: made, or updated when one of that name is there.
    virtual Item AddMemberItem(LPCTSTR name, int image, Item parent, int line) = 0;
    virtual Item AddTreeItem(LPCTSTR text, int image, Item parent, int line) = 0;
    // A group ("Fields", "Constructors") below parent.
    virtual Item AddGroupItem(LPCTSTR text, Item parent) = 0;
    // Dispatches the worker's pending messages; false once it is being stopped.
    virtual bool PumpMessages() = 0;

protected:
    ~IJavaClassView() = default;
};
