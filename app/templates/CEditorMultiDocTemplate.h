// The template of every file type that opens in an editor window: the
// built-in text, Java, HTML, JavaScript, VBScript, output, script and no-type
// files, the types scripts and content templates define while the program
// runs, and (through its subclasses) the browser, web-edit and shell types.
//
// Beyond the user template it keeps the type's document strings in its own
// fields when no string resource defines them, the language settings the
// editor and the language support read, the ten tab and indent settings
// (saved per type under the type's name), the type's smart keys and
// syntax-colour expressions, and the opening of a file of the type.
//
// The template lives in the application shell, below the editor: it names
// its document, frame and view classes by run-time class only (see
// EditorTemplateClass).
#pragma once

#include "app/templates/CColorExpressionList.h"
#include "app/templates/SmartKeys.h"
#include "app/templates/CUserMultiDocTemplate.h"

#include <functional>

class CFrameWnd;
class CSyntaxColorItem;

// The ten tab and indent settings of a type, in the order of its "TabInfo" entry.
struct EditorTabSettings {
    enum Index {
        tabWidth,
        indentWidth,
        useSpacesForTab,
        useSpacesForIndent,
        autoIndentOption,
        indentOpenBrace,
        indentCloseBrace,
        indentComment,
        indentCaseLabels,
        indentStyle,
        count
    };
    int values[count] = {4, 4, 0, 0, 2, 0, 0, 1, 0, 1};

    int& operator[](int i) { return values[i]; }
    int operator[](int i) const { return values[i]; }
    bool operator==(const EditorTabSettings&) const = default;
};

// The editor's shared tab settings (profile section "TabInfo"), which every
// new template starts from.
EditorTabSettings ReadDefaultTabSettings();

// A class of the editor (documents, views, the editor's child frame) by its
// run-time class name ("CSourceDoc", "CPadFrame", ...), or null while the
// editor has not registered it: the shell cannot name the editor's classes
// directly, as the editor is built on the shell.
CRuntimeClass* EditorTemplateClass(const char* className);

// Enters an editor class for EditorTemplateClass (the editor and the main
// window register theirs at start-up); a later class of the same name replaces it.
void RegisterEditorTemplateClass(CRuntimeClass* pClass);

class CArchive;
class CView;
struct IDispatch;
struct VARIANT;

// The request a type's "onOpenFile.script" gets, posted to the main window
// with UM_RUN_SCRIPT_EVENT (lParam); the main window runs it and frees it.
struct PostedScriptEvent {
    CString scriptPath;
    CString text;
    CString secondText;
    int flag = 0;
    int secondFlag = 0;
};
// Runs the script's OnEvent(text, flag, second text, second flag) and frees
// the record; false when the script is missing or the call failed.
bool RunPostedScriptEvent(PostedScriptEvent* event);

// Makes the script object of a template that the Dash scripts receive (one
// reference for the caller); null while the script objects are not built.
class CEditorMultiDocTemplate;
extern std::function<IDispatch*(CEditorMultiDocTemplate*)> g_makeDocumentTemplateObject;

// What opening a document of an editor type asks of the editor, which
// installs these at start-up. An empty function: the service is absent
// (no document is an editor document, nothing is read).
struct EditorDocumentServices {
    // The document is an editor document (it reads and shows text).
    std::function<bool(CDocument* doc)> isEditorDocument;
    // Reads the file into the document; false after the document reported the failure.
    std::function<bool(CDocument* doc, LPCTSTR path, BOOL makeVisible, BOOL activate, int viewState)> openFile;
    // Resets the document as a new one with one empty line.
    std::function<bool(CDocument* doc)> newEmptyDocument;
    // Gives a document that stands for something else its label and has-file mark.
    std::function<void(CDocument* doc, const CString& label, BOOL hasFile)> setLabel;
    // The document's close handling at exit; false keeps the program open.
    std::function<bool(CDocument* doc)> runCloseHandling;
    // The document's first view when it is an editor view, else null.
    std::function<CView*(CDocument* doc)> firstEditorView;
    // Sets the view up for the document's type, then its initial update.
    std::function<void(CView* view)> setUpView;
    // The view takes the ten tab settings and repaints.
    std::function<void(CView* view, const EditorTabSettings& settings)> applyTabSettings;
    // The document of the editor a script object stands for, or null.
    std::function<CDocument*(const VARIANT& object)> documentOfEditorObject;
    // A source editor view reads its saved 64-byte state from the archive
    // and applies it; false (nothing read) for other views.
    std::function<bool(CView* view, CArchive& ar)> loadViewState;
    // Path and 64-byte state of every visible source editor view whose
    // document has a path, oldest view first.
    std::function<void(CArchive& ar)> writeOpenEditorWindows;
    // Reads the keyword files of a keyword set (a folder of the keyword
    // lists) into a type's keyword map. Left empty: the type has no keywords.
    std::function<void(CMapStringToPtr& keywords, LPCTSTR keywordSet)> loadKeywordSet;
    // Forgets a keyword map that goes (a type's, at its end).
    std::function<void(CMapStringToPtr& keywords)> releaseKeywords;
};
EditorDocumentServices& GetEditorDocumentServices();
void SetEditorDocumentServices(EditorDocumentServices services);

// The handler folder of a type: the application folder +
// "/Tools/EventHandlers/" + name.
CString TypeHandlerFolder(LPCTSTR name);

// The user's handler folder of a type: the data folder + "/FileHandlers/" +
// what follows the "EventHandlers" component in the type's handler folder.
CString UserCallbackFolder(const CString& handlerFolder);

// The built-in document strings of resources 275-284 and 311, entered once.
void RegisterEditorDocStrings();

class CEditorMultiDocTemplate : public CUserMultiDocTemplate {
    DECLARE_DYNAMIC(CEditorMultiDocTemplate)
public:
    // A custom type a script defined: resource 280, CSourceDoc in a
    // CPadFrame with a CGenericEdit; own document strings with only the
    // type's name; shown in File/New; no default document.
    CEditorMultiDocTemplate(LPCTSTR typeName, LPCTSTR createScript);
    // A built-in type: document strings from the resource of the id, the
    // editor's child frame.
    CEditorMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pViewClass,
                            LPCTSTR createScript);
    // A type a script or a content template defines, with its own strings;
    // an empty docName becomes the framework's "Untitled". The handler folder is named by
    // folderName, or by fileNewName when that is empty.
    CEditorMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                            CRuntimeClass* pViewClass, LPCTSTR docName, LPCTSTR fileNewName, LPCTSTR filterName,
                            LPCTSTR filterExt, BOOL showInFileNew, LPCTSTR folderName);
    // The base of the browser variants: empty own strings, no folders.
    CEditorMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                            CRuntimeClass* pViewClass, BOOL showInFileNew);
    ~CEditorMultiDocTemplate() override;

    // --- Overrides ---------------------------------------------------------------
    // With own strings: docName, fileNewName (only while shown in File/New),
    // filterName and filterExt; other indexes leave rString as it was.
    // True when rString is then non-empty.
    BOOL GetDocString(CString& rString, enum DocStringIndex index) const override;
    // The type's "onOpenFile.script" takes the request over when it exists.
    CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
    // A document of the type is in the open-document registry while it lives.
    void AddDocument(CDocument* pDoc) override;
    void RemoveDocument(CDocument* pDoc) override;
    // An open document of the path first (never for a bare extension), then
    // the extensions: the type's own is native, and a path without one is
    // native only for a type without one.
    Confidence MatchDocType(LPCTSTR lpszPathName, CDocument*& rpDocMatch) override;
    BOOL IsPublic() const override { return m_nIDResource != kDashResource; }
    BOOL IsUserDefinedType() const override { return m_bCustomType; }
    BOOL IsCustomType() const override { return m_bCustomType; }
    BOOL IsTextType() const override { return TRUE; }
    BOOL IsDashType() const override { return m_bDashType; }
    // The popup of the menu resource m_nContextMenuResource, loaded once.
    HMENU LoadTypeContextMenu() override;
    CString GetEventFolder() const override { return m_strHandlerFolder; }
    // Null path, "" or ".ext": a new document of the type.
    CDocument* OpenFileDocument(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState) override;
    // For documents that stand for something other than a file: the label
    // "[name]" (name from its second character on) and no file behind it
    // when noFile is set. Asks no script and records no macro line.
    CDocument* OpenFileDocumentEx(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState,
                                  LPCTSTR name, BOOL noFile) override;
    // The shell's registration of the type's extension: the "DefaultIcon"
    // of its class, in small size; loaded once.
    HICON GetTypeIcon() override;
    void MarkSmartKeyScriptChanged(LPCTSTR scriptPath) override;
    // Each open document's close handling; the first refusal ends the walk.
    BOOL RunCloseScripts() override;
    // Writes "TabInfo" when a script changed the tab settings, then empties
    // the command table.
    void SaveTypeSettings() override;

    // --- Own operations ----------------------------------------------------------
    virtual CEditorMultiDocTemplate* CloneType();
    // "&File" with "E&xit", "&Edit" with "&Copy" and "&Paste", as the shared menu.
    virtual void BuildDefaultMenu();
    virtual void CopySettingsTo(CEditorMultiDocTemplate* target);
    virtual CDocument* OnInitDashDocument(LPCTSTR text, BOOL bMakeVisible, BOOL bActivate, int nViewState);
    virtual CDocument* OnCreateDashTemplate(LPCTSTR text, BOOL bMakeVisible, BOOL bActivate, int nViewState);
    // A frame of the template's frame class for the document: an overlapped
    // window titled from the document when visible, a disabled one otherwise.
    // Shows a new frame (or, hidden, updates it without drawing the MDI client).
    virtual void InitialUpdateFrameEx(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible, BOOL bActivate,
                                      int nViewState);
    virtual CFrameWnd* CreateFrameForDocument(CDocument* pDoc, CFrameWnd* pOther, LPCTSTR lpszPathName,
                                              BOOL bMakeVisible, BOOL bActivate, int nViewState);
    // Every editor view of the type's documents takes the ten tab settings again.
    virtual void ApplyIndentSettings();
    virtual CSyntaxColorItem* AddSyntaxColorExpression(LPCTSTR name, LPCTSTR expression, int kind, COLORREF color,
                                                       LPCTSTR secondName, COLORREF secondColor);
    virtual void AddSmartKey(LPCTSTR key, LPCTSTR scriptPath, LPCTSTR extra, bool active, int delayMs);
    virtual BOOL HasSmartKey(LPCTSTR key) const;
    virtual BOOL RunSmartKey(TCHAR character, int caretLine, int caretChar, LPCTSTR key, const CString& lineText,
                             IDispatch* editor, bool noDelay);
    virtual BOOL RunSmartKeyNow(TCHAR character, LPCTSTR key, const CString& lineText, IDispatch* editor);
    // filterExt is ".java" exactly.
    virtual BOOL IsJavaType() const;
    virtual BOOL IsKeyword(LPCTSTR word) const;

    // Reads the type's "TabInfo" entry: nine numbers keep indentStyle, ten
    // set all, any other count changes nothing.
    void LoadTypeSettings();
    // The section of the type's settings: its fileNewName as GetDocString answers it.
    CString GetSettingsSection() const;

    const CColorExpressionList& GetColorExpressions() const { return m_colorExpressions; }
    CColorExpressionList& GetColorExpressions() { return m_colorExpressions; }
    // The user's handler folder of the type (UserCallbackFolder of its own).
    CString GetUserCallbackFolder() const;
    CSmartKeyTable& GetSmartKeys() { return m_smartKeys; }

    // The resource id of the Dash types, which are not offered to the user.
    static constexpr UINT kDashResource = 317;
    // The resource of custom types.
    static constexpr UINT kCustomResource = 280;

    // --- Data -----------------------------------------------------------------------
    // The user template's per-type fields the editor types use.
    CString m_strHandlerFolder;
    BOOL m_bCustomType = FALSE;
    BOOL m_bNoDefaultDocument = FALSE;
    BOOL m_bOwnDocStrings = FALSE;

    BOOL m_bMultilineCommentOption = FALSE;
    CString m_strDocName;
    CString m_strFileNewName;
    CString m_strFilterName;
    CString m_strFilterExt;
    CString m_strLineComment{u"//"};
    CString m_strBlockCommentStart{u"/*"};
    CString m_strBlockCommentEnd{u"*/"};
    CString m_strStartDelimiters{u"{"};
    CString m_strEndDelimiters{u"}"};
    BOOL m_bLispStyleSmartIndent = FALSE;
    TCHAR m_chStringEscape = u'\\';
    int m_quoteColoring[3] = {1, 1, 0};
    int m_nXmlRules = 0;
    CString m_strVelocityTagRules;
    int m_nBackgroundColorFlag = 1;
    CString m_strSpecialKeywordCharacters;
    CString m_strSpecialKeywordExpression;
    BOOL m_bSpecialKeywordProgramAnchored = FALSE;
    CString m_strSpecialKeywordExpression2;
    BOOL m_bSpecialKeywordProgramAnchored2 = FALSE;
    BOOL m_bSpellcheckAll = FALSE;
    // Only presence counts: the words are the keys.
    CMapStringToPtr m_keywords{100};
    BOOL m_bLockOpenFiles = TRUE;
    EditorTabSettings m_tabSettings;
    BOOL m_bTabSettingsChanged = FALSE;
    CString m_strBaseType;
    CString m_strKeywordSet;
    BOOL m_bDashType = FALSE;

protected:
    // The common work of the two open operations. ex: the OpenFileDocumentEx road.
    CDocument* OpenFileDocumentImpl(LPCTSTR lpszPathName, BOOL bMakeVisible, BOOL bActivate, int nViewState,
                                    bool ex, LPCTSTR name, BOOL noFile);
    // The type's "onOpenFile.script" when it exists, else empty.
    CString OpenFileScript() const;
    // Hands the request to the type's "onOpenFile.script"; false when there is none.
    BOOL PostOpenRequest(LPCTSTR lpszPathName, BOOL bMakeVisible);
    CString GetDocStringOrEmpty(DocStringIndex index) const;
    CDocument* RunDashHook(LPCTSTR scriptName, LPCTSTR text, BOOL bMakeVisible, BOOL bActivate, int nViewState);

    HICON m_hTypeIcon = nullptr;
    // The menu whose first popup is the views' context menu (the source
    // editor's by default).
    UINT m_nContextMenuResource = 189;
    HMENU m_hContextMenu = nullptr;
    CColorExpressionList m_colorExpressions;
    CSmartKeyTable m_smartKeys;

private:
    void InitDefaults();
};
