// What every mini editor view (the view of a popup text editor) adds to
// its language view: the page's view that owns it, and the script's load
// callback, save callback and callback data. The views hand their popup
// messages to it.
#pragma once

#include "platform/com/oaidl.h"

class CSourceEdit;
class CWebEdit;

class MiniEditCallbacks {
public:
    // Each VARIANT is copied; `owner` may be null.
    MiniEditCallbacks(CWebEdit* owner, const VARIANT& load, const VARIANT& save, const VARIANT& data);
    ~MiniEditCallbacks(); // clears the three VARIANTs
    MiniEditCallbacks(const MiniEditCallbacks&) = delete;
    MiniEditCallbacks& operator=(const MiniEditCallbacks&) = delete;

    // The owner while its window lives; null once it has gone.
    CWebEdit* Owner() const;

    // UM_MINIEDIT_COMMIT, UM_MINIEDIT_COMMIT_IF_CHANGED, UM_MINIEDIT_CLOSED.
    LRESULT Commit(CSourceEdit& view);
    LRESULT CommitIfChanged(CSourceEdit& view);
    LRESULT Closed(CSourceEdit& view);
    // WM_DESTROY, before the view's own handling: a changed text is saved
    // and the frame leaves the owner's list.
    void Destroying(CSourceEdit& view);
    // WM_CONTEXTMENU: Cut, Copy and Paste for the view at the screen point.
    void ContextMenu(CSourceEdit& view, CPoint point);

    const VARIANT& LoadCallback() const { return m_load; }
    const VARIANT& SaveCallback() const { return m_save; }
    const VARIANT& CallbackData() const { return m_data; }

private:
    // Calls the callback with (the view's Editor object, the data) when it
    // is a dispatch; false when it is not or the call failed.
    bool Call(const VARIANT& callback, CSourceEdit& view);

    CWebEdit* m_pOwner = nullptr;
    HWND m_hwndOwner = nullptr;
    VARIANT m_load;
    VARIANT m_save;
    VARIANT m_data;
};
