// The web page's budgets, measured in the system Chromium (headless) on this machine:
//   node bench/web/budgets.js [SITE]     (SITE: build-web/site; scripts/web.sh build)
// - download: every file the page fetches, as served and gzip-compressed;
// - title: load to the first whole picture of the title, five fresh loads (median);
// - idle CPU: all of the browser's processes over 10 s on the title, tune off and on;
// - roll pace: time between two pictures of a rolling ball (the game waits 38 ms).
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const lib = require('../../tests/web/lib');
const play = require('../../tests/web/play');

const site = path.resolve(process.argv[2] || path.join(__dirname, '../../build-web/site'));
process.env.TARVELO_SITE = site;
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

function downloadSize() {
  let raw = 0, gz = 0, files = 0;
  const walk = (dir) => {
    for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
      const p = path.join(dir, e.name);
      if (e.isDirectory()) { walk(p); continue; }
      const bytes = fs.readFileSync(p);
      raw += bytes.length;
      gz += zlib.gzipSync(bytes, { level: 9 }).length;
      ++files;
    }
  };
  walk(site);
  return { files, raw, gz };
}

// CPU seconds (user + system) of a process and all its descendants.
function treeCpu(root) {
  const tick = 100;
  const procs = new Map();
  for (const d of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(d)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      procs.set(Number(d), { ppid: Number(f[1]), cpu: (Number(f[11]) + Number(f[12])) / tick });
    } catch (e) { /* gone */ }
  }
  let total = 0;
  const want = new Set([root]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, p] of procs) if (!want.has(pid) && want.has(p.ppid)) { want.add(pid); grew = true; }
  }
  for (const pid of want) if (procs.has(pid)) total += procs.get(pid).cpu;
  return total;
}

(async () => {
  const size = downloadSize();
  console.log(`download: ${size.files} files, ${(size.raw / 1e6).toFixed(2)} MB as served, ` +
    `${(size.gz / 1e6).toFixed(2)} MB gzip-compressed (budget 15 MB compressed)`);

  const env = await lib.start();
  try {
    let page = await lib.openPage(env.browser, env.server.url);
    await play.firstStart(page);
    await lib.windowShown(page);
    // Title: fresh loads of a page whose records exist (no first-run questions).
    const titles = [];
    for (let i = 0; i < 5; ++i) {
      await page.close();
      page = await lib.openPage(env.browser, env.server.url);
      await page.waitForFunction(() => TV.firstFullFrameAt, { timeout: 20000 });
      titles.push(await page.evaluate(() => TV.firstFullFrameAt));
    }
    console.log(`title visible after load: median ${median(titles).toFixed(0)} ms of ${titles.map((t) => t.toFixed(0)).join(', ')} ` +
      '(budget 3000 ms; the game then waits 2 s for its opening sound before it takes input)');

    // Idle CPU on the title: the tune plays first; then with MIDI off.
    await lib.windowShown(page);
    const pid = env.browser.process().pid;
    const idle = async (label) => {
      const runs = [];
      for (let i = 0; i < 2; ++i) {
        const c0 = treeCpu(pid), t0 = Date.now();
        await play.pause(10000);
        runs.push(100 * (treeCpu(pid) - c0) / ((Date.now() - t0) / 1000));
      }
      console.log(`idle CPU on the title, ${label}: ${runs.map((r) => r.toFixed(2)).join(' / ')} % of a core (budget 1 %)`);
    };
    await idle('the title tune playing');
    // MIDI off is saved at once; the next start plays no tune.
    await play.clickAt(page, 450, 115 + 39 * 6 + 10);
    await play.chooseMenu(page, 'サウンド', 'MIDI');
    await page.close();
    page = await lib.openPage(env.browser, env.server.url);
    await lib.windowShown(page);
    await play.pause(5000);
    await idle('tunes off');
    const blank = await env.browser.newPage();
    await page.close();
    page = blank;
    await play.pause(3000);
    await idle('reference: the same browser with an empty page');
    page = await lib.openPage(env.browser, env.server.url);
    await lib.windowShown(page);

    // Roll pace: one ball of a free game, every picture of the lane timed.
    await play.clickAt(page, 450, 131);
    await lib.waitFor(page, 'select', (s) => s.screen === 3);
    await play.pause(800);
    await play.clickAt(page, 445, 45);
    await play.pause(600);
    await play.clickAt(page, 390, 405);
    const s = await lib.waitFor(page, 'a ball', (s) => s.screen === 1 && !s.released, 60000);
    await page.evaluate(() => { TV.laneLog = []; });
    await play.throwBall(page, s);
    await lib.waitFor(page, 'the roll', (s) => s.screen !== 1, 10000);
    await play.pause(4000);
    const log = await page.evaluate(() => TV.laneLog);
    const gaps = [];
    for (let i = 1; i < log.length; ++i) gaps.push(log[i] - log[i - 1]);
    const rolling = gaps.filter((g) => g > 30 && g < 60);
    console.log(`roll: ${rolling.length} pictures of the rolling ball, median ${median(rolling).toFixed(1)} ms apart ` +
      `(min ${Math.min(...rolling).toFixed(1)}, max ${Math.max(...rolling).toFixed(1)}); the game waits 38 ms a picture, as on the desktop`);
  } finally {
    await env.stop();
  }
})();
