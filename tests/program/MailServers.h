// Real mail servers on loopback for the mail checks, started by the test in
// a folder of its own and ended with it: aiosmtpd with a small handler that
// stores every message's data as received into a Maildir (with its envelope
// beside it, and a refusal for recipients whose address begins "refused"),
// and Dovecot serving that same Maildir over POP3 to the user "bob" with
// the password "pw". Works when the tests run as root (the mailbox then
// belongs to Dovecot's own user) and as a plain user.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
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
