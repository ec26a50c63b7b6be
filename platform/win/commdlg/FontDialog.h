// The font dialog: ChooseFont, declared with its record in the public header.
#pragma once

#include "platform/win/commdlg/commdlg.h"
