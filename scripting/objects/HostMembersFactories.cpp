// The Host members that make objects, menus and toolbars.
#include "scripting/objects/HostMemberTable.h"

#include "mainframe/MainFrameMessages.h"
#include "scripting/CXHost.h"

namespace {

void NewPoint(HostCall& call) { call.ReturnObject(call.host.NewPoint(call.Any(0), call.Any(1))); }

void NewList(HostCall& call) { call.ReturnObject(call.host.NewList(call.Any(0))); }

void NewToolBar(HostCall& call)
{
    const std::u16string name = call.Str(0);
    VARIANT bar = call.host.NewToolBar(name.c_str(), call.Any(1));
    call.ReturnVariant(bar);
    VariantClear(&bar);
}

void NewToolBarButton(HostCall& call)
{
    const std::u16string kind = call.Str(0);
    VARIANT button = call.host.NewToolBarButton(kind.c_str());
    call.ReturnVariant(button);
    VariantClear(&button);
}

using enum HostKind;
using enum HostThread;

const HostMemberRow kRows[] = {
    {u"newList", Method, {Opt(kNone)}, VT_DISPATCH, false, Caller, kNoTarget, false, NewList},
    {u"newPoint", Method, {Opt(DefInt(0)), Opt(DefInt(0))}, VT_DISPATCH, false, Caller, kNoTarget, false, NewPoint},
    {u"newToolBar", Method, {PStr, Opt(DefText(u"")), Opt(DefText(u""))}, VT_VARIANT, true, UI,
     MessageTarget(UM_CREATE_SCRIPT_TOOLBAR), false, NewToolBar},
    {u"newToolBarButton", Method, {PStr}, VT_VARIANT, true, UI, MessageTarget(UM_NEW_TOOLBAR_BUTTON), false,
     NewToolBarButton},
};

} // namespace

std::span<const HostMemberRow> HostFactoryMembers() { return kRows; }
