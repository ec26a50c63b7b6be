// Registration of the standard control classes and the dialog class.
#include "platform/win/WinInternal.h"

namespace vesk::win {

void RegisterControlClasses() {}

} // namespace vesk::win
