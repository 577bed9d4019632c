// The lane walk, the computer seat "kestrel": its opening on the line next to
// its home edge, its four ordered steps, its give-up, and its symmetry
// between the two sides.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/game_state.h"
#include "players/lane_walk.h"

namespace {

// A cell written as the user types it: column number, then row letter.
struct cell {
    int col;
    int row;
};

cell at(const char *text) {
    cell c{0, 0};
    const char *p = text;
    while (*p >= '0' && *p <= '9')
        c.col = c.col * 10 + (*p++ - '0');
    c.row = *p - 'a' + 1;
    return c;
}

std::string name(cell c) {
    return std::to_string(c.col) + static_cast<char>('a' + c.row - 1);
}

using snapshot = std::vector<int>;

snapshot take_snapshot() {
    snapshot s;
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            s.push_back(board[r][c]);
    return s;
}

// The cells whose code differs between two snapshots, as "column,row=code".
std::string changes(const snapshot &before, const snapshot &after) {
    std::string out;
    for (int r = 0; r < BOARD_DIM; r++)
        for (int c = 0; c < BOARD_DIM; c++)
            if (before[r * BOARD_DIM + c] != after[r * BOARD_DIM + c])
                out += (out.empty() ? "" : " ") + std::to_string(c) + "," + std::to_string(r) +
                       "=" + std::to_string(after[r * BOARD_DIM + c]);
    return out;
}

std::string stone_change(cell c, int code) {
    return std::to_string(c.col) + "," + std::to_string(c.row) + "=" + std::to_string(code);
}

// The walk's globals are shared by every test: each starts from a fresh
// game (reset_game) and a board of its size.
class LaneWalk : public ::testing::Test {
protected:
    void SetUp() override { start(5); }

    void start(int size) {
        reset_game();
        board_size = size;
        setup_board(size, board);
        // Whatever they hold, the first call starts the walk afresh.
        walk_advance = 99;
        walk_lane = 99;
        highlighted = cell{0, 0};
    }

    // What the turn loop does after a placement: the other seat's stone
    // goes back to its plain code, the new one is highlighted.
    void highlight(cell c, int side) {
        if (highlighted.col != 0)
            board[highlighted.row][highlighted.col] = highlighted_side;
        board[c.row][c.col] = side + 2;
        highlighted = c;
        highlighted_side = side;
    }

    // The opponent's stone, placed and highlighted as in the game.
    void opponent_places(cell c, int side) {
        ASSERT_EQ(put_stone(side, c.col, c.row), 1) << "cell " << name(c);
        highlight(c, side);
    }

    cell highlighted{0, 0};
    int highlighted_side = 0;
};

// One turn of a worked example: the console seat's stone, then the walk's.
struct example_turn {
    const char *console_seat;
    const char *walk_places;  // nullptr: the walk gives up, naming walk_names
    int advance_after;
    int lane_after;
    const char *walk_names = nullptr;
};

struct worked_example {
    const char *name;
    std::vector<example_turn> turns;
    const char *stars;  // the walk's stones at the end; nullptr: not checked
};

}  // namespace

// Size 5, the console seat first with side 1, the walk with side 2: advance
// is the row, lane the column.
TEST_F(LaneWalk, WorkedExamples) {
    const worked_example examples[] = {
        // After its sixth stone the walk's chain 2a, 2b, 3b, 4c, 4d, 5e runs
        // from the top line to the bottom line.
        {"a win",
         {
             {"1a", "2a", 1, 2},  // opening: lane 1 taken, lane 2 free
             {"2c", "2b", 2, 2},  // test 1
             {"3c", "3b", 2, 3},  // tests 1 and 2 taken, test 3
             {"4b", "4c", 3, 4},  // test 1 taken, test 2
             {"3d", "4d", 4, 4},  // test 1
             {"4e", "5e", 5, 5},  // test 1 taken, test 2: the bottom line
         },
         "2a 2b 3b 4c 4d 5e "},
        // At turn 5 all four cells around the walk's last stone 1c are taken
        // (the one to its right is its own 2c, the one to its left lies off
        // the board): the walk tries its own cell, is refused and gives up;
        // the refused attempt names its last stone, 1c.
        {"a give-up",
         {
             {"1a", "2a", 1, 2},
             {"3c", "2b", 2, 2},
             {"2d", "2c", 3, 2},
             {"3d", "1c", 3, 1},  // tests 1, 2 and 3 taken, test 4
             {"1d", nullptr, 3, 1, "1c"},
         },
         nullptr},
    };
    for (const worked_example &example : examples) {
        start(5);
        int turn_number = 0;
        for (const auto &t : example.turns) {
            SCOPED_TRACE(std::string(example.name) + ", turn " + std::to_string(++turn_number) +
                         ": the console seat plays " + t.console_seat);
            const cell theirs = at(t.console_seat);
            opponent_places(theirs, 1);
            const snapshot before = take_snapshot();
            const int result = kestrel_move(2, theirs.col, theirs.row);
            const cell named = at(t.walk_places != nullptr ? t.walk_places : t.walk_names);
            EXPECT_EQ(result, t.walk_places != nullptr ? 1 : 0);
            EXPECT_EQ(changes(before, take_snapshot()),
                      t.walk_places != nullptr ? stone_change(named, 2) : "");
            EXPECT_EQ(last_col, named.col);
            EXPECT_EQ(last_row, named.row);
            EXPECT_EQ(walk_advance, t.advance_after);
            EXPECT_EQ(walk_lane, t.lane_after);
            if (t.walk_places != nullptr)
                highlight(named, 2);
        }
        if (example.stars != nullptr) {
            SCOPED_TRACE(example.name);
            std::string stars;
            for (int r = 1; r <= 5; r++)
                for (int c = 1; c <= 5; c++)
                    if (get_cell(2, c, r) == 2)
                        stars += name(cell{c, r}) + " ";
            EXPECT_EQ(stars, example.stars);
        }
    }
}

// Moving first on an empty board, the walk opens on lane 1: for side 2 the
// cell 1a (column 1, row 1), for side 1 also column 1, row 1.
TEST_F(LaneWalk, MovingFirstOpensOnLaneOne) {
    for (int side : {1, 2}) {
        SCOPED_TRACE("side " + std::to_string(side));
        start(5);
        const snapshot before = take_snapshot();
        EXPECT_EQ(kestrel_move(side, 0, 0), 1);
        EXPECT_EQ(changes(before, take_snapshot()), stone_change(cell{1, 1}, side));
        EXPECT_EQ(walk_advance, 1);
        EXPECT_EQ(walk_lane, 1);
        EXPECT_EQ(last_col, 1);
        EXPECT_EQ(last_row, 1);
    }
}

// The opponent's first stone on lane 1 of the walk's first line pushes the
// opening to lane 2: 2a for side 2, column 1 row 2 (1b) for side 1. A
// highlighted stone counts as taken like a plain one.
TEST_F(LaneWalk, OpeningStepsOverATakenFirstLane) {
    struct opening_case {
        int side;
        int code_on_1a;
        cell expected;
    };
    const opening_case cases[] = {
        {2, 1, at("2a")}, {2, 3, at("2a")}, {2, 2, at("2a")}, {2, 4, at("2a")},
        {1, 2, at("1b")}, {1, 4, at("1b")}, {1, 1, at("1b")}, {1, 3, at("1b")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + ", code " + std::to_string(c.code_on_1a) +
                     " on 1a");
        start(5);
        board[1][1] = c.code_on_1a;
        const snapshot before = take_snapshot();
        EXPECT_EQ(kestrel_move(c.side, 1, 1), 1);
        EXPECT_EQ(changes(before, take_snapshot()), stone_change(c.expected, c.side));
        EXPECT_EQ(walk_advance, 1);
        EXPECT_EQ(walk_lane, 2);
    }
}

// The opening takes the lowest free lane, up to the last one; with the whole
// first line taken, the scan stops at the last lane, the placement there is
// refused and the walk gives up before it has a stone.
TEST_F(LaneWalk, OpeningWhenTheFirstLineIsTakenUpToItsEnd) {
    for (int size : {3, 5, 26}) {
        for (int side : {1, 2}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", side " + std::to_string(side));
            // All lanes but the last taken: the last one is the opening.
            start(size);
            for (int lane = 1; lane < size; lane++)
                board[side == 2 ? 1 : lane][side == 2 ? lane : 1] = lane % 2 ? 3 - side : side + 2;
            snapshot before = take_snapshot();
            const cell last_lane = side == 2 ? cell{size, 1} : cell{1, size};
            EXPECT_EQ(kestrel_move(side, 0, 0), 1);
            EXPECT_EQ(changes(before, take_snapshot()), stone_change(last_lane, side));
            EXPECT_EQ(walk_advance, 1);
            EXPECT_EQ(walk_lane, size);

            // The whole line taken.
            start(size);
            for (int lane = 1; lane <= size; lane++)
                board[side == 2 ? 1 : lane][side == 2 ? lane : 1] = 3 - side;
            before = take_snapshot();
            EXPECT_EQ(kestrel_move(side, 0, 0), 0);
            EXPECT_EQ(changes(before, take_snapshot()), "");
            EXPECT_EQ(walk_advance, 0);
            EXPECT_EQ(walk_lane, size);
            EXPECT_EQ(last_col, last_lane.col);
            EXPECT_EQ(last_row, last_lane.row);
        }
    }
}

namespace {

// The walk placed as if its last stone lay at (advance, lane), for side 2 on
// the board: row advance, column lane.
void walk_stands_at(int advance, int lane) {
    walk_fresh = 0;
    walk_advance = advance;
    walk_lane = lane;
    board[advance][lane] = 2;
}

}  // namespace

// Side 2 on size 5 from a given last stone, some cells around it taken: the
// cell it places on, or the one its refused attempt names, and where the walk
// stands afterwards. On lane N the two tests toward higher lanes (2 and 3)
// fall off the board: only a step ahead (test 1) or back one lane (test 4)
// can be made. On lane 1 the step back one lane (test 4) falls off the board;
// the cells behind the walk are never tried, even when free.
TEST_F(LaneWalk, StepsAtTheFirstAndLastLane) {
    struct taken_cell {
        const char *where;
        int code;
    };
    struct position_case {
        const char *what;
        const char *walk_at;  // the walk's last stone
        std::vector<taken_cell> taken;
        int result;
        const char *cell;  // placed on (result 1) or named by the give-up
        int advance_after;
        int lane_after;
    };
    const position_case cases[] = {
        {"last lane: test 1 ahead", "5b", {}, 1, "5c", 3, 5},
        {"last lane: 5c taken, tests 2 (6c) and 3 (6b) are off the board, test 4",
         "5b", {{"5c", 1}}, 1, "4b", 2, 4},
        {"last lane: 4b taken too, the walk gives up on its own stone",
         "5b", {{"5c", 1}, {"4b", 3}}, 0, "5b", 2, 5},
        {"first lane: 1d, 2d and 2c taken, no step back to row b",
         "1c", {{"1d", 1}, {"2d", 1}, {"2c", 4}}, 0, "1c", 3, 1},
        {"first lane: with 2c free the walk steps there (test 3)",
         "1c", {{"1d", 1}, {"2d", 1}}, 1, "2c", 3, 2},
    };
    for (const position_case &c : cases) {
        SCOPED_TRACE(c.what);
        start(5);
        const cell walk = at(c.walk_at);
        walk_stands_at(walk.row, walk.col);  // side 2: advance is the row, lane the column
        for (const taken_cell &t : c.taken)
            board[at(t.where).row][at(t.where).col] = t.code;
        const snapshot before = take_snapshot();
        const cell expected = at(c.cell);
        EXPECT_EQ(kestrel_move(2, 0, 0), c.result);
        EXPECT_EQ(changes(before, take_snapshot()), c.result == 1 ? stone_change(expected, 2) : "");
        EXPECT_EQ(last_col, expected.col);
        EXPECT_EQ(last_row, expected.row);
        EXPECT_EQ(walk_advance, c.advance_after);
        EXPECT_EQ(walk_lane, c.lane_after);
    }
}

// Every position of the walk's last stone on boards of size 3 and 4, for both
// sides, with every combination of the four tested cells taken: the walk
// places on the first free one in the order ahead, ahead and a lane up, a
// lane up, a lane down, and gives up when none is free. Cells off the board
// count as taken, and the cells behind the walk stay free and untried.
TEST_F(LaneWalk, FirstFreeOfTheFourTestsEverywhere) {
    const int steps[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, -1}};  // (advance, lane)
    int placements = 0;
    int give_ups = 0;
    for (int size : {3, 4}) {
        for (int side : {1, 2}) {
            auto to_board = [side](int advance, int lane) {
                return side == 1 ? cell{advance, lane} : cell{lane, advance};
            };
            for (int a = 1; a <= size; a++) {
                for (int l = 1; l <= size; l++) {
                    for (int taken = 0; taken < 16; taken++) {
                        bool inside[4];
                        bool skip = false;
                        for (int t = 0; t < 4; t++) {
                            const int na = a + steps[t][0];
                            const int nl = l + steps[t][1];
                            inside[t] = na >= 1 && na <= size && nl >= 1 && nl <= size;
                            if (!inside[t] && (taken >> t & 1))
                                skip = true;  // an off-board cell is taken anyway
                        }
                        if (skip)
                            continue;
                        SCOPED_TRACE("size " + std::to_string(size) + ", side " +
                                     std::to_string(side) + ", advance " + std::to_string(a) +
                                     ", lane " + std::to_string(l) + ", taken mask " +
                                     std::to_string(taken));
                        start(size);
                        walk_fresh = 0;
                        walk_advance = a;
                        walk_lane = l;
                        const cell own = to_board(a, l);
                        board[own.row][own.col] = side;
                        // Taken cells hold the four possible codes in turn.
                        for (int t = 0; t < 4; t++) {
                            if (taken >> t & 1) {
                                const cell c = to_board(a + steps[t][0], l + steps[t][1]);
                                board[c.row][c.col] = 1 + (t + a + l) % 4;
                            }
                        }
                        int expected = -1;
                        for (int t = 0; t < 4 && expected < 0; t++)
                            if (inside[t] && !(taken >> t & 1))
                                expected = t;
                        const snapshot before = take_snapshot();
                        const int result = kestrel_move(side, a, l);
                        if (expected < 0) {
                            give_ups++;
                            EXPECT_EQ(result, 0);
                            EXPECT_EQ(changes(before, take_snapshot()), "");
                            EXPECT_EQ(last_col, own.col);
                            EXPECT_EQ(last_row, own.row);
                            EXPECT_EQ(walk_advance, a);
                            EXPECT_EQ(walk_lane, l);
                        } else {
                            placements++;
                            const int na = a + steps[expected][0];
                            const int nl = l + steps[expected][1];
                            const cell c = to_board(na, nl);
                            EXPECT_EQ(result, 1);
                            EXPECT_EQ(changes(before, take_snapshot()), stone_change(c, side));
                            EXPECT_EQ(last_col, c.col);
                            EXPECT_EQ(last_row, c.row);
                            EXPECT_EQ(walk_advance, na);
                            EXPECT_EQ(walk_lane, nl);
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(placements, 100);
    EXPECT_GT(give_ups, 10);
}

// The walk does not look at the other seat's last move: the worked example of
// a win, played with different last_col/last_row arguments and different
// leftovers in the globals last_col/last_row, gets the same answers.
TEST_F(LaneWalk, TheOtherSeatsLastMoveChangesNothing) {
    const char *console_moves[] = {"1a", "2c", "3c", "4b", "3d", "4e"};
    const char *walk_moves[] = {"2a", "2b", "3b", "4c", "4d", "5e"};
    struct variant {
        const char *what;
        int col;  // < -1000: pass the console seat's real stone
        int row;
    };
    const variant variants[] = {
        {"the real previous stone", -2000, 0},
        {"0 and 0", 0, 0},
        {"a cell of the walk's own line", 3, 1},
        {"off the board", -1, 27},
        {"the 32-bit extremes", INT_MAX, INT_MIN},
    };
    for (const auto &v : variants) {
        SCOPED_TRACE(v.what);
        start(5);
        for (int turn = 0; turn < 6; turn++) {
            SCOPED_TRACE("turn " + std::to_string(turn + 1));
            const cell theirs = at(console_moves[turn]);
            opponent_places(theirs, 1);
            const bool real = v.col < -1000;
            last_col = real ? theirs.col : v.row;  // leftovers in the globals too
            last_row = real ? theirs.row : v.col;
            ASSERT_EQ(kestrel_move(2, real ? theirs.col : v.col, real ? theirs.row : v.row), 1);
            const cell mine = at(walk_moves[turn]);
            EXPECT_EQ(board[mine.row][mine.col], 2);
            EXPECT_EQ(last_col, mine.col);
            EXPECT_EQ(last_row, mine.row);
            highlight(mine, 2);
        }
    }
}

namespace {

// A small generator of our own, so the sequences are the same everywhere.
struct sequence {
    std::uint32_t state;
    int next(int below) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<std::uint32_t>(below));
    }
};

// The opponent's next cell: three times in four the cell the walk would take
// next (so that it is pushed aside, and often made to give up), otherwise any
// empty cell. The board must have an empty cell.
cell opponent_choice(sequence &random, int size, int walk_side) {
    auto to_board = [walk_side](int advance, int lane) {
        return walk_side == 1 ? cell{advance, lane} : cell{lane, advance};
    };
    std::vector<cell> empty;
    for (int r = 1; r <= size; r++)
        for (int c = 1; c <= size; c++)
            if (board[r][c] == 0)
                empty.push_back(cell{c, r});
    if (walk_fresh == 0 && walk_advance > 0 && random.next(4) != 0) {
        const int steps[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, -1}};
        for (const auto &s : steps) {
            const cell c = to_board(walk_advance + s[0], walk_lane + s[1]);
            if (get_cell(0, c.col, c.row) == 0)
                return c;
        }
    }
    return empty[random.next(static_cast<int>(empty.size()))];
}

struct walk_step {
    int result;
    cell placed;  // last_col, last_row after the call
    int advance;
    int lane;
};

}  // namespace

// Played as side 1 against the mirror image of a side-2 game (every opponent
// stone moved from column c, row r to column r, row c), the walk goes through
// the same advance and lane values and places the mirror images of its
// side-2 stones. Compared over many opponent sequences from a fixed
// generator, on sizes 3 to 10, with either seat moving first; the opponent
// often takes a cell in front of the walk, so that it also steps sideways
// and gives up.
TEST_F(LaneWalk, SideOneMirrorsSideTwo) {
    int games = 0;
    int give_ups = 0;
    int reached_goal_line = 0;
    for (std::uint32_t seed = 1; seed <= 400; seed++) {
        const int size = 3 + static_cast<int>(seed % 8);
        const bool walk_first = seed % 3 == 0;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", size " + std::to_string(size));

        // The side-2 game: the opponent (side 1) plays random empty cells.
        start(size);
        sequence random{seed};
        std::vector<cell> opponent;
        std::vector<walk_step> side2;
        bool walk_turn = walk_first;
        for (int move = 0; move < size * size; move++, walk_turn = !walk_turn) {
            if (walk_turn) {
                const int result = kestrel_move(2, 0, 0);
                side2.push_back({result, cell{last_col, last_row}, walk_advance, walk_lane});
                if (result == 0 || walk_advance == size)
                    break;
                highlight(cell{last_col, last_row}, 2);
            } else {
                const cell c = opponent_choice(random, size, 2);
                opponent.push_back(c);
                opponent_places(c, 1);
            }
        }

        // The side-1 game against the mirror images of the same stones.
        start(size);
        std::vector<walk_step> side1;
        size_t next_opponent = 0;
        walk_turn = walk_first;
        for (size_t turn = 0; turn < side2.size();) {
            if (walk_turn) {
                const int result = kestrel_move(1, 0, 0);
                side1.push_back({result, cell{last_col, last_row}, walk_advance, walk_lane});
                turn++;
                if (result != 0)
                    highlight(cell{last_col, last_row}, 1);
            } else {
                ASSERT_LT(next_opponent, opponent.size());
                const cell c = opponent[next_opponent++];
                opponent_places(cell{c.row, c.col}, 2);
            }
            walk_turn = !walk_turn;
        }

        ASSERT_EQ(side1.size(), side2.size());
        for (size_t i = 0; i < side2.size(); i++) {
            SCOPED_TRACE("walk move " + std::to_string(i + 1));
            EXPECT_EQ(side1[i].result, side2[i].result);
            EXPECT_EQ(side1[i].placed.col, side2[i].placed.row);
            EXPECT_EQ(side1[i].placed.row, side2[i].placed.col);
            EXPECT_EQ(side1[i].advance, side2[i].advance);
            EXPECT_EQ(side1[i].lane, side2[i].lane);
        }
        games++;
        give_ups += side2.back().result == 0;
        reached_goal_line += side2.back().result != 0 && side2.back().advance == size;
    }
    // Both endings must occur often, or the comparison covers little.
    EXPECT_EQ(games, 400);
    EXPECT_GT(give_ups, 50);
    EXPECT_GT(reached_goal_line, 50);
}

// Over many games against opponents that often block the walk's next cells
// (as in the mirror test): the walk's stones form one chain,
// each touching the one before, starting on the first line at its lowest
// free lane; the advance never decreases; a give-up happens only when all
// four tested cells are taken, and changes nothing.
TEST_F(LaneWalk, ChainInvariantsOverRandomGames) {
    int walk_moves = 0;
    for (std::uint32_t seed = 1000; seed < 1300; seed++) {
        const int size = 3 + static_cast<int>(seed % 9);
        const int side = seed % 2 ? 1 : 2;
        SCOPED_TRACE("seed " + std::to_string(seed) + ", size " + std::to_string(size) +
                     ", side " + std::to_string(side));
        start(size);
        sequence random{seed};
        auto free_cell = [](int col, int row) { return get_cell(0, col, row) == 0; };
        auto to_board = [side](int advance, int lane) {
            return side == 1 ? cell{advance, lane} : cell{lane, advance};
        };
        bool walk_turn = seed % 5 == 0;
        int advance = 0, lane = 0;  // the walk's last stone as this test tracks it
        for (int move = 0; move < size * size; move++, walk_turn = !walk_turn) {
            if (!walk_turn) {
                opponent_places(opponent_choice(random, size, side), 3 - side);
                continue;
            }
            const snapshot before = take_snapshot();
            bool any_free = false;
            int first_free_lane = 0;
            if (advance == 0) {
                for (int l = size; l >= 1; l--) {
                    const cell c = to_board(1, l);
                    if (free_cell(c.col, c.row))
                        first_free_lane = l;
                }
                any_free = first_free_lane != 0;
            } else {
                const int steps[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, -1}};
                for (const auto &s : steps) {
                    const cell c = to_board(advance + s[0], lane + s[1]);
                    any_free = any_free || free_cell(c.col, c.row);
                }
            }
            const int result = kestrel_move(side, 0, 0);
            walk_moves++;
            if (!any_free) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(changes(before, take_snapshot()), "");
                break;
            }
            ASSERT_EQ(result, 1);
            const cell placed{last_col, last_row};
            EXPECT_EQ(changes(before, take_snapshot()), stone_change(placed, side));
            const int new_advance = side == 1 ? placed.col : placed.row;
            const int new_lane = side == 1 ? placed.row : placed.col;
            EXPECT_EQ(walk_advance, new_advance);
            EXPECT_EQ(walk_lane, new_lane);
            if (advance == 0) {
                EXPECT_EQ(new_advance, 1);
                EXPECT_EQ(new_lane, first_free_lane);
            } else {
                const int da = new_advance - advance;
                const int dl = new_lane - lane;
                const bool one_of_the_four = (da == 1 && (dl == 0 || dl == 1)) ||
                                             (da == 0 && (dl == 1 || dl == -1));
                EXPECT_TRUE(one_of_the_four) << "from " << advance << "," << lane << " to "
                                             << new_advance << "," << new_lane;
            }
            advance = new_advance;
            lane = new_lane;
            if (advance == size)
                break;  // the walk's chain joins its edges: the game is won
            highlight(placed, side);
        }
    }
    EXPECT_GT(walk_moves, 1000);
}
