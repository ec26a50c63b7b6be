// How lists and arrays compare and name their values: the text of an item
// for searches, the built-in order by kind, and the call of a script's
// compare function.
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oaidl.h"

// The text an item shows to `find` and `filter`: a string itself, an
// association's key, a token's string, a file's path; anything else "".
CString SearchTextOfItem(const VARIANT& item);

// The built-in order of a list: strings without case; two associations by
// their sort values (both set) or keys; two tokens by class, then string;
// two files by path, two smart keys by title, two windows by name (all
// without case); everything else, mixed kinds included, equal.
int CompareListItems(const VARIANT& x, const VARIANT& y);
// The built-in order of an array: two strings, or two associations by key,
// without case; everything else equal.
int CompareArrayItems(const VARIANT& x, const VARIANT& y);

// Two texts without letter case, character by character (lengths count).
int CompareTextNoCase(const char16_t* a, UINT lengthA, const char16_t* b, UINT lengthB);
// A character as that comparison sees it.
char16_t FoldCaseForCompare(char16_t c);

// Calls a script's compare function with (x, y) and answers its result as an
// integer. Raises the script error 1000 when the call fails, gives nothing or
// gives something that is no integer; `arrayTexts` picks the array's wording.
int CallCompareFunction(IDispatch* function, const VARIANT& x, const VARIANT& y, bool arrayTexts);
