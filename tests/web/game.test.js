// A free game against one COM character, thrown with mouse drags, to the results; the
// records kept in the browser survive EXIT and a reload, byte for byte a TAV.ini, and
// go out to a file and come back from one.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('fs');
const os = require('os');
const path = require('path');
const lib = require('./lib');
const play = require('./play');

// The records as the page keeps them: one byte per character of local storage.
const storedRecords = (page) => page.evaluate(() => {
  const text = localStorage.getItem('tarvelo:TAV.ini');
  return text === null ? null : Array.from(text, (c) => c.charCodeAt(0));
});
const recordLines = (bytes) => Buffer.from(bytes).toString('latin1').split('\r\n');

test('a free game in a browser', async (t) => {
  const env = await lib.start();
  t.after(env.stop);
  let page = await lib.openPage(env.browser, env.server.url);
  let startPurse = 0;

  await t.test('set up: first start, speed fast from the popup menu', async () => {
    await play.firstStart(page);
    await lib.windowShown(page);
    startPurse = (await lib.probe(page)).purse;
    await play.clickAt(page, 450, 115 + 39 * 6 + 10);   // OPTION
    await play.chooseMenu(page, 'スピード', '速い');
    assert.strictEqual((await lib.probe(page)).speed, 0);
  });

  await t.test('against one COM character, every ball thrown by a drag, to the results', async () => {
    await play.clickAt(page, 450, 131);     // FREE GAME
    await lib.waitFor(page, 'the select screen', (s) => s.screen === 3);
    await play.pause(800);
    await play.clickAt(page, 445, 45);      // the open character, as COM
    await play.pause(600);
    await play.clickAt(page, 390, 405);     // NEXT
    let throws = 0;
    const hooks = {};
    for (;;) {
      const s = await lib.waitFor(page, 'a ball to throw or the results',
        (s) => (s.screen === 1 && !s.released) || s.screen === 7, 120000);
      if (s.screen === 7) break;
      // Both buttons hook (left to the left, right to the right); the middle one does not.
      const button = ['middle', 'left', 'right'][throws % 3];
      await play.throwBall(page, s, button, async () => { hooks[button] = (await lib.probe(page)).hook; });
      ++throws;
      assert.ok(throws <= 21, 'more balls than a game has');
      await lib.waitFor(page, 'the ball to roll', (s) => s.screen !== 1 || s.released, 10000);
    }
    assert.ok(throws >= 10, `only ${throws} balls`);
    assert.strictEqual(await page.$('.tv-menu'), null, 'a right drag opened a menu');
    // Four held moves: the left button hooks -4, the right +4, the middle not at all.
    assert.deepStrictEqual(hooks, { middle: 0, left: -4, right: 4 });
    const s = await lib.probe(page);
    assert.deepStrictEqual(s.seatActive.slice(0, 3), [1, 2, 0]);
    // Each seat ends with a total a game can have (the sheet itself is the game's own,
    // held to the desktop's by the cross-play test).
    for (const seat of [0, 1]) assert.ok(s.seatTotal[seat] >= 0 && s.seatTotal[seat] <= 300, `seat ${seat} total ${s.seatTotal[seat]}`);
    // The results screen: its two buttons are drawn at the bottom right.
    await play.pause(500);
    const buttons = await lib.backPixels(page, 333, 392, 230, 28);
    assert.ok(new Set(buttons).size > 20, 'no buttons on the results screen');
  });

  await t.test('EXIT saves; after a reload the purse and the games played are still there', async () => {
    const before = await lib.probe(page);
    await play.clickAt(page, 506, 405);     // the results' second button: the title
    await lib.waitFor(page, 'the title', (s) => s.screen === 0);
    await play.pause(500);
    await play.clickAt(page, 450, 404);     // EXIT
    await page.waitForFunction(() => TV.ended, { timeout: 10000 });
    const bytes = await storedRecords(page);
    const lines = recordLines(bytes);
    assert.strictEqual(lines.length, 304);   // 303 lines, each ended by CR LF
    assert.strictEqual(lines[303], '');
    assert.strictEqual(lines[15], ' 1 ');   // games played

    page = await lib.openPage(env.browser, env.server.url);
    await lib.windowShown(page);
    const after = await lib.probe(page);
    assert.strictEqual(after.gamesPlayed, 1);
    // Every start of the program gives $1,000.
    assert.strictEqual(after.purse, before.purse + 1000);
    assert.ok(before.purse >= startPurse - 1000);
    assert.strictEqual(after.speed, 0);
  });

  await t.test('the records download as TAV.ini, byte for byte', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tarvelo-download-'));
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
    await page.click('#save-records');
    const file = path.join(dir, 'TAV.ini');
    for (let i = 0; i < 100 && !fs.existsSync(file); ++i) await play.pause(100);
    assert.deepStrictEqual(fs.readFileSync(file), Buffer.from(await storedRecords(page)));
    fs.rmSync(dir, { recursive: true, force: true });
  });

  await t.test('a TAV.ini loaded from a file replaces the records, byte for byte', async () => {
    const bytes = await storedRecords(page);
    const lines = recordLines(bytes);
    lines[18] = ' 123456 ';   // the purse
    const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tarvelo-ini-')), 'TAV.ini');
    const changed = Buffer.from(lines.join('\r\n'), 'latin1');
    fs.writeFileSync(file, changed);
    const input = await page.$('#records-file');
    const reloaded = page.waitForNavigation({ waitUntil: 'load' });
    await input.uploadFile(file);
    await reloaded;
    assert.deepStrictEqual(Buffer.from(await storedRecords(page)), changed);
    await lib.windowShown(page);
    assert.strictEqual((await lib.probe(page)).purse, 123456 + 1000);
    // The name stays in Shift-JIS: "レイン".
    assert.strictEqual(Buffer.from(recordLines(await storedRecords(page))[20], 'latin1').toString('hex'), '838c83438393');
  });
});
