// The HDROP block of dropped files. Its layout is the one other programs put
// on the clipboard as CF_HDROP, so a block from either source reads the same.
#include "platform/win/shellapi.h"

#include "platform/base/codepage.h"
#include "platform/base/globalmem.h"
#include "platform/win/winuser.h"

#include <cstring>

namespace {

// The file names of a block, or false when the block is not a sound one
// (too short, names running past its end).
bool ReadNames(HDROP drop, std::vector<std::u16string>* names, DROPFILES* header)
{
    // The HDROP is the global memory handle itself, so GlobalSize bounds each read below. A null
    // handle counts as size 0 and fails the next check.
    HGLOBAL mem = reinterpret_cast<HGLOBAL>(drop);
    SIZE_T size = mem ? GlobalSize(mem) : 0;
    if (size < sizeof(DROPFILES)) return false;
    auto* base = static_cast<const BYTE*>(GlobalLock(mem));
    if (!base) return false;
    // The header is copied out because callers use it after the block is unlocked.
    std::memcpy(header, base, sizeof(DROPFILES));
    // pFiles is an offset from the start of the block. An offset equal to the size passes and
    // gives an empty list.
    bool ok = header->pFiles >= sizeof(DROPFILES) && header->pFiles <= size;
    if (ok && names) {
        const BYTE* p = base + header->pFiles;
        const BYTE* end = base + size;
        if (header->fWide) {
            for (;;) {
                std::u16string name;
                // A unit is read only while two bytes remain, and through memcpy because the
                // offset may be odd.
                while (p + 1 < end) {
                    char16_t c;
                    std::memcpy(&c, p, 2);
                    p += 2;
                    if (!c) break;
                    name += c;
                }
                // An empty name is the second zero that ends the list: a, 0, b, 0, 0 gives "a" and
                // "b", then stops here.
                if (name.empty()) break;
                names->push_back(std::move(name));
                if (p + 1 >= end) break;
            }
        } else {
            for (;;) {
                const BYTE* start = p;
                while (p < end && *p) ++p;
                if (p == start) break;
                std::string narrow(reinterpret_cast<const char*>(start), static_cast<std::size_t>(p - start));
                // The first call only measures. A name that does not convert stays in the list as
                // an empty string, so later names keep their index.
                int n = MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
                std::u16string name(static_cast<std::size_t>(std::max(n, 0)), u'\0');
                if (n > 0)
                    MultiByteToWideChar(CP_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), name.data(), n);
                names->push_back(std::move(name));
                if (p >= end) break;
                // Steps over the terminator, so that an empty name at the next turn means the end
                // of the list.
                ++p;
            }
        }
    }
    GlobalUnlock(mem);
    return ok;
}

} // namespace

void DragAcceptFiles(HWND hwnd, BOOL accept)
{
    LONG_PTR ex = GetWindowLongPtr(hwnd, GWL_EXSTYLE);
    if (!IsWindow(hwnd)) return;
    LONG_PTR want = accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES));
    // Written only when the bit really changes, so repeated calls leave the window alone.
    if (want != ex) SetWindowLongPtr(hwnd, GWL_EXSTYLE, want);
}

UINT DragQueryFile(HDROP drop, UINT file, LPWSTR buffer, UINT cch)
{
    std::vector<std::u16string> names;
    DROPFILES header{};
    if (!ReadNames(drop, &names, &header)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // This value asks for the number of names, so it must be tested before the range check, which
    // would answer 0.
    if (file == 0xFFFFFFFF) return static_cast<UINT>(names.size());
    if (file >= names.size()) return 0;
    const std::u16string& name = names[file];
    // The length excludes the terminating zero, so the caller needs room for one unit more.
    if (!buffer) return static_cast<UINT>(name.size());
    if (cch == 0) return 0;
    // A long name is cut to fit: 10 units into a cch of 5 copies 4, writes the zero at index 4 and
    // returns 4. The test for 0 above keeps cch - 1 from wrapping.
    UINT n = std::min<UINT>(static_cast<UINT>(name.size()), cch - 1);
    std::memcpy(buffer, name.data(), n * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}

BOOL DragQueryPoint(HDROP drop, LPPOINT pt)
{
    DROPFILES header{};
    if (!ReadNames(drop, nullptr, &header)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (pt) *pt = header.pt;
    // FALSE also answers a drop on the non-client area; the point has been filled in even then.
    return header.fNC ? FALSE : TRUE;
}

void DragFinish(HDROP drop)
{
    if (drop) GlobalFree(reinterpret_cast<HGLOBAL>(drop));
}

namespace vesk {

// The caller owns the returned block, which DragFinish frees.
HDROP MakeDropFiles(const std::vector<std::u16string>& paths, POINT pt, bool nonClient)
{
    if (paths.empty()) return nullptr;
    std::u16string list;
    for (const auto& p : paths) {
        // An empty path would read back as the end of the list and hide the paths after it.
        if (p.empty()) continue;
        list += p;
        list += u'\0';
    }
    if (list.empty()) return nullptr;
    // The second zero closes the list: "a" and "bc" make 6 units, so 12 bytes follow the header.
    list += u'\0';
    SIZE_T bytes = sizeof(DROPFILES) + list.size() * sizeof(char16_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!mem) return nullptr;
    auto* base = static_cast<BYTE*>(GlobalLock(mem));
    DROPFILES header{sizeof(DROPFILES), pt, nonClient ? TRUE : FALSE, TRUE};
    std::memcpy(base, &header, sizeof header);
    std::memcpy(base + sizeof header, list.data(), list.size() * sizeof(char16_t));
    GlobalUnlock(mem);
    return reinterpret_cast<HDROP>(mem);
}

} // namespace vesk
