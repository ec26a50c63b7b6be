// The folder browser: SHBrowseForFolder and its id lists, declared in the
// public header.
#pragma once

#include "platform/win/commdlg/commdlg.h"
