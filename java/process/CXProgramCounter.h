// The script object "ProgramCounter": one execution-line mark that a
// debugger script moves to the line where the debugged program stopped.
// The mark (an execution-line bookmark of its own name) is the arrow in the
// margin; the object keeps only the file and the mark's name and asks the
// main window for everything else, so it works from any script thread.
// A move to another file takes the arrow away from the first one, and so
// do `remove` and the script letting go of the object.
#pragma once

#include "platform/com/DispatchObject.h"

class CXProgramCounter : public DispatchObject {
public:
    // One reference, held by the creator; no mark yet.
    CXProgramCounter();

    // The mark's line, -1 when there is none.
    int LineIndex() const;
    // Moves the mark to `line` of the editor's file (false when the editor
    // has no file, the mark is already there, or the line cannot be marked).
    bool MoveTo(const CString& editorPath, int line);
    void Remove();

    const CString& Path() const { return m_strPath; }
    const CString& MarkName() const { return m_strMark; }

protected:
    void OnFinalRelease() override;

private:
    ~CXProgramCounter() override = default;

    CString m_strPath;
    CString m_strMark;
};
