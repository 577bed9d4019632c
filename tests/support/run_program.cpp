/*
 * Reads files as raw bytes and renders byte strings as readable text, so that a failed comparison
 * shows where two outputs part: describe_difference finds the place, escaped_bytes prints both
 * sides of it.
 */
#include "tests/support/run_program.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::string read_file_bytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::string escaped_bytes(const std::string &bytes, size_t from, size_t to) {
    std::string text;
    for (size_t i = from; i < to && i < bytes.size(); i++) {
        // Where char is signed, a byte such as 0x9b would otherwise be negative and print as more
        // than two hex digits.
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte == '\n') {
            text += "\\n";
        } else if (byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '"') {
            text += static_cast<char>(byte);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            text += hex;
        }
    }
    return text;
}

std::string describe_difference(const std::string &expected, const std::string &actual) {
    if (expected == actual)
        return "";
    size_t at = 0;
    // If one string is a prefix of the other, at stops at the shorter length: "ab" against "abc"
    // gives 2.
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at])
        at++;
    size_t line = 1;
    for (size_t i = 0; i < at; i++)
        line += expected[i] == '\n';
    // Up to 24 equal bytes lead in: 30 gives 6, and 10 gives 0 where size_t would wrap.
    size_t from = at > 24 ? at - 24 : 0;
    std::ostringstream text;
    text << "outputs first differ at byte " << at << " (line " << line << "); expected "
         << expected.size() << " bytes, got " << actual.size() << "\n"
         << "  expected: ..." << escaped_bytes(expected, from, at) << "[>"
         << escaped_bytes(expected, at, at + 24) << "]\n"
         << "  actual:   ..." << escaped_bytes(actual, from, at) << "[>"
         << escaped_bytes(actual, at, at + 24) << "]\n";
    return text.str();
}
