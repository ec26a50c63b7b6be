#include "controls/ControlServices.h"

#include "app/shared/EventScripts.h"

namespace {

bool CallFunction(LPCTSTR path, LPCTSTR function)
{
    return CallScriptFunctionChecked(path, nullptr, function, nullptr, nullptr);
}

} // namespace

ControlServices& TheControlServices()
{
    static ControlServices services = [] {
        ControlServices s;
        // The event-script runner lives below the controls: ready at once.
        s.callScriptFunction = &CallFunction;
        return s;
    }();
    return services;
}
