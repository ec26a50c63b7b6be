// Active Scripting: the interfaces between a host and a script engine.
//
// A host creates an engine by language name (CreateScriptEngine in
// ScriptEngines.h), gives it a site (SetScriptSite), names the objects scripts
// may reach (AddNamedItem; the engine asks the site for each through
// GetItemInfo), parses text (IActiveScriptParse::ParseScriptText) and moves it
// through its states. Errors in a script reach the site as an
// IActiveScriptError with the exception, the source cookie, line and column
// of the fault and the text of that line.
//
// The 64-bit layout is the only one: the source cookie is pointer-sized.
// Interface ids are the documented values.
#pragma once

#include "platform/com/oaidl.h"

using DWORDLONG = ULONGLONG;

// ---------------------------------------------------------------------------
// States. Uninitialized: no site. Initialized: a site, code parsed but not
// run. Started: code runs (immediate code runs on entering this state).
// Connected: events are hooked up as well. Disconnected: events are off but
// the state is kept. Closed: the engine released everything.
enum SCRIPTSTATE {
    SCRIPTSTATE_UNINITIALIZED = 0,
    SCRIPTSTATE_STARTED = 1,
    SCRIPTSTATE_CONNECTED = 2,
    SCRIPTSTATE_DISCONNECTED = 3,
    SCRIPTSTATE_CLOSED = 4,
    SCRIPTSTATE_INITIALIZED = 5,
};

enum SCRIPTTHREADSTATE {
    SCRIPTTHREADSTATE_NOTINSCRIPT = 0,
    SCRIPTTHREADSTATE_RUNNING = 1,
};

using SCRIPTTHREADID = DWORD;
constexpr SCRIPTTHREADID SCRIPTTHREADID_CURRENT = static_cast<SCRIPTTHREADID>(-1);
constexpr SCRIPTTHREADID SCRIPTTHREADID_BASE = static_cast<SCRIPTTHREADID>(-2);
constexpr SCRIPTTHREADID SCRIPTTHREADID_ALL = static_cast<SCRIPTTHREADID>(-3);

// AddNamedItem flags
constexpr DWORD SCRIPTITEM_ISVISIBLE = 0x00000002;     // the name is a global of the script
constexpr DWORD SCRIPTITEM_ISSOURCE = 0x00000004;      // the item fires events scripts may handle
constexpr DWORD SCRIPTITEM_GLOBALMEMBERS = 0x00000008; // the item's members are globals themselves
constexpr DWORD SCRIPTITEM_ISPERSISTENT = 0x00000040;  // survives a return to the initialized state
constexpr DWORD SCRIPTITEM_CODEONLY = 0x00000200;
constexpr DWORD SCRIPTITEM_NOCODE = 0x00000400;
constexpr DWORD SCRIPTITEM_ALL_FLAGS = SCRIPTITEM_ISSOURCE | SCRIPTITEM_ISVISIBLE | SCRIPTITEM_ISPERSISTENT |
                                       SCRIPTITEM_GLOBALMEMBERS | SCRIPTITEM_NOCODE | SCRIPTITEM_CODEONLY;

// IActiveScriptSite::GetItemInfo masks
constexpr DWORD SCRIPTINFO_IUNKNOWN = 0x00000001;
constexpr DWORD SCRIPTINFO_ITYPEINFO = 0x00000002;
constexpr DWORD SCRIPTINFO_ALL_FLAGS = SCRIPTINFO_IUNKNOWN | SCRIPTINFO_ITYPEINFO;

// ParseScriptText / AddScriptlet flags
constexpr DWORD SCRIPTTEXT_DELAYEXECUTION = 0x00000001;
constexpr DWORD SCRIPTTEXT_ISVISIBLE = 0x00000002;
constexpr DWORD SCRIPTTEXT_ISEXPRESSION = 0x00000020;  // the text is an expression; its value is the result
constexpr DWORD SCRIPTTEXT_ISPERSISTENT = 0x00000040;
constexpr DWORD SCRIPTTEXT_HOSTMANAGESSOURCE = 0x00000080;
constexpr DWORD SCRIPTTEXT_ISXDOMAIN = 0x00000100;
constexpr DWORD SCRIPTTEXT_ALL_FLAGS = SCRIPTTEXT_DELAYEXECUTION | SCRIPTTEXT_ISVISIBLE | SCRIPTTEXT_ISEXPRESSION |
                                       SCRIPTTEXT_ISPERSISTENT | SCRIPTTEXT_HOSTMANAGESSOURCE |
                                       SCRIPTTEXT_ISXDOMAIN;

// InterruptScriptThread flags
constexpr DWORD SCRIPTINTERRUPT_DEBUG = 0x00000001;
constexpr DWORD SCRIPTINTERRUPT_RAISEEXCEPTION = 0x00000002;
constexpr DWORD SCRIPTINTERRUPT_ALL_FLAGS = SCRIPTINTERRUPT_DEBUG | SCRIPTINTERRUPT_RAISEEXCEPTION;

// AddTypeLib flags
constexpr DWORD SCRIPTTYPELIB_ISCONTROL = 0x00000010;
constexpr DWORD SCRIPTTYPELIB_ISPERSISTENT = 0x00000040;

// ---------------------------------------------------------------------------
// Result codes
// The error was given to the site's OnScriptError; the caller need not report it.
constexpr HRESULT SCRIPT_E_REPORTED = (HRESULT)0x80020101L;
constexpr HRESULT OLESCRIPT_E_SYNTAX = (HRESULT)0x80020101L;
// A script exception the engine passes on unreported.
constexpr HRESULT SCRIPT_E_PROPAGATE = (HRESULT)0x80020102L;
constexpr HRESULT SCRIPT_E_RECORDED = (HRESULT)0x86664004L;

// ---------------------------------------------------------------------------
// Interface ids and the engines' class ids
constexpr IID IID_IActiveScript = {0xBB1A2AE1, 0xA4F9, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
constexpr IID IID_IActiveScriptParse32 = {0xBB1A2AE2, 0xA4F9, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
constexpr IID IID_IActiveScriptParse64 = {0xC7EF7658, 0xE1EE, 0x480E, {0x97, 0xEA, 0xD5, 0x2C, 0xB4, 0xD7, 0x6D, 0x17}};
constexpr IID IID_IActiveScriptParse = IID_IActiveScriptParse64;
constexpr IID IID_IActiveScriptSite = {0xDB01A1E3, 0xA42B, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
constexpr IID IID_IActiveScriptSiteWindow = {0xD10F6761, 0x83E9, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
constexpr IID IID_IActiveScriptError = {0xEAE1BA61, 0xA4ED, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};
constexpr IID IID_IActiveScriptError64 = {0xB21FB2A1, 0x5B8F, 0x4963, {0x8C, 0x21, 0x21, 0x45, 0x0F, 0x84, 0xED, 0x7F}};

constexpr CLSID CLSID_JScript = {0xF414C260, 0x6AC0, 0x11CF, {0xB6, 0xD1, 0x00, 0xAA, 0x00, 0xBB, 0xBB, 0x58}};
constexpr CLSID CLSID_VBScript = {0xB54F3741, 0x5B07, 0x11CF, {0xA4, 0xB0, 0x00, 0xAA, 0x00, 0x4A, 0x55, 0xE8}};

// ---------------------------------------------------------------------------
struct IActiveScriptSite;
struct IActiveScriptError;

// An error in a script as the site sees it. Line numbers count from 0 (the
// starting line given to ParseScriptText is added in), columns from 0.
struct IActiveScriptError : IUnknown {
    static constexpr const IID& kIID = IID_IActiveScriptError;
    // A copy the caller clears (ExcepInfoClear).
    virtual HRESULT GetExceptionInfo(EXCEPINFO* info) = 0;
    // The source cookie given with the text, its line and character position.
    virtual HRESULT GetSourcePosition(DWORD* sourceContext, ULONG* lineNumber, LONG* charPosition) = 0;
    // The text of the faulting line without its line break; E_FAIL when unknown.
    virtual HRESULT GetSourceLineText(BSTR* sourceLine) = 0;
};

// The same with the whole pointer-sized source cookie (hosts that pass an
// object pointer as the cookie read it here; GetSourcePosition truncates it).
struct IActiveScriptError64 : IActiveScriptError {
    static constexpr const IID& kIID = IID_IActiveScriptError64;
    virtual HRESULT GetSourcePosition64(DWORDLONG* sourceContext, ULONG* lineNumber, LONG* charPosition) = 0;
};

// The host's side. Calls come on the thread running the script.
struct IActiveScriptSite : IUnknown {
    static constexpr const IID& kIID = IID_IActiveScriptSite;
    virtual HRESULT GetLCID(LCID* lcid) = 0;
    // The object (and/or type information) of a named item.
    // TYPE_E_ELEMENTNOTFOUND when the host has no such item.
    virtual HRESULT GetItemInfo(LPCOLESTR name, DWORD returnMask, IUnknown** item, ITypeInfo** typeInfo) = 0;
    virtual HRESULT GetDocVersionString(BSTR* version) = 0;
    virtual HRESULT OnScriptTerminate(const VARIANT* result, const EXCEPINFO* excepInfo) = 0;
    virtual HRESULT OnStateChange(SCRIPTSTATE state) = 0;
    // S_OK: the error is handled, running stops. Other results are ignored
    // except that running stops as well.
    virtual HRESULT OnScriptError(IActiveScriptError* error) = 0;
    virtual HRESULT OnEnterScript() = 0;
    virtual HRESULT OnLeaveScript() = 0;
};

// Optional on the site: the window engines use as the owner of their UI.
struct IActiveScriptSiteWindow : IUnknown {
    static constexpr const IID& kIID = IID_IActiveScriptSiteWindow;
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
};

struct IActiveScript : IUnknown {
    static constexpr const IID& kIID = IID_IActiveScript;
    // Sets the site once (E_UNEXPECTED when one is set); moves the engine to
    // the initialized state.
    virtual HRESULT SetScriptSite(IActiveScriptSite* site) = 0;
    virtual HRESULT GetScriptSite(REFIID riid, void** ppv) = 0;
    virtual HRESULT SetScriptState(SCRIPTSTATE state) = 0;
    virtual HRESULT GetScriptState(SCRIPTSTATE* state) = 0;
    // Releases the site, the named items and the parsed code.
    virtual HRESULT Close() = 0;
    virtual HRESULT AddNamedItem(LPCOLESTR name, DWORD flags) = 0;
    virtual HRESULT AddTypeLib(REFGUID typeLib, DWORD major, DWORD minor, DWORD flags) = 0;
    // itemName null: the script's global object; its members are the
    // script's global functions and variables, reached by name.
    virtual HRESULT GetScriptDispatch(LPCOLESTR itemName, IDispatch** dispatch) = 0;
    virtual HRESULT GetCurrentScriptThreadID(SCRIPTTHREADID* id) = 0;
    virtual HRESULT GetScriptThreadID(DWORD win32ThreadId, SCRIPTTHREADID* id) = 0;
    virtual HRESULT GetScriptThreadState(SCRIPTTHREADID id, SCRIPTTHREADSTATE* state) = 0;
    // Callable from any thread: stops the script running on the given thread
    // (SCRIPTTHREADID_ALL: every thread of this engine).
    virtual HRESULT InterruptScriptThread(SCRIPTTHREADID id, const EXCEPINFO* info, DWORD flags) = 0;
    virtual HRESULT Clone(IActiveScript** clone) = 0;
};

struct IActiveScriptParse : IUnknown {
    static constexpr const IID& kIID = IID_IActiveScriptParse;
    virtual HRESULT InitNew() = 0;
    virtual HRESULT AddScriptlet(LPCOLESTR defaultName, LPCOLESTR code, LPCOLESTR itemName, LPCOLESTR subItemName,
                                 LPCOLESTR eventName, LPCOLESTR delimiter, DWORD_PTR sourceContextCookie,
                                 ULONG startingLineNumber, DWORD flags, BSTR* name, EXCEPINFO* excepInfo) = 0;
    // Runs the text at once when the engine is started (or connected), else
    // keeps it until it is. startingLineNumber is the line of the text's
    // first line (0-based) as errors report it. With SCRIPTTEXT_ISEXPRESSION
    // the value of the expression goes to result. An error reported to the
    // site gives SCRIPT_E_REPORTED.
    virtual HRESULT ParseScriptText(LPCOLESTR code, LPCOLESTR itemName, IUnknown* context, LPCOLESTR delimiter,
                                    DWORD_PTR sourceContextCookie, ULONG startingLineNumber, DWORD flags,
                                    VARIANT* result, EXCEPINFO* excepInfo) = 0;
};
using IActiveScriptParse64 = IActiveScriptParse;
