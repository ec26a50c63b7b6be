/*
 * Implements the Windows module calls on top of dlopen, dlsym and dlclose. A requested name is
 * first matched against a small built-in table, then expanded into candidate file names that are
 * handed to the dynamic loader one by one. Handles are either addresses of table entries or raw
 * dlopen handles; the latter are recorded in a mutex-guarded map with a load count and a data-file
 * flag. GetProcAddress and FreeLibrary consult that map, so a handle must first come from a load
 * or a lookup here, except the executable's own, which symbol lookup accepts directly.
 */
#include "platform/base/module.h"

#include "platform/base/environment.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// --------------------------------------------------------------------------
// Built-in modules

HRESULT CommonControlsGetVersion(DLLVERSIONINFO* info)
{
    // The caller must set cbSize beforehand. A larger structure is accepted, but only the fields
    // known here are filled.
    if (!info || info->cbSize < sizeof(DLLVERSIONINFO)) return E_INVALIDARG;
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 0;
    info->dwBuildNumber = 0;
    info->dwPlatformID = DLLVER_PLATFORM_NT;
    return S_OK;
}

struct BuiltinExport {
    const char* name;
    FARPROC proc;
};

struct BuiltinModule {
    const char* name;
    std::vector<BuiltinExport> exports;
};

// Element addresses serve as module handles, so the table must stay unchanged once built.
const std::vector<BuiltinModule>& Builtins()
{
    static const std::vector<BuiltinModule> modules = {
        {"comctl32.dll", {{"DllGetVersion", reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&CommonControlsGetVersion))}}},
    };
    return modules;
}

bool EqualNoCaseAscii(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The unsigned char casts matter: tolower is undefined for negative char values,
               // which UTF-8 bytes can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The folder is ignored and a missing extension becomes ".dll", so "/x/COMCTL32" matches
// "comctl32.dll".
const BuiltinModule* FindBuiltin(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (base.find('.') == std::string::npos) base += ".dll";
    for (const auto& m : Builtins())
        if (EqualNoCaseAscii(m.name, base)) return &m;
    return nullptr;
}

HMODULE BuiltinHandle(const BuiltinModule* m) { return reinterpret_cast<HMODULE>(const_cast<BuiltinModule*>(m)); }

// Compares addresses without dereferencing the handle, so a dlopen handle or null can be passed
// and simply yields null.
const BuiltinModule* AsBuiltin(HMODULE h)
{
    for (const auto& m : Builtins())
        if (BuiltinHandle(&m) == h) return &m;
    return nullptr;
}

// --------------------------------------------------------------------------
// Loaded modules: every handle we gave out, with the loads not yet freed.

struct Loaded {
    // Zero marks a module seen through GetModuleHandle but not loaded here; FreeLibrary must not
    // close it.
    int refs = 0;
    bool dataFile = false;
};

// Guards every access to g_loaded.
std::mutex g_mutex;
std::map<void*, Loaded> g_loaded;

void* ExecutableHandle()
{
    static void* self = dlopen(nullptr, RTLD_NOW);
    return self;
}

std::string ToLowerAscii(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The names to try for a module name, in order.
std::vector<std::string> Candidates(const std::string& name)
{
    // "Foo" gives, in order, libFoo.so, Foo.so, Foo.dll, libfoo.so, foo.so, foo.dll and finally
    // Foo. The folder part keeps its case, since only the file name is lowered.
    const std::size_t slash = name.rfind('/');
    const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    std::vector<std::string> out;
    auto addFor = [&](const std::string& f) {
        std::string stem = f;
        if (stem.size() > 4 && EqualNoCaseAscii(std::string_view(stem).substr(stem.size() - 4), ".dll")) {
            stem.resize(stem.size() - 4);
            // A stem already starting with "lib" gets no second prefix: "libfoo.dll" goes straight
            // to libfoo.so.
            if (stem.rfind("lib", 0) != 0) out.push_back(dir + "lib" + stem + ".so");
            out.push_back(dir + stem + ".so");
        }
        out.push_back(dir + f);
    };
    // A name without an extension means a DLL, as the system loader reads it.
    const std::string named = file.find('.') == std::string::npos ? file + ".dll" : file;
    addFor(named);
    if (ToLowerAscii(named) != named) addFor(ToLowerAscii(named));
    if (named != file) out.push_back(dir + file); // our own libraries often have none
    return out;
}

// Folders the loader searches, for finding "libX.so.N" when "libX.so" is
// missing or only a linker script.
std::vector<std::string> LibraryFolders()
{
    std::vector<std::string> dirs;
    if (const auto list = vesk::GetEnv("LD_LIBRARY_PATH")) dirs = vesk::SplitSearchList(*list);
    // Folders of objects already in the process are added too, which covers library locations that
    // differ between systems. Objects reported without a slash in their name are skipped, and
    // returning 0 keeps the iteration going.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            const std::string path = info->dlpi_name ? info->dlpi_name : "";
            const std::size_t slash = path.rfind('/');
            if (slash != std::string::npos && slash > 0)
                static_cast<std::vector<std::string>*>(data)->push_back(path.substr(0, slash));
            return 0;
        },
        &dirs);
    dirs.insert(dirs.end(), {"/usr/local/lib", "/usr/lib", "/lib"});
    // Drops repeats but keeps the first occurrence, so the search priority is preserved.
    std::vector<std::string> unique;
    for (const auto& d : dirs)
        if (std::find(unique.begin(), unique.end(), d) == unique.end()) unique.push_back(d);
    return unique;
}

// "libm.so" -> the shortest existing "libm.so.<version>" in the search folders.
std::string VersionedFile(const std::string& soName)
{
    if (soName.find('/') != std::string::npos) return {};
    const std::string prefix = soName + ".";
    for (const auto& dir : LibraryFolders()) {
        DIR* d = opendir(dir.c_str());
        if (!d) continue;
        std::string best;
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            // With libm.so.6 and libm.so.6.1 present, the shorter libm.so.6 wins. The first folder
            // holding any match ends the search.
            if (n.rfind(prefix, 0) == 0 && (best.empty() || n.size() < best.size())) best = n;
        }
        closedir(d);
        if (!best.empty()) return dir + "/" + best;
    }
    return {};
}

bool FileExists(const std::string& p)
{
    struct stat st {};
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// dlopen over the candidates; sets `existed` when a candidate file was found
// but could not be loaded.
void* OpenCandidates(const std::string& name, int mode, bool& existed)
{
    existed = false;
    for (const auto& c : Candidates(name)) {
        if (void* h = dlopen(c.c_str(), mode)) return h;
        // Checked only for names with a folder: dlopen looks up a bare name along its own search
        // path, while stat would look in the current directory.
        if (c.find('/') != std::string::npos && FileExists(c)) existed = true;
        if (c.size() > 3 && c.compare(c.size() - 3, 3, ".so") == 0) {
            const std::string versioned = VersionedFile(c);
            if (!versioned.empty())
                if (void* h = dlopen(versioned.c_str(), mode)) return h;
        }
    }
    return nullptr;
}

// Expects a non-null name. A bare name skips NativePath, which could redirect it or adjust its
// case to a file in the current directory; without a slash, dlopen applies its own search.
std::string ModuleName(LPCWSTR fileName)
{
    const std::u16string wide(fileName);
    if (wide.find_first_of(u"/\\") != std::u16string::npos) return vesk::NativePath(wide);
    return vesk::Utf16ToUtf8(wide);
}

} // namespace

HMODULE LoadLibraryEx(LPCWSTR fileName, HANDLE, DWORD flags)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string name = ModuleName(fileName);
    // Built-ins are not counted, so loading and freeing them leaves g_loaded alone.
    if (const BuiltinModule* b = FindBuiltin(name)) return BuiltinHandle(b);
    const bool asData = flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                                 LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    bool existed = false;
    // RTLD_NOW makes unresolved functions fail the load here instead of at their first call; a
    // data-file load tolerates them.
    void* h = OpenCandidates(name, (asData ? RTLD_LAZY : RTLD_NOW) | RTLD_LOCAL, existed);
    if (!h) {
        SetLastError(existed ? ERROR_BAD_EXE_FORMAT : ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    std::lock_guard lock(g_mutex);
    Loaded& entry = g_loaded[h];
    // dlopen returns the same handle for a file already open, so loads share one entry. Data
    // first, then code: refs becomes 2 and dataFile turns false, enabling GetProcAddress. A data
    // load after a code load leaves the flag false.
    if (entry.refs == 0) entry.dataFile = asData;
    else if (!asData) entry.dataFile = false;
    ++entry.refs;
    return reinterpret_cast<HMODULE>(h);
}

HMODULE LoadLibrary(LPCWSTR fileName) { return LoadLibraryEx(fileName, nullptr, 0); }

BOOL FreeLibrary(HMODULE module)
{
    if (AsBuiltin(module)) return TRUE;
    void* h = reinterpret_cast<void*>(module);
    std::lock_guard lock(g_mutex);
    auto it = g_loaded.find(h);
    if (!module || it == g_loaded.end()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return FALSE;
    }
    if (it->second.refs == 0) return TRUE; // known through GetModuleHandle only: not ours to unload
    // Each counted load owns one dlopen reference, so every successful pass here gives back
    // exactly one. The entry goes with the last, after which the handle is refused.
    if (--it->second.refs == 0) g_loaded.erase(it);
    dlclose(h);
    return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    // An ordinal is a small integer in the pointer itself, so it must be rejected before strcmp or
    // dlsym reads it as a string.
    if (!procName || IS_INTRESOURCE(procName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    if (const BuiltinModule* b = AsBuiltin(module)) {
        for (const auto& e : b->exports)
            if (std::strcmp(e.name, procName) == 0) return e.proc;
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* h = module ? reinterpret_cast<void*>(module) : ExecutableHandle();
    // The executable's handle is not recorded in g_loaded, so it bypasses the lookup.
    if (h != ExecutableHandle()) {
        std::lock_guard lock(g_mutex);
        auto it = g_loaded.find(h);
        if (it == g_loaded.end()) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        if (it->second.dataFile) {
            SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
        }
    }
    dlerror();
    void* sym = dlsym(h, procName);
    // Success is judged by the pointer alone, so a symbol whose address is null counts as missing.
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandle(LPCWSTR moduleName)
{
    if (!moduleName) return reinterpret_cast<HMODULE>(ExecutableHandle());
    const std::string name = ModuleName(moduleName);
    if (const BuiltinModule* b = FindBuiltin(name)) return BuiltinHandle(b);
    bool existed = false;
    // RTLD_NOLOAD yields a handle only if the module is already in the process, so this call loads
    // nothing.
    void* h = OpenCandidates(name, RTLD_LAZY | RTLD_NOLOAD, existed);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    dlclose(h); // RTLD_NOLOAD still counted a reference
    std::lock_guard lock(g_mutex);
    // Leaves an existing entry's count and flag untouched. A new one starts at zero refs, which
    // lets GetProcAddress accept the handle.
    g_loaded.try_emplace(h);
    return reinterpret_cast<HMODULE>(h);
}
