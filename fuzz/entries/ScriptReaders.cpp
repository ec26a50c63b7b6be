// Script files: their tag lines, parameters, data blocks and includes.
#include "fuzz/FuzzEntries.h"

#include "scripting/CXParseScript.h"

#include "platform/base/utf.h"

namespace vesk::fuzz {

int ScriptFile(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WriteInput("input.script", data, size);
    CXParseScript parsed;
    parsed.Parse(vesk::Utf8ToUtf16(path), nullptr);
    DecodeScriptBytes(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}

} // namespace vesk::fuzz
