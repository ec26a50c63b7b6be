// The script object "Block": a marked block of a file, named by the two
// marks at its ends, as the main window lists the blocks of an open
// document. The marks stay the document's. Scripts read `type`, `path`,
// `startName`, `endName` and the ends' `startLineIndex`, `startCharIndex`,
// `endLineIndex` and `endCharIndex` as they were when the list was made.
#pragma once

#include "platform/com/DispatchObject.h"

class CXBlock : public DispatchObject {
public:
    CXBlock(LPCTSTR path, LPCTSTR startName, LPCTSTR endName);

    CString m_strPath, m_strStartName, m_strEndName;
    int m_nStartLine = -1, m_nStartChar = -1, m_nEndLine = -1, m_nEndChar = -1;

private:
    ~CXBlock() override = default;
};
