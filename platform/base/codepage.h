// Code pages: conversion between narrow text and UTF-16, and what the system
// says about each page.
//
// Single-byte pages decode through a table built once from iconv; double-byte
// pages and UTF-7 go through iconv itself (descriptors are cached per thread);
// UTF-8 goes through utf.h. CP_ACP, CP_OEMCP and CP_THREAD_ACP all name the
// code page of the process locale (65001 under any UTF-8 locale).
#pragma once

#include "platform/base/windef.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_SYMBOL = 42;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x1;
constexpr DWORD MB_COMPOSITE = 0x2;
constexpr DWORD MB_USEGLYPHCHARS = 0x4;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

constexpr DWORD WC_DISCARDNS = 0x10;
constexpr DWORD WC_SEPCHARS = 0x20;
constexpr DWORD WC_DEFAULTCHAR = 0x40;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
constexpr DWORD WC_COMPOSITECHECK = 0x200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

constexpr int MAX_LEADBYTES = 12;
constexpr int MAX_DEFAULTCHAR = 2;

struct CPINFO {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
};
using LPCPINFO = CPINFO*;

struct CPINFOEX {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
    WCHAR UnicodeDefaultChar;
    UINT CodePage;
    WCHAR CodePageName[MAX_PATH];
};
using LPCPINFOEX = CPINFOEX*;

constexpr DWORD CP_INSTALLED = 0x1;
constexpr DWORD CP_SUPPORTED = 0x2;
using CODEPAGE_ENUMPROC = BOOL(CALLBACK*)(LPWSTR codePage);

constexpr int IS_TEXT_UNICODE_ASCII16 = 0x0001;
constexpr int IS_TEXT_UNICODE_STATISTICS = 0x0002;
constexpr int IS_TEXT_UNICODE_CONTROLS = 0x0004;
constexpr int IS_TEXT_UNICODE_SIGNATURE = 0x0008;
constexpr int IS_TEXT_UNICODE_REVERSE_ASCII16 = 0x0010;
constexpr int IS_TEXT_UNICODE_REVERSE_STATISTICS = 0x0020;
constexpr int IS_TEXT_UNICODE_REVERSE_CONTROLS = 0x0040;
constexpr int IS_TEXT_UNICODE_REVERSE_SIGNATURE = 0x0080;
constexpr int IS_TEXT_UNICODE_ILLEGAL_CHARS = 0x0100;
constexpr int IS_TEXT_UNICODE_ODD_LENGTH = 0x0200;
constexpr int IS_TEXT_UNICODE_DBCS_LEADBYTE = 0x0400;
constexpr int IS_TEXT_UNICODE_NULL_BYTES = 0x1000;
constexpr int IS_TEXT_UNICODE_UNICODE_MASK = 0x000F;
constexpr int IS_TEXT_UNICODE_REVERSE_MASK = 0x00F0;
constexpr int IS_TEXT_UNICODE_NOT_UNICODE_MASK = 0x0F00;
constexpr int IS_TEXT_UNICODE_NOT_ASCII_MASK = 0xF000;

// cbMultiByte/cchWideChar of -1 converts up to and including the terminator;
// an output size of 0 asks for the size needed. Returns the number of units
// written (or needed), 0 on failure with the last error set.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte,
                        LPWSTR wideChar, int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar,
                        LPSTR multiByte, int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);

UINT GetACP();
UINT GetOEMCP();
BOOL IsValidCodePage(UINT codePage);
BOOL GetCPInfo(UINT codePage, LPCPINFO info);
BOOL GetCPInfoEx(UINT codePage, DWORD flags, LPCPINFOEX info);
BOOL EnumSystemCodePages(CODEPAGE_ENUMPROC proc, DWORD flags);
BOOL IsDBCSLeadByte(BYTE testChar);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

// `result` holds the tests to run on entry (all when null) and the tests that
// matched on return.
BOOL IsTextUnicode(const void* buffer, int size, LPINT result);

namespace vesk {
// The Windows number of a charset name as iconv and nl_langinfo spell it
// ("UTF-8", "ISO-8859-15", "CP1252", "EUC-KR"...), or 0 when unknown.
UINT CodePageFromCharset(const char* charset);
} // namespace vesk
