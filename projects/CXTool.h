// The script object "Tool": runs an external program for a script with its
// output piped into the output panel or a file, waiting for it or not, in a
// terminal window of its own, stand-alone or as a batch, and
// reads and sets the program's environment variables that such programs
// inherit. A tool keeps its settings between runs; each run takes them as
// they are at the call. Only the script's thread uses the object.
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

class COutputEdit;

class CXTool : public CCmdTarget {
    DECLARE_DYNAMIC(CXTool)
public:
    // One reference, held by the creator.
    CXTool();
    ~CXTool() override;
    CXTool(const CXTool&) = delete;
    CXTool& operator=(const CXTool&) = delete;

    // The output editor of the `output` object; null for the current tab.
    COutputEdit* OutputEditor() const;

    // Script members.
    BSTR GetType();
    VARIANT GetOutput();
    void SetOutput(const VARIANT& output);
    long Run(LPCTSTR commandLine);
    BOOL RunStandAlone(LPCTSTR program, LPCTSTR commandLine, const VARIANT& useCreateProcess,
                       const VARIANT& newConsole);
    long RunBatch(LPCTSTR program, LPCTSTR arguments, const VARIANT& wait);
    BOOL SetCallback(LPCTSTR script, LPCTSTR function);
    VARIANT GetEnvironmentVariableMember(LPCTSTR name);
    VARIANT SetEnvironmentVariableMember(LPCTSTR name, LPCTSTR value);

    // A variable of the program's environment as the tool objects' members
    // read it: a string, or an empty VARIANT when it is unset or empty.
    static VARIANT EnvironmentValue(LPCTSTR name);
    // Sets a variable of the program's environment, which processes started
    // later inherit: the value before ("" when none), or an empty VARIANT
    // when setting fails.
    static VARIANT ReplaceEnvironmentValue(LPCTSTR name, LPCTSTR value);

    BOOL m_bAsync = FALSE;
    BOOL m_bShowCommandWindow = FALSE;
    CString m_strOutputPath;
    CString m_strCallbackScript;
    CString m_strCallbackFunction;

    DECLARE_DISPATCH_MAP()

private:
    VARIANT m_output;
    // The last process runStandAlone created from a command line; only recorded.
    DWORD m_threadId = 0;
    DWORD m_processId = 0;
};
