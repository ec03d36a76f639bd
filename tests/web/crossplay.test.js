// Cross-play: the page and two copies of the game without a window (netbot) join one
// relay and play a whole match; the score sheets of all three agree after every throw.
// Every copy takes its sheet as it reaches each barrier (when it sends "COM phase"):
// the same rolls in WebAssembly and in native code leave the same sheets.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawn } = require('child_process');
const path = require('path');
const readline = require('readline');
const lib = require('./lib');
const play = require('./play');

// A copy of the game without a window; its output lines are collected as they come.
function netbot(address, name, starter) {
  const args = [address, '--name', name];
  if (starter) args.push('--starter', String(starter));
  const child = spawn(process.env.TARVELO_NETBOT, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const bot = { child, lines: [], done: new Promise((resolve) => child.on('exit', resolve)) };
  readline.createInterface({ input: child.stdout }).on('line', (l) => bot.lines.push(l));
  return bot;
}

async function until(what, test, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (test()) return;
    await play.pause(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// The sheets a copy took, one per barrier; a barrier line repeated while waiting
// for the others is the same barrier.
const barriers = (sheets) => sheets.filter((s, i) => i === 0 || s !== sheets[i - 1]);

test('a match of the page and two windowless copies at one relay', async (t) => {
  const relayd = process.env.TARVELO_RELAYD;
  const site = process.env.TARVELO_SITE;
  const server = await lib.serve(site, relayd);   // the page and the matches on one port
  const { browser, close } = await lib.launch();
  const bots = [];
  t.after(async () => {
    for (const b of bots) b.child.kill('SIGKILL');
    await close();
    server.stop();
  });
  const address = `127.0.0.1:${server.port}`;

  // Slot 1: the copy that starts the match once three players are in.
  bots.push(netbot(address, 'イチ', 3));
  await until('the first copy to join', () => bots[0].lines.includes('joined slot 1'), 30000);

  // Slot 2: the page, joining through NET対戦（クライアント）.
  const page = await lib.openPage(browser, server.url);
  await play.firstStart(page);
  await lib.windowShown(page);
  await page.evaluate(() => {
    window.sheets = [];
    const decoder = new TextDecoder('shift_jis');
    TV.onSend = (bytes) => {
      if (bytes[0] !== 0x43 || bytes[1] !== 0x4f || bytes[2] !== 0x4d || bytes[3] !== 0x20) return;   // "COM "
      const phase = decoder.decode(bytes.subarray(4)).replace(/[\r\n]+$/, '');
      const frames = TV.probe().frames.slice(0, 3).map((f) => ({ first: f.first, second: f.second, mark: f.mark, total: f.total }));
      window.sheets.push(JSON.stringify({ phase, frames }));
    };
  });
  await play.clickAt(page, 450, 115 + 39 * 4 + 10);
  await lib.waitFor(page, 'the address entry', (s) => s.screen === 10);
  await page.waitForFunction(() => !document.getElementById('chat').hidden, { timeout: 5000 });
  await page.$eval('#chat', (c) => { c.value = ''; c.focus(); });
  await page.keyboard.type(address);
  await page.keyboard.press('Enter');
  const joined = await lib.waitFor(page, 'the page to join', (s) => s.screen === 12 && s.ownSlot === 2, 20000);
  assert.strictEqual(joined.ownSlot, 2);

  // Slot 3: the second windowless copy; its arrival starts the match.
  bots.push(netbot(address, 'サン', 0));

  // The page throws its own balls, as a player, until the match is over.
  let throws = 0;
  for (;;) {
    const s = await lib.waitFor(page, 'a ball of the page or the end of the match',
      (s) => (s.screen === 1 && !s.released) || (throws > 0 && s.screen === 12),
      180000);
    if (s.screen !== 1) break;
    await play.throwBall(page, s);
    ++throws;
    assert.ok(throws <= 21, 'more balls than a game has');
    await lib.waitFor(page, 'the ball to roll', (s) => s.screen !== 1 || s.released, 10000);
  }
  assert.ok(throws >= 10, `the page threw only ${throws} balls`);
  await Promise.all(bots.map((b) => Promise.race([b.done, play.pause(60000)])));

  const pageSheets = barriers(await page.evaluate(() => window.sheets));
  const botSheets = bots.map((b) => barriers(b.lines.filter((l) => l.startsWith('{'))));
  assert.ok(pageSheets.length >= 60, `only ${pageSheets.length} barriers`);
  for (const [i, sheets] of botSheets.entries()) {
    assert.strictEqual(sheets.length, pageSheets.length, `copy ${i + 1} passed ${sheets.length} barriers, the page ${pageSheets.length}`);
    for (let k = 0; k < sheets.length; ++k) assert.strictEqual(sheets[k], pageSheets[k], `copy ${i + 1}, barrier ${k + 1}`);
  }
  assert.deepStrictEqual(page.errors.filter((e) => !/404/.test(e)), []);
});
