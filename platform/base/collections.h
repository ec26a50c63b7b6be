// The framework's typed collections. Each behaves exactly as the template it
// derives from (growth, block allocation, hashing and iteration order); they
// are distinct classes so that they can be forward-declared and derived from.
// Each has its run-time class, as in the framework: the collections of
// objects, strings and integers are serialisable (schema 0, in the stored
// form of their template); those of pointers are only dynamic, and their
// Serialize stores nothing.
#pragma once

#include "platform/base/CArray.h"
#include "platform/base/CList.h"
#include "platform/base/CMap.h"
#include "platform/base/CObject.h"
#include "platform/base/CString.h"

// The Serialize of a collection that has no stored form: nothing, as
// CObject's.
#define VESK_NO_STORED_FORM \
    void Serialize(CArchive& ar) override { CObject::Serialize(ar); }

// --- Arrays ------------------------------------------------------------------
class CByteArray : public CArray<BYTE, BYTE> {
    DECLARE_SERIAL(CByteArray)
};
class CWordArray : public CArray<WORD, WORD> {
    DECLARE_SERIAL(CWordArray)
};
class CDWordArray : public CArray<DWORD, DWORD> {
    DECLARE_SERIAL(CDWordArray)
};
class CUIntArray : public CArray<UINT, UINT> {
    DECLARE_DYNAMIC(CUIntArray)
    VESK_NO_STORED_FORM
};
class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
    VESK_NO_STORED_FORM
};
class CObArray : public CArray<CObject*, CObject*> {
    DECLARE_SERIAL(CObArray)
};
class CStringArray : public CArray<CString, const CString&> {
    DECLARE_SERIAL(CStringArray)
};

// --- Lists -------------------------------------------------------------------
class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
    VESK_NO_STORED_FORM
    explicit CPtrList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};

class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
    explicit CObList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};

class CStringList : public CList<CString, const CString&> {
    DECLARE_SERIAL(CStringList)
    explicit CStringList(INT_PTR nBlockSize = 10) : CList(nBlockSize) {}
};

// --- Maps --------------------------------------------------------------------
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {
    DECLARE_DYNAMIC(CMapStringToPtr)
    VESK_NO_STORED_FORM
    explicit CMapStringToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {
    DECLARE_SERIAL(CMapStringToString)
    explicit CMapStringToString(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {
    DECLARE_SERIAL(CMapStringToOb)
    explicit CMapStringToOb(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {
    DECLARE_DYNAMIC(CMapPtrToPtr)
    VESK_NO_STORED_FORM
    explicit CMapPtrToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {
    DECLARE_DYNAMIC(CMapPtrToWord)
    VESK_NO_STORED_FORM
    explicit CMapPtrToWord(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};

class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {
    DECLARE_DYNAMIC(CMapWordToPtr)
    VESK_NO_STORED_FORM
    explicit CMapWordToPtr(INT_PTR nBlockSize = 10) : CMap(nBlockSize) {}
};
