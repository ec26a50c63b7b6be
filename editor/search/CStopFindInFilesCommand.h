// The Tools/Stop entry of the running Find in Files search ("Find in
// files"). Stopping it raises the search's stop flag: the walk skips the
// remaining entries, a running expression search ends at its next
// character, and the worker still writes the closing count; Stop returns
// once the worker has ended (or after ten seconds).
#pragma once

#include "app/shell/CStopCommand.h"

class CStopFindInFilesCommand : public CStopCommand {
    DECLARE_DYNAMIC(CStopFindInFilesCommand)
public:
    CStopFindInFilesCommand();
    void Stop() override;
    // The worker has been started; only then does a stop raise the flag.
    void SetThreadStarted() { m_bThreadStarted = true; }
    // Whether the entry went into the list of running operations (there is
    // no list without a main window); an entry that did not is deleted by
    // whoever takes it from the running search.
    bool IsListed() const { return m_bListed; }

private:
    bool m_bThreadStarted = false;
    bool m_bListed = false;
};
