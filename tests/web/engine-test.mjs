// The browser's engine against the core's rule table (the file the C++ test reads), and every
// committed solution played through it: the page and the game cannot drift apart.
//   node engine-test.mjs ENGINE_WASM ENGINE_JS RULES_TXT MAP_DIR SOLUTIONS_DIR
import { createHash } from "node:crypto";
import { readdirSync, readFileSync } from "node:fs";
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

const { levels } = engine.facts;
const shipped = readdirSync(maps).filter(f => /^\d\d\.map$/.test(f)).length;
if (levels !== shipped) failures.push(`the engine counts ${levels} levels, the maps ${shipped}`);
for (let n = 1; n <= levels; ++n) {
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

// A tap's walk is one gesture: one undo takes it all back, one redo makes it again; a tap on a
// box beside the keeper pushes it.
{
  const level = engine.open("11111111\n13000001\n10000021\n10000041\n11111111\n");
  const walk = level.click(6, 1);
  if (!walk || walk.length !== 5) failures.push(`a tap's walk: ${walk}`);
  walk.forEach((k, i) => level.key(k, i > 0));
  if (level.moves() !== 5 || !level.undo() || level.moves() !== 0)
    failures.push(`undo after a walk left ${level.moves()} moves`);
  level.redo();
  if (level.moves() !== 5) failures.push(`redo after a walk made ${level.moves()} moves`);
  const push = level.click(6, 2);  // the box below the keeper
  if (!push || push.length !== 1 || !level.key(push[0]).pushed) failures.push("a tap on a box");
  if (level.click(1, 1) === null || level.click(0, 0) !== null) failures.push("a tap on a wall");
  level.close();
}

// Progress: level 1 open, a code opens its level, a win opens the next and gives its code.
{
  const open = n => engine.unlocked(n);
  if (!open(1) || open(2) || open(levels + 1)) failures.push("at the start only level 1 is open");
  if (engine.tryCode(3, "not the code") || open(3)) failures.push("a wrong code opened level 3");
  const after = engine.won(1);
  if (after.next !== 2 || !after.code || !open(2)) failures.push(`won 1: ${JSON.stringify(after)}`);
  if (!engine.tryCode(2, after.code)) failures.push("the code shown does not open its level");
  if (engine.won(levels).next !== 0) failures.push("after the last level the game is won");
  engine.unlock(levels + 5);
  if (open(levels + 5)) failures.push("a level that does not exist was unlocked");
}

// The verdict as the game reads it: a refusal keeps the service's words, nothing else.
{
  const refused = engine.verdict('"The e-mail address is not valid.",0,\r\n');
  if (refused.accepted || refused.reason !== "The e-mail address is not valid.") {
    failures.push(`a refusal read as ${JSON.stringify(refused)}`);
  }
  const accepted = engine.verdict('"Thanks",1,http://127.0.0.1:8480/upload/x\r\n');
  if (!accepted.accepted || accepted.status !== "Thanks" || accepted.reason !== "") {
    failures.push(`an acceptance read as ${JSON.stringify(accepted)}`);
  }
}

// A collection pasted into the page: the levels the game plays with their canonical text and id
// (against Node's own SHA-256), the refused ones counted with a reason; a level opened from its
// text plays as the game plays it; the share form carries the text with level 000.
{
  const read = engine.readLevels("Title: A\n  #####\n  #@$.#\n  #####\n\nTitle: B\n" +
                                 "#####\n# $.#\n#####\n\nTitle: C\n#######\n#@-$_.#\n#######\n");
  const sha = t => createHash("sha256").update(t).digest("hex").slice(0, 16);
  const want = [{ title: "A", map: "#####\n#@$.#\n#####" },
                { title: "C", map: "#######\n#@ $ .#\n#######" }];
  if (read.levels.length !== 2 || read.refused !== 1 || !/player/.test(read.reason)) {
    failures.push(`a pasted collection read as ${JSON.stringify(read)}`);
  }
  want.forEach((w, i) => {
    const got = read.levels[i] || {};
    if (got.title !== w.title || got.map !== w.map || got.id !== sha(w.map)) {
      failures.push(`pasted level ${i + 1}: ${JSON.stringify(got)}`);
    }
  });
  const level = engine.openLevel(want[0].map);
  if (!level.key(engine.facts.keys.R).won) failures.push("a pasted level is not won by its push");
  level.undo();
  if (level.moves() !== 0) failures.push("undo on a pasted level");
  level.close();
  let refused = "";
  try { engine.openLevel("#####\n# $.#\n#####"); } catch (e) { refused = e.message; }
  if (!/not a level: .*player/.test(refused)) failures.push(`a level without a keeper: ${refused}`);
  const form = engine.shareForm(0, 1, "Ann", "", want[0].map);
  if (form !== "level=000&moves=000001&nick=Ann&email=&map=%23%23%23%23%23%0A%23@$.%23%0A%23%23%23%23%23") {
    failures.push(`the share form of a pasted level: ${form}`);
  }
}

if (failures.length) {
  console.error(failures.join("\n"));
  process.exit(1);
}
console.log(`${cases} rule cases and ${levels} solutions agree with the core; taps, undo and progress`);
