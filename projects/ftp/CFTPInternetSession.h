// The program's internet session for FTP work. Besides the framework's
// session it reports the progress of one transfer to a script: with a
// progress script set, each piece of file data counted (sent data for an
// upload, received data for a download) may post "OnProgress" with
// "name:done:total" to that script, at most one call per percent of the
// total. Counts are 64-bit, so files past 2 GB report true numbers.
#pragma once

#include "platform/net/CInternetSession.h"

#include <atomic>
#include <cstdint>

class CFTPInternetSession : public CInternetSession {
public:
    CFTPInternetSession(LPCTSTR agent, DWORD_PTR context, DWORD accessType, LPCTSTR proxyName, LPCTSTR proxyBypass,
                        DWORD flags);
    ~CFTPInternetSession() override;

    void OnStatusCallback(DWORD_PTR context, DWORD status, LPVOID information, DWORD length) override;
    // Lets go of the session handle without closing it: whoever stopped
    // the transfer closes it.
    void ForgetHandle() { m_hSession = nullptr; }

    CString m_strProgressScript;
    CString m_strTransferName;
    uint64_t m_totalSize = 0;
    std::atomic<uint64_t> m_bytesDone{0};
    int m_reportsSent = 0;
    bool m_bCountsSentData = true;

    // Posts a script call with one text argument to the main window (freed
    // instead while the program closes or has no main window).
    static void PostScriptEvent(const CString& script, LPCTSTR function, const CString& text,
                                bool onWorkerThread = false);
    // The calling thread's last server reply: its code, and its text.
    static DWORD LastResponse(CString& text);
};
