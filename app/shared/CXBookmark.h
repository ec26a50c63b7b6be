// The script object "Bookmark": a named mark in a file, as the main window
// lists the marks of an open document. It names the mark only: the mark
// itself stays the document's, and releasing the object leaves it there.
// Scripts read `type`, `path`, `name`, `text` and `lineIndex`.
#pragma once

#include "platform/com/DispatchObject.h"

class CXBookmark : public DispatchObject {
public:
    CXBookmark(LPCTSTR path, LPCTSTR name, LPCTSTR text, int line);

    CString m_strPath, m_strName, m_strText;
    int m_nLine;

private:
    ~CXBookmark() override = default;
};
