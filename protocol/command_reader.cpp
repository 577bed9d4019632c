#include "protocol/command_reader.h"

#include <cstdio>
#include <cstring>

#include "console/terminal.h"
#include "falcon/search.h"
#include "platform/threads.h"
#include "protocol/engine.h"

namespace {

// The queue's lock and signal (a line queued, a line taken, or the input
// ended) are the platform's reader lock and signal.
void lock_queue() { reader_lock_take(); }
void unlock_queue() { reader_lock_give(); }
void wait_queue() { reader_wait(); }
void signal_queue() { reader_signal(); }

// Lines read ahead of the engine; the reader waits when all are taken.
constexpr int QUEUE_LINES = 64;
struct queued_line {
    int length;
    int overlong;
    long number;  // lines queued before it, plus one
    char bytes[COMMAND_LINE_SIZE];
};
queued_line queue[QUEUE_LINES];
int queue_first = 0;
int queue_count = 0;
int input_ended = 0;
int reader_wanted = 0;   // the session reads standard input
int reader_running = 0;  // the reader thread reads it
long lines_queued = 0;       // the number of the line queued last
long line_handed_out = 0;    // the number of the line the engine took last
long interrupted_up_to = 0;  // an interrupt came after the line of this number
long searching_line = 0;     // the line whose search runs now, 0 for none

// One line of standard input into line: its length or -1 at the end.
int read_line_bytes(queued_line *line) {
    int length = 0;
    int got_any = 0;
    line->overlong = 0;
    for (;;) {
        const int byte = std::getc(stdin);
        if (byte == EOF)
            return got_any ? length : -1;
        got_any = 1;
        if (byte == '\n')
            return length;
        if (length < COMMAND_LINE_SIZE)
            line->bytes[length++] = static_cast<char>(byte);
        else
            line->overlong = 1;
    }
}

void reader_main(int) {
    static queued_line line;
    for (;;) {
        const int length = read_line_bytes(&line);
        lock_queue();
        if (length < 0) {
            input_ended = 1;
            signal_queue();
            unlock_queue();
            return;
        }
        if (!line.overlong && is_interrupt_line(line.bytes, length)) {
            interrupted_up_to = lines_queued;
            if (searching_line != 0 && searching_line <= interrupted_up_to)
                search_interrupt();
            unlock_queue();
            continue;  // a comment: no answer
        }
        while (queue_count == QUEUE_LINES)
            wait_queue();
        queued_line *slot = &queue[(queue_first + queue_count) % QUEUE_LINES];
        std::memcpy(slot->bytes, line.bytes, static_cast<std::size_t>(length));
        slot->length = length;
        slot->overlong = line.overlong;
        slot->number = ++lines_queued;
        queue_count++;
        signal_queue();
        unlock_queue();
    }
}

}  // namespace

int is_interrupt_line(const char *bytes, int length) {
    int i = 0;
    while (i < length && (bytes[i] == ' ' || bytes[i] == '\t'))
        i++;
    if (i == length || bytes[i] != '#')
        return 0;
    i++;
    while (i < length && (bytes[i] == ' ' || bytes[i] == '\t'))
        i++;
    static const char word[] = "interrupt";
    const int word_length = static_cast<int>(sizeof word - 1);
    if (length - i < word_length || std::memcmp(bytes + i, word, sizeof word - 1) != 0)
        return 0;
    for (i += word_length; i < length; i++)
        if (bytes[i] != ' ' && bytes[i] != '\t' && bytes[i] != '\r')
            return 0;
    return 1;
}

void start_command_reader() { reader_wanted = 1; }

int next_command_line(char *buffer, int size, int *overlong) {
    if (!reader_running) {
        // Until the first search, the engine reads for itself, numbering the
        // lines as the reader will; an interrupt comment then finds no
        // search to stop and gets no answer, as every comment.
        static queued_line line;
        const int length = read_line_bytes(&line);
        if (length < 0)
            return -1;
        const int kept = length < size ? length : size;
        std::memcpy(buffer, line.bytes, static_cast<std::size_t>(kept));
        *overlong = line.overlong || length > size;
        line_handed_out = ++lines_queued;
        return kept;
    }
    lock_queue();
    while (queue_count == 0 && !input_ended)
        wait_queue();
    if (queue_count == 0) {
        unlock_queue();
        return -1;
    }
    const queued_line *line = &queue[queue_first];
    int length = line->length < size ? line->length : size;
    std::memcpy(buffer, line->bytes, static_cast<std::size_t>(length));
    *overlong = line->overlong || line->length > size;
    line_handed_out = line->number;
    queue_first = (queue_first + 1) % QUEUE_LINES;
    queue_count--;
    signal_queue();
    unlock_queue();
    return length;
}

void interruptible_begin() {
    if (!reader_running && !reader_wanted) {
        search_interrupt_clear();
        return;
    }
    // The first search starts the reader (a thread allocates, so a session
    // that never searches starts none); it reads on from where the engine
    // stopped.
    // When no thread can be started, the engine goes on reading for itself:
    // the search then runs to its end, as without a controller's interrupt.
    // That costs the interrupt, and the controller's log says so, once.
    if (!reader_running) {
        static int reader_failed = 0;
        if (!reader_failed && (!threads_ready() || !thread_start(reader_main, 0))) {
            reader_failed = 1;
            out_notice("hexgame: no thread could be started to read the controller's interrupt;"
                       " each search runs to its end\n");
        }
        if (reader_failed) {
            search_interrupt_clear();
            return;
        }
        reader_running = 1;
    }
    lock_queue();
    search_interrupt_clear();
    searching_line = line_handed_out;
    if (interrupted_up_to >= line_handed_out)
        search_interrupt();
    unlock_queue();
}

void interruptible_end() {
    if (!reader_running)
        return;
    lock_queue();
    searching_line = 0;
    unlock_queue();
}
