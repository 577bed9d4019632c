// The game's output and notices: converted for a terminal when the
// start-up set it so, the stones in colour when asked for, and in as few
// writes as possible; a pipe or a file gets the game's bytes unchanged.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/terminal.h"
#include "console/terminal_platform.h"

int output_encodes = 0;    // standard output goes through platform_encode
int notice_encodes = 0;    // standard error goes through platform_encode
int output_colours = 0;    // stones on standard output get colour sequences
int output_terminal = 0;   // standard output is a terminal
int console_output_room = 0;  // standard output's buffer on a console that splits characters; 0 for none

namespace {

// Room for the longest formatted text of the game (a message with two names
// and glyphs is under 100 bytes), and for one character in the terminal's
// set with the blank that may follow it.
constexpr int TEXT_ROOM = 1024;
constexpr int ENCODED_ROOM = 16;
// Text converted for a stream before it is written, so that a notice goes
// out in one piece: the usage, the longest, is under 3 KB in UTF-8.
constexpr int EMIT_ROOM = 8192;

// SGR that ends a stone's colour.
const char colour_reset[] = "\x1b[0m";

}  // namespace

// Bright blue and bright red, Hex's own two colours, stand at least 3:1
// against both a black and a white background in xterm's default palette
// and in the VGA one (doc/playing.md has the figures); cyan and plain red,
// the sides' colours before, do not. The highlighted
// stones are bold and in reverse video: a block of the side's colour, as
// far from the plain stones as attributes go.
const char *stone_colour(unsigned char lead, unsigned char trail) {
    if (lead != 0x81)
        return nullptr;
    switch (trail) {
    case 0x9B: return "\x1b[94m";      // a white circle: side 1's stone and edges
    case 0x9C: return "\x1b[1;7;94m";  // a black circle: side 1 highlighted
    case 0x99: return "\x1b[91m";      // a white star: side 2's stone and edges
    case 0x9A: return "\x1b[1;7;91m";  // a black star: side 2 highlighted
    default: return nullptr;
    }
}

int whole_characters(const char *bytes, int length, int room) {
    int cut = 0;
    while (cut < length) {
        int size = sjis_length(static_cast<unsigned char>(bytes[cut]));
        if (cut + size > length)
            size = length - cut;  // a lead byte that ends the text: on its own
        if (cut + size > room)
            break;
        cut += size;
    }
    // A room smaller than the first character still takes that character.
    if (cut == 0 && length > 0) {
        cut = sjis_length(static_cast<unsigned char>(bytes[0]));
        if (cut > length)
            cut = length;
    }
    return cut;
}

void write_whole(std::FILE *stream, const char *bytes, int length) {
    static int pending = 0;  // bytes given to standard output's buffer since it was last flushed here
    if (console_output_room <= 0 || stream != stdout) {
        std::fwrite(bytes, 1, static_cast<std::size_t>(length), stream);
        return;
    }
    while (length > 0) {
        int piece = length;
        if (pending + piece > console_output_room) {
            if (pending > 0)
                std::fflush(stream);
            pending = 0;
            piece = whole_characters(bytes, length, console_output_room);
        }
        std::fwrite(bytes, 1, static_cast<std::size_t>(piece), stream);
        pending += piece;
        bytes += piece;
        length -= piece;
    }
}

void emit_text(std::FILE *stream, int encodes, int colours, const char *text, int length) {
    if (!encodes && !colours) {
        write_whole(stream, text, length);
        return;
    }
    static char out[EMIT_ROOM];
    const int most_per_character = ENCODED_ROOM + 2 * 16;
    int used = 0;
    int done = 0;
    while (done < length) {
        const unsigned char lead = static_cast<unsigned char>(text[done]);
        int size = sjis_length(lead);
        if (done + size > length)
            size = length - done;
        if (used + most_per_character > EMIT_ROOM) {
            write_whole(stream, out, used);
            used = 0;
        }
        const char *colour =
            colours && size == 2 ? stone_colour(lead, static_cast<unsigned char>(text[done + 1]))
                                 : nullptr;
        if (colour != nullptr) {
            std::memcpy(out + used, colour, std::strlen(colour));
            used += static_cast<int>(std::strlen(colour));
        }
        int n = size;
        if (encodes)
            n = encode_text(text + done, size, out + used, ENCODED_ROOM);
        else
            std::memcpy(out + used, text + done, static_cast<std::size_t>(size));
        used += n;
        if (colour != nullptr) {
            // After the blank that may pad the stone: a blank shows no colour.
            std::memcpy(out + used, colour_reset, sizeof colour_reset - 1);
            used += static_cast<int>(sizeof colour_reset - 1);
        }
        done += size;
    }
    write_whole(stream, out, used);
}

int colour_wanted(int option, int output_is_terminal, const char *term, const char *no_color) {
    if (option == COLOR_NEVER)
        return 0;
    if (option == COLOR_ALWAYS)
        return 1;
    if (no_color != nullptr && no_color[0] != '\0')
        return 0;
    return output_is_terminal && term != nullptr && term[0] != '\0' &&
           std::strcmp(term, "dumb") != 0;
}

int window_columns(int left, int right) { return right - left + 1; }

void out_text(const char *text) {
    if (!output_encodes && !output_colours) {
        std::fputs(text, stdout);
        return;
    }
    emit_text(stdout, output_encodes, output_colours, text, static_cast<int>(std::strlen(text)));
}

void out_char(char byte) {
    if (!output_encodes) {
        std::putchar(static_cast<unsigned char>(byte));  // one byte is never a stone
        return;
    }
    emit_text(stdout, 1, 0, &byte, 1);
}

void out_format(const char *format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    if (!output_encodes && !output_colours) {
        std::vprintf(format, arguments);
    } else {
        static char text[TEXT_ROOM];
        int length = std::vsnprintf(text, sizeof text, format, arguments);
        if (length >= static_cast<int>(sizeof text))
            length = static_cast<int>(sizeof text) - 1;
        if (length > 0)
            emit_text(stdout, output_encodes, output_colours, text, length);
    }
    va_end(arguments);
}

int out_failed() { return std::ferror(stdout) != 0; }

int out_finish() { return std::fflush(stdout) == 0 && !out_failed(); }

void out_notice(const char *text) {
    std::fflush(stdout);
    emit_text(stderr, notice_encodes, 0, text, static_cast<int>(std::strlen(text)));
    std::fflush(stderr);
}
