// What the page costs: drawFrame as WebAssembly under node beside the same source built
// natively, the bytes the page transfers for the shipped world, the time from navigation to its
// first picture, and the whole browser's CPU while the game idles. Figures only.
// Usage, after scripts/web --build-only, cmake --build build/web, and a native build in
// build/release:
//   node bench/web_page_bench.mjs [--idle-seconds N] [--idle-only]
// --idle-only measures the idle page and the pages it is held against alone, the slow figures to
// repeat: a blank page, and a page that does nothing but wake twelve times a second, the least
// any page that keeps the game's pace can cost.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser, serve } from "../tests/web/browser.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const site = path.join(root, "build/web/site");
const idleSeconds = Number(process.argv[process.argv.indexOf("--idle-seconds") + 1]) || 30;
const idleOnly = process.argv.includes("--idle-only");
const ticksPerSecond = Number(execFileSync("getconf", ["CLK_TCK"]).toString()) || 100;

const load = () => os.loadavg().map((l) => l.toFixed(2)).join(", ");
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function drawFrameFigures() {
  const runs = [
    ["native", path.join(root, "build/release/bench/wasm_frame_bench"), []],
    ["wasm, no SIMD", process.execPath, [path.join(root, "build/web/frame-bench-nosimd.js")]],
    ["wasm (page)", process.execPath, [path.join(root, "build/web/frame-bench-simd.js")]],
  ];
  for (const [name, program, args] of runs) {
    const line = execFileSync(program, args, { cwd: os.tmpdir() }).toString().trim();
    console.log(`${name.padEnd(15)} ${line}   (load ${load()})`);
  }
}

// CPU time, in seconds, of a process and all its descendants now alive.
function treeSeconds(rootPid) {
  const parents = new Map();
  const ticks = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try {
      stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
    } catch {
      continue;
    }
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    parents.set(Number(entry), Number(fields[1]));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  for (const [pid, used] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) {
      if (p === rootPid) {
        total += used;
        break;
      }
    }
  }
  return total / ticksPerSecond;
}

async function idleCpu(server, url, label) {
  const browser = await launchBrowser();
  const page = await browser.newPage();
  // The game's frame pace, from its rests: each frame ends in one long one.
  await page.evaluateOnNewDocument(() => {
    const setTimeoutOfPage = window.setTimeout;
    window.longRests = [];
    window.setTimeout = (callback, ms, ...rest) => {
      if (ms > 20) window.longRests.push(performance.now());
      return setTimeoutOfPage(callback, ms, ...rest);
    };
  });
  await page.goto(url);
  if (url === server.url) {
    await page.waitForFunction(() => Number(document.getElementById("screen").dataset.pictures) > 0);
  }
  await pause(2000);
  const pid = browser.process().pid;
  const before = treeSeconds(pid);
  const start = Date.now();
  await pause(idleSeconds * 1000);
  const used = treeSeconds(pid) - before;
  const share = (100 * used) / ((Date.now() - start) / 1000);
  console.log(`${label}: ${share.toFixed(2)} % of one core over ${idleSeconds} s, all the ` +
    `browser's processes (load ${load()})`);
  const rests = await page.evaluate(() => window.longRests.slice(-12 * 10));
  if (rests.length > 1) {
    const period = (rests[rests.length - 1] - rests[0]) / (rests.length - 1);
    console.log(`  its frames: ${(1000 / period).toFixed(2)} a second over the last ` +
      `${rests.length - 1} (a frame every ${period.toFixed(2)} ms; the game asks for 83.33)`);
  }
  await browser.close();
}

async function firstPicture(server) {
  const times = [];
  let bytes = 0;
  for (let run = 0; run < 5; run++) {
    const browser = await launchBrowser(); // a fresh profile: nothing cached
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      new MutationObserver((changes, observer) => {
        if (document.getElementById("screen")?.dataset.pictures === "1") {
          window.firstPictureAt = performance.now();
          observer.disconnect();
        }
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ["data-pictures"] });
    });
    const sentBefore = server.counter.sent;
    await page.goto(server.url);
    await page.waitForFunction(() => window.firstPictureAt !== undefined);
    await pause(1000);
    bytes = server.counter.sent - sentBefore;
    times.push(await page.evaluate(() => window.firstPictureAt));
    await browser.close();
  }
  times.sort((a, b) => a - b);
  console.log(`transferred for the shipped world: ${bytes} bytes (${(bytes / 1048576).toFixed(2)} MiB)`);
  console.log(`navigation to the first picture: median ${times[2].toFixed(0)} ms, ` +
    `runs ${times.map((t) => t.toFixed(0)).join(", ")} (load ${load()})`);
}

const server = await serve(site);
if (!idleOnly) {
  drawFrameFigures();
  await firstPicture(server);
}
await idleCpu(server, server.url, "the game idling in its page");
await idleCpu(server, "about:blank", "a blank page, for comparison");
await idleCpu(server, `data:text/html,<script>function wake() { setTimeout(wake, 83); } wake();</script>`,
  "a page that only wakes 12 times a second, for comparison");
await server.close();
