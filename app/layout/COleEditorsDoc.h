// The document base of editors whose documents hold embedded items (the
// layout document): a read-only state taken from the file, a modified flag
// that also marks the document as changed since its last backup, and
// backups of the document's content into a backup folder.
#pragma once

#include "platform/mfc/CDocument.h"

class COleEditorsDoc : public CDocument {
    DECLARE_DYNAMIC(COleEditorsDoc)
public:
    COleEditorsDoc() = default;

    BOOL IsReadOnly() const { return m_bReadOnly; }
    void SetReadOnly(BOOL readOnly) { m_bReadOnly = readOnly; }
    // Ignored while read-only; otherwise also the changed-since-backup mark.
    void SetModifiedFlag(BOOL bModified = TRUE) override;
    BOOL OnOpenDocument(LPCTSTR lpszPathName) override;

    // The backup file of a name: the last '.' becomes '_', a leading "\\" and
    // a leading '/' go, the drive colon goes, ".bak" is appended.
    static CString MakeBackupFileName(const CString& name);
    // Backs the document up under `folder` when it changed since the last
    // backup; the backup file is read-only. True when a backup was written.
    BOOL BackUpTo(LPCTSTR folder);
    // Writes the document's content (what saving would write) to `path`.
    virtual BOOL WriteBackup(LPCTSTR path);

    BOOL m_bChangedSinceBackup = FALSE;

protected:
    BOOL m_bReadOnly = FALSE;
};
