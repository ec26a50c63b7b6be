// The script object "Block": a marked block of a file, named by the two
// marks at its ends. The marks stay the document's; where they lie is asked
// of the main window each time. The main window's list also fills the ends
// as they were when the list was made (`startLineIndex` and the like). A
// Block carries named values of its own.
#pragma once

#include "platform/com/DispatchObject.h"

#include <map>
#include <mutex>
#include <string>

class CArchive;

class CXBlock : public DispatchObject {
public:
    CXBlock(LPCTSTR path, LPCTSTR startName, LPCTSTR endName);

    // Both marks: true with their positions when the main window finds them.
    bool FindEnds(int& startLine, int& startChar, int& endLine, int& endChar) const;

    // The stored form: version 1, path, names, then each named value, an
    // empty name ending the list. Reading stops at damage; false then.
    void Store(CArchive& ar) const;
    bool Load(CArchive& ar);

    CString m_strPath, m_strStartName, m_strEndName;
    int m_nStartLine = -1, m_nStartChar = -1, m_nEndLine = -1, m_nEndChar = -1;
    // The named values (copies), guarded by their own lock.
    mutable std::mutex m_valuesLock;
    std::map<std::u16string, VARIANT> m_values;

private:
    ~CXBlock() override;
};
