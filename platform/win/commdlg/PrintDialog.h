// The print dialog: PrintDlg, and the device blocks shared with page setup.
#pragma once

#include "platform/win/commdlg/commdlg.h"

namespace vesk::commdlg {
// Makes the caller's DEVMODE and DEVNAMES blocks for the PDF printer when
// they are null.
void EnsureDeviceBlocks(HGLOBAL& devMode, HGLOBAL& devNames);
} // namespace vesk::commdlg
