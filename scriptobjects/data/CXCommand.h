// A script command: what a script, a hot key or a script toolbar adds to the
// program's commands. It names the script file, dialog script or document it
// runs, its prompt, tool tip and key. The command tables hold it through its
// counted reference, so a script that lets go of it does not pull it from
// under a running command.
#pragma once

#include "app/templates/CTemplateCommand.h"

class CXCommand : public CTemplateCommand {
public:
    CXCommand() { m_bUpdate = true; }
    // A command that stands for a built-in command and carries its id.
    explicit CXCommand(UINT builtInId)
    {
        m_bUpdate = true;
        m_nID = builtInId;
        m_bBuiltIn = true;
    }

    // The key of an accelerator text: the part after a tab, or the whole
    // text without one. A text that names no key clears the key text, the
    // modifier flags and the virtual key.
    void SetAcceleratorText(const CString& text);

    CString m_strToolTip;
    bool m_bHotkey = false; // defined as a hot key: saved with the hot keys
};
