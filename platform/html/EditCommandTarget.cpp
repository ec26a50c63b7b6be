#include "platform/html/EditCommandTarget.h"

#include "platform/html/WebBrowserControl.h"

#include <string>

namespace vesk::html {

namespace {

// The engine's name of a command; null for an id of none.
const char* EngineName(unsigned id)
{
    switch (id) {
    case EditCommandTarget::Copy: return "Copy";
    case EditCommandTarget::Paste: return "Paste";
    case EditCommandTarget::SelectAll: return "SelectAll";
    case EditCommandTarget::Delete: return "Delete";
    default: return nullptr;
    }
}

// What the page has now: "b" a body, "s" a selection that is not empty,
// "e" an edited page (design mode or an editable element with the focus).
constexpr char16_t kState[] =
    u"(function(){var s=getSelection(),a=document.activeElement;"
    u"return (document.body?'b':'')+(s&&s.rangeCount&&!s.isCollapsed?'s':'')+"
    u"(document.designMode==='on'||(a&&a.isContentEditable)?'e':'');})()";

} // namespace

unsigned EditCommandTarget::QueryStatus(unsigned id)
{
    if (!EngineName(id)) return 0;
    std::u16string state;
    control_.RunScript(kState, &state);
    const auto has = [&](char16_t c) { return state.find(c) != std::u16string::npos; };
    bool enabled = false;
    switch (id) {
    case SelectAll: enabled = has(u'b'); break;
    case Copy: enabled = has(u's'); break;
    case Paste: enabled = has(u'e'); break;
    case Delete: enabled = has(u'e') && has(u's'); break;
    }
    return Supported | (enabled ? Enabled : 0u);
}

long EditCommandTarget::Exec(unsigned id)
{
    const char* name = EngineName(id);
    if (!name) return kNotSupported;
    if (!(QueryStatus(id) & Enabled)) return kDisabled;
    control_.ExecEditingCommand(name);
    return 0;
}

} // namespace vesk::html
