// hexgame: one game of connection on a rhombus of hexagonal cells, played at
// the console against the computer.
#include <cstdio>

#include "console/terminal.h"
#include "core/options.h"
#include "core/startup.h"

int main(int argc, char **argv) {
    // Buffers of our own, so that no stream allocates once the game runs.
    static char input_buffer[BUFSIZ];
    static char output_buffer[BUFSIZ];
    std::setvbuf(stdin, input_buffer, _IOFBF, sizeof input_buffer);
    std::setvbuf(stdout, output_buffer, _IOFBF, sizeof output_buffer);
    // The engine protocol speaks ASCII to a program: no terminal set-up
    // (but --htp with --record, --review or --continue is refused in the
    // user's terminal's terms).
    int first_argument = 1;
    if (parse_options(argc, argv, &first_argument) == OPTIONS_PLAY && option_htp && option_record == nullptr &&
        option_review == nullptr && option_continue == nullptr)
        protocol_streams_start();
    else
        terminal_start(option_color);
    return start_game(argc, argv);
}
