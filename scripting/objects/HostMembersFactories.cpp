// The Host members that make objects, menus and toolbars. Members whose
// object class the program does not have yet name the class as their
// target and refuse until it is there.
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/CXArray.h"
#include "app/shared/CXAssociation.h"
#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "app/shared/CXMap.h"
#include "app/shared/CXRect.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/CXRange.h"
#include "app/shared/CXToken.h"
#include "app/shared/PathRoutines.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/fileops.h"
#include "platform/com/objbase.h"
#include "scripting/CXHost.h"
#include "platform/win/menus/menus.h"
#include "scripting/objects/ScriptGlobals.h"
#include "scripting/objects/ScriptMenus.h"
#include "scriptobjects/ui/CXMenu.h"
#include "scriptobjects/ui/CXOutput.h"
#include "projects/CXPackage.h"
#include "projects/mail/CXPOP3.h"
#include "projects/mail/CXSMTP.h"
#include "projects/ftp/CXftp.h"
#include "projects/CXTool.h"
// Progress bar
#include "scriptobjects/ui/CXLayoutRect.h"
#include "scriptobjects/ui/CXProgressBar.h"
#include "scriptobjects/data/CXOption.h"
// Progress bar end
#include "scriptobjects/ui/CXToolBar.h"
#include "framework/menus/COXMenuBar.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "scriptobjects/data/CXFile.h"
// Commands
#include "app/shared/NamedFolders.h"
#include "platform/base/file.h"
#include "scripting/HostScriptData.h"
#include "scriptobjects/data/CXCommand.h"
#include "scriptobjects/data/CXDynamicMenu.h"
// Commands end
#include "java/CXMSJDebug.h"
#include "java/CXProcess.h"
#include "java/process/CXProgramCounter.h"
#include "html/CWebBrowserApplication.h"
#include "html/IEWrapper.h"

namespace {

void NewPoint(HostCall& call) { call.ReturnObject(call.host.NewPoint(call.Any(0), call.Any(1))); }

void NewList(HostCall& call) { call.ReturnObject(call.host.NewList(call.Any(0))); }

// A script's toolbar outlives the script that made it: the object is kept
// as the global "ToolBar." + name, where getToolBar finds it. A later bar
// of the same name takes the entry; the older one goes with its last
// reference.
void NewToolBar(HostCall& call)
{
    const std::u16string name = call.Str(0);
    VARIANT bar = call.host.NewToolBar(name.c_str(), call.Any(1), call.Any(2));
    if (V_VT(&bar) == VT_DISPATCH && bar.pdispVal) SetScriptGlobal(u"ToolBar." + name, bar);
    call.ReturnVariant(bar);
    VariantClear(&bar);
}

// The toolbar a script stored as the global "ToolBar." + name; "Main"
// (that letter case only) always answers: the main toolbar's object, made
// and stored the first time.
void GetToolBar(HostCall& call)
{
    const std::u16string name = call.Str(0);
    VARIANT bar;
    VariantInit(&bar);
    if (GetScriptGlobal(u"ToolBar." + name, bar)) {
        call.ReturnVariant(bar);
    } else if (name == u"Main") {
        // The object stands for the main window's own toolbar: its buttons,
        // show and hide reach that bar.
        COXCoolToolBar* mainBar = nullptr;
        RunOnMainThread([&] {
            auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
            // The menu bar shares the toolbar's id; the toolbar is the other one.
            for (POSITION pos = frame ? frame->m_listControlBars.GetHeadPosition() : nullptr; pos && !mainBar;) {
                auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos));
                if (bar && bar->GetDlgCtrlID() == AFX_IDW_TOOLBAR && !bar->IsKindOf(RUNTIME_CLASS(COXMenuBar)))
                    mainBar = dynamic_cast<COXCoolToolBar*>(bar);
            }
        });
        V_VT(&bar) = VT_DISPATCH;
        bar.pdispVal = (new CXToolBar(u"Main", mainBar, u""))->GetIDispatch(FALSE);
        SetScriptGlobal(u"ToolBar.Main", bar);
        call.ReturnVariant(bar);
    }
    VariantClear(&bar);
}

void NewToolBarButton(HostCall& call)
{
    const std::u16string kind = call.Str(0);
    VARIANT button = call.host.NewToolBarButton(kind.c_str());
    call.ReturnVariant(button);
    VariantClear(&button);
}

void NewAssociation(HostCall& call)
{
    auto* association = new CXAssociation;
    association->SetKey(call.Any(0));
    association->SetValueMember(call.Any(1));
    call.ReturnObject(association->GetIDispatch(FALSE));
}

void NewRange(HostCall& call)
{
    const long startLine = call.Int(0);
    const long startChar = call.Int(1);
    const long endLine = call.Missing(2) ? startLine : call.Int(2);
    const long endChar = call.Missing(3) ? startChar : call.Int(3);
    call.ReturnObject((new CXRange(int(startLine), int(startChar), int(endLine), int(endChar)))->GetIDispatch(FALSE));
}

void NewMap(HostCall& call) { call.ReturnObject((new CXMap)->GetIDispatch(FALSE)); }

// The size is the array's growth step; -1 (or any size below 1) its default.
void NewArray(HostCall& call) { call.ReturnObject((new CXArray(int(call.Int(0))))->GetIDispatch(FALSE)); }

// A left not below the right is a width, a top not below the bottom a
// height: the rectangle is then centred on the main window that way.
void NewLayoutRect(HostCall& call) { call.ReturnObject((new CXLayoutRect)->GetIDispatch(FALSE)); }

void NewRect(HostCall& call)
{
    RECT rect{int(call.Int(0)), int(call.Int(1)), int(call.Int(2)), int(call.Int(3))};
    RECT window{};
    if (HWND main = GetMainFrameWindow()) GetWindowRect(main, &window);
    if (rect.left >= rect.right) {
        const int width = rect.left;
        rect.left = window.left + (window.right - window.left) / 2 - width / 2;
        rect.right = rect.left + width;
    }
    if (rect.top >= rect.bottom) {
        const int height = rect.top;
        rect.top = window.top + (window.bottom - window.top) / 2 - height / 2;
        rect.bottom = rect.top + height;
    }
    call.ReturnObject((new CXRect(rect))->GetIDispatch(FALSE));
}

void NewToken(HostCall& call)
{
    auto* token = new CXToken;
    const std::u16string text = call.Str(0);
    token->m_strString = CString(text.data(), int(text.size()));
    token->m_nLineIndex = call.Int(1);
    token->m_nCharIndex = call.Int(2);
    call.ReturnObject(token->GetIDispatch(FALSE));
}

void NewFile(HostCall& call)
{
    CString path = CXFile::PathFromVariant(call.Any(0));
    const std::u16string_view view = path.View();
    if (view.rfind(u"\\\\", 0) == 0 || view.rfind(u"//", 0) == 0) {
        CString mapped;
        if (MapToDriveBasedPath(path, mapped)) path = mapped;
    }
    call.ReturnObject((new CXFile(path))->GetIDispatch(FALSE));
}

// A browser application for a script: the program's own, which shows pages
// in the user's browser, wrapped so that the script's last reference lets it go.
void CreateBrowserApplication(HostCall& call)
{
    CWebBrowserApplication::RegisterType();
    IDispatch* browser = nullptr;
    if (FAILED(CoCreateInstance(CLSID_InternetExplorer, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                IID_IDispatch, reinterpret_cast<void**>(&browser))) ||
        !browser)
        return;
    IEWrapper* wrapper = IEWrapper::Wrap(browser);
    call.ReturnObject(wrapper->GetIDispatch(FALSE));
}

// Outside objects come only from the layer's class table; "Netscape" stands
// for a program this system does not have.
void CreateObject(HostCall& call)
{
    const CString id(call.Str(0).c_str());
    if (id.CompareNoCase(u"InternetExplorer") == 0) return CreateBrowserApplication(call);
    if (id.IsEmpty() || id.CompareNoCase(u"Netscape") == 0) return;
    CLSID clsid{};
    const HRESULT found = id[0] == u'{' ? CLSIDFromString(id.GetString(), &clsid) : CLSIDFromProgID(id.GetString(), &clsid);
    if (FAILED(found)) return;
    IDispatch* object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&object))) ||
        !object)
        return;
    call.ReturnObject(object);
}

// Menus. A Menu object for a handle in a set.
IDispatch* MenuObject(const CString& label, const CString& set, HMENU menu)
{
    return (new CXMenu(label.GetString(), set.GetString(), menu))->GetIDispatch(FALSE);
}

HMENU MenuBarOf(const CString& dottedSet)
{
    return reinterpret_cast<HMENU>(SendToMainFrame(UM_GET_SCRIPT_MENU, 0, reinterpret_cast<LPARAM>(dottedSet.GetString())));
}

void GetMenu(HostCall& call)
{
    const CString name(call.Str(0).c_str());
    const CString set(call.Str(1).c_str());
    if (set.Find(u'*') >= 0) {
        // Every menu set: the main menu's; the document types' menus come
        // with their templates' menus.
        auto* list = new CXList;
        if (HMENU sub = FindOrAppendSubmenu(MenuBarOf(u".main"), name))
            list->AddObject(MenuObject(name, u".main", sub), false);
        call.ReturnObject(list->GetIDispatch(FALSE));
        return;
    }
    const CString dotted = DottedMenuSet(set);
    HMENU menu = nullptr;
    if (name.CompareNoCase(u"$Context") == 0) {
        menu = reinterpret_cast<HMENU>(SendToMainFrame(UM_GET_MENU_HANDLE, 0, reinterpret_cast<LPARAM>(set.GetString())));
    } else {
        menu = MenuBarOf(dotted);
        if (name.CompareNoCase(u"main") != 0) menu = FindOrAppendSubmenu(menu, name);
    }
    if (::IsMenu(menu)) call.ReturnObject(MenuObject(name, dotted, menu));
}

void NewMenu(HostCall& call)
{
    const CString label(call.Str(0).c_str());
    CString set = DottedMenuSet(CString(call.Str(1).c_str()));
    const CString after(call.Str(2).c_str());
    auto* parent = static_cast<CXMenu*>(VariantToObject(call.Any(3), RUNTIME_CLASS(CXMenu)));
    if (parent) set = parent->m_strFileType;
    if (!after.IsEmpty()) {
        HMENU into = parent ? parent->m_hMenu : MenuBarOf(set);
        const int anchor = FindMenuAnchor(into, after, false);
        if (anchor < 0) return;
        HMENU created = ::CreatePopupMenu();
        if (!::InsertMenu(into, UINT(anchor + 1), MF_BYPOSITION | MF_POPUP | MF_STRING,
                          reinterpret_cast<UINT_PTR>(created), label.GetString())) {
            ::DestroyMenu(created);
            return;
        }
        AddScriptMenuHandle(created);
        call.ReturnObject(MenuObject(label, set, created));
        return;
    }
    HMENU created = ::CreatePopupMenu();
    if (parent) {
        if (!::AppendMenu(parent->m_hMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(created), label.GetString())) {
            ::DestroyMenu(created);
            return;
        }
    }
    AddScriptMenuHandle(created);
    call.ReturnObject(MenuObject(label, set, created));
}

// Progress bar
// Only a running script gets a progress bar: its dialog's Cancel stops that
// run. A page's Host, which belongs to no script, answers empty.
void NewProgressBar(HostCall& call)
{
    CXScript* script = call.Script();
    if (!script) return;
    auto* bar = new CXProgressBar;
    const std::u16string title = call.Str(0);
    const std::u16string text = call.Str(1);
    bar->MakeDialog(script, title.c_str(), text.c_str(), call.Int(2), call.Int(3), call.Int(4));
    call.ReturnObject(bar->GetIDispatch(FALSE));
}
// Progress bar end
// Commands
// A command for a script that can be found: its path completed, the name
// its table key, the text its prompt and the flag its asynchronous run
// (kept only for a ".script" path). No id until a table registers it.
void NewCommand(HostCall& call)
{
    CString path(call.Str(0).c_str());
    if (path.IsEmpty() || ResolveScriptPath(path) == INVALID_FILE_ATTRIBUTES) return;
    const std::u16string name = call.Str(1);
    const std::u16string text = call.Str(2);
    auto* command = new CXCommand(0, path.GetString(), name.c_str(), text.c_str(), call.Bool(3));
    call.ReturnObject(command->GetIDispatch(FALSE));
}

// A popup the handler script fills each time it opens, in a script's menu:
// after the item whose text (cut at its tab) is `after`, or at the end. The
// handler's OnInitAccelerators gets the menu's command set at once, so it
// can define its items' commands and keys before the popup first opens.
void NewDynamicMenu(HostCall& call)
{
    auto* parent = static_cast<CXMenu*>(VariantToObject(call.Any(2), RUNTIME_CLASS(CXMenu)));
    if (!parent || !::IsMenu(parent->m_hMenu)) return;
    const CString label(call.Str(0).c_str());
    const CString after(call.Str(1).c_str());
    CString handler(call.Str(3).c_str());
    CString resolved = handler;
    if (!resolved.IsEmpty() && ResolveScriptPath(resolved) != INVALID_FILE_ATTRIBUTES) handler = resolved;
    HMENU popup = ::CreatePopupMenu();
    BOOL placed = FALSE;
    if (!after.IsEmpty()) {
        const int anchor = FindMenuAnchor(parent->m_hMenu, after, true);
        if (anchor >= 0)
            placed = ::InsertMenu(parent->m_hMenu, UINT(anchor + 1), MF_BYPOSITION | MF_POPUP | MF_STRING,
                                  reinterpret_cast<UINT_PTR>(popup), label.GetString());
    } else {
        placed = ::AppendMenu(parent->m_hMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                              label.GetString());
    }
    if (!placed) {
        ::DestroyMenu(popup);
        return;
    }
    AddScriptMenuHandle(popup);
    auto* menu = new CXDynamicMenu(label.GetString(), parent->m_strFileType.GetString(), popup, handler.GetString(),
                                   call.Bool(4), call.Bool(5), call.Bool(6));
    CXDynamicMenu::Register(menu);
    VARIANT set;
    VariantInit(&set);
    SetVariantString(set, std::u16string(menu->m_strCommandSet.View()));
    VARIANT result;
    VariantInit(&result);
    CallScriptFunctionArgs(&set, std::u16string(handler.View()), u"OnInitAccelerators", &result);
    VariantClear(&result);
    VariantClear(&set);
    call.ReturnObject(menu->GetIDispatch(FALSE));
}
// Commands end

// Reached only once the target's class is registered without the member
// having been built for it: the same refusal as before.
void NewOption(HostCall& call)
{
    auto* option = new CXOption(call.Str(0).c_str(), call.Any(1), static_cast<int>(call.Int(2)), call.Str(3).c_str());
    call.ReturnObject(option->GetIDispatch(FALSE)); // the option's one reference
}

// A console program run as an interactive session (Process.run).
void NewProcess(HostCall& call) { call.ReturnObject((new CXProcess)->GetIDispatch(FALSE)); }
// A program counter with no mark yet; the script holds its one reference.
void NewProgramCounter(HostCall& call) { call.ReturnObject(new CXProgramCounter); }

// A package of a built-in type over folders that exist (made when missing).
// The program defines no package types beyond the built-in ones, so any
// other type is refused like a built-in one whose folders cannot be made.
void NewPackage(HostCall& call)
{
    const std::u16string type = call.Str(0);
    CString folder = call.Path(1).c_str();
    if (folder.GetLength() > 1 && (folder.Right(1) == u"\\" || folder.Right(1) == u"/"))
        folder.Delete(folder.GetLength() - 1);
    const CString output = call.Missing(2) ? folder : CString(call.Path(2).c_str());
    CString name = call.Str(3).c_str();
    const CString fileTypes = call.Str(4).c_str();
    const CString extra = call.Str(5).c_str();
    if (name.IsEmpty() && CString(type.c_str()).CompareNoCase(u"Java") != 0) GetFileNamePart(folder, name);
    CreateDirectoryPath(folder);
    CreateDirectoryPath(output);
    bool builtIn = false;
    for (const char16_t* known : {u"Custom", u"Java", u"HTML", u"HTM", u"VRML"})
        builtIn = builtIn || CString(type.c_str()).CompareNoCase(known) == 0;
    auto isFolder = [](const CString& path) {
        const DWORD attributes = ::GetFileAttributes(path);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    if (!builtIn || !isFolder(folder) || !isFolder(output))
        call.Fail(u"Build type, \"" + type + u"\", is not a valid type in call to Host.newPackage()");
    auto* package = new CXPackage(type.c_str(), fileTypes, folder, output, name, extra);
    call.ReturnObject(package->GetIDispatch(FALSE)); // the package's one reference
}

// An Output object given keeps the tool's output in its tab; the text
// "MSJDebug" (in any case) asks for the VM debugger's object instead.
void NewTool(HostCall& call)
{
    const VARIANT& given = call.Any(0);
    const VARIANT* arg = V_VT(&given) == (VT_VARIANT | VT_BYREF) && given.pvarVal ? given.pvarVal : &given;
    if (V_VT(arg) == VT_BSTR && arg->bstrVal && CString(arg->bstrVal).CompareNoCase(u"MSJDebug") == 0)
        return call.ReturnObject((new CXMSJDebug)->GetIDispatch(FALSE)); // its one reference
    auto* tool = new CXTool;
    if (V_VT(arg) == VT_DISPATCH && dynamic_cast<CXOutput*>(CCmdTarget::FromIDispatch(V_DISPATCH(arg))))
        tool->SetOutput(*arg);
    call.ReturnObject(tool->GetIDispatch(FALSE)); // the tool's one reference
}

// The mail clients; FTP connections are not in this version; any other
// type gives an empty value.
void NewInternetConnection(HostCall& call)
{
    std::u16string type = call.Str(0);
    for (auto& c : type)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (type == u"smtp") return call.ReturnObject((new CXSMTP)->GetIDispatch(FALSE)); // its one reference
    if (type == u"pop3") return call.ReturnObject((new CXPOP3)->GetIDispatch(FALSE));
    if (type == u"ftp") return call.ReturnObject((new CXftp(call.Str(1).c_str()))->GetIDispatch(FALSE));
}

using enum HostKind;
using enum HostThread;

const HostMemberRow kRows[] = {
    {u"createObject", Method, {PStr}, VT_VARIANT, true, Caller, kNoTarget, true, CreateObject},
    {u"newMap", Method, {}, VT_DISPATCH, false, Caller, kNoTarget, false, NewMap},
    {u"newList", Method, {Opt(kNone)}, VT_DISPATCH, false, Caller, kNoTarget, false, NewList},
    {u"newAssociation", Method, {PAny, PAny}, VT_DISPATCH, false, Caller, kNoTarget, false, NewAssociation},
    {u"newRange", Method, {PAny, PAny, Opt(kNone), Opt(kNone)}, VT_DISPATCH, false, Caller, kNoTarget, false,
     NewRange},
    {u"newArray", Method, {Opt(DefInt(-1))}, VT_DISPATCH, false, Caller, kNoTarget, false, NewArray},
    {u"newPoint", Method, {Opt(DefInt(0)), Opt(DefInt(0))}, VT_DISPATCH, false, Caller, kNoTarget, false, NewPoint},
    {u"newRect", Method, {Opt(DefInt(0)), Opt(DefInt(0)), Opt(DefInt(0)), Opt(DefInt(0))}, VT_DISPATCH, false, Caller,
     kNoTarget, false, NewRect},
    {u"newToken", Method, {PStr, PInt, PInt}, VT_DISPATCH, false, Caller, kNoTarget, false, NewToken},
    {u"newFile", Method, {Opt(DefText(u""))}, VT_DISPATCH, true, Caller, kNoTarget, false, NewFile},
    {u"newProgressBar", Method, {PStr, Opt(DefText(u"")), Opt(DefInt(0)), Opt(DefInt(100)), Opt(DefInt(10))},
     VT_VARIANT, true, UI, ClassTarget(u"ProgressBar"), false, NewProgressBar},
    {u"newProcess", Method, {}, VT_DISPATCH, true, Caller, ClassTarget(u"Process"), false, NewProcess},
    {u"newProgramCounter", Method, {}, VT_DISPATCH, false, Caller, ClassTarget(u"ProgramCounter"), false, NewProgramCounter},
    {u"newLayoutRect", Method, {}, VT_DISPATCH, false, Caller, ClassTarget(u"LayoutRect"), false, NewLayoutRect},
    {u"newOption", Method, {PStr, PAny, Opt(DefInt(0)), Opt(DefText(u""))}, VT_DISPATCH, false, Caller,
     ClassTarget(u"Option"), false, NewOption},
    {u"newTool", Method, {Opt(kNone)}, VT_DISPATCH, true, Caller, ClassTarget(u"Tool"), false, NewTool},
    {u"newCommand", Method, {PStr, PStr, Opt(DefText(u"")), Opt(DefBool(false))}, VT_VARIANT, false, Caller,
     ClassTarget(u"Command"), false, NewCommand},
    {u"newInternetConnection", Method, {PStr, PStr}, VT_VARIANT, false, Caller, kNoTarget, false,
     NewInternetConnection},
    {u"newPackage", Method, {PAny, PAny, Opt(kNone), Opt(DefText(u"")), Opt(DefText(u"")), Opt(DefText(u""))},
     VT_DISPATCH, true, Caller, ClassTarget(u"Package"), false, NewPackage},
    {u"getMenu", Method, {PStr, PStr}, VT_VARIANT, true, UI, MessageTarget(UM_GET_SCRIPT_MENU), false, GetMenu},
    {u"newMenu", Method, {PStr, PStr, PStr, Opt(kNone)}, VT_VARIANT, true, Caller, kNoTarget, false, NewMenu},
    {u"newDynamicMenu", Method,
     {PStr, PStr, PAny, Opt(DefText(u"")), Opt(DefBool(false)), Opt(DefBool(false)), Opt(DefBool(false))}, VT_VARIANT,
     true, UI, ClassTarget(u"DynamicMenu"), false, NewDynamicMenu},
    {u"newToolBar", Method, {PStr, Opt(DefText(u"")), Opt(DefText(u""))}, VT_VARIANT, true, UI,
     MessageTarget(UM_CREATE_SCRIPT_TOOLBAR), false, NewToolBar},
    {u"getToolBar", Method, {PStr}, VT_VARIANT, true, Caller, kNoTarget, false, GetToolBar},
    {u"newToolBarButton", Method, {PStr}, VT_VARIANT, true, UI, MessageTarget(UM_NEW_TOOLBAR_BUTTON), false,
     NewToolBarButton},
};

} // namespace

std::span<const HostMemberRow> HostFactoryMembers() { return kRows; }
