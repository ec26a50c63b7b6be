// The Host object's members as one table. Each row says what a member is
// (name, method or property, parameters with their defaults, result), how
// every call to it is guarded (the stop check, the thread it does its work
// on, the part of the program it needs, whether only a script read from a
// local file may use it) and which handler does the work. The dispatch map
// of CXHost is generated from these rows; the guards run before any handler.
#pragma once

#include "platform/com/DispatchTable.h"

#include <span>
#include <string>
#include <vector>

class CXHost;
class CCmdTarget;
class CXScript;

// Where a member does its work.
enum class HostThread : unsigned char {
    Caller, // on the thread that runs the script
    UI,     // asks the main window (a sent message) and waits for its answer
};

// What a member needs of the rest of the program before it can act.
struct HostTarget {
    enum Kind : unsigned char {
        None,    // nothing beyond the Host itself
        Message, // a handler of `message` in the main window's message map
        Class,   // an object class its subsystem registered by `name`
        Service, // a layer service registered by `name`
    };
    Kind kind = None;
    unsigned message = 0;
    const char16_t* name = nullptr;
};
constexpr HostTarget kNoTarget{};
constexpr HostTarget MessageTarget(unsigned message) { return {HostTarget::Message, message, nullptr}; }
constexpr HostTarget ClassTarget(const char16_t* name) { return {HostTarget::Class, 0, name}; }
constexpr HostTarget ServiceTarget(const char16_t* name) { return {HostTarget::Service, 0, name}; }

// The default an optional parameter takes when the script leaves it out, gives
// it empty, or gives a value that does not convert to the parameter's type.
struct HostDefault {
    enum Kind : unsigned char {
        Required, // no default: the parameter must be given
        Nothing,  // stays empty (the member decides, e.g. "the filter pattern")
        Text,
        Integer,
        Boolean,
    };
    Kind kind = Required;
    const char16_t* text = u"";
    long number = 0;
};
constexpr HostDefault kRequired{};
constexpr HostDefault kNone{HostDefault::Nothing};
constexpr HostDefault DefText(const char16_t* text) { return {HostDefault::Text, text, 0}; }
constexpr HostDefault DefInt(long number) { return {HostDefault::Integer, u"", number}; }
constexpr HostDefault DefBool(bool flag) { return {HostDefault::Boolean, u"", flag ? 1 : 0}; }

struct HostParam {
    VARTYPE type = VT_VARIANT; // VT_BSTR string, VT_I4 integer, VT_BOOL boolean, VT_VARIANT any
    HostDefault def = kRequired;
};
constexpr HostParam PStr{VT_BSTR};
constexpr HostParam PInt{VT_I4};
constexpr HostParam PBool{VT_BOOL};
constexpr HostParam PAny{VT_VARIANT};
constexpr HostParam Opt(HostDefault def) { return {VT_VARIANT, def}; }

class HostCall;
using HostHandler = void (*)(HostCall& call);

enum class HostKind : unsigned char { Method, Property };

struct HostMemberRow {
    const char16_t* name;
    HostKind kind;
    std::vector<HostParam> params;
    VARTYPE result;      // VT_EMPTY none, VT_VARIANT any (objects that may be empty)
    bool stopCheck;      // returns empty at once after the script was stopped
    HostThread thread;
    HostTarget target;
    bool restricted;     // acts only for a script read from a local file
    HostHandler handler;
};

// One call of a member as its handler sees it: the Host, the arguments with
// the row's defaults applied, and the result.
class HostCall {
public:
    HostCall(CXHost& host, DispCall& call, const HostMemberRow& row) : host(host), dispatch(call), row(row) {}

    CXHost& host;
    DispCall& dispatch;
    const HostMemberRow& row;
    // Another object served by rows of this kind (the Application, the help
    // engine) names itself here and is the call's owner; the Host leaves both.
    const char16_t* objectName = u"Host";
    CCmdTarget* owner = nullptr;

    CXScript* Script() const;
    // "Host.name()", the name errors and refusals give.
    std::u16string CallName() const;
    UINT Count() const { return dispatch.ArgCount(); }
    // True when the script left the parameter out or gave it empty.
    bool Missing(UINT i) const;
    const VARIANT& Any(UINT i) const;
    // Typed reads: a required string, integer or boolean as coerced by the
    // dispatch table; an optional one converted, else the row's default.
    std::u16string Str(UINT i) const;
    // A string naming a file: a NUL inside it refuses the call (error 1000)
    // rather than act on the part before it.
    std::u16string Path(UINT i) const;
    long Int(UINT i) const;
    bool Bool(UINT i) const;

    void Return(bool flag) { dispatch.Return(flag); }
    void Return(long number) { dispatch.Return(static_cast<LONG>(number)); }
    void Return(std::u16string_view text) { dispatch.Return(text); }
    // Takes over the object's one reference.
    void ReturnObject(IDispatch* object);
    void ReturnVariant(const VARIANT& value) { dispatch.ReturnVariant(value); }

    // Error 1000 with the text.
    [[noreturn]] void Fail(const std::u16string& text) const;
};

// The families of members, each defined in its own file beside this one.
std::span<const HostMemberRow> HostPromptMembers();   // HostMembersPrompts.cpp
std::span<const HostMemberRow> HostFactoryMembers();  // HostMembersFactories.cpp
std::span<const HostMemberRow> HostGlobalMembers();   // HostMembersGlobals.cpp
std::span<const HostMemberRow> HostFileMembers();     // HostMembersFiles.cpp
std::span<const HostMemberRow> HostEditorMembers();   // HostMembersEditors.cpp
std::span<const HostMemberRow> HostRunMembers();      // HostMembersRuns.cpp

// Every row, family by family.
const std::vector<const HostMemberRow*>& HostMemberRows();
// The dispatch table generated from the rows.
DispatchTable MakeHostDispatchTable();

// Targets: a subsystem that makes an object class or a layer service
// available to the Host members registers it by name once it exists.
void RegisterHostTarget(const std::u16string& name);
void UnregisterHostTarget(const std::u16string& name);
bool IsHostTargetRegistered(const std::u16string& name);
// Whether the row's target is there now. A message target needs the main
// window's map to have the handler; without a main window the member
// answers empty instead (see MainWindowMissing).
bool HostTargetAvailable(const HostTarget& target);
// True when the member sends to a main window that does not exist.
bool MainWindowMissing();

// Whether `script` may use the restricted members: its text came from a
// file on this machine.
bool ScriptFromLocalFile(const CXScript* script);

// Other objects whose members are rows of the same kind. `invoke` runs the
// object's own guards and then the row's handler; ApplyMemberDefaults puts
// the row's defaults into the omitted optional arguments. A property row
// with one parameter can also be set: the value is that parameter.
using MemberInvoke = void (*)(const HostMemberRow& row, DispCall& call);
DispatchTable MakeMemberDispatchTable(std::span<const HostMemberRow* const> rows, MemberInvoke invoke);
void ApplyMemberDefaults(const HostMemberRow& row, DispCall& call);
