#include "scripting/objects/HostPromptHandlers.h"

#include "app/shared/EventScripts.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "controls/CPromptDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "scripting/objects/HostPromptRequests.h"
#include "scripting/objects/MapFileCache.h"

#include <atomic>

namespace {

bool SenderStopped(WPARAM stopFlag)
{
    const auto* flag = reinterpret_cast<const std::atomic<int>*>(stopFlag);
    return flag && flag->load() != 0;
}

} // namespace

LRESULT ServeAlert(CWnd*, WPARAM stopFlag, LPARAM text)
{
    if (SenderStopped(stopFlag)) return 0;
    AfxMessageBox(text ? reinterpret_cast<LPCTSTR>(text) : u"", MB_OK);
    PumpMessagesOnUiThread();
    return 0;
}

LRESULT ServeConfirm(CWnd*, WPARAM stopFlag, LPARAM text)
{
    if (SenderStopped(stopFlag)) return 0;
    return AfxMessageBox(text ? reinterpret_cast<LPCTSTR>(text) : u"", MB_YESNO) == IDYES ? 1 : 0;
}

LRESULT ServeInputBox(CWnd* main, WPARAM stopFlag, LPARAM lParam)
{
    auto* request = reinterpret_cast<InputBoxRequest*>(lParam);
    if (!request || SenderStopped(stopFlag)) return 0;
    CPromptDialog dialog(main);
    dialog.m_strPrompt = request->prompt;
    dialog.m_strValue = request->text;
    const bool ok = dialog.DoModal() == IDOK;
    if (ok) request->text = dialog.m_strValue;
    PumpMessagesOnUiThread();
    return ok ? 1 : 0;
}

LRESULT ServeChooseDirectory(CWnd* main, WPARAM stopFlag, LPARAM lParam)
{
    auto* request = reinterpret_cast<FileChoiceRequest*>(lParam);
    if (!request || SenderStopped(stopFlag)) return 0;
    const CString kind = request->kind.IsEmpty() ? CString(u"choose directory") : request->kind;
    CString folder;
    if (!GetDialogStartFolder(kind, request->startPath, folder)) folder.Empty();
    // A start path given wins over the folder the rule computed.
    const bool ok = ChooseFolder(request->startPath.IsEmpty() ? nullptr : static_cast<LPCTSTR>(request->startPath),
                                 request->title, folder, main ? main->GetSafeHwnd() : nullptr);
    if (!ok) {
        PumpMessagesOnUiThread();
        return 0;
    }
    request->result = folder;
    RunDefaultDirectoryScript(folder);
    PumpMessagesOnUiThread();
    return 1;
}

LRESULT ServeCreateMapFile(CWnd*, LPARAM lParam)
{
    auto* request = reinterpret_cast<MapFileRequest*>(lParam);
    return request ? reinterpret_cast<LRESULT>(MapFileCache::Make(*request)) : 0;
}
