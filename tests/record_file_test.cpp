// --record never destroys or replaces a file it was not asked to write: the
// whole program run on what may lie at the record's name or beside it (a
// file named like a temporary one, a folder, a device, a missing folder, a
// link, a FIFO), and, on POSIX systems, stopped by a signal in the middle
// of a game. Each case gets a folder of its own; after the run, every file
// in it is as the case expects, and no temporary file is left.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#endif

#include "tests/support/game_texts.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// "hexgame: 記録先が普通のファイルではありません："
const std::string not_regular_text =
    "hexgame: \x8b\x4c\x98\x5e\x90\xe6\x82\xaa\x95\x81\x92\xca\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b"
    "\x82\xc5\x82\xcd\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81\x46";
// "hexgame: 記録のファイルを作れません："
const std::string not_made_text =
    "hexgame: \x8b\x4c\x98\x5e\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8d\xec\x82\xea\x82\xdc"
    "\x82\xb9\x82\xf1\x81\x46";

// A fresh, empty folder for one case, named by the test too: ctest runs the
// tests side by side, each in a process of its own, several of them lay out
// a case of the same name, and two runs of the suite may overlap.
fs::path case_folder(const std::string &name) {
    const testing::TestInfo *test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string test_name = test != nullptr ? test->name() : "none";
    static const unsigned long run = std::random_device{}();  // one run's folders apart from another's
    const fs::path folder =
        fs::path(testing::TempDir()) / ("hexgame_record_" + test_name + "_" + name + "_" + std::to_string(run));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    return folder;
}

void write_text(const fs::path &path, const std::string &text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
}

std::string read_text(const fs::path &path) { return read_file_bytes(path.string()); }

// The names in a folder, each with what it is: "file:" and its bytes, "dir",
// "link:" and where it points, "fifo", or "other".
std::map<std::string, std::string> folder_contents(const fs::path &folder) {
    std::map<std::string, std::string> seen;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        const fs::file_status status = fs::symlink_status(entry.path());
        if (fs::is_symlink(status))
            seen[name] = "link:" + fs::read_symlink(entry.path()).string();
        else if (fs::is_regular_file(status))
            seen[name] = "file:" + read_text(entry.path());
        else if (fs::is_directory(status))
            seen[name] = "dir";
        else if (fs::is_fifo(status))
            seen[name] = "fifo";
        else
            seen[name] = "other";
    }
    return seen;
}

// The move lines of a record (";W[c3]" and the like), in order.
std::vector<std::string> record_moves(const std::string &record) {
    std::vector<std::string> moves;
    std::size_t at = 0;
    while ((at = record.find("\n;", at)) != std::string::npos) {
        const std::size_t end = record.find('\n', at + 1);
        moves.push_back(record.substr(at + 1, end - at - 1));
        at = end;
    }
    return moves;
}

bool is_record(const std::string &bytes) {
    return bytes.rfind("(;FF[4]GM[11]SZ[5]", 0) == 0 && bytes.size() >= 3 &&
           bytes.compare(bytes.size() - 3, 3, "\n)\n") == 0;
}

// The record of "3c" then giving up on 5 x 5, as a fresh file gets it.
std::string reference_record() {
    const fs::path folder = case_folder("reference");
    const fs::path record = folder / "game.sgf";
    const program_run run = run_program(HEXGAME_PROGRAM, {"--record=" + record.string(), "5"},
                                        "3c\n-1a\n", 20, true);
    EXPECT_EQ(run.exit_status, 1) << run.errors;
    return read_text(record);
}

enum class expect_kind {
    written,      // the game is played and its record is at the name (or a link's file)
    not_regular,  // refused before the game: no regular file at the name
    not_made,     // refused before the game: no file can be made there
};

struct record_case {
    const char *name;
    // Lays out the folder; returns the name given to --record.
    std::string (*lay_out)(const fs::path &folder);
    expect_kind expect;
    // Where the record must be (relative to the folder), for `written`.
    const char *written_at;
};

const char user_notes[] = "the user's own notes\n";

std::vector<record_case> record_cases() {
    std::vector<record_case> cases = {
        // Named like the temporary file of old: left as it is.
        {"file_named_like_the_temporary",
         [](const fs::path &folder) {
             write_text(folder / "game.sgf.tmp", user_notes);
             return (folder / "game.sgf").string();
         },
         expect_kind::written, "game.sgf"},
        {"record_named_notes_beside_notes_tmp",
         [](const fs::path &folder) {
             write_text(folder / "notes.tmp", user_notes);
             return (folder / "notes").string();
         },
         expect_kind::written, "notes"},
        // An earlier record: replaced whole.
        {"existing_record_replaced",
         [](const fs::path &folder) {
             write_text(folder / "game.sgf", "an older record, longer than the new one will be: " +
                                                 std::string(400, 'x') + "\n");
             return (folder / "game.sgf").string();
         },
         expect_kind::written, "game.sgf"},
        {"folder_as_record",
         [](const fs::path &folder) {
             fs::create_directory(folder / "game.sgf");
             write_text(folder / "game.sgf" / "inside.txt", user_notes);
             return (folder / "game.sgf").string();
         },
         expect_kind::not_regular, nullptr},
        {"folder_with_a_slash",
         [](const fs::path &folder) {
             fs::create_directory(folder / "records");
             return (folder / "records").string() + "/";
         },
         expect_kind::not_regular, nullptr},
        // A file we may not write (root may write any: no such file for it).
        {"read_only_file",
         [](const fs::path &folder) {
#ifndef _WIN32
             if (geteuid() == 0)
                 return std::string();
#endif
             write_text(folder / "game.sgf", user_notes);
             fs::permissions(folder / "game.sgf",
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return (folder / "game.sgf").string();
         },
         expect_kind::not_made, nullptr},
        // A folder we may not write into.
        {"folder_closed_to_writing",
         [](const fs::path &folder) {
#ifndef _WIN32
             if (geteuid() == 0)
                 return std::string();
#else
             return std::string();  // a folder's read-only mark does not keep files out on Windows
#endif
             fs::create_directory(folder / "closed");
             fs::permissions(folder / "closed", fs::perms::owner_read | fs::perms::owner_exec);
             return (folder / "closed" / "game.sgf").string();
         },
         expect_kind::not_made, nullptr},
        {"missing_folder",
         [](const fs::path &folder) { return (folder / "no such folder" / "game.sgf").string(); },
         expect_kind::not_made, nullptr},
#ifdef _WIN32
        {"null_device", [](const fs::path &) { return std::string("NUL"); },
         expect_kind::not_regular, nullptr},
#else
        // A device of its own in the folder (the null device's numbers),
        // where the test may make one; a program that replaced it then
        // replaces nothing of the system's.
        {"character_device",
         [](const fs::path &folder) {
             const fs::path device = folder / "game.sgf";
             if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0)
                 return device.string();
             return std::string(geteuid() == 0 ? "" : "/dev/null");
         },
         expect_kind::not_regular, nullptr},
#endif
#ifndef _WIN32
        // A link where the temporary file used to be made: neither it nor
        // the file it points at is touched.
        {"link_named_like_the_temporary",
         [](const fs::path &folder) {
             write_text(folder / "victim.txt", user_notes);
             fs::create_symlink("victim.txt", folder / "game.sgf.tmp");
             return (folder / "game.sgf").string();
         },
         expect_kind::written, "game.sgf"},
        {"fifo_named_like_the_temporary",
         [](const fs::path &folder) {
             mkfifo((folder / "game.sgf.tmp").c_str(), 0600);
             return (folder / "game.sgf").string();
         },
         expect_kind::written, "game.sgf"},
        // A link to a regular file is followed: the file it points at gets
        // the record, the link stays.
        {"link_to_a_regular_file",
         [](const fs::path &folder) {
             fs::create_directory(folder / "kept");
             write_text(folder / "kept" / "real.sgf", "an older record\n");
             fs::create_symlink("kept/real.sgf", folder / "game.sgf");
             return (folder / "game.sgf").string();
         },
         expect_kind::written, "kept/real.sgf"},
        {"link_to_a_device",
         [](const fs::path &folder) {
             fs::create_symlink("/dev/null", folder / "game.sgf");
             return (folder / "game.sgf").string();
         },
         expect_kind::not_regular, nullptr},
        {"link_to_the_output",
         [](const fs::path &folder) {
             fs::create_symlink("/proc/self/fd/1", folder / "game.sgf");
             return (folder / "game.sgf").string();
         },
         expect_kind::not_regular, nullptr},
        {"link_to_nothing",
         [](const fs::path &folder) {
             fs::create_symlink("absent.sgf", folder / "game.sgf");
             return (folder / "game.sgf").string();
         },
         expect_kind::not_regular, nullptr},
        {"link_to_a_folder",
         [](const fs::path &folder) {
             fs::create_directory(folder / "records");
             fs::create_symlink("records", folder / "game.sgf");
             return (folder / "game.sgf").string();
         },
         expect_kind::not_regular, nullptr},
        {"fifo_as_record",
         [](const fs::path &folder) {
             mkfifo((folder / "game.sgf").c_str(), 0600);
             return (folder / "game.sgf").string();
         },
         expect_kind::not_regular, nullptr},
        {"inside_a_regular_file",
         [](const fs::path &folder) {
             write_text(folder / "plain", user_notes);
             return (folder / "plain" / "game.sgf").string();
         },
         expect_kind::not_made, nullptr},
#endif
    };
    return cases;
}

TEST(RecordFile, NeverReplacesWhatItWasNotAskedToWrite) {
    const std::string reference = reference_record();
    ASSERT_TRUE(is_record(reference)) << escaped_bytes(reference);
    for (const record_case &each : record_cases()) {
        SCOPED_TRACE(each.name);
        const fs::path folder = case_folder(each.name);
        const std::string name = each.lay_out(folder);
        if (name.empty()) {
            std::printf("skipped %s: not to be had here\n", each.name);
            continue;
        }
        std::map<std::string, std::string> expected = folder_contents(folder);
        // The output as standard output a pipe: the link to it is no file.
        const program_run run =
            run_program(HEXGAME_PROGRAM, {"--record=" + name, "5"}, "3c\n-1a\n", 20, true);
        ASSERT_FALSE(run.timed_out) << "the game did not end: blocked on " << name;
        if (each.expect == expect_kind::written) {
            EXPECT_EQ(run.exit_status, 1) << run.errors;
            EXPECT_EQ(run.errors, "");
            EXPECT_NE(run.output.find(seating_text(0)), std::string::npos) << "the game was not played";
            const std::string written = read_text(folder / each.written_at);
            EXPECT_EQ(record_moves(written), record_moves(reference)) << escaped_bytes(written);
            EXPECT_TRUE(is_record(written)) << escaped_bytes(written);
            EXPECT_NE(written.find("RE[B+R]"), std::string::npos) << escaped_bytes(written);
            // A record at the name itself; a link's file is looked at below.
            if (fs::path(each.written_at).filename().string() == each.written_at &&
                expected[each.written_at].rfind("link:", 0) != 0)
                expected[each.written_at] = "file:" + written;
        } else {
            const std::string &message = each.expect == expect_kind::not_regular ? not_regular_text
                                                                                   : not_made_text;
            EXPECT_EQ(run.exit_status, 2);
            EXPECT_EQ(run.errors, message + name + "\n") << escaped_bytes(run.errors);
            EXPECT_EQ(run.output, "") << "the game began: " << escaped_bytes(run.output, 0, 80);
        }
        const std::map<std::string, std::string> seen = folder_contents(folder);
        EXPECT_EQ(seen, expected);
#ifndef _WIN32
        if (std::string(each.name) == "link_to_a_regular_file") {
            EXPECT_EQ(seen.at("game.sgf"), "link:kept/real.sgf");
            EXPECT_EQ(folder_contents(folder / "kept").size(), 1u) << "a temporary file was left";
            EXPECT_TRUE(is_record(read_text(folder / "kept" / "real.sgf")));
        }
        if (std::string(each.name) == "character_device") {
            struct stat device {};
            ASSERT_EQ(stat(name.c_str(), &device), 0);
            EXPECT_TRUE(S_ISCHR(device.st_mode)) << name << " is no longer a device";
        }
#endif
        std::error_code ignored;
        if (std::string(each.name) == "read_only_file")  // to be removed
            fs::permissions(folder / "game.sgf", fs::perms::owner_all, ignored);
        if (std::string(each.name) == "folder_closed_to_writing")
            fs::permissions(folder / "closed", fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
    }
}

#ifndef _WIN32

// The stop signals, in the middle of a game on 5 x 5: after "3c" and the
// lane walk's answer, at the second move prompt.
struct stop_case {
    const char *name;
    int signal_number;
    bool by_reader_leaving;  // SIGPIPE as it comes: the reader of the output goes
};

// Reads the game's output until the move prompt has come `count` more
// times; false when the output ends first (the deadline only keeps a broken
// game from hanging the test).
bool read_until_prompts(int fd, int count, std::chrono::steady_clock::time_point deadline) {
    std::string shown;
    const std::string prompt = move_prompt_text();
    auto prompts = [&] {
        int found = 0;
        for (std::size_t at = shown.find(prompt); at != std::string::npos;
             at = shown.find(prompt, at + 1))
            found++;
        return found;
    };
    while (prompts() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char bytes[4096];
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n <= 0)
            break;
        shown.append(bytes, static_cast<std::size_t>(n));
    }
    return prompts() >= count;
}

void write_line(int fd, const std::string &line) {
    ASSERT_EQ(write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
}

TEST(RecordFile, AStopWritesTheMovesSoFar) {
    const std::string reference = reference_record();
    const std::vector<std::string> moves = record_moves(reference);
    ASSERT_EQ(moves.size(), 2u) << escaped_bytes(reference);
    signal(SIGPIPE, SIG_IGN);  // the test's own writes must not kill it
    const stop_case cases[] = {
        {"interrupt", SIGINT, false},
        {"termination", SIGTERM, false},
        {"hang_up", SIGHUP, false},
        {"broken_pipe_sent", SIGPIPE, false},
        {"reader_leaves", SIGPIPE, true},
    };
    for (const stop_case &each : cases) {
        SCOPED_TRACE(each.name);
        const fs::path folder = case_folder(std::string("stop_") + each.name);
        const fs::path record = folder / "game.sgf";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        running_program game;
        ASSERT_NO_THROW(game = start_program(HEXGAME_PROGRAM, {"--record=" + record.string(), "5"},
                                             program_streams{}));
        ASSERT_TRUE(read_until_prompts(game.output, 1, deadline)) << "no first move prompt";
        write_line(game.input, "3c\n");
        ASSERT_TRUE(read_until_prompts(game.output, 1, deadline)) << "no second move prompt";
        if (each.by_reader_leaving) {
            close(game.output);
            game.output = -1;
            write_line(game.input, "3c\n");  // refused: the refusal and the prompt are written
        } else {
            ASSERT_EQ(kill(game.pid, each.signal_number), 0);
        }
        const program_run ended = finish_program(&game, deadline);
        ASSERT_FALSE(ended.timed_out);
        EXPECT_EQ(ended.signal, each.signal_number) << "exited with " << ended.exit_status;
        const std::map<std::string, std::string> seen = folder_contents(folder);
        ASSERT_EQ(seen.size(), 1u) << "a temporary file was left";
        ASSERT_EQ(seen.count("game.sgf"), 1u);
        const std::string written = read_text(record);
        EXPECT_EQ(record_moves(written), moves) << escaped_bytes(written);
        EXPECT_TRUE(is_record(written)) << escaped_bytes(written);
        EXPECT_EQ(written.find("RE["), std::string::npos) << "a stopped game has no result";
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

// Stopped at the size prompt, before there is a game: no record and no
// temporary file; an earlier record stays as it was.
TEST(RecordFile, AStopBeforeTheGameLeavesNothing) {
    signal(SIGPIPE, SIG_IGN);
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "an earlier record" : "no file before");
        const fs::path folder = case_folder(earlier ? "stop_at_size_earlier" : "stop_at_size");
        const fs::path record = folder / "game.sgf";
        if (earlier)
            write_text(record, user_notes);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        running_program game;
        ASSERT_NO_THROW(game = start_program(HEXGAME_PROGRAM, {"--record=" + record.string()},
                                             program_streams{}));
        std::string shown;
        const std::string prompt = size_prompt_text();
        while (shown.find(prompt) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            char bytes[256];
            const ssize_t n = read(game.output, bytes, sizeof bytes);
            if (n <= 0)
                break;
            shown.append(bytes, static_cast<std::size_t>(n));
        }
        ASSERT_NE(shown.find(prompt), std::string::npos);
        ASSERT_EQ(kill(game.pid, SIGTERM), 0);
        const program_run ended = finish_program(&game, deadline);
        EXPECT_EQ(ended.signal, SIGTERM);
        const std::map<std::string, std::string> seen = folder_contents(folder);
        if (earlier) {
            EXPECT_EQ(seen, (std::map<std::string, std::string>{{"game.sgf", std::string("file:") + user_notes}}));
        } else {
            EXPECT_TRUE(seen.empty()) << seen.size() << " files left, " << seen.begin()->first;
        }
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

// With standard output closed, the record's file is no stand-in for it: the
// game's bytes never land in the record.
TEST(RecordFile, ClosedOutputNeverWritesIntoTheRecord) {
    const fs::path folder = case_folder("closed_output");
    const fs::path record = folder / "game.sgf";
    program_streams streams;
    streams.output = STREAM_CLOSED;
    running_program game;
    ASSERT_NO_THROW(game = start_program(HEXGAME_PROGRAM, {"--record=" + record.string(), "5"}, streams));
    // The game may already have stopped, its output failed, before it reads:
    // then the line finds nobody, and that is no fault (nor may it kill the
    // test).
    signal(SIGPIPE, SIG_IGN);
    const std::string move = "3c\n";
    const ssize_t written_move = write(game.input, move.data(), move.size());
    (void)written_move;
    close(game.input);
    game.input = -1;
    const program_run ended =
        finish_program(&game, std::chrono::steady_clock::now() + std::chrono::seconds(20));
    EXPECT_EQ(ended.exit_status, 1);
    const std::string written = read_text(record);
    EXPECT_TRUE(is_record(written)) << escaped_bytes(written);
    EXPECT_TRUE(record_moves(written).empty()) << escaped_bytes(written);
    EXPECT_EQ(written.find("RE["), std::string::npos) << escaped_bytes(written);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

#endif

}  // namespace
