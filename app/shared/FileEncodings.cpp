#include "app/shared/FileEncodings.h"

#include "app/shell/AppFolders.h"
#include "app/shared/CXMapFile.h"

#include "platform/com/oleauto.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// The data folder's "FileEncodings.map" (key -> VT_I4 code page) once the
// data folder is known; until then the entries wait in memory and move into
// the map file when it opens.
class MapFileEncodingStore : public FileEncodingStore {
public:
    bool Lookup(const CString& key, int& codePage) override
    {
        std::lock_guard<std::mutex> g(lock_);
        if (CXMapFile* map = Map()) {
            VARIANT value;
            VariantInit(&value);
            const bool found = map->GetValue(key, value) && V_VT(&value) == VT_I4;
            if (found) codePage = value.lVal;
            VariantClear(&value);
            return found;
        }
        auto it = waiting_.find(std::u16string(key.View()));
        if (it == waiting_.end()) return false;
        codePage = it->second;
        return true;
    }
    void Store(const CString& key, int codePage) override
    {
        std::lock_guard<std::mutex> g(lock_);
        if (CXMapFile* map = Map()) StoreIn(*map, key, codePage);
        else waiting_[std::u16string(key.View())] = codePage;
    }
    void Remove(const CString& key) override
    {
        std::lock_guard<std::mutex> g(lock_);
        if (CXMapFile* map = Map()) map->Remove(key);
        else waiting_.erase(std::u16string(key.View()));
    }

private:
    static void StoreIn(CXMapFile& map, const CString& key, int codePage)
    {
        VARIANT value;
        VariantInit(&value);
        V_VT(&value) = VT_I4;
        value.lVal = codePage;
        map.SetVariant(key, value);
    }

    CXMapFile* Map()
    {
        // Another data folder (tests run several in one process): its own map.
        if (map_ && openedFor_ != g_dataPath) {
            map_->Release();
            map_ = nullptr;
        }
        openedFor_ = g_dataPath;
        if (!map_ && !g_dataPath.IsEmpty() && (map_ = OpenDataMapFile(u"FileEncodings.map"))) {
            for (const auto& [key, codePage] : waiting_) StoreIn(*map_, key.c_str(), codePage);
            waiting_.clear();
        }
        return map_;
    }

    std::mutex lock_;
    CXMapFile* map_ = nullptr; // one reference, kept while the data folder stays
    CString openedFor_;
    std::map<std::u16string, int> waiting_;
};

} // namespace

FileEncodingStore& OpenFileEncodings()
{
    static MapFileEncodingStore store;
    return store;
}
