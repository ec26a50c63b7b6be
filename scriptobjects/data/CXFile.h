// The script object "File": one file or folder named by its path. Scripts
// read the parts of the path, rename the file by assigning a new name,
// title, extension, folder or path, read and change its attributes and
// times, create, copy and touch it, and open it in an editor. The object
// holds nothing but the path; every member works on the file system (or
// asks the main window) at the moment it is called.
#pragma once

#include "app/shared/VariantArchive.h"
#include "platform/mfc/afxdisp.h"

class CXFile : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXFile)
public:
    // One reference, held by the creator. The path is stored with its named
    // folder expanded.
    CXFile();
    explicit CXFile(LPCTSTR path);

    // The file behind a script value, or null when it holds none.
    static CXFile* FromVariant(const VARIANT& value);
    // The path a script argument names: its text, or the path of a File
    // object when it has none.
    static CString PathFromVariant(const VARIANT& value);

    // The path with its extension changed to `extension` (with or without
    // its dot); false when the result would not fit 259 characters.
    static bool ChangeExtension(const CString& path, LPCTSTR extension, CString& out);
    // "path" with every backslash doubled, between double quotes.
    static CString QuotePath(const CString& text);
    static CString UnquotePath(LPCTSTR quoted);

    // Milliseconds since 1970 UTC that 1970-01-01 00:00 local time stands for.
    static double LocalEpochMilliseconds();

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }

    CString m_strPath;

    // Script members.
    BSTR GetType();
    VARIANT GetCreated();
    BSTR GetName();
    void SetName(LPCTSTR name);
    BSTR GetDirectory();
    void SetDirectory(LPCTSTR folder);
    BSTR GetTitle();
    void SetTitle(LPCTSTR title);
    BSTR GetUrlPath();
    BSTR GetFileType();
    void SetFileType(LPCTSTR extension);
    BSTR GetPath();
    void SetPath(LPCTSTR path);
    BOOL GetReadOnly();
    void SetReadOnly(BOOL readOnly);
    BOOL GetHidden();
    void SetHidden(BOOL hidden);
    VARIANT GetLastModified();
    void SetLastModified(const VARIANT& value);
    VARIANT Open(const VARIANT& addToRecent);
    BOOL Exists();
    VARIANT NewType(LPCTSTR extension);
    BOOL SetPathFromQuotedPath(LPCTSTR quoted);
    VARIANT GetQuotedPath(const VARIANT& basePath);
    BSTR GetRelativePathMember(LPCTSTR basePath);
    BOOL IsDirectory();
    BOOL Create();
    VARIANT CopyTo(LPCTSTR newPath, BOOL failIfExists);
    BOOL Touch();
    BSTR ToString();
    VARIANT OpenTextFile(const VARIANT& addToRecent);
    BOOL CreateDirectoryMember();
    // The file's whole text as UTF-8, replacing what it held; false when it
    // cannot be written.
    BOOL WriteText(const VARIANT& text);
    // The file's text read as UTF-8 (bytes that are no UTF-8 become U+FFFD);
    // empty when it cannot be read.
    VARIANT ReadText();
    // Deletes the file (never a folder); true when it was deleted.
    BOOL Remove();

    DECLARE_DISPATCH_MAP()

private:
    // Stores `newPath` and renames the file on disk when it exists; on
    // failure puts the old path back and raises the script error.
    void RenameTo(const CString& newPath, LPCTSTR phrase);
};

// Opens a file the way the File objects do: UM_OPEN_DOCUMENT to the main
// window, then the editor object of its first view when that is a text
// editor (an empty value otherwise), then an idle update.
VARIANT OpenFileForScript(const CString& path, bool addToRecent);
