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
  if (status !== `move ${moves2} of ${moves2}: won!`) fail("unexpected status " + status);
  // The board is drawn with the game's textures: not the floor colour everywhere.
  const coloured = await viewer.locator("canvas").evaluate(c => {
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] !== 254 || d[i + 1] !== 239) ++n;
    return n;
  });
  if (coloured < 1000) fail("the board is not drawn");
  if (errors.length) fail("script errors: " + errors.join("; "));
  await level.screenshot({ path: screenshot });
  console.log(`replayed level 2 to its win in ${moves2} moves; screenshot ${screenshot}`);
} catch (e) {
  console.error("web test failed: " + e.message);
  process.exitCode = 1;
} finally {
  if (browser) await browser.close();
  if (child) child.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true });
}
