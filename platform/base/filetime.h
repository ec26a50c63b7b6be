// FILETIME (100-ns intervals since 1601-01-01 UTC) to and from Unix time.
#pragma once

#include "platform/base/windef.h"

namespace vesk {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kFileTimeEpochOffset = 11644473600LL;

inline std::uint64_t FileTimeToU64(const FILETIME& ft)
{
    return (std::uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

inline FILETIME U64ToFileTime(std::uint64_t v)
{
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

// Unix seconds and nanoseconds to FILETIME; times before 1601 clamp to 0.
inline FILETIME FileTimeFromUnix(std::int64_t seconds, long nanoseconds)
{
    const std::int64_t s = seconds + kFileTimeEpochOffset;
    if (s < 0) return FILETIME{0, 0};
    return U64ToFileTime(std::uint64_t(s) * 10000000ULL + std::uint64_t(nanoseconds / 100));
}

inline void UnixFromFileTime(const FILETIME& ft, std::int64_t& seconds, long& nanoseconds)
{
    const std::uint64_t v = FileTimeToU64(ft);
    seconds = std::int64_t(v / 10000000ULL) - kFileTimeEpochOffset;
    nanoseconds = long(v % 10000000ULL) * 100;
}

} // namespace vesk
