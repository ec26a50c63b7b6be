// The script object "Layout": a script's handle on one layout file and, while
// the file is open, on the layout view that shows it. Every layout view makes
// one for itself; scripts get it from the type's event scripts and from map
// files. Like the Editor object it keeps the view's window handle and the
// file's path, does all view work through messages (so members may run on
// a script's thread), and answers false, 0 or empty while no view is bound.
// The edits a script makes through it are gathered in an open edit group
// that goes to the view's undo stack as one step.
//
// Stored (in a map file, say) it keeps the path, the visible flag and the
// 64-byte view-state record of its view's frame; reading it back opens the
// file again where the frame was, and the object read stays unbound.
#pragma once

#include "app/shared/VariantArchive.h"
#include "platform/base/CString.h"
#include "platform/mfc/afxdisp.h"

#include <atomic>
#include <memory>
#include <mutex>

class COleLayoutEdit;
class COleLayoutGroupCommand;

class CXLayout : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXLayout)
public:
    // Unbound, no path, visible; one reference, the creator's.
    CXLayout();
    ~CXLayout() override;

    // Leaves the view it had (its open edits go to the new view as one
    // step), takes the new view's visibility and attaches to it. None only
    // leaves.
    void SetLayoutWindow(COleLayoutEdit* view);
    // The bound view's window while it lives, else null.
    HWND Window() const;
    COleLayoutEdit* View() const { return m_view.load(); }
    // The view's document path, else the stored path.
    CString GetPathName() const;
    BOOL IsVisibleFlag() const { return m_visible; }

    // The view closes: forget it without a message and keep its path.
    long ReleaseLayout(const CString& path);
    // Opens the stored file when no view is bound and binds its view (error
    // 1001 naming the file when it cannot be opened); whether a view is bound.
    bool Open();
    // Closes the bound view (the first flag saves changes, the second asks
    // first in a shown view); true. Unbound: forgets the path; false.
    bool Close(bool save, bool ask);
    // Hands the open edits to the view as one undoable step named `group`.
    void Update(const CString& group);
    // Update, then brings the view to the front; whether one is bound.
    bool SetActive(const CString& group);

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }

    // The layout views make their objects through this.
    static IDispatch* MakeForView(COleLayoutEdit* view);
    static void InstallViewFactory();

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

protected:
    void OnFinalRelease() override;

private:
    void StorePath(const CString& path);
    void CloseEditGroup(const CString& name);

    std::atomic<COleLayoutEdit*> m_view{nullptr};
    std::atomic<HWND> m_hwnd{nullptr};
    mutable std::mutex m_lock;
    CString m_path;
    std::atomic<BOOL> m_visible{TRUE};
    std::unique_ptr<COleLayoutGroupCommand> m_group;
};
