// Code page 932 as the system's own converter knows it (iconv's CP932 on
// POSIX systems, code page 932 on Windows): the facts the game's Shift_JIS
// bytes are checked against, independent of the game's own byte tables. The
// platform's part is in platform_posix.cpp or platform_windows.cpp.
#ifndef HEXGAME_TESTS_CODE_PAGE_H
#define HEXGAME_TESTS_CODE_PAGE_H

#include <string>

// True when the byte begins a two-byte character of code page 932.
bool code_page_lead_byte(unsigned char byte);

// The Unicode characters that the bytes stand for in code page 932; false
// when they are not whole characters of it.
bool decode_code_page(const std::string &bytes, std::u32string *characters);

#endif
