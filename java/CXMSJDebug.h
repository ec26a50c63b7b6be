// The script object "MSJDebug" (Host.newTool("MSJDebug")): the settings and
// source folders of a debug run in the VM debugger panel, and the registry
// key whose existence switches that VM's debugging support on (also set and
// cleared by the Java object). Here a JDK's JVM is the VM debugged: a run
// starts it with its debugging option and debugs it over its wire protocol
// (CXMSJDebugProcess).
#pragma once

#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

#include <vector>

class CXMSJDebug : public CCmdTarget {
    DECLARE_DYNAMIC(CXMSJDebug)
public:
    // One reference, held by the creator.
    CXMSJDebug();
    ~CXMSJDebug() override;
    CXMSJDebug(const CXMSJDebug&) = delete;
    CXMSJDebug& operator=(const CXMSJDebug&) = delete;

    // Creates (or opens) the debug key under the VM's key; true when it
    // exists afterwards. Without the VM's key the user is told to install
    // the VM and the answer is false.
    static bool CreateDebugKey();
    // Deletes the debug key; true when the VM's key was found and the debug
    // key is gone afterwards.
    static bool DeleteDebugKey();

    // The folders searched for source files, in the order added (a folder
    // added twice is there twice).
    const std::vector<CString>& SourceFolders() const { return m_sourceFolders; }
    // The source of a class the VM names like "pkg.sub.Main": pkg/sub/Main.java
    // in the first source folder that holds it; empty when none does, or
    // when the name is a drive path (its second character ':'). Paths past
    // the system's path length are not looked for.
    CString FindClassSourceFile(const CString& fileName) const;

    // Script members.
    BSTR GetType();
    void LaunchDebugger(LPCTSTR commandLine, LPCTSTR className, const VARIANT& sourceFolder);
    BOOL AddSourceDirectory(LPCTSTR folder);
    VARIANT GetEnvironmentVariableMember(LPCTSTR name);
    VARIANT SetEnvironmentVariableMember(LPCTSTR name, LPCTSTR value);
    void RunDebugger(LPCTSTR className, const VARIANT& unused1, const VARIANT& unused2);

    BOOL m_bShowCommandWindow = FALSE;
    CString m_strName;
    BOOL m_bVerbose = FALSE;

    DECLARE_DISPATCH_MAP()

private:
    std::vector<CString> m_sourceFolders;
};
