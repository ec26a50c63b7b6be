// The preview's in-memory moniker: its persistent form as Load reads it
// (tag, length, name: the same bytes reach UnmarshalInterface), and the
// bytes a writer appends to its stream (UTF-16 with or without a mark, or
// narrow text), read back in pieces after each write.
#include "fuzz/FuzzEntries.h"

#include "browser/CXHtmlCustomMoniker.h"
#include "platform/com/objbase.h"

#include <algorithm>

namespace vesk::fuzz {

int MonikerForm(const std::uint8_t* data, std::size_t size)
{
    const ULONG length = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 20));
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream))) return 0;
    stream->Write(data, length, nullptr);
    for (int unmarshal = 0; unmarshal < 2; ++unmarshal) {
        LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        CXHtmlCustomMoniker moniker;
        void* result = nullptr;
        if (unmarshal)
            static_cast<IMarshal*>(&moniker)->UnmarshalInterface(stream, IID_IMoniker, &result);
        else
            moniker.Load(stream);
        DWORD hash = 0;
        moniker.Hash(&hash);
    }
    stream->Release();

    // The input in three writes, the stream read between them.
    CXHtmlCustomMoniker moniker;
    moniker.SetContent(u"file:///fuzz.html", u"<p>");
    IStream* text = moniker.GetStream();
    char buffer[37];
    const ULONG third = length / 3;
    for (ULONG at = 0, part = 0; part < 3; ++part) {
        const ULONG piece = part == 2 ? length - at : third;
        ULONG written = 0;
        text->Write(data + at, piece, &written);
        at += piece;
        ULONG read = 0;
        text->Read(buffer, part == 1 ? 0 : sizeof buffer, &read);
    }
    for (ULONG read = 1; read;) {
        read = 0;
        if (text->Read(buffer, sizeof buffer, &read) != S_OK) break;
    }
    return 0;
}

} // namespace vesk::fuzz
