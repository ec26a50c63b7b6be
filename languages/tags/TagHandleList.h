// Sorted lists of tag handles that views keep of embedded blocks.
#pragma once

#include "platform/base/windef.h"

class CLangTag;
class CPtrList;

// Drops the handles whose tag is gone, then inserts a handle of `tag` after
// the last handle whose tag lies strictly before it (at the head when none).
void InsertTagHandleSorted(CPtrList* list, CLangTag* tag);
// The last listed tag strictly before `tag` whose type shares a bit with mask.
CLangTag* FindListedTagBefore(CPtrList* list, CLangTag* tag, DWORD mask);
// ReleaseTagHandleList (releasing every handle of a list) is the editor's.
