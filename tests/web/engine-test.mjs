// The browser's engine against the core's rule table (the file the C++ test reads), and every
// committed solution played through it: the page and the game cannot drift apart.
//   node engine-test.mjs ENGINE_WASM ENGINE_JS RULES_TXT MAP_DIR SOLUTIONS_DIR
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";

const [wasm, engineJs, rulesTxt, maps, solutions] = process.argv.slice(2);
const { TwEngine } = createRequire(import.meta.url)(engineJs);
const engine = await TwEngine.load(readFileSync(wasm));
const LETTERS = { 37: "L", 38: "U", 39: "R", 40: "D", 67: "C" };
const failures = [];
let cases = 0;

for (const line of readFileSync(rulesTxt, "utf8").split("\n")) {
  if (!line || line.startsWith("#")) continue;
  const f = line.split("\t");
  if (f.length !== 10) throw new Error("rules.txt: a line without 10 fields: " + line);
  const [name, map, keys, moved, won, count, recorded, px, py, row] = f;
  const level = engine.open(map.replaceAll("|", "\n"));
  let last = { moved: false, won: false };
  for (const k of keys.split(" ").filter(Boolean)) last = level.key(Number(k));
  const got = {
    moved: last.moved ? "1" : "0", won: last.won ? "1" : "0", count: String(level.moves()),
    recorded: Array.from(level.recorded(), b => LETTERS[b] || "?").join(""),
    player: (level.player() || [-1, -1]).join(","),
    row: Array.from({ length: 8 }, (_, x) => level.cell(x, Number(py))).join(""),
  };
  const want = { moved, won, count, recorded, player: px + "," + py, row };
  for (const k of Object.keys(want)) {
    if (got[k] !== want[k]) failures.push(`${name}: ${k} is ${got[k]}, expected ${want[k]}`);
  }
  level.close();
  ++cases;
}

for (let n = 1; n <= 21; ++n) {
  const id = String(n).padStart(2, "0");
  const level = engine.open(readFileSync(join(maps, id + ".map"), "latin1"));
  const keys = readFileSync(join(solutions, id + ".wvr"));
  keys.forEach((k, i) => {
    const r = level.key(k);
    if (!r.moved) failures.push(`level ${n}: move ${i + 1} did not move`);
    if (r.won !== (i + 1 === keys.length)) failures.push(`level ${n}: won ${r.won} at move ${i + 1}`);
  });
  if (level.moves() !== keys.length) failures.push(`level ${n}: ${level.moves()} moves counted`);
  // Undo and redo through the engine come back to the same won position.
  const before = level.boxes().join(" ");
  level.undo();
  if (!level.redo().won) failures.push(`level ${n}: redoing the last move did not win`);
  if (level.boxes().join(" ") !== before) failures.push(`level ${n}: undo and redo moved a box`);
  level.close();
}

if (failures.length) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log(`${cases} rule cases and 21 solutions agree with the core`);
