/*
 * Drives a debug run from the VM's events and the panel's commands. OnEvent sends the start to
 * Attach, which sets the event requests and lets the VM go, and the end to Close; other events go
 * through Handle, whose answer decides whether the VM stays stopped. Breakpoints, steps,
 * exceptions and Break lead to Stop, which holds the VM only when ShowLocation finds a source to
 * show. Go and Step resume it later. Close drops the panel, marker, connection and debugger
 * reference once, and events after it are ignored.
 */
#include "java/CXMSJDebugProcess.h"

#include "java/CMSJDebugPanel.h"
#include "java/CXMSJDebug.h"
#include "java/process/CXProgramCounter.h"
#include "java/msvm/MsvmConnection.h"
#include "java/msvm/MsvmDebuggee.h"

#include "app/shared/CXBookmark.h"
#include "app/shared/MainWndMessaging.h"
#include "java/jdwp/JDWPConstants.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"
#include "platform/base/utf.h"
#include "platform/win/winuser.h"
#include "scripting/objects/ScriptingLifecycle.h"
#include "scriptobjects/data/CXBreakpoint.h"

#include <iterator>
#include <map>

namespace {

constexpr std::uint8_t kSuspendAll = 2;
constexpr std::uint8_t kSuspendNone = 0;
constexpr std::uint8_t kModClassExclude = 6;
constexpr std::uint8_t kModExceptionOnly = 8;

// The JDK's own classes hold no breakpoints of the user's: their loading
// need not stop the VM.
constexpr const char* kSystemPackages[] = {"java.*", "javax.*", "jdk.*", "sun.*", "com.sun.*"};

} // namespace

CXMSJDebugProcess::CXMSJDebugProcess(CXMSJDebug* debugger, const CString& className)
    : m_debugger(debugger), m_className(className)
{
    if (m_debugger) m_debugger->ExternalAddRef();
}

CXMSJDebugProcess::~CXMSJDebugProcess()
{
    // Covers a run dropped before it ended; after an earlier Close this does nothing. The process
    // handle is kept until here because Close(true) uses it to end the VM.
    Close(false);
    if (m_process) CloseHandle(m_process);
}

void CXMSJDebugProcess::SetConnection(std::shared_ptr<MsvmConnection> connection)
{
    m_debuggee = std::make_shared<MsvmDebuggee>(std::move(connection));
}

void CXMSJDebugProcess::SetProcess(HANDLE process) { m_process = process; }

void CXMSJDebugProcess::OnEvent(const MsvmEvent& event)
{
    if (m_closed) return;
    if (event.kind == MsvmEvent::kStarted) {
        Attach();
        return;
    }
    if (event.kind == MsvmEvent::kEnded) {
        Close(false);
        return;
    }
    const int result = Handle(event);
    if (m_closed) return;
    // One stop is enough to hold the whole packet. If a class-prepare event gives 1 and a
    // breakpoint in the same packet gives 0, m_packetStops is true and the VM waits for Go or
    // Step.
    m_packetStops = m_packetStops || (event.suspends && result == 0);
    m_packetSuspends = m_packetSuspends || event.suspends;
    if (!event.lastOfPacket) return;
    // A packet suspends the VM once: it runs on unless one of its events
    // was shown as a stop.
    if (m_packetSuspends && !m_packetStops && m_debuggee) m_debuggee->Resume();
    m_packetStops = m_packetSuspends = false;
}

void CXMSJDebugProcess::Attach()
{
    if (!m_debuggee) return;
    MsvmConnection& connection = m_debuggee->Connection();
    MsvmBytes excluded;
    for (const char* package : kSystemPackages) excluded.U8(kModClassExclude).String(package);
    connection.SetEventRequest(jdwp::EVENT_CLASS_PREPARE, kSuspendAll, int(std::size(kSystemPackages)), excluded);
    connection.SetEventRequest(MsvmEvent::kThreadStart, kSuspendNone, 0, {});
    connection.SetEventRequest(MsvmEvent::kThreadDeath, kSuspendNone, 0, {});
    // Uncaught exceptions of any class.
    MsvmBytes uncaught;
    uncaught.U8(kModExceptionOnly).Id(JDWPIDKind::ReferenceType, 0).U8(0).U8(1);
    connection.SetEventRequest(MsvmEvent::kException, kSuspendAll, 1, uncaught);
    // Sent, not posted, because the answer is the panel itself. With no main window m_panel stays
    // null, and Stop then holds nothing.
    if (HWND main = GetMainFrameWindow(); main && ::IsWindow(main))
        m_panel = reinterpret_cast<CMSJDebugPanel*>(
            ::SendMessage(main, UM_CREATE_MSJDEBUG_PANEL, reinterpret_cast<WPARAM>(u""), reinterpret_cast<LPARAM>(this)));
    // The VM waits from its start for the debugger's requests.
    m_debuggee->Resume();
}

int CXMSJDebugProcess::Handle(const MsvmEvent& event)
{
    // Still set when Kill could not suspend the VM: the next event then ends the run.
    if (m_stopRequested) return EndRequested();
    switch (event.kind) {
    case jdwp::EVENT_CLASS_PREPARE:
        ClassPrepared(event);
        return 1;
    case jdwp::EVENT_BREAKPOINT:
        if (event.requestId == m_loadCompleteRequest) {
            // -1 means not placed yet and -2 already reached, so ClassPrepared, which tests for
            // -1, does not place it again.
            m_loadCompleteRequest = -2;
            if (CountResolvedScriptBreakpoints() == 0 && m_panel)
                return Stop(event.thread, u"Classes loaded event - no breakpoints set");
            return 1;
        }
        return Stop(event.thread, u"Breakpoint event");
    case jdwp::EVENT_SINGLE_STEP:
        if (event.requestId == m_stepRequest) m_stepRequest = -1;
        return Stop(event.thread, u"Step event");
    case MsvmEvent::kException:
        return Stop(event.thread, u"Exception event");
    case MsvmEvent::kThreadDeath:
        // The wParam is a status text on a stop, -1 here and 0 from Close, so the receiver has to
        // rule out the two numbers before it reads a text.
        if (m_panel) ::SendMessage(m_panel->m_hWnd, UM_MSJDEBUG_STATE_CHANGED, WPARAM(-1), 0);
        return 1;
    default:
        return 1;
    }
}

int CXMSJDebugProcess::Stop(std::uint64_t thread, const char16_t* status)
{
    // 1 lets the VM run on: an exception in a class whose source is in none of the folders does
    // not stop it.
    if (!ShowLocation(thread) || !m_panel) return 1;
    m_lastThread = thread;
    // A step that another stop overtook would fire later on its own.
    if (m_stepRequest >= 0) {
        m_debuggee->Connection().ClearEventRequest(jdwp::EVENT_SINGLE_STEP, m_stepRequest);
        m_stepRequest = -1;
    }
    ::SendMessage(m_panel->m_hWnd, UM_MSJDEBUG_STATE_CHANGED, reinterpret_cast<WPARAM>(status), LPARAM(thread));
    return 0;
}

int CXMSJDebugProcess::EndRequested()
{
    Close(true);
    return 1;
}

bool CXMSJDebugProcess::ShowLocation(std::uint64_t thread)
{
    if (!m_debuggee || !m_debugger) return false;
    const std::vector<MsvmFrame> frames = m_debuggee->Frames(thread);
    if (frames.empty()) return false;
    const MsvmLocation& top = frames.front().location;
    const std::string& source = m_debuggee->SourceName(top.classId);
    if (source.empty()) return false;
    const CString path = m_debugger->FindClassSourceFile(CString(vesk::Utf8ToUtf16(source).c_str()));
    if (path.IsEmpty()) return false;
    const int line = m_debuggee->LineOf(top) - 1;
    // The arrow is kept only by an open document: the file opens first.
    SendToMainFrame(UM_OPEN_EDITOR, 1, reinterpret_cast<LPARAM>(path.GetString()));
    if (!m_marker) m_marker = new CXProgramCounter;
    m_marker->MoveTo(path, line);
    return true;
}

void CXMSJDebugProcess::ClassPrepared(const MsvmEvent& event)
{
    // Turns the class name into the VM's signature form: pkg.Main becomes pkg/Main and is compared
    // as Lpkg/Main; with its semicolon.
    std::string wanted = vesk::Utf16ToUtf8(std::u16string(m_className.View()));
    for (char& c : wanted)
        if (c == '.') c = '/';
    if (m_loadCompleteRequest == -1 && event.signature == "L" + wanted + ";") {
        // The run's class is loaded: a stop at the start of its main method
        // serves a run that no breakpoint stops.
        for (const MsvmMethod& method : m_debuggee->Methods(event.classId)) {
            if (method.name != "main" || method.signature != "([Ljava/lang/String;)V") continue;
            // The method's first code is its first line.
            m_loadCompleteRequest = m_debuggee->SetBreakpoint(MsvmLocation{1, event.classId, method.id, 0}, true);
            break;
        }
    }
    // The VM is suspended until OnEvent has finished with the packet, so the breakpoints are set
    // before the class runs any code.
    PlaceBreakpoints(event.classId);
}

void CXMSJDebugProcess::PlaceBreakpoints(std::uint64_t classId)
{
    const std::string& source = m_debuggee->SourceName(classId);
    if (source.empty()) return;
    const CString path = m_debugger->FindClassSourceFile(CString(vesk::Utf8ToUtf16(source).c_str()));
    if (path.IsEmpty()) return;
    // Each entry holds a reference that the loop at the end gives back, so a return added in
    // between would leak them.
    const std::map<std::u16string, IScriptBreakpoint*> breakpoints = GetScriptBreakpoints(std::u16string(path.View()));
    for (const MsvmMethod& method : m_debuggee->Methods(classId)) {
        const MsjDebugLineTable& table = m_debuggee->LineTable(classId, method.id);
        for (const auto& [name, breakpoint] : breakpoints) {
            const int line = CXBookmark::MarkLine(path, CString(name.c_str()));
            const auto offset = table.BreakpointOffset(line + 1);
            // A method whose code does not cover the line has no offset for it. A line shared by
            // two methods gets a breakpoint in each, and m_debuggerValue keeps the last offset.
            if (!offset) continue;
            if (m_debuggee->SetBreakpoint(MsvmLocation{1, classId, method.id, *offset}) < 0) continue;
            // Placed: the breakpoint counts as resolved.
            if (CXBreakpoint* placed = CXBreakpoint::FromRegistered(breakpoint)) placed->m_debuggerValue = long(*offset);
        }
    }
    for (const auto& entry : breakpoints) entry.second->Release();
}

bool CXMSJDebugProcess::Go() { return m_debuggee && m_debuggee->Resume(); }

bool CXMSJDebugProcess::Step(std::uint64_t thread, int depth)
{
    if (!m_debuggee) return false;
    m_stepRequest = m_debuggee->StepLine(thread, depth);
    return m_stepRequest >= 0 && m_debuggee->Resume();
}

void CXMSJDebugProcess::Break()
{
    // Frames can be read only from suspended threads, so the VM is stopped first; each way on from
    // here resumes it, ends the run or leaves it stopped for the panel.
    if (!m_debuggee || !m_debuggee->Suspend()) return;
    if (m_stopRequested) {
        EndRequested();
        return;
    }
    // Zero until a first stop was shown; the thread named main then stands in.
    std::uint64_t thread = m_lastThread;
    if (!thread) {
        for (std::uint64_t candidate : m_debuggee->AllThreads()) {
            if (m_debuggee->ThreadName(candidate).value_or("") == "main") {
                thread = candidate;
                break;
            }
        }
    }
    // A break that shows nothing lets the VM run on.
    if (!thread || Stop(thread, u"Break event") != 0) m_debuggee->Resume();
}

void CXMSJDebugProcess::Kill(bool running)
{
    // Set first because Break tests it once the VM is suspended.
    m_stopRequested = true;
    if (running) Break();
    else EndRequested();
}

void CXMSJDebugProcess::Close(bool terminate)
{
    if (m_closed) return;
    // Set before anything is sent, so that a call coming back in from a message handler or the
    // connection's end returns at once.
    m_closed = true;
    m_stopRequested = false;
    if (m_marker) {
        m_marker->Remove();
        m_marker->Release();
        m_marker = nullptr;
    }
    if (CMSJDebugPanel* panel = m_panel) {
        m_panel = nullptr;
        if (::IsWindow(panel->m_hWnd)) ::SendMessage(panel->m_hWnd, UM_MSJDEBUG_STATE_CHANGED, 0, 0);
    }
    if (terminate && m_process) {
        // Sent, not posted: the handle stays valid while the main window uses it.
        if (GetMainFrameWindow()) SendToMainFrame(UM_TERMINATE_PROCESS, 0, reinterpret_cast<LPARAM>(m_process));
        else ::TerminateProcess(m_process, UINT(-1));
    }
    if (m_debuggee) m_debuggee->Connection().End();
    // The callback given to the connection holds this object, and the debuggee holds the
    // connection; letting go here breaks the circle.
    m_debuggee.reset();
    if (CXMSJDebug* debugger = m_debugger) {
        m_debugger = nullptr;
        debugger->ExternalRelease();
    }
}
