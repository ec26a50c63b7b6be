// Generated Java sources for the benchmarks that open big files: units of a
// made-up library, concatenated up to a size, in a temporary folder removed
// at exit.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace benchjava {

// The folder of the generated files, removed at exit.
struct TempFolder {
    // The process id in the name keeps two benchmark processes that run at once out of each
    // other's files. This initializer runs before the constructor's body, which relies on the
    // finished path.
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vesk_generated_java_" + std::to_string(::getpid()));
    TempFolder() { std::filesystem::create_directories(path); }
    ~TempFolder()
    {
        // The overload that takes an error code reports a failed removal there instead of
        // throwing; an exception leaving a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

inline const std::filesystem::path& Folder()
{
    // Made on the first call and destroyed at normal exit, so a run that asks for no file leaves
    // the disk alone.
    static const TempFolder folder;
    return folder.path;
}

// One source file of a made-up library: a licence header, a package, imports,
// a documented class with fields, constructors, methods with loops, strings,
// generics, annotations and comments, as real sources have them.
inline std::string JavaUnit(int n)
{
    // The text depends on n alone, so every run gets the same source. The number goes into the
    // class name, which keeps the classes of one concatenated file distinct.
    const std::string id = std::to_string(n);
    std::string s;
    s += "/*\n * Copyright (c) 2019, 2024, the authors. All rights reserved.\n"
         " * Use is subject to the licence terms that come with this file.\n */\n\n";
    // The packages repeat after 37 units: unit 40 is in lib3, as unit 3 is.
    s += "package org.example.lib" + std::to_string(n % 37) + ";\n\n";
    s += "import java.util.ArrayList;\nimport java.util.HashMap;\nimport java.util.List;\nimport java.util.Map;\n"
         "import java.util.Objects;\nimport java.util.function.Function;\n\n";
    s += "/**\n * Keeps the entries of one table and answers questions about them.\n *\n"
         " * @param <K> the type of the keys\n * @param <V> the type of the values\n * @since 1." + id + "\n */\n";
    s += "public class Table" + id + "<K extends Comparable<K>, V> implements Iterable<Map.Entry<K, V>> {\n\n";
    s += "    private static final long serialVersionUID = " + std::to_string(1000003L * n) + "L;\n";
    s += "    private final Map<K, V> entries = new HashMap<>();\n";
    s += "    private final List<K> order = new ArrayList<>();\n    private int modifications;\n\n";
    s += "    /** Makes an empty table. */\n    public Table" + id + "() {\n        this(16);\n    }\n\n";
    s += "    /**\n     * Makes an empty table with room for {@code capacity} entries.\n     *\n"
         "     * @param capacity the number of entries the table holds before it grows\n"
         "     * @throws IllegalArgumentException if the capacity is negative\n     */\n";
    s += "    public Table" + id + "(int capacity) {\n        if (capacity < 0) {\n"
         "            throw new IllegalArgumentException(\"Illegal capacity: \" + capacity);\n        }\n    }\n\n";
    // Twelve methods, lookup0 to lookup11, alike but for the number in the name, the comment and
    // the last comparison; they make up most of a unit's length.
    for (int m = 0; m < 12; ++m) {
        const std::string mid = std::to_string(m);
        s += "    /**\n     * Answers the value for the key, or the default when there is none (" + mid + ").\n"
             "     */\n";
        s += "    @SuppressWarnings(\"unchecked\")\n";
        s += "    public V lookup" + mid + "(K key, V fallback) {\n";
        s += "        Objects.requireNonNull(key, \"key\");\n";
        s += "        int hits = 0; // how many keys compare equal on the way\n";
        s += "        for (int i = 0; i < order.size(); i++) {\n";
        s += "            final K candidate = order.get(i);\n";
        s += "            if (candidate.compareTo(key) == 0 && entries.containsKey(candidate)) {\n";
        s += "                hits += 1;\n                return entries.get(candidate);\n            }\n";
        s += "        }\n";
        // The doubled backslash leaves an escape sequence inside the Java string, not a real line
        // break, which would cut the literal in two.
        s += "        String message = String.format(\"no entry for %s after %d tries\\n\", key, hits);\n";
        s += "        assert message.length() > 0 : \"message\";\n";
        s += "        return modifications > " + mid + " ? fallback : null;\n    }\n\n";
    }
    s += "    public <R> List<R> map(Function<? super V, ? extends R> function) {\n";
    s += "        List<R> result = new ArrayList<>(order.size());\n";
    s += "        for (K key : order) result.add(function.apply(entries.get(key)));\n";
    s += "        return result;\n    }\n\n";
    s += "    @Override\n    public java.util.Iterator<Map.Entry<K, V>> iterator() {\n"
         "        return entries.entrySet().iterator();\n    }\n}\n";
    return s;
}

// Java sources concatenated up to `bytes`.
inline const std::string& JavaFile(size_t bytes, const char* name)
{
    // Keyed by name alone: the size counts only in the first call for a name, so each size needs a
    // name of its own. Map entries stay put when others are added, so returned references remain
    // valid.
    static std::map<std::string, std::string> made;
    // A name not seen before gets an empty string here, which marks its file as still to be
    // written.
    auto& path = made[name];
    if (!path.empty()) return path;
    path = (Folder() / name).string();
    std::ofstream out(path, std::ios::binary);
    size_t written = 0;
    // Only whole units are written, so the file reaches the size asked for or passes it by less
    // than one unit. With units of 10,000 bytes, a request for 25,000 would write three, 30,000 in
    // all; a request for 0 leaves an empty file.
    for (int n = 0; written < bytes; ++n) {
        const std::string unit = JavaUnit(n);
        out << unit;
        written += unit.size();
    }
    // The stream is closed as the function returns, so its buffered end is written out before the
    // caller opens the path.
    return path;
}

} // namespace benchjava
