// Copying what a child writes, until its output ends, into the output panel
// or into a file.
#pragma once

#include "platform/base/windef.h"

#include <cstdio>

class COutputEdit;

// Both take over the two ends of the child's output pipe: `writeEnd` is this
// process's copy of the child's end, closed first so that the output ends
// when the child (and every process that inherited that end from it) has
// closed it; `readEnd` is closed when the output has ended. Reads take up to
// 4096 bytes at a time. When the output has ended the main window is told
// it may lock the files of open documents again.

// The text, in the default code page, goes to `outputEdit` (null: the
// current output tab) as it comes, not split into lines. A character cut
// between two reads is converted whole; zero bytes are left out, the text
// around them is kept.
void ReadPipeToOutput(HANDLE readEnd, HANDLE writeEnd, COutputEdit* outputEdit);
// The bytes go to `file` unchanged, in the order read.
void ReadPipeToFile(HANDLE readEnd, HANDLE writeEnd, FILE* file);
