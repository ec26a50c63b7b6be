// The application's document manager: the templates of every file type,
// the extension tables, the extensions the user bound to a type, which
// types are enabled, and the road every open request takes (OpenFile):
// the name is cleaned, an already open file is found by its identity, the
// template is chosen by extension and then by the templates' own judgement,
// a disabled or foreign type may ask the user, the onPreOpenFile script may
// take the request over, and the chosen template opens the file.
//
// User-interface thread only.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/mfc/CDocManager.h"

#include <functional>
#include <vector>

class CDocTemplate;
class CDocument;
class CUserMultiDocTemplate;

// File extension with its dot (as the template's filterExt spells it; lookups
// lower-case the query) -> the template of that type.
extern CMapStringToPtr g_templateByExtension;
// File extension -> the type's name (its fileNewName), which keys the
// enabled-types map; the first template to claim an extension names it.
extern CMapStringToString g_typeNameByExtension;
// The extensions the user bound to a type: "[.ext;.filterExt]" entries.
extern CString g_mappedTemplates;

class CExpressDocManager : public CDocManager {
    DECLARE_DYNAMIC(CExpressDocManager)
public:
    // What the open road asks of the program around it; each member, when
    // set, answers instead of the program's own part. Left empty: the
    // program's onPreOpenFile and default-directory scripts run and the
    // current user folder is the setting; foreign files are not asked about
    // and an open document is not brought to the front.
    struct Host {
        // "\EventHandlers\File\onPreOpenFile.script" with the name as
        // received; true when it took the request over.
        std::function<bool(const CString& name)> runPreOpenScript;
        // The preference "Ask before opening foreign file types".
        std::function<bool()> askBeforeForeignTypes;
        // The Open File As dialog for a file name: false when cancelled;
        // otherwise the chosen template and whether to remember the choice.
        std::function<bool(const CString& fileName, CDocTemplate*& chosen, bool& remember)> chooseTemplate;
        // The folder of a file the user opened (not for projects).
        std::function<void(const CString& folder)> setCurrentUserFolder;
        std::function<void(const CString& path)> runDefaultDirectoryScript;
        // Brings an open document's frame up (activate: to the front).
        std::function<void(CDocument& document, bool activate)> showDocument;
        // An open request's caret: row and column (below 0: 0) in the
        // document's first view when it is a source editor. Left empty:
        // the caret stays where the document put it.
        std::function<void(CDocument& document, int row, int column)> placeCaret;
        // An exec request: `function` of the script file with the parameter
        // as its one string argument. Left empty: the program's script call.
        std::function<void(const CString& script, const CString& function, const CString& parameter)>
            callScriptFunction;
        // The New dialog over the creatable types: false when cancelled;
        // otherwise the chosen template, the chosen item's text and its
        // template file (empty for a bare type). Left empty: the New dialog.
        std::function<bool(const std::vector<CDocTemplate*>& types, CDocTemplate*& chosen, CString& text,
                           CString& templateFile)>
            chooseNewType;
        // File/New Project.
        std::function<void()> newProject;
        // A ".dscript" in a script dialog window.
        std::function<void(const CString& path)> openScriptDialog;
        // A creation or template script's OnEvent(extension, template name):
        // whether it ran and did not answer false. Left empty: the program's
        // event-script runner.
        std::function<bool(const CString& script, const CString& extension, const CString& templateName)>
            runNewDocumentScript;
        // A file chosen with "Open Read Only": the main window's new-document
        // request with the read-only flag (path, extension with its dot).
        std::function<void(const CString& path, const CString& extension)> openReadOnly;
    };
    static void SetHost(Host host);
    static const Host& GetHost();

    CExpressDocManager();
    ~CExpressDocManager() override;

    // --- Templates and extensions -------------------------------------------------------
    void AddDocTemplate(CDocTemplate* pTemplate) override;
    CDocTemplate* FindTemplateForExtension(LPCTSTR extension) const;
    // Binds an extension to a template, also for later runs (SaveTemplateChoices).
    void MapExtensionToTemplate(CDocTemplate* pTemplate, LPCTSTR extension);
    void LoadTemplateChoices();
    void SaveTemplateChoices();
    // At the program's end: every editor type writes its settings, and the
    // extension tables are emptied, so no lookup finds a type afterwards.
    void SaveTemplateSettings();
    // Applies g_mappedTemplates once every template is registered; entries
    // whose type no longer exists are kept.
    void ApplyMappedTemplates();
    // The creatable types sorted by filter name (built once), and the n-th.
    void BuildSortedTemplateList();
    CDocTemplate* GetNewFileTemplate(int index);
    int GetNewFileTemplateCount();
    const CString& GetDefaultTemplate() const { return m_strDefaultTemplate; }
    // Application.defaultFileType
    void SetDefaultTemplate(const CString& type) { m_strDefaultTemplate = type; }
    // A custom type a script added (UM_ADD_CUSTOM_FILE_TYPE): an editor
    // template of the name whose creation script is the second text, offered
    // by File/New but not registered and not bound to any extension. The
    // manager owns it.
    CDocTemplate* AddEditorTemplate(LPCTSTR typeName, LPCTSTR createScript);
    const std::vector<CDocTemplate*>& CustomTemplates() const { return m_customTemplates; }

    // --- Enabled types ("ActiveFileTypes.map": type name -> VT_BOOL) -----------
    static bool IsFileTypeEnabled(LPCTSTR typeName);
    static void SetFileTypeEnabled(LPCTSTR typeName, bool enabled);
    // A type not yet in the map is entered as enabled (an empty name is not
    // entered); answers false only for a type stored as disabled.
    static bool EnterFileType(LPCTSTR typeName);

    // --- Opening ---------------------------------------------------------------------------
    CDocument* OpenFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE, BOOL bActivate = TRUE, int nViewState = 0);
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName) override { return OpenFile(lpszFileName, TRUE, TRUE, 0); }
    // The same road through the text templates only (web ones included)...
    CDocument* OpenFileInEditor(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE, BOOL bActivate = TRUE,
                                int nViewState = 0);
    // ... and through the web templates only, without the identity table.
    CDocument* OpenFileInWebView(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE, BOOL bActivate = TRUE,
                                 int nViewState = 0);
    // No cleaning and no prompts; a name beginning with '.' makes a new
    // untitled document of that extension's type.
    CDocument* OpenFileByType(LPCTSTR name, BOOL bMakeVisible = TRUE, BOOL bActivate = TRUE, int nViewState = 0);
    CDocument* OpenFileInEditorByType(LPCTSTR name, BOOL bMakeVisible = TRUE, BOOL bActivate = TRUE,
                                      int nViewState = 0)
    {
        return OpenFileByType(name, bMakeVisible, bActivate, nViewState);
    }
    // The name unchanged, through the web templates.
    CDocument* OpenFileInWebViewByType(LPCTSTR name, BOOL bMakeVisible = TRUE, BOOL bActivate = TRUE,
                                       int nViewState = 0);
    // The confidence (0: no match) of the identity, then the extension.
    int MatchFileToTemplate(LPCTSTR path, CDocTemplate*& pTemplate, CDocument*& pDocument);
    CDocument* FindOpenDocument(LPCTSTR path);
    CDocument* FindOpenDocumentForPath(LPCTSTR path);
    // The full, on-disk form of a name as the open road takes it; false for
    // a name too long to keep whole.
    static bool CleanFileName(LPCTSTR name, CString& cleaned);

    // --- Open and save prompts ---------------------------------------------------------------
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate) override;
    // The open or save prompt with the type filter and the encoding panel.
    // An open prompt that allows several files opens them itself.
    virtual BOOL PromptFileNameEx(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                  CDocTemplate* pTemplate, LPCTSTR startFolder, LPCTSTR filterExt);
    void OnFileOpen() override;
    // The types a prompt lists, sorted by filter name.
    std::vector<CDocTemplate*> BuildFileTypeList(CDocTemplate* pTemplate, bool open) const;

    // --- File/New ----------------------------------------------------------------------------
    // The enabled types File/New offers (registered ones with a file-new name).
    std::vector<CDocTemplate*> EnabledNewTypes() const;
    void OnFileNew() override;
    // The template name of a New dialog item: the text after " - ", preceded
    // by the text between the first '/' and " - " and a '/' when it has one.
    static CString NewItemTemplateName(const CString& itemText);

    // --- Requests of the shell and of other instances ----------------------------------------
    // An open or exec request in any letter case goes to ProcessDDECommand;
    // other requests are the framework's (its print requests).
    BOOL OnDDECommand(LPTSTR lpszCommand) override;
    // 1 when the request was an open or exec request in its exact form and
    // was carried out (whatever its outcome); else it is logged, result 0.
    int ProcessDDECommand(LPCTSTR request);

    // --- All documents ---------------------------------------------------------------------
    // Asks each open document with a path to save its changes; false at the
    // first refusal (and when called again from inside).
    bool SaveModifiedDocuments();
    bool CanCloseProjects();
    // Saves and closes the open project or solution: at the session's end,
    // while the build types its builds point at are still there.
    void CloseWorkspace();
    void CloseEditorDocuments(bool all);
    bool AreEditorDocumentsSaved();

    // --- Saving all and shadow copies ------------------------------------------------------
    // Saves the open documents of the text types through their own save
    // (an automatic save never prompts and writes only files that exist);
    // without `all`, untitled documents are left alone. Does nothing when
    // called from inside itself, while more than one handler script runs,
    // or, for an automatic save, while the program closes.
    void SaveAllDocuments(bool automatic, bool all);
    // Writes into `folder` the shadow copy of every open source document
    // changed since its last one (untitled ones under "Unsaved Files"), under
    // the same conditions.
    void ShadowCopyDocuments(LPCTSTR folder);
    // The template of the output panels' documents, which the sweeps over
    // the user's documents leave out.
    static bool IsOutputTemplate(const CDocTemplate* pTemplate);

private:
    std::vector<CDocTemplate*> m_customTemplates;
    bool m_bSavingAll = false;
    bool m_bShadowCopying = false;

private:
    // The registered templates of the program, in registration order.
    std::vector<CUserMultiDocTemplate*> UserTemplates() const;
    enum class Road { any, editor, web };
    CDocument* OpenOnRoad(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState, Road road);
    // The registered templates that `asked` accepts (all when empty) are
    // asked in order; a strictly higher answer wins, yesAlreadyOpen ends the walk.
    int AskTemplates(LPCTSTR path, CDocTemplate*& chosen, CDocument*& document,
                     const std::function<bool(CDocTemplate*)>& asked);
    // The disabled-type question, else the Open File As dialog (false when
    // cancelled). With knownTypesOnlyAsk a type the tables know is never
    // given the dialog.
    bool AskForDisabledOrForeignType(const CString& path, const CString& extension, CDocTemplate*& chosen,
                                     bool knownTypesOnlyAsk);

    CString m_strDefaultTemplate = u"*.*";
    bool m_bSavingModified = false;
    std::vector<CDocTemplate*> m_newFileTemplates;
    bool m_newFileTemplatesBuilt = false;
};
