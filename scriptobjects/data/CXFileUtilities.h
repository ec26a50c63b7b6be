// The script object every script sees as "File": a stateless toolbox for
// paths, folders and files. It answers the program's folders, converts
// paths, copies, moves, renames and deletes through the shell, searches
// folders into lists of File objects, sums folder sizes, tells drive types,
// opens files in editors, and makes shortcuts and zip readers. It also
// holds the rule by which the program names backup files.
#pragma once

#include "platform/mfc/afxdisp.h"

class CXList;

// "Include files on removable media in File.accessible() test" (on by default).
extern int g_bAccessibleIncludesRemovable;

class CXFileUtilities : public CCmdTarget {
    DECLARE_DYNCREATE(CXFileUtilities)
public:
    // One reference, held by the creator.
    CXFileUtilities();

    // The backup file name of a path, relative to a backup folder.
    static void MakeBackupFileName(CString& result, LPCTSTR path);
    // The files (a mask with a '.') or folders matching the mask below the
    // folder, depth-first, each folder entered once; `depth` 1 stays in the folder.
    static void Search(const CString& folder, const CString& mask, long depth, CXList& out);
    // The sum of the sizes of the files below the folder.
    static unsigned long long FolderSize(const CString& folder);

    BSTR GetType();
    BSTR GetDataPath();
    BSTR GetToolsPath();
    BSTR GetToolsIIPath();
    BSTR GetDocumentsPath();
    BSTR GetLibraryPath();
    BSTR GetLayoutPath();
    BSTR GetApplicationPath();
    BSTR GetRelativePathMember(LPCTSTR path, LPCTSTR basePath);
    BOOL SetDirectory(const VARIANT& path);
    VARIANT GetDirectory();
    BOOL Move(const VARIANT& from, const VARIANT& to);
    BOOL Rename(const VARIANT& from, LPCTSTR newName);
    BOOL Copy(const VARIANT& from, LPCTSTR to);
    BOOL DeleteFileMember(const VARIANT& path, const VARIANT& toRecycleBin);
    VARIANT MapToDriveBasedPathMember(LPCTSTR path);
    BSTR AbbreviatePathMember(LPCTSTR path, long length);
    BOOL Exists(LPCTSTR path);
    BSTR GetRelativeBackupPath(const VARIANT& path);
    BOOL IsReadOnly(const VARIANT& path);
    VARIANT SearchMember(LPCTSTR folder, LPCTSTR mask, const VARIANT& depth);
    VARIANT GetFolderSize(LPCTSTR folder);
    BSTR GetDriveTypeMember(LPCTSTR path);
    BOOL Accessible(LPCTSTR path);
    VARIANT Open(LPCTSTR path, BOOL addToRecent);
    VARIANT OpenAs(LPCTSTR path, LPCTSTR fileType, BOOL addToRecent, const VARIANT& readOnly);
    VARIANT NewZip(LPCTSTR path);
    BOOL CreateShortcutFile(LPCTSTR shortcutPath, LPCTSTR target, LPCTSTR arguments, LPCTSTR workingDirectory,
                            LPCTSTR description);
    VARIANT NewDocument(LPCTSTR path);
    BSTR GetFullPathMember(LPCTSTR basePath, LPCTSTR relativePath);
    BSTR GetUNCPath(const VARIANT& path);
    BSTR ExpandNamedDirectoryPath(LPCTSTR path);
    BSTR CreateNamedDirectoryPath(LPCTSTR path);
    BOOL Reload(const VARIANT& path);
    BSTR AddPaths(const VARIANT& path, const VARIANT& name);
    BSTR GetFullPathFromEnvironmentPath(LPCTSTR fileName);

    DECLARE_DISPATCH_MAP()
};
