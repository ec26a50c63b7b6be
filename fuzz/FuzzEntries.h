// The entry functions the program's readers are fuzzed through: one per input
// surface, each taking the bytes of one input. The libFuzzer targets call
// them, and the tests replay every saved input through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vesk::fuzz {

using EntryFunction = int (*)(const std::uint8_t* data, std::size_t size);

struct Entry {
    const char* name;   // the target's name: fuzz_<name>, corpus/<name>/
    EntryFunction run;
};

std::span<const Entry> Entries();
const Entry* FindEntry(std::string_view name);

// Once per process, before the first input: a data folder and log of its own
// in a fresh temporary folder, and the script engines' and layer's start-up.
void SetUpOnce();
// A file of these bytes in that folder (the same path for the same name).
std::string WriteInput(const char* name, const std::uint8_t* data, std::size_t size);

// The entry functions.
int VariantArchive(const std::uint8_t* data, std::size_t size);
int MapFile(const std::uint8_t* data, std::size_t size);
int ProjectFile(const std::uint8_t* data, std::size_t size);
int SyntaxColorsFile(const std::uint8_t* data, std::size_t size);
int OutlineBlock(const std::uint8_t* data, std::size_t size);
int ImageFile(const std::uint8_t* data, std::size_t size);
int DibCalls(const std::uint8_t* data, std::size_t size);
int CodePageText(const std::uint8_t* data, std::size_t size);
int IniFile(const std::uint8_t* data, std::size_t size);
int VbsParser(const std::uint8_t* data, std::size_t size);
int AuxInfoMap(const std::uint8_t* data, std::size_t size);
int MarksFile(const std::uint8_t* data, std::size_t size);
int ScriptFile(const std::uint8_t* data, std::size_t size);
int CommandLine(const std::uint8_t* data, std::size_t size);
int DocumentOpen(const std::uint8_t* data, std::size_t size);
int LinesFile(const std::uint8_t* data, std::size_t size);
int PropFile(const std::uint8_t* data, std::size_t size);
int KeywordFiles(const std::uint8_t* data, std::size_t size);
int RegistryFile(const std::uint8_t* data, std::size_t size);
int HandOver(const std::uint8_t* data, std::size_t size);
int VbsInterpreter(const std::uint8_t* data, std::size_t size);
int JScriptParser(const std::uint8_t* data, std::size_t size);
int TagScan(const std::uint8_t* data, std::size_t size);
int JavaParser(const std::uint8_t* data, std::size_t size);
int ClassFile(const std::uint8_t* data, std::size_t size);
int ZipArchive(const std::uint8_t* data, std::size_t size);
int MailText(const std::uint8_t* data, std::size_t size);
int TemplateCompiler(const std::uint8_t* data, std::size_t size);
int HtmlPieces(const std::uint8_t* data, std::size_t size);
int HelpIndexFiles(const std::uint8_t* data, std::size_t size);
int HelpMatchers(const std::uint8_t* data, std::size_t size);
int SiteFile(const std::uint8_t* data, std::size_t size);
int FtpListing(const std::uint8_t* data, std::size_t size);
int PageMessages(const std::uint8_t* data, std::size_t size);
int MonikerForm(const std::uint8_t* data, std::size_t size);
// C#
int CSharpParser(const std::uint8_t* data, std::size_t size);

} // namespace vesk::fuzz
