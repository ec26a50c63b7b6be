// Mail over loopback against real servers (aiosmtpd storing into a Maildir,
// Dovecot serving it), side by side with curl on the same servers: a 10 MB
// message sent over SMTP, and the same message fetched over POP3. Each
// fetch takes a freshly delivered copy, for the client and for curl alike.
#include "projects/mail/CXMailMessage.h"
#include "projects/mail/CXPOP3.h"
#include "projects/mail/CXSMTP.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
// After the program's headers: the system's file headers name what they use.
#include "tests/program/MailServers.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Starts with 38 bytes of headers and appends 78-byte lines (76 letters and CRLF) until the size
// reaches 10 MiB, 10,485,760 bytes. That takes 134,433 lines and ends at 10,485,812 bytes.
std::string BigMessage()
{
    std::string text = "From: a@example.test\r\nSubject: big\r\n\r\n";
    // The last line can overshoot the limit by at most 77 bytes, so the 100 spare bytes keep the
    // string from reallocating as it grows.
    text.reserve(10 * 1024 * 1024 + 100);
    while (text.size() < 10 * 1024 * 1024) text += std::string(76, static_cast<char>('a' + text.size() % 26)) + "\r\n";
    return text;
}

const std::string& Message()
{
    // Built once, on the first call, so the senders, the deliveries and the POP3 comparison all
    // use the same bytes.
    static const std::string text = BigMessage();
    return text;
}

// The servers of the whole run, in a folder of their own.
MailServers* Servers()
{
    static std::unique_ptr<MailServers> servers;
    // Remembers the attempt, not its success: after a failed start each later benchmark gets null
    // at once and skips.
    static bool tried = false;
    if (!tried) {
        tried = true;
        // The process id keeps two simultaneous runs out of each other's folders.
        const auto folder = std::filesystem::temp_directory_path() / ("vesk_mailbench_" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        servers = std::make_unique<MailServers>(folder);
        // POP3 is not tried when SMTP fails. Either failure destroys the object, and the null
        // pointer is what callers test.
        if (!servers->StartSmtp() || !servers->StartPop3()) servers.reset();
        std::atexit([] {
            // The path has to be read before the reset, since it comes from the servers object. It
            // stays empty when the start failed, and then nothing is removed.
            const auto folder = servers ? servers->Maildir().parent_path() : std::filesystem::path();
            servers.reset();
            if (!folder.empty()) std::filesystem::remove_all(folder);
        });
    }
    return servers.get();
}

std::u16string HostOf(unsigned port) { return vesk::Utf8ToUtf16("127.0.0.1:" + std::to_string(port)); }

// Empties the mailbox and the SMTP handler's copies (outside the timing).
void ClearMail(MailServers& servers)
{
    // All four folders must exist, because this form of directory_iterator throws on a missing
    // one.
    for (const char* sub : {"Maildir/new", "Maildir/cur", "received", "envelopes"})
        for (const auto& e : std::filesystem::directory_iterator(servers.Maildir().parent_path() / sub))
            std::filesystem::remove(e.path());
}

// One connection, opened before the timed loop, carries all five sends, so the figure leaves out
// connecting. The curl counterpart starts a process and connects anew for each message.
void BM_SmtpSend10MB(benchmark::State& state)
{
    MailServers* servers = Servers();
    if (!servers) return state.SkipWithError("the mail servers did not start");
    CoInitialize(nullptr);
    auto* smtp = new CXSMTP;
    smtp->SetHost(HostOf(servers->SmtpPort()).c_str());
    auto* message = new CXMailMessage;
    message->SetText(Message());
    VARIANT m;
    VariantInit(&m);
    m.vt = VT_DISPATCH;
    // FALSE adds no reference, so the variant takes over the one the message was created with, and
    // VariantClear below releases it.
    m.pdispVal = message->GetIDispatch(FALSE);
    VARIANT to;
    VariantInit(&to);
    to.vt = VT_BSTR;
    to.bstrVal = SysAllocString(u"b@example.test");
    // An error set here keeps the loop from running, while the cleanup below still happens.
    if (!smtp->Connect()) state.SkipWithError("no SMTP connection");
    for (auto _ : state) {
        if (!smtp->Send(m, u"a@example.test", to)) {
            state.SkipWithError("send failed");
            // SkipWithError does not leave a range-for loop already under way, so the break is
            // needed.
            break;
        }
        state.PauseTiming();
        ClearMail(*servers);
        state.ResumeTiming();
    }
    smtp->Disconnect();
    VariantClear(&m);
    VariantClear(&to);
    smtp->GetIDispatch(FALSE)->Release();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Message().size()));
    CoUninitialize();
}
// Wall-clock time is used because much of the work happens in the server processes, which this
// process's CPU time would miss.
BENCHMARK(BM_SmtpSend10MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CurlSmtpSend10MB(benchmark::State& state)
{
    MailServers* servers = Servers();
    if (!servers) return state.SkipWithError("the mail servers did not start");
    // Lies beside the folders ClearMail empties, so it survives every iteration.
    const auto file = servers->Maildir().parent_path() / "big.eml";
    mailservers::WriteFileText(file, Message());
    const std::string command = "curl -s smtp://127.0.0.1:" + std::to_string(servers->SmtpPort()) +
                                " --mail-from a@example.test --mail-rcpt b@example.test -T '" + file.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
        state.PauseTiming();
        ClearMail(*servers);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Message().size()));
}
BENCHMARK(BM_CurlSmtpSend10MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Connects, logs on, fetches (and removes) the one message, and quits.
void BM_Pop3Fetch10MB(benchmark::State& state)
{
    MailServers* servers = Servers();
    if (!servers) return state.SkipWithError("the mail servers did not start");
    CoInitialize(nullptr);
    const std::u16string host = HostOf(servers->Pop3Port());
    for (auto _ : state) {
        state.PauseTiming();
        ClearMail(*servers);
        servers->Deliver(Message());
        state.ResumeTiming();
        auto* pop = new CXPOP3;
        pop->SetHost(host.c_str());
        pop->SetUser(u"bob");
        pop->SetPassword(u"pw");
        VARIANT none;
        VariantInit(&none);
        // A failed connection leaves the result VT_EMPTY, which the check below reports as an
        // incomplete message.
        VARIANT got = pop->Connect() ? pop->GetNextMessage(none) : none;
        pop->Disconnect();
        state.PauseTiming();
        // The type is tested first, since pdispVal is meaningful only for VT_DISPATCH. The full
        // comparison runs with the timer paused.
        const bool whole = got.vt == VT_DISPATCH &&
                           static_cast<CXMailMessage*>(CCmdTarget::FromIDispatch(got.pdispVal))->Text() == Message();
        VariantClear(&got);
        pop->GetIDispatch(FALSE)->Release();
        state.ResumeTiming();
        if (!whole) {
            state.SkipWithError("the message did not come whole");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Message().size()));
    CoUninitialize();
}
BENCHMARK(BM_Pop3Fetch10MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CurlPop3Fetch10MB(benchmark::State& state)
{
    MailServers* servers = Servers();
    if (!servers) return state.SkipWithError("the mail servers did not start");
    const auto out = servers->Maildir().parent_path() / "fetched.eml";
    // Message 1 is the only one there, as the mailbox is emptied and refilled before each fetch.
    // The whole curl process, from shell to exit, is timed.
    const std::string command =
        "curl -s pop3://bob:pw@127.0.0.1:" + std::to_string(servers->Pop3Port()) + "/1 -o '" + out.string() + "'";
    for (auto _ : state) {
        state.PauseTiming();
        ClearMail(*servers);
        servers->Deliver(Message());
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Message().size()));
}
BENCHMARK(BM_CurlPop3Fetch10MB)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace
