// The script object "Editor": a script's handle on one source editor window.
// It holds no text. It keeps the window's handle (handles are never reused)
// beside the view, and every member asks the window with a sent message, so
// the work runs on the user-interface thread that owns the view whatever
// thread the script runs on. A window that has gone gives each member its
// default answer; the object then keeps only the file's path.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <atomic>
#include <mutex>

class CSourceEdit;

class CXEditor : public CCmdTarget {
    DECLARE_DYNAMIC(CXEditor)
public:
    // One reference, held by the creator; no window.
    CXEditor();
    ~CXEditor() override;

    // User-interface thread: detaches from the window it has (if any) and
    // attaches to `view` (none detaches only).
    void SetEditWindow(CSourceEdit* view);
    // The window the members act on; null when it has gone.
    HWND Window() const;
    // The attached view (for the main window's requests, which check it); null when none.
    CSourceEdit* View() const { return m_view.load(); }
    // The attached window's document path, else the stored path.
    CString GetPathName() const;

    // Script member: forget the window (it is going) and keep the path.
    long ReleaseEditor(const CString& path);

    // Script members `open`, `close` and `release`. Open attaches to the
    // stored file's window, opening it when needed (error 1001 when no
    // document comes back); close detaches and has the main window close the
    // view (saving first when `save`; asking only a visible window); release
    // detaches and closes the view only when nobody else uses it. Without a
    // window close and release forget the stored path and answer false.
    bool Open();
    bool Close(bool save, bool ask);
    bool Release(bool save, bool ask);

    // The DocumentTemplate object of the window's document type, made on the
    // first call and kept; a new reference for the caller, null without one.
    IDispatch* DocumentTemplate(HWND window);

    // Makes the Editor object of a view attached to it (the view's factory).
    static IDispatch* MakeForView(CSourceEdit* view);

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

protected:
    void OnFinalRelease() override;

private:
    std::atomic<CSourceEdit*> m_view{nullptr};
    std::atomic<HWND> m_hwnd{nullptr};
    mutable std::mutex m_pathLock;
    CString m_path;
    int m_visible = 1;
    std::mutex m_templateLock;
    IDispatch* m_documentTemplate = nullptr;
};
