// Every seed and every saved fault input of the fuzz targets, replayed through
// the same entry functions under this build's sanitizers: a fault once fixed
// stays fixed.
#include "fuzz/FuzzEntries.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kFuzzFolder = VESK_FUZZ_SOURCE;

// Reads in binary mode so the entry gets the exact bytes; an empty file gives an empty vector.
std::vector<unsigned char> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A missing folder gives an empty list, so a target without saved faults needs no folder.
// Subfolders are not searched.
std::vector<fs::path> FilesOf(const fs::path& folder)
{
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const auto& item : fs::directory_iterator(folder))
            if (item.is_regular_file()) files.push_back(item.path());
    return files;
}

// Checks both directions. The replay below walks the registered entries, so a folder matching no
// entry, say after a target is renamed, would otherwise be passed over silently.
TEST(SavedFuzzInputs, EveryTargetHasSeedsAndEveryInputFolderNamesATarget)
{
    for (const auto& entry : vesk::fuzz::Entries())
        EXPECT_FALSE(FilesOf(kFuzzFolder / "corpus" / entry.name).empty()) << entry.name << " has no seeds";
    for (const char* kind : {"corpus", "regressions"})
        for (const auto& item : fs::directory_iterator(kFuzzFolder / kind))
            EXPECT_NE(vesk::fuzz::FindEntry(item.path().filename().string()), nullptr) << item.path();
}

TEST(SavedFuzzInputs, EverySeedAndFaultInputReadsWithoutAFault)
{
    // Shared setup has to come before the first entry runs.
    vesk::fuzz::SetUpOnce();
    int replayed = 0;
    for (const auto& entry : vesk::fuzz::Entries()) {
        for (const char* kind : {"corpus", "regressions"}) {
            for (const fs::path& file : FilesOf(kFuzzFolder / kind / entry.name)) {
                // Adds the file's path to a failure reported inside this scope.
                SCOPED_TRACE(file.string());
                const std::vector<unsigned char> bytes = Bytes(file);
                EXPECT_EQ(entry.run(bytes.data(), bytes.size()), 0);
                ++replayed;
            }
        }
    }
    // Without this, finding no files at all would count as a pass.
    EXPECT_GT(replayed, 0);
}

} // namespace
