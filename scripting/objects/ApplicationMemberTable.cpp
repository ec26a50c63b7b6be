// The one table of the Application members, and of the help engine's.
//
// A family adds its members as rows in its own file (ApplicationMembers<Family>.cpp)
// and keeps its line in kFamilies; the member table test lists every name.
#include "scripting/objects/ApplicationMemberTable.h"

#include "platform/mfc/afxdisp.h"
#include "scripting/CXApplication.h"
#include "scripting/CXHelpEngine.h"

namespace {

using Family = std::span<const HostMemberRow> (*)();
constexpr Family kFamilies[] = {
    ApplicationCoreMembers, ApplicationEventMembers, ApplicationSystemMembers, ApplicationPageMembers,
};

void ReturnEmpty(DispCall& call, VARTYPE result)
{
    if (result == VT_DISPATCH) call.Return(static_cast<IDispatch*>(nullptr));
}

// The guards of every call: a page's object refuses what it may not do
// (every property write too), a member that talks to the main window answers
// empty while there is none, a member whose part of the program is missing
// says so.
void Guarded(HostCall& call, bool restricted)
{
    const HostMemberRow& row = call.row;
    const bool putting = (call.dispatch.Flags() & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    if (restricted && (row.restricted || putting)) call.Fail(call.CallName() + u" is not allowed for this page");
    if (row.target.kind == HostTarget::Message && MainWindowMissing()) return ReturnEmpty(call.dispatch, row.result);
    if (!HostTargetAvailable(row.target)) call.Fail(call.CallName() + u" is not available in this version");
    ApplyMemberDefaults(row, call.dispatch);
    row.handler(call);
}

void InvokeApplication(const HostMemberRow& row, DispCall& dispatch)
{
    auto* app = static_cast<CXApplication*>(vesk::afx::DispOwner(dispatch));
    HostCall call(app->Context(), dispatch, row);
    call.objectName = u"Application";
    call.owner = app;
    Guarded(call, app->Restricted());
}

void InvokeHelpEngine(const HostMemberRow& row, DispCall& dispatch)
{
    auto* help = static_cast<CXHelpEngine*>(vesk::afx::DispOwner(dispatch));
    HostCall call(help->Context(), dispatch, row);
    call.objectName = u"HelpEngine";
    call.owner = help;
    Guarded(call, help->Restricted());
}

} // namespace

const std::vector<const HostMemberRow*>& ApplicationMemberRows()
{
    static const std::vector<const HostMemberRow*> rows = [] {
        std::vector<const HostMemberRow*> all;
        for (Family family : kFamilies)
            for (const HostMemberRow& row : family()) all.push_back(&row);
        return all;
    }();
    return rows;
}

DispatchTable MakeApplicationDispatchTable() { return MakeMemberDispatchTable(ApplicationMemberRows(), InvokeApplication); }

DispatchTable MakeHelpEngineDispatchTable()
{
    static const std::vector<const HostMemberRow*> rows = [] {
        std::vector<const HostMemberRow*> all;
        for (const HostMemberRow& row : HelpEngineMembers()) all.push_back(&row);
        return all;
    }();
    return MakeMemberDispatchTable(rows, InvokeHelpEngine);
}
