// One FTP site definition: what is needed to reach the server, the remote
// folder to start in, the local folder that mirrors the site and an
// optional script that replaces the upload after a save. Copyable field by
// field. Serialize reads and writes one record of Sites.bin: record
// version, name, remote folder, address, user, proxy, proxy bypass, port
// (16-bit), save password, passive, last used (32-bit each), the password
// (length and scrambled units) only when it is saved, and from version 2
// the local folder and the post-save script.
#pragma once

#include "platform/base/CString.h"

class CArchive;

class SiteSessionData {
public:
    virtual ~SiteSessionData() = default;
    virtual void Serialize(CArchive& ar);

    CString m_strName;
    CString m_strRemoteDirectory;
    CString m_strAddress;
    CString m_strUserName;
    CString m_strPassword;
    CString m_strProxyName;
    CString m_strProxyBypass;
    unsigned short m_nPort = 0;
    BOOL m_bSavePassword = TRUE;
    BOOL m_bLastUsed = FALSE;
    BOOL m_bPassive = FALSE;
    CString m_strLocalDirectory;
    CString m_strPostSaveScript;

    static constexpr unsigned kRecordVersion = 2;
};

// Scrambles (and, applied again, unscrambles) a password's UTF-16 units with
// the program's fixed table: hidden from a glance at the file, no more.
CString ScrambleSitePassword(const CString& password);
