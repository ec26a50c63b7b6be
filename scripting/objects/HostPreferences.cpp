/*
 * Ties the keys of a stored map to the program's boolean options through one static table, so that
 * loading, counting and looking up work from the same rows. A load notes the options that editors
 * depend on, walks the table under the map's entry lock, saves, and then compares the options with
 * the notes to decide which display steps to run. Values pass straight into the option variables,
 * so a lookup needs no open map. The map pointer is kept between loads until it is released, and
 * the replaceable display steps have a mutex of their own.
 */
#include "scripting/objects/HostPreferences.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "editor/commands/CSelectCommand.h"
#include "editor/document/CEditorsDoc.h"
#include "editor/document/DocumentHooks.h"
#include "editor/lines/LineDrawing.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/seams/EditorAppHooks.h"
#include "editor/view/CEditorsView.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/KeyboardOptions.h"
#include "languages/java/JavaKeywordsToTokens.h"
#include "mainframe/output/COutputTabPanel.h"
#include "scriptobjects/data/CXFindParameters.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "scripting/objects/MapFileCache.h"
#include "scripting/objects/ScriptGlobals.h"

#include <mutex>
#include <vector>

namespace {

// Where a key's value lives: a program option (int or bool flag), or, for
// the keys no part of the program reads, a flag of the table itself.
struct Flag {
    // At most one of the two pointers is set; with both null the value lives in own. Get and Set
    // test them in the same order, so they agree on the place.
    int* i = nullptr;
    bool* b = nullptr;
    int own = 0;
    bool Get() const { return i ? *i != 0 : b ? *b : own != 0; }
    // An int option ends as exactly 0 or 1, whatever non-zero value it held before.
    void Set(bool v)
    {
        if (i) *i = v ? 1 : 0;
        else if (b) *b = v;
        else own = v ? 1 : 0;
    }
};

// The table fills rows by position, so the order of these fields matters. Fields left out keep the
// defaults given here.
struct Row {
    const char16_t* key;
    const char16_t* oldKey;
    Flag flag;
    // True, stored when absent, and setting no option (scripts read them).
    bool storeOnly = false;
    // Removed before this row is read (the obsolete keys, in their places).
    std::vector<const char16_t*> obsoleteBefore{};
    // An old key whose unreadable value counts as true.
    bool oldUnreadableTrue = false;
};

// The argument is the value the row starts with, and so the one stored when the key is missing on
// a first load.
Flag Own(bool v) { return Flag{nullptr, nullptr, v ? 1 : 0}; }
// Keeps the option's address, so the variable has to outlive the table; globals do.
Flag I(int& v) { return Flag{&v, nullptr, 0}; }
Flag B(bool& v) { return Flag{nullptr, &v, 0}; }

// Built on the first call and shared from then on. The reference is not const because a load
// writes into the flags that rows hold themselves.
std::vector<Row>& Rows()
{
    static std::vector<Row> rows = {
        {u"Show menu bar in full screen view", nullptr, Own(true), false,
         {u"Allow Java Scripts", u"Auto-indent pasted text", u"Use smart replace"}},
        {u"Show menu bar and tool bars in full screen view", nullptr, Own(false)},
        {u"Include 'enum' as a Java keyword", nullptr, B(g_bJavaEnumKeyword)},
        {u"Translate paths in output to named directory paths", nullptr, I(g_bTranslateOutputPaths)},
        {u"Show 'close' window in full screen view", nullptr, Own(true)},
        {u"Enable Named Directories", nullptr, I(g_bNamedDirectoriesEnabled)},
        {u"Include file types in short titles", nullptr, Own(true)},
        {u"Double-click in left margin sets the caret to the beginning of the line", nullptr, Own(false)},
        {u"Watch shortcut folders for changes", nullptr, Own(true)},
        {u"Include empty folders in project views", nullptr, Own(false)},
        {u"Flatten the package structure in the class view", nullptr, Own(false)},
        {u"Show file item in class view", nullptr, Own(false)},
        {u"Sort methods in class view using custom settings", nullptr, Own(false)},
        {u"Sort methods in class view by access", nullptr, Own(false)},
        {u"Show Overlay", nullptr, B(g_bShowOverlay)},
        {u"Enable Drag and Drop", nullptr, B(g_bEnableDragAndDrop)},
        {u"Include files on removable media in File.accessible() test", nullptr, Own(true)},
        {u"Monitor OS for change in file read-only status", nullptr, B(g_bMonitorReadOnlyStatus)},
        {u"Show 'Close All Windows' dialog when closing a Project", nullptr, Own(true)},
        {u"Reload last project at startup", u"Reload Workspace", I(g_bReloadWorkspace)},
        {u"Save All when IDE loses focus", u"Save All when IDE looses focus", Own(false)},
        {u"Reload changed files automatically", nullptr, B(g_bReloadChangedFilesAutomatically)},
        {u"Check for changed files", nullptr, B(g_bCheckChangedFiles)},
        {u"Code Folding Active", nullptr, I(g_bCodeFolding)},
        {u"Auto update code folding on open", nullptr, Own(true)},
        {u"Auto update code folding on save", nullptr, Own(true)},
        {u"Smart Keys Active", nullptr, I(g_bSmartKeys)},
        {u"Expand project treeview on open", u"Expand package contents on open", Own(true)},
        {u"Install JDK menu", nullptr, Own(true), true},
        {u"Show trailing path in file view", nullptr, Own(true)},
        {u"Install project support", nullptr, Own(true)},
        {u"Install MyProjects tab", nullptr, Own(true), false, {u"Optimize watched directories"}},
        {u"Check for matching files using handle info", nullptr, Own(true)},
        {u"Check for file changes when IDE is activated", nullptr, Own(true)},
        {u"Auto save files", nullptr, B(g_bAutoSaveFiles)},
        {u"Parse class views incrementally", nullptr, Own(true)},
        {u"Use the MyProjects directory as the default directory",
         u"Use the working directory as the default directory", Own(true), true, {}, true},
        {u"Use the directory of the current project file as the default directory", nullptr, Own(true), true},
        {u"Use the directory of the active editor as the default directory",
         u"Use the path of active editor as the default directory", I(g_bUseActiveEditorFolder)},
        {u"Use the directory of the last file opened as the default directory",
         u"Automatically set the default directory to the directory of the last file accessed", Own(true)},
        {u"Map UNC paths to drive based paths", nullptr, I(g_bMapUncPaths)},
        {u"Show hidden output in status bar", nullptr, I(g_bShowHiddenOutputInStatusBar)},
        {u"Show MDI tab paths in status bar", nullptr, I(g_bShowMDITabPaths)},
        {u"Always Auto Scroll Output", nullptr, I(g_bAlwaysAutoScrollOutput)},
        {u"Highlight current line", nullptr, B(g_bHighlightCurrentLine)},
        {u"Highlight current tab", nullptr, I(g_bHighlightCurrentTab)},
        {u"Lock open files", nullptr, B(g_bLockOpenFiles)},
        {u"Enter UNICODE text using the number pad", nullptr, I(g_bUnicodeNumPadInput)},
        {u"Show Ruler", nullptr, I(g_bShowRuler)},
        {u"Include selections in undo", nullptr, B(g_bIncludeSelectionsInUndo)},
        {u"Upper Case HTML Tags", nullptr, Own(true), false,
         {u"Use flat layout", u"Always use last selected OS file type when saving"}},
        {u"Always show choose application dialog", nullptr, Own(true)},
        {u"Ask before opening foreign file types", nullptr, Own(false)},
        {u"Check for non-printing control characters", u"Check for invalid characters when opening a file",
         B(g_bCheckControlCharacters)},
        {u"Show Line Numbers", nullptr, I(g_bShowLineNumbers)},
        {u"Auto update Find What", u"Auto Update Find What", B(g_bAutoUpdateFindWhat)},
        {u"Print In Black And White", nullptr, I(g_bPrintInBlackAndWhite)},
        {u"Use safe save", nullptr, Own(true), false, {u"Convert tabs to spaces before printing"}},
        {u"Enable over write mode using the insert key", nullptr, I(g_bOverwriteKeyEnabled)},
    };
    return rows;
}

// Guards Steps() alone; the map's entries have a separate lock.
std::mutex g_stepsLock;
PreferenceDisplaySteps& Steps()
{
    static PreferenceDisplaySteps steps;
    return steps;
}

// Holds one counted reference, or null before the first successful open and after
// ReleasePreferences.
CXMapFile* g_preferencesMap = nullptr;

// The editor's command that outlines its text again.
constexpr UINT kRefreshFoldingCommand = 40265;

// The value as a boolean; false when it does not convert.
bool ReadBool(CXMapFile& map, const char16_t* key, bool& value)
{
    // Both variants are initialised first because both are cleared at the end, even when GetValue
    // fails and the conversion never runs. On failure value keeps what the caller put there, which
    // LoadPreferences relies on for old keys.
    VARIANT v, b;
    VariantInit(&v);
    VariantInit(&b);
    bool ok = map.GetValue(key, v) && SUCCEEDED(VariantChangeType(&b, &v, 0, VT_BOOL));
    if (ok) value = b.boolVal != VARIANT_FALSE;
    VariantClear(&v);
    VariantClear(&b);
    return ok;
}

// Tells a missing key from one whose value does not convert; ReadBool answers false for both.
bool Holds(CXMapFile& map, const char16_t* key)
{
    VARIANT v;
    VariantInit(&v);
    const bool held = map.GetValue(key, v);
    VariantClear(&v);
    return held;
}

// Walks templates, then their documents, then the views, and passes over views that are not source
// editors. Each GetNext call moves its position on before act runs. Without an application object
// nothing is visited.
void ForEachSourceEdit(const std::function<void(CSourceEdit&)>& act)
{
    CWinApp* app = AfxGetApp();
    if (!app) return;
    for (POSITION t = app->GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* tmpl = app->GetNextDocTemplate(t);
        for (POSITION d = tmpl->GetFirstDocPosition(); d;) {
            CDocument* doc = tmpl->GetNextDoc(d);
            for (POSITION v = doc->GetFirstViewPosition(); v;) {
                CView* view = doc->GetNextView(v);
                if (auto* edit = dynamic_cast<CSourceEdit*>(view)) act(*edit);
            }
        }
    }
}

void DefaultFoldingChanged(bool on)
{
    CWinApp* app = AfxGetApp();
    if (app) app->BeginWaitCursor();
    ForEachSourceEdit([on](CSourceEdit& edit) {
        if (!on) {
            // The editor answers its old outline, which is ours to free.
            delete reinterpret_cast<LineOutlineInfo*>(edit.SendMessage(UM_EDITOR_PROMOTE_ALL, 0, 0));
        } else {
            // The document type's folding script outlines the text again.
            edit.SendMessage(WM_COMMAND, kRefreshFoldingCommand, 0);
        }
    });
    if (app) app->EndWaitCursor();
}

// The layout is computed before the window is marked for repainting, so the later paint uses the
// new measurements.
void DefaultLayoutChanged()
{
    ForEachSourceEdit([](CSourceEdit& edit) {
        edit.UpdateLayout();
        edit.Invalidate();
    });
}

} // namespace

// Replaces all three steps together. A member left empty brings back the built-in behaviour for
// that step, so passing a default-made struct restores the program's own.
void SetPreferenceDisplaySteps(PreferenceDisplaySteps steps)
{
    std::lock_guard lock(g_stepsLock);
    Steps() = std::move(steps);
}

int PreferenceKeyCount() { return static_cast<int>(Rows().size()); }

// Compares the text exactly and with current key names only, so an old name such as "Reload
// Workspace" is not found. The answer is the option as it stands now, including changes made since
// the load. For an unknown key value is left untouched.
bool PreferenceValue(const std::u16string& key, bool& value)
{
    for (const Row& row : Rows()) {
        if (key == row.key) {
            value = row.flag.Get();
            return true;
        }
    }
    return false;
}

void LoadPreferences()
{
    // Noted before the table is walked, since Set overwrites these options directly. Comparing
    // with zero means an int going from 2 to 1 does not count as a change.
    const bool folding = g_bCodeFolding != 0;
    const bool display[] = {g_bShowLineNumbers != 0, g_bShowRuler != 0, g_bShowOverlay};
    const bool javaEnum = g_bJavaEnumKeyword;
    // A failed open leaves the pointer null, so the next load tries again. The script global is
    // set only by the load that opens the map, so the maker has to be registered by then.
    if (!g_preferencesMap) {
        g_preferencesMap = MapFileCache::Open(u"Preferences.map", true, false);
        if (g_preferencesMap) {
            VARIANT object;
            VariantInit(&object);
            // The script global holds the map file object once its class is there.
            if (MapFileObjectMaker maker = GetMapFileObjectMaker()) {
                g_preferencesMap->AddRef();
                if (IDispatch* d = maker(g_preferencesMap)) {
                    V_VT(&object) = VT_DISPATCH;
                    object.pdispVal = d;
                    SetScriptGlobal(u"Preferences", object);
                }
            }
            // Releases the variant's reference to the object; if none was made the variant is
            // still empty and this does nothing.
            VariantClear(&object);
        }
    }
    if (CXMapFile* map = g_preferencesMap) {
        // Held across the whole walk, because each row takes several reads and writes that belong
        // together. It is given up before saving and before any display step runs.
        LockMapFileEntries();
        map->Remove(u"Allow Java Scripts");
        map->Remove(u"Optimize watched directories");
        for (Row& row : Rows()) {
            for (const char16_t* gone : row.obsoleteBefore) map->Remove(gone);
            // The old key wins over a value already under the new name: with "Reload Workspace"
            // false and "Reload last project at startup" true, the new key becomes false and the
            // old one goes.
            if (row.oldKey && Holds(*map, row.oldKey)) {
                bool old = row.oldUnreadableTrue;
                // ReadBool leaves old alone when it fails. A row with oldUnreadableTrue therefore
                // keeps true, while other rows fall back to the option's present value.
                if (!ReadBool(*map, row.oldKey, old) && !row.oldUnreadableTrue) old = row.flag.Get();
                row.flag.Set(old);
                map->Remove(row.oldKey);
                map->SetBool(old, row.key);
            }
            bool value = false;
            // Three outcomes: a readable value sets the option; a missing key gets a value stored,
            // so "Show Ruler" is written as false while g_bShowRuler is 0; a value that is present
            // but does not convert is left as it is, and so is the option.
            if (ReadBool(*map, row.key, value)) {
                row.flag.Set(value);
            } else if (!Holds(*map, row.key)) {
                map->SetBool(row.storeOnly ? true : row.flag.Get(), row.key);
            }
        }
        UnlockMapFileEntries();
        map->Save();
    }
    PreferenceDisplaySteps steps;
    {
        // Copied so that the steps run with the mutex free; a step that calls
        // SetPreferenceDisplaySteps would otherwise lock it twice.
        std::lock_guard lock(g_stepsLock);
        steps = Steps();
    }
    if (javaEnum != g_bJavaEnumKeyword) {
        if (steps.javaKeywordsChanged) steps.javaKeywordsChanged();
        else JavaKeywordsToTokens::LoadKeywords();
    }
    const bool foldingNow = g_bCodeFolding != 0;
    if (folding != foldingNow) {
        if (steps.foldingChanged) steps.foldingChanged(foldingNow);
        else DefaultFoldingChanged(foldingNow);
    }
    const bool displayNow[] = {g_bShowLineNumbers != 0, g_bShowRuler != 0, g_bShowOverlay};
    // A folding change also needs a new layout, and this comes after the folding step so that it
    // sees the new outline. Several changes together, say ruler and line numbers, still cause one
    // layout pass.
    if (folding != foldingNow || display[0] != displayNow[0] || display[1] != displayNow[1] ||
        display[2] != displayNow[2]) {
        if (steps.layoutChanged) steps.layoutChanged();
        else DefaultLayoutChanged();
    }
}

void ReleasePreferences()
{
    if (g_preferencesMap) g_preferencesMap->Release();
    // Clearing the pointer makes a second call harmless and lets a later LoadPreferences open the
    // map afresh.
    g_preferencesMap = nullptr;
}
