/*
 * Reads and writes one site record through a CArchive, with the password run through a fixed XOR
 * table on the way. Serialize handles both directions, and the direction of the archive picks the
 * branch. The fields carry no tags, so both branches must keep the same order and widths; one
 * field out of step would shift everything read after it.
 */
#include "projects/ftp/SiteSessionData.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"

namespace {

// 192 fixed values; the first unit uses the last one, then 0, 1, 2...
constexpr unsigned short kScramble[192] = {
    0x3A71, 0x9C02, 0x5E13, 0x0F64, 0xB245, 0x6D36, 0x1827, 0xC418, 0x7309, 0x2AFA, 0xE5EB, 0x91DC, 0x4CCD, 0x07BE,
    0xD3AF, 0x8EA0, 0x3991, 0xF482, 0xA073, 0x5B64, 0x1655, 0xC146, 0x7D37, 0x2828, 0xE319, 0x9F0A, 0x4AFB, 0x05EC,
    0xB1DD, 0x6CCE, 0x17BF, 0xD2B0, 0x8EA1, 0x3992, 0xF583, 0xA074, 0x5C65, 0x0756, 0xC247, 0x7D38, 0x2929, 0xE41A,
    0x9F0B, 0x4BFC, 0x06ED, 0xB1DE, 0x6DCF, 0x18C0, 0xD3B1, 0x8FA2, 0x3A93, 0xF584, 0xA175, 0x5C66, 0x0857, 0xC348,
    0x7E39, 0x292A, 0xE51B, 0xA00C, 0x4BFD, 0x07EE, 0xB2DF, 0x6DD0, 0x19C1, 0xD4B2, 0x8FA3, 0x3B94, 0xF685, 0xA176,
    0x5D67, 0x0858, 0xC449, 0x7F3A, 0x2A2B, 0xE61C, 0xA10D, 0x4CFE, 0x08EF, 0xB3E0, 0x6ED1, 0x1AC2, 0xD5B3, 0x90A4,
    0x3C95, 0xF786, 0xA277, 0x5E68, 0x0959, 0xC54A, 0x803B, 0x2B2C, 0xE71D, 0xA20E, 0x4DFF, 0x09F0, 0xB4E1, 0x6FD2,
    0x1BC3, 0xD6B4, 0x91A5, 0x3D96, 0xF887, 0xA378, 0x5F69, 0x0A5A, 0xC64B, 0x813C, 0x2C2D, 0xE81E, 0xA30F, 0x4E00,
    0x0AF1, 0xB5E2, 0x70D3, 0x1CC4, 0xD7B5, 0x92A6, 0x3E97, 0xF988, 0xA479, 0x606A, 0x0B5B, 0xC74C, 0x823D, 0x2D2E,
    0xE91F, 0xA410, 0x4F01, 0x0BF2, 0xB6E3, 0x71D4, 0x1DC5, 0xD8B6, 0x93A7, 0x3F98, 0xFA89, 0xA57A, 0x616B, 0x0C5C,
    0xC84D, 0x833E, 0x2E2F, 0xEA20, 0xA511, 0x5002, 0x0CF3, 0xB7E4, 0x72D5, 0x1EC6, 0xD9B7, 0x94A8, 0x4099, 0xFB8A,
    0xA67B, 0x626C, 0x0D5D, 0xC94E, 0x843F, 0x2F30, 0xEB21, 0xA612, 0x5103, 0x0DF4, 0xB8E5, 0x73D6, 0x1FC7, 0xDAB8,
    0x95A9, 0x419A, 0xFC8B, 0xA77C, 0x636D, 0x0E5E, 0xCA4F, 0x8540, 0x3031, 0xEC22, 0xA713, 0x5204, 0x0EF5, 0xB9E6,
    0x74D7, 0x20C8, 0xDBB9, 0x96AA, 0x429B, 0xFD8C, 0xA87D, 0x646E, 0x0F5F, 0xCB50,
};

void WriteUnsigned(CArchive& ar, unsigned value) { ar << value; }
unsigned ReadUnsigned(CArchive& ar)
{
    unsigned value = 0;
    ar >> value;
    return value;
}

} // namespace

// Works on a copy and keeps the length; the XOR undoes itself because the table entry for a unit
// depends on its position alone.
CString ScrambleSitePassword(const CString& password)
{
    CString out = password;
    for (int i = 0; i < out.GetLength(); ++i) {
        // Unit 0 takes entry 191, unit 1 entry 0, unit 191 entry 190 and unit 192 entry 191 again:
        // the pattern repeats every 192 units.
        const unsigned short key = kScramble[i == 0 ? 191 : (i - 1) % 192];
        out.SetAt(i, char16_t(out[i] ^ key));
    }
    return out;
}

void SiteSessionData::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        WriteUnsigned(ar, kRecordVersion);
        ar << m_strName << m_strRemoteDirectory << m_strAddress << m_strUserName << m_strProxyName
           << m_strProxyBypass;
        ar << m_nPort;
        WriteUnsigned(ar, unsigned(m_bSavePassword));
        WriteUnsigned(ar, unsigned(m_bPassive));
        WriteUnsigned(ar, unsigned(m_bLastUsed));
        // With the flag off nothing is written here, not even a length, so the reader must test
        // the same flag before it reads one.
        if (m_bSavePassword) {
            const CString scrambled = ScrambleSitePassword(m_strPassword);
            WriteUnsigned(ar, unsigned(scrambled.GetLength()));
            for (int i = 0; i < scrambled.GetLength(); ++i) ar << static_cast<unsigned short>(scrambled[i]);
        }
        ar << m_strLocalDirectory << m_strPostSaveScript;
        return;
    }
    const unsigned version = ReadUnsigned(ar);
    ar >> m_strName >> m_strRemoteDirectory >> m_strAddress >> m_strUserName >> m_strProxyName >> m_strProxyBypass;
    ar >> m_nPort;
    m_bSavePassword = BOOL(ReadUnsigned(ar));
    m_bPassive = BOOL(ReadUnsigned(ar));
    m_bLastUsed = BOOL(ReadUnsigned(ar));
    // An object that is read into again must not keep its former password when the record holds
    // none.
    m_strPassword.Empty();
    if (m_bSavePassword) {
        // The check comes before the loop, so a damaged length cannot drive it; 4096 itself still
        // passes. SiteTable::Load catches the exception and keeps the sites it had read.
        const unsigned length = ReadUnsigned(ar);
        // A password longer than any line anyone types marks a damaged file.
        if (length > 4096) AfxThrowArchiveException(CArchiveException::badIndex);
        CString scrambled;
        for (unsigned i = 0; i < length; ++i) {
            unsigned short unit = 0;
            ar >> unit;
            scrambled += char16_t(unit);
        }
        m_strPassword = ScrambleSitePassword(scrambled);
    }
    m_strLocalDirectory.Empty();
    m_strPostSaveScript.Empty();
    // A version 1 record ends at the password: reading the two strings there would eat the start
    // of the next record.
    if (version >= 2) ar >> m_strLocalDirectory >> m_strPostSaveScript;
}
