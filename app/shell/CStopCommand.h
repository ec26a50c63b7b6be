// Stop commands: every long operation (a script run, a find in files, a
// transfer, an external process...) announces itself while it runs with a
// CStopCommand, so that Tools/Stop, the stop list and closing the program can
// end it. Creating the object registers it with the main window (the call
// returns once the object is in the list); destroying it removes it. Each
// kind of operation overrides Stop to end its work; whoever stops an entry
// deletes it afterwards.
//
// The list (newest first) is changed only on the user-interface thread, by
// the main window's handler of UM_REGISTER_STOP_COMMAND, which calls
// LinkStopCommand. Lookups work from any thread.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/synch.h"

class CStopCommand : public CObject {
    DECLARE_DYNAMIC(CStopCommand)
public:
    CStopCommand(LPCTSTR name, LPCTSTR key);
    ~CStopCommand() override;
    // For a kind that overrides Stop: registering from the base constructor
    // would let another thread stop the object before its own part exists,
    // so such a kind constructs with this tag and calls Register at the end
    // of its constructor.
    struct DeferRegistration {};
    CStopCommand(LPCTSTR name, LPCTSTR key, DeferRegistration);
    // Whether it was handed to a main window. Once it was, another thread may
    // stop and delete the object at any moment.
    bool Register();
    CStopCommand(const CStopCommand&) = delete;
    CStopCommand& operator=(const CStopCommand&) = delete;

    // The base only unregisters the entry.
    virtual void Stop();
    // True while the object is in the list.
    static bool IsRegistered(const CStopCommand* command);
    // For an operation that ends by itself: takes the entry out of the list
    // when it is still there and answers true, and the caller deletes it;
    // false means a Stop has taken it over and deletes it. The test and the
    // removal are one step, so that exactly one side deletes the entry.
    static bool Withdraw(CStopCommand* command);

    CString m_name;
    CString m_key;
    CStopCommand* m_previous = nullptr; // towards the newest entry
    CStopCommand* m_next = nullptr;     // towards the oldest entry
};

// Guards every reading and change of the list; ready from program load.
extern CRITICAL_SECTION g_stopListLock;
// The newest entry, or null.
extern CStopCommand* g_stopCommands;

// The main window's handler of UM_REGISTER_STOP_COMMAND: wParam 1 adds the
// entry at the head unless it is in the list already, 0 removes it when it is.
LRESULT LinkStopCommand(WPARAM add, LPARAM command);

// An entry with exactly this key (case-sensitive) is registered.
bool IsStopCommandRegistered(LPCTSTR key);
// The newest entry with exactly this key, or null.
CStopCommand* FindStopCommand(LPCTSTR key);
// The n-th entry counted from the newest, or null (the stop list's items).
CStopCommand* GetStopCommandAt(int index);
// Stops and deletes an entry that is still registered (a pointer that may be
// stale is only compared, never followed); false when it is not.
bool StopRegisteredCommand(CStopCommand* command);
// Tools/Stop: stops the newest entry and deletes it. False when none runs.
bool StopNewestCommand();
// Closing: stops and deletes every entry, newest first.
void StopAllCommands();
