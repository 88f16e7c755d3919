"use strict";
// The game's rules in the page: the core compiled to WebAssembly. A level in play lives in the
// engine; the page hands it keys and reads back what stands where. No rule is written here, and
// no fact of the game either: sizes, key codes, colours, textures and the level count come from
// the engine (TwEngine.facts).

class TwLevel {
  constructor(exports, id, facts) {
    this.x = exports;
    this.id = id;
    this.facts = facts;
  }
  // One key as the game plays it; what it did. Joins: the key goes on with the gesture before
  // it (a step of a walk), which undo and redo then take whole.
  key(code, joins = false) {
    const r = this.x.tw_key(this.id, code, joins ? 1 : 0);
    return { moved: (r & 1) !== 0, pushed: (r & 2) !== 0, won: (r & 4) !== 0 };
  }
  undo() { return this.x.tw_undo(this.id) !== 0; }
  redo() {
    const r = this.x.tw_redo(this.id);
    return { moved: (r & 1) !== 0, won: (r & 4) !== 0 };
  }
  moves() { return this.x.tw_moves(this.id); }
  pushes() { return this.x.tw_pushes(this.id); }
  recorded() {
    const n = this.x.tw_recorded(this.id), out = new Uint8Array(n);
    for (let i = 0; i < n; ++i) out[i] = this.x.tw_recorded_key(this.id, i);
    return out;
  }
  cell(x, y) { return this.x.tw_cell(this.id, x, y); }
  // A cell's number as the engine gives it, as [x, y].
  at(p) { return [Math.floor(p / this.facts.rows), p % this.facts.rows]; }
  player() {
    const p = this.x.tw_player(this.id);
    return p < 0 ? null : this.at(p);
  }
  boxes() {
    const n = this.x.tw_box_count(this.id), out = [];
    for (let i = 0; i < n; ++i) out.push(this.at(this.x.tw_box(this.id, i)));
    return out;
  }
  // Bit i: box i can never reach a target.
  lost() { return this.x.tw_lost_boxes(this.id); }
  // What a click or a tap on a cell asks for, as the game's mouse reads it: the keys of a walk
  // there, or of the push of a box beside the keeper; one gesture. Null when it asks nothing.
  click(x, y) {
    const n = this.x.tw_click(this.id, x, y);
    if (n < 0) return null;
    return Array.from({ length: n }, (_, i) => this.x.tw_gesture_key(i));
  }
  close() { this.x.tw_close(this.id); }
}

class TwEngine {
  // Bytes: the engine's WebAssembly module (an ArrayBuffer or a typed array).
  static async load(bytes) {
    const imports = {
      env: { emscripten_notify_memory_growth() {} },
      wasi_snapshot_preview1: {
        proc_exit(code) { throw new Error("the game's engine stopped (" + code + ")"); },
      },
    };
    const { instance } = await WebAssembly.instantiate(bytes, imports);
    instance.exports._initialize();
    return new TwEngine(instance.exports);
  }
  constructor(exports) {
    const x = this.x = exports;
    const rgb = v => [(v >> 16) & 255, (v >> 8) & 255, v & 255];
    const keys = {}, faces = {};
    const textures = this.lastText(x.tw_texture_names()).split(" ");
    ["L", "U", "R", "D"].forEach((d, i) => {
      keys[d] = x.tw_direction_key(i);
      faces[keys[d]] = textures[x.tw_keeper_texture(i)];
    });
    this.facts = {
      levels: x.tw_level_count(), cols: x.tw_grid_cols(), rows: x.tw_grid_rows(),
      cell: x.tw_cell_size(), walkMs: x.tw_walk_step_ms(), floor: rgb(x.tw_colour(0)),
      mask: rgb(x.tw_colour(1)), maxText: x.tw_max_text_bytes(), keys, faces, textures,
    };
  }
  // The levels the player has opened: given back from what the page kept, and asked for.
  unlock(level) { this.x.tw_unlock(level); }
  unlocked(level) { return this.x.tw_unlocked(level) !== 0; }
  // A won level: the next one is unlocked. The level played next (0 after the last: the game
  // is won) and its code.
  won(level) {
    const next = this.x.tw_won(level);
    return { next, code: next ? this.lastText(this.x.tw_text_byte_count()) : "" };
  }
  // Text to bytes in the engine's memory for one call.
  withText(text, call) {
    const bytes = new TextEncoder().encode(text);
    const at = this.x.tw_alloc(Math.max(bytes.length, 1));
    if (!at) throw new Error("the text is too long");
    new Uint8Array(this.x.memory.buffer, at, bytes.length).set(bytes);
    try { return call(at, bytes.length); } finally { this.x.tw_free(at); }
  }
  lastText(n) {
    const out = new Uint8Array(n);
    for (let i = 0; i < n; ++i) out[i] = this.x.tw_text_byte(i);
    return new TextDecoder().decode(out);
  }
  // The share's first request body, as the game writes it; level 0 with the canonical text of
  // a level not the game's.
  shareForm(level, moves, nick, email, map = "") {
    const n = this.withText(nick, (np, nn) => this.withText(email, (ep, en) =>
      this.withText(map, (mp, mn) => this.x.tw_share_form(level, moves, np, nn, ep, en, mp, mn))));
    if (!n) throw new Error("the nick or the e-mail address is too long");
    return this.lastText(n);
  }
  // Levels in the common notation, as the game reads a collection: those it plays, each with
  // its title, its canonical text (what is opened and shared) and its id at the service; how
  // many it refused, and why the first was.
  readLevels(text) {
    const bytes = new TextEncoder().encode(text).length;
    if (bytes > this.facts.maxText) {
      throw new Error("the text is larger than " + (this.facts.maxText >> 20) + " MiB");
    }
    const n = this.withText(text, (p, len) => this.x.tw_read_levels(p, len));
    const levels = [];
    for (let i = 0; i < n; ++i) {
      levels.push({ title: this.lastText(this.x.tw_level_field(i, 0)),
                    map: this.lastText(this.x.tw_level_field(i, 1)),
                    id: this.lastText(this.x.tw_level_field(i, 2)) });
    }
    const refused = this.x.tw_refused_levels();
    return { levels, refused, reason: this.lastText(this.x.tw_text_byte_count()) };
  }
  // The service's verdict as the game reads it.
  verdict(reply) {
    const accepted = this.withText(reply.slice(0, 65536), (p, n) => this.x.tw_verdict(p, n)) !== 0;
    const status = this.lastText(this.x.tw_verdict_field(0));
    const upload = this.lastText(this.x.tw_verdict_field(1));
    const reason = this.lastText(this.x.tw_verdict_field(2));
    return { accepted, status, upload, reason };
  }
  // Whether a typed code opens the level; if so it is unlocked.
  tryCode(level, typed) {
    const bytes = new TextEncoder().encode(typed);
    if (bytes.length > 64) return false;
    const at = this.x.tw_alloc(Math.max(bytes.length, 1));
    new Uint8Array(this.x.memory.buffer, at, bytes.length).set(bytes);
    const ok = this.x.tw_try_code(level, at, bytes.length) !== 0;
    this.x.tw_free(at);
    return ok;
  }
  // A level in play from its map text.
  open(mapText) {
    const bytes = new TextEncoder().encode(mapText);
    const at = this.x.tw_alloc(Math.max(bytes.length, 1));
    if (!at) throw new Error("the map is too large");
    new Uint8Array(this.x.memory.buffer, at, bytes.length).set(bytes);
    const id = this.x.tw_open(at, bytes.length);
    this.x.tw_free(at);
    if (!id) throw new Error("too many levels open");
    return new TwLevel(this.x, id, this.facts);
  }
  // A level in the common notation in play, as the game plays a collection's level.
  openLevel(text) {
    const id = this.withText(text, (p, n) => this.x.tw_open_level(p, n));
    if (id < 0) throw new Error("not a level: " + this.lastText(this.x.tw_text_byte_count()));
    if (!id) throw new Error("too many levels open");
    return new TwLevel(this.x, id, this.facts);
  }
}

if (typeof module === "object" && module.exports) module.exports = { TwEngine };
