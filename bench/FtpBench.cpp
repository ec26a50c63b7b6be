// FTP over loopback against a real ProFTPD, side by side with curl on the
// same server: listing a folder of 10,000 entries (the layer's find
// first/next walk against curl's listing) and uploading a 100 MB file (the
// layer's put against curl -T).
#include "platform/base/utf.h"
#include "platform/net/wininet.h"
// After the program's headers: the system's file headers name what they use.
#include "tests/program/FtpServer.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

const std::filesystem::path& Folder()
{
    static const auto folder = std::filesystem::temp_directory_path() / ("vesk_ftpbench_" + std::to_string(getpid()));
    return folder;
}

// The server of the whole run, with the big folder and the big file.
FtpServer* Server()
{
    static std::unique_ptr<FtpServer> server;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::filesystem::remove_all(Folder());
        server = std::make_unique<FtpServer>(Folder() / "server");
        if (!server->Start()) {
            server.reset();
            return nullptr;
        }
        std::filesystem::create_directories(server->Site() / "big");
        for (int i = 0; i < 10000; ++i)
            mailservers::WriteFileText(server->Site() / "big" / ("entry" + std::to_string(i) + ".html"), "x");
        std::string bytes(100 << 20, '\0');
        for (size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = char(i >> 12);
        mailservers::WriteFileText(Folder() / "upload.bin", bytes);
        std::atexit([] {
            server.reset();
            std::filesystem::remove_all(Folder());
        });
    }
    return server.get();
}

std::string Url(const std::string& path)
{
    return "ftp://bob:pw@127.0.0.1:" + std::to_string(Server()->Port()) + path;
}

void Curl(benchmark::State& state, const std::string& arguments)
{
    if (!Server()) return state.SkipWithError("ProFTPD did not start");
    for (auto _ : state)
        if (std::system(("curl -s -o /dev/null " + arguments).c_str()) != 0)
            return state.SkipWithError("curl failed");
}

void LayerListing(benchmark::State& state)
{
    if (!Server()) return state.SkipWithError("ProFTPD did not start");
    HINTERNET session = InternetOpen(u"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connect = InternetConnect(session, u"127.0.0.1", INTERNET_PORT(Server()->Port()), u"bob", u"pw",
                                        INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 1);
    if (!connect) return state.SkipWithError("no connection");
    for (auto _ : state) {
        WIN32_FIND_DATA data{};
        HINTERNET find = FtpFindFirstFile(connect, u"/big/*", &data, INTERNET_FLAG_RELOAD, 1);
        int count = find ? 1 : 0;
        while (find && InternetFindNextFile(find, &data)) ++count;
        if (find) InternetCloseHandle(find);
        if (count != 10000) return state.SkipWithError("the listing is incomplete");
    }
    InternetCloseHandle(connect);
    InternetCloseHandle(session);
}

void CurlListing(benchmark::State& state) { Curl(state, Url("/big/")); }

void LayerUpload(benchmark::State& state)
{
    if (!Server()) return state.SkipWithError("ProFTPD did not start");
    HINTERNET session = InternetOpen(u"bench", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connect = InternetConnect(session, u"127.0.0.1", INTERNET_PORT(Server()->Port()), u"bob", u"pw",
                                        INTERNET_SERVICE_FTP, INTERNET_FLAG_PASSIVE, 1);
    if (!connect) return state.SkipWithError("no connection");
    const std::u16string local = vesk::Utf8ToUtf16((Folder() / "upload.bin").string());
    for (auto _ : state)
        if (!FtpPutFile(connect, local.c_str(), u"/up.bin", FTP_TRANSFER_TYPE_BINARY, 1))
            return state.SkipWithError("the upload failed");
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
    InternetCloseHandle(connect);
    InternetCloseHandle(session);
}

void CurlUpload(benchmark::State& state)
{
    Curl(state, "-T " + (Folder() / "upload.bin").string() + " " + Url("/up.bin"));
    state.SetBytesProcessed(int64_t(state.iterations()) * (100 << 20));
}

} // namespace

BENCHMARK(LayerListing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CurlListing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LayerUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(CurlUpload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
