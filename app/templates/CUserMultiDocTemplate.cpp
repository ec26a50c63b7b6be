/*
 * Holds what a file type gathers while the program runs: its menu, its script-defined commands
 * with their accelerators, and its tab views. RegisterCommand enters a command in two maps, by id
 * and by name, and marks the accelerators dirty; BuildAcceleratorTable turns the id map into a
 * table. ExecuteCommand finds a command by id and routes it, mostly by its path, to the functions
 * installed with SetTemplateCommandHost. m_lock guards the maps, and each map entry owns one
 * counted reference.
 */
#include "app/templates/CUserMultiDocTemplate.h"

#include "app/shared/AppServices.h"
#include "app/shared/EventScripts.h"
#include "app/documents/FileChecks.h"
#include "app/shared/PathRoutines.h"
#include "app/templates/CTemplateCommand.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/win/menus/menus.h"

#include <vector>

IMPLEMENT_DYNAMIC(CUserMultiDocTemplate, CMultiDocTemplate)

namespace {

// One host serves all templates. No lock guards it and ExecuteCommand works through a reference to
// it, so it must be installed before commands run and left alone while one is running.
TemplateCommandHost g_commandHost;

// Holds the lock for one scope.
class Locked {
public:
    explicit Locked(CRITICAL_SECTION& cs) : m_cs(cs) { ::EnterCriticalSection(&m_cs); }
    ~Locked() { ::LeaveCriticalSection(&m_cs); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    CRITICAL_SECTION& m_cs;
};

// A counted reference that lets go at the end of the scope.
class CommandRef {
public:
    // Takes over a reference the caller already holds, such as the one from FindCommand, and adds
    // none.
    explicit CommandRef(CTemplateCommand* command) : m_command(command) {}
    ~CommandRef()
    {
        if (m_command) m_command->Release();
    }
    CommandRef(const CommandRef&) = delete;
    CommandRef& operator=(const CommandRef&) = delete;
    CTemplateCommand* operator->() const { return m_command; }
    explicit operator bool() const { return m_command != nullptr; }

private:
    CTemplateCommand* m_command;
};

} // namespace

void SetTemplateCommandHost(TemplateCommandHost host) { g_commandHost = std::move(host); }

CUserMultiDocTemplate::CUserMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                             CRuntimeClass* pViewClass)
    : CMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
    ::InitializeCriticalSection(&m_lock);
}

HMENU CUserMultiDocTemplate::LoadTypeMenu()
{
    if (m_nIDResource == 0 || m_hMenuShared) return m_hMenuShared;
    m_hMenuShared = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nIDResource));
    // The handle is stored before the scripts run, so a script that leads back here gets the same
    // menu and starts no second round. A failed load leaves it null, and the next call tries
    // again.
    if (m_hMenuShared) RunMenuLoadScripts(m_hMenuShared, EventScript::LoadMenu);
    return m_hMenuShared;
}

void CUserMultiDocTemplate::RunMenuLoadScripts(HMENU menu, LPCTSTR scriptName)
{
    if (!menu) return;
    CString extension;
    GetDocString(extension, filterExt);
    const CString ownFolder = GetEventFolder();
    // The common script comes first, so the type's own one finds the menu as that left it. A type
    // without an event folder yields an empty string, which the loop skips.
    const CString scripts[] = {GetToolsFolder() + EventScript::FileFolder + scriptName,
                               ownFolder.IsEmpty() ? CString() : ownFolder + u"/" + scriptName};
    for (const CString& script : scripts) {
        if (script.IsEmpty() || !IsExistingFile(script)) continue;
        VARIANT menuObject;
        ::VariantInit(&menuObject);
        if (IDispatch* wrapped = WrapScriptMenu(menu, u"", extension)) {
            V_VT(&menuObject) = VT_DISPATCH;
            menuObject.pdispVal = wrapped; // the argument holds the one reference
        }
        RunNotifyScriptArg(script, &menuObject);
        ::VariantClear(&menuObject);
    }
}

CUserMultiDocTemplate::~CUserMultiDocTemplate()
{
    if (m_hAccelerators) ::DestroyAcceleratorTable(m_hAccelerators);
    // Has to precede the deletion of the critical section, which ReleaseCommands enters.
    ReleaseCommands();
    ::DeleteCriticalSection(&m_lock);
}

CDocument* CUserMultiDocTemplate::OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL /*bActivate*/,
                                                   int /*nViewState*/)
{
    return OpenDocumentFile(lpszPathName, bMakeVisible);
}

// --- Script-defined commands ----------------------------------------------------------

CTemplateCommand* CUserMultiDocTemplate::FindCommand(UINT id)
{
    Locked lock(m_lock);
    CTemplateCommand* command = nullptr;
    if (!m_commandsById.Lookup(id, command)) return nullptr;
    // Counted while the lock is held; otherwise another thread could drop the command and delete
    // it before the count went up.
    command->AddRef();
    return command;
}

CTemplateCommand* CUserMultiDocTemplate::FindCommandByName(LPCTSTR name)
{
    Locked lock(m_lock);
    void* found = nullptr;
    if (!name || !m_commandsByName.Lookup(name, found)) return nullptr;
    auto* command = static_cast<CTemplateCommand*>(found);
    command->AddRef();
    return command;
}

BOOL CUserMultiDocTemplate::RegisterCommand(CTemplateCommand* command)
{
    if (!command) return FALSE;
    UINT id = command->m_nID;
    if (id == 0) {
        {
            Locked lock(m_lock);
            id = m_nNextCommandId;
            // The counter stops at 29001, so 25000 to 29000 gives 4001 ids and later commands
            // without an id are refused. Releasing commands gives no ids back.
            if (id <= kLastCommandId) ++m_nNextCommandId;
        }
        if (id > kLastCommandId) {
            // The ids above collide with the program's other dynamic command
            // ranges: a command there would run somebody else's handler.
            AppServices::MessageBox(u"ERROR 104: Too many commands - please send \na bug report to Tarvex with this "
                                    u"error number",
                                    MB_OK);
            return FALSE;
        }
        command->m_nID = id;
    }
    Locked lock(m_lock);
    CTemplateCommand* previous = nullptr;
    // Added before the old entry's reference is released, so entering the same command again
    // cannot bring its count to zero in between.
    command->AddRef();
    if (m_commandsById.Lookup(id, previous)) previous->Release();
    m_commandsById.SetAt(id, command);
    void* previousByName = nullptr;
    command->AddRef();
    // The maps are replaced independently. If command 25003 takes the name of 25001, the name
    // leads to 25003 while 25001 still runs by its id, kept by the id map's reference.
    if (m_commandsByName.Lookup(command->m_strName, previousByName))
        static_cast<CTemplateCommand*>(previousByName)->Release();
    m_commandsByName.SetAt(command->m_strName, command);
    m_bAcceleratorsDirty = TRUE;
    return TRUE;
}

BOOL CUserMultiDocTemplate::GetCommandText(UINT id, CString& out)
{
    Locked lock(m_lock);
    CTemplateCommand* command = nullptr;
    if (m_commandsById.Lookup(id, command)) out = command->m_strDescription;
    return !out.IsEmpty();
}

void CUserMultiDocTemplate::BuildAcceleratorTable()
{
    std::vector<ACCEL> entries;
    {
        Locked lock(m_lock);
        for (POSITION pos = m_commandsById.GetStartPosition(); pos;) {
            UINT id = 0;
            CTemplateCommand* command = nullptr;
            m_commandsById.GetNextAssoc(pos, id, command);
            if (command->m_strKeyText.IsEmpty()) continue;
            ACCEL entry{};
            entry.fVirt = FVIRTKEY | FNOINVERT;
            // The modifiers are a bit set: 6 (2 + 4) gives FCONTROL and FSHIFT.
            if (command->m_nModifiers & 1) entry.fVirt |= FALT;
            if (command->m_nModifiers & 2) entry.fVirt |= FCONTROL;
            if (command->m_nModifiers & 4) entry.fVirt |= FSHIFT;
            entry.key = static_cast<WORD>(command->m_nVirtualKey);
            entry.cmd = static_cast<WORD>(id);
            entries.push_back(entry);
        }
    }
    // A handle taken earlier from GetAccelerators is dead after this. Without entries the new
    // handle is null.
    if (m_hAccelerators) ::DestroyAcceleratorTable(m_hAccelerators);
    m_hAccelerators =
        entries.empty() ? nullptr : ::CreateAcceleratorTable(entries.data(), static_cast<int>(entries.size()));
    m_bAcceleratorsDirty = FALSE;
}

BOOL CUserMultiDocTemplate::ExecuteCommand(UINT nID, int nCode, void* pExtra, void* /*pHandlerInfo*/)
{
    // The command keeps a reference of its own while it runs: a script may
    // register or drop commands meanwhile, from this thread or a worker.
    const CommandRef command(FindCommand(nID));
    if (!command || command->m_bBuiltIn) return FALSE;
    const TemplateCommandHost& host = g_commandHost;

    if (nCode == 0) {
        const CString& path = command->m_strPath;
        // Tested before the asynchronous flag, so an address goes to the information view even
        // when that flag is set. For a path ending in page#top the target ends in page; without
        // '#' both arguments are equal.
        if (path.GetLength() >= 7 && ::lstrcmpi(path.Left(7), u"http://") == 0) {
            const int hash = path.Find(u'#');
            if (host.showInInfoView) host.showInInfoView(path, hash >= 0 ? path.Left(hash) : path);
            return FALSE;
        }
        if (command->m_bRunAsync) {
            if (!IsExistingFile(path) || !host.runAsync) return FALSE;
            return host.runAsync(path, nID, command->m_strParameter) ? TRUE : FALSE;
        }
        // A path without an extension counts as an empty one and is opened as a document.
        LPCTSTR extension = FindFileExtension(path);
        const CString ext = extension ? extension : u"";
        if (ext.CompareNoCase(u".script") == 0)
            return host.runDoCommand && host.runDoCommand(path, nID, command->m_strParameter) ? TRUE : FALSE;
        if (ext.CompareNoCase(u".dscript") == 0) {
            if (host.openScriptDialog) host.openScriptDialog(path);
            return TRUE;
        }
        if (host.openDocument) host.openDocument(path);
        return FALSE;
    }
    if (nCode == -1 && pExtra) {
        auto* state = static_cast<CCmdUI*>(pExtra);
        // m_pMenu is set while a menu item is being updated, so the script is not run for toolbar
        // buttons.
        if (state->m_pMenu && command->m_bUpdate && host.runDoUpdate)
            host.runDoUpdate(command->m_strPath, state, this, command->m_strParameter);
        // Skipped when the script has already called Enable. For an id under script control just
        // the flag is set, which keeps the item's present state but marks it as decided.
        if (!state->m_bEnableChanged) {
            if (host.isScriptControlledId && host.isScriptControlledId(nID)) state->m_bEnableChanged = TRUE;
            else state->Enable(TRUE);
        }
        return TRUE;
    }
    return FALSE;
}

void CUserMultiDocTemplate::SaveTypeSettings() { ReleaseCommands(); }

BOOL CUserMultiDocTemplate::AddTabView(LPCTSTR title, LPCTSTR kind, LPCTSTR script, LPCTSTR documentFile,
                                       LPCTSTR extra)
{
    auto text = [](LPCTSTR s) { return CString(s ? s : u""); };
    // The braces fill TabViewDefinition by position, so this order must follow its fields. Adding
    // an entry may move the others in memory, so pointers to elements from GetTabViews do not
    // last.
    m_tabViews.push_back({text(title), text(kind), text(script), text(documentFile), text(extra)});
    return TRUE;
}

// Gives back one reference per map entry, matching the two AddRef calls in RegisterCommand. Both
// maps must be walked, since a replacement can leave a command in just one. A command that a
// running ExecuteCommand still holds outlives this.
void CUserMultiDocTemplate::ReleaseCommands()
{
    Locked lock(m_lock);
    for (POSITION pos = m_commandsById.GetStartPosition(); pos;) {
        UINT id = 0;
        CTemplateCommand* command = nullptr;
        m_commandsById.GetNextAssoc(pos, id, command);
        command->Release();
    }
    for (POSITION pos = m_commandsByName.GetStartPosition(); pos;) {
        CString name;
        void* command = nullptr;
        m_commandsByName.GetNextAssoc(pos, name, command);
        static_cast<CTemplateCommand*>(command)->Release();
    }
    m_commandsById.RemoveAll();
    m_commandsByName.RemoveAll();
}
