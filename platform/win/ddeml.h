// The DDE management library as far as a client needs it. This system has
// no DDE servers: instances, string handles and data handles work as on
// Windows, but DdeConnect never finds a partner (DMLERR_NO_CONV_ESTABLISHED),
// so no transaction is ever made and no callback is ever called.
#pragma once

#include "platform/base/windef.h"

VESK_DECLARE_HANDLE(HSZ);
VESK_DECLARE_HANDLE(HCONV);
VESK_DECLARE_HANDLE(HDDEDATA);

using PFNCALLBACK = HDDEDATA (*)(UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                 ULONG_PTR data1, ULONG_PTR data2);

struct CONVCONTEXT;
using PCONVCONTEXT = CONVCONTEXT*;

constexpr DWORD APPCMD_CLIENTONLY = 0x00000010;
constexpr DWORD APPCLASS_STANDARD = 0x00000000;

constexpr UINT XCLASS_FLAGS = 0x4000;
constexpr UINT XTYP_ADVDATA = 0x0010 | XCLASS_FLAGS;
constexpr UINT XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
constexpr UINT DDE_FACK = 0x8000;
constexpr DWORD TIMEOUT_ASYNC = 0xFFFFFFFF;

constexpr int CP_WINANSI = 1004;
constexpr int CP_WINUNICODE = 1200;

constexpr UINT DMLERR_NO_ERROR = 0;
constexpr UINT DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr UINT DMLERR_INVALIDPARAMETER = 0x4006;
constexpr UINT DMLERR_NO_CONV_ESTABLISHED = 0x400A;

// A new instance in *instance (which must be 0 on entry); DMLERR_NO_ERROR.
UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD command, DWORD reserved);
BOOL DdeUninitialize(DWORD instance);
// The last error of the instance (and clears it).
UINT DdeGetLastError(DWORD instance);

// A string handle of the instance; null for an unknown instance or a null text.
HSZ DdeCreateStringHandle(DWORD instance, LPCWSTR text, int codePage);
BOOL DdeFreeStringHandle(DWORD instance, HSZ hsz);
// The text's length without its zero; copies as much as fits (with its zero).
DWORD DdeQueryString(DWORD instance, HSZ hsz, LPWSTR buffer, DWORD cch, int codePage);

// No server answers here: always null, with DMLERR_NO_CONV_ESTABLISHED.
HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT context);
BOOL DdeDisconnect(HCONV conv);

// A data handle holding a copy of `count` bytes from `source` at `offset`.
HDDEDATA DdeCreateDataHandle(DWORD instance, LPBYTE source, DWORD count, DWORD offset, HSZ item, UINT format,
                             UINT command);
// The data's size when `destination` is null, else the bytes copied.
DWORD DdeGetData(HDDEDATA data, LPBYTE destination, DWORD max, DWORD offset);
BOOL DdeFreeDataHandle(HDDEDATA data);
// Without a conversation: null, DMLERR_INVALIDPARAMETER.
HDDEDATA DdeClientTransaction(LPBYTE data, DWORD count, HCONV conv, HSZ item, UINT format, UINT type,
                              DWORD timeout, LPDWORD result);

// The DDE messages and their parameter packing. WM_DDE_ACK, WM_DDE_ADVISE,
// WM_DDE_DATA and WM_DDE_POKE carry two values in one packed parameter (a
// global block the receiver unpacks and frees with FreeDDElParam); the other
// messages carry a single value as the parameter itself (WM_DDE_EXECUTE: the
// global block of the command text).
constexpr UINT WM_DDE_FIRST = 0x03E0;
constexpr UINT WM_DDE_INITIATE = WM_DDE_FIRST;
constexpr UINT WM_DDE_TERMINATE = WM_DDE_FIRST + 1;
constexpr UINT WM_DDE_ADVISE = WM_DDE_FIRST + 2;
constexpr UINT WM_DDE_UNADVISE = WM_DDE_FIRST + 3;
constexpr UINT WM_DDE_ACK = WM_DDE_FIRST + 4;
constexpr UINT WM_DDE_DATA = WM_DDE_FIRST + 5;
constexpr UINT WM_DDE_REQUEST = WM_DDE_FIRST + 6;
constexpr UINT WM_DDE_POKE = WM_DDE_FIRST + 7;
constexpr UINT WM_DDE_EXECUTE = WM_DDE_FIRST + 8;
constexpr UINT WM_DDE_LAST = WM_DDE_EXECUTE;

LPARAM PackDDElParam(UINT msg, UINT_PTR lo, UINT_PTR hi);
// FALSE for a packed parameter that is no sound pack block (both outputs 0).
BOOL UnpackDDElParam(UINT msg, LPARAM lParam, UINT_PTR* lo, UINT_PTR* hi);
BOOL FreeDDElParam(UINT msg, LPARAM lParam);
// The parameter of a received message made into the one of the answer: a
// packed input block is freed, the output packed as its message needs.
LPARAM ReuseDDElParam(LPARAM lParam, UINT msgIn, UINT msgOut, UINT_PTR lo, UINT_PTR hi);
