// The service's page, cold, in Chromium: the time from navigation until the board can be
// played (the engine loaded, the level drawn), and what the page, its script, style and engine
// weigh on the wire and compressed. Each run is a fresh browser context with no cache.
//   node bench/page_load.mjs SERVER MAP_DIR [RUNS]
// (run from tests/web's node_modules: NODE_PATH=tests/web/node_modules)
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { createRequire } from "node:module";

const require = createRequire(join(process.cwd(), "tests/web/package.json"));
const { chromium } = require("playwright-core");
const [server, maps, runsText] = process.argv.slice(2);
const runs = Number(runsText || 10);
const work = mkdtempSync(join(tmpdir(), "tw-load-"));
const child = spawn(server, ["--port", "0", "--database", join(work, "b.db"), "--maps", maps,
                             "--rate-limit", "1000000"]);
const base = await new Promise((resolve, reject) => {
  let out = "";
  child.stdout.on("data", c => {
    out += c;
    const m = out.match(/listening on [\d.]+:(\d+)/);
    if (m) resolve(`http://127.0.0.1:${m[1]}`);
  });
  child.on("exit", code => reject(new Error("server ended " + code)));
});
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
                                        args: ["--no-sandbox"] });
try {
  const times = [];
  let sizes = null;
  for (let i = 0; i < runs; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const wire = {};
    page.on("response", async r => {
      const body = await r.body().catch(() => Buffer.alloc(0));
      wire[new URL(r.url()).pathname] = body.length;
    });
    const t0 = Date.now();
    await page.goto(base + "/");
    await page.waitForFunction(() => /^moves 0/.test(document.querySelector("#play .counters").textContent));
    times.push(Date.now() - t0);
    if (!sizes) sizes = wire;
    await context.close();
  }
  times.sort((a, b) => a - b);
  console.log(`cold load to a playable board, ${runs} runs: median ${times[runs >> 1]} ms, ` +
              `best ${times[0]} ms, worst ${times[runs - 1]} ms`);
  let raw = 0, packed = 0;
  for (const [path, n] of Object.entries(sizes)) {
    if (!/\.(js|wasm|css)$/.test(path) && path !== "/") continue;
    const body = Buffer.from(await (await fetch(base + path)).arrayBuffer());
    const gz = gzipSync(body, { level: 9 }).length;
    raw += body.length;
    packed += gz;
    console.log(`${path}: ${body.length} bytes, ${gz} gzipped`);
  }
  console.log(`the page, its script, style and engine together: ${raw} bytes, ${packed} gzipped`);
} finally {
  await browser.close();
  child.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true });
}
