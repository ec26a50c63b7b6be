/*
 * Remembers a code page for each string key in one process-wide map that lives in memory and ends
 * with the process. Callers reach it through OpenFileEncodings, and lookup, store and removal take
 * the same mutex, so threads may share it.
 */
#include "app/FileEncodings.h"

#include <map>
#include <mutex>
#include <string>

namespace {

class MemoryEncodingStore : public FileEncodingStore {
public:
    bool Lookup(const CString& key, int& codePage) override
    {
        std::lock_guard<std::mutex> g(lock_);
        auto it = map_.find(std::u16string(key.View()));
        // A miss leaves codePage as the caller set it.
        if (it == map_.end()) return false;
        codePage = it->second;
        return true;
    }
    void Store(const CString& key, int codePage) override
    {
        std::lock_guard<std::mutex> g(lock_);
        map_[std::u16string(key.View())] = codePage;
    }
    void Remove(const CString& key) override
    {
        std::lock_guard<std::mutex> g(lock_);
        map_.erase(std::u16string(key.View()));
    }

private:
    std::mutex lock_;
    std::map<std::u16string, int> map_;
};

} // namespace

FileEncodingStore& OpenFileEncodings()
{
    static MemoryEncodingStore store;
    return store;
}
