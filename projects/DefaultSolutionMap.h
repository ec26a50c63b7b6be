// The default solution map ("DefaultSolution.map" in the data folder's
// "Solution" folder): the tool-level option values and the target
// configuration used while no solution is open.
#pragma once

#include "platform/base/CString.h"

class CXMapFile;

// Its path; empty without a data folder.
CString DefaultSolutionMapPath();
// The map, made when missing, with one reference for the caller; null
// without a data folder. The first call of a run sets the target
// configuration back to "default[debug]".
CXMapFile* GetDefaultSolutionMap();
