// SHA-256 (FIPS 180-4) of a file, for the inputs a generated table names in
// its header (bench/pattern_train).
#ifndef HEXGAME_BENCH_SHA256_H
#define HEXGAME_BENCH_SHA256_H

#include <cstddef>
#include <string>

// The digest of size bytes at data, as 64 lowercase hex digits.
std::string sha256_hex(const unsigned char *data, std::size_t size);

// The digest of a file's bytes; false if it cannot be read.
bool sha256_file(const char *path, std::string *hex);

#endif
