// File open and save dialogs: GetOpenFileName and GetSaveFileName, declared
// with their records in the public header.
#pragma once

#include "platform/win/commdlg/commdlg.h"
