/*
 * Finds or makes the script command behind a menu or toolbar entry by asking the main window. The
 * lookup comes first and a new command is registered only when the name is free. The caller's
 * settings are then written to either one, so a repeated call updates the command already there.
 */
#include "scriptobjects/ui/ScriptItemCommand.h"

#include "app/shared/MainWndMessaging.h"
#include "mainframe/MainFrameMessages.h"
#include "scriptobjects/data/CXCommand.h"

CXCommand* FindScriptItemCommand(const CString& set, const CString& name, bool& taken)
{
    auto* found = reinterpret_cast<CTemplateCommand*>(SendToMainFrame(
        UM_FIND_COMMAND, reinterpret_cast<WPARAM>(set.GetString()), reinterpret_cast<LPARAM>(name.GetString())));
    auto* command = dynamic_cast<CXCommand*>(found);
    taken = found && !command;
    return command;
}

CXCommand* RegisterScriptItemCommand(const CString& set, const CString& name, const CString& path,
                                     LPCTSTR description, bool runAsync)
{
    auto* command = new CXCommand(0, path.GetString(), name.GetString(), description, runAsync);
    // The pointer crosses the message as an integer, so it is first cast to CTemplateCommand, the
    // type the lookup reads it back as.
    if (!SendToMainFrame(UM_REGISTER_COMMAND, reinterpret_cast<WPARAM>(set.GetString()),
                         reinterpret_cast<LPARAM>(static_cast<CTemplateCommand*>(command)))) {
        command->Release();
        return nullptr;
    }
    return command;
}

CXCommand* ScriptItemCommand(const CString& set, const CString& name, const CString& path, LPCTSTR description,
                             bool runAsync, bool update, const VARIANT& parameter, LPCTSTR text)
{
    bool taken = false;
    CXCommand* command = FindScriptItemCommand(set, name, taken);
    if (taken) return nullptr;
    if (!command) command = RegisterScriptItemCommand(set, name, path, description, runAsync);
    if (!command) return nullptr;
    command->m_strPath = path;
    command->m_strDescription = description ? description : u"";
    command->SetRunAsync(runAsync);
    command->m_bUpdate = update;
    // Automation passes an omitted optional argument as VT_ERROR; neither that nor VT_EMPTY
    // replaces the value already held.
    if (V_VT(&parameter) != VT_EMPTY && V_VT(&parameter) != VT_ERROR) command->SetData(parameter);
    const CString label = text ? text : u"";
    // Find gives -1 without a tab, so a plain label leaves the accelerator text alone.
    if (label.Find(u'\t') >= 0) command->SetAcceleratorText(label);
    return command;
}

// Both ends belong to the range: 28999 is in, 29000 is out.
bool InScriptCommandRange(UINT id) { return id >= 20000 && id <= 28999; }
