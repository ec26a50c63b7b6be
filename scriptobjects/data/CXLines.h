// The script object "Lines": a script's hold on the outline of one editor
// window's lines. It keeps the window's handle (handles are never reused)
// beside the view and asks the window with sent messages, so every outline
// step runs on the user-interface thread that owns the view. The steps of
// one object wait in its pending group until the script calls `update`,
// which hands them to the view's undo stack as one step.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <atomic>
#include <mutex>

class CGroupCommand;
class CSourceEdit;

class CXLines : public CCmdTarget {
    DECLARE_DYNCREATE(CXLines)
public:
    // One reference, held by the creator; no window.
    CXLines();
    ~CXLines() override;

    // Detaches from the window it has (if any), starts a new empty pending
    // group and attaches to `window` (null detaches only). `view` is the
    // window's view; it is kept, never used off the user-interface thread.
    void SetEditWindow(CSourceEdit* view, HWND window);
    // The window the members act on; null when it has gone.
    HWND Window() const;

    // Script member: forget the window (it is going) and keep the path.
    long ReleaseEditor(const CString& path);
    CString StoredPath() const;

    // The outline steps waiting for `update` (for the object's own members).
    CGroupCommand* PendingGroup() const { return m_pPending; }
    std::mutex& PendingLock() { return m_pendingLock; }
    // Hands the pending group to the window as one undo step (a non-empty
    // name renames it) and starts a new one; nothing without steps.
    void Update(const CString& name);

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

private:
    std::atomic<CSourceEdit*> m_view{nullptr};
    std::atomic<HWND> m_hwnd{nullptr};
    mutable std::mutex m_pathLock;
    CString m_path;
    std::mutex m_pendingLock;
    CGroupCommand* m_pPending = nullptr;
};
