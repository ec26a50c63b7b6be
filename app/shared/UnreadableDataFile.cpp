/*
 * Tells whether a loading archive used up its file, and renames a data file that could not be
 * read, handing the log a line for either outcome.
 */
#include "app/shared/UnreadableDataFile.h"

#include "app/shared/SharedUtilities.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFile.h"

bool ArchiveReadToEnd(const CArchive& ar)
{
    const CFile* file = ar.GetFile();
    // The archive reads ahead into its buffer, so the file position alone can be at the end while
    // bytes are still unused.
    return ar.IsBufferEmpty() && file && file->GetPosition() == file->GetLength();
}

bool SetUnreadableDataFileAside(LPCTSTR path, LPCTSTR instead)
{
    const CString file = path ? path : u"";
    const CString what = instead ? instead : u"";
    CString line;
    for (int n = 1; n <= 99 && !file.IsEmpty(); ++n) {
        CString aside = file + u".bad";
        if (n > 1) aside.AppendFormat(u"%d", n);
        if (::GetFileAttributes(aside) != INVALID_FILE_ATTRIBUTES) continue;
        // With no flags the move never replaces a file, so a name taken since the check above
        // makes it fail. A failed move ends the search.
        if (!::MoveFileEx(file, aside, 0)) break;
        line.Format(u"Warning: The data file %s could not be read whole; %s. It was kept aside as %s.\n",
                    file.GetString(), what.GetString(), aside.GetString());
        AppendToLogFile(line);
        return true;
    }
    line.Format(u"Warning: The data file %s could not be read whole; %s. It could not be kept aside and will not be "
                u"written over.\n",
                file.GetString(), what.GetString());
    AppendToLogFile(line);
    return false;
}
