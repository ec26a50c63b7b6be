// A 43 MB jar of five runtime modules: its directory read and every class
// entry loaded as a class file.
#include "languages/java/CClassFile.h"
#include "languages/java/Zip.h"
#include "platform/base/utf.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Returns the jar's path, or an empty string if it could not be made. The work is done on the
// first call and the result kept.
const std::string& BigJar()
{
    static std::string jar = [] {
        const std::string dir = "/tmp/vesk-bench-jar";
        const std::string path = dir + "/modules.jar";
        const char* modules = "/usr/lib/jvm/java-17-openjdk-amd64/lib/modules";
        // A jar left by an earlier run is used again, so the slow extraction happens only when the
        // file is absent.
        if (!fs::exists(path) && fs::exists(modules) && std::system("command -v jimage >/dev/null && command -v jar >/dev/null") == 0) {
            const std::string image = dir + "/image";
            std::system(("mkdir -p " + image + " && jimage extract --include 'regex:/(java.base|java.desktop|java.xml|jdk.compiler|jdk.localedata)/.*' --dir " +
                         image + " " + modules)
                            .c_str());
            std::string command = "jar cf " + path;
            // Each module folder is added from its own root, so an entry reads
            // java/lang/Object.class with no java.base in front.
            for (const char* m : {"java.base", "java.desktop", "java.xml", "jdk.compiler", "jdk.localedata"}) command += std::string(" -C ") + image + "/" + m + " .";
            std::system((command + " 2>/dev/null").c_str());
        }
        // The commands' exit codes are not looked at; whether the jar exists decides.
        return fs::exists(path) ? path : std::string();
    }();
    return jar;
}

void BM_LoadEveryClassOfABigJar(benchmark::State& state)
{
    // This first call also builds the jar, outside the timed loop.
    if (BigJar().empty()) return state.SkipWithError("jimage or jar is missing");
    int classes = 0, loaded = 0;
    for (auto _ : state) {
        // Opened again in each iteration, so reading the directory is part of the time.
        std::unique_ptr<Zip> zip = Zip::Open(CString(vesk::Utf8ToUtf16(BigJar()).c_str()));
        classes = loaded = 0;
        for (const std::string& name : zip->EntriesBeginningWith("")) {
            // The length test comes first because size() - 6 is unsigned and would wrap for a
            // shorter name. For "A.class" the comparison starts at 1.
            if (name.size() < 6 || name.compare(name.size() - 6, 6, ".class") != 0) continue;
            ++classes;
            CClassFile file;
            loaded += file.LoadFromArchiveEntry(*zip, vesk::Utf8ToUtf16(name).c_str());
        }
    }
    state.counters["classes"] = classes;
    state.counters["loaded"] = loaded;
    state.counters["MB"] = static_cast<double>(fs::file_size(BigJar())) / 1e6;
}
BENCHMARK(BM_LoadEveryClassOfABigJar)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
