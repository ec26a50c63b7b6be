// The script object "Bookmark": one or two named marks in a file. It names
// the marks only: every question about where they lie goes to the main
// window, which answers from the open document or from the file's stored
// marks, so the object stays valid while the document closes and opens. A
// Bookmark made for a script (it owns its marks) takes them away when the
// script lets go of it; one from the main window's list leaves them.
#pragma once

#include "platform/com/DispatchObject.h"

// A new mark name: the time in seconds, then a program-wide counter (hex,
// or decimal for the marks of blocks). No two calls give the same name.
CString MakeMarkName(bool decimalCounter);

class CXBookmark : public DispatchObject {
public:
    // As the main window lists a document's marks: owns nothing.
    CXBookmark(LPCTSTR path, LPCTSTR name, LPCTSTR text, int line);
    // A bookmark made for a script, with its own hash key.
    CXBookmark(LPCTSTR path, LPCTSTR startName, LPCTSTR endName, bool ownsMarks);

    // The line of a mark of `path`; -1 when it cannot be found.
    static int MarkLine(const CString& path, const CString& name, int* column = nullptr);
    // Takes the mark away (nothing without a path or a name).
    static void RemoveMark(const CString& path, const CString& name);

    CString m_strPath, m_strName, m_strText;
    CString m_strEndName, m_strHashKey, m_strDescription, m_strSortValue;
    int m_nLine;
    bool m_ownsMarks = false;

protected:
    void OnFinalRelease() override;

private:
    ~CXBookmark() override = default;
};
