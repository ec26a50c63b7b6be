/*
 * Lets scripts extract single entries from a zip archive. Setting the path fetches the archive
 * from CManageZipCache, and Extract answers false until that has given one. An entry is unpacked
 * piece by piece into a temporary file, checked for size and check sum, and only then renamed to
 * its destination.
 */
#include "scriptobjects/data/CXZip.h"

#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/ScriptParams.h"
#include "languages/java/CManageZipCache.h"
#include "languages/java/Zip.h"
#include "platform/base/path.h"

#include <minizip/unzip.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

IMPLEMENT_DYNCREATE(CXZip, CCmdTarget)

BEGIN_DISPATCH_MAP(CXZip, CCmdTarget)
    DISP_PROPERTY_EX(CXZip, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_PROPERTY_EX(CXZip, "path", GetPath, SetPath, VT_BSTR)
    DISP_FUNCTION(CXZip, "extract", ExtractMember, VT_BOOL, VTS_BSTR VTS_BSTR)
END_DISPATCH_MAP()

namespace {

// A write may take fewer bytes than offered, so the loop goes on from where it stopped. An
// interrupted call is repeated, while a result of zero counts as failure and cannot loop forever.
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

CXZip::CXZip() { EnableAutomation(); }

CXZip::CXZip(LPCTSTR path) : m_strPath(path ? path : u"")
{
    EnableAutomation();
    if (!m_strPath.IsEmpty()) m_pArchive = CManageZipCache::GetArchive(m_strPath);
}

BSTR CXZip::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"Zip");
}

BSTR CXZip::GetPath() { return AllocBstr(m_strPath.View()); }

void CXZip::SetPath(LPCTSTR path)
{
    m_strPath = path ? path : u"";
    // An empty path drops the archive, so a later Extract fails at its first check.
    m_pArchive = m_strPath.IsEmpty() ? nullptr : CManageZipCache::GetArchive(m_strPath);
}

bool CXZip::Extract(LPCTSTR entry, LPCTSTR destination)
{
    if (!m_pArchive || !entry || !destination || !*destination) return false;
    std::unique_ptr<ZipEntryHandle> handle = m_pArchive->OpenEntry(entry);
    if (!handle) return false;
    auto* file = static_cast<unzFile>(handle->File());
    if (unzOpenCurrentFile(file) != UNZ_OK) return false;
    unz_file_info64 info{};
    // Entries without content are refused too, so an empty file in the archive gives false and
    // creates nothing. From here on, each early return has to close the current entry itself.
    if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size == 0 ||
        // A stored entry's two sizes are one: when they differ the archive lies.
        (info.compression_method == 0 && info.compressed_size != info.uncompressed_size)) {
        unzCloseCurrentFile(file);
        return false;
    }
    const CString target = destination;
    CString folder;
    if (!GetParentPath(target, folder) || folder == target || !CreateDirectoryPath(folder)) {
        CString line;
        line.Format(u"Cannot create directory %s\n", static_cast<LPCTSTR>(folder));
        WriteOutput(line);
        unzCloseCurrentFile(file);
        return false;
    }
    std::string native;
    if (!vesk::ResolvePath(std::u16string(target.View()), native)) {
        unzCloseCurrentFile(file);
        return false;
    }
    // The entry goes to a file of its own beside the destination first, so
    // that a damaged entry never replaces what is there.
    std::string temporary = native + ".partXXXXXX";
    // mkstemp replaces the six X's in place, so `temporary` then holds the real name that the
    // rename and unlink below need.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        unzCloseCurrentFile(file);
        return false;
    }
    std::vector<char> piece(256 * 1024);
    unsigned long long total = 0;
    unsigned long crc = crc32(0L, Z_NULL, 0);
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(file, piece.data(), static_cast<unsigned>(piece.size()));
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        total += static_cast<unsigned>(n);
        crc = crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(n));
        // Checked before writing, so an entry cannot grow past its declared size. With 300000
        // declared, pieces of 262144 and 37856 bytes pass; one byte more makes the total 300001
        // and ends the loop.
        if (total > info.uncompressed_size || !WriteAll(fd, piece.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    // Closing checks the entry's check sum once everything was read.
    const int closed = unzCloseCurrentFile(file);
    // The total catches an entry that ended early, which the check inside the loop lets through.
    ok = ok && closed == UNZ_OK && total == info.uncompressed_size && crc == info.crc;
    // A temporary file is made for its owner alone; the extracted file is
    // an ordinary one.
    ::fchmod(fd, 0644);
    // close stands first so that it runs even after a failure; it can also report a late write
    // error.
    ok = ::close(fd) == 0 && ok;
    // The temporary file lies in the destination's folder, so the rename replaces an existing file
    // in one step. If anything failed, the old file stays and the temporary one is removed.
    if (ok) ok = ::rename(temporary.c_str(), native.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}
