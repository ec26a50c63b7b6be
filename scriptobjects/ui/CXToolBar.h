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
    // Binds the toolbar entry at `index` to the script command of the
    // button's command fields, made once per toolbar object and position;
    // the command id (20000 to 24999), or -1 when no id is left.
    int GetButtonCommand(int index, const CXToolBarButton& button);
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
    BSTR GetType();
    BSTR GetName();
    long AppendButton(const VARIANT& button);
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
    // The button at the index runs the script through a command of the
    // main window's table named after the path, the position and this
    // object; the command id, or -1.
    int BindButton(int index, const CString& path, const CString& description, const CString& toolTip,
                   bool runAsync);
    // The name of the command of the button at the index running the path:
    // one per toolbar object and position.
    CString CommandName(const CString& path, int index) const;
    // The button at the index takes the command id and is drawn again.
    void SetButtonCommand(int index, UINT id);

    CString m_name;
    COXCoolToolBar* m_pBar;
    CString m_scriptPath;
    UINT m_nextWindowId = 1;
    std::vector<CXToolBarButton*> m_buttons;
};
