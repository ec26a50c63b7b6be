// How far the load of one file has come, for a load long enough that the user
// should see it: the windows are painted while the load runs (the main window
// of a start-up appears before its file is in), and once the load has taken
// half a second its progress shows in the main window's status bar and the
// Escape key stops it.
#pragma once

#include "platform/base/windef.h"
#include "platform/base/CString.h"

class CLoadProgress {
public:
    explicit CLoadProgress(LPCTSTR path);
    // Takes the progress text off the status bar when it was shown.
    ~CLoadProgress();
    CLoadProgress(const CLoadProgress&) = delete;
    CLoadProgress& operator=(const CLoadProgress&) = delete;

    // Tells how far the load is, in percent (0 to 100); cheap enough to be
    // called often. False once the user has stopped the load.
    bool Step(int percent);
    bool Cancelled() const { return m_bCancelled; }
    // From here on the load runs to its end without looking at the windows:
    // Escape no longer stops it, and nothing paints a document whose lines
    // are being replaced (a reload's).
    void EndCancelling();
    // Whether the progress has been shown to the user.
    bool Shown() const { return m_bShown; }

    // Whether the newest load on this thread that ended was stopped by the
    // user (so that whoever asked for it says nothing of a failure).
    static bool LastLoadCancelled();
    // The time a load runs before it shows its progress, and between two
    // looks at the windows and the keyboard; tests shorten both.
    static void SetTimings(DWORD showAfterMs, DWORD lookEveryMs);
    // Called in place of looking at the keyboard, for tests: true stops the load.
    using CancelProbe = bool (*)(int percent);
    static void SetCancelProbe(CancelProbe probe);

private:
    void LookAtWindows(int percent);

    CString m_strName;
    unsigned long long m_nStart = 0;
    unsigned long long m_nNextLook = 0;
    int m_nShownPercent = -1;
    bool m_bShown = false;
    bool m_bCancelled = false;
    bool m_bCancellable = true;
    bool m_bOnWindowThread = false;
};
