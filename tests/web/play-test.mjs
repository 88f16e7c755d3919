// Playing on the service's page in a real browser, on the game's engine: level 1 by keys with
// undo and redo (the arrows play without a click on the board), level 2 by taps (a click that
// only gives the board the focus is no step; a walk taken back and made again whole), both won,
// shared through the judge and found on the page; a pasted collection's level won, shared and
// found at its own page, another with the "!" mark taken back; the unlocked levels kept after a
// reload; the pages at a phone's and a laptop's size.
//   node play-test.mjs SERVER BIN_DIR SOLUTIONS_DIR SCREENSHOT_PREFIX
import { spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [server, binDir, solutions, shots] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), "tw-play-"));
const STEPS = { 37: [-1, 0], 38: [0, -1], 39: [1, 0], 40: [0, 1] };
const NAMES = { 37: "ArrowLeft", 38: "ArrowUp", 39: "ArrowRight", 40: "ArrowDown" };
let child, browser;

function fail(message) {
  throw new Error(message);
}

function startServer() {
  return new Promise((resolve, reject) => {
    child = spawn(server, ["--port", "0", "--database", join(work, "play.db"),
                           "--maps", join(binDir, "map")]);
    let out = "";
    child.stdout.on("data", chunk => {
      out += chunk;
      const m = out.match(/listening on [\d.]+:(\d+)/);
      if (m) resolve(`http://127.0.0.1:${m[1]}`);
    });
    child.stderr.on("data", chunk => process.stderr.write(chunk));
    child.on("exit", code => reject(new Error(`server ended (${code}): ${out}`)));
  });
}

const solution = n => [...readFileSync(join(solutions, String(n).padStart(2, "0") + ".wvr"))];
const board = page => page.locator("#play .board");
async function counters(page) {
  return page.locator("#play .counters").textContent();
}
async function share(page, nick, level) {
  await page.locator("#play .share-form input[name=nick]").fill(nick);
  await page.locator("#play .share-form input[name=email]").fill("pia@example.org");
  await page.locator("#play .share-form button").click();
  const result = page.locator("#play .share-result");
  await page.waitForFunction(() => document.querySelector("#play .share-result").textContent !== "");
  const text = await result.textContent();
  const name = typeof level === "number" ? String(level).padStart(3, "0") : level;
  if (!text.startsWith(`Accepted: level ${name}`)) fail("share: " + text);
}

// The level's drawn area, as the page draws it: every cell that is not plain floor.
function area(mapText) {
  const rows = mapText.split(/\r\n|\r|\n/);
  let x0 = 99, y0 = 99, x1 = -1, y1 = -1;
  rows.forEach((row, y) => [...row].forEach((ch, x) => {
    if (ch !== "0" && ch !== "3") {
      x0 = Math.min(x0, x); y0 = Math.min(y0, y); x1 = Math.max(x1, x); y1 = Math.max(y1, y);
    }
  }));
  return [x0, y0, x1 - x0 + 1, y1 - y0 + 1];
}

async function tap(page, mapArea, x, y) {
  const r = await board(page).boundingBox();
  const [x0, y0, w, h] = mapArea;
  await page.mouse.click(r.x + (x - x0 + 0.5) / w * r.width, r.y + (y - y0 + 0.5) / h * r.height);
}
async function waitPlayer(page, x, y) {
  await page.waitForFunction(([x, y]) =>
    document.querySelector("#play .board").dataset.player === `${x},${y}`, [x, y], { timeout: 5000 });
}

try {
  const base = await startServer();
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                    args: ["--no-sandbox"] });
  const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", e => errors.push(e.message));
  page.on("console", m => { if (m.type() === "error") errors.push(m.text() + " " + JSON.stringify(m.location())); });
  await page.goto(base + "/");
  await page.waitForFunction(() => /^moves 0, pushes 0$/.test(
    document.querySelector("#play .counters").textContent));

  // Level 1 by keys, a move taken back and made again on the way; nothing needs the focus.
  const one = solution(1);
  for (const k of one.slice(0, -1)) await page.keyboard.press(NAMES[k]);
  const before = await counters(page);
  await page.keyboard.press("Backspace");
  if ((await counters(page)) === before) fail("undo did nothing");
  await page.keyboard.press("Control+y");
  if ((await counters(page)) !== before) fail("redo did not come back: " + (await counters(page)));
  await page.keyboard.press(NAMES[one[one.length - 1]]);
  await page.waitForSelector("#play[data-state='won']");
  const wonText = await page.locator("#play .won-text").textContent();
  if (!/^Level 1 won in \d+ moves and \d+ pushes\. The code of level 2 is \S+\.$/.test(wonText))
    fail("won text: " + wonText);
  await share(page, "Pia", 1);

  // Level 2 by taps: a tap on the cell where a run of steps ends, a tap on each box pushed.
  await page.locator("#play .level-choice").selectOption("2");
  const map2 = await page.locator("#level-2").getAttribute("data-map");
  const mapArea = area(map2);
  let player = (await board(page).getAttribute("data-player")).split(",").map(Number);
  // The list has the focus: a click on the board only takes it, wherever it lands.
  await tap(page, mapArea, player[0] + STEPS[solution(2)[0]][0], player[1] + STEPS[solution(2)[0]][1]);
  if ((await counters(page)) !== "moves 0, pushes 0" ||
      (await board(page).getAttribute("data-player")) !== player.join(",")) {
    fail("the click that focused the board moved the keeper: " + (await counters(page)));
  }
  let walking = null, undoneWalk = false;
  for (const k of solution(2)) {
    const [dx, dy] = STEPS[k];
    const to = [player[0] + dx, player[1] + dy];
    const boxes = (await board(page).getAttribute("data-boxes")).split(" ");
    if (boxes.includes(to.join(","))) {
      if (walking) {
        const before = await counters(page);
        await tap(page, mapArea, ...walking);
        await waitPlayer(page, ...walking);
        if (!undoneWalk) {
          // The walk is one gesture, as in the game: one undo takes all of it back.
          const after = await counters(page);
          await page.keyboard.press("Backspace");
          if ((await counters(page)) !== before) fail(`undo after a walk: ${await counters(page)}`);
          await page.keyboard.press("Control+y");
          if ((await counters(page)) !== after) fail(`redo after a walk: ${await counters(page)}`);
          await waitPlayer(page, ...walking);
          undoneWalk = true;
        }
        walking = null;
      }
      await tap(page, mapArea, ...to);
      if ((await page.locator("#play").getAttribute("data-state")) !== "won") await waitPlayer(page, ...to);
    } else {
      walking = to;
    }
    player = to;
  }
  await page.waitForSelector("#play[data-state='won']");
  await share(page, "Pia", 2);

  // A collection of one's own: what the reader plays joins the list, the rest is said.
  const mine = "#######\n#@$  .#\n#######";
  const mineId = createHash("sha256").update(mine).digest("hex").slice(0, 16);
  await page.locator("#play .paste summary").click();
  await page.locator("#play .paste-text").fill("Title: Mine\n" + mine + "\n\nTitle: Trap\n" +
    "#######\n#     #\n# $ . #\n#  @  #\n#######\n\nTitle: Broken\n####\n#@ #\n####\n");
  await page.locator("#play .paste-play").click();
  await page.waitForFunction(() => document.querySelector("#play .board").dataset.player === "13,9");
  const said = await page.locator("#play .message").textContent();
  if (!/^2 levels to play, in the list; 1 level could not be played \(.+\)\.$/.test(said)) fail("paste: " + said);
  const wide = (await board(page).boundingBox()).width;
  if (wide < 600) fail(`a small level's board stays small: ${wide} px`);
  for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowRight");
  await page.waitForSelector("#play[data-state='won']");
  const mineWon = await page.locator("#play .won-text").textContent();
  if (!mineWon.startsWith("Mine won in 3 moves and 3 pushes.")) fail("pasted level won: " + mineWon);
  await share(page, "Pia", mineId);
  const link = await page.locator("#play .share-result a").getAttribute("href");
  if (link !== "/maps/" + mineId) fail("the level's page: " + link);
  // The other level: a box pushed where it is lost gets the "!" mark, and undo takes it away.
  await page.locator("#play .level-choice").selectOption("p1");
  await page.locator("#play .undo").focus();  // a button with the focus leaves the arrows to play
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowUp");
  if ((await board(page).getAttribute("data-lost")) !== "1") fail("no \"!\" on a lost box");
  await page.keyboard.press("Control+z");
  if ((await board(page).getAttribute("data-lost")) !== "0") fail("the \"!\" stays after undo");

  // The level's own page: its board to play, and the shared path to watch.
  await page.goto(base + "/maps/" + mineId);
  await page.waitForFunction(() => /^moves 0/.test(document.querySelector("#play .counters").textContent));
  const mapNicks = await page.locator(`#map-${mineId} td.nick`).allTextContents();
  if (mapNicks.join() !== "Pia") fail("the level's page lists " + mapNicks);
  await page.locator(`#map-${mineId} .watch`).first().click();
  await page.waitForSelector(`#map-${mineId} .viewer[data-state='won']`, { timeout: 10000 });
  await page.screenshot({ path: shots + "-map-1366x768.png", fullPage: true });
  await page.goto(base + "/");
  if (!(await page.locator(`.popular a[href='/maps/${mineId}']`).count())) fail("not among the levels played this week");

  // The shares stand on the page among the others; the unlocked levels stay unlocked.
  await page.reload();
  for (const n of [1, 2]) {
    const nicks = await page.locator(`#level-${n} td.nick`).allTextContents();
    if (!nicks.includes("Pia")) fail(`level ${n}: the browser's share is not listed (${nicks})`);
  }
  const options = await page.locator("#play .level-choice option").allTextContents();
  if (options[2] !== "Level 3" || options[3] !== "Level 4 (locked)") fail("levels: " + options.slice(0, 4));
  await page.waitForFunction(() => /^moves 0/.test(document.querySelector("#play .counters").textContent));
  await page.screenshot({ path: shots + "-1366x768.png" });

  // Every text on the page stands out from what is behind it by at least 4.5:1.
  const poor = await page.evaluate(() => {
    const rgb = s => (s.match(/[\d.]+/g) || []).map(Number);
    const lum = ([r, g, b]) => [r, g, b].map(c => c / 255)
      .map(c => c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4)
      .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
    const back = el => {
      for (; el; el = el.parentElement) {
        const c = rgb(getComputedStyle(el).backgroundColor);
        if (c.length === 3 || c[3] > 0) return c;
      }
      return [255, 255, 255];
    };
    const out = [];
    for (const el of document.querySelectorAll("h1, h2, p, th, td, button, label, span, option, select")) {
      if (!el.textContent.trim() || !el.getClientRects().length) continue;
      const a = lum(rgb(getComputedStyle(el).color)), b = lum(back(el));
      const ratio = (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05);
      if (ratio < 4.5) out.push(el.tagName + " " + el.textContent.trim().slice(0, 20) + " " + ratio.toFixed(2));
    }
    return out;
  });
  if (poor.length) fail("too little contrast: " + poor.join("; "));

  // A phone: nothing wider than the screen, the board within it.
  const phone = await browser.newContext({ viewport: { width: 360, height: 640 }, hasTouch: true });
  const small = await phone.newPage();
  small.on("pageerror", e => errors.push(e.message));
  await small.goto(base + "/");
  await small.waitForFunction(() => /^moves 0/.test(document.querySelector("#play .counters").textContent));
  const widths = await small.evaluate(() => [document.documentElement.scrollWidth,
    document.querySelector("#play .board").getBoundingClientRect().right]);
  if (widths[0] > 360 || widths[1] > 360) fail("wider than the phone: " + widths);
  await small.screenshot({ path: shots + "-360x640.png" });
  await small.goto(base + "/maps/" + mineId);
  await small.waitForFunction(() => /^moves 0/.test(document.querySelector("#play .counters").textContent));
  const mapWidth = await small.evaluate(() => document.documentElement.scrollWidth);
  if (mapWidth > 360) fail("the level's page is wider than the phone: " + mapWidth);
  await small.locator(".watch").first().click();
  await small.waitForFunction(() => {
    const r = document.querySelector(".viewer").getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight + 1;
  }, null, { timeout: 5000 }).catch(() => fail("Watch did not bring the viewer into view"));
  await small.screenshot({ path: shots + "-map-360x640.png" });
  if (errors.length) fail("script errors: " + errors.join("; "));
  console.log("levels 1 and 2 played by keys and taps, a pasted level won and shared and found at " +
              "its page; screenshots " + shots + "-*.png");
} catch (e) {
  console.error("web play test failed: " + e.message);
  process.exitCode = 1;
} finally {
  if (browser) await browser.close();
  if (child) child.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true });
}
