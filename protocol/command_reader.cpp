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

// Lines read ahead of the engine, packed one after another in a ring of
// bytes (a short line takes little room), each a header and its bytes; the
// reader waits only when the next line does not fit. So an interrupt behind
// many queued lines is still read at once.
constexpr int QUEUE_BYTES = 1 << 20;
struct queued_line {
    int length;
    int overlong;
    long number;  // lines queued before it, plus one
    char bytes[COMMAND_LINE_SIZE];
};
struct line_header {
    int length;
    int overlong;
    long number;
};
constexpr int HEADER_BYTES = static_cast<int>(sizeof(line_header));
char queue[QUEUE_BYTES];
int queue_first = 0;  // where the first line's header begins
int queue_used = 0;   // bytes queued
int queue_count = 0;  // lines queued
int input_ended = 0;
int reader_wanted = 0;   // the session reads standard input
int reader_running = 0;  // the reader thread reads it
long lines_queued = 0;       // the number of the line queued last
long line_handed_out = 0;    // the number of the line the engine took last
long searching_line = 0;     // the line whose search runs now, 0 for none
// An interrupt that came while no search ran: it stops the first search of
// a line numbered up to interrupt_limit, and only that one.
int interrupt_armed = 0;
int engine_idle = 0;  // the engine has answered its last line and waits for one
long interrupt_limit = 0;

// Copies size bytes into the ring at offset at, or out of it, wrapping.
void ring_put(int at, const void *from, int size) {
    const char *bytes = static_cast<const char *>(from);
    for (int i = 0; i < size; i++)
        queue[(at + i) % QUEUE_BYTES] = bytes[i];
}
void ring_get(int at, void *to, int size) {
    char *bytes = static_cast<char *>(to);
    for (int i = 0; i < size; i++)
        bytes[i] = queue[(at + i) % QUEUE_BYTES];
}

// A line handed out after the interrupt's own: the interrupt found no
// search before it and is dropped (a command sent after it is not touched).
void drop_stale_interrupt() {
    if (interrupt_armed && line_handed_out > interrupt_limit)
        interrupt_armed = 0;
}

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
            // One interrupt stops one search: the one running, else the
            // first one of the lines sent before it.
            if (searching_line != 0) {
                search_interrupt();
                interrupt_armed = 0;
            } else if (line_handed_out < lines_queued || !engine_idle) {
                interrupt_armed = 1;
                interrupt_limit = lines_queued;
            }
            unlock_queue();
            continue;  // a comment: no answer
        }
        while (queue_used + HEADER_BYTES + length > QUEUE_BYTES)
            wait_queue();
        const line_header header{length, line.overlong, ++lines_queued};
        const int at = (queue_first + queue_used) % QUEUE_BYTES;
        ring_put(at, &header, HEADER_BYTES);
        ring_put((at + HEADER_BYTES) % QUEUE_BYTES, line.bytes, length);
        queue_used += HEADER_BYTES + length;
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
    engine_idle = 1;
    while (queue_count == 0 && !input_ended)
        wait_queue();
    engine_idle = 0;
    if (queue_count == 0) {
        unlock_queue();
        return -1;
    }
    line_header header{};
    ring_get(queue_first, &header, HEADER_BYTES);
    const int length = header.length < size ? header.length : size;
    ring_get((queue_first + HEADER_BYTES) % QUEUE_BYTES, buffer, length);
    *overlong = header.overlong || header.length > size;
    line_handed_out = header.number;
    drop_stale_interrupt();
    queue_first = (queue_first + HEADER_BYTES + header.length) % QUEUE_BYTES;
    queue_used -= HEADER_BYTES + header.length;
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
    drop_stale_interrupt();
    if (interrupt_armed) {
        search_interrupt();
        interrupt_armed = 0;
    }
    unlock_queue();
}

void interruptible_end() {
    if (!reader_running)
        return;
    lock_queue();
    searching_line = 0;
    unlock_queue();
}
