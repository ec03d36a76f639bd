// Shared pieces of the page's tests: a server for the site, the system Chromium, and
// ways to read the game's state and the canvas.
'use strict';
const { spawn } = require('child_process');
const fs = require('fs');
const net = require('net');
const os = require('os');
const path = require('path');

const CHROMIUM = process.env.TARVELO_CHROMIUM || '/usr/bin/chromium';

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
    s.on('error', reject);
  });
}

async function waitForPort(port, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const ok = await new Promise((resolve) => {
      const c = net.connect(port, '127.0.0.1', () => { c.end(); resolve(true); });
      c.on('error', () => resolve(false));
    });
    if (ok) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`nothing listens on port ${port}`);
}

// Serves the site folder: with relayd when given (page and WebSocket on one port),
// else with Python's static server.
async function serve(site, relayd) {
  const port = await freePort();
  const args = relayd ? [relayd, ['--port', String(port), '--web-root', site]]
    : ['/usr/bin/python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', site]];
  const child = spawn(args[0], args[1], { stdio: ['ignore', 'pipe', 'pipe'] });
  child.stdout.on('data', () => {});
  child.stderr.on('data', () => {});
  await waitForPort(port, 10000);
  return { port, url: `http://127.0.0.1:${port}/`, stop: () => child.kill('SIGTERM') };
}

async function launch() {
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvelo-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
      '--disable-sync', '--no-first-run', '--autoplay-policy=no-user-gesture-required',
      '--disable-background-timer-throttling', '--disable-renderer-backgrounding'],
  });
  const close = async () => {
    await browser.close().catch(() => {});
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

async function openPage(browser, url) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warning') page.errors.push(m.text()); });
  await page.goto(url, { waitUntil: 'load' });
  return page;
}

const probe = (page) => page.evaluate(() => (window.Module && Module._tarvelo_probe ? TV.probe() : null));

async function waitFor(page, what, test, ms = 30000) {
  const end = Date.now() + ms;
  let last = null;
  while (Date.now() < end) {
    last = await probe(page).catch(() => null);
    if (last && test(last)) return last;
    await new Promise((r) => setTimeout(r, 50));
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}

// Pixels of the page's canvas (the 640 x 480 window picture) as RGBA bytes.
async function canvasPixels(page, x, y, w, h) {
  return page.evaluate((x, y, w, h) => Array.from(document.getElementById('screen').getContext('2d')
    .getImageData(x, y, w, h).data), x, y, w, h);
}

// A point of the canvas Back in page coordinates.
async function backPoint(page, x, y) {
  return page.evaluate((x, y) => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return { x: r.left + (21 + x + 0.5) * r.width / 640, y: r.top + (26 + y + 0.5) * r.height / 480 };
  }, x, y);
}

// Starts the site's server and a fresh browser; stop() ends both.
async function start() {
  const site = process.env.TARVELO_SITE;
  if (!site) throw new Error('TARVELO_SITE names no site');
  const server = await serve(site);
  const { browser, close } = await launch();
  return { site, server, browser, stop: async () => { await close(); server.stop(); } };
}

// Pixels of a rectangle of the canvas Back as 0xRRGGBB numbers.
async function backPixels(page, x, y, w, h) {
  const rgba = await canvasPixels(page, 21 + x, 26 + y, w, h);
  const out = [];
  for (let i = 0; i < rgba.length; i += 4) out.push((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
  return out;
}

// Pixels of a rectangle of one of the game's sheets, decoded by the page.
async function sheetPixels(page, name, x, y, w, h) {
  return page.evaluate(async (name, x, y, w, h) => {
    const blob = await (await fetch(`game/sheets/${name}.png`)).blob();
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const c = document.createElement('canvas');
    c.width = bitmap.width;
    c.height = bitmap.height;
    const g = c.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const d = g.getImageData(x, y, w, h).data;
    const out = [];
    for (let i = 0; i < d.length; i += 4) out.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return out;
  }, name, x, y, w, h);
}

// Waits until the game has shown its window (the start-up's opening wait is over).
const windowShown = (page) => page.waitForFunction(() => TV.windowShownAt, { timeout: 30000 });

module.exports = { start, backPixels, sheetPixels, windowShown, serve, launch, openPage, probe, waitFor, canvasPixels, backPoint, freePort, waitForPort };
