// Code pages: the program's default narrow code page, the code page
// remembered per file, display names, and conversions between the default
// code page and UTF-16 for narrow texts.
#pragma once

#include "platform/base/CString.h"

#include <string>

// The program's default code page; 0 until start-up sets it, which converts
// in the code page of the process locale.
extern int g_defaultCodePage;

// From the setting; a setting of 0 takes the number that begins the display
// name of the system's code page (65001 under a UTF-8 locale).
void InitDefaultCodePage(int setting);

// The code page recorded for a file (else g_defaultCodePage); whether one is.
bool GetFileCodePage(int& codePage, LPCTSTR path);
// Records the code page of a file; a negative one or the default removes the
// record. With `ask`, changing the record of an existing file is put to the
// user. Returns the code page recorded before when it was looked up, else
// g_defaultCodePage.
int SetFileCodePage(int codePage, LPCTSTR path, bool ask);

// The display name of a code page ("1252  (Windows Latin 1)").
void GetCodePageName(int codePage, CString& out);
// The code-page name map, filled when the code-page list is built.
void SetCodePageName(int codePage, LPCTSTR name);
bool LookupCodePageName(int codePage, CString& out);

// Conversions. A byte or character count of -1 runs to the terminator; 0 or
// below -1 gives an empty result, as does a null text. Bytes that are not
// valid in their code page become U+FFFD; characters the default code page
// lacks become its default character.
CString MultiByteToNewWide(LPCSTR text, int byteCount);
CString Utf8ToNewWide(LPCSTR text, int byteCount);
std::string WideToNewMultiByte(LPCWSTR text, int charCount);
std::string Utf8ToNewMultiByte(LPCSTR text, int byteCount);
