// The lane walk: the computer seat "kestrel". It grows one chain from its home
// edge toward its goal edge, one stone per turn, by four ordered preferences.
//
// It thinks in its own frame: advance is the line of cells counted from its
// home edge (1 next to it), lane the cell along that line. For side 1 the
// advance is the column and the lane the row; for side 2 the other way round.
#ifndef HEXGAME_PLAYERS_LANE_WALK_H
#define HEXGAME_PLAYERS_LANE_WALK_H

extern int walk_fresh;    // 1 until the first call sets the walk up
extern int walk_advance;  // advance of the walk's last stone; 0 before the first
extern int walk_lane;     // lane of the walk's last stone

// get_cell and put_stone in the walk's frame.
int oriented_get(int side, int advance, int lane);
int oriented_put(int side, int advance, int lane);

// The move function: places the walk's next stone (1) or gives up (0). The
// other seat's last move is not looked at.
int kestrel_move(int side, int last_col, int last_row);

struct seat_memory;

// The roster's hooks (players/roster.h): the walk put back to its start; the
// walk's last stone swapped away, so that it starts anew; its state copied
// out and back (restore checks that the walk's last stone is side's).
void reset_lane_walk();
void lane_walk_lost_stone();
void lane_walk_save(seat_memory *memory);
void lane_walk_restore(const seat_memory *memory, int side);

#endif
