/*
 * Registers the framework's strings once, from g_registered during start-up or from an earlier
 * call to EnsureFrameworkStrings.
 */
#include "framework/FrameworkStrings.h"

#include "framework/docking/COXSizeControlBar.h"

#include "platform/base/stringtable.h"

#include <iterator>
#include <mutex>

namespace {

const vesk::StringTableEntry kFrameworkStrings[] = {
    {IDS_SIZEBAR_DRAG_PROMPT, u"Press Ctrl to prevent docking\n"},
    {ID_SIZEBAR_ALLOW_DOCKING, u"Allow docking"},
    {ID_SIZEBAR_HIDE, u"Hide"},
    {ID_SIZEBAR_FLOAT_MDI, u"Float as MDI Window"},
};

const bool g_registered = [] {
    EnsureFrameworkStrings();
    return true;
}();

} // namespace

void EnsureFrameworkStrings()
{
    // Local to the function, so another source file's initialiser can call in before this file's
    // globals are set up.
    static std::once_flag once;
    std::call_once(once, [] { vesk::RegisterStringTable(kFrameworkStrings, std::size(kFrameworkStrings)); });
}
