// Shared by the common dialogs: the per-thread error CommDlgExtendedError reads.
#pragma once

#include "platform/base/windef.h"

namespace vesk::commdlg {
void SetError(DWORD error);
} // namespace vesk::commdlg
