// The page of the path-sharing service in a real browser: two winning paths are shared the way
// the game shares them, the page lists them, and the replay viewer plays one to the won position.
//   node replay-test.mjs SERVER BIN_DIR SOLUTIONS_DIR SCREENSHOT
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { chromium } from "playwright-core";

const [server, binDir, solutions, screenshot] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), "tw-web-"));
let child, browser;

function fail(message) {
  throw new Error(message);
}

// Starts the server on a free port and reads the port from its first line.
function startServer() {
  return new Promise((resolve, reject) => {
    child = spawn(server, ["--port", "0", "--database", join(work, "web.db"),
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

// The game's two steps: the form, then the recording as multipart data.
async function share(base, level, nick) {
  const path = readFileSync(join(solutions, String(level).padStart(2, "0") + ".wvr"));
  const form = `level=${String(level).padStart(3, "0")}&moves=${String(path.length).padStart(6, "0")}` +
               `&nick=${nick}&email=`;
  const verdict = await (await fetch(base + "/share", {
    method: "POST", body: form,
    headers: { "Content-Type": "application/x-www-form-urlencoded" },
  })).text();
  const upload = verdict.match(/"(http[^"]+)"/);
  if (!upload) fail("no upload address in " + verdict);
  const data = new FormData();
  data.append("level", String(level).padStart(3, "0"));
  data.append("userfile", new Blob([path], { type: "text/xml" }), "000000.wvr");
  const reply = await fetch(upload[1], { method: "POST", body: data });
  if (reply.status !== 200) fail(`upload refused: ${reply.status} ${await reply.text()}`);
  return path.length;
}

try {
  const base = await startServer();
  const moves2 = await share(base, 2, "Ann%20%3Cb%3E");  // "Ann <b>": shown as text
  await share(base, 1, "Bob");

  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                    args: ["--no-sandbox"] });
  const page = await browser.newPage({ viewport: { width: 1100, height: 900 } });
  const errors = [];
  page.on("pageerror", e => errors.push(e.message));
  await page.goto(base + "/");

  const level = page.locator("#level-2");
  const row = level.locator("tbody tr").first();
  if ((await row.locator(".nick").textContent()) !== "Ann <b>") fail("the nick is not shown as text");
  if (await level.locator("b").count()) fail("a nick became markup");

  await row.locator(".watch").click();
  const viewer = level.locator(".viewer");
  // Pause, then step by hand: the status follows each step.
  await viewer.locator(".play").click();
  await viewer.locator(".step").click();
  await viewer.locator(".step").click();
  const stepped = await viewer.locator(".status").textContent();
  const m = stepped.match(/^move (\d+) of (\d+)/);
  if (!m || Number(m[2]) !== moves2) fail("unexpected status " + stepped);
  // Then play to the end at the highest speed.
  await viewer.locator(".speed").selectOption("40");
  await viewer.locator(".play").click();
  await page.waitForSelector("#level-2 .viewer[data-state='won']", { timeout: 30000 });
  const status = await viewer.locator(".status").textContent();
  if (!/^move (\d+) of \1 · moves \1, pushes \d+: won!$/.test(status) || !status.startsWith(`move ${moves2} `))
    fail("unexpected status " + status);
  // One step back, then the slider to the start and to the end: the engine's counters follow.
  await viewer.locator(".back").click();
  const back = await viewer.locator(".status").textContent();
  if (!back.startsWith(`move ${moves2 - 1} of ${moves2} · moves ${moves2 - 1},`)) fail("step back: " + back);
  await viewer.locator(".position").fill("0");
  if (!(await viewer.locator(".status").textContent()).startsWith(`move 0 of ${moves2} · moves 0, pushes 0`))
    fail("the slider did not go back to the start");
  await viewer.locator(".position").fill(String(moves2));
  await page.waitForSelector("#level-2 .viewer[data-state='won']");
  // The board is drawn with the game's textures: not the floor colour everywhere.
  const coloured = await viewer.locator("canvas").evaluate(c => {
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] !== 254 || d[i + 1] !== 239) ++n;
    return n;
  });
  if (coloured < 1000) fail("the board is not drawn");
  await level.screenshot({ path: screenshot });

  // Every committed solution, shared and replayed on the page's engine: won at its last move,
  // every box on a target of the map (read from the map's digits, not from any rule).
  for (let n = 3; n <= 21; ++n) await share(base, n, "All");
  await page.goto(base + "/");
  for (let n = 1; n <= 21; ++n) {
    const section = page.locator(`#level-${n}`);
    const row = section.locator("tbody tr").filter({ hasText: n <= 2 ? (n === 1 ? "Bob" : "Ann") : "All" });
    await row.first().locator(".watch").click();
    const v = section.locator(".viewer");
    await v.locator(".play").click();  // pause
    const total = Number((await v.locator(".position").getAttribute("max")));
    await v.locator(".position").fill(String(total));
    await page.waitForSelector(`#level-${n} .viewer[data-state='won']`, { timeout: 10000 });
    const map = (await section.getAttribute("data-map")).split(/\r\n|\r|\n/);
    const boxes = (await v.getAttribute("data-boxes")).split(" ").map(p => p.split(",").map(Number));
    for (const [x, y] of boxes) {
      const ch = (map[y] || "")[x];
      if (ch !== "4" && ch !== "5") fail(`level ${n}: a box ends on ${x},${y}, not a target`);
    }
  }

  // What the page loads is named by its content and cached for good; the page itself keeps a
  // strict policy: nothing inline, nothing from elsewhere.
  const reply = await fetch(base + "/");
  const csp = reply.headers.get("content-security-policy") || "";
  if (!csp.includes("default-src 'none'") || csp.includes("unsafe-inline")) fail("policy: " + csp);
  const html = await reply.text();
  const assets = [...html.matchAll(/(?:src|href|data-engine)="(\/[a-z]+-[0-9a-f]{16}\.(?:js|css|wasm))"/g)]
      .map(m => m[1]);
  if (assets.length !== 3) fail("expected three hashed assets, found " + assets.join(" "));
  for (const a of assets) {
    const r = await fetch(base + a);
    if (r.status !== 200 || !(r.headers.get("cache-control") || "").includes("immutable"))
      fail(`${a}: ${r.status} ${r.headers.get("cache-control")}`);
  }
  if (/<script>|\son[a-z]+=/.test(html)) fail("inline script in the page");
  if (errors.length) fail("script errors: " + errors.join("; "));
  console.log(`replayed level 2 step by step and all 21 solutions to their wins; screenshot ${screenshot}`);
} catch (e) {
  console.error("web test failed: " + e.message);
  process.exitCode = 1;
} finally {
  if (browser) await browser.close();
  if (child) child.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true });
}
