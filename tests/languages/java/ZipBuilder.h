// Builds .zip archives for tests with minizip: entries compressed or
// stored, and stored entries whose recorded size or check sum lies.
#pragma once

#include <minizip/zip.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <string>

class ZipBuilder {
public:
    explicit ZipBuilder(const std::string& path) : file_(zipOpen64(path.c_str(), 0)) { EXPECT_NE(file_, nullptr); }
    ~ZipBuilder() { Close(); }
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    // A deflated entry (a name ending in '/' is a folder entry).
    ZipBuilder& Add(const std::string& name, const std::string& content, int level = Z_DEFAULT_COMPRESSION)
    {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip64(file_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                        content.empty() ? 0 : Z_DEFLATED, content.empty() ? 0 : level, 1),
                  ZIP_OK);
        if (!content.empty())
            EXPECT_EQ(zipWriteInFileInZip(file_, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(file_), ZIP_OK);
        return *this;
    }
    // A stored entry whose header records `size` and `crc` whatever the bytes are.
    ZipBuilder& AddLying(const std::string& name, const std::string& content, unsigned long long size, unsigned long crc)
    {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip2(file_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1), ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(file_, content.data(), static_cast<unsigned>(content.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZipRaw64(file_, size, crc), ZIP_OK);
        return *this;
    }
    static unsigned long Crc(const std::string& content)
    {
        return crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(content.data()),
                     static_cast<uInt>(content.size()));
    }
    void Close()
    {
        if (file_) EXPECT_EQ(zipClose(file_, nullptr), ZIP_OK);
        file_ = nullptr;
    }

private:
    zipFile file_;
};
