#include "scripting/objects/HostPromptHandlers.h"

#include "app/documents/CEditorFileDialog.h"
#include "app/shared/EventScripts.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "controls/CLogon.h"
#include "controls/CPromptDialog.h"
#include "app/documents/CXFileDialog.h"
#include "platform/mfc/CWinApp.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/win/commdlg/commdlg.h"
#include "scriptobjects/data/CXFile.h"
#include "platform/mfc/CWnd.h"
#include "scripting/objects/HostMemberTable.h"
#include "scripting/objects/HostPromptRequests.h"
#include "scripting/objects/MapFileCache.h"

#include <atomic>

namespace {

bool SenderStopped(WPARAM stopFlag)
{
    const auto* flag = reinterpret_cast<const std::atomic<int>*>(stopFlag);
    return flag && flag->load() != 0;
}

// The longest path the system takes, with room for the list's two ends.
constexpr size_t kLongestPath = 4096 + 2;

// The Host's file chooser. Its name buffer holds the longest path, and grows
// with the selection before the dialog writes it, so that no chosen path and
// no part of a multiple selection is cut.
class ScriptFileDialog : public CXFileDialog {
public:
    ScriptFileDialog(const FileChoiceRequest& request, CWnd* owner)
        : CXFileDialog(request.open || request.multiple,
                       OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING | OFN_NOCHANGEDIR |
                           (request.multiple ? OFN_ALLOWMULTISELECT : 0),
                       nullptr, owner)
    {
        m_buffer.assign(kLongestPath, u'\0');
        m_filter = request.filterName + CString(u"|") + request.filterPattern + CString(u"|");
        m_filter.Replace(u'|', u'\0');
        m_ofn.lpstrFilter = m_filter.GetString();
        m_ofn.lpstrTitle = request.title.IsEmpty() ? nullptr : request.title.GetString();
        const CString kind = request.kind.IsEmpty() ? CString(u"choose file") : request.kind;
        if (!GetDialogStartFolder(kind, request.startPath, m_folder)) m_folder.Empty();
        m_ofn.lpstrInitialDir = m_folder.IsEmpty() ? nullptr : m_folder.GetString();
        // A start path naming an existing file puts its name in the name box.
        const DWORD attributes =
            request.startPath.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributes(request.startPath);
        if (!request.multiple && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            const CString& start = request.startPath;
            int i = start.GetLength();
            while (i > 0 && start[i - 1] != u'/' && start[i - 1] != u'\\') --i;
            const CString name = start.Mid(i);
            std::copy(name.GetString(), name.GetString() + std::min<size_t>(name.GetLength(), kLongestPath - 2),
                      m_buffer.begin());
        }
        UseBuffer();
    }

protected:
    void OnFileNameChange() override
    {
        CXFileDialog::OnFileNameChange();
        Fit();
    }
    BOOL OnFileNameOK() override
    {
        Fit();
        return FALSE;
    }

private:
    void UseBuffer()
    {
        m_ofn.lpstrFile = m_buffer.data();
        m_ofn.nMaxFile = static_cast<DWORD>(m_buffer.size());
    }
    // Room for the folder, every name of the selection (or a whole typed
    // path) and the ends of the list.
    void Fit()
    {
        const size_t need = static_cast<size_t>(GetFolderPath().GetLength() + GetFileName().GetLength() +
                                                GetPathName().GetLength()) +
                            4;
        if (need <= m_buffer.size()) return;
        m_buffer.resize(need, u'\0');
        UseBuffer();
    }

    std::u16string m_buffer;
    CString m_filter;
    CString m_folder;
};

// A new file's name: the program's own save dialog, whose OK button says
// "New" and completes a typed name with the chosen type's extension. The
// answer is a File object for the path, or 0.
// The extension a typed name without one gets: that of the pattern's first
// mask ("*.java;*.jav" gives "java"), none for a mask without a plain one
// ("*.*", "*"). The pattern itself would be appended as it stands.
CString DefaultExtensionOf(const CString& pattern)
{
    const std::u16string_view text = pattern.View();
    const std::u16string_view first = text.substr(0, text.find(u';'));
    const size_t dot = first.rfind(u'.');
    if (dot == std::u16string_view::npos) return {};
    const std::u16string_view extension = first.substr(dot + 1);
    if (extension.empty() || extension.find_first_of(u"*?") != std::u16string_view::npos) return {};
    return CString(extension);
}

// chooseNewFileName is served here, with the program's own save dialog.
const bool kNewFileNameRegistered = (RegisterHostTarget(u"CEditorFileDialog"), true);

LRESULT ServeNewFileName(CWnd* main, FileChoiceRequest& request)
{
    const CString filter = request.filterName + CString(u"|") + request.filterPattern + CString(u"|");
    const CString extension = DefaultExtensionOf(request.filterPattern);
    CEditorFileDialog dialog(FALSE, u"New", extension.IsEmpty() ? nullptr : extension.GetString(), nullptr,
                             OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING | OFN_NOCHANGEDIR, filter, main);
    CString folder;
    if (GetDialogStartFolder(u"choose new file name", request.filterPattern, folder)) dialog.SetInitialFolder(folder);
    dialog.m_ofn.lpstrTitle = request.title.IsEmpty() ? nullptr : request.title.GetString();
    const bool ok = dialog.DoModal() == IDOK;
    PumpMessagesOnUiThread();
    if (!ok) return 0;
    CString path = dialog.GetPathName();
    dialog.GetSavePath(path);
    if (path.IsEmpty()) return 0;
    request.result = path;
    // The folder script hears of the path before and after its File object
    // is made, as the other file choosers' callers expect.
    RunDefaultDirectoryScript(path);
    auto* file = new CXFile(path);
    RunDefaultDirectoryScript(path);
    return reinterpret_cast<LRESULT>(file->GetIDispatch(FALSE));
}

} // namespace

LRESULT ServeFileDialog(CWnd* main, WPARAM stopFlag, LPARAM lParam)
{
    auto* request = reinterpret_cast<FileChoiceRequest*>(lParam);
    if (!request || SenderStopped(stopFlag)) return 0;
    if (request->newName) return ServeNewFileName(main, *request);
    ScriptFileDialog dialog(*request, main);
    const bool ok = dialog.DoModal() == IDOK;
    // The buffer follows the selection, so a "buffer too small" end means a
    // choice the dialog could not hand over whole: nothing is chosen.
    PumpMessagesOnUiThread();
    if (!ok) return 0;
    if (request->multiple) {
        request->chosen.clear();
        for (POSITION pos = dialog.GetStartPosition(); pos;) {
            const CString path = dialog.GetNextPathName(pos);
            if (!path.IsEmpty()) request->chosen.push_back(path);
        }
        if (request->chosen.empty()) return 0;
        RunDefaultDirectoryScript(request->chosen.back());
        return 1;
    }
    request->result = dialog.GetPathName();
    if (request->result.IsEmpty()) return 0;
    RunDefaultDirectoryScript(request->result);
    return reinterpret_cast<LRESULT>((new CXFile(request->result))->GetIDispatch(FALSE));
}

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

LRESULT ServeLogonDialog(CWnd* main, WPARAM stopFlag, LPARAM lParam)
{
    auto* request = reinterpret_cast<LogonRequest*>(lParam);
    if (!request || SenderStopped(stopFlag)) return 0;
    CLogon dialog(main);
    dialog.m_strCaption = request->caption;
    // The dialog shows its label strings as they are: a script that gives
    // none gets the dialog's own texts, not empty labels.
    dialog.m_strUserIdLabel = request->userLabel.IsEmpty() ? CString(CLogon::kUserIdLabel) : request->userLabel;
    dialog.m_strPasswordLabel =
        request->passwordLabel.IsEmpty() ? CString(CLogon::kPasswordLabel) : request->passwordLabel;
    dialog.m_userNames = request->names;
    if (request->names.empty()) dialog.m_strUserId = request->user;
    dialog.m_strPassword = request->password;
    const bool ok = dialog.DoModal() == IDOK;
    if (ok) {
        request->user = dialog.m_strUserId;
        request->password = dialog.m_strPassword;
    }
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
