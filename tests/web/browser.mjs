// What the browser tests and benchmarks share: a static server for the built page on
// 127.0.0.1 that counts what it sends (plain, or the site's gzip twins), and Debian's Chromium,
// headless, on a fresh profile.
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};

// Serves `folder` as a static host would; `sent` counts the bytes of every body it sent. With
// `precompressed`, a file's .gz twin goes to a browser that takes gzip, as hosts that use the
// site's twins send them.
export async function serve(folder, { precompressed = false } = {}) {
  const counter = { sent: 0, compressed: 0 };
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const headers = {
      "Content-Type": types[path.extname(file)] ?? "application/octet-stream",
      "Cache-Control": "no-cache",
    };
    let sent = file;
    const takesGzip = /\bgzip\b/.test(request.headers["accept-encoding"] ?? "");
    if (precompressed && takesGzip && fs.existsSync(`${file}.gz`)) {
      sent = `${file}.gz`;
      headers["Content-Encoding"] = "gzip";
      headers.Vary = "Accept-Encoding";
      counter.compressed++;
    }
    const body = fs.readFileSync(sent);
    counter.sent += body.length;
    response.writeHead(200, { ...headers, "Content-Length": body.length });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    counter,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// Chromium without a sandbox only as root, where it refuses to start with one; the rest keeps
// it from reaching out to a network it does not have.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "page-chromium-"));
  const args = [
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium",
    headless: "new",
    args,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}
