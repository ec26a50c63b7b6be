// Hot keys: script files bound to keys, kept in Hotkeys.bin from one run to
// the next. Each is a command of the main table named after its script.
#include "mainframe/CMainFrame.h"

#include "app/shared/SharedUtilities.h"
#include "app/shell/AppFolders.h"
#include "mainframe/hotkeys/HotkeyFile.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "scriptobjects/data/CXCommand.h"

#include <memory>

namespace {

void LogHotkeyError(LPCTSTR what, const CString& error)
{
    AppendToLogFile(CString(u"Hot keys: ") + what + u": " + error + u"\r\n");
}

} // namespace

CString CMainFrame::HotkeysFilePath() { return g_dataPath + u"/Hotkeys.bin"; }

BOOL CMainFrame::LoadHotkeys()
{
    CString error;
    const std::vector<HotkeyRecord> records = ReadHotkeyFile(HotkeysFilePath(), error);
    if (!error.IsEmpty()) LogHotkeyError(u"Hotkeys.bin is damaged; the hot keys before the damage were kept", error);
    for (const HotkeyRecord& record : records) {
        // A hot key whose script is gone is dropped, and so is not saved again.
        if (record.keyText.IsEmpty() || ::GetFileAttributes(record.path) == INVALID_FILE_ATTRIBUTES) continue;
        auto* command = new CXCommand;
        command->m_strName = record.path + u":hotkey";
        command->m_strPath = record.path;
        command->m_strKeyText = record.keyText;
        command->m_nModifiers = record.modifiers;
        command->m_nVirtualKey = static_cast<UINT>(record.virtualKey);
        command->m_bRunAsync = record.runAsync != 0;
        command->m_bHotkey = true;
        if (!AssignCommandId(command)) command->Release();
    }
    m_acceleratorsDirty = true;
    return TRUE;
}

void CMainFrame::SaveHotkeys()
{
    std::vector<HotkeyRecord> records;
    for (const auto& [name, command] : m_commandsByName) {
        if (command->m_strPath.IsEmpty() || !command->m_bHotkey || command->m_strKeyText.IsEmpty()) continue;
        records.push_back({command->m_strPath, command->m_strKeyText, command->m_nModifiers,
                           static_cast<int>(command->m_nVirtualKey), command->m_bRunAsync ? 1 : 0});
    }
    CString error;
    if (!WriteHotkeyFile(HotkeysFilePath(), records, error))
        LogHotkeyError(u"Hotkeys.bin could not be saved; the previous file stays", error);
}
