// Real mail servers on loopback for the mail checks, started by the test in
// a folder of its own and ended with it: aiosmtpd with a small handler that
// stores every message's data as received into a Maildir (with its envelope
// beside it, and a refusal for recipients whose address begins "refused"),
// and Dovecot serving that same Maildir over POP3 to the user "bob" with
// the password "pw". Works when the tests run as root (the mailbox then
// belongs to Dovecot's own user) and as a plain user. Header only: the
// mail benchmarks start the same servers.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class MailServers {
public:
    explicit MailServers(std::filesystem::path folder);
    ~MailServers();
    MailServers(const MailServers&) = delete;
    MailServers& operator=(const MailServers&) = delete;

    // Each waits until its server takes connections; false when it did not start.
    bool StartSmtp();
    bool StartPop3();
    unsigned SmtpPort() const { return smtpPort_; }
    unsigned Pop3Port() const { return pop3Port_; }
    pid_t SmtpPid() const { return smtpPid_; }
    pid_t Pop3Pid() const { return pop3Pid_; }

    std::filesystem::path Maildir() const { return folder_ / "Maildir"; }
    // A message for the mailbox, delivered in the order of the calls.
    void Deliver(const std::string& bytes);
    // The messages of the mailbox (new and cur), oldest first.
    std::vector<std::string> Messages() const;
    // The data of each message the SMTP handler took, as it stored them,
    // oldest first (kept when the mailbox is emptied).
    std::vector<std::string> Received() const;
    // The envelopes the SMTP handler recorded, as JSON lines, oldest first.
    std::vector<std::string> Envelopes() const;
    // What the servers wrote to their logs: for a failed check's message.
    std::string Logs() const;

    // A loopback port nobody listens on at the moment.
    static unsigned FreePort();

private:
    void Stop(pid_t& pid);
    void OwnForMail(const std::filesystem::path& path) const;

    std::filesystem::path folder_;
    unsigned smtpPort_ = 0;
    unsigned pop3Port_ = 0;
    pid_t smtpPid_ = 0;
    pid_t pop3Pid_ = 0;
    uid_t mailUid_ = 0;
    gid_t mailGid_ = 0;
    int delivered_ = 0;
};

namespace mailservers {

// What the starters need of a test or benchmark harness.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline void WriteFileText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}


inline const char* const kHandler = R"PY(# Stores each message's data as received (into the mailbox and a copy
# that stays) and records its envelope.
import itertools, json, os

class Handler:
    def __init__(self, root, uid, gid):
        self.root, self.uid, self.gid = root, int(uid), int(gid)
        self.count = itertools.count(1)

    @classmethod
    def from_cli(cls, parser, *args):
        return cls(*args)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.startswith('refused'):
            return '550 5.1.1 <%s>: Recipient address rejected' % address
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        name = 'smtp%06d' % next(self.count)
        tmp = os.path.join(self.root, 'Maildir', 'tmp', name)
        with open(tmp, 'wb') as f:
            f.write(envelope.original_content)
        if os.getuid() == 0:
            os.chown(tmp, self.uid, self.gid)
        with open(os.path.join(self.root, 'received', name), 'wb') as f:
            f.write(envelope.original_content)
        with open(os.path.join(self.root, 'envelopes', name), 'w') as f:
            json.dump({'from': envelope.mail_from, 'to': envelope.rcpt_tos}, f)
        os.rename(tmp, os.path.join(self.root, 'Maildir', 'new', name))
        return '250 OK stored'
)PY";

inline pid_t Spawn(const std::vector<std::string>& argv, const std::filesystem::path& log,
            const std::vector<std::string>& env = {})
{
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
    }
    const int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    setpgid(0, 0);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

inline bool Listens(unsigned port)
{
    const int s = (::socket)(AF_INET, SOCK_STREAM, 0); // the system call, also beside the layer's macro
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

inline std::vector<std::filesystem::path> FilesIn(const std::vector<std::filesystem::path>& folders)
{
    std::vector<std::filesystem::path> files;
    for (const auto& folder : folders) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec))
            if (e.is_regular_file()) files.push_back(e.path());
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
    return files;
}

} // namespace mailservers

inline MailServers::MailServers(std::filesystem::path folder) : folder_(std::move(folder))
{
    for (const char* sub : {"Maildir/new", "Maildir/cur", "Maildir/tmp", "envelopes", "received", "run", "state", "home"})
        std::filesystem::create_directories(folder_ / sub);
    // Dovecot refuses to serve a mailbox as root: as root, the mailbox is
    // its own user's, and its login processes run as its unprivileged user.
    mailUid_ = getuid();
    mailGid_ = getgid();
    if (mailUid_ == 0) {
        if (const passwd* p = getpwnam("dovecot")) {
            mailUid_ = p->pw_uid;
            mailGid_ = p->pw_gid;
        }
        std::filesystem::permissions(folder_, std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                                  std::filesystem::perms::others_exec);
        for (auto p = folder_.parent_path(); p != p.root_path(); p = p.parent_path())
            std::filesystem::permissions(p, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
        for (const char* sub : {"Maildir", "Maildir/new", "Maildir/cur", "Maildir/tmp", "home"})
            OwnForMail(folder_ / sub);
    }
}

inline MailServers::~MailServers()
{
    Stop(smtpPid_);
    Stop(pop3Pid_);
}

inline void MailServers::OwnForMail(const std::filesystem::path& path) const
{
    if (getuid() == 0) (void)!chown(path.c_str(), mailUid_, mailGid_);
}

inline void MailServers::Stop(pid_t& pid)
{
    if (pid <= 0) return;
    kill(-pid, SIGCONT);
    kill(-pid, SIGTERM);
    int status = 0;
    if (!mailservers::WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; })) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    pid = 0;
}

inline unsigned MailServers::FreePort()
{
    const int s = (::socket)(AF_INET, SOCK_STREAM, 0); // the system call, also beside the layer's macro
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(s);
    return ntohs(a.sin_port);
}

inline bool MailServers::StartSmtp()
{
    mailservers::WriteFileText(folder_ / "mailhandler.py", mailservers::kHandler);
    smtpPort_ = FreePort();
    smtpPid_ = mailservers::Spawn({"/usr/bin/python3", "-m", "aiosmtpd", "-n", "-l", "127.0.0.1:" + std::to_string(smtpPort_), "-c",
                      "mailhandler.Handler", folder_.string(), std::to_string(mailUid_), std::to_string(mailGid_)},
                     folder_ / "smtp.log", {"PYTHONPATH=" + folder_.string()});
    return smtpPid_ > 0 && mailservers::WaitUntil([&] { return mailservers::Listens(smtpPort_); });
}

inline bool MailServers::StartPop3()
{
    pop3Port_ = FreePort();
    const std::string f = folder_.string();
    std::string loginUser, internalUser, internalGroup;
    if (getuid() == 0) {
        loginUser = "dovenull";
        internalUser = "dovecot";
        internalGroup = "dovecot";
    } else {
        const passwd* p = getpwuid(getuid());
        const group* g = getgrgid(getgid());
        loginUser = internalUser = p ? p->pw_name : "nobody";
        internalGroup = g ? g->gr_name : "nogroup";
    }
    mailservers::WriteFileText(folder_ / "passwd", "bob:{PLAIN}pw\n");
    mailservers::WriteFileText(
        folder_ / "dovecot.conf",
        "protocols = pop3\n"
        "listen = 127.0.0.1\n"
        "base_dir = " + f + "/run\n"
        "state_dir = " + f + "/state\n"
        "log_path = " + f + "/dovecot.log\n"
        "ssl = no\n"
        "disable_plaintext_auth = no\n"
        "auth_failure_delay = 0\n"
        "default_login_user = " + loginUser + "\n"
        "default_internal_user = " + internalUser + "\n"
        "default_internal_group = " + internalGroup + "\n"
        "first_valid_uid = 1\n"
        "mail_location = maildir:" + f + "/Maildir\n"
        "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u " + f + "/passwd\n}\n"
        "userdb {\n  driver = static\n  args = uid=" + std::to_string(mailUid_) + " gid=" + std::to_string(mailGid_) +
            " home=" + f + "/home\n}\n"
        "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    port = " + std::to_string(pop3Port_) +
            "\n  }\n}\n"
        "service anvil {\n  chroot =\n}\n");
    pop3Pid_ = mailservers::Spawn({"/usr/sbin/dovecot", "-F", "-c", f + "/dovecot.conf"}, folder_ / "dovecot.out");
    return pop3Pid_ > 0 && mailservers::WaitUntil([&] { return mailservers::Listens(pop3Port_); });
}

inline void MailServers::Deliver(const std::string& bytes)
{
    char name[32];
    std::snprintf(name, sizeof name, "test%06d", ++delivered_);
    const auto path = Maildir() / "new" / name;
    mailservers::WriteFileText(path, bytes);
    OwnForMail(path);
}

inline std::vector<std::string> MailServers::Messages() const
{
    std::vector<std::string> out;
    for (const auto& p : mailservers::FilesIn({Maildir() / "cur", Maildir() / "new"})) out.push_back(mailservers::ReadFileText(p));
    return out;
}

inline std::vector<std::string> MailServers::Received() const
{
    std::vector<std::string> out;
    for (const auto& p : mailservers::FilesIn({folder_ / "received"})) out.push_back(mailservers::ReadFileText(p));
    return out;
}

inline std::vector<std::string> MailServers::Envelopes() const
{
    std::vector<std::string> out;
    for (const auto& p : mailservers::FilesIn({folder_ / "envelopes"})) out.push_back(mailservers::ReadFileText(p));
    return out;
}

inline std::string MailServers::Logs() const
{
    return mailservers::ReadFileText(folder_ / "smtp.log") + mailservers::ReadFileText(folder_ / "dovecot.out") +
           mailservers::ReadFileText(folder_ / "dovecot.log");
}
