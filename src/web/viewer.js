// The replay viewer: a shared path played on the level by the game's own engine, drawn with the
// game's textures. Play and pause, a step either way, the speed, and a slider over the path.
// Sizes, colours, key codes and texture names are the engine's (its facts).
const textures = {};

function keyed(img, facts) {
  // The floor colour and the mask colour are transparent, as in the game.
  const c = document.createElement("canvas");
  c.width = img.width; c.height = img.height;
  const g = c.getContext("2d");
  g.drawImage(img, 0, 0);
  const d = g.getImageData(0, 0, c.width, c.height), p = d.data;
  for (let i = 0; i < p.length; i += 4) {
    const r = p[i], gr = p[i + 1], b = p[i + 2];
    if ([facts.floor, facts.mask].some(c => r === c[0] && gr === c[1] && b === c[2])) p[i + 3] = 0;
  }
  g.putImageData(d, 0, 0);
  return c;
}

function loadTextures(facts) {
  return Promise.all(facts.textures.map(n => new Promise((ok, fail) => {
    const img = new Image();
    img.onload = () => { textures[n] = keyed(img, facts); ok(); };
    img.onerror = () => fail(new Error("texture " + n));
    img.src = "/texture/" + n + ".bmp";
  })));
}

// The part of the grid the level uses, so that a phone shows the level, not the empty floor.
function bounds(level) {
  const { cols, rows } = level.facts;
  let x0 = cols, y0 = rows, x1 = 0, y1 = 0;
  for (let y = 0; y < rows; ++y)
    for (let x = 0; x < cols; ++x)
      if (level.cell(x, y) !== 0) {
        x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
      }
  return x0 > x1 ? [0, 0, 1, 1] : [x0, y0, x1 - x0 + 1, y1 - y0 + 1];
}

function draw(canvas, level, area, face) {
  const [x0, y0, w, h] = area;
  const CELL = level.facts.cell;
  if (canvas.width !== w * CELL || canvas.height !== h * CELL) {
    canvas.width = w * CELL; canvas.height = h * CELL;
  }
  const g = canvas.getContext("2d");
  g.setTransform(1, 0, 0, 1, -x0 * CELL, -y0 * CELL);
  g.fillStyle = "rgb(" + level.facts.floor.join(",") + ")";
  g.fillRect(x0 * CELL, y0 * CELL, w * CELL, h * CELL);
  for (let y = y0; y < y0 + h; ++y)
    for (let x = x0; x < x0 + w; ++x) {
      const c = level.cell(x, y);
      if (c === 1) g.drawImage(textures.wall, x * CELL, y * CELL);
      if (c === 4 || c === 5) g.drawImage(textures.cross, x * CELL, y * CELL);
    }
  const player = level.player();
  if (player) g.drawImage(textures[face], player[0] * CELL, player[1] * CELL);
  const lost = level.lost();
  level.boxes().forEach((p, i) => {
    g.drawImage(textures.box, p[0] * CELL, p[1] * CELL);
    if (lost & (1 << i)) {
      // The game's mark on a box that can never reach a target.
      g.fillStyle = "#b00020";
      g.beginPath();
      g.arc(p[0] * CELL + 25, p[1] * CELL + 7, 6.5, 0, 2 * Math.PI);
      g.fill();
      g.fillStyle = "#fff";
      g.font = "bold 11px sans-serif";
      g.textAlign = "center";
      g.fillText("!", p[0] * CELL + 25, p[1] * CELL + 11);
    }
  });
}

// A section's level in play: the game's map text, or a level in the common notation.
function openSection(engine, section) {
  return section.dataset.notation ? engine.openLevel(section.dataset.map)
                                  : engine.open(section.dataset.map);
}

// The board in words, for a screen reader.
function describe(level, at, total) {
  const player = level.player(), boxes = level.boxes();
  const home = boxes.filter(p => level.cell(p[0], p[1]) === 5).length;
  return "Move " + at + " of " + total + ": " + level.moves() + " moves, " + level.pushes() +
      " pushes; " + home + " of " + boxes.length + " boxes on targets" +
      (player ? "; the keeper at column " + (player[0] + 1) + ", row " + (player[1] + 1) : "");
}

class Viewer {
  constructor(section, engine) {
    this.section = section;
    this.engine = engine;
    this.box = section.querySelector(".viewer");
    this.canvas = this.box.querySelector("canvas");
    this.status = this.box.querySelector(".status");
    this.playButton = this.box.querySelector(".play");
    this.speed = this.box.querySelector(".speed");
    this.slider = this.box.querySelector(".position");
    this.timer = null;
    this.level = null;
    this.playButton.addEventListener("click", () => this.timer ? this.pause() : this.play());
    this.box.querySelector(".step").addEventListener("click", () => { this.pause(); this.step(); });
    this.box.querySelector(".back").addEventListener("click", () => { this.pause(); this.back(); });
    this.box.querySelector(".restart").addEventListener("click", () => { this.pause(); this.seek(0); });
    this.speed.addEventListener("change", () => { if (this.timer) { this.pause(); this.play(); } });
    this.slider.addEventListener("input", () => { this.pause(); this.seek(Number(this.slider.value)); });
  }
  load(path) {
    this.pause();
    if (this.level) this.level.close();
    this.keys = Array.from(path, ch => this.engine.facts.keys[ch] || 0);
    this.level = openSection(this.engine, this.section);
    this.area = bounds(this.level);
    this.at = 0;
    this.won = false;
    this.face = this.engine.facts.faces[this.engine.facts.keys.D];  // facing the player
    this.slider.max = String(this.keys.length);
    this.box.hidden = false;
    this.show();
    // On a phone the viewer is below the list: it comes into sight.
    this.box.scrollIntoView({ block: "nearest", behavior: "smooth" });
  }
  show() {
    draw(this.canvas, this.level, this.area, this.face);
    const done = this.at >= this.keys.length;
    const state = this.won ? "won" : done ? "ended" : this.timer ? "playing" : "paused";
    this.box.dataset.state = state;
    const player = this.level.player();
    this.box.dataset.player = player ? player.join(",") : "";
    this.box.dataset.boxes = this.level.boxes().map(p => p.join(",")).join(" ");
    this.slider.value = String(this.at);
    this.status.textContent = "move " + this.at + " of " + this.keys.length + " · moves " +
        this.level.moves() + ", pushes " + this.level.pushes() + (this.won ? ": won!" : "");
    this.canvas.setAttribute("aria-label", describe(this.level, this.at, this.keys.length));
  }
  // One key of the path, played by the engine; the counters are the engine's.
  advance() {
    const key = this.keys[this.at++];
    const r = this.level.key(key);
    this.face = this.engine.facts.faces[key] || this.face;
    if (r.won) this.won = true;
  }
  step() {
    if (this.at >= this.keys.length) return;
    this.advance();
    if (this.at >= this.keys.length) this.pause();
    this.show();
  }
  // A step back is the path played again up to the key before: cheap, and it needs no
  // second rule for taking back keys that did not move.
  back() {
    if (this.at > 0) this.seek(this.at - 1);
  }
  seek(to) {
    this.level.close();
    this.level = openSection(this.engine, this.section);
    this.at = 0;
    this.won = false;
    this.face = this.engine.facts.faces[this.engine.facts.keys.D];  // facing the player
    while (this.at < to) this.advance();
    this.show();
  }
  play() {
    if (this.at >= this.keys.length) this.seek(0);
    this.timer = setInterval(() => this.step(), Number(this.speed.value));
    this.playButton.textContent = "Pause";
    this.show();
  }
  pause() {
    if (this.timer) clearInterval(this.timer);
    this.timer = null;
    this.playButton.textContent = "Play";
  }
}

// The textures and the engine, fetched once for the viewers and the board.
let pageReady = null;
function loadPage() {
  if (!pageReady) {
    const engineUrl = document.documentElement.dataset.engine;
    // The engine names the textures: they come after it.
    pageReady = fetch(engineUrl).then(r => {
      if (!r.ok) throw new Error("the game's engine is not served here");
      return r.arrayBuffer();
    }).then(bytes => TwEngine.load(bytes))
      .then(engine => loadTextures(engine.facts).then(() => engine));
  }
  return pageReady;
}

document.addEventListener("DOMContentLoaded", () => {
  for (const section of document.querySelectorAll("section.level")) {
    if (!section.querySelector(".viewer")) continue;
    let viewer = null;
    for (const row of section.querySelectorAll("tr[data-path]")) {
      row.querySelector(".watch").addEventListener("click", () =>
        loadPage().then(engine => {
          viewer = viewer || new Viewer(section, engine);
          viewer.load(row.dataset.path);
          viewer.play();
        }, e => {
          const box = section.querySelector(".viewer");
          box.hidden = false;
          box.querySelector(".status").textContent = e.message;
        }));
    }
  }
});
