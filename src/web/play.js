// Playing in the browser: the game's levels on the game's engine, by keys, mouse or touch, and
// any level a player pastes or opens (a collection's levels join the list). A won level of the
// game's unlocks the next, with its code as the game shows it; any won level can be shared
// through the service's judge with the same two requests the game makes, a level not the game's
// with its text. What is unlocked, what a tap asks for and how undo takes it back are the
// engine's; the page keeps the unlocked levels between visits.
const PROGRESS_KEY = "tollywinder.unlocked";
const ARROWS = { ArrowLeft: "L", ArrowUp: "U", ArrowRight: "R", ArrowDown: "D" };

class Board {
  constructor(root, engine) {
    this.root = root;
    this.engine = engine;
    const q = s => root.querySelector(s);
    this.canvas = q(".board");
    this.counters = q(".counters");
    this.choice = q(".level-choice");
    this.codeBox = q(".code");
    this.codeInput = q(".code-input");
    this.message = q(".message");
    this.wonBox = q(".won");
    this.shareForm = q(".share-form");
    this.shareResult = q(".share-result");
    this.spoken = q(".spoken");
    this.facts = engine.facts;
    this.pasted = [];      // levels the player brought: { title, map, id }
    this.current = null;   // in play: { number } for the game's levels, else a pasted level
    this.readProgress();
    this.walk = [];
    this.timer = null;
    this.level = null;
    this.fillChoice();
    this.choice.addEventListener("change", () => this.choose(this.choice.value));
    q(".undo").addEventListener("click", () => this.undo());
    q(".redo").addEventListener("click", () => this.redo());
    q(".restart").addEventListener("click", () => this.restart());
    q(".say").addEventListener("click", () => { this.spoken.textContent = this.describeAll(); });
    this.codeBox.addEventListener("submit", e => { e.preventDefault(); this.tryCode(); });
    this.shareForm.addEventListener("submit", e => { e.preventDefault(); this.share(); });
    // A click that only gives the board the focus is no step (the page once said "click the
    // board, then play"); a tap on a touch screen always plays.
    this.canvas.addEventListener("pointerdown", e => {
      this.focusing = e.pointerType === "mouse" && document.activeElement !== this.canvas;
    });
    this.canvas.addEventListener("click", e => this.click(e));
    // The arrows play as soon as the board is shown, unless a field takes the keys.
    document.addEventListener("keydown", e => {
      const t = e.target;
      if (e.defaultPrevented || !this.level) return;
      if (t && t.closest && t.closest("input, textarea, select, [contenteditable]")) return;
      this.keydown(e);
    });
    window.addEventListener("resize", () => this.fit());
    const paste = q(".paste-text");
    if (paste) {
      q(".paste-play").addEventListener("click", () => this.bring(paste.value));
      q(".paste-file").addEventListener("change", e => this.openFile(e.target));
    }
    const single = root.dataset.single ? document.querySelector("section.level[data-notation]")
                                       : null;
    if (single) {
      this.pasted = [{ title: "", map: single.dataset.map, id: single.dataset.mapId }];
      this.fillChoice();
      this.play(0);
    } else {
      this.start(1);
    }
  }

  levels() { return Array.from({ length: this.facts.levels }, (_, i) => i + 1); }
  // The engine checks what comes back: it unlocks only levels that exist.
  readProgress() {
    try {
      const stored = JSON.parse(localStorage.getItem(PROGRESS_KEY) || "[]");
      if (Array.isArray(stored)) stored.filter(Number.isInteger).forEach(n => this.engine.unlock(n));
    } catch (e) {}
  }
  saveProgress() {
    const open = this.levels().filter(n => this.engine.unlocked(n));
    try { localStorage.setItem(PROGRESS_KEY, JSON.stringify(open)); } catch (e) {}
  }
  // The game's levels by number, then the levels brought ("p" and their place).
  fillChoice() {
    this.choice.textContent = "";
    for (const n of this.levels()) {
      const o = document.createElement("option");
      o.value = String(n);
      o.textContent = "Level " + n + (this.engine.unlocked(n) ? "" : " (locked)");
      this.choice.append(o);
    }
    if (!this.pasted.length) return;
    const group = document.createElement("optgroup");
    group.label = "Your levels";
    this.pasted.forEach((l, i) => {
      const o = document.createElement("option");
      o.value = "p" + i;
      o.textContent = this.title(l, i);
      group.append(o);
    });
    this.choice.append(group);
  }
  title(level, i) { return level.title || "Level " + (i + 1) + " of yours"; }
  selected() {
    return this.number ? String(this.number) : "p" + this.current.index;
  }
  choose(value) {
    if (value.startsWith("p")) {
      this.codeBox.hidden = true;
      this.play(Number(value.slice(1)));
      return;
    }
    const n = Number(value);
    if (this.engine.unlocked(n)) {
      this.codeBox.hidden = true;
      this.start(n);
      return;
    }
    // A locked level asks for its code, as the game's levels menu does.
    this.wanted = n;
    this.codeBox.hidden = false;
    this.codeBox.querySelector("label span").textContent = "Code of level " + n;
    this.codeInput.value = "";
    this.codeInput.focus();
    this.choice.value = this.selected();
  }
  tryCode() {
    const n = this.wanted;
    if (!this.engine.tryCode(n, this.codeInput.value)) {
      this.say("That is not the code of level " + n + ".");
      return;
    }
    this.saveProgress();
    this.fillChoice();
    this.codeBox.hidden = true;
    this.start(n);
  }

  // Levels pasted or opened: what the game's reader plays of them joins the list.
  bring(text) {
    let read;
    try {
      read = this.engine.readLevels(text);
    } catch (e) {
      this.say("Those levels cannot be read: " + e.message + ".");
      return;
    }
    const refused = read.refused ? read.refused + (read.refused === 1 ? " level" : " levels") +
        " could not be played (" + read.reason + ")" : "";
    if (!read.levels.length) {
      this.say("No level to play there" + (refused ? ": " + refused : "") + ".");
      return;
    }
    this.pasted = read.levels;
    this.fillChoice();
    this.play(0);
    const n = read.levels.length;
    this.say((n === 1 ? "One level" : n + " levels") + " to play, in the list" +
             (refused ? "; " + refused : "") + ".");
  }
  openFile(input) {
    const file = input.files && input.files[0];
    if (!file) return;
    if (file.size > this.facts.maxText) {
      this.say("The file is larger than " + (this.facts.maxText >> 20) + " MiB.");
      return;
    }
    file.text().then(text => this.bring(text), e => this.say("The file cannot be read: " + e.message));
  }

  // A level of the game's by its number.
  start(n) {
    this.begin({ number: n }, () => this.engine.open(document.getElementById("level-" + n).dataset.map));
  }
  // A level brought by the player, by its place in the list.
  play(i) {
    const level = this.pasted[i];
    this.begin(Object.assign({ index: i }, level), () => this.engine.openLevel(level.map));
  }
  // The game's level in play by its number; 0 for a level brought by the player.
  get number() { return this.current.number || 0; }
  restart() { this.number ? this.start(this.number) : this.play(this.current.index); }
  begin(current, open) {
    this.stopWalk();
    const level = open();
    if (this.level) this.level.close();
    this.level = level;
    this.current = current;
    this.area = bounds(this.level);
    this.face = this.engine.facts.faces[this.engine.facts.keys.D];  // facing the player
    this.won = false;
    this.wonBox.hidden = true;
    this.shareResult.textContent = "";
    this.choice.value = this.selected();
    this.say("");
    this.show();
    this.fit();
  }
  // The board as wide as the page gives it, as long as all of it stays on the screen.
  fit() {
    const room = this.root.clientWidth - parseFloat(getComputedStyle(this.root).paddingLeft) -
        parseFloat(getComputedStyle(this.root).paddingRight) - 2;
    const high = Math.max(200, window.innerHeight - 200);
    const scale = Math.min(room / this.canvas.width, high / this.canvas.height);
    this.canvas.style.width = Math.max(1, Math.floor(this.canvas.width * scale)) + "px";
  }
  name() { return this.number ? "Level " + this.number : this.title(this.current, this.current.index); }
  show() {
    draw(this.canvas, this.level, this.area, this.face);
    this.counters.textContent = "moves " + this.level.moves() + ", pushes " + this.level.pushes();
    this.canvas.setAttribute("aria-label", this.name() + ". " +
        describe(this.level, this.level.moves(), this.level.moves()));
    const player = this.level.player();
    this.canvas.dataset.player = player ? player.join(",") : "";
    this.canvas.dataset.boxes = this.level.boxes().map(p => p.join(",")).join(" ");
    let lost = 0;
    for (let bits = this.level.lost(); bits; bits &= bits - 1) ++lost;
    this.canvas.dataset.lost = String(lost);  // boxes marked "!"
    this.root.dataset.state = this.won ? "won" : "playing";
  }
  // Where everything stands, in words, for a screen reader on request.
  describeAll() {
    const rows = [];
    const player = this.level.player();
    if (player) rows.push("The keeper: column " + (player[0] + 1) + ", row " + (player[1] + 1) + ".");
    const lost = this.level.lost();
    this.level.boxes().forEach((p, i) => {
      const home = this.level.cell(p[0], p[1]) === 5;
      rows.push("A box at column " + (p[0] + 1) + ", row " + (p[1] + 1) +
                (home ? ", on a target" : "") + (lost & (1 << i) ? ", stuck for good" : "") + ".");
    });
    const [x0, y0, w, h] = this.area;
    for (let y = y0; y < y0 + h; ++y)
      for (let x = x0; x < x0 + w; ++x)
        if (this.level.cell(x, y) === 4) rows.push("An empty target at column " + (x + 1) + ", row " + (y + 1) + ".");
    return rows.join(" ");
  }
  say(text) { this.message.textContent = text; }

  key(code, joins = false) {
    if (this.won) return;
    const r = this.level.key(code, joins);
    this.face = this.facts.faces[code] || this.face;
    this.show();
    if (r.won) this.win();
  }
  undo() {
    this.stopWalk();
    if (this.won) return;
    this.level.undo();
    this.show();
  }
  redo() {
    this.stopWalk();
    if (this.won) return;
    const r = this.level.redo();
    this.show();
    if (r.won) this.win();
  }
  win() {
    this.won = true;
    this.stopWalk();
    let text = this.name() + " won in " + this.level.moves() + " moves and " +
        this.level.pushes() + " pushes.";
    if (!this.number) {
      const next = this.current.index + 1 < this.pasted.length;
      text += next ? " The next of your levels is in the list." : "";
      this.wonBox.querySelector(".won-text").textContent = text;
      this.wonBox.hidden = false;
      this.show();
      return;
    }
    const after = this.engine.won(this.number);
    if (after.next) {
      this.saveProgress();
      this.fillChoice();
      this.choice.value = String(this.number);
      text += " The code of level " + after.next + " is " + after.code + ".";
    } else {
      text += " That was the last level: you won the game!";
    }
    this.wonBox.querySelector(".won-text").textContent = text;
    this.wonBox.hidden = false;
    this.show();
  }

  keydown(e) {
    const ctrl = e.ctrlKey || e.metaKey;
    if (!ctrl && ARROWS[e.key]) {
      this.stopWalk();
      this.key(this.facts.keys[ARROWS[e.key]]);
    } else if (e.key === "Backspace" || (ctrl && e.key.toLowerCase() === "z" && !e.shiftKey)) {
      this.undo();
    } else if (ctrl && (e.key.toLowerCase() === "y" || (e.shiftKey && e.key.toLowerCase() === "z"))) {
      this.redo();
    } else if (!ctrl && e.key === "Escape") {
      this.restart();
    } else {
      return;
    }
    e.preventDefault();  // the arrows must not scroll the page
  }
  // A tap: what it asks for is the engine's (a walk, or the push of a box beside the keeper);
  // its keys are played at a walking pace as one gesture.
  click(e) {
    if (this.focusing) {
      this.focusing = false;
      return;
    }
    this.stopWalk();
    if (this.won) return;
    const r = this.canvas.getBoundingClientRect();
    const x = this.area[0] + Math.floor((e.clientX - r.left) / r.width * this.area[2]);
    const y = this.area[1] + Math.floor((e.clientY - r.top) / r.height * this.area[3]);
    const keys = this.level.click(x, y);
    if (!keys || !keys.length) return;
    this.walk = keys.reverse();
    this.walkBegun = false;
    this.walkStep();
    if (this.walk.length) this.timer = setInterval(() => this.walkStep(), this.facts.walkMs);
  }
  walkStep() {
    const code = this.walk.pop();
    if (code === undefined) return this.stopWalk();
    this.key(code, this.walkBegun);
    this.walkBegun = true;
    if (!this.walk.length) this.stopWalk();
  }
  stopWalk() {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
    this.walk = [];
  }

  // The game's two requests: the result for a verdict, then the recording to the address it
  // names. The service judges the recording by replaying it, as for the game's shares.
  async share() {
    const button = this.shareForm.querySelector("button");
    button.disabled = true;
    try {
      const keys = this.level.recorded();
      const nick = this.shareForm.elements.nick.value, email = this.shareForm.elements.email.value;
      // A level not the game's goes as level 000 with its text; the service keeps it by its id.
      const map = this.number ? "" : this.current.map;
      const body = this.engine.shareForm(this.number, keys.length, nick, email, map);
      const reply = await fetch("/share", {
        method: "POST", body, headers: { "Content-Type": "application/x-www-form-urlencoded" },
      });
      const text = await reply.text();
      const verdict = this.engine.verdict(text);
      if (!verdict.accepted) {
        // The service's words, without the protocol's other fields.
        this.shareResult.textContent =
          "Not shared: " + (verdict.reason || "the service gave no reason");
        return;
      }
      // The address may name the service as a proxy sees it: the upload goes to this page's.
      const upload = new URL(verdict.upload, location.href).pathname;
      const form = new FormData();
      form.append("level", String(this.number).padStart(3, "0"));
      form.append("userfile", new Blob([keys], { type: "text/xml" }), "000000.wvr");
      const done = await fetch(upload, { method: "POST", body: form });
      this.shareResult.textContent = (done.ok ? "" : "Not shared: ") + (await done.text());
      if (done.ok && !this.number) {
        // The address to send a friend: the level's page, with its best paths.
        const link = document.createElement("a");
        link.href = "/maps/" + this.current.id;
        link.className = "map-link";
        link.textContent = "The level's page";
        this.shareResult.append(" ", link);
      }
    } catch (e) {
      this.shareResult.textContent = "Not shared: the service did not answer (" + e.message + ").";
    } finally {
      button.disabled = false;
    }
  }
}

document.addEventListener("DOMContentLoaded", () => {
  const root = document.getElementById("play");
  if (!root) return;
  loadPage().then(engine => { new Board(root, engine); },
                  e => { root.querySelector(".message").textContent = e.message; });
});
