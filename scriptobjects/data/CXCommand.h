// A script command: what a script, a hot key, a script menu or a script
// toolbar adds to the program's commands. It names the script file, dialog
// script or document it runs, its prompt, tool tip, key and the value handed
// to its script. The command tables hold it through its counted reference,
// which is the script object's own, so a script that lets go of it does not
// pull it from under a running command.
#pragma once

#include "app/templates/CTemplateCommand.h"

#include "platform/mfc/afxdisp.h"

class CXCommand : public CCmdTarget, public CTemplateCommand {
    DECLARE_SERIAL(CXCommand)
public:
    // One reference, held by the creator.
    CXCommand();
    // A command that stands for a built-in command and carries its id.
    explicit CXCommand(UINT builtInId);
    // A script's command: asynchronous runs only for a ".script" path.
    CXCommand(UINT id, LPCTSTR path, LPCTSTR name, LPCTSTR description, bool runAsync);
    ~CXCommand() override;

    void AddRef() override { InternalAddRef(); }
    void Release() override { InternalRelease(); }

    // The key of an accelerator text: the part after a tab, or the whole
    // text without one. A text that names no key clears the key text, the
    // modifier flags and the virtual key. True when a key was set.
    bool SetAcceleratorText(const CString& text);
    // Asynchronous runs stay off for a path that is no ".script" file.
    void SetRunAsync(bool on);

    // The value handed to the script with each run and update.
    const VARIANT& Data() const { return m_data; }
    void SetData(const VARIANT& value);

    // Stored: path, texts, asynchronous flag, value and accelerator; the
    // name, id, update and built-in flags are not.
    void Serialize(CArchive& ar) override;

    CString m_strToolTip;
    bool m_bHotkey = false; // defined as a hot key: saved with the hot keys

    // Script members.
    BSTR GetType();
    BOOL GetRunAsyncMember();
    void SetRunAsyncMember(BOOL on);
    BOOL GetValid();
    BSTR GetPath();
    void SetPath(LPCTSTR path);
    BSTR GetDescription();
    void SetDescription(LPCTSTR text);
    BSTR GetToolTip();
    void SetToolTip(LPCTSTR text);
    BOOL SetAccelerator(LPCTSTR text);
    BSTR GetAccelerator();
    DECLARE_DISPATCH_MAP()

private:
    VARIANT m_data;
};
