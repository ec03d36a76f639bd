// Moves of a player on the page: clicks on canvas pixels, answering message boxes,
// choosing from the popup menu, and throwing a ball with a mouse drag.
'use strict';
const lib = require('./lib');

const pause = (ms) => new Promise((r) => setTimeout(r, ms));

async function moveTo(page, x, y) {
  const p = await lib.backPoint(page, x, y);
  await page.mouse.move(p.x, p.y);
}

// As a person clicks: a move onto the place first (the game acts on what the last
// move pointed at), then the click.
async function clickAt(page, x, y, button = 'left') {
  await moveTo(page, x - 4, y);
  await pause(60);
  await moveTo(page, x, y);
  await pause(60);
  await page.mouse.down({ button });
  await pause(30);
  await page.mouse.up({ button });
  await pause(60);
}

// Waits for a message box and answers it; returns its title and text.
async function answerBox(page, answer = 'ok', ms = 20000) {
  const sel = `.tv-box button[data-answer="${answer}"]`;
  await page.waitForSelector(sel, { timeout: ms });
  const box = await page.$eval('.tv-box', (b) => ({
    title: b.querySelector('.tv-title').textContent, text: b.querySelector('.tv-text').textContent }));
  const el = await page.$('.tv-box');
  await page.click(sel);
  await page.waitForFunction((b) => !b.isConnected, { timeout: 5000 }, el);
  return box;
}

// Chooses an entry of the open popup menu by its captions, submenu first.
async function chooseMenu(page, ...captions) {
  for (let i = 0; i < captions.length; ++i) {
    const sel = `.tv-menu li[data-caption="${captions[i]}"]`;
    await page.waitForSelector(sel, { timeout: 5000 });
    const handle = await page.$(sel);
    const box = await handle.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await pause(80);
    if (i === captions.length - 1) await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  }
  await page.waitForFunction(() => !document.querySelector('.tv-menu'), { timeout: 5000 });
}

// The first start on a fresh browser profile: the notice, then OK to a new TAV.ini.
async function firstStart(page) {
  const notice = await answerBox(page, 'ok');
  const question = await answerBox(page, 'ok');
  return [notice, question];
}

// Grabs the ball where the game put it and drags it up, with the middle button (no
// hook) unless told otherwise; the first move without a button lets it go up the lane.
async function throwBall(page, state, button = 'middle', whileHeld = null) {
  const x = state.ballX, y = state.ballY;
  await moveTo(page, x, y);
  await pause(40);
  await page.mouse.down({ button });
  for (let step = 1; step <= 4; ++step) {
    await pause(40);
    await moveTo(page, x, y - 5 * step);
  }
  await pause(40);
  if (whileHeld) await whileHeld();
  await page.mouse.up({ button });
  await pause(40);
  await moveTo(page, x, 350);
}

module.exports = { pause, moveTo, clickAt, answerBox, chooseMenu, firstStart, throwBall };
