// The base of the program's document templates. Besides the framework's
// template, each answers what kind of documents it makes (text, image,
// project), whether its type is offered to the user, and opens a file with
// the three flags of the document manager's open road.
//
// This is the part the document manager and the project template rely on;
// the file types' own templates build on it.
#pragma once

#include "platform/base/collections.h"
#include "platform/base/synch.h"
#include "platform/mfc/CMultiDocTemplate.h"

#include <vector>

class CTemplateCommand;

class CUserMultiDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CUserMultiDocTemplate)
public:
    CUserMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                          CRuntimeClass* pViewClass);

    // Whether the type is listed for the user (and so enabled by default).
    virtual BOOL IsPublic() const { return TRUE; }
    virtual BOOL IsTextType() const { return FALSE; }
    virtual BOOL IsImageType() const { return FALSE; }
    BOOL IsTextOrImageType() const { return IsTextType() || IsImageType(); }
    virtual BOOL IsProjectTemplate() const { return FALSE; }
    // Defined while the program runs (scripts, shell types) rather than built in.
    virtual BOOL IsUserDefinedType() const { return FALSE; }
    // Defined by a script as a custom type.
    virtual BOOL IsCustomType() const { return FALSE; }
    // A Dash template type.
    virtual BOOL IsDashType() const { return FALSE; }
    // The type's small icon, or null.
    virtual HICON GetTypeIcon() { return nullptr; }
    // A smart-key script of the type changed on disk: reload it at its next run.
    virtual void MarkSmartKeyScriptChanged(LPCTSTR /*scriptPath*/) {}
    // The web-browser and web-edit templates: they open pages, not files
    // of their own extension, and the open road asks them last.
    virtual BOOL IsWebTemplate() const { return FALSE; }
    // The type's context menu (the popup its views show), or null.
    virtual HMENU LoadTypeContextMenu() { return nullptr; }
    // The type's document menu, the main window's bar while one of its
    // documents is active: the menu resource of the type's id, loaded on
    // first use, when the menu-loading scripts may change it. Null when the
    // id has no menu.
    virtual HMENU LoadTypeMenu();
    // The folder of the type's own event scripts; empty for none.
    virtual CString GetEventFolder() const { return CString(); }
    // Offered by File/New (and answers a file-new name).
    virtual BOOL ShowsInFileNew() const { return m_bShowInFileNew; }

    // The type's creation script (File/New runs it), and whether File/New offers the type.
    CString m_strCreateScript;
    BOOL m_bShowInFileNew = TRUE;

    // makeVisible marks a request of the user (prompts may be shown);
    // activate brings the document's frame to the front; viewState is the
    // state the new view starts from (0: none).
    virtual CDocument* OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState);
    // The same for a document labelled `name` that may have no file behind it.
    virtual CDocument* OpenFileDocumentEx(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState,
                                          LPCTSTR /*name*/, BOOL /*noFile*/)
    {
        return OpenFileDocument(lpszPathName, bMakeVisible, bActivate, nViewState);
    }
    // Runs before the program closes; false keeps it open.
    virtual BOOL RunCloseScripts() { return TRUE; }

    ~CUserMultiDocTemplate() override;

protected:
    // Runs the common menu script of the name under the tools folder's file
    // handlers, then the type's own, each given the menu as a script menu
    // of the type's extension; a missing script is skipped.
    void RunMenuLoadScripts(HMENU menu, LPCTSTR scriptName);

public:

    // --- Script-defined commands (ids from 25000) ----------------------------------
    // The first id handed out and the last one that may be: the ids above
    // belong to other dynamic ranges of the program.
    static constexpr UINT kFirstCommandId = 25000;
    static constexpr UINT kLastCommandId = 29000;
    // The lookups and the registration may run on a script's worker thread;
    // all of them, the execution and the accelerator build take the lock.
    // A found command comes with a reference of its own for the caller.
    CTemplateCommand* FindCommand(UINT id);
    CTemplateCommand* FindCommandByName(LPCTSTR name);
    // Gives a command without an id the next one and enters it (a later
    // command of the same id or name replaces the earlier entry). Past the
    // last id: the "ERROR 104" message, and the command is refused.
    virtual BOOL RegisterCommand(CTemplateCommand* command);
    BOOL GetCommandText(UINT id, CString& out);
    // The type's accelerators from the commands' keys; none without keys.
    void BuildAcceleratorTable();
    void SetAcceleratorsDirty(BOOL dirty) { m_bAcceleratorsDirty = dirty; }
    BOOL AreAcceleratorsDirty() const { return m_bAcceleratorsDirty; }
    HACCEL GetAccelerators() const { return m_hAccelerators; }
    // A command (nCode 0) or the update of its state (nCode -1 with a
    // CCmdUI); false for ids that are not the type's script commands.
    BOOL ExecuteCommand(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
    // Empties the command table (at exit).
    virtual void SaveTypeSettings();

    // --- Tab views of the type's child frame ---------------------------------------
    // One page of the frame: its tab's title, the kind of view ("source",
    // "htmleditor", "iebrowser", "mozillabrowser"; any case) and three strings
    // the frame hands to a view of that kind (a script, a document file and
    // an extra text).
    struct TabViewDefinition {
        CString title, kind, script, documentFile, extra;
    };
    // Appends a definition; always true.
    BOOL AddTabView(LPCTSTR title, LPCTSTR kind, LPCTSTR script, LPCTSTR documentFile, LPCTSTR extra);
    // Whether the type's frames show tab views: some are defined, the type is
    // no dash type and they are enabled.
    BOOL HasTabViews() const { return !IsDashType() && m_bTabViewsEnabled && !m_tabViews.empty(); }
    const std::vector<TabViewDefinition>& GetTabViews() const { return m_tabViews; }
    BOOL m_bTabViewsEnabled = TRUE;

private:
    void ReleaseCommands();

    CRITICAL_SECTION m_lock;
    CMap<UINT, UINT, CTemplateCommand*, CTemplateCommand*> m_commandsById;
    CMapStringToPtr m_commandsByName;
    UINT m_nNextCommandId = kFirstCommandId;
    HACCEL m_hAccelerators = nullptr;
    BOOL m_bAcceleratorsDirty = FALSE;
    std::vector<TabViewDefinition> m_tabViews;
};
