/*
 * Loads and saves hot key records through a framework archive. Reader and writer must stream the
 * five fields in the same order and with the same types, because the file holds nothing to
 * resynchronise on. Framework exceptions end here as error text, and saving goes through a
 * temporary file that is then moved over the old one.
 */
#include "mainframe/hotkeys/HotkeyFile.h"

#include "platform/base/fileops.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CFileException.h"

namespace {

CString MessageOf(CException* e)
{
    WCHAR text[512] = {};
    if (!e->GetErrorMessage(text, 512) || !text[0]) return u"unknown error";
    return text;
}

} // namespace

std::vector<HotkeyRecord> ReadHotkeyFile(LPCTSTR path, CString& error)
{
    error.Empty();
    std::vector<HotkeyRecord> records;
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return records;
    try {
        CArchive archive(&file, CArchive::load);
        int version = 0;
        archive >> version;
        if (version != kHotkeyFileVersion) return records;
        for (;;) {
            HotkeyRecord record;
            archive >> record.path >> record.keyText >> record.modifiers >> record.virtualKey >> record.runAsync;
            // The end record is read in full before this test. A file cut short throws instead,
            // and the half-read record is dropped because it was not yet added.
            if (record.path.IsEmpty()) break;
            records.push_back(std::move(record));
        }
        archive.Close();
    } catch (CException* e) {
        error = MessageOf(e);
        e->Delete();
    }
    return records;
}

bool WriteHotkeyFile(LPCTSTR path, const std::vector<HotkeyRecord>& records, CString& error)
{
    error.Empty();
    const CString temporary = CString(path) + u".new";
    bool written = false;
    {
        // The inner block closes the exclusively opened file before it is moved or deleted below.
        CFile file;
        CFileException openError;
        if (!file.Open(temporary, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive, &openError)) {
            error = MessageOf(&openError);
            return false;
        }
        try {
            CArchive archive(&file, CArchive::store);
            archive << kHotkeyFileVersion;
            for (const HotkeyRecord& record : records)
                archive << record.path << record.keyText << record.modifiers << record.virtualKey << record.runAsync;
            archive << CString() << CString() << 0 << 0 << 0;
            // Closing flushes buffered data and can still throw, so success is recorded only after
            // both closes.
            archive.Close();
            file.Close();
            written = true;
        } catch (CException* e) {
            error = MessageOf(e);
            e->Delete();
        }
    }
    // The move is tried only after a complete write; otherwise the earlier error text is kept.
    if (!written || !::MoveFileEx(temporary, path, MOVEFILE_REPLACE_EXISTING)) {
        if (written) error = u"the new file could not replace the old one";
        ::DeleteFile(temporary);
        return false;
    }
    return true;
}
