// The Host members for editors, documents, projects, windows, HTML views and
// popup lists.
#include "scripting/objects/HostMemberTable.h"

#include "app/shared/MainWndMessagingIds.h"
#include "scripting/CXHost.h"

namespace {

void NewEditor(HostCall& call)
{
    const std::u16string path = call.Str(0);
    VARIANT editor = call.host.NewEditor(path.c_str(), call.Bool(1));
    call.ReturnVariant(editor);
    VariantClear(&editor);
}

void SaveAll(HostCall& call) { call.Return(call.host.SaveAll(call.Bool(0)) != FALSE); }

// The text of the script file's data block of the name; empty when none.
void GetData(HostCall& call)
{
    const auto& blocks = call.host.DataBlocks;
    const auto it = blocks.find(call.Str(0));
    call.Return(it == blocks.end() ? std::u16string_view() : std::u16string_view(it->second));
}

using enum HostKind;
using enum HostThread;

const HostMemberRow kRows[] = {
    {u"getData", Method, {PStr}, VT_VARIANT, true, Caller, kNoTarget, false, GetData},
    {u"newEditor", Method, {PAny, Opt(DefBool(false))}, VT_VARIANT, true, UI, MessageTarget(UM_OPEN_EDITOR), false,
     NewEditor},
    {u"saveAll", Method, {Opt(DefBool(true))}, VT_BOOL, false, UI, MessageTarget(UM_AUTO_SAVE), false, SaveAll},
};

} // namespace

std::span<const HostMemberRow> HostEditorMembers() { return kRows; }
