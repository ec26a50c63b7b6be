// The Application's members for document, package and build types, the
// registry, both clipboards, the keyboard, accelerators, workspace tabs,
// settings, named directories, colours and the macro recorder.
#include "scripting/objects/ApplicationMemberTable.h"

#include "app/shared/CXList.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "platform/base/file.h"
#include "app/shell/GlobalObjects.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CWnd.h"
#include "app/shared/ScriptParams.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "platform/base/collections.h"
#include "platform/base/globalmem.h"
#include "platform/base/registry.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/keyboard.h"
#include "platform/win/winuser.h"
#include "app/shared/CXAssociation.h"
#include "app/shared/CXMapFile.h"
#include "app/shared/OutputLines.h"
#include "app/documents/CExpressDocManager.h"
#include "app/templates/CDocumentTypeInfo.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "platform/com/oleauto.h"
#include "platform/base/utf.h"
#include "mainframe/MainFrameMessages.h"
#include "scripting/CRecordMacro.h"
#include "scripting/CXApplication.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/BuildTypeRegistration.h"
// Commands
#include "app/shared/NamedFolders.h"
#include "app/templates/CTemplateCommand.h"
#include "scriptobjects/data/CXCommand.h"
// Commands end
#include "mainframe/ScriptRequestRecords.h"
#include "projects/WorkspaceTabInfo.h"
#include "scriptobjects/data/CXDocumentTemplate.h"
#include "scriptobjects/data/CXPropertyTree.h"
#include "scripting/objects/MapFileCache.h"
#include "app/shell/AppFolders.h"
#include "app/shared/PathRoutines.h"
#include "scriptobjects/ui/CXWorkspaceTab.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

using enum HostKind;
using enum HostThread;

// The three hives scripts may name, by their long names only, in any case.
HKEY Hive(const std::u16string& name)
{
    // The comparison ignores case but needs the whole name: "hkey_current_user" matches, a short
    // form such as "HKCU" gives null. Callers must test for null before using the hive.
    for (const auto& [longName, hive] : {std::pair{u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                                          std::pair{u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                                          std::pair{u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}})
        if (::lstrcmpi(name.c_str(), longName) == 0) return hive;
    return nullptr;
}

void GetRegistryValue(HostCall& call)
{
    HKEY hive = Hive(call.Str(0));
    std::u16string text;
    HKEY key = nullptr;
    const std::u16string path = call.Str(1), name = call.Str(2);
    // A missing hive, key or value leaves the text empty, so a script cannot tell a missing value
    // from an empty one.
    if (hive && RegOpenKeyEx(hive, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD size = 0, type = 0;
        // The first query asks for the size in bytes and the second fetches the data. If the value
        // grows between the two, the second query fails and the text stays empty.
        if (RegQueryValueEx(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size) {
            // One extra character guarantees a terminating null even when the value was stored
            // without one. For 10 bytes of data the buffer has 6 characters, the last of which the
            // query cannot reach.
            std::u16string data(size / sizeof(char16_t) + 1, u'\0');
            if (RegQueryValueEx(key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(data.data()), &size) ==
                ERROR_SUCCESS)
                text = data.c_str(); // up to the first null, whatever the type
        }
        RegCloseKey(key);
    }
    call.Return(std::u16string_view(text));
}

void SetRegistryValue(HostCall& call)
{
    HKEY hive = Hive(call.Str(0));
    if (!hive) return call.Return(false);
    const std::u16string path = call.Str(1), name = call.Str(2);
    const std::u16string value = call.Missing(3) ? std::u16string() : call.Str(3);
    HKEY key = nullptr;
    // This opens the key or creates it when missing, so setting a value can also make the path to
    // it. Without the right to write there the call fails and the answer is false.
    if (RegCreateKeyEx(hive, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return call.Return(false);
    // A REG_SZ size is in bytes and counts the terminating null: "ab" is written as (2 + 1) * 2 =
    // 6 bytes.
    const LSTATUS written = RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    call.Return(written == ERROR_SUCCESS);
}

void GetRegistrySubkeys(HostCall& call)
{
    HKEY hive = Hive(call.Str(0));
    HKEY key = nullptr;
    const std::u16string path = call.Str(1);
    // A key that cannot be opened gives no answer, while a key without subkeys gives an empty
    // list.
    if (!hive || RegOpenKeyEx(hive, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    auto* list = new CXList;
    for (DWORD i = 0;; ++i) {
        char16_t name[261];
        // The size goes in as the buffer's capacity and comes out as the name's length, so it must
        // be set again for each subkey. Left over from a short name, it would make the next longer
        // one fail and end the list early.
        DWORD size = 261;
        if (RegEnumKeyEx(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        list->AddString(name);
    }
    RegCloseKey(key);
    call.ReturnObject(list->GetIDispatch(FALSE)); // the list's one reference
}

void GetClipboardText(HostCall& call)
{
    // There is no answer when the clipboard cannot be opened or holds no Unicode text. A text
    // handle that cannot be locked gives an empty text instead.
    if (!::OpenClipboard(nullptr)) return;
    std::u16string text;
    if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
        if (auto* chars = static_cast<const char16_t*>(::GlobalLock(data))) {
            // The memory belongs to the clipboard, so the text is copied before the handle is
            // unlocked and the clipboard closed.
            text = chars;
            ::GlobalUnlock(data);
        }
        ::CloseClipboard();
        return call.Return(std::u16string_view(text));
    }
    ::CloseClipboard();
}

void SetClipboardText(HostCall& call)
{
    // The argument is converted before the clipboard is opened, because other programs cannot use
    // it while it is open. From here on each way out has to close it.
    const std::u16string text = GetStringParam(call.Any(0), u"1", u"Application.setClipboardText()");
    if (!::OpenClipboard(nullptr)) return call.Return(false);
    const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
    // SetClipboardData requires movable memory. It is allocated and filled before EmptyClipboard,
    // so running out of memory leaves the old clipboard contents in place.
    HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* target = memory ? ::GlobalLock(memory) : nullptr;
    if (!target) {
        if (memory) ::GlobalFree(memory);
        ::CloseClipboard();
        return call.Return(false);
    }
    std::memcpy(target, text.c_str(), bytes);
    ::GlobalUnlock(memory);
    ::EmptyClipboard();
    // On success the system owns the memory and it must not be freed here; on failure it is still
    // ours and would leak.
    const bool stored = ::SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
    if (!stored) ::GlobalFree(memory);
    ::CloseClipboard();
    call.Return(stored);
}

// Guards g_privateClipboard in the three functions that read, replace and clear it. Values are
// released after the lock is dropped, since releasing an object can run other code that may come
// back here.
std::mutex g_privateLock;

void GetPrivateClipboard(HostCall& call)
{
    VARIANT copy;
    VariantInit(&copy);
    {
        std::lock_guard guard(g_privateLock);
        // The copy is made under the lock so that another thread cannot replace and free the value
        // halfway through.
        VariantCopy(&copy, &g_privateClipboard);
    }
    call.ReturnVariant(copy);
    VariantClear(&copy);
}

void SetPrivateClipboard(HostCall& call)
{
    // Setting the private clipboard also empties the system one, so the two do not hold contents
    // from different copies. If the system clipboard cannot be opened, the private value stays as
    // it was.
    if (!::OpenClipboard(nullptr)) return;
    ::EmptyClipboard();
    VARIANT copy, old;
    VariantInit(&copy);
    VariantCopy(&copy, const_cast<VARIANT*>(&call.Any(0)));
    {
        std::lock_guard guard(g_privateLock);
        // The two assignments move ownership without copying: the old contents go to the local and
        // the new ones to the global. Neither may be cleared inside the block.
        old = g_privateClipboard;
        g_privateClipboard = copy;
    }
    ::CloseClipboard();
    VariantClear(&old);
}

// A key pressed as the user would: the modifiers down, the key down and up,
// the modifiers up, each with its scan code.
void PressKey(BYTE key, bool shift, bool ctrl)
{
    auto send = [](BYTE vk, bool up) {
        ::keybd_event(vk, static_cast<BYTE>(::MapVirtualKey(vk, 0)), up ? KEYEVENTF_KEYUP : 0, 0);
    };
    if (shift) send(VK_SHIFT, false);
    if (ctrl) send(VK_CONTROL, false);
    send(key, false);
    send(key, true);
    // The modifiers come up in the reverse order of going down, as nested key presses do. Each one
    // pressed above must be released here, or it would stay down for the whole desktop.
    if (ctrl) send(VK_CONTROL, true);
    if (shift) send(VK_SHIFT, true);
}

void SimulateKeyPress(HostCall& call)
{
    const long key = call.Int(0);
    // Virtual key codes run from 1 to 254. The test comes before the cast to BYTE, which would
    // otherwise turn 321 into 65.
    if (key < 1 || key > 254) return call.Return(false);
    PressKey(static_cast<BYTE>(key), call.Bool(1), call.Bool(2));
    call.Return(true);
}

void SimulateKeyPressEx(HostCall& call)
{
    if (call.Missing(0)) return;
    const VARIANT& value = call.Any(0);
    long key = 0;
    bool shift = false;
    if (V_VT(&value) == VT_BSTR) {
        if (!value.bstrVal || !value.bstrVal[0]) return;
        // The low byte of the result is the virtual key and bit 0x100 means Shift. On a US layout
        // "A" gives 0x141, so the key is 0x41 with Shift, and "a" gives 0x41 without it. The
        // result is -1 when no key of the layout makes the character. Just the first character of
        // a text is pressed.
        const SHORT scan = ::VkKeyScan(value.bstrVal[0]);
        if (scan == -1) return;
        key = scan & 0xFF;
        shift = (scan & 0x100) != 0;
    } else {
        key = VariantToInt(value, 0);
    }
    if (key < 1 || key > 254) return;
    PressKey(static_cast<BYTE>(key), shift, false);
}

// The next key the main window gets: the key code when it goes down, the
// negated code when it comes up, the character when translated. Waits at
// most the limit, however few messages arrive meanwhile.
void GetNextKey(HostCall& call)
{
    if (g_bShuttingDown) call.Fail(u"");
    const long limit = call.Missing(0) ? 3000 : VariantToInt(call.Any(0), 3000);
    const bool translate = !call.Missing(1) && VariantToBool(call.Any(1), false);
    HWND main = GetMainFrameWindow();
    // Elapsed time is the unsigned difference from this tick count, which stays right when the
    // counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD start = ::GetTickCount();
    for (;;) {
        MSG msg{};
        // The filter takes messages for the main window and its children; WM_QUIT comes through
        // whatever the filter. Messages are removed from the queue, so each one must be either
        // answered or passed on below.
        while (::PeekMessage(&msg, main, 0, 0, PM_REMOVE)) {
            switch (msg.message) {
            // The quit message is posted again because taking it here would hide it from the
            // program's own message loop, which would then keep running.
            case WM_QUIT:
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return call.Return(0L);
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // When translating, a key press gives no answer by itself: TranslateMessage posts
                // a character message that a later round returns. Otherwise bit 30 of lParam, set
                // when the key was already down, skips the repeats of a held key.
                if (translate) ::TranslateMessage(&msg);
                else if (!(msg.lParam & (1L << 30))) return call.Return(static_cast<long>(msg.wParam)); // one per hold
                break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                // The sign tells release from press: key 65 gives 65 when it goes down and -65
                // when it comes up. When translating, releases are passed over.
                if (translate) ::TranslateMessage(&msg);
                else return call.Return(-static_cast<long>(msg.wParam));
                break;
            case WM_CHAR:
            case WM_SYSCHAR:
                return call.Return(std::u16string(1, static_cast<char16_t>(msg.wParam)));
            case WM_NULL:
            case 0x036A: // the framework's idle message
                break;
            default:
                // Other messages are handled as in a normal message loop, so the window still
                // paints and reacts while the script waits.
                if (CWnd* frame = g_pMainFrame; !frame || !frame->PreTranslateMessage(&msg)) {
                    ::TranslateMessage(&msg);
                    ::DispatchMessage(&msg);
                }
                break;
            }
            // The limit is tested after each message too, since a steady stream of them would keep
            // the inner loop from ending. A negative limit counts as 0.
            if (::GetTickCount() - start > static_cast<DWORD>(std::max(limit, 0L))) return;
        }
        const DWORD elapsed = ::GetTickCount() - start;
        // Past this test elapsed is at most the limit, so the unsigned subtraction below cannot
        // wrap. With a limit of 3000 and 2990 ms gone, the wait is 11 ms; the extra 1 carries the
        // next test beyond the limit.
        if (elapsed > static_cast<DWORD>(std::max(limit, 0L))) return;
        // The wait ends with the limit, not only with the next message.
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::max(limit, 0L)) - elapsed + 1,
                                    QS_ALLINPUT);
    }
}

} // namespace

void ClearPrivateClipboard()
{
    VARIANT old;
    {
        std::lock_guard guard(g_privateLock);
        // The contents move to the local and the global becomes empty under the lock; the release
        // follows outside it. A later GetPrivateClipboard then copies an empty value.
        old = g_privateClipboard;
        VariantInit(&g_privateClipboard);
    }
    VariantClear(&old);
}

namespace {

// The top bit is the key's state at this moment, whatever messages have been processed. KeyState
// below asks GetKeyState instead, which follows the input messages the calling thread has taken
// from its queue.
void IsKeyDown(HostCall& call) { call.Return((::GetAsyncKeyState(call.Int(0)) & 0x8000) != 0); }

void KeyState(HostCall& call)
{
    if (call.Missing(0)) return call.Return(false);
    // The fallback -1 marks an argument that is no number, and it answers false without asking for
    // any key.
    const long key = VariantToInt(call.Any(0), -1);
    call.Return(key != -1 && (::GetKeyState(key) & 0x8000) != 0);
}

void GetConfiguration(HostCall& call)
{
    CWinApp* app = AfxGetApp();
    const std::u16string fallback = call.Str(2);
    // Without an application object there is no profile to read, so the caller's default is the
    // answer, as it is for an entry that does not exist.
    if (!app) return call.Return(std::u16string_view(fallback));
    const CString value = app->GetProfileString(call.Str(0).c_str(), call.Str(1).c_str(), fallback.c_str());
    call.Return(std::u16string_view(value.GetString(), value.GetLength()));
}

void SetConfiguration(HostCall& call)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(call.Str(0).c_str(), call.Str(1).c_str(), call.Str(2).c_str());
}

void AddNamedDirectory(HostCall& call) { SetNamedDirectory(call.Str(0).c_str(), call.Str(1).c_str(), 0); }

void ExpandNamedDirectory(HostCall& call)
{
    const std::u16string path = call.Str(0);
    const CString expanded = ExpandNamedPath(path.c_str(), 0);
    // An "@" name that no named directory answers expands to nothing.
    if (!path.empty() && path[0] == u'@' && std::u16string(expanded.GetString()) == path) return call.Return(std::u16string_view());
    call.Return(std::u16string_view(expanded.GetString(), expanded.GetLength()));
}

// The names of the named folders ("@Name"), each put at the head of the
// list: the list runs in reverse table order.
void NamedDirectoryList(HostCall& call)
{
    CStringList names;
    ListNamedDirectories(names);
    auto* list = new CXList;
    // The names are added at the head one by one, so A, B, C in the table come out as C, B, A.
    for (POSITION p = names.GetHeadPosition(); p;) list->AddStringHead(names.GetNext(p));
    call.ReturnObject(list->GetIDispatch(FALSE));
}

std::u16string ColorText(COLORREF color)
{
    // The buffer holds "#", six digits and the null. Each part is one byte, so two digits suffice:
    // RGB(255, 128, 0) gives "#FF8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%2.2X%2.2X%2.2X", GetRValue(color), GetGValue(color), GetBValue(color));
    return std::u16string(text, text + 7);
}

void GetColorStyle(HostCall& call)
{
    const std::u16string name = call.Str(0);
    if (CSyntaxColorItem* item = FindSyntaxColor(name.c_str())) return call.Return(ColorText(item->m_color));
    call.Return(std::u16string_view());
}

int HexDigit(char16_t c)
{
    // Returns 0 to 15, or -1 for a character that is no hex digit. Callers must test for -1 before
    // combining digits.
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

void SetColorStyle(HostCall& call)
{
    const std::u16string name = call.Str(0), colour = call.Str(1);
    CSyntaxColorItem* item = FindSyntaxColor(name.c_str());
    // Exactly "#" and six hex digits; anything else changes nothing.
    if (!item || colour.size() != 7 || colour[0] != u'#') return call.Return(std::u16string_view());
    int parts[3];
    for (int i = 0; i < 3; ++i) {
        // Part i stands at characters 1 + 2i and 2 + 2i. In "#FF8000" part 1 is "80", so high is
        // 8, low is 0 and the value 8 * 16 + 0 = 128.
        const int high = HexDigit(colour[1 + 2 * i]), low = HexDigit(colour[2 + 2 * i]);
        if (high < 0 || low < 0) return call.Return(std::u16string_view());
        parts[i] = high * 16 + low;
    }
    // All three parts are known to be valid by now, so a bad digit cannot leave the colour half
    // changed. The old colour is taken before the assignment and returned, which lets a script put
    // it back later.
    const std::u16string old = ColorText(item->m_color);
    item->m_color = RGB(parts[0], parts[1], parts[2]);
    call.Return(std::u16string_view(old));
}

// The macro recorder.
void StartMacroRecord(HostCall& call)
{
    // A second start is refused while a recorder is active. Nested recorders come from
    // CreateRecordMacroContext, which pushes without this test and without touching the status
    // bar.
    if (CRecordMacro::Active()) return call.Return(false);
    CRecordMacro::Push();
    SendToMainFrame(UM_SET_MACRO_RECORD_STATE, 0, 1); // "REC" in the status bar
    call.Return(true);
}

void EndMacroRecord(HostCall& call)
{
    std::u16string macro, library;
    bool outermost = false;
    // Each EndMacroRecord takes one recorder off the stack; with none there, the script gets no
    // answer.
    if (!CRecordMacro::Pop(macro, library, outermost)) return;
    // The status bar indicator goes out with the outermost recorder, since ending a nested one
    // leaves another still open.
    if (outermost) SendToMainFrame(UM_SET_MACRO_RECORD_STATE, 0, 0);
    auto* result = new CXAssociation;
    VARIANT value;
    VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    // The association pairs the macro text with the library text. The string is allocated by
    // length, so a null character inside the library text does not cut it short.
    value.bstrVal = SysAllocStringLen(library.data(), static_cast<UINT>(library.size()));
    result->SetValue(macro.c_str(), &value);
    VariantClear(&value);
    call.ReturnObject(result->GetIDispatch(FALSE));
}

void PauseResumeMacroRecord(HostCall& call) { CRecordMacro::Pause(call.Bool(0)); }
void InMacroRecord(HostCall& call) { call.Return(CRecordMacro::Recording()); }
void MacroRecordPaused(HostCall& call) { call.Return(CRecordMacro::Paused()); }
void InsertMacroCode(HostCall& call) { CRecordMacro::AddLine(call.Str(0)); }
void InsertMacroLibraryCode(HostCall& call) { CRecordMacro::AddLibraryCode(call.Str(0)); }
void DoNotRecordDoCommand(HostCall& call) { ExcludeFromMacroRecording(call.Str(0)); }
void CreateRecordMacroContext(HostCall&) { CRecordMacro::Push(); }

// A settings tree by name: a new tree in memory for an empty name, otherwise
// the tree of "<name>.map.prop" in the data folder (its "Solution" folder
// when asked), the file made when missing.
void GetPropertyTree(HostCall& call)
{
    const std::u16string name = call.Missing(0) ? std::u16string() : StringFromVariant(call.Any(0), u"");
    const bool inSolutionFolder = !call.Missing(1) && OptionalBoolParam(call.Any(1), false);
    CXPropertyTree* tree = OpenSettingsTree(CString(name.c_str()), inSolutionFolder);
    call.ReturnObject(tree->GetIDispatch(FALSE)); // the tree's one reference
}

// addBuildType and addPackageType: one operation.
void AddBuildType(HostCall& call)
{
    // Reads an optional argument as text, with the fallback for one that was left out. Arguments 0
    // to 3 are declared as required strings in the member table and are read directly.
    auto text = [&](UINT i, const char16_t* fallback = u"") {
        const std::u16string t = call.Missing(i) ? std::u16string(fallback) : StringFromVariant(call.Any(i), fallback);
        return CString(t.c_str());
    };
    BuildTypeRequest request;
    request.name = CString(call.Str(0).c_str());
    request.fileTypes = CString(call.Str(1).c_str());
    request.text3 = CString(call.Str(2).c_str());
    request.text4 = CString(call.Str(3).c_str());
    request.advanceHandler = text(4);
    request.scriptsFolder = text(5);
    request.packageType = text(6);
    request.description = text(7);
    request.flags = call.Missing(8) ? 0 : static_cast<DWORD>(OptionalIntParam(call.Any(8), 0));
    const VARIANT& initialiser = call.Any(9);
    // Just an object is taken as the initialiser; an argument of another type is ignored without
    // an error.
    if (!call.Missing(9) && initialiser.vt == VT_DISPATCH) request.initialiser = initialiser.pdispVal;
    request.page = text(10);
    // This covers an empty text as well as a missing argument, which a fallback passed to text()
    // would not do.
    if (request.page.IsEmpty()) request.page = u"build/build.html";
    request.referenceFile = text(11);
    if (!call.Missing(12)) request.targets = call.Any(12);
    request.versionArgument = text(13, u"1");
    CXPropertyTree* tree = RegisterBuildType(request);
    // When the registration gives no tree, the script gets no answer.
    if (tree) call.ReturnObject(tree->GetIDispatch(FALSE)); // the tree's one reference
}

// --- Accelerators and hot keys -----------------------------------------------------------
// Commands

// The command set a member names: its text, ".main" when it has none.
CString CommandSetOf(const VARIANT& value)
{
    const std::u16string text = StringFromVariant(value, u".main");
    // A missing value and an empty text both mean the main set, so an empty set name is not sent
    // to the main window from here.
    return CString(text.empty() ? u".main" : text.c_str());
}

CTemplateCommand* FindCommand(const CString& set, const CString& name)
{
    // The message carries raw pointers to the two texts, so both must live until it returns. An
    // answer of 0 becomes a null pointer, meaning no such command.
    return reinterpret_cast<CTemplateCommand*>(SendToMainFrame(
        UM_FIND_COMMAND, reinterpret_cast<WPARAM>(set.GetString()), reinterpret_cast<LPARAM>(name.GetString())));
}

// A key for a script: the command of the completed path in the set's table
// (made and registered under that path when there is none) takes the key
// and the asynchronous flag (kept only for a ".script" path), and the set's
// keys are built again. The command table belongs to the user-interface
// thread, so the whole change is made there.
void RegisterAccelerator(HostCall& call)
{
    const CString keys(call.Str(0).c_str());
    CString path(call.Str(1).c_str());
    const CString set = CommandSetOf(call.Any(2));
    const bool runAsync = call.Missing(3) ? false : VariantToInt(call.Any(3), 0) != 0;
    // The key goes to one command in one set, so a pattern that could name several sets is
    // refused, with a line in the output.
    if (set.Find(u'*') >= 0) {
        WriteOutput(u"Application.registerAccelerator() does not accept a wildcard filter parameter.\r\n");
        call.Return(false);
        return;
    }
    // The path must name an existing file. ResolveScriptPath gets the variable itself, and the
    // path as it stands afterwards is the name the command is looked up and registered under.
    if (path.IsEmpty() || ResolveScriptPath(path) == INVALID_FILE_ATTRIBUTES) {
        call.Return(false);
        return;
    }
    bool done = false;
    // The lambda works on this function's locals by reference and its result is read right after,
    // so this depends on RunOnMainThread returning once the work is done.
    RunOnMainThread([&] {
        auto* command = dynamic_cast<CXCommand*>(FindCommand(set, path));
        if (!command) {
            // The cast gives null both for no command and for a command of another class. The
            // second lookup tells them apart, so a command of another class is not replaced and
            // the answer is false.
            if (FindCommand(set, path)) return; // a type's own command: not a script command
            command = new CXCommand(0, path.GetString(), path.GetString(), u"", false);
            if (!SendToMainFrame(UM_REGISTER_COMMAND, reinterpret_cast<WPARAM>(set.GetString()),
                                 reinterpret_cast<LPARAM>(static_cast<CTemplateCommand*>(command)))) {
                // The main window did not take the command, so the creator's reference is given up
                // here and the accelerators stay as they were.
                command->Release();
                return;
            }
        }
        command->SetAcceleratorText(keys);
        command->SetRunAsync(runAsync);
        // The key text alone changes nothing the keyboard uses; the set's accelerators have to be
        // rebuilt after both properties are set.
        SendToMainFrame(UM_REBUILD_ACCELERATORS, reinterpret_cast<WPARAM>(set.GetString()), 0);
        done = true;
    });
    call.Return(done);
}

void UpdateAccelerators(HostCall& call)
{
    const std::u16string set = StringFromVariant(call.Any(0), u"");
    SendToMainFrame(UM_REBUILD_ACCELERATORS, reinterpret_cast<WPARAM>(set.c_str()), 0);
}

void GetHotkey(HostCall& call)
{
    // The key text is asked for under the name with ":hotkey" added, so "Demo" is looked up as
    // "Demo:hotkey".
    const std::u16string name = call.Str(0) + u":hotkey";
    CString keys;
    // The answer comes back through the CString whose address is sent. A name the main window does
    // not know leaves it empty, and so the script gets an empty text.
    SendToMainFrame(UM_GET_COMMAND_KEY_TEXT, reinterpret_cast<WPARAM>(name.c_str()), reinterpret_cast<LPARAM>(&keys));
    call.Return(std::u16string_view(keys.View()));
}

// One pair (key text, script path) per hot key of the main table. The ids
// of the table run without gaps from the first; a command replaced under
// its name by a later one is no longer a hot key of the table.
void GetHotkeyList(HostCall& call)
{
    // The texts are copied out on the main thread, so no command pointer is used after the lambda
    // ends, when the command might be gone. The script objects are built from the copies.
    std::vector<std::pair<CString, CString>> hotkeys;
    RunOnMainThread([&] {
        const CString set(u".main");
        for (UINT id = 20000; id <= 24999; ++id) {
            auto* command = dynamic_cast<CXCommand*>(reinterpret_cast<CTemplateCommand*>(SendToMainFrame(
                UM_GET_COMMAND_BY_ID, reinterpret_cast<WPARAM>(set.GetString()), LPARAM(id))));
            if (!command) {
                // A null cast may mean a command of another class, which is skipped, or an unused
                // id, which ends the scan. Stopping at the first unused id spares up to 5000
                // messages.
                if (!SendToMainFrame(UM_GET_COMMAND_BY_ID, reinterpret_cast<WPARAM>(set.GetString()), LPARAM(id)))
                    break;
                continue;
            }
            if (!command->m_bHotkey || command->m_strPath.IsEmpty() || command->m_strKeyText.IsEmpty()) continue;
            // A replaced command can still be found by its id, but its name now leads to the newer
            // one. Comparing the two keeps the stale entry out of the list.
            if (FindCommand(set, command->m_strName) != command) continue;
            hotkeys.emplace_back(command->m_strKeyText, command->m_strPath);
        }
    });
    auto* list = new CXList;
    for (const auto& [keys, path] : hotkeys) {
        auto* pair = new CXAssociation;
        pair->SetStrings(keys.GetString(), path.GetString());
        list->AddObject(pair->GetIDispatch(FALSE), false);
    }
    call.ReturnObject(list->GetIDispatch(FALSE));
}
// Commands end

// --- Document types -------------------------------------------------------------------

// The type the main window knows for the extension, or null.
CDocTemplate* TemplateFor(const CString& filter)
{
    // The message has two forms: here the index is 0 and the text is given, while
    // GetDocumentTemplateList sends an index and no text.
    return reinterpret_cast<CDocTemplate*>(
        SendToMainFrame(UM_GET_DOCUMENT_TEMPLATE, 0, reinterpret_cast<LPARAM>(filter.GetString())));
}

// The script object of an editor type, or an empty answer for none.
void ReturnDocumentTemplate(HostCall& call, CDocTemplate* type)
{
    auto* editorType = dynamic_cast<CEditorMultiDocTemplate*>(type);
    // The maker is a function pointer that may be unset. Without it, or for a type that is no
    // editor type, the script gets a null object.
    IDispatch* object = editorType && g_makeDocumentTemplateObject ? g_makeDocumentTemplateObject(editorType) : nullptr;
    call.ReturnObject(object);
}

// An optional flag: absent, or not convertible to one, means true.
bool FlagOrTrue(const HostCall& call, UINT i)
{
    if (call.Missing(i)) return true;
    VARIANT flag;
    VariantInit(&flag);
    // Conversion decides: 0 gives false, 1 gives true, and a text that is no boolean counts as
    // true, like a missing argument.
    if (FAILED(VariantChangeType(&flag, const_cast<VARIANT*>(&call.Any(i)), 0, VT_BOOL))) return true;
    return flag.boolVal != VARIANT_FALSE;
}

std::u16string TextOr(const HostCall& call, UINT i, const std::u16string& fallback)
{
    return call.Missing(i) ? fallback : call.Str(i);
}

void CreateDocumentType(HostCall& call)
{
    const std::u16string name = call.Str(0), documentName = call.Str(1), filterName = call.Str(2);
    const CString filter = call.Str(3).c_str();
    // The first definition of an extension wins. A repeated call changes nothing, writes a warning
    // and returns the existing type, so a script that runs twice still gets a usable object.
    if (CDocTemplate* known = TemplateFor(filter)) {
        WriteOutput(CString(u"Warning: A document template for type ") + filter + u" has already been defined.\r\n");
        return ReturnDocumentTemplate(call, known);
    }
    if (!filter.IsEmpty() && filter[0] != u'.')
        call.Fail(u"Invalid filter parameter in call to Application.createDocumentType(). A filter must start with a '.'");
    CString known;
    // A type name already recorded for the extension is kept, even when this call gives another.
    if (!g_typeNameByExtension.Lookup(filter, known)) g_typeNameByExtension.SetAt(filter, name.c_str());
    const bool active = CExpressDocManager::EnterFileType(name.c_str());
    // When EnterFileType answers false, the type is not sent to the main window, and the lookup at
    // the end decides what the script gets.
    if (active) {
        CDocumentTypeInfo info;
        info.fileNewName = name.c_str();
        info.docName = documentName.c_str();
        info.filterName = filterName.c_str();
        info.filterExt = filter;
        info.baseType = TextOr(call, 4, u"").c_str();
        // The keyword folder and the script folder fall back to the type's name, while a missing
        // base type is left empty.
        info.keywordFolder = TextOr(call, 5, name).c_str();
        info.showInFileNew = FlagOrTrue(call, 6);
        info.scriptFolder = TextOr(call, 7, name).c_str();
        // The record lives on this stack frame and is sent by address, so it has to be read before
        // the message returns.
        SendToMainFrame(UM_DEFINE_DOCUMENT_TYPE, 0, reinterpret_cast<LPARAM>(&info));
    }
    // The new type is looked up by its extension instead of being taken from the message's result,
    // so new and existing types reach the script by the same path.
    ReturnDocumentTemplate(call, TemplateFor(filter));
}

void DefineFileGroup(HostCall& call)
{
    CDocumentTypeInfo info;
    info.filterName = call.Str(0).c_str();
    info.filterExt = call.Str(1).c_str();
    info.baseType = TextOr(call, 2, u"").c_str();
    // A file group uses the same message as a document type but has no File/New name, so it is
    // kept out of that dialog.
    info.showInFileNew = 0;
    SendToMainFrame(UM_DEFINE_DOCUMENT_TYPE, 0, reinterpret_cast<LPARAM>(&info));
}

void AddCreateCustomType(HostCall& call)
{
    // The texts are held in named variables because the message carries pointers into them; a
    // temporary would be gone before it was sent.
    const std::u16string name = call.Str(0), description = call.Str(1);
    SendToMainFrame(UM_ADD_CUSTOM_FILE_TYPE, reinterpret_cast<WPARAM>(name.c_str()),
                    reinterpret_cast<LPARAM>(description.c_str()));
}

// The extension a filter names: the text after its last ".", or empty.
CString FilterExtension(const CString& filter)
{
    // The last dot counts: "*.tar.gz" gives "gz". A filter without a dot, or one that ends in a
    // dot, gives an empty text.
    const int dot = filter.ReverseFind(u'.');
    return dot < 0 ? CString() : filter.Mid(dot + 1);
}

// A DocumentTemplate object for a found type: named by its extension
// without the dot and by its File/New name. Read on the user-interface thread.
IDispatch* MakeTypeObject(CDocTemplate* type)
{
    auto* object = new CXDocumentTemplate;
    RunOnMainThread([&] {
        CString filter;
        type->GetDocString(filter, CDocTemplate::filterExt);
        object->m_strFileType = FilterExtension(filter);
        type->GetDocString(object->m_strFileTypeName, CDocTemplate::fileNewName);
    });
    return object->GetIDispatch(FALSE); // the creator's reference passes to the result
}

CString LowerText(const std::u16string& text)
{
    // The extension is lowered before the lookup, so a script may write ".HTML" or ".html" for the
    // same type.
    CString lower = text.c_str();
    lower.MakeLower();
    return lower;
}

void GetDocumentTemplate(HostCall& call)
{
    if (CDocTemplate* type = TemplateFor(LowerText(call.Str(0)))) call.ReturnObject(MakeTypeObject(type));
}

void GetDocumentTemplateList(HostCall& call)
{
    auto* list = new CXList;
    for (int i = 0;; ++i) {
        // The types are asked for by index from 0, and the first index without one ends the list.
        // The loop has no other bound.
        auto* type = reinterpret_cast<CDocTemplate*>(SendToMainFrame(UM_GET_DOCUMENT_TEMPLATE, i, 0));
        if (!type) break;
        auto* userType = dynamic_cast<CUserMultiDocTemplate*>(type);
        bool listed = false;
        // The list keeps user types that are text or image types; the others are passed over
        // without ending the scan. The question is put to the type on the main thread, like the
        // other reads of a type here.
        if (userType) RunOnMainThread([&] { listed = userType->IsTextOrImageType() != FALSE; });
        if (listed) list->AddObject(MakeTypeObject(type), false);
    }
    call.ReturnObject(list->GetIDispatch(FALSE));
}

void GetUserTemplateFolder(HostCall& call)
{
    CDocTemplate* type = TemplateFor(LowerText(call.Str(0)));
    if (!type) return call.Return(std::u16string_view());
    CString folder;
    RunOnMainThread([&] {
        CString handlers;
        if (auto* editorType = dynamic_cast<CEditorMultiDocTemplate*>(type)) handlers = editorType->m_strHandlerFolder;
        // A type without a handler folder of its own, or one that is no editor type, gets the
        // folder derived from its File/New name. "/Templates" is then added to the user's folder
        // for it.
        if (handlers.IsEmpty()) {
            CString name;
            type->GetDocString(name, CDocTemplate::fileNewName);
            handlers = TypeHandlerFolder(name);
        }
        folder = UserCallbackFolder(handlers) + u"/Templates";
    });
    call.Return(folder.View());
}

// --- Workspace tabs ----------------------------------------------------------------------

bool Exists(const CString& path)
{
    // An empty path is refused before the file system is asked. Directories count as existing, so
    // a caller that needs a file must test for that itself.
    return !path.IsEmpty() && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

void AddWorkspaceTab(HostCall& call)
{
    if (!GetMainFrameWindow()) return call.Return(-1L);
    WorkspaceTabInfo info;
    info.name = call.Str(0).c_str();
    info.url = call.Str(1).c_str();
    info.path = call.Str(2).c_str();
    info.image = call.Missing(3) ? CString() : CString(StringFromVariant(call.Any(3), u"").c_str());
    info.option = call.Missing(4) ? 0 : static_cast<int>(VariantToInt(call.Any(4), 0));
    info.tabType = call.Missing(5) ? 0 : static_cast<int>(VariantToInt(call.Any(5), 0));
    // An FTP tab names a site, not a folder.
    if (info.tabType != 4 && !Exists(info.path)) {
        WriteOutput(u"Error: Workspace path \"" + info.path + u"\" is not valid in call to addWorkspaceTab\r\n");
        return call.Return(-1L);
    }
    // The image is optional, but one that is named must exist. A bad path answers -1 with a line
    // in the output, and no tab is added.
    if (!info.image.IsEmpty() && !Exists(info.image)) {
        WriteOutput(u"Error: Workspace image path \"" + info.image +
                    u"\" is not valid in call to addWorkspaceTab\r\n");
        return call.Return(-1L);
    }
    call.Return(static_cast<long>(SendToMainFrame(UM_ADD_WORKSPACE_TAB, 0, reinterpret_cast<LPARAM>(&info))));
}

// Neither a name nor an index is sent: a null name with -1 stands for the current tab.
void ActivateCurrentTab(HostCall&) { SendToMainFrame(UM_ACTIVATE_WORKSPACE_TAB, 0, -1); }

// A number of at least 0 names a tab by its index; anything else by its text.
bool TabIndex(const HostCall& call, long& index)
{
    if (call.Missing(0)) return false;
    const VARIANT& value = call.Any(0);
    VARIANT number;
    VariantInit(&number);
    // A text that reads as a number is taken as an index, so "2" means the tab at index 2 and not
    // one named "2". With -1 the function answers false, and the caller goes on to use the
    // argument as a name.
    if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&value), 0, VT_I4))) return false;
    index = number.lVal;
    return index >= 0;
}

std::u16string TabText(const HostCall& call) { return call.Missing(0) ? std::u16string() : StringFromVariant(call.Any(0), u""); }

void SelectWorkspaceTab(HostCall& call)
{
    long index = -1;
    // An index travels in the last parameter with no name, and a name in the first with -1 as the
    // index. The main window tells the two requests apart that way.
    if (TabIndex(call, index)) return call.Return(SendToMainFrame(UM_ACTIVATE_WORKSPACE_TAB, 0, index) != 0);
    const std::u16string name = TabText(call);
    if (name.empty()) return call.Return(false);
    call.Return(SendToMainFrame(UM_ACTIVATE_WORKSPACE_TAB, reinterpret_cast<WPARAM>(name.c_str()), -1) != 0);
}

void UpdateWorkspaceTab(HostCall& call)
{
    long index = -1;
    if (TabIndex(call, index)) SendToMainFrame(UM_UPDATE_WORKSPACE_TAB, 0, index);
    const std::u16string name = TabText(call);
    if (!name.empty()) SendToMainFrame(UM_UPDATE_WORKSPACE_TAB, reinterpret_cast<WPARAM>(name.c_str()), -1);
}

void GetWorkspaceTab(HostCall& call)
{
    const std::u16string name = TabText(call);
    if (name.empty()) return;
    // A tab is found by its window, or, while its view has none, by the
    // panel knowing its name (-1 answers a name it has not).
    const LPARAM text = reinterpret_cast<LPARAM>(name.c_str());
    if (!SendToMainFrame(UM_GET_WORKSPACE_TAB, 0, text) &&
        SendToMainFrame(UM_WORKSPACE_TAB_VISIBLE, static_cast<WPARAM>(text), -1) == -1)
        return;
    call.ReturnObject((new CXWorkspaceTab(name.c_str()))->GetIDispatch(FALSE));
}

void GetWorkspaceTabIndex(HostCall& call)
{
    // With no name in the message, the same request that looks up a named tab is used to ask for
    // the index. Without a main window the answer is -1.
    call.Return(GetMainFrameWindow() ? static_cast<long>(SendToMainFrame(UM_GET_WORKSPACE_TAB, 0, 0)) : -1L);
}

// --- Smart keys ----------------------------------------------------------------------------

void RegisterSmartKeyHandler(HostCall& call)
{
    SmartKeyRegistration request;
    request.pattern = call.Str(0).c_str();
    request.key = call.Str(1).c_str();
    request.scriptPath = call.Path(2).c_str();
    request.handlerText = call.Str(3).c_str();
    request.active = call.Missing(4) ? true : VariantToBool(call.Any(4), true);
    const long order = call.Missing(5) ? 0 : VariantToInt(call.Any(5), 0);
    // A negative value counts as 0, so the main window does not get a negative delay.
    request.delayMs = order < 0 ? 0 : static_cast<int>(order);
    // The script must be a file, not a folder. Existence is tested first because the attributes of
    // a missing path have every bit set, the directory bit included.
    if (!Exists(request.scriptPath) || (::GetFileAttributes(request.scriptPath) & FILE_ATTRIBUTE_DIRECTORY)) {
        WriteOutput(u"Error: script path \"" + request.scriptPath + u"\" is not valid in call to registerOnKeyHandler\r\n");
        return call.Return(false);
    }
    call.Return(SendToMainFrame(UM_MATCH_DOCUMENT_TEMPLATES, 0, reinterpret_cast<LPARAM>(&request)) != 0);
}

constexpr HostParam S = PStr, I = PInt, B = PBool, A = PAny;
constexpr HostParam V = Opt(kNone);
constexpr HostTarget DefineType = MessageTarget(UM_DEFINE_DOCUMENT_TYPE);
constexpr HostTarget AddCustomType = MessageTarget(UM_ADD_CUSTOM_FILE_TYPE);
constexpr HostTarget ActivateTab = MessageTarget(UM_ACTIVATE_WORKSPACE_TAB);
constexpr HostTarget UpdateTab = MessageTarget(UM_UPDATE_WORKSPACE_TAB);
constexpr HostTarget GetTab = MessageTarget(UM_GET_WORKSPACE_TAB);
constexpr HostTarget SmartKeys = MessageTarget(UM_MATCH_DOCUMENT_TEMPLATES);
constexpr HostTarget TypeLookup = MessageTarget(UM_GET_DOCUMENT_TEMPLATE);

// The order of a row's parameters is the index its handler reads them by, so adding or moving one
// means changing both. Entries marked V may be left out by the script, and the handler has to
// allow for that. Two pairs of names share a handler: addPackageType with addBuildType, and
// addCreateCustomType with addNewMenuDialogItem.
const HostMemberRow kRows[] = {
    // Document, package and build types.
    {u"createDocumentType", Method, {S, S, S, S, V, V, V, V}, VT_DISPATCH, false, UI, DefineType, true,
     CreateDocumentType},
    {u"defineFileGroup", Method, {S, S, V}, VT_EMPTY, false, UI, DefineType, true, DefineFileGroup},
    {u"addCreateCustomType", Method, {S, S}, VT_EMPTY, false, UI, AddCustomType, true, AddCreateCustomType},
    {u"addNewMenuDialogItem", Method, {S, S}, VT_EMPTY, false, UI, AddCustomType, true, AddCreateCustomType},
    {u"getDocumentTemplate", Method, {S}, VT_VARIANT, false, UI, TypeLookup, false, GetDocumentTemplate},
    {u"getDocumentTemplateList", Method, {}, VT_DISPATCH, false, UI, TypeLookup, false, GetDocumentTemplateList},
    {u"getUserTemplateFolder", Method, {S}, VT_BSTR, false, UI, TypeLookup, false, GetUserTemplateFolder},
    {u"addPackageType", Method, {S, S, S, S, V, V, V, V, V, V, V, V, V, V}, VT_VARIANT, false, Caller, kNoTarget, true,
     AddBuildType},
    {u"addBuildType", Method, {S, S, S, S, V, V, V, V, V, V, V, V, V, V}, VT_VARIANT, false, Caller, kNoTarget, true,
     AddBuildType},
    {u"getPropertyTree", Method, {V, V}, VT_DISPATCH, false, Caller, kNoTarget, false, GetPropertyTree},
    // Registry and clipboards.
    {u"getRegistryValue", Method, {S, S, S}, VT_VARIANT, false, Caller, kNoTarget, false, GetRegistryValue},
    {u"setRegistryValue", Method, {S, S, S, V}, VT_BOOL, false, Caller, kNoTarget, true, SetRegistryValue},
    {u"getRegistrySubkeys", Method, {S, S}, VT_VARIANT, false, Caller, kNoTarget, false, GetRegistrySubkeys},
    {u"getClipboardText", Method, {}, VT_VARIANT, false, Caller, kNoTarget, false, GetClipboardText},
    {u"setClipboardText", Method, {A}, VT_BOOL, false, Caller, kNoTarget, true, SetClipboardText},
    {u"getPrivateClipboard", Method, {V}, VT_VARIANT, false, Caller, kNoTarget, false, GetPrivateClipboard},
    {u"setPrivateClipboard", Method, {A, V}, VT_EMPTY, false, Caller, kNoTarget, true, SetPrivateClipboard},
    // Keys.
    {u"simulateKeyPress", Method, {I, B, B}, VT_BOOL, false, Caller, kNoTarget, true, SimulateKeyPress},
    {u"simulateKeyPressEx", Method, {V}, VT_EMPTY, false, Caller, kNoTarget, true, SimulateKeyPressEx},
    {u"isKeyDown", Method, {I}, VT_BOOL, false, Caller, kNoTarget, false, IsKeyDown},
    {u"getKeyState", Method, {V}, VT_BOOL, false, Caller, kNoTarget, false, KeyState},
    {u"getNextKey", Method, {V, V}, VT_VARIANT, false, Caller, kNoTarget, false, GetNextKey},
    {u"registerAccelerator", Method, {S, S, V, V}, VT_BOOL, false, UI, MessageTarget(UM_REGISTER_COMMAND), true,
     RegisterAccelerator},
    {u"updateAccelerators", Method, {V}, VT_EMPTY, false, UI, MessageTarget(UM_REBUILD_ACCELERATORS), false,
     UpdateAccelerators},
    {u"getHotkey", Method, {S}, VT_BSTR, false, UI, MessageTarget(UM_GET_COMMAND_KEY_TEXT), false, GetHotkey},
    {u"getHotkeyList", Method, {}, VT_DISPATCH, false, UI, MessageTarget(UM_GET_COMMAND_BY_ID), false,
     GetHotkeyList},
    // Workspace tabs.
    {u"addWorkspaceTab", Method, {S, S, S, V, V, V}, VT_VARIANT, false, UI, kNoTarget, true, AddWorkspaceTab},
    {u"activateCurrentTab", Method, {}, VT_VARIANT, false, UI, ActivateTab, false, ActivateCurrentTab},
    {u"selectWorkspaceTab", Method, {V}, VT_BOOL, false, UI, ActivateTab, false, SelectWorkspaceTab},
    {u"updateWorkspaceTab", Method, {V}, VT_EMPTY, false, UI, UpdateTab, false, UpdateWorkspaceTab},
    {u"getWorkspaceTab", Method, {V}, VT_VARIANT, false, UI, GetTab, false, GetWorkspaceTab},
    {u"getWorkspaceTabIndex", Method, {}, VT_I4, false, Caller, kNoTarget, false, GetWorkspaceTabIndex},
    // Settings, named directories, colours, smart keys.
    {u"getConfiguration", Method, {S, S, S}, VT_BSTR, false, Caller, kNoTarget, false, GetConfiguration},
    {u"setConfiguration", Method, {S, S, S}, VT_EMPTY, false, Caller, kNoTarget, true, SetConfiguration},
    {u"addNamedDirectory", Method, {S, S}, VT_EMPTY, false, Caller, kNoTarget, true, AddNamedDirectory},
    {u"expandNamedDirectoryPath", Method, {S}, VT_BSTR, false, Caller, kNoTarget, false, ExpandNamedDirectory},
    {u"getNamedDirectoryList", Method, {}, VT_DISPATCH, false, Caller, kNoTarget, false, NamedDirectoryList},
    {u"getColorStyle", Method, {S}, VT_BSTR, false, Caller, kNoTarget, false, GetColorStyle},
    {u"setColorStyle", Method, {S, S}, VT_BSTR, false, Caller, kNoTarget, true, SetColorStyle},
    {u"registerSmartKeyHandler", Method, {S, S, S, S, V, V}, VT_BOOL, false, Caller, SmartKeys, true, RegisterSmartKeyHandler},
    // The macro recorder.
    {u"startMacroRecord", Method, {}, VT_BOOL, false, Caller, kNoTarget, false, StartMacroRecord},
    {u"endMacroRecord", Method, {}, VT_VARIANT, false, Caller, kNoTarget, false, EndMacroRecord},
    {u"pauseResumeMacroRecord", Method, {B}, VT_EMPTY, false, Caller, kNoTarget, false, PauseResumeMacroRecord},
    {u"inMacroRecord", Method, {}, VT_BOOL, false, Caller, kNoTarget, false, InMacroRecord},
    {u"macroRecordPaused", Method, {}, VT_BOOL, false, Caller, kNoTarget, false, MacroRecordPaused},
    {u"insertMacroCode", Method, {S}, VT_EMPTY, false, Caller, kNoTarget, true, InsertMacroCode},
    {u"insertMacroLibraryCode", Method, {S}, VT_EMPTY, false, Caller, kNoTarget, true, InsertMacroLibraryCode},
    {u"doNotRecordDoCommand", Method, {S}, VT_EMPTY, false, Caller, kNoTarget, false, DoNotRecordDoCommand},
    {u"createRecordMacroContext", Method, {S}, VT_VARIANT, false, Caller, kNoTarget, false, CreateRecordMacroContext},
};

} // namespace

// The span points into the constant table above, which lives as long as the program, so callers
// may keep it.
std::span<const HostMemberRow> ApplicationSystemMembers() { return kRows; }
