/*
 * Keeps a merged keyword order on disk and takes it back only when it fits the loaded files
 * exactly. Read checks the size, then the first and last words, then each entry against a table of
 * keywords already seen, and fills `order` only after the last check.
 */
#include "browser/help/MasterIndexCache.h"

#include "browser/help/HelpKeywords.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t FromLittleEndian(const unsigned char* b) { return b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24); }

} // namespace

bool MasterIndexCache::Read(const std::string& path, const std::vector<uint32_t>& keywordCounts,
                            std::vector<uint32_t>& order)
{
    order.clear();
    uint64_t total = 0;
    for (uint32_t count : keywordCounts) total += count;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    struct stat st{};
    // Keyword counts of 3 and 2 give a total of 5, so the file must have 4 * 7 = 28 bytes.
    const bool sized = ::fstat(fileno(file), &st) == 0 && static_cast<uint64_t>(st.st_size) == 4 * (total + 2);
    std::vector<unsigned char> bytes;
    if (sized) {
        bytes.resize(static_cast<size_t>(st.st_size));
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) bytes.clear();
    }
    std::fclose(file);
    if (bytes.empty()) return false;

    std::vector<uint32_t> words(total + 2);
    for (size_t i = 0; i < words.size(); ++i) words[i] = FromLittleEndian(&bytes[4 * i]);
    if (words.front() != help::kOrderHeader || words.back() != 0) return false;
    // Every keyword of every file exactly once: a torn or stale cache would
    // otherwise hide part of the help.
    std::vector<std::vector<bool>> seen(keywordCounts.size());
    for (size_t f = 0; f < keywordCounts.size(); ++f) seen[f].assign(keywordCounts[f], false);
    for (size_t i = 1; i + 1 < words.size(); ++i) {
        const uint32_t entry = words[i];
        // The file number is used as an index just below, so it has to be checked first.
        if (!help::EntryWordIsPlausible(entry, static_cast<unsigned>(keywordCounts.size()))) return false;
        auto& flags = seen[help::EntryFile(entry) - 1];
        const uint32_t index = help::EntryIndex(entry);
        // There are exactly `total` entries, so refusing repeats also proves that no keyword is
        // missing.
        if (index >= flags.size() || flags[index]) return false;
        flags[index] = true;
    }
    order = std::move(words);
    return true;
}

// The order must already hold its header and closing word; neither is added here.
bool MasterIndexCache::Write(const std::string& path, const std::vector<uint32_t>& order)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    std::vector<unsigned char> bytes(order.size() * 4);
    // The low byte goes first: 0xFFFF0001 is written as 01 00 FF FF.
    for (size_t i = 0; i < order.size(); ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<unsigned char>(order[i] >> (8 * b));
    size_t written = 0;
    while (written < bytes.size()) {
        // One write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    // mkstemp makes a file only its owner can read; 0644 opens it to other users.
    const bool ok = written == bytes.size() && ::fchmod(fd, 0644) == 0;
    ::close(fd);
    if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
