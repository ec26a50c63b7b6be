// The framework's binary archive, byte-compatible with the files the
// framework writes: little-endian, no padding, buffered in blocks (4096
// bytes unless the constructor says otherwise).
//
// Values: BYTE, char and bool one byte; WORD, short and char16_t two; int,
// unsigned, LONG, DWORD and float four; LONGLONG, ULONGLONG and double
// eight. Text pointers are refused at compile time (they would otherwise
// turn into a bool): store a CString.
//
// Strings: a length then the characters. The length is one byte below
// 0xFF, else 0xFF and a WORD below 0xFFFE, else 0xFF 0xFFFF and a DWORD
// below 0xFFFFFFFF, else 0xFF 0xFFFF 0xFFFFFFFF and a QWORD. A CString is
// stored in the wide form: the marker 0xFF 0xFFFE before the length and
// UTF-16LE characters (an empty one is FF FE FF 00). A std::string is stored
// in the 8-bit form (no marker, bytes as they are), as the framework stores
// an 8-bit string. Either form loads into either type, converting through
// the process code page.
//
// Counts (WriteCount/ReadCount): a WORD below 0xFFFF, else 0xFFFF and a
// DWORD below 0xFFFFFFFF, else 0xFFFF 0xFFFFFFFF and a QWORD.
//
// Objects: NULL is the WORD 0. A class seen for the first time is the tag
// 0xFFFF, the schema as a WORD, the name's length as a WORD and the 8-bit
// name; then the object's own Serialize. Classes and objects are numbered
// in one table in the order they are written, from 1. A later object of a
// known class starts with 0x8000 | the class's number; a second reference to
// a stored object is its number as a WORD. Numbers from 0x7FFF on are
// written as the WORD 0x7FFF and a DWORD (with 0x80000000 set for a class).
//
// Loading checks what it reads: a class name not registered (or too long)
// or of a class that is not the one asked for throws
// CArchiveException::badClass, a stored schema other than the class's (the
// class not marked VERSIONABLE_SCHEMA) badSchema, a number that names
// nothing read yet - or names an object where a class must be, or the
// reverse - badIndex, data ending early endOfFile. A count or string length
// that the data left cannot hold is refused before anything is allocated
// (when the file can tell its length; otherwise storage grows as data
// arrives). An object whose Serialize throws while loading is deleted
// before the exception goes on. Storing into a loading archive throws
// readOnly, loading from a storing one writeOnly.
//
// ReadString/WriteString are text lines of TCHARs with no length prefix;
// ReadString ends a line at LF, CR LF or a lone CR and drops the line end.
//
// Closing (Close, or the destructor unless bNoFlushOnDelete) writes what is
// buffered; a loading archive gives back the bytes it read ahead by
// seeking its file back, so the file stands just after the last value
// read. The destructor never throws.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"

#include <memory>
#include <string>

class CFile;
class CDocument;

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2, bNoByteSwap = 4 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    BOOL IsByteSwapping() const { return FALSE; }
    BOOL IsBufferEmpty() const;
    CFile* GetFile() const { return m_pFile; }

    // The schema of the object being loaded (its class's stored schema);
    // reading it resets it to (UINT)-1.
    UINT GetObjectSchema();
    void SetObjectSchema(UINT nSchema) { m_nObjectSchema = nSchema; }

    // The document being stored or loaded, for the objects' Serialize.
    CDocument* m_pDocument = nullptr;

    // Up to nMax bytes; fewer at the end of the data.
    UINT Read(void* lpBuf, UINT nMax);
    // Exactly nCount bytes or CArchiveException::endOfFile.
    void EnsureRead(void* lpBuf, UINT nCount);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();
    // Lets go of the file without writing what is buffered; never throws.
    void Abort();

    // Text lines (see above). The LPTSTR form stores at most nMax
    // characters and a NUL; it returns NULL at the end of the data.
    void WriteString(LPCTSTR lpsz);
    LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    BOOL ReadString(CString& rString);

    // --- Values ----------------------------------------------------------------
    CArchive& operator<<(bool b) { return *this << static_cast<BYTE>(b ? 1 : 0); }
    CArchive& operator<<(char ch) { return *this << static_cast<BYTE>(ch); }
    CArchive& operator<<(signed char ch) { return *this << static_cast<BYTE>(ch); }
    CArchive& operator<<(unsigned char by) { return PutValue(by); }
    CArchive& operator<<(short w) { return *this << static_cast<WORD>(w); }
    CArchive& operator<<(unsigned short w) { return PutValue(w); }
    CArchive& operator<<(char16_t ch) { return *this << static_cast<WORD>(ch); }
    CArchive& operator<<(int i) { return *this << static_cast<unsigned>(i); }
    CArchive& operator<<(unsigned dw) { return PutValue(dw); }
    CArchive& operator<<(long l) { return *this << static_cast<unsigned long long>(l); }
    CArchive& operator<<(unsigned long l) { return *this << static_cast<unsigned long long>(l); }
    CArchive& operator<<(long long l) { return *this << static_cast<unsigned long long>(l); }
    CArchive& operator<<(unsigned long long dwdw) { return PutValue(dwdw); }
    CArchive& operator<<(float f) { return PutValue(f); }
    CArchive& operator<<(double d) { return PutValue(d); }
    CArchive& operator<<(const CString& str);
    CArchive& operator<<(const std::string& str);
    CArchive& operator<<(const char*) = delete;
    CArchive& operator<<(const char16_t*) = delete;
    CArchive& operator<<(const void*) = delete;

    CArchive& operator>>(bool& b);
    CArchive& operator>>(char& ch) { return GetValue(ch); }
    CArchive& operator>>(signed char& ch) { return GetValue(ch); }
    CArchive& operator>>(unsigned char& by) { return GetValue(by); }
    CArchive& operator>>(short& w) { return GetValue(w); }
    CArchive& operator>>(unsigned short& w) { return GetValue(w); }
    CArchive& operator>>(char16_t& ch) { return GetValue(ch); }
    CArchive& operator>>(int& i) { return GetValue(i); }
    CArchive& operator>>(unsigned& dw) { return GetValue(dw); }
    CArchive& operator>>(long& l) { return GetValue(l); }
    CArchive& operator>>(unsigned long& l) { return GetValue(l); }
    CArchive& operator>>(long long& l) { return GetValue(l); }
    CArchive& operator>>(unsigned long long& dwdw) { return GetValue(dwdw); }
    CArchive& operator>>(float& f) { return GetValue(f); }
    CArchive& operator>>(double& d) { return GetValue(d); }
    CArchive& operator>>(CString& str);
    CArchive& operator>>(std::string& str);

    // --- Objects -------------------------------------------------------------
    // A new object when the data holds one (of pClass or a class derived
    // from it, when pClass is given), the earlier object a reference names,
    // or NULL.
    CObject* ReadObject(const CRuntimeClass* pClass);
    void WriteObject(const CObject* pOb);
    // Whether the last ReadObject made a new object (false: it read a
    // reference to an earlier one, or null). A new object comes with the
    // reference it was made with; a reference to an earlier one does not.
    bool ReadObjectWasNew() const { return m_bReadObjectWasNew; }
    // A reader that refuses an object collection (CObArray, CObList,
    // CMapStringToOb) it read lets go of the elements only the collection
    // holds: those this archive made while reading it, collections among
    // them with their own. Each is freed (a reference-counted one lets go of
    // the reference it was made with), a later reference to it reads as
    // null, and the collection is left empty for its owner to free. A
    // half-read collection gets the same when its read fails.
    void FreeCollectionElements(CObject* collection);
    // Numbers an object without storing it, so that later references to it
    // are references (call it in the same place when storing and loading).
    void MapObject(const CObject* pOb);

    void WriteClass(const CRuntimeClass* pClassRef);
    // The class the data names (pObTag given: NULL with *pObTag set when it
    // holds an object reference instead). The stored schema goes to
    // *pSchema, or to the object schema when pSchema is NULL.
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);
    void SerializeClass(const CRuntimeClass* pClassRef);

    // Accepted for compatibility; the tables size themselves.
    void SetStoreParams(UINT nHashSize = 2053, UINT nBlockSize = 128);
    void SetLoadParams(UINT nGrowBy = 1024);

    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    // Makes at least nAdditionalBytesNeeded more bytes available in the
    // buffer, or throws CArchiveException::endOfFile.
    void FillBuffer(UINT nAdditionalBytesNeeded);
    // Whether nBytesNeeded bytes can be had in the buffer (reading more
    // when needed); false at the end of the data.
    bool TryFill(UINT nBytesNeeded);
    // Throws badIndex when the object table is full.
    void CheckCount();

    // The bytes left to load (buffered and in the file), or ~0 when the
    // file cannot tell.
    ULONGLONG BytesLeft() const;

    UINT m_nObjectSchema = static_cast<UINT>(-1);
    CString m_strFileName;
    // Set by documents before loading; there are no compound files here,
    // so nothing reads it.
    BOOL m_bForceFlat = TRUE;

protected:
    void NeedStoring() const;
    void NeedLoading() const;
    void Put(const void* bytes, UINT n);
    void Get(void* bytes, UINT n);
    template <class T>
    CArchive& PutValue(const T& value)
    {
        Put(&value, sizeof value);
        return *this;
    }
    template <class T>
    CArchive& GetValue(T& value)
    {
        Get(&value, sizeof value);
        return *this;
    }
    [[noreturn]] void Throw(int cause) const;
    ULONGLONG ReadStringLength(int& nCharSize);
    // A text line of at most nMax characters; false when nothing was left.
    bool ReadLine(std::u16string& line, std::size_t nMax);
    void WriteStringLength(ULONGLONG nLength, bool wide);

    UINT m_nMode;
    UINT m_nBufSize;
    CFile* m_pFile;
    BYTE* m_lpBufCur = nullptr;
    BYTE* m_lpBufMax = nullptr;
    BYTE* m_lpBufStart = nullptr;
    BOOL m_bUserBuf = FALSE;
    bool m_bReadObjectWasNew = false;

    struct Tables;
    std::unique_ptr<Tables> m_tables;
    Tables& GetTables();
};

CArchive& AFXAPI operator<<(CArchive& ar, const CObject* pOb);
CArchive& AFXAPI operator>>(CArchive& ar, CObject*& pOb);
CArchive& AFXAPI operator>>(CArchive& ar, const CObject*& pOb);
