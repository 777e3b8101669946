// The built page in headless Chromium, played with real input events through the DevTools
// protocol, its canvas read back after every step and held pixel for pixel to what the native
// harness draws for the same scene (web-page-frames). Run by scripts/test:
//   SITE=build/web/site FRAMES=build/release/tests/web/web-page-frames node --test
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";
import http from "node:http";
import { launchBrowser, serve } from "./browser.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const site = path.resolve(process.env.SITE ?? path.join(here, "../../build/web/site"));
const framesProgram = path.resolve(
  process.env.FRAMES ?? path.join(here, "../../build/release/tests/web/web-page-frames"),
);
const failures = path.resolve(process.env.FAILURES ?? "web-failures");
const width = 640;
const height = 480;
const stepTimeout = 10000;
const settleMs = 350; // several frames: long enough for a picture the step should not bring

let server;
let browser;
let scratch;
let smallWorld; // holds data/
let noDataWorld; // holds no data folder
let badWorld; // holds a data folder of broken files
let strayWorld; // holds data/ and stray files of 3 GiB beside and in it
let nestedWorld; // a folder that holds the world's folder, its DATA/ with a picture of 3 GiB
const gib3 = 3 * 1024 ** 3;

// Broken every way a loader must survive: stray bytes, a text that ends early, pictures cut
// short, huge or empty, and a kind file of nonsense.
function writeBadWorld(folder) {
  const data = path.join(folder, "Data");
  fs.mkdirSync(data, { recursive: true });
  const rows = [];
  for (let y = 0; y < 30; y++) {
    rows.push(y === 12 ? "0".repeat(1200) : y === 14 ? "01\x00\xff9" : "0".repeat(20 + y));
  }
  fs.writeFileSync(path.join(data, "MAP.TXT"),
    Buffer.from(`12,11\r\n${rows.join("\r\n")}\x1a${"9".repeat(500)}`, "latin1"));
  fs.writeFileSync(path.join(data, "enemy.txt"), "kind\n1,2,x\n\n,,,\n".repeat(20));
  const good = fs.readFileSync(path.join(smallWorld, "data", "t0.bmp"));
  fs.writeFileSync(path.join(data, "t0.bmp"), good);
  fs.writeFileSync(path.join(data, "t1.bmp"), good.subarray(0, 40));
  const huge = Buffer.from(good);
  huge.writeInt32LE(100000, 18);
  huge.writeInt32LE(-100000, 22);
  fs.writeFileSync(path.join(data, "t2.bmp"), huge);
  fs.writeFileSync(path.join(data, "guy.bmp"), Buffer.alloc(0));
  fs.writeFileSync(path.join(data, "t9.bmp"), fs.readFileSync(path.join(smallWorld, "data", "t9.bmp")));
}

// A sparse file of `size` bytes: it costs no disk, but reading it whole costs its size.
function writeSparse(file, size) {
  fs.closeSync(fs.openSync(file, "w"));
  fs.truncateSync(file, size);
}

// The small world's data folder copied under other spellings, a picture moved to the end of a
// 3 GiB file (its pixels start where the header says: the game reads only those), and 3 GiB
// files beside it that the game never opens.
function writeNestedWorld(folder) {
  const inner = path.join(folder, "my world");
  const data = path.join(inner, "DATA");
  fs.mkdirSync(data, { recursive: true });
  const names = { "map.txt": "Map.TXT", "t0.bmp": "T0.bmp", "guy.bmp": "GUY.BMP" };
  for (const name of fs.readdirSync(path.join(smallWorld, "data"))) {
    fs.copyFileSync(path.join(smallWorld, "data", name), path.join(data, names[name] ?? name));
  }
  const ground = fs.readFileSync(path.join(data, "T0.bmp"));
  const pixelsAt = ground.readUInt32LE(10);
  const pixels = ground.subarray(pixelsAt);
  const header = Buffer.from(ground.subarray(0, pixelsAt));
  const farAt = gib3 - pixels.length;
  header.writeUInt32LE(farAt, 10);
  header.writeUInt32LE(gib3, 2);
  writeSparse(path.join(data, "T0.bmp"), gib3);
  const out = fs.openSync(path.join(data, "T0.bmp"), "r+");
  fs.writeSync(out, header, 0, header.length, 0);
  fs.writeSync(out, pixels, 0, pixels.length, farAt);
  fs.closeSync(out);
  writeSparse(path.join(data, "backup.tar"), gib3);
  writeSparse(path.join(inner, "notes.iso"), gib3);
}

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "page-test-"));
  smallWorld = path.join(scratch, "small");
  execFileSync("bash", ["-c", `source "$0"; write_test_world "$1"`,
    path.join(here, "../e2e/world.sh"), smallWorld]);
  noDataWorld = path.join(scratch, "nodata");
  fs.mkdirSync(noDataWorld);
  fs.writeFileSync(path.join(noDataWorld, "readme.txt"), "no data folder here\n");
  badWorld = path.join(scratch, "bad");
  writeBadWorld(badWorld);
  strayWorld = path.join(scratch, "stray");
  fs.cpSync(smallWorld, strayWorld, { recursive: true });
  writeSparse(path.join(strayWorld, "disk.img"), gib3);
  writeSparse(path.join(strayWorld, "data", "old-map.bak"), gib3);
  nestedWorld = path.join(scratch, "unpacked");
  writeNestedWorld(nestedWorld);
  server = await serve(site, { precompressed: true });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// What the native harness shows after each step of a scene, played in `world`, and what it
// said on standard error.
function nativeSteps(scene, world) {
  const out = fs.mkdtempSync(path.join(scratch, `${scene}-`));
  const run = spawnSync(framesProgram, [path.join(here, "scenes", `${scene}.txt`), out], {
    cwd: world,
    encoding: "utf8",
  });
  if (run.status !== 0) throw new Error(`web-page-frames failed: ${run.error ?? run.stderr}`);
  const stderr = run.stderr;
  const lines = fs.readFileSync(path.join(out, "steps.txt"), "utf8").trim().split("\n");
  const steps = lines.map((line) => {
    const [index, pictures, ended] = line.split(" ").map(Number);
    return {
      pictures,
      ended: ended === 1,
      page: fs.readFileSync(path.join(out, `step-${index}.rgba`)),
    };
  });
  const script = fs.readFileSync(path.join(here, "scenes", `${scene}.txt`), "utf8")
    .split("\n").filter((line) => line && !line.startsWith("#"));
  return { steps, script, stderr: stderr.trim() };
}

async function openPage({ viewport = { width: 1280, height: 800 }, touch = false } = {}) {
  viewport = { deviceScaleFactor: 1, ...viewport };
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  if (touch) {
    await page.emulate({
      viewport: { ...viewport, hasTouch: true, isMobile: false },
      userAgent: await browser.userAgent(),
    });
  } else {
    await page.setViewport(viewport);
  }
  await page.goto(server.url);
  await page.waitForFunction(() => Number(document.getElementById("screen").dataset.pictures) > 0);
  page.errors = errors;
  return page;
}

async function openWorld(page, folder) {
  const before = await pictures(page);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
  await chooser.accept([folder]);
  // The new game's first picture: the count goes on from the old game's.
  await page.waitForFunction(
    (n) => document.body.dataset.state === "playing" &&
      Number(document.getElementById("screen").dataset.pictures) > n,
    { timeout: stepTimeout }, before);
  return pictures(page);
}

// A folder (or files, given a list) dropped on the page, as the browser's drag and drop gives it.
async function dropFolder(page, folder) {
  const before = await pictures(page);
  const client = await page.createCDPSession();
  const data = { items: [], files: [folder].flat(), dragOperationsMask: 1 };
  for (const type of ["dragEnter", "dragOver", "drop"]) {
    await client.send("Input.dispatchDragEvent", { type, x: 300, y: 200, data });
  }
  await page.waitForFunction(
    (n) => document.body.dataset.state === "playing" &&
      Number(document.getElementById("screen").dataset.pictures) > n,
    { timeout: stepTimeout }, before);
  return pictures(page);
}

const pictures = (page) =>
  page.evaluate(() => Number(document.getElementById("screen").dataset.pictures));

async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = "";
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  });
  return Buffer.from(base64, "base64");
}

// Writes both pictures as BMPs for a person to look at, and says where they differ first.
function explainMismatch(name, actual, expected) {
  fs.mkdirSync(failures, { recursive: true });
  const bmp = (rgba) => {
    const header = Buffer.alloc(54);
    header.write("BM");
    header.writeUInt32LE(54 + width * height * 3, 2);
    header.writeUInt32LE(54, 10);
    header.writeUInt32LE(40, 14);
    header.writeInt32LE(width, 18);
    header.writeInt32LE(-height, 22);
    header.writeUInt16LE(1, 26);
    header.writeUInt16LE(24, 28);
    const body = Buffer.alloc(width * height * 3);
    for (let i = 0; i < width * height; i++) {
      body[i * 3] = rgba[i * 4 + 2];
      body[i * 3 + 1] = rgba[i * 4 + 1];
      body[i * 3 + 2] = rgba[i * 4];
    }
    return Buffer.concat([header, body]);
  };
  fs.writeFileSync(path.join(failures, `${name}-canvas.bmp`), bmp(actual));
  fs.writeFileSync(path.join(failures, `${name}-native.bmp`), bmp(expected));
  let at = 0;
  while (at < actual.length && actual[at] === expected[at]) at++;
  const pixel = Math.floor(at / 4);
  return `first difference at (${pixel % width}, ${Math.floor(pixel / width)}); ` +
    `both pictures in ${failures}/${name}-*.bmp`;
}

async function expectCanvas(page, expected, name) {
  const actual = await canvasPixels(page);
  assert.equal(actual.length, expected.length);
  if (!actual.equals(expected)) assert.fail(`${name}: ${explainMismatch(name, actual, expected)}`);
}

// The client point of a screen pixel's centre, wherever and however large the picture is.
async function clientPoint(page, x, y) {
  const box = await page.$eval("#screen", (c) => {
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return {
    x: box.left + ((x + 0.5) * box.width) / width,
    y: box.top + ((y + 0.5) * box.height) / height,
  };
}

async function centreOf(page, selector) {
  const box = await (await page.$(selector)).boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// One script line as real input, as the native helper plays it.
async function act(page, line, state) {
  const [verb, a, b] = line.split(" ");
  switch (verb) {
    case "key":
      await page.keyboard.down(a);
      await pause(50);
      await page.keyboard.up(a);
      break;
    case "down":
      await page.keyboard.down(a);
      state.held.add(a);
      break;
    case "up":
      await page.keyboard.up(a);
      state.held.delete(a);
      break;
    case "click": {
      const point = await clientPoint(page, Number(a), Number(b));
      await page.mouse.move(point.x, point.y);
      await page.mouse.down();
      await pause(100);
      await page.mouse.up();
      break;
    }
    case "tap": {
      const point = await clientPoint(page, Number(a), Number(b));
      await page.touchscreen.tap(point.x, point.y);
      break;
    }
    case "touch":
    case "touchdown": {
      const point = await centreOf(page, `#${a}`);
      await page.touchscreen.touchStart(point.x, point.y);
      if (verb === "touch") {
        await pause(100);
        await page.touchscreen.touchEnd();
      }
      break;
    }
    case "blur":
      await page.keyboard.press("Tab");
      break;
    case "away":
      state.other = await browser.newPage();
      await state.other.bringToFront();
      await page.waitForFunction(() => !document.hasFocus());
      break;
    case "back":
      await page.bringToFront();
      await state.other.close();
      await page.waitForFunction(() => document.hasFocus());
      break;
    case "wait":
      break;
    default:
      throw new Error(`no such step: ${line}`);
  }
}

async function waitForPictures(page, count) {
  await page.waitForFunction(
    (n) => Number(document.getElementById("screen").dataset.pictures) >= n,
    { timeout: stepTimeout }, count);
  await pause(settleMs);
  return pictures(page);
}

// Plays a scene step by step: each step must bring exactly the native number of new pictures,
// the last of them the native one; a step that ends the game must end it on the page too.
async function playScene(page, scene, first) {
  const { steps, script } = scene;
  let shown = await waitForPictures(page, first + steps[0].pictures - 1);
  assert.equal(shown, first + steps[0].pictures - 1, "pictures at the start");
  await expectCanvas(page, steps[0].page, "start");
  const state = { held: new Set() };
  for (let i = 0; i < script.length; i++) {
    const line = script[i];
    if (line.startsWith("again")) {
      assert.ok(steps[i].ended, "a game to start again");
      for (const key of state.held) await page.keyboard.up(key);
      // "again KEY": the key plays again wherever the keyboard is, here after a click on
      // the picture took it from the button; plain "again" clicks the button.
      const key = line.split(" ")[1];
      if (key) {
        await page.click("#screen");
        await page.keyboard.press(key);
      } else {
        await page.click("#again");
      }
      shown = await waitForPictures(page, shown + 1);
      await expectCanvas(page, steps[0].page, `step ${i + 1} (${line})`);
      assert.equal(await page.evaluate(() => document.body.dataset.state), "playing");
      continue;
    }
    const step = steps[i + 1];
    await act(page, line, state);
    if (step.ended) {
      await page.waitForFunction(() => document.body.dataset.state === "ended",
        { timeout: stepTimeout });
    }
    const now = await waitForPictures(page, shown + step.pictures);
    assert.equal(now - shown, step.pictures, `new pictures at step ${i + 1} (${line})`);
    shown = now;
    await expectCanvas(page, step.page, `step ${i + 1} (${line})`);
    if (step.ended) {
      assert.ok(await page.$eval("#notice", (n) => !n.hidden), "the page says the game ended");
      assert.match(await page.$eval("#notice-text", (n) => n.textContent), /ended/);
    }
  }
}

describe("the page in a browser", () => {
  test("plays the shipped world: title, the keys beside a picture at whole steps with sharp edges", async () => {
    const page = await openPage({ viewport: { width: 1600, height: 1100 } });
    assert.equal(await page.title(), "tilewalker");
    const style = await page.$eval("#screen", (c) => {
      const r = c.getBoundingClientRect();
      return { width: r.width, height: r.height, rendering: getComputedStyle(c).imageRendering };
    });
    assert.deepEqual({ width: style.width, height: style.height }, { width: 1280, height: 960 });
    assert.equal(style.rendering, "pixelated");
    const keys = await page.$eval("#keys", (k) => {
      const box = k.getBoundingClientRect();
      const picture = document.getElementById("screen").getBoundingClientRect();
      return { beside: box.left >= picture.right && box.top < picture.bottom, shown: box.width > 0,
        text: k.innerText.replace(/\s+/g, " ") };
    });
    assert.ok(keys.shown && keys.beside, "the keys stand beside the picture");
    for (const says of [/← ↑ → ↓ step: one tap, one step/, /Space jump/, /Esc, held quit the game/,
      /Click Okay back to the start after a death/, /Holding Esc ends the game/]) {
      assert.match(keys.text, says);
    }
    // Arrows, Space and the paging keys stay with the game; a letter goes on to the browser.
    await page.evaluate(() => {
      window.keptKeys = {};
      window.addEventListener("keydown", (e) => (window.keptKeys[e.code] = e.defaultPrevented));
    });
    for (const key of ["ArrowDown", "ArrowLeft", "Space", "PageDown", "End", "KeyR"]) {
      await page.keyboard.press(key);
    }
    assert.deepEqual(await page.evaluate(() => window.keptKeys), {
      ArrowDown: true, ArrowLeft: true, Space: true, PageDown: true, End: true, KeyR: false,
    });
    assert.equal(await page.evaluate(() => document.scrollingElement.scrollTop), 0);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("keys, mouse and Esc give the native harness's pictures, step for step", async () => {
    const scene = nativeSteps("play", smallWorld);
    const page = await openPage({ viewport: { width: 1600, height: 1100 } });
    const first = await openWorld(page, smallWorld);
    await playScene(page, scene, first);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("a lost focus lets go of every held key: Tab from the canvas, or another tab", async () => {
    const page = await openPage();
    await openWorld(page, smallWorld);
    // Arrows held are no move of their own, so only the game's held-key state shows the release.
    const heldBecomes = (code, value) => page.waitForFunction(
      (c, v) => window.tilewalker._keyIsHeld(c) === v, { timeout: stepTimeout }, code, value);
    const right = 77, down = 80;
    await page.keyboard.down("ArrowRight");
    await page.keyboard.down("ArrowDown");
    await heldBecomes(right, 1);
    await heldBecomes(down, 1);
    await page.keyboard.press("Tab");
    await heldBecomes(right, 0);
    await heldBecomes(down, 0);
    await page.keyboard.up("ArrowRight");
    await page.keyboard.up("ArrowDown");

    await page.focus("#screen");
    await page.keyboard.down("ArrowRight");
    await heldBecomes(right, 1);
    const other = await browser.newPage();
    await other.bringToFront();
    await page.waitForFunction(() => !document.hasFocus());
    await heldBecomes(right, 0);
    await page.bringToFront();
    await other.close();
    await page.keyboard.up("ArrowRight");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("a touch screen: buttons beside the picture send the keys, a tap clicks", async () => {
    const plain = await openPage();
    assert.equal(await plain.$eval("#touch", (t) => getComputedStyle(t).display), "none",
      "no touch buttons with a mouse and keyboard");
    await plain.close();

    const scene = nativeSteps("touch", smallWorld);
    // A phone's dense screen: the picture fits by whole steps of device pixels.
    const page = await openPage({ touch: true, viewport: { width: 900, height: 700, deviceScaleFactor: 2 } });
    assert.deepEqual(await page.$eval("#screen", (c) => c.getBoundingClientRect().width * devicePixelRatio), 1280);
    assert.notEqual(await page.$eval("#touch", (t) => getComputedStyle(t).display), "none");
    const first = await openWorld(page, smallWorld);
    await playScene(page, scene, first);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("a data folder, or its files, dropped on the page starts the game on it", async () => {
    const scene = nativeSteps("start", smallWorld);
    const page = await openPage();
    const data = path.join(smallWorld, "data");
    await playScene(page, scene, await dropFolder(page, data));
    const files = fs.readdirSync(data).map((name) => path.join(data, name));
    await playScene(page, scene, await dropFolder(page, files));
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("a broken world plays what loaded, as natively, and the page stays up", async () => {
    const scene = nativeSteps("bad", badWorld);
    const page = await openPage();
    const first = await openWorld(page, badWorld);
    await playScene(page, scene, first);
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  // The world's folder opened, where the native game starts in it, and what the page says. A
  // map of 256 MB of nothing but zeros holds no row at all: what the page gives of it, the
  // game draws as it draws the whole file.
  test("a world with 3 GiB files plays: stray ones unread, a picture read where the game reads",
    async () => {
      const zeroMap = path.join(scratch, "zero map");
      fs.cpSync(smallWorld, zeroMap, { recursive: true });
      fs.rmSync(path.join(zeroMap, "data", "map.txt"));
      writeSparse(path.join(zeroMap, "data", "MAP.txt"), 256 * 1024 ** 2);
      const worlds = [
        [strayWorld, strayWorld, openWorld, ""],
        [nestedWorld, path.join(nestedWorld, "my world"), dropFolder, ""],
        [zeroMap, zeroMap, openWorld,
          "zero map/data/MAP.txt is 268 MB: the game was given its first 34 MB only."],
      ];
      for (const [world, started, open, says] of worlds) {
        const scene = nativeSteps("start", started);
        const page = await openPage();
        const first = await open(page, world);
        await playScene(page, scene, first);
        assert.equal(await page.$eval("#message", (m) => m.textContent), says, world);
        assert.deepEqual(page.errors, []);
        await page.close();
      }
    });

  // Each folder that holds no world, opened either way: the game starts without a world (the
  // black screen), and the page says why in its own words, to stay until the next world.
  test("a folder that cannot be played: the black screen, and the page says why", async () => {
    const folder = (name, files = {}) => {
      const root = path.join(scratch, "unplayable", name);
      fs.mkdirSync(root, { recursive: true });
      for (const [file, text] of Object.entries(files)) {
        fs.mkdirSync(path.dirname(path.join(root, file)), { recursive: true });
        fs.writeFileSync(path.join(root, file), text);
      }
      return root;
    };
    const cases = [
      { world: folder("notes", { "readme.txt": "no world here\n" }),
        says: /^“notes” holds no world: there is no data folder in it, and it is not one\./ },
      { world: folder("empty data",
          { "Data/readme.txt": "nothing the game reads\n", "Data/maps/map.txt": "1,1\n" }),
        says: /^The data folder of “empty data” holds none of the game's files \(map\.txt, / },
      { world: folder("two", { "one/data/map.txt": "1,1\n0\n", "other/DATA/map.txt": "1,1\n0\n" }),
        says: /^“two” holds several worlds \(one, other\): open one of them\.$/ },
    ];
    const page = await openPage();
    for (const { world, says } of cases) {
      const scene = nativeSteps("start", world);
      for (const open of [openWorld, dropFolder]) {
        const first = await open(page, world);
        await playScene(page, scene, first);
        await pause(1000); // long enough for a person to read it, and for the game to speak
        const line = await page.$eval("#message", (m) => m.textContent);
        assert.match(line, says, `${path.basename(world)} by ${open.name}`);
        assert.doesNotMatch(line, /\/own|start the game from/);
      }
    }
    // The chooser gives nothing for a folder without files.
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
    await chooser.accept([folder("nothing")]);
    await page.waitForFunction(() => document.getElementById("message").textContent !== "",
      { timeout: stepTimeout });
    assert.equal(await page.$eval("#message", (m) => m.textContent), "That folder holds no files.");
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test("the site carries a gzip and a brotli twin of each file, and was served compressed", async () => {
    const files = fs.readdirSync(site).filter((name) => !/\.(gz|br)$/.test(name));
    assert.ok(files.includes("tilewalker.wasm") && files.includes("page.js"), files.join(" "));
    for (const name of files) {
      const bytes = fs.readFileSync(path.join(site, name));
      const twin = (suffix) => fs.readFileSync(path.join(site, `${name}.${suffix}`));
      assert.ok(zlib.gunzipSync(twin("gz")).equals(bytes), `${name}.gz`);
      assert.ok(zlib.brotliDecompressSync(twin("br")).equals(bytes), `${name}.br`);
    }
    const before = server.counter.compressed;
    await (await openPage()).close();
    assert.ok(server.counter.compressed > before, "the browser took the gzip twins");
  });
});

describe("scripts/web", () => {
  test("a world with no data folder: one line, and nothing built", () => {
    const run = spawnSync("bash", [path.join(here, "../../scripts/web"), "--world", noDataWorld],
      { encoding: "utf8", timeout: 60000 });
    assert.equal(run.status, 2);
    assert.equal(run.stdout, "");
    assert.equal(run.stderr, `scripts/web: cannot play ${noDataWorld}: ` +
      "no data folder in it, and it is not a data folder\n");
  });

  // The server it starts sends the site's twins to a browser that takes them, and plain files
  // to one that does not; it builds first, which costs little when the site is up to date.
  test("serves the site compressed", async (t) => {
    const port = await new Promise((resolve) => {
      const probe = net.createServer().listen(0, "127.0.0.1", () => {
        const { port: free } = probe.address();
        probe.close(() => resolve(free));
      });
    });
    const run = spawn("bash", [path.join(here, "../../scripts/web"), "--port", String(port)],
      { detached: true, stdio: "ignore", env: { ...process.env, JOBS: process.env.JOBS ?? "6" } });
    t.after(() => process.kill(-run.pid));
    const url = `http://127.0.0.1:${port}/tilewalker.wasm`;
    const get = (encoding) => new Promise((resolve, reject) => {
      http.get(url, { headers: { "Accept-Encoding": encoding } }, (response) => {
        const parts = [];
        response.on("data", (part) => parts.push(part));
        response.on("end", () => resolve({ coding: response.headers["content-encoding"],
          type: response.headers["content-type"], body: Buffer.concat(parts) }));
      }).on("error", reject);
    });
    for (let tries = 0; ; tries++) {
      try {
        await get("identity");
        break;
      } catch (error) {
        if (tries > 600) throw error;
        await pause(200);
      }
    }
    const wasm = fs.readFileSync(path.join(site, "tilewalker.wasm"));
    const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b };
    for (const [asked, coding] of [["gzip, deflate, br", "br"], ["gzip", "gzip"],
      ["br;q=0, gzip", "gzip"], ["identity", undefined]]) {
      const answer = await get(asked);
      assert.equal(answer.coding, coding, asked);
      assert.equal(answer.type, "application/wasm");
      assert.ok(decode[coding](answer.body).equals(wasm), asked);
    }
  });
});
