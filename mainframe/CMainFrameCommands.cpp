// The main window's command table: script commands with their ids, how the
// command routing runs and updates them, their prompts and tool tips, and
// the messages through which scripts on other threads find and register
// them.
#include "mainframe/CMainFrame.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/AppServices.h"
#include "app/shared/PathRoutines.h"
#include "app/templates/CTemplateCommand.h"
#include "app/templates/CUserMultiDocTemplate.h"
#include "browser/webedit/CWebEditFrameWnd.h"
#include "editor/view/CSourceEdit.h"
#include "mainframe/IAppDocumentOperations.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/tooltips.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"
#include "scriptobjects/data/CXCmdUI.h"
#include "scriptobjects/data/CXCommand.h"
#include "scriptobjects/data/CXDynamicMenu.h"
#include "scriptobjects/ui/CXToolBar.h"

#include <algorithm>

namespace {

constexpr UINT kFirstTypeCommandId = 25000;
constexpr UINT kLastTypeCommandId = 28999;

// The command-set name of the main table, compared without case.
bool IsMainSet(LPCTSTR name) { return name && CString(name).CompareNoCase(u".main") == 0; }

// The document type registered for a command-set name (a file extension).
CUserMultiDocTemplate* TypeForSet(LPCTSTR name)
{
    auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
    if (!manager || !name) return nullptr;
    return dynamic_cast<CUserMultiDocTemplate*>(manager->FindTemplateForExtension(name));
}

// The command's parameter as the script sees it.
struct Parameter {
    VARIANT value;
    // A script command's value; a type's command has a text.
    explicit Parameter(const CTemplateCommand& command) : Parameter(command.m_strParameter)
    {
        if (auto* scriptCommand = dynamic_cast<const CXCommand*>(&command);
            scriptCommand && V_VT(&scriptCommand->Data()) != VT_EMPTY) {
            VariantClear(&value);
            VariantCopy(&value, &scriptCommand->Data());
        }
    }
    explicit Parameter(const CString& text)
    {
        VariantInit(&value);
        if (!text.IsEmpty()) {
            V_VT(&value) = VT_BSTR;
            value.bstrVal = SysAllocString(text);
        }
    }
    ~Parameter() { VariantClear(&value); }
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;
};

CString ExtensionOf(const CString& path)
{
    LPCTSTR extension = FindFileExtension(path);
    return extension ? CString(extension) : CString();
}

// A type's lookup hands its caller a reference; the messages answer a
// command the table keeps, as the main table's lookups do (the table's
// own references hold it on this thread).
LRESULT Borrowed(CTemplateCommand* found)
{
    if (found) found->Release();
    return reinterpret_cast<LRESULT>(found);
}

} // namespace

BOOL CMainFrame::AssignCommandId(CXCommand* command)
{
    if (!command) return FALSE;
    if (command->m_nID == 0) {
        const int id = m_nextCommandId++;
        if (id > static_cast<int>(kLastScriptCommandId)) {
            // The ids above belong to the document types' commands: a
            // command there would run another type's command.
            AppServices::MessageBox(u"ERROR 105: Too many commands - please send \na bug report to Tarvex with this "
                                    u"error number",
                                    MB_OK);
            return FALSE;
        }
        command->m_nID = static_cast<UINT>(id);
    }
    CXCommand*& byId = m_commandsById[command->m_nID];
    if (byId != command) {
        // A different object under a built-in id: the table's reference to
        // it goes unless the name map still knows it.
        if (byId) {
            const bool named = std::any_of(m_commandsByName.begin(), m_commandsByName.end(),
                                           [&](const auto& entry) { return entry.second == byId; });
            if (!named) byId->Release();
        }
        byId = command;
    }
    m_commandsByName[std::u16string(command->m_strName.View())] = command;
    return TRUE;
}

void CMainFrame::InstallTemplateCommandHost()
{
    // A document type's own commands run as the main window's script
    // commands do: by the kind of their path.
    TemplateCommandHost host;
    host.runAsync = [](const CString& path, UINT id, const CString& text) {
        CXScriptPtr script(new CXScript);
        if (!script->Load(std::u16string(path.View()))) return false;
        Parameter parameter(text);
        CXScript::RunAsync(std::move(script), u"", static_cast<int>(id), &parameter.value);
        return true;
    };
    host.runDoCommand = [](const CString& path, UINT id, const CString& text) {
        Parameter parameter(text);
        return RunDoCommand(std::u16string(path.View()), static_cast<int>(id), &parameter.value, false, true);
    };
    host.openScriptDialog = [](const CString& path) { CWebEditFrameWnd::OpenScriptDialog(path); };
    host.openDocument = [this](const CString& path) { DocumentOperations().OpenDocumentFileEx(path, TRUE, TRUE, 0); };
    host.runDoUpdate = [](const CString& path, CCmdUI* state, CUserMultiDocTemplate* type, const CString& text) {
        Parameter parameter(text);
        CString set;
        if (type) type->GetDocString(set, CDocTemplate::filterExt);
        RunDoUpdate(std::u16string(path.View()), state, std::u16string(set.View()), &parameter.value);
        CXCmdUI::EndPass(state);
    };
    host.isScriptControlledId = [](UINT id) { return CXToolBar::IsScriptControlled(id); };
    SetTemplateCommandHost(std::move(host));
    // A DoUpdate handler gets a CmdUI object for the element it updates.
    ScriptCallHooks hooks = GetScriptCallHooks();
    hooks.newCmdUIObject = [](CCmdUI* cmdUI, const std::u16string& menu, const VARIANT* parameter) -> IDispatch* {
        return (new CXCmdUI(cmdUI, menu.c_str(), parameter))->GetIDispatch(FALSE);
    };
    SetScriptCallHooks(hooks);
    // A script's dynamic popup is filled by its script as it opens.
    s_prepareDynamicMenu = &CXDynamicMenu::PreparePopup;
}

void CMainFrame::SetScriptControlledState(UINT id) { CXToolBar::MarkScriptControlled(id); }

void CMainFrame::ReleaseCommands()
{
    // The state scripts set belonged to this table's ids.
    CXToolBar::ForgetScriptControlled();
    // The dynamic popups were this window's menus.
    if (auto* prepare = s_prepareDynamicMenu.target<int (*)(HMENU)>();
        prepare && *prepare == &CXDynamicMenu::PreparePopup)
        s_prepareDynamicMenu = nullptr;
    CXDynamicMenu::ReleaseAll();
    m_commandsByName.clear();
    for (auto& [id, command] : m_commandsById) command->Release();
    m_commandsById.clear();
}

CXCommand* CMainFrame::FindCommandById(UINT id) const
{
    const auto it = m_commandsById.find(id);
    return it == m_commandsById.end() ? nullptr : it->second;
}

CXCommand* CMainFrame::FindCommandByName(const CString& name) const
{
    const auto it = m_commandsByName.find(std::u16string(name.View()));
    return it == m_commandsByName.end() ? nullptr : it->second;
}

BOOL CMainFrame::ExecuteScriptCommand(UINT id, int code, CCmdUI* cmdUI)
{
    CXCommand* command = FindCommandById(id);
    if (!command || command->m_bBuiltIn) return FALSE;
    const CString& path = command->m_strPath;
    if (code == 0) {
        // The command may go while its script runs: hold it.
        command->AddRef();
        struct Hold {
            CXCommand* c;
            ~Hold() { c->Release(); }
        } hold{command};
        Parameter parameter(*command);
        if (command->m_bRunAsync) {
            if (::GetFileAttributes(path) == INVALID_FILE_ATTRIBUTES) return FALSE;
            CXScriptPtr script(new CXScript);
            if (!script->Load(std::u16string(path.View()))) return FALSE;
            CXScript::RunAsync(std::move(script), u"", static_cast<int>(id), &parameter.value);
            return TRUE;
        }
        const CString extension = ExtensionOf(path);
        if (extension.IsEmpty()) return FALSE;
        if (extension == u".script")
            return RunDoCommand(std::u16string(path.View()), static_cast<int>(id), &parameter.value, false, true)
                       ? TRUE
                       : FALSE;
        if (extension == u".dscript") {
            CWebEditFrameWnd::OpenScriptDialog(path);
            return TRUE;
        }
        DocumentOperations().OpenDocumentFileEx(path, TRUE, TRUE, 0);
        return TRUE;
    }
    if (code == -1) {
        if (!cmdUI) return TRUE;
        if (cmdUI->m_pMenu && command->m_bUpdate && ExtensionOf(path) == u".script") {
            Parameter parameter(*command);
            RunDoUpdate(std::u16string(path.View()), cmdUI, u".main", &parameter.value);
            CXCmdUI::EndPass(cmdUI);
        }
        if (!cmdUI->m_bEnableChanged) {
            if (CXToolBar::IsScriptControlled(id)) cmdUI->m_bEnableChanged = TRUE;
            else cmdUI->Enable(TRUE);
        }
        return TRUE;
    }
    return FALSE;
}

BOOL CMainFrame::GetCommandDescription(UINT id, CString& text) const
{
    const CXCommand* command = FindCommandById(id);
    if (!command) return FALSE;
    text = command->m_strDescription;
    return !text.IsEmpty();
}

BOOL CMainFrame::GetCommandToolTip(UINT id, CString& text) const
{
    const CXCommand* command = FindCommandById(id);
    if (!command) return FALSE;
    text = command->m_strToolTip;
    return !text.IsEmpty();
}

void CMainFrame::GetMessageString(UINT nID, CString& rMessage) const
{
    if (!m_hWnd) return;
    if (nID >= kFirstTypeCommandId && nID <= kLastTypeCommandId) {
        // A document type's command: its prompt is in the type of the
        // active source editor.
        CMDIChildWnd* child = MDIGetActive();
        if (child && child->m_hWnd) {
            auto* view = dynamic_cast<CSourceEdit*>(child->GetActiveView());
            CDocument* document = view ? view->GetDocument() : nullptr;
            if (auto* type = document ? dynamic_cast<CUserMultiDocTemplate*>(document->GetDocTemplate()) : nullptr) {
                rMessage.Empty();
                type->GetCommandText(nID, rMessage);
                return;
            }
        }
    } else if (nID >= kFirstScriptCommandId && nID <= kLastScriptCommandId) {
        rMessage.Empty();
        GetCommandDescription(nID, rMessage);
        return;
    }
    COXMDIFrameWndSizeDock::GetMessageString(nID, rMessage);
}

BOOL CMainFrame::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    UINT_PTR nID = pNMHDR->idFrom;
    if (info->uFlags & TTF_IDISHWND) nID = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(nID)));
    if (nID == 0) return FALSE;
    CString tip;
    if (nID >= kFirstScriptCommandId && nID <= kLastScriptCommandId) {
        GetCommandToolTip(static_cast<UINT>(nID), tip);
    } else {
        CString full;
        if (full.LoadString(static_cast<UINT>(nID))) {
            const int lineEnd = full.Find(u'\n');
            if (lineEnd >= 0) tip = full.Mid(lineEnd + 1).Left(255);
        }
    }
    const int n = std::min<int>(tip.GetLength(), static_cast<int>(std::size(info->szText)) - 1);
    std::copy_n(static_cast<LPCTSTR>(tip), n, info->szText);
    info->szText[n] = 0;
    info->lpszText = info->szText;
    if (pResult) *pResult = 0;
    // The tip shows over whatever the pointer is on.
    ::SetWindowPos(pNMHDR->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

LRESULT CMainFrame::OnCommandHelp(WPARAM wParam, LPARAM lParam)
{
    if (m_nIDTracking >= kFirstScriptCommandId && m_nIDTracking <= kLastTypeCommandId) {
        AfxMessageBox(u"Help is not yet implemented for script based commands", MB_OK);
        return TRUE;
    }
    return COXMDIFrameWndSizeDock::OnCommandHelp(wParam, lParam);
}

void CMainFrame::OnSysCommand(UINT nID, LPARAM lParam)
{
    // The script commands are not system commands: a request with one of
    // their ids does nothing.
    if (nID >= kFirstScriptCommandId && nID <= kLastScriptCommandId) return;
    COXMDIFrameWndSizeDock::OnSysCommand(nID, lParam);
}

// --- The command messages -------------------------------------------------------------

LRESULT CMainFrame::OnGetCommandKeyText(WPARAM wParam, LPARAM lParam)
{
    auto* name = reinterpret_cast<LPCTSTR>(wParam);
    auto* text = reinterpret_cast<CString*>(lParam);
    if (!name) return 0;
    const CXCommand* command = FindCommandByName(name);
    if (!command) return 0;
    if (text) *text = command->m_strKeyText;
    return command->m_strKeyText.IsEmpty() ? 0 : 1;
}

LRESULT CMainFrame::OnFindCommand(WPARAM wParam, LPARAM lParam)
{
    auto* set = reinterpret_cast<LPCTSTR>(wParam);
    auto* name = reinterpret_cast<LPCTSTR>(lParam);
    if (!name) return 0;
    if (IsMainSet(set)) return reinterpret_cast<LRESULT>(static_cast<CTemplateCommand*>(FindCommandByName(name)));
    CUserMultiDocTemplate* type = TypeForSet(set);
    return type ? Borrowed(type->FindCommandByName(name)) : 0;
}

LRESULT CMainFrame::OnGetCommandById(WPARAM wParam, LPARAM lParam)
{
    auto* set = reinterpret_cast<LPCTSTR>(wParam);
    const UINT id = static_cast<UINT>(lParam);
    if (IsMainSet(set)) return reinterpret_cast<LRESULT>(static_cast<CTemplateCommand*>(FindCommandById(id)));
    CUserMultiDocTemplate* type = TypeForSet(set);
    return type ? Borrowed(type->FindCommand(id)) : 0;
}

LRESULT CMainFrame::OnRegisterCommand(WPARAM wParam, LPARAM lParam)
{
    auto* set = reinterpret_cast<LPCTSTR>(wParam);
    auto* command = reinterpret_cast<CTemplateCommand*>(lParam);
    if (!command) return 0;
    if (IsMainSet(set)) {
        auto* scriptCommand = dynamic_cast<CXCommand*>(command);
        return scriptCommand && AssignCommandId(scriptCommand) ? 1 : 0;
    }
    CUserMultiDocTemplate* type = TypeForSet(set);
    if (!type || !type->RegisterCommand(command)) return 0;
    // The message hands the sender's reference over, as the main table
    // takes it; a type's table holds references of its own.
    command->Release();
    return 1;
}

LRESULT CMainFrame::OnRebuildAccelerators(WPARAM wParam, LPARAM)
{
    auto* set = reinterpret_cast<LPCTSTR>(wParam);
    if (IsMainSet(set)) {
        m_acceleratorsDirty = true;
        return 1;
    }
    if (CUserMultiDocTemplate* type = TypeForSet(set)) {
        type->SetAcceleratorsDirty(TRUE);
        return 1;
    }
    // No type uses the extension: every type builds its keys again.
    if (CWinApp* app = AfxGetApp(); app && app->m_pDocManager) {
        for (POSITION pos = app->m_pDocManager->GetFirstDocTemplatePosition(); pos;)
            if (auto* type = dynamic_cast<CUserMultiDocTemplate*>(app->m_pDocManager->GetNextDocTemplate(pos)))
                type->SetAcceleratorsDirty(TRUE);
    }
    return 1;
}
