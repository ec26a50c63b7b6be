// Registration of the list view, header and tree view classes.
#include "platform/win/commctrl/commctrl_common.h"

namespace vesk::cc {

void RegisterListTreeClasses()
{
}

} // namespace vesk::cc
