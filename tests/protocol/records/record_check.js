// Reads hexgame's game records back with an SGF parser (@sabaki/sgf) and
// checks them against the games that were played: worked games whose moves
// are known by hand, and generated games checked against the final picture
// on standard output. Every record is also replayed on a board kept here,
// with its own win check, which must find the winner the record names.
//
// Usage: node record_check.js HEXGAME WORK-DIRECTORY
// Exits 0 when every check holds, 1 otherwise.
'use strict';

const fs = require('fs');
const path = require('path');
const {spawnSync} = require('child_process');
const sgf = require('@sabaki/sgf');

const [hexgame, work] = process.argv.slice(2);
if (!hexgame || !work) {
  console.error('usage: node record_check.js HEXGAME WORK-DIRECTORY');
  process.exit(2);
}
fs.mkdirSync(work, {recursive: true});

let passed = 0;
let failed = 0;
function check(condition, what) {
  if (condition) {
    passed++;
  } else {
    failed++;
    console.log('FAIL: ' + what);
  }
  return condition;
}

// One run of the game, with a time limit. A game that ends before it has
// read all its input closes the pipe: that is no error.
function run(args, input) {
  const result = spawnSync(hexgame, args, {input: Buffer.from(input, 'latin1'), timeout: 30000});
  if (result.error && result.error.code !== 'EPIPE') throw result.error;
  if (result.status === null) throw new Error(`${args.join(' ')}: ended by ${result.signal}`);
  return {stdout: result.stdout, stderr: result.stderr, status: result.status};
}

// --- The board of the Hex programs: (x, y), 1-based; (x, y) touches
// (x-1, y), (x+1, y), (x, y-1), (x, y+1), (x+1, y-1), (x-1, y+1); black
// joins rows 1 and n, white columns 1 and n.
function hasChain(cells, n, colour) {
  const steps = [[-1, 0], [1, 0], [0, -1], [0, 1], [1, -1], [-1, 1]];
  const seen = new Set();
  const queue = [];
  for (let i = 1; i <= n; i++) {
    const [x, y] = colour === 'B' ? [i, 1] : [1, i];
    if (cells.get(x + ',' + y) === colour) {
      seen.add(x + ',' + y);
      queue.push([x, y]);
    }
  }
  while (queue.length > 0) {
    const [x, y] = queue.shift();
    if ((colour === 'B' && y === n) || (colour === 'W' && x === n)) return true;
    for (const [dx, dy] of steps) {
      const key = (x + dx) + ',' + (y + dy);
      if (!seen.has(key) && cells.get(key) === colour) {
        seen.add(key);
        queue.push([x + dx, y + dy]);
      }
    }
  }
  return false;
}

function readCell(text, n) {
  const match = /^([a-z])([1-9][0-9]?)$/.exec(text);
  if (!match) return null;
  const x = match[1].charCodeAt(0) - 96;
  const y = Number(match[2]);
  return x <= n && y <= n ? [x, y] : null;
}

// The dialogue's cell (column c, row r) in the Hex programs' convention: the
// picture mirrored left to right, rows kept.
function theirCell(n, col, row) {
  return String.fromCharCode(96 + n + 1 - col) + row;
}

// Parses a record and checks what every record must hold; returns the root
// and the moves as [colour, cell] pairs.
function readRecord(file, what) {
  const text = fs.readFileSync(file, 'latin1');
  const trees = sgf.parse(text);
  check(trees.length === 1, what + ': one game tree in the record');
  const root = trees[0];
  const moves = [];
  let node = root;
  while (node.children.length > 0) {
    check(node.children.length === 1, what + ': no variations');
    node = node.children[0];
    const colours = Object.keys(node.data);
    check(colours.length === 1 && (colours[0] === 'B' || colours[0] === 'W'),
          what + ': a move node holds one move, B or W: ' + JSON.stringify(node.data));
    moves.push([colours[0], node.data[colours[0]][0]]);
  }
  const data = root.data;
  check(data.FF && data.FF[0] === '4', what + ': FF[4]');
  check(data.GM && data.GM[0] === '11', what + ': GM[11] (Hex)');
  check(data.AP && /^hexgame:[0-9]+\.[0-9]+\.[0-9]+$/.test(data.AP[0]), what + ': AP ' + data.AP);
  check(data.DT && /^[0-9]{4}-[0-9]{2}-[0-9]{2}$/.test(data.DT[0]), what + ': DT ' + data.DT);
  return {data, moves};
}

// Replays the moves on the board kept here: every move on an empty cell of
// the board, colours alternating from the first mover, nobody joined before
// the last move; the result agrees with the board.
function replay(record, n, what) {
  const {data, moves} = record;
  const cells = new Map();
  const first = data.PL ? data.PL[0] : 'B';
  let winner = null;
  moves.forEach(([colour, text], i) => {
    const expected = i % 2 === 0 ? first : (first === 'B' ? 'W' : 'B');
    check(colour === expected, `${what}: move ${i + 1} is ${colour}'s, expected ${expected}'s`);
    if (text === 'swap-pieces') {
      // The swap, as HexGui reads it: only the second move; the first
      // stone, (x, y), becomes the swapper's on (y, x).
      if (!check(i === 1 && cells.size === 1, `${what}: a swap as move ${i + 1}`)) return;
      const [[key]] = [...cells];
      const [x, y] = key.split(',').map(Number);
      cells.delete(key);
      cells.set(y + ',' + x, colour);
      return;
    }
    const cell = readCell(text, n);
    if (!check(cell !== null, `${what}: move ${i + 1} "${text}" is a cell of size ${n}`)) return;
    const key = cell.join(',');
    check(!cells.has(key), `${what}: move ${i + 1} ${text} on an empty cell`);
    check(winner === null, `${what}: move ${i + 1} after the game was won`);
    cells.set(key, colour);
    if (hasChain(cells, n, colour)) winner = colour;
  });
  record.cells = cells;  // the stones the moves leave, by (x, y)
  const result = data.RE ? data.RE[0] : '';
  if (/^[BW]\+$/.test(result)) {
    check(winner === result[0], `${what}: RE[${result}] but the board's winner is ${winner}`);
  } else {
    check(/^[BW]\+[RF]$/.test(result), `${what}: RE[${result}] is a win, a resignation or a forfeit`);
    check(winner === null, `${what}: RE[${result}] but ${winner} joined its edges`);
  }
  return winner;
}

// --- The final picture on standard output (Shift_JIS bytes): the stones
// of each side, by the dialogue's (column, row).
const GLYPHS = {
  '819b': 'W', '819c': 'W',  // ○ ● circles: white
  '8199': 'B', '819a': 'B',  // ☆ ★ stars: black
  '8145': '.',               // ・ empty
};

function finalPicture(stdout, n) {
  // The picture's row lines: blanks, the row letter (2 bytes), the left
  // edge's circle, n cells, the right edge's circle, the letter again.
  const lines = [];
  let start = 0;
  for (let i = 0; i < stdout.length; i++) {
    if (stdout[i] === 0x0a) {
      lines.push(stdout.subarray(start, i));
      start = i + 1;
    }
  }
  // The last picture ends two lines above the message line, with the
  // bottom edge and labels; its row lines are the n before those.
  const rowLines = lines.slice(lines.length - 3 - n, lines.length - 3);
  const stones = new Map();
  rowLines.forEach((line, index) => {
    const row = index + 1;
    const cellsStart = (n - row) + 4;  // blanks, letter, edge circle
    for (let col = 1; col <= n; col++) {
      const at = cellsStart + (col - 1) * 2;
      const glyph = GLYPHS[line.subarray(at, at + 2).toString('hex')];
      if (glyph === undefined) throw new Error(`no cell glyph in row ${row}, column ${col}`);
      if (glyph !== '.') stones.set(theirCell(n, col, row), glyph);
    }
  });
  return {stones, message: lines[lines.length - 1]};
}

// The winner named by the last line: the win message begins with the
// winner's glyph, the forfeit message with the glyph of the side that gave
// up and holds "降参".
function messageResult(message) {
  const glyph = GLYPHS[message.subarray(0, 2).toString('hex')];
  const gaveUp = message.includes(Buffer.from('8d7e8e51', 'hex'));
  return gaveUp ? {winner: glyph === 'B' ? 'W' : 'B', gaveUp} : {winner: glyph, gaveUp};
}

function recordPath(name) {
  return path.join(work, name + '.sgf');
}

// --- Worked games: moves and results known by hand. The dialogue's cells
// map to theirs by column n + 1 - c, row r: 1a is e1 on size 5.
const workedGames = [
  {
    // The lane walk's worked win: the user's 1a 2c 3c 4b 3d 4e, the walk's
    // 2a 2b 3b 4c 4d 5e.
    name: 'walk_wins', args: ['5'], input: '1a\n2c\n3c\n4b\n3d\n4e\n', n: 5, first: 'W',
    moves: 'W e1 B d1 W d3 B d2 W c3 B c2 W b2 B b3 W c4 B b4 W b5 B a5', result: 'B+',
  },
  {
    // The walk's worked give-up: a computer player that gives up resigns.
    name: 'walk_resigns', args: ['5'], input: '1a\n3c\n2d\n3d\n1d\n', n: 5, first: 'W',
    moves: 'W e1 B d1 W c3 B d2 W d4 B d3 W c4 B e3 W e4', result: 'W+R',
  },
  {
    // The user wins along row d: 4e 1d 2d 3d 4d 5e against 1a 1b 1c 2c 3c.
    name: 'user_wins', args: ['5'], input: '4e\n1d\n2d\n3d\n4d\n5e\n', n: 5, first: 'W',
    moves: 'W b5 B e1 W e4 B e2 W d4 B e3 W c4 B d3 W b4 B c3 W a5', result: 'W+',
  },
  {
    // The walk moves first; the user gives up with a negative column: a
    // resignation, and no PL since black moved first.
    name: 'user_resigns', args: ['5', '1'], input: '-1a\n', n: 5, first: 'B',
    moves: 'B e1', result: 'B+R',
  },
  {
    // The input ends at the user's turn: nobody is left, a forfeit.
    name: 'input_ends', args: ['7', '1'], input: '', n: 7, first: 'B',
    moves: 'B g1', result: 'B+F',
  },
  {
    // The swap rule: the walk opens on c1, the user swaps it (white on a3),
    // the walk opens on c1 again, and wins along column b and c1.
    name: 'user_swaps', args: ['--swap', '3', '1'], input: 'swap\n1b\n1c\n', n: 3, first: 'B',
    moves: 'B c1 W swap-pieces B c1 W c2 B b2 W c3 B b3', result: 'B+', swapLine: true,
  },
  {
    // falcon swaps the user's centre stone on size 3, which wins for the
    // first player; the rest of the game is falcon's, and replays below.
    name: 'falcon_swaps', args: ['--swap', '--opponent=falcon', '--seed=4', '3'],
    input: '2b\n1a\n1b\n1c\n3a\n3b\n3c\n', n: 3, first: 'W', movesStart: 'W b2 B swap-pieces',
    black: 'falcon', swapLine: true,
  },
  {
    // Without the rule "swap" is no move: asked again.
    name: 'no_swap_rule', args: ['3', '1'], input: 'swap\n-1a\n', n: 3, first: 'B',
    moves: 'B c1', result: 'B+R',
  },
  {
    // The random player, seeded, against a user who gives up at once.
    name: 'random_opponent', args: ['--opponent=random', '--seed=5', '3'], input: 'a-5\n',
    n: 3, first: 'W', moves: '', result: 'B+R', black: 'random',
  },
];

for (const game of workedGames) {
  const file = recordPath(game.name);
  const played = run(['--record=' + file, ...game.args], game.input);
  const plain = run(game.args, game.input);
  check(played.status === 1, `${game.name}: exit status ${played.status}`);
  check(played.stdout.equals(plain.stdout), `${game.name}: --record changes standard output`);
  check(played.stderr.length === 0, `${game.name}: nothing on standard error`);
  check(!fs.existsSync(file + '.tmp'), `${game.name}: no temporary file left`);
  if (!check(fs.existsSync(file), `${game.name}: the record is written`)) continue;
  const record = readRecord(file, game.name);
  const {data, moves} = record;
  check(data.SZ[0] === String(game.n), `${game.name}: SZ[${data.SZ}]`);
  check(data.PB[0] === (game.black || 'kestrel') && data.PW[0] === 'human',
        `${game.name}: PB[${data.PB}] PW[${data.PW}]`);
  check((data.PL ? data.PL[0] : 'B') === game.first && (!data.PL || data.PL[0] === 'W'),
        `${game.name}: PL ${data.PL}`);
  const written = moves.map(([colour, cell]) => colour + ' ' + cell).join(' ');
  if (game.movesStart) {
    check(written.startsWith(game.movesStart), `${game.name}: moves "${written}", expected "${game.movesStart} ..."`);
  } else {
    check(data.RE[0] === game.result, `${game.name}: RE[${data.RE}], expected ${game.result}`);
    check(written === game.moves, `${game.name}: moves "${written}", expected "${game.moves}"`);
  }
  // The swap is said on standard output: "（swap）" in Shift_JIS.
  const swapSaid = played.stdout.includes(Buffer.from('816973776170816a', 'hex'));
  check(swapSaid === Boolean(game.swapLine), `${game.name}: the swap said on standard output: ${swapSaid}`);
  const winner = replay(record, game.n, game.name);
  if (game.movesStart) {
    // The final picture holds the stones the moves leave.
    const {stones} = finalPicture(played.stdout, game.n);
    const same = stones.size === record.cells.size &&
        [...record.cells].every(([key, colour]) => {
          const [x, y] = key.split(',').map(Number);
          return stones.get(String.fromCharCode(96 + x) + y) === colour;
        });
    check(same, `${game.name}: the record replays to the final picture`);
    check(winner !== null && data.RE[0] === winner + '+', `${game.name}: RE[${data.RE}] and the winner ${winner}`);
  }
}

// --- Generated games: the user types random cells (some taken, some off
// the board), sometimes gives up or runs out of input; against the lane walk
// and the seeded random player, either side first, sizes 3 to 14. The record
// must hold exactly the stones of the final picture, the winner of the last
// line, and replay to it.
let seed = 20261214;
function random(limit) {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return Math.floor((seed / 2147483648) * limit);
}

let results = {};
let swaps = 0;
for (let g = 0; g < 60; g++) {
  const n = 3 + (g % 12);
  const opponent = g % 3 === 0 ? 'kestrel' : 'random';
  const first = (g >> 1) % 2 === 0 ? '0' : '1';
  const lines = [];
  for (let i = 0; i < n * n * 2; i++) {
    const col = 1 + random(n + 1);  // n + 1 is off the board: refused
    const row = String.fromCharCode(97 + random(n));
    lines.push(random(2) === 0 ? col + row : row + col);
  }
  if (g % 5 === 4) lines.splice(random(8), 0, '-2b');  // giving up
  // The swap rule in half the games, "swap" typed first: a swap when the
  // user moves second, a line asked again when first.
  const swapRule = g % 4 === 1 || g % 4 === 2;
  if (swapRule) lines.unshift('swap');
  if (g % 7 === 6) lines.length = random(4);          // the input ends early
  const input = lines.join('\n') + (lines.length ? '\n' : '');
  const args = [...(swapRule ? ['--swap'] : []), '--opponent=' + opponent, '--seed=' + (g + 1), String(n), first];
  const name = `generated_${g}_${opponent}_size${n}`;
  const file = recordPath(name);
  const played = run(['--record=' + file, ...args], input);
  const plain = run(args, input);
  check(played.status === 1, `${name}: exit status ${played.status}`);
  check(played.stdout.equals(plain.stdout), `${name}: --record changes standard output`);
  if (!check(fs.existsSync(file), `${name}: the record is written`)) continue;
  const record = readRecord(file, name);
  check(record.data.SZ[0] === String(n), `${name}: SZ`);
  check(record.data.PB[0] === opponent && record.data.PW[0] === 'human', `${name}: names`);
  check((record.data.PL ? 'W' : 'B') === (first === '1' ? 'B' : 'W'), `${name}: the first mover`);
  const winner = replay(record, n, name);
  const {stones, message} = finalPicture(played.stdout, n);
  const swapped = record.moves.some(([, cell]) => cell === 'swap-pieces');
  if (swapped) swaps++;
  const recorded = new Map([...record.cells].map(([key, colour]) => {
    const [x, y] = key.split(',').map(Number);
    return [String.fromCharCode(96 + x) + y, colour];
  }));
  check(recorded.size === record.moves.length - (swapped ? 1 : 0), `${name}: no cell twice`);
  const same = stones.size === recorded.size &&
      [...stones].every(([cell, colour]) => recorded.get(cell) === colour);
  check(same, `${name}: the record's stones are the final picture's`);
  const told = messageResult(message);
  const result = record.data.RE[0];
  check(result[0] === told.winner, `${name}: RE[${result}] but the game says ${told.winner} won`);
  check((result.length === 3) === told.gaveUp, `${name}: RE[${result}] and the message's ending`);
  if (told.gaveUp) check(winner === null, `${name}: a give-up in a game already won`);
  results[result] = (results[result] || 0) + 1;
}
console.log('generated games by result: ' + JSON.stringify(results) + ', ' + swaps + ' with a swap');
check(swaps > 0, 'the generated games hold a swap');
for (const kind of ['B+', 'W+', 'B+R', 'W+R', 'B+F']) {
  check(results[kind] > 0, `the generated games hold a result ${kind}`);
}

// --- The file itself.
{
  // An existing file of that name is replaced, whole.
  const file = recordPath('replaced');
  fs.writeFileSync(file, 'an older file, longer than the record that replaces it '.repeat(100));
  run(['--record=' + file, '5', '1'], '-1a\n');
  const text = fs.readFileSync(file, 'latin1');
  check(text.startsWith('(;FF[4]') && text.endsWith(')\n'), 'an existing file is replaced whole');

  // No game, no record: the input ends at the size prompt.
  fs.writeFileSync(file, 'kept');
  const none = run(['--record=' + file], '');
  check(none.status === 1, 'no size: exit status 1');
  check(fs.readFileSync(file, 'latin1') === 'kept', 'no game: the file is left alone');
  check(!fs.existsSync(file + '.tmp'), 'no game: no temporary file left');

  // A file that cannot be created: reported before the game, status 2,
  // nothing on standard output.
  const missing = path.join(work, 'no-such-folder', 'game.sgf');
  const refused = run(['--record=' + missing, '5'], '1a\n');
  check(refused.status === 2, `an impossible file: exit status ${refused.status}, expected 2`);
  check(refused.stdout.length === 0, 'an impossible file: nothing on standard output');
  // "hexgame: 記録のファイルを作れません：" in Shift_JIS, then the name.
  const message = Buffer.concat([
    Buffer.from('hexgame: ', 'latin1'),
    Buffer.from('8b4c985e82cc837483408343838b82f08dec82ea82dc82b982f18146', 'hex'),
    Buffer.from(missing + '\n', 'latin1'),
  ]);
  check(refused.stderr.equals(message),
        'an impossible file: the message on standard error, got ' + refused.stderr.toString('hex'));
  check(!fs.existsSync(path.dirname(missing)), 'an impossible file: nothing created');

  // A name a folder has: refused before the game, status 2, nothing played,
  // nothing left beside it, the folder as it was.
  const taken = recordPath('a_folder');
  fs.mkdirSync(taken, {recursive: true});
  const before = fs.readdirSync(path.dirname(taken)).sort();
  const unwritten = run(['--record=' + taken, '5', '1'], '-1a\n');
  check(unwritten.status === 2, `a name taken by a folder: exit status ${unwritten.status}`);
  check(unwritten.stdout.length === 0, 'a name taken by a folder: nothing played');
  // "hexgame: 記録先が普通のファイルではありません：" in Shift_JIS, then the name.
  const notRegular = Buffer.concat([
    Buffer.from('hexgame: ', 'latin1'),
    Buffer.from('8b4c985e90e682aa958192ca82cc837483408343838b82c582cd82a082e882dc82b982f18146', 'hex'),
    Buffer.from(taken + '\n', 'latin1'),
  ]);
  check(unwritten.stderr.equals(notRegular),
        'a name taken by a folder: the message, got ' + unwritten.stderr.toString('hex'));
  check(JSON.stringify(fs.readdirSync(path.dirname(taken)).sort()) === JSON.stringify(before),
        'a name taken by a folder: nothing left beside it');
  check(fs.statSync(taken).isDirectory() && fs.readdirSync(taken).length === 0,
        'a name taken by a folder: the folder is left as it was');
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
