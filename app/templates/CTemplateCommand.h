// A script-defined command of a file type, as the type's template holds it,
// and what running one asks of the parts of the program above the shell.
#pragma once

#include "platform/base/CString.h"

#include <atomic>
#include <functional>

class CCmdUI;
class CUserMultiDocTemplate;

// The command object a script makes; the template holds it through a
// counted reference (the object's automation reference), so a script that
// lets go of it does not pull it from under a running command.
class CTemplateCommand {
public:
    CTemplateCommand() = default;
    virtual ~CTemplateCommand() = default;
    CTemplateCommand(const CTemplateCommand&) = delete;
    CTemplateCommand& operator=(const CTemplateCommand&) = delete;

    // A script command object counts its references as the script object
    // it also is (Commands).
    virtual void AddRef() { ++m_refs; }
    virtual void Release()
    {
        if (--m_refs == 0) delete this;
    }

    CString m_strName;
    CString m_strPath;        // a script, a file or an address
    CString m_strDescription;
    CString m_strParameter;
    CString m_strKeyText;     // empty: no accelerator
    int m_nModifiers = 0;     // 1 Alt, 2 Ctrl, 4 Shift
    UINT m_nVirtualKey = 0;
    UINT m_nID = 0;           // 0 until registered
    bool m_bRunAsync = false;
    bool m_bUpdate = false;   // the script decides the menu item's state
    bool m_bBuiltIn = false;  // stands for a built-in command id only

private:
    std::atomic<int> m_refs{1};
};

// How a template's command reaches the script host, the information view
// and the opening entry points. Each member left empty does nothing and
// answers false.
struct TemplateCommandHost {
    // An address: shown in the information view (target: the address up to '#').
    std::function<void(const CString& address, const CString& target)> showInInfoView;
    // A command run asynchronously by a script host object; false when the
    // script could not be loaded.
    std::function<bool(const CString& path, UINT id, const CString& parameter)> runAsync;
    // The script's command handler of a ".script" file; its answer.
    std::function<bool(const CString& path, UINT id, const CString& parameter)> runDoCommand;
    // A ".dscript" file in a script dialog window.
    std::function<void(const CString& path)> openScriptDialog;
    // Any other path, opened as a document.
    std::function<void(const CString& path)> openDocument;
    // The script's update handler for a menu item's state.
    std::function<void(const CString& path, CCmdUI* state, CUserMultiDocTemplate* pTemplate,
                       const CString& parameter)>
        runDoUpdate;
    // Whether scripts control the state of this command id.
    std::function<bool(UINT id)> isScriptControlledId;
};
void SetTemplateCommandHost(TemplateCommandHost host);
