// The script object of one script toolbar: the toolbar window the main
// window made for it (UM_CREATE_SCRIPT_TOOLBAR), its name and handler
// script, the counter of child-window ids for the windows placed on it and
// the button objects placed on it (one counted reference each).
//
// On its last release it lets its buttons go and asks the main window to
// destroy the toolbar (UM_DESTROY_SCRIPT_TOOLBAR); the toolbar named "Main"
// stands for the main toolbar, which is never destroyed this way.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <vector>

class COXCoolToolBar;
class CXToolBarButton;

class CXToolBar : public CCmdTarget {
    DECLARE_DYNAMIC(CXToolBar)
public:
    CXToolBar(LPCTSTR name, COXCoolToolBar* bar, LPCTSTR scriptPath);
    ~CXToolBar() override;
    CXToolBar(const CXToolBar&) = delete;
    CXToolBar& operator=(const CXToolBar&) = delete;

    COXCoolToolBar* Bar() const { return m_pBar; }
    const CString& Name() const { return m_name; }
    // The id for the next window placed on the bar.
    UINT NextWindowId() { return m_nextWindowId++; }
    // Binds the toolbar entry at `index` to a script command of the main
    // window's ".main" table named after the path, the position and this
    // object: an existing one only takes the tool tip, else one is made
    // from the path (completed), prompt, tool tip, flag and parameter. The
    // command id, or -1 when the table gives none in the script range (the
    // entry then stays as it was).
    int GetButtonCommand(int index, const CString& path, const CString& description, const CString& toolTip,
                         bool runAsync, const VARIANT& parameter);
    // A placed button, kept with one reference.
    void KeepButton(CXToolBarButton* button);
    // The script toolbar registered under "ToolBar." + the bar's name (the
    // newest of that name), with one reference for the caller; null when
    // none is. A toolbar is registered from its construction to its last
    // release.
    static CXToolBar* FindRegistered(const CString& barName);
    const CString& ScriptPath() const { return m_scriptPath; }

    // The command ids whose enabled or pressed state a script set through a
    // toolbar's enableButton or pressButton: the main command table's
    // update pass leaves them as the script left them. Any thread.
    static void MarkScriptControlled(UINT id);
    static bool IsScriptControlled(UINT id);
    // The ids die with the command table that gave them.
    static void ForgetScriptControlled();

    // Script members.
    void EnableButton(long id, BOOL enable);
    void PressButton(long id, BOOL pressed);
    long IsButtonPressed(long id);
    BSTR GetType();
    BOOL GetVisible();
    BSTR GetName();
    long GetCount();
    long GetButtonWidth();
    void SetButtonWidth(long width);
    long GetButtonHeight();
    void SetButtonHeight(long height);
    BOOL SaveState();
    BOOL RestoreState();
    VARIANT GetButtonText(long index);
    // A button object, or a text button running a script command.
    long AppendButton(const VARIANT& button, const VARIANT& script, const VARIANT& description,
                      const VARIANT& toolTip, const VARIANT& runAsync, const VARIANT& parameter);
    // Binds a button, by index or name, to a script command, or puts a
    // button object in its place; the command id, or -1.
    long SetButton(const VARIANT& which, const VARIANT& script, const VARIANT& description, const VARIANT& toolTip,
                   const VARIANT& runAsync);
    BOOL Show();
    BOOL Hide();
    DECLARE_DISPATCH_MAP()

protected:
    void OnFinalRelease() override;

private:
    bool HasBar() const;
    // The name of the command of the button at the index running the path:
    // one per toolbar object and position. The object's serial number, never
    // reused in a run, tells the toolbars apart: a new toolbar made where a
    // freed one was cannot find the old one's commands.
    CString CommandName(const CString& path, int index) const;
    // Sets the buttons' size from one side given and the first button's
    // other side, and lays the bar out again.
    void ResizeButtons(long width, long height);
    // The handler script's function, the pending messages and the
    // notification to scripts after a show or hide.
    void AfterShowOrHide(LPCTSTR function, LPCTSTR notification);
    // The button at the index takes the command id and is drawn again.
    void SetButtonCommand(int index, UINT id);

    CString m_name;
    COXCoolToolBar* m_pBar;
    CString m_scriptPath;
    unsigned m_serial;
    UINT m_nextWindowId = 256;
    std::vector<CXToolBarButton*> m_buttons;
};
