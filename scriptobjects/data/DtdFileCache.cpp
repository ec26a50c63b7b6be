/*
 * Reads DTD files into declaration maps and answers lookups from a cache shared by all threads. A
 * lookup checks that the file opens, finds or builds its map, then searches that map for the key.
 */
#include "scriptobjects/data/DtdFileCache.h"

#include "app/shared/CodePages.h"
#include "platform/base/codepage.h"
#include "platform/base/path.h"
#include "scriptobjects/data/DtdDeclarations.h"

#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace {

std::mutex g_cacheLock;
// Never destroyed: lists handed out stay valid to the very end.
auto* g_cache = new std::map<std::u16string, std::unique_ptr<DtdDeclarations>>;

std::u16string Lower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

} // namespace

bool ReadDtdFile(const CString& path, DtdDeclarations& out)
{
    std::string native;
    if (!vesk::ResolvePath(std::u16string(path.View()), native)) return false;
    std::ifstream in(native, std::ios::binary);
    if (!in) return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    std::u16string wide;
    // An empty file counts as read and declares nothing; the conversion would report a length of
    // zero as a failure.
    if (!text.empty()) {
        const UINT codePage = static_cast<UINT>(g_defaultCodePage);
        const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        if (n <= 0) return false;
        wide.resize(static_cast<size_t>(n));
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    }
    out.Scan(wide);
    return true;
}

CXList* LookupDtdDeclaration(const CString& dtdPath, const std::u16string& key)
{
    std::string native;
    if (dtdPath.IsEmpty() || !vesk::ResolvePath(std::u16string(dtdPath.View()), native)) return nullptr;
    // The file is opened even when its map is cached, so a file that has since gone answers null.
    std::ifstream probe(native, std::ios::binary);
    if (!probe) return nullptr;
    const std::u16string cacheKey = Lower(std::u16string(dtdPath.View()));
    DtdDeclarations* declarations = nullptr;
    {
        std::lock_guard lock(g_cacheLock);
        auto it = g_cache->find(cacheKey);
        if (it != g_cache->end()) declarations = it->second.get();
    }
    // Reading happens outside the lock so that a slow file does not hold up other lookups. Two
    // threads may therefore read the same file.
    if (!declarations) {
        auto fresh = std::make_unique<DtdDeclarations>();
        if (!ReadDtdFile(dtdPath, *fresh)) return nullptr;
        std::lock_guard lock(g_cacheLock);
        auto& slot = (*g_cache)[cacheKey];
        // The map stored first stays, because callers may already hold pointers into it; the later
        // copy is discarded.
        if (!slot) slot = std::move(fresh); // another thread may have read it meanwhile
        declarations = slot.get();
    }
    return declarations->Find(key);
}
