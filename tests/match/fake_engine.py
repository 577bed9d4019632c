#!/usr/bin/env python3
"""A tiny engine for the match program's tests: it keeps the board from the
commands it gets and answers genmove with the first empty cell (a1, b1, ...,
a2, ...), a legal but weak move, unless its mode makes it misbehave.

Usage: fake_engine.py MODE [SECONDS]

  good      always the first empty cell
  occupied  genmove answers a cell that holds a stone
  offboard  genmove answers a cell beyond the board
  garbage   genmove gets a line that is no answer at all
  resign    genmove answers resign
  refuse    genmove answers "? ..."
  crash     the process ends (status 3) at genmove
  silent    genmove gets no answer; the process waits for ever
  slow      genmove answers the first empty cell after SECONDS
  nosize    boardsize is refused
  noplay    every play is refused
  needparam genmove is refused until "param ready 1" was taken (after the
            board size: the board size forgets it)
"""
import sys
import time

LETTERS = "abcdefghijklmnopqrstuvwxyz"
mode = sys.argv[1]
delay = float(sys.argv[2]) if len(sys.argv) > 2 else 0.0
size = 11
stones = {}
ready = False


def answer(text, ok=True):
    sys.stdout.write(("= " if ok else "? ") + text + "\n\n")
    sys.stdout.flush()


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    name = words[0]
    if name == "quit":
        answer("")
        break
    if name == "boardsize":
        if mode == "nosize":
            answer("unacceptable size", ok=False)
            continue
        size = int(words[1])
        stones = {}
        ready = False
        answer("")
    elif name == "param" and words[1:] == ["ready", "1"]:
        ready = True
        answer("")
    elif name == "clear_board":
        stones = {}
        answer("")
    elif name == "play":
        if mode == "noplay":
            answer("not today", ok=False)
            continue
        stones[words[2].lower()] = words[1]
        answer("")
    elif name == "genmove":
        if mode == "crash":
            sys.exit(3)
        if mode == "needparam" and not ready:
            answer("not ready", ok=False)
            continue
        if mode == "silent":
            time.sleep(3600)
        if mode == "slow":
            time.sleep(delay)
        if mode == "occupied":
            answer(next(iter(stones)))
        elif mode == "offboard":
            answer(LETTERS[size] + "1")
        elif mode == "garbage":
            sys.stdout.write("thinking hard\n\n")
            sys.stdout.flush()
        elif mode == "resign":
            answer("resign")
        elif mode == "refuse":
            answer("cannot move", ok=False)
        else:
            free = [LETTERS[x] + str(y + 1) for y in range(size) for x in range(size)
                    if LETTERS[x] + str(y + 1) not in stones]
            stones[free[0]] = words[1]
            answer(free[0])
    else:
        answer("unknown command", ok=False)
