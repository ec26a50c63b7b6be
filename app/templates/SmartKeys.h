// The smart keys of a file type: scripts bound to keys that run, at once or
// after a delay in which no further key is typed, when the user types the
// key in an editor of the type, and decide whether the key is handled.
//
// A key name is the typed character, preceded by the character 16 when
// Shift is held and 17 when Ctrl is held, or a longer name the editor view
// collected while Ctrl was held.
//
// A delayed key waits on a worker thread of its own; the waits are one
// after the other (one program-wide key lock) and any key typed meanwhile
// cancels the waiting one (SignalSmartKeyCancel). A key that falls due goes
// to the user-interface thread carrying the caret's line number, and the
// line's text is read there and then: the editor may have changed it, or
// removed it, during the delay.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"

#include <functional>
#include <memory>
#include <vector>

struct IDispatch;
struct DeferredKeyRequest;

struct SmartKeyHost {
    // The binding script's OnEvent(editor, line text, key name); its answer
    // as a boolean. `reload`: the script changed since it last ran.
    std::function<bool(const CString& script, bool reload, IDispatch* editor, const CString& lineText,
                       const CString& key)>
        callOnEvent;
    // The text of a line of the editor (0-based); false when the line is gone.
    std::function<bool(IDispatch* editor, int line, CString& text)> readLine;
    // Hands a due key to the user-interface thread and waits until it ran
    // there (the main window's deferred-key request, which calls
    // RunDeferredSmartKey). Called on the worker thread.
    std::function<void(DeferredKeyRequest* request)> sendToInterfaceThread;
};
void SetSmartKeyHost(SmartKeyHost host);

// A key typed in an editor while a delayed key waits: the waiting one is dropped.
void SignalSmartKeyCancel();
// Whether a worker is waiting for its delay.
bool IsSmartKeyWorkerWaiting();
// The number of delayed keys still scheduled or waiting.
int PendingSmartKeyCount();
// On the user-interface thread, for a request a worker handed over: runs
// the key now if its table still exists.
bool RunDeferredSmartKey(DeferredKeyRequest* request);

class CSmartKeyTable {
public:
    CSmartKeyTable();
    ~CSmartKeyTable();
    CSmartKeyTable(const CSmartKeyTable&) = delete;
    CSmartKeyTable& operator=(const CSmartKeyTable&) = delete;

    // Binds (or binds again) a key to a script; the script is reloaded at its next run.
    void AddSmartKey(LPCTSTR key, LPCTSTR scriptPath, LPCTSTR extra, bool active, int delayMs);
    // Bound, active or not.
    bool HasSmartKey(LPCTSTR key) const;
    // The key, else (without noDelay) the typed character alone; true when a
    // handler ran now and answered true. A delayed binding is scheduled and
    // answers false; with noDelay it answers false at once.
    bool RunSmartKey(TCHAR character, int caretLine, int caretChar, LPCTSTR key, const CString& lineText,
                     IDispatch* editor, bool noDelay);
    // The same, never delayed.
    bool RunSmartKeyNow(TCHAR character, LPCTSTR key, const CString& lineText, IDispatch* editor);
    void MarkSmartKeyScriptChanged(LPCTSTR scriptPath);
    // Each binding whose key the target has not.
    void CopyBindingsTo(CSmartKeyTable& target) const;

    // What a script sees of one binding: the handler script as registered,
    // the text given with it, and whether it is on.
    struct SmartKeyEntry {
        CString key, scriptPath, title;
        bool active = false;
    };
    // The bound keys in the table's own order.
    std::vector<CString> GetKeys() const;
    bool GetEntry(LPCTSTR key, SmartKeyEntry& out) const;
    // Each false when the key is not bound. A new script is loaded at its next run.
    bool SetTitle(LPCTSTR key, LPCTSTR title);
    bool SetScriptPath(LPCTSTR key, LPCTSTR scriptPath);
    bool SetActive(LPCTSTR key, bool active);

    struct Binding;
    struct Shared;

private:
    Binding* Find(LPCTSTR key) const;
    bool RunNow(Binding& binding, IDispatch* editor, const CString& lineText, const CString& key);
    void Schedule(const Binding& binding, TCHAR character, int caretLine, int caretChar, const CString& key,
                  IDispatch* editor);

    std::shared_ptr<Shared> m_shared;
    CMapStringToPtr m_byKey;
    CMapStringToPtr m_byScript;
};
