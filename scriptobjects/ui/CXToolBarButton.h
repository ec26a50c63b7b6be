// The base of the script objects that stand for one entry of a script
// toolbar: combo boxes, edit fields, labels and separators, text buttons,
// icon buttons, radio icon buttons and drop-down menus. A button object
// exists without a window until the main window places it on a toolbar
// (UM_APPEND_TOOLBAR_BUTTON, UM_SET_TOOLBAR_BUTTON); placing gives it its
// child-window id and window, or for command kinds its command id. Like
// every script object it is reference counted through its script interface
// and deletes itself on the last release.
#pragma once

#include "platform/mfc/afxdisp.h"

class CWnd;

class CXToolBarButton : public CCmdTarget {
    DECLARE_DYNAMIC(CXToolBarButton)
public:
    enum Kind { kComboBox, kEdit, kLabel, kText, kIcon, kMenu, kIconRadio };
    ~CXToolBarButton() override;
    CXToolBarButton(const CXToolBarButton&) = delete;
    CXToolBarButton& operator=(const CXToolBarButton&) = delete;

    // A new object for a kind name ("combobox", "edit", "separator",
    // "label", "text", "icon", "menu", "icon-radio", "icon-push"; any case),
    // holding the one creation reference; null for any other name.
    static CXToolBarButton* CreateOfKind(LPCTSTR kindName);

    Kind GetKind() const { return m_kind; }
    // Window kinds get a child window on the bar; the others a command.
    bool IsWindowKind() const { return m_kind == kComboBox || m_kind == kEdit || m_kind == kLabel || m_kind == kText; }
    bool HasWindow() const;
    // Destroys and forgets the window the button had on a toolbar.
    void DestroyButtonWindow();
    // Takes over a window made for the button (deleted with the button).
    void AttachWindow(CWnd* window);
    CWnd* Window() const { return m_pWindow; }

    // What the main window reads when it places the button.
    UINT m_windowId = 0;
    int m_width = 100;
    CString m_text;
    HBITMAP m_hImage = nullptr; // icon kinds and menus; owned
    int m_dropHeight = 200;     // combo box
    bool m_separator = false;   // a label made as "separator"
    // The command fields from which the button's script command is made.
    CString m_commandName;
    CString m_scriptPath;
    CString m_description;
    CString m_toolTip;
    BOOL m_runAsync = FALSE;
    VARIANT m_parameter;
    UINT m_commandId = 0;
    CString m_imagePath;

    // Script members.
    BSTR GetType();
    BSTR GetText();
    void SetText(LPCTSTR text);
    long GetWidth();
    void SetWidth(long width);
    // The members of the kinds bound to a script command (icon, radio and
    // menu buttons); their classes put them in their dispatch tables.
    BSTR GetImagePath();
    void SetImagePath(LPCTSTR path);
    BSTR GetScriptPath();
    void SetScriptPath(LPCTSTR path);
    BSTR GetDescription();
    void SetDescription(LPCTSTR text);
    BSTR GetToolTipText();
    void SetToolTipText(LPCTSTR text);
    BOOL GetRunAsync();
    void SetRunAsync(BOOL on);
    DECLARE_DISPATCH_MAP()

protected:
    CXToolBarButton(Kind kind, LPCTSTR typeName);
    // Calls the script's function with the window's text.
    void CallWithWindowText(const CString& script, const CString& function);
    // The window the button was given, and that window about to go.
    virtual void OnWindowAttached() {}
    virtual void OnWindowGoing() {}

private:
    Kind m_kind;
    CString m_typeName;
    CWnd* m_pWindow = nullptr;
};
