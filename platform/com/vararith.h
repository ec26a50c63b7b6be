// Arithmetic and logic on variants with the automation promotion rules, as
// script engines evaluate their operators.
//
// Operands are dereferenced (VT_BYREF) and objects read through their
// DISPID_VALUE property. Null propagates (except where logic decides the
// result alone: Null And False, Null Or True, False Imp Null); Empty counts
// as an Integer 0 (or "" where text is joined). Integer results grow to the
// next wider type on overflow: Byte -> Integer -> Long -> Double. Text takes
// part in arithmetic as a Double (and "+" joins two strings). Failures:
// DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW, DISP_E_DIVBYZERO; the result is then
// left VT_EMPTY.
#pragma once

#include "platform/com/oleauto.h"

HRESULT VarAdd(LPVARIANT left, LPVARIANT right, LPVARIANT result);
HRESULT VarSub(LPVARIANT left, LPVARIANT right, LPVARIANT result);
HRESULT VarMul(LPVARIANT left, LPVARIANT right, LPVARIANT result);
// Double, or Single for Single with Byte/Integer/Boolean/Single; 0/0 overflows.
HRESULT VarDiv(LPVARIANT left, LPVARIANT right, LPVARIANT result);
// Operands rounded half to even to Byte, Integer or Long (Long for any
// non-integer operand), the result in the wider of the two.
HRESULT VarIdiv(LPVARIANT left, LPVARIANT right, LPVARIANT result);
HRESULT VarMod(LPVARIANT left, LPVARIANT right, LPVARIANT result);
// Always a Double.
HRESULT VarPow(LPVARIANT left, LPVARIANT right, LPVARIANT result);
HRESULT VarNeg(LPVARIANT in, LPVARIANT result);
// Bitwise on Byte/Integer/Long, logical on Boolean; reals are rounded to Long.
HRESULT VarNot(LPVARIANT in, LPVARIANT result);
HRESULT VarAnd(LPVARIANT left, LPVARIANT right, LPVARIANT result);
HRESULT VarOr(LPVARIANT left, LPVARIANT right, LPVARIANT result);
HRESULT VarXor(LPVARIANT left, LPVARIANT right, LPVARIANT result);
HRESULT VarEqv(LPVARIANT left, LPVARIANT right, LPVARIANT result);
HRESULT VarImp(LPVARIANT left, LPVARIANT right, LPVARIANT result);
// Text of both joined; Null only when both are Null.
HRESULT VarCat(LPVARIANT left, LPVARIANT right, LPVARIANT result);
HRESULT VarAbs(LPVARIANT in, LPVARIANT result);
// Toward zero / toward minus infinity, keeping the operand's type.
HRESULT VarFix(LPVARIANT in, LPVARIANT result);
HRESULT VarInt(LPVARIANT in, LPVARIANT result);
// To `decimals` places, half to even.
HRESULT VarRound(LPVARIANT in, int decimals, LPVARIANT result);

// Appends len characters to *bstr (which may be null), reserving room so
// that repeated appends to the same string take amortized constant time; the
// result is an ordinary BSTR. FALSE when out of memory.
INT BstrAppend(BSTR* bstr, LPCOLESTR text, UINT len);
