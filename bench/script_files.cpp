// The file script objects on large inputs: one entry of a million-entry
// map read by key from a reopened index file, and every entry of a 40 MB
// archive extracted through the Zip object.
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "scriptobjects/data/CXIndexFile.h"
#include "scriptobjects/data/CXZip.h"
#include "scriptobjects/data/IndexCell.h"
#include "scriptobjects/data/IndexCellMap.h"
#include "scriptobjects/data/IndexCellReference.h"
#include "scriptobjects/data/IndexCellString.h"

#include <benchmark/benchmark.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// mkdtemp replaces the six X characters in the string's own buffer, so `pattern` holds the real
// folder name afterwards. Without a folder the benchmarks can't run, and the process aborts.
std::string TempFolder(const char* name)
{
    std::string pattern = std::string("/tmp/vesk-bench-") + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    return pattern;
}

constexpr int kMapEntries = 1000000;

// The reopened index file, made once for every repetition.
CXIndexFile* BigIndex()
{
    // The reader is never released: it serves each repetition until the process ends. Building the
    // file happens in the first call, ahead of the timed loop.
    static CXIndexFile* index = [] {
        const std::string folder = TempFolder("index");
        const std::u16string path = vesk::Utf8ToUtf16(folder + "/big.index");
        auto* writer = new CXIndexFile;
        writer->CreateIndex(path.c_str());
        auto* map = IndexCell::New<IndexCellMap>();
        map->GetEntries().reserve(kMapEntries);
        // Each value is a string cell behind a reference cell: entry 42 maps "key42" to a
        // reference to "value number 42".
        for (int i = 0; i < kMapEntries; ++i)
            map->Set(u"key" + vesk::Utf8ToUtf16(std::to_string(i)),
                     IndexCell::New<IndexCellReference>(
                         IndexCell::New<IndexCellString>(u"value number " + vesk::Utf8ToUtf16(std::to_string(i)))));
        writer->SetProperty(u"map", map);
        if (!writer->Save()) std::abort();
        // The writer is let go before a second object opens the path, so the reads go through the
        // saved file and not through the cells built above.
        writer->ExternalRelease();
        auto* reader = new CXIndexFile;
        if (!reader->OpenIndex(path.c_str())) std::abort();
        return reader;
    }();
    return index;
}

// Every key once, in random order: each read below takes its value from
// the file, none from values read before.
std::vector<VARIANT>& ShuffledKeys()
{
    static std::vector<VARIANT> keys = [] {
        std::vector<int> order(kMapEntries);
        for (int i = 0; i < kMapEntries; ++i) order[static_cast<size_t>(i)] = i;
        // The fixed seed gives the same order in each run, which keeps results comparable.
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
        std::vector<VARIANT> out(order.size());
        for (size_t i = 0; i < order.size(); ++i) {
            VariantInit(&out[i]);
            out[i].vt = VT_BSTR;
            const std::u16string text = u"key" + vesk::Utf8ToUtf16(std::to_string(order[i]));
            // These strings are not freed, as the static vector hands them out for the life of the
            // process.
            out[i].bstrVal = SysAllocString(text.c_str());
        }
        return out;
    }();
    return keys;
}

void ReadPropertyByKey(benchmark::State& state)
{
    CXIndexFile* index = BigIndex();
    std::vector<VARIANT>& keys = ShuffledKeys();
    // Static, so a repetition goes on where the last one stopped. Five repetitions of 150,000
    // reads use 750,000 of the 1,000,000 keys, and none comes up twice; the modulo matters only
    // with more reads.
    static size_t next = 0;
    for (auto _ : state) {
        VARIANT value = index->ReadProperty(u"map", keys[next++ % keys.size()]);
        // A key that was not found would give another type here, and a fast miss must not count as
        // a read.
        if (value.vt != VT_BSTR) state.SkipWithError("no value");
        VariantClear(&value);
    }
}
BENCHMARK(ReadPropertyByKey)->Iterations(150000)->Repetitions(5)->ReportAggregatesOnly(true);

// Writes its own archive of 5,000 entries of 8,000 bytes, 40 MB in all, then times the extraction.
// The archive and both name lists are ready before the loop starts.
void ExtractEveryEntry(benchmark::State& state)
{
    const std::string folder = TempFolder("jar");
    const std::string jar = folder + "/big.jar";
    constexpr int kEntries = 5000;
    constexpr size_t kEntrySize = 8000;
    std::vector<std::string> names;
    {
        zipFile zip = zipOpen64(jar.c_str(), 0);
        std::mt19937 random(11);
        std::string content(kEntrySize, '\0');
        for (int i = 0; i < kEntries; ++i) {
            // Random bytes hardly shrink under deflate, so the archive stays near 40 MB. Repeating
            // content would leave little to read from disk.
            for (char& c : content) c = static_cast<char>(random());
            // Spreads the entries over 50 folders of 100 each: entry 123 is
            // com/vesk/p23/Class123.class.
            names.push_back("com/vesk/p" + std::to_string(i % 50) + "/Class" + std::to_string(i) + ".class");
            zip_fileinfo info{};
            zipOpenNewFileInZip64(zip, names.back().c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 0);
            zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size()));
            zipCloseFileInZip(zip);
        }
        // Closing writes the archive's central directory, so it must happen before CXZip opens the
        // file.
        zipClose(zip, nullptr);
    }
    state.counters["archive MB"] = static_cast<double>(fs::file_size(jar)) / 1e6;
    auto* zip = new CXZip(vesk::Utf8ToUtf16(jar).c_str());
    std::vector<std::u16string> entries, targets;
    for (const std::string& name : names) {
        entries.push_back(vesk::Utf8ToUtf16(name));
        targets.push_back(vesk::Utf8ToUtf16(folder + "/out/" + name));
    }
    // The first iteration extracts into an empty place; the second and third meet the files
    // already written.
    for (auto _ : state) {
        for (size_t i = 0; i < entries.size(); ++i)
            if (!zip->Extract(entries[i].c_str(), targets[i].c_str())) state.SkipWithError("not extracted");
    }
    // The Zip object is released before its archive is deleted with the folder.
    zip->ExternalRelease();
    fs::remove_all(folder);
}
BENCHMARK(ExtractEveryEntry)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
