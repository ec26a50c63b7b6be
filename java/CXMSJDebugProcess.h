// One debug run of the VM debugger: the JVM that a CXMSJDebug started, seen
// through the debugger's connection. It places the editor's breakpoints as
// classes load, stops at them with the execution arrow on the line, feeds
// the "MSJ Debugger" panel and carries out its commands, and ends the run
// when the VM goes or the user kills it. User-interface thread only.
#pragma once

#include "java/msvm/MsvmEvent.h"

#include "platform/base/CString.h"
#include "platform/base/windef.h"

#include <cstdint>
#include <memory>

class CMSJDebugPanel;
class CXMSJDebug;
class CXProgramCounter;
class MsvmConnection;
class MsvmDebuggee;

class CXMSJDebugProcess : public std::enable_shared_from_this<CXMSJDebugProcess> {
public:
    // Holds the debugger object (a run reference) until the run ends.
    CXMSJDebugProcess(CXMSJDebug* debugger, const CString& className);
    ~CXMSJDebugProcess();
    CXMSJDebugProcess(const CXMSJDebugProcess&) = delete;
    CXMSJDebugProcess& operator=(const CXMSJDebugProcess&) = delete;

    // The connection the VM will use, and the VM's process once started
    // (the object keeps its own handle).
    void SetConnection(std::shared_ptr<MsvmConnection> connection);
    void SetProcess(HANDLE process);

    // An event of the VM, in the order they came.
    void OnEvent(const MsvmEvent& event);

    // The panel's commands.
    std::shared_ptr<MsvmDebuggee> Debuggee() const { return m_debuggee; }
    bool Go();
    // depth: 0 into, 1 over, 2 out.
    bool Step(std::uint64_t thread, int depth);
    // Stops every thread and shows where the last stopped thread is.
    void Break();
    void Kill(bool running);
    bool Closed() const { return m_closed; }
    // The panel's window went (the program closes): nothing is sent to it.
    void PanelGone() { m_panel = nullptr; }

    // Ends the run: the panel and the arrow go, the connection ends, and with
    // `terminate` the VM's process is ended too. A second call does nothing.
    void Close(bool terminate);

private:
    void Attach();
    // 0 leaves the VM stopped for the panel, 1 lets it run on.
    int Handle(const MsvmEvent& event);
    int Stop(std::uint64_t thread, const char16_t* status);
    int EndRequested();
    bool ShowLocation(std::uint64_t thread);
    void ClassPrepared(const MsvmEvent& event);
    void PlaceBreakpoints(std::uint64_t classId);

    CXMSJDebug* m_debugger;
    CString m_className;
    std::shared_ptr<MsvmDebuggee> m_debuggee;
    HANDLE m_process = nullptr;
    CMSJDebugPanel* m_panel = nullptr;
    CXProgramCounter* m_marker = nullptr;
    std::uint64_t m_lastThread = 0;
    int m_loadCompleteRequest = -1;
    int m_stepRequest = -1;
    bool m_stopRequested = false;
    bool m_closed = false;
    // The events of the packet under way: whether one stopped the VM for the
    // panel, and whether the packet suspended it.
    bool m_packetStops = false;
    bool m_packetSuspends = false;
};
