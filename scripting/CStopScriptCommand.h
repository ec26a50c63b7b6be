// The stop entry of an asynchronous script run: listed with every other
// long operation of the program (the Stop menu, closing, the test whether a
// file runs already), it interrupts the run's engine and waits a moment for
// the run to end.
#pragma once

#include "app/shell/CStopCommand.h"

#include <memory>
#include <string>

class CXScript;

// Signalled once a run has ended; shared by the run and its stop entry,
// whichever goes first.
struct ScriptRunEnd {
    ScriptRunEnd();
    ~ScriptRunEnd();
    ScriptRunEnd(const ScriptRunEnd&) = delete;
    ScriptRunEnd& operator=(const ScriptRunEnd&) = delete;
    HANDLE event;
};

class CStopScriptCommand : public CStopCommand {
    DECLARE_DYNAMIC(CStopScriptCommand)
public:
    // Listed at once, also without a main window (the list is the one place
    // that knows which files run). Holds one reference to the script.
    CStopScriptCommand(LPCTSTR name, CXScript* script, LPCTSTR key, std::shared_ptr<ScriptRunEnd> end);
    ~CStopScriptCommand() override;

    // Unlisted; the run is interrupted (also before its engine starts) and
    // given up to a second to end while this thread's messages are served.
    void Stop() override;
    // Interrupts the run without waiting; the entry stays listed until the
    // run withdraws it.
    void Interrupt();

    CXScript* Script() const { return m_pScript; }

private:
    CXScript* m_pScript;
    std::shared_ptr<ScriptRunEnd> m_end;
};

// The key of a file's run: its file identity, or its path in lower case for a
// file that has none.
std::u16string ScriptRunKey(const std::u16string& path);
