// A path taken apart into root, folder, title and extension.
#pragma once

#include "platform/base/CString.h"

class CPathParts {
public:
    CString root;      // "C:", "//server/share", "@Tools" or empty
    CString folder;    // with its leading and trailing separators
    CString title;     // the file name without its extension
    CString extension; // with its dot

    CPathParts() = default;
    explicit CPathParts(LPCTSTR path) { Split(path); }

    // A UNC root runs up to the fourth separator, a named root up to the
    // first; any other path has its drive as root. The rest splits at the
    // last separator and, in the file name, at the last dot.
    void Split(LPCTSTR path);
    // The four parts joined: the whole path again.
    CString Join() const { return root + folder + title + extension; }
};
