// The page setup dialog: PageSetupDlg, declared with its record in the
// public header.
#pragma once

#include "platform/win/commdlg/commdlg.h"
