// The open and save prompts of the document manager: the type filter, the
// start folder, and the panel with conversion, encoding, line endings and
// "Open Read Only"; File/Open opens every file chosen.
#include "app/shell/AppSettings.h"
#include "app/documents/CEditorFileDialog.h"
#include "app/shared/CodePages.h"
#include "app/shared/EventScripts.h"
#include "app/documents/CExpressDocManager.h"
#include "app/documents/FileChecks.h"
#include "app/documents/FileDialogNames.h"
#include "app/documents/FilePrompts.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/shared/FolderPrompts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/WindowTabHold.h"
#include "app/shell/GlobalObjects.h"
#include "app/shared/PathRoutines.h"
#include "app/templates/CUserMultiDocTemplate.h"

#include "platform/base/stringtable.h"
#include "platform/mfc/CWinApp.h"
#include "platform/base/wstring.h"
#include "platform/win/commdlg/commdlg.h"

#include <algorithm>
#include <vector>

extern bool g_bOpenConversion; // the editor's setting: spaces to tabs when opening

// The panel hooks are plain callbacks with no object behind them, so the choices travel in these
// globals. PromptFileNameEx fills them before the dialog runs, and the hooks overwrite one when
// its control changes. g_saveLineEnding also carries the last choice over to the next save prompt.
int g_dialogOpenConversion = 0;
int g_dialogSaveConversion = 0;
int g_saveLineEnding = 0;
// Both code pages stand at -1 between prompts; PromptFileNameEx puts them back on its way out,
// after OK and cancel alike.
int g_openCodePage = -1;
int g_saveCodePage = -1;
int g_openReadOnly = 0;

// Compares by the number that begins each list entry. A code page that is not listed gives 0, so
// the caller selects the first entry instead of none.
int CodePageListIndex(int codePage)
{
    int index = 0;
    for (POSITION pos = g_codePageList.GetHeadPosition(); pos; ++index)
        if (::_wtoi(g_codePageList.GetNext(pos)) == codePage) return index;
    return 0;
}

namespace {

LineEndFormatLookup g_lineEndFormat;

// Room for a whole multiple selection: the layer's dialog never cuts one.
constexpr DWORD kSelectionChars = 32768;

// Each panel is built once, on first use, and kept for the life of the process. PromptFileNameEx
// hands its address to the dialog as a template handle, so it must not be a temporary.
const DLGTEMPLATE& Panel(bool open)
{
    static const DLGTEMPLATE openPanel = [] {
        DLGTEMPLATE t;
        t.style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT | WS_CLIPSIBLINGS;
        t.cx = 260;
        t.cy = 50;
        t.items = {
            {u"Static", u"Conversion:", 1430, 5, 4, 60, 8, WS_VISIBLE},
            {u"ComboBox", u"", IDC_OPEN_CONVERSION, 70, 2, 120, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
            {u"Static", u"File Encoding:", 1431, 5, 20, 60, 8, WS_VISIBLE},
            {u"ComboBox", u"", IDC_OPEN_ENCODING, 70, 18, 120, 120,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
            {u"Button", u"Open Read Only", IDC_OPEN_READ_ONLY, 70, 35, 120, 10,
             WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        };
        return t;
    }();
    // The "Format" list holds the line endings but carries the id IDC_OPEN_ENCODING; SavePanelHook
    // fills and reads it under that id, while the save encoding has IDC_SAVE_ENCODING.
    static const DLGTEMPLATE savePanel = [] {
        DLGTEMPLATE t;
        t.style = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT | WS_CLIPSIBLINGS;
        t.cx = 260;
        t.cy = 50;
        t.items = {
            {u"Static", u"Conversion:", 1430, 5, 4, 60, 8, WS_VISIBLE},
            {u"ComboBox", u"", IDC_SAVE_CONVERSION, 70, 2, 120, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
            {u"Static", u"Format:", 1431, 5, 20, 60, 8, WS_VISIBLE},
            {u"ComboBox", u"", IDC_OPEN_ENCODING, 70, 18, 120, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
            {u"Static", u"File Encoding:", 1432, 5, 36, 60, 8, WS_VISIBLE},
            {u"ComboBox", u"", IDC_SAVE_ENCODING, 70, 34, 120, 120,
             WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        };
        return t;
    }();
    return open ? openPanel : savePanel;
}

// CB_SETCURSEL sends no CBN_SELCHANGE, so filling a list does not touch the globals. They need
// their starting values from PromptFileNameEx.
void FillList(HWND panel, int id, std::initializer_list<LPCTSTR> items, int selected)
{
    const HWND combo = ::GetDlgItem(panel, id);
    for (LPCTSTR item : items) ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// The code-page list, the entry of `codePage` selected (else the first).
void FillCodePages(HWND panel, int id, int codePage)
{
    const HWND combo = ::GetDlgItem(panel, id);
    for (POSITION pos = g_codePageList.GetHeadPosition(); pos;)
        ::SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_codePageList.GetNext(pos).GetString()));
    ::SendMessage(combo, CB_SETCURSEL, static_cast<WPARAM>(CodePageListIndex(codePage)), 0);
}

// Gives CB_ERR (-1) when nothing is selected.
int SelectedIndex(HWND panel, int id)
{
    return static_cast<int>(::SendDlgItemMessage(panel, id, CB_GETCURSEL, 0, 0));
}

// The number that begins the selected entry of a code-page list.
int SelectedCodePage(HWND panel, int id)
{
    const int index = SelectedIndex(panel, id);
    if (index < 0) return -1;
    // CB_GETLBTEXT takes no buffer size, so the length is asked first: 255 characters and the
    // terminating null just fit, and a longer entry counts as no choice.
    char16_t text[256] = {};
    if (::SendDlgItemMessage(panel, id, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0) >= 256) return -1;
    ::SendDlgItemMessage(panel, id, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    // The conversion stops at the first character that is not a digit, so an entry such as "1252
    // Western" would give 1252.
    return ::_wtoi(text);
}

// The framework's hook of the dialog being shown, to which the panel hooks
// pass every message (one prompt is up at a time).
LPOFNHOOKPROC g_frameworkHook = nullptr;

UINT_PTR ChainToFramework(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    return g_frameworkHook ? g_frameworkHook(panel, message, wParam, lParam) : 0;
}

// A window's rectangle in the client coordinates of `in`. GetWindowRect answers in screen
// coordinates, and mapping from a null window converts both corners at once.
RECT RectIn(HWND window, HWND in)
{
    RECT r{};
    ::GetWindowRect(window, &r);
    ::MapWindowPoints(nullptr, in, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The panel's labels line up with the dialog's "Files of type" label, its
// lists (and the read-only box) with the type combo, whose width they take;
// on a resize only the widths follow. The dialog's places bar, when it has
// one, grows by the panel's height.
void AlignPanel(HWND panel, std::initializer_list<int> labels, std::initializer_list<int> fields, bool resized)
{
    // The panel is a child of the dialog, so the type label and combo are looked up in its parent.
    // If either is missing, the template's own layout stays.
    const HWND dialog = ::GetParent(panel);
    const HWND typeLabel = ::GetDlgItem(dialog, stc2);
    const HWND typeCombo = ::GetDlgItem(dialog, cmb1);
    if (!typeLabel || !typeCombo) return;
    const RECT origin = RectIn(panel, dialog);
    const RECT label = RectIn(typeLabel, dialog);
    const RECT combo = RectIn(typeCombo, dialog);
    // Takes x in dialog coordinates and shifts it into the panel's: a combo at 90 with the panel
    // at 10 puts the control at 80. A negative x or width keeps the present one; top and height
    // never change.
    auto place = [&](int id, int x, int width) {
        const HWND control = ::GetDlgItem(panel, id);
        if (!control) return;
        const RECT r = RectIn(control, panel);
        ::SetWindowPos(control, nullptr, x < 0 ? r.left : x - origin.left, r.top, width < 0 ? r.right - r.left : width,
                       r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    };
    for (int id : fields) place(id, resized ? -1 : combo.left, combo.right - combo.left);
    // The bar must grow just once, when the dialog starts. Going on from here at each resize would
    // add the panel's height again and again.
    if (resized) return;
    for (int id : labels) place(id, label.left, -1);
    if (const HWND places = ::GetDlgItem(dialog, 1184)) {
        // A client rectangle starts at 0, so own.bottom is the panel's height: a bar of 200 and a
        // panel of 80 give 280.
        const RECT bar = RectIn(places, dialog);
        RECT own{};
        ::GetClientRect(panel, &own);
        ::SetWindowPos(places, nullptr, 0, 0, bar.right - bar.left, bar.bottom - bar.top + own.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Sets up the controls when the panel is created, follows resizes, and copies each change by the
// user into its global. The message then goes on to the framework's hook in every case, because
// this hook has taken that one's place in the dialog.
UINT_PTR CALLBACK OpenPanelHook(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        AlignPanel(panel, {1430, 1431}, {IDC_OPEN_CONVERSION, IDC_OPEN_ENCODING, IDC_OPEN_READ_ONLY}, false);
        FillList(panel, IDC_OPEN_CONVERSION, {u"None", u"Spaces to tabs"}, g_bOpenConversion ? 1 : 0);
        // Shows the same default that PromptFileNameEx put into g_openCodePage.
        FillCodePages(panel, IDC_OPEN_ENCODING, g_defaultCodePage);
        ::CheckDlgButton(panel, IDC_OPEN_READ_ONLY, g_openReadOnly ? BST_CHECKED : BST_UNCHECKED);
    } else if (message == WM_SIZE) {
        AlignPanel(panel, {}, {IDC_OPEN_CONVERSION, IDC_OPEN_ENCODING}, true);
    } else if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        // The high word of wParam is the notification and the low word the control's id. Both are
        // tested, since other notifications of the same control arrive here too.
        if (HIWORD(wParam) == CBN_SELCHANGE && id == IDC_OPEN_CONVERSION)
            g_dialogOpenConversion = SelectedIndex(panel, id);
        else if (HIWORD(wParam) == CBN_SELCHANGE && id == IDC_OPEN_ENCODING)
            g_openCodePage = SelectedCodePage(panel, id);
        else if (HIWORD(wParam) == BN_CLICKED && id == IDC_OPEN_READ_ONLY)
            g_openReadOnly = ::IsDlgButtonChecked(panel, id) == BST_CHECKED;
    }
    return ChainToFramework(panel, message, wParam, lParam);
}

// The save counterpart of OpenPanelHook. All its inputs are lists, so CBN_SELCHANGE is the one
// notification it handles.
UINT_PTR CALLBACK SavePanelHook(HWND panel, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        AlignPanel(panel, {1430, 1431, 1432}, {IDC_SAVE_CONVERSION, IDC_OPEN_ENCODING, IDC_SAVE_ENCODING}, false);
        FillList(panel, IDC_SAVE_CONVERSION, {u"None", u"Tabs to spaces"}, g_defaultSaveConversion);
        // The position in this list is the value stored in g_saveLineEnding: 0 for cr/lf, 1 for
        // lf, 2 for cr. Reordering the entries would change what the stored number means.
        FillList(panel, IDC_OPEN_ENCODING, {u"Windows (cr/lf)", u"Unix (lf)", u"Macintosh (cr)"}, g_saveLineEnding);
        FillCodePages(panel, IDC_SAVE_ENCODING, g_saveCodePage);
    } else if (message == WM_SIZE) {
        AlignPanel(panel, {}, {IDC_SAVE_CONVERSION, IDC_OPEN_ENCODING, IDC_SAVE_ENCODING}, true);
    } else if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        const int id = LOWORD(wParam);
        if (id == IDC_SAVE_CONVERSION) g_dialogSaveConversion = SelectedIndex(panel, id);
        else if (id == IDC_OPEN_ENCODING) g_saveLineEnding = SelectedIndex(panel, id);
        else if (id == IDC_SAVE_ENCODING) g_saveCodePage = SelectedCodePage(panel, id);
    }
    return ChainToFramework(panel, message, wParam, lParam);
}

// Gives an empty string when the id has no text, and the prompt then leaves the dialog's own title
// in place.
CString Title(UINT id)
{
    char16_t text[256] = {};
    return ::LoadString(nullptr, id, text, 256) > 0 ? CString(text) : CString();
}

} // namespace

// Without a lookup, a save prompt offers the line ending that was chosen last.
void SetLineEndFormatLookup(LineEndFormatLookup lookup) { g_lineEndFormat = std::move(lookup); }

// The types for the filter, in display order. PromptFileNameEx relies on that order: entry i of
// this list is filter index i + 1, both when it selects a type and when it reads the user's choice
// back.
std::vector<CDocTemplate*> CExpressDocManager::BuildFileTypeList(CDocTemplate* pTemplate, bool open) const
{
    auto* given = dynamic_cast<CUserMultiDocTemplate*>(pTemplate);
    std::vector<CDocTemplate*> list;
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* candidate = GetNextDocTemplate(pos);
        auto* user = dynamic_cast<CUserMultiDocTemplate*>(candidate);
        if (!user || !user->IsTextOrImageType()) continue;
        // A given template limits the list to its own kinds: a type that handles text is dropped
        // if the given one does not, and likewise for images. With no user template given, both
        // kinds stay.
        if (given && ((!given->IsTextType() && user->IsTextType()) || (!given->IsImageType() && user->IsImageType())))
            continue;
        // When saving, a type without a "new file" name is left out; when opening it is still
        // offered.
        if (!open && TemplateDocString(user, CDocTemplate::fileNewName).IsEmpty()) continue;
        if (TemplateDocString(user, CDocTemplate::filterName).IsEmpty()) continue;
        list.push_back(candidate);
    }
    // Sorted by the visible name without regard to case; types with equal names keep the order in
    // which they were registered.
    std::stable_sort(list.begin(), list.end(), [](CDocTemplate* a, CDocTemplate* b) {
        return TemplateDocString(a, CDocTemplate::filterName).CompareNoCase(
                   TemplateDocString(b, CDocTemplate::filterName)) < 0;
    });
    return list;
}

BOOL CExpressDocManager::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                          CDocTemplate* pTemplate)
{
    return PromptFileNameEx(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate, u"", u"");
}

// The result and the name are not needed here: with OFN_ALLOWMULTISELECT, PromptFileNameEx opens
// the chosen files itself before it returns.
void CExpressDocManager::OnFileOpen()
{
    CString name;
    PromptFileNameEx(name, 61440, OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT, TRUE, nullptr, u"", u"");
}

// Runs one prompt: start folder, filter, starting values of the panel, dialog, then the results.
// After OK, fileName is the first chosen path. An open prompt with OFN_ALLOWMULTISELECT also opens
// all the files; without that flag, opening is left to the caller. A save prompt records the code
// page but writes no document.
BOOL CExpressDocManager::PromptFileNameEx(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                          CDocTemplate* pTemplate, LPCTSTR startFolder, LPCTSTR filterExt)
{
    const CString incoming = fileName;
    auto* user = dynamic_cast<CUserMultiDocTemplate*>(pTemplate);
    // A web template gets the plain dialog, without panel or hook, so the code pages stay at -1
    // for that prompt.
    const bool panel = !(user && user->IsWebTemplate());

    // The start folder.
    CString folder;
    // The caller's folder wins if it exists. Next, a name that is no existing file is looked up by
    // that name, or, when empty, by a type's extension. For an existing file a script may choose
    // the folder, and otherwise the file's own is used.
    if (startFolder && *startFolder && IsExistingFolder(startFolder)) {
        folder = startFolder;
    } else if (!IsExistingFile(fileName)) {
        if (!fileName.IsEmpty()) {
            GetDialogStartFolder(u"save file", fileName, folder);
        } else if (!pTemplate) {
            CDocTemplate* byDefault = FindTemplateForExtension(m_strDefaultTemplate);
            GetDialogStartFolder(u"open file",
                                 byDefault ? TemplateDocString(byDefault, CDocTemplate::filterExt) : CString(u"*.*"),
                                 folder);
        } else {
            GetDialogStartFolder(u"save file", TemplateDocString(pTemplate, CDocTemplate::filterExt), folder);
        }
    } else if (!QueryDefaultDirectoryScript(u"save as", folder, fileName)) {
        // Cleared so that nothing the script query may have put there is left over.
        folder.Empty();
        GetFolderPart(fileName, folder);
    }

    // The filter: the listed types, then "All Files".
    const std::vector<CDocTemplate*> types = BuildFileTypeList(pTemplate, bOpenFileDialog != FALSE);
    // The filter is a run of null-separated pairs of label and pattern, so it is built by
    // appending nulls explicitly. The dialog reads it through a pointer, so it must stay alive and
    // unchanged until DoModal returns.
    std::u16string filter;
    CString defaultExtension;
    // Counts from 1, as nFilterIndex does; 0 means that no type matched.
    int selected = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        CString extension = TemplateDocString(types[i], CDocTemplate::filterExt);
        if (!bOpenFileDialog) extension = SaveFilterExtension(extension);
        const bool isGiven = types[i] == pTemplate;
        const bool isDefault = extension.CompareNoCase(m_strDefaultTemplate) == 0;
        // The given template beats the type used last. If that type matched at i = 0, selected is
        // 1, and a given template met at i = 3 moves it to 4; in the other order the later match
        // is ignored.
        if (isGiven || (isDefault && !selected)) {
            // lpstrDefExt wants the extension without its dot, so ".txt" becomes "txt".
            defaultExtension = extension.GetLength() > 1 && extension[0] == u'.' ? extension.Mid(1) : extension;
            if (isGiven || !selected) selected = static_cast<int>(i) + 1;
        }
        filter += TemplateDocString(types[i], CDocTemplate::filterName).GetString();
        filter += u'\0';
        // Makes a pattern of a bare extension: ".cpp" gives "*.cpp" and an empty one "*", while
        // "*.*" is kept as it is.
        if (extension.IsEmpty() || extension[0] != u'*') filter += u'*';
        filter += extension.GetString();
        filter += u'\0';
    }
    const int allFiles = static_cast<int>(types.size()) + 1;
    filter += u"All Files (*.*)";
    filter += u'\0';
    filter += u"*.*";
    filter += u'\0';
    // A second null in a row ends the whole list.
    filter += u'\0';
    const CString asked(filterExt ? filterExt : u"");
    // "All Files" comes after the types, so with 5 types its index is 6. It is taken when the
    // caller asks for it or when no type matched.
    const int filterIndex = asked == u".*" || asked == u"*.*" || !selected ? allFiles : selected;

    CEditorFileDialog dialog(bOpenFileDialog);
    std::vector<char16_t> buffer(bOpenFileDialog ? kSelectionChars : MAX_PATH, u'\0');
    if (bOpenFileDialog) {
        // Read-only is a choice for one prompt and is not carried over to the next.
        g_openReadOnly = 0;
    } else {
        CString title, extension;
        CString name;
        // Just the name and extension go into the edit field; the folder is passed separately. A
        // name too long for the buffer is left out, not cut short.
        if (SplitFileName(fileName, title, extension)) name = extension.IsEmpty() ? title : title + u"." + extension;
        if (name.GetLength() < MAX_PATH) ::lstrcpyn(buffer.data(), name, MAX_PATH);
    }
    if (panel) {
        // The hooks write a global only when its control changes, so each must already hold the
        // value shown, or an untouched control would leave the choice of an earlier prompt.
        g_dialogOpenConversion = g_bOpenConversion ? 1 : 0;
        g_dialogSaveConversion = g_defaultSaveConversion;
        if (bOpenFileDialog) {
            g_openCodePage = g_defaultCodePage;
        } else {
            g_saveCodePage = g_defaultCodePage;
            // Starts from the default and lets the code page known for the file being saved
            // replace it.
            if (!incoming.IsEmpty()) GetFileCodePage(g_saveCodePage, incoming);
            // The line ends the open document has now are the ones offered.
            CDocument* open = incoming.IsEmpty() ? nullptr : FindOpenDocumentForPath(incoming);
            int format = 0;
            if (open && g_lineEndFormat && g_lineEndFormat(*open, format)) g_saveLineEnding = format;
        }
    }

    // The structure keeps bare pointers to the filter, buffer, title and extension, so those
    // locals must outlive DoModal.
    OPENFILENAME& ofn = dialog.m_ofn;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    dialog.SetInitialFolder(folder);
    const CString title = Title(nIDSTitle);
    if (!title.IsEmpty()) ofn.lpstrTitle = title.GetString();
    ofn.lpstrDefExt = defaultExtension.IsEmpty() ? nullptr : defaultExtension.GetString();
    // OFN_NOCHANGEDIR keeps browsing in the dialog from changing the current directory of the
    // process.
    ofn.Flags |= OFN_ENABLESIZING | OFN_NOCHANGEDIR | lFlags;
    if (panel) {
        // With this flag the dialog takes hInstance as the template itself, not as a module, hence
        // the cast.
        ofn.Flags |= OFN_ENABLETEMPLATEHANDLE;
        ofn.hInstance = reinterpret_cast<HINSTANCE>(const_cast<DLGTEMPLATE*>(&Panel(bOpenFileDialog != FALSE)));
        // Must be saved before the hook is replaced; in the other order ChainToFramework would
        // call the panel hook from within itself without end.
        g_frameworkHook = ofn.lpfnHook;
        ofn.lpfnHook = bOpenFileDialog ? OpenPanelHook : SavePanelHook;
    }
    const bool ok = dialog.DoModal() == IDOK;
    g_frameworkHook = nullptr;
    if (ok) {
        // The conversions become the new defaults on OK only; cancelling drops them.
        if (panel) {
            g_bOpenConversion = g_dialogOpenConversion != 0;
            g_defaultSaveConversion = g_dialogSaveConversion;
        }
        // Every chosen file, each as a full path.
        std::vector<CString> paths;
        for (POSITION pos = dialog.GetStartPosition(); pos;) paths.push_back(dialog.GetNextPathName(pos));
        fileName = paths.empty() ? CString() : paths.front();
        if (bOpenFileDialog) {
            if (!pTemplate) {
                // Remembers the chosen type for the next open prompt, which selects it by
                // comparing extensions. Index 1 is types[0]; "All Files" lies past the end and
                // leaves "*.*".
                m_strDefaultTemplate = u"*.*";
                const int index = static_cast<int>(ofn.nFilterIndex);
                if (index >= 1 && index <= static_cast<int>(types.size()))
                    m_strDefaultTemplate = TemplateDocString(types[static_cast<size_t>(index - 1)],
                                                             CDocTemplate::filterExt);
            }
            if (ofn.Flags & OFN_ALLOWMULTISELECT) {
                CWinApp* app = AfxGetApp();
                // The wait cursor, the tab hold and the opening of many are each paired with a
                // closing call after the loop, so the loop must not be left early.
                if (app) app->DoWaitCursor(1);
                HoldWindowTabs();
                BeginOpeningMany();
                // A copy, because the case correction changes it; fileName and the list keep the
                // path as the dialog gave it.
                for (CString path : paths) {
                    CorrectFileNameCase(path);
                    // Recorded before the file is opened, so that it is already in place when the
                    // file is read.
                    SetFileCodePage(g_openCodePage, path, true);
                    if (g_openReadOnly) {
                        LPCTSTR extension = FindFileExtension(path);
                        // Read-only opening goes through the host; if it supplies no such
                        // function, the file is passed over.
                        if (GetHost().openReadOnly) GetHost().openReadOnly(path, extension ? extension : u"");
                    } else {
                        OpenFile(path, TRUE, TRUE, 0);
                    }
                }
                EndOpeningMany();
                ReleaseWindowTabs();
                if (app) app->DoWaitCursor(-1);
            }
        } else {
            // The name typed through the Save button, completed with its
            // extension, is the one saved to; a typed relative path ("sub/x")
            // that makes no full path leaves the dialog's own resolution.
            CString typed = fileName;
            if (dialog.GetSavePath(typed) && !typed.IsEmpty() && (typed[0] == u'/' || typed[0] == u'\\'))
                fileName = typed;
            // Comes after fileName is settled, so that the code page is recorded for the path that
            // is really saved to.
            SetFileCodePage(g_saveCodePage, fileName, false);
        }
    }
    g_openCodePage = -1;
    g_saveCodePage = -1;
    return ok ? TRUE : FALSE;
}
