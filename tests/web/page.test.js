// The page loads, the title is drawn, the menu lights up under the pointer, the host
// item is greyed, and the name is typed in a real text input.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const lib = require('./lib');
const play = require('./play');

const isRed = (p) => ((p >> 16) & 255) > 150 && ((p >> 8) & 255) < 90 && (p & 255) < 90;
const count = (pixels, f) => pixels.reduce((n, p) => n + (f(p) ? 1 : 0), 0);

test('the title in a browser', async (t) => {
  const env = await lib.start();
  t.after(env.stop);
  const page = await lib.openPage(env.browser, env.server.url);

  await t.test('a first start asks for the records file and shows the title', async () => {
    const [notice, question] = await play.firstStart(page);
    assert.strictEqual(notice.title, '注意');
    assert.strictEqual(question.title, 'ファイル関連エラー');
    await lib.waitFor(page, 'the title', (s) => s.screen === 0);
    await lib.windowShown(page);
  });

  await t.test('the title is the title background, pixel for pixel, with the host item greyed', async () => {
    // The right half above the host item: the menu captions and the logo as painted.
    const drawn = await lib.backPixels(page, 298, 0, 300, 228);
    const sheet = await lib.sheetPixels(page, 'BACK_Moto', 298, 0, 300, 228);
    const same = drawn.filter((p, i) => p === sheet[i]).length;
    assert.ok(same === drawn.length, `${drawn.length - same} pixels differ from the sheet`);
    // The host item's row, washed out grey.
    const row = await lib.backPixels(page, 340, 232, 220, 26);
    const clean = await lib.sheetPixels(page, 'BACK_Moto', 340, 232, 220, 26);
    const greyed = row.filter((p, i) => p === ((clean[i] >> 1) & 0x7f7f7f) + 0x404040).length;
    assert.strictEqual(greyed, row.length);
    // The record panel has its texts: the name box holds the name's letters.
    const name = await lib.backPixels(page, 40, 16, 220, 26);
    const emptyName = await lib.sheetPixels(page, 'BACK_Moto', 40, 16, 220, 26);
    assert.ok(name.filter((p, i) => p !== emptyName[i]).length > 50, 'no name drawn');
  });

  await t.test('the menu item under the pointer gets the red frame; the host item does not', async () => {
    const frameOf = (i) => lib.backPixels(page, 333, 115 + 38 * i, 233, 33);
    assert.strictEqual(count(await frameOf(1), isRed), 0);
    await play.moveTo(page, 400, 115 + 39 * 1 + 10);
    await page.waitForFunction(() => true);
    await play.pause(300);
    assert.ok(count(await frameOf(1), isRed) > 300, 'item 1 is not framed in red');
    await play.moveTo(page, 400, 115 + 39 * 3 + 10);
    await play.pause(300);
    assert.strictEqual(count(await frameOf(3), isRed), 0, 'the greyed host item lit up');
    assert.ok(count(await frameOf(1), isRed) > 300, 'the last frame was not kept');
  });

  await t.test('choosing the host item only says that a page cannot host', async () => {
    const status = () => lib.backPixels(page, 4, 373, 288, 20);
    const before = await status();
    await play.clickAt(page, 400, 115 + 39 * 3 + 10);
    await play.pause(500);
    const after = await status();
    assert.ok(after.filter((p, i) => p !== before[i]).length > 100, 'no status line');
    assert.strictEqual((await lib.probe(page)).screen, 0);
  });

  await t.test('the name is typed in an HTML input over the canvas and held in full width', async () => {
    await play.clickAt(page, 150, 28);
    await page.waitForFunction(() => !document.getElementById('chat').hidden
      && document.activeElement === document.getElementById('chat'), { timeout: 5000 });
    const box = await page.$eval('#chat', (c) => { const r = c.getBoundingClientRect(); return [r.width, r.height]; });
    assert.ok(box[0] > 200 && box[1] > 10, `the input is ${box}`);
    await page.$eval('#chat', (c) => { c.value = ''; });
    await page.keyboard.type('Abc1');
    await page.keyboard.press('Enter');
    await lib.waitFor(page, 'the new name', (s) => s.playerName === 'Ａｂｃ１', 5000);
    assert.ok(await page.$eval('#chat', (c) => c.hidden));
  });

  await t.test('a right press outside the canvas opens the popup menu; Escape closes it', async () => {
    const r = await page.$eval('#screen', (c) => { const b = c.getBoundingClientRect(); return [b.left, b.top, b.width / 640]; });
    await page.mouse.move(r[0] + 5 * r[2], r[1] + 5 * r[2]);
    await page.mouse.down({ button: 'right' });
    await page.mouse.up({ button: 'right' });
    await page.waitForSelector('.tv-menu li[data-caption="スピード"]', { timeout: 5000 });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.querySelector('.tv-menu'), { timeout: 5000 });
    assert.strictEqual((await lib.probe(page)).screen, 0);
  });

  assert.deepStrictEqual(page.errors.filter((e) => !/404/.test(e)), []);
});
