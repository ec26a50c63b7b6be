#include "scripting/CRecordMacro.h"

CRecordMacro* g_macroRecorder = nullptr;
