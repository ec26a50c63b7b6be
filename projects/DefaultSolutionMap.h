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

// The current target configuration split into its target and its mode:
// the open solution's, else the default solution map's ("default" and
// "[debug]" when neither has one). The mode is the text from the last '['
// on, and the target the text with every occurrence of the mode removed.
void GetTargetConfiguration(CString& target, CString& mode);
// The split of one configuration text, as above.
void SplitTargetConfiguration(const CString& text, CString& target, CString& mode);
