// The FTP readers: the site file the program reads at start-up, and the
// folder listings a server sends.
#include "fuzz/FuzzEntries.h"

#include "platform/base/utf.h"
#include "platform/net/FtpListingParser.h"
#include "projects/ftp/SiteTable.h"

namespace vesk::fuzz {

int SiteFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteInput("Sites.bin", data, size);
    SiteTable table;
    table.Load(CString(vesk::Utf8ToUtf16(path).c_str()));
    for (const SiteSessionData& site : table.Sites()) ScrambleSitePassword(site.m_strPassword);
    return 0;
}

int FtpListing(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the format; the rest is the listing.
    if (size < 1) return 0;
    const std::string_view listing(reinterpret_cast<const char*>(data + 1), size - 1);
    for (const FtpListEntry& entry : FtpListingParser::Parse(listing, (data[0] & 1) != 0, 1800000000))
        FtpListingParser::Matches("*.h?ml", entry.name);
    return 0;
}

} // namespace vesk::fuzz
