// What the JVM options of a debugger over the wire protocol say, and the
// program and command line that start the debugged program with them.
#pragma once

#include "platform/base/CString.h"

class JDWPLaunchOptions {
public:
    explicit JDWPLaunchOptions(const CString& jvmOptions);

    // The agent's options, with the port filled in where one was picked.
    CString m_options;
    CString m_transport; // "transport=T": T, or empty
    bool m_server = false;  // "server=y": the VM listens and the debugger attaches
    CString m_host;         // from "address=", empty when it names none
    int m_port = 0;

    // Puts `port` in place of a port 0 in "address=" (the VM is told the
    // port the debugger listens on).
    void SetPort(int port);

    // Whether the transport's library (libT.so) is in the tool's folder or
    // in the lib folder beside it, once the links to the tool are followed.
    static bool TransportInstalled(const CString& toolPath, const CString& transport);
    // The java program beside a jdb, else the tool itself; quoted when it
    // holds a blank.
    static CString ProgramPath(const CString& toolPath);
    // The program, the options, then what follows the program in the
    // given command line.
    static CString CommandLine(const CString& program, const CString& options, const CString& given);

private:
    // The value of "name=" up to the next ',' (false when it is not there),
    // and where the value starts and ends.
    bool Value(const char16_t* name, CString& value, int* start = nullptr, int* end = nullptr) const;
};
