// The page side of the game in a browser.
//
// The game itself (tarvelo.js / tarvelo.wasm) composes every frame, decides
// everything and waits where it always waits. This file gives it a window: it paints
// the frames the game hands over, queues the player's mouse and keys and the
// sockets' events until the game asks for them, shows the game's message boxes and
// popup menu, rasterises glyphs with the page's own IPAGothic, plays sounds through
// Web Audio, and keeps TAV.ini in local storage.
'use strict';

const TV = (() => {
  const W = 640, H = 480;                          // the window's picture
  const CX = 21, CY = 26, CW = 598, CH = 428;      // the canvas Back inside it
  const GAME = 'game/';                            // the game's folder beside the page
  const STORE = 'tarvelo:';                        // local storage keys of the game's files

  const frame = document.getElementById('frame');
  const stage = document.getElementById('stage');
  const screen = document.getElementById('screen');
  const chat = document.getElementById('chat');
  const chatList = document.getElementById('chat-list');
  const notice = document.getElementById('notice');
  const g = screen.getContext('2d', { alpha: false });
  g.fillStyle = '#000';
  g.fillRect(0, 0, W, H);
  const backImage = g.createImageData(CW, CH);

  const tv = {};
  let files = new Set();          // the files served in the game's folder
  let quitting = false;
  let modal = null;               // the open message box or menu
  let presented = false;

  // ---- Events the game takes ------------------------------------------------------------------
  // Kinds: 1 canvas move, 2 canvas press, 3 window press, 4 key, 5 window closed,
  // 10..13 socket opened, data, closed, failed.
  const queue = [];
  let pendingBytes = null;
  let waiter = null;

  function push(ev) {
    if (quitting) return;
    queue.push(ev);
    if (waiter) waiter();
  }

  tv.nextEvent = (ptr) => {
    const ev = queue.shift();
    if (!ev) return 0;
    const heap = Module.HEAP32, at = ptr >> 2;
    for (let i = 1; i < ev.length && i <= 8; ++i) if (typeof ev[i] === 'number') heap[at + i - 1] = ev[i] | 0;
    if (ev[0] === 11) pendingBytes = ev.bytes;
    return ev[0];
  };
  tv.takeBytes = (ptr) => {
    if (pendingBytes) Module.HEAPU8.set(pendingBytes, ptr);
    pendingBytes = null;
  };

  // ---- Time -----------------------------------------------------------------------------------
  const channel = new MessageChannel();
  const yields = [];
  channel.port1.onmessage = () => { const r = yields.shift(); if (r) r(); };
  // Back to the browser for one turn of its loop, without the minimum delay of a timer.
  tv.yieldNow = () => new Promise((resolve) => { yields.push(resolve); channel.port2.postMessage(0); });
  tv.sleep = async (ms) => {
    const end = performance.now() + ms;
    // A timer fires a little late, and timers chained from timers wait at least 4 ms:
    // the timer takes all but the last 2 ms, and the loop is turned until the time is
    // up, so the game's paced waits (38 ms a picture of the roll) keep their length.
    if (ms >= 6) await new Promise((resolve) => setTimeout(resolve, ms - 2));
    while (performance.now() < end) await tv.yieldNow();
    if (ms <= 0) await tv.yieldNow();
  };
  tv.waitForEvent = (ms) => new Promise((resolve) => {
    if (queue.length) { resolve(); return; }
    const done = () => { clearTimeout(timer); waiter = null; resolve(); };
    const timer = setTimeout(done, Math.max(0, ms));
    waiter = done;
  });

  // ---- The picture ----------------------------------------------------------------------------
  const back32 = new Uint32Array(backImage.data.buffer);
  tv.present = (ptr, stride, x, y, w, h) => {
    // The game's 0x00RRGGBB pixels into the canvas's bytes R, G, B, A (read as one
    // little-endian word: 0xAABBGGRR).
    const src = Module.HEAPU32;
    for (let row = y; row < y + h; ++row) {
      let s = (ptr >> 2) + row * stride + x;
      const end = s + w;
      let d = row * CW + x;
      while (s < end) {
        const p = src[s++];
        back32[d++] = 0xff000000 | ((p & 0xff) << 16) | (p & 0xff00) | ((p >>> 16) & 0xff);
      }
    }
    g.putImageData(backImage, CX, CY, x, y, w, h);
    // For the measurements: when the whole canvas was first shown, and (when asked
    // for) the time of every picture of the lane.
    if (w === CW && h === CH && !tv.firstFullFrameAt) tv.firstFullFrameAt = performance.now();
    if (tv.laneLog && x === 300 && w === 295) tv.laneLog.push(performance.now());
    if (!presented) {
      presented = true;
      notice.hidden = true;
      tv.firstFrameAt = performance.now();
    }
  };
  tv.showWindow = () => { notice.hidden = true; tv.windowShownAt = performance.now(); };
  tv.closeWindow = () => { chat.hidden = true; };

  // Whole-number scaling in device pixels, so every game pixel stays a sharp square:
  // the largest that fits (window size 0, the default) or the size the player chose
  // (1, 2, 3 times, as far as it fits); in full screen, a smooth fill if he asked for
  // one. The choice is remembered by the browser.
  let scale = 1;
  let windowSize = 0, smoothFill = false;
  try {
    const kept = (localStorage.getItem(STORE + 'window') || '').split(' ');
    windowSize = Math.max(0, Math.min(3, Number(kept[0]) || 0));
    smoothFill = kept[1] === '1';
  } catch (e) { /* no storage */ }
  const keepWindow = () => {
    try { localStorage.setItem(STORE + 'window', `${windowSize} ${smoothFill ? 1 : 0}`); } catch (e) { /* full */ }
  };
  function largestFit() {
    const box = frame.getBoundingClientRect();
    return Math.max(1, Math.floor(Math.min(box.width / W, box.height / H)));
  }
  function layOut() {
    const dpr = window.devicePixelRatio || 1;
    const box = frame.getBoundingClientRect();
    const fits = Math.max(1, Math.floor(Math.min(box.width * dpr / W, box.height * dpr / H)));
    const smooth = smoothFill && !!document.fullscreenElement;
    if (smooth) {
      scale = Math.min(box.width / W, box.height / H);
    } else {
      const k = windowSize > 0 ? Math.min(fits, Math.max(1, Math.round(windowSize * dpr))) : fits;
      scale = k / dpr;
    }
    screen.style.imageRendering = smooth ? 'auto' : '';
    stage.style.transform = `scale(${scale})`;
    document.documentElement.style.setProperty('--ui-scale', String(Math.max(1, scale)));
    stage.style.left = `${Math.max(0, Math.floor((box.width - W * scale) / 2))}px`;
    stage.style.top = `${Math.max(0, Math.floor((box.height - H * scale) / 2))}px`;
  }
  window.addEventListener('resize', layOut);
  document.addEventListener('fullscreenchange', layOut);
  layOut();

  tv.setWindowSize = (size) => { windowSize = Math.max(0, Math.min(3, size)); keepWindow(); layOut(); };
  tv.windowSize = () => windowSize;
  tv.largestWindowSize = largestFit;
  tv.setSmoothFill = (on) => { smoothFill = on; keepWindow(); layOut(); };
  tv.smoothFill = () => smoothFill;

  tv.fullScreen = (on) => {
    if (on && !document.fullscreenElement && frame.requestFullscreen) frame.requestFullscreen().catch(() => {});
    if (!on && document.fullscreenElement) document.exitFullscreen().catch(() => {});
  };

  // ---- Mouse ----------------------------------------------------------------------------------
  let lastPointer = { x: 0, y: 0 };
  let captured = false;
  let heldButtons = 0;
  const buttonBit = (b) => (b === 0 ? 1 : b === 2 ? 2 : b === 1 ? 4 : 0);
  const shiftBits = (e) => (e.shiftKey ? 1 : 0) | (e.ctrlKey ? 2 : 0) | (e.altKey ? 4 : 0);
  function windowPoint(e) {
    const r = screen.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * W / r.width), Math.floor((e.clientY - r.top) * H / r.height)];
  }
  const onBack = (x, y) => x >= CX && x < CX + CW && y >= CY && y < CY + CH;

  function press(e) {
    const [x, y] = windowPoint(e);
    if (captured || onBack(x, y)) {
      // While a button is held the canvas keeps the mouse, even outside itself.
      captured = true;
      try { screen.setPointerCapture(e.pointerId); } catch (err) { /* already gone */ }
      push([2, buttonBit(e.button), shiftBits(e), x - CX, y - CY]);
    } else {
      push([3, buttonBit(e.button), shiftBits(e), x, y]);
    }
  }
  screen.addEventListener('pointerdown', (e) => {
    unlockAudio();
    lastPointer = { x: e.clientX, y: e.clientY };
    if (modal) return;
    heldButtons = e.buttons;
    press(e);
  });
  screen.addEventListener('pointermove', (e) => {
    lastPointer = { x: e.clientX, y: e.clientY };
    if (modal) return;
    if (e.button >= 0 && e.buttons !== heldButtons) {
      // Another button went down or up while one was held: a press, or nothing.
      const pressed = e.buttons & ~heldButtons;
      heldButtons = e.buttons;
      if (pressed) press(e);
      return;
    }
    const [x, y] = windowPoint(e);
    if (captured || onBack(x, y)) push([1, e.buttons & 7, shiftBits(e), x - CX, y - CY]);
  });
  let lastLetGo = 0;
  const letGo = (e) => {
    heldButtons = e.buttons || 0;
    if (heldButtons === 0) {
      captured = false;
      lastLetGo = performance.now();
      try { screen.releasePointerCapture(e.pointerId); } catch (err) { /* not held */ }
    }
  };
  screen.addEventListener('pointerup', letGo);
  screen.addEventListener('pointercancel', letGo);
  // The canvas keeps the focus where it was (the chat box) and shows no menu of its own.
  screen.addEventListener('mousedown', (e) => e.preventDefault());
  // A right drag that ends beside the picture shows no browser menu either.
  document.addEventListener('contextmenu', (e) => {
    if (captured || performance.now() - lastLetGo < 500 || stage.contains(e.target)) e.preventDefault();
  });

  // ---- Keys -----------------------------------------------------------------------------------
  const namedKeys = {
    Escape: 27, Enter: 13, Backspace: 8, Tab: 9, Shift: 16, Control: 17, Alt: 18, PageUp: 33, PageDown: 34,
    End: 35, Home: 36, ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, Insert: 45, Delete: 46,
  };
  function keyCode(e) {
    // A key that the input method takes (choosing a conversion with Enter, say) is
    // not the game's.
    if (e.isComposing || e.keyCode === 229) return 229;
    if (e.key in namedKeys) return namedKeys[e.key];
    if (/^F([1-9]|1[0-2])$/.test(e.key)) return 111 + Number(e.key.slice(1));
    if (e.keyCode >= 0x20 && e.keyCode < 0x7f) return e.keyCode;
    return 229;
  }
  document.addEventListener('keydown', (e) => {
    unlockAudio();
    if (modal) { modal.key(e); return; }
    if (quitting) return;
    const inChat = document.activeElement === chat;
    if (!inChat && e.target !== document.body && e.target !== screen) return;  // the page's own buttons
    const code = keyCode(e);
    if (code === 13 && inChat) e.preventDefault();
    push([4, code, shiftBits(e), inChat ? 1 : 0]);
  }, true);

  // ---- The chat box TEX_Chat --------------------------------------------------------------------
  tv.chatGeometry = (left, top, width, points) => {
    const px = Math.max(1, Math.round(points * 96 / 72));
    chat.style.left = `${CX + left}px`;
    chat.style.top = `${CY + top}px`;
    chat.style.width = `${Math.max(1, width)}px`;
    chat.style.fontSize = `${px}px`;
    chat.style.height = `${px + 8}px`;
  };
  tv.chatVisible = (on) => { chat.hidden = !on; };
  tv.chatEnabled = (on) => { chat.disabled = !on; };
  tv.chatFocus = () => { if (!chat.hidden) chat.focus({ preventScroll: true }); };
  tv.chatSetText = (text) => { chat.value = text; };
  tv.chatText = () => chat.value;
  tv.chatItems = (items) => {
    chatList.replaceChildren(...items.map((t) => { const o = document.createElement('option'); o.value = t; return o; }));
  };

  tv.allocString = (text) => {
    const size = Module.lengthBytesUTF8(text) + 1;
    const ptr = Module._malloc(size);
    Module.stringToUTF8(text, ptr, size);
    return ptr;
  };

  // ---- Message boxes and the popup menu -------------------------------------------------------
  // Modal: the game waits for the answer; the canvas hears nothing meanwhile.
  tv.messageBox = (text, title, icon, okCancel) => new Promise((resolve) => {
    const back = document.createElement('div');
    back.className = 'tv-backdrop dim';
    const box = document.createElement('div');
    box.className = 'tv-box';
    box.setAttribute('role', 'alertdialog');
    const head = document.createElement('div');
    head.className = 'tv-title';
    head.textContent = title;
    const body = document.createElement('div');
    body.className = 'tv-body';
    if (icon) {
      const mark = document.createElement('div');
      mark.className = 'tv-icon ' + (icon === 3 ? 'information' : 'warning');
      mark.textContent = icon === 3 ? 'i' : '!';
      body.append(mark);
    }
    const words = document.createElement('div');
    words.className = 'tv-text';
    words.textContent = text;
    body.append(words);
    const row = document.createElement('div');
    row.className = 'tv-buttons';
    const answer = (ok) => {
      back.remove();
      modal = null;
      resolve(ok ? 1 : 0);
    };
    const ok = document.createElement('button');
    ok.className = 'tv-button';
    ok.textContent = 'OK';
    ok.dataset.answer = 'ok';
    ok.onclick = () => answer(true);
    row.append(ok);
    if (okCancel) {
      const cancel = document.createElement('button');
      cancel.className = 'tv-button';
      cancel.textContent = 'キャンセル';
      cancel.dataset.answer = 'cancel';
      cancel.onclick = () => answer(false);
      row.append(cancel);
    }
    box.append(head, body, row);
    back.append(box);
    document.body.append(back);
    modal = {
      key: (e) => {
        if (e.key === 'Enter' && document.activeElement === document.body) { e.preventDefault(); answer(true); }
        if (e.key === 'Escape') { e.preventDefault(); answer(!okCancel); }
      },
    };
    ok.focus();
  });

  tv.popupMenu = (items) => new Promise((resolve) => {
    const back = document.createElement('div');
    back.className = 'tv-backdrop';
    const open = [];
    const close = (id) => {
      back.remove();
      modal = null;
      resolve(id);
    };
    function closeFrom(level) { while (open.length > level) open.pop().remove(); }
    function build(list, x, y, level) {
      const ul = document.createElement('ul');
      ul.className = 'tv-menu';
      for (const item of list) {
        if (!item.visible) continue;
        const li = document.createElement('li');
        if (item.caption === '-') { li.className = 'sep'; ul.append(li); continue; }
        li.textContent = item.caption;
        li.dataset.caption = item.caption;
        if (!item.enabled) li.classList.add('off');
        if (item.checked) {
          const mark = document.createElement('span');
          mark.className = 'mark';
          mark.textContent = item.radio ? '●' : '✓';
          li.prepend(mark);
        }
        const hasSub = item.submenu && item.submenu.length > 0;
        if (hasSub) li.classList.add('sub');
        li.addEventListener('pointerenter', () => {
          for (const other of ul.children) other.classList.remove('active');
          li.classList.add('active');
          closeFrom(level + 1);
          if (hasSub && item.enabled) {
            const r = li.getBoundingClientRect();
            build(item.submenu, r.right - 4, r.top - 3, level + 1);
          }
        });
        li.addEventListener('click', (e) => {
          e.stopPropagation();
          if (!item.enabled || hasSub) return;
          close(item.id);
        });
        ul.append(li);
      }
      back.append(ul);
      open.push(ul);
      // Inside the page, as a menu at the screen's edge opens the other way.
      const r = ul.getBoundingClientRect();
      ul.style.left = `${Math.max(0, Math.min(x, window.innerWidth - r.width))}px`;
      ul.style.top = `${Math.max(0, Math.min(y, window.innerHeight - r.height))}px`;
    }
    back.addEventListener('pointerdown', (e) => { if (e.target === back) close(-1); });
    back.addEventListener('contextmenu', (e) => e.preventDefault());
    document.body.append(back);
    build(items, lastPointer.x, lastPointer.y, 0);
    modal = { key: (e) => { if (e.key === 'Escape') { e.preventDefault(); close(-1); } } };
  });

  tv.setClipboard = (text) => { if (navigator.clipboard) navigator.clipboard.writeText(text).catch(() => {}); };

  // ---- Glyphs ---------------------------------------------------------------------------------
  // IPAGothic 15 px in white, cut to a mask where the pen covers at least half of a
  // pixel; the game makes it bold itself.
  const glyphCanvas = document.createElement('canvas');
  glyphCanvas.width = glyphCanvas.height = 16;
  const gg = glyphCanvas.getContext('2d', { willReadFrequently: true });
  const glyphs = new Map();
  let ascent = 13;
  function setUpGlyphs() {
    gg.font = '15px TarveloGothic';
    gg.textBaseline = 'alphabetic';
    gg.fillStyle = '#fff';
    const m = gg.measureText('あ');
    if (m.fontBoundingBoxAscent) ascent = Math.ceil(m.fontBoundingBoxAscent);
  }
  tv.glyph = (ch, ptr) => {
    let cell = glyphs.get(ch);
    if (!cell) {
      gg.clearRect(0, 0, 16, 16);
      gg.fillText(String.fromCodePoint(ch), 0, ascent);
      const d = gg.getImageData(0, 0, 16, 16).data;
      cell = new Uint32Array(256);
      for (let i = 0; i < 256; ++i) cell[i] = d[i * 4 + 3] >= 128 ? 0xffffff : 0;
      glyphs.set(ch, cell);
    }
    Module.HEAPU32.set(cell, ptr >> 2);
  };

  // ---- Sound ----------------------------------------------------------------------------------
  // Browsers start sound only after the player has done something on the page; a
  // tune asked for before that starts with his first click or key.
  let audio = null;
  const sounds = new Map();       // url -> Promise<AudioBuffer | null>
  let effect = null, effectTurn = 0;
  let tune = null, tuneUrl = null, tuneSource = null, tuneTurn = 0;
  let quietTimer = 0;
  function context() {
    if (!audio) {
      const Ctx = window.AudioContext || window.webkitAudioContext;
      if (!Ctx) return null;
      audio = new Ctx();
    }
    return audio;
  }
  function unlockAudio() {
    const ctx = context();
    if (ctx && ctx.state === 'suspended') ctx.resume().catch(() => {});
  }
  // An idle context still runs the browser's audio thread: it is put to rest a few
  // seconds after the last sound ends and woken by the next.
  function restLater() {
    clearTimeout(quietTimer);
    quietTimer = setTimeout(() => {
      if (audio && !effect && !tuneSource && audio.state === 'running') audio.suspend().catch(() => {});
    }, 3000);
  }
  function sound(url) {
    if (!sounds.has(url)) {
      sounds.set(url, fetch(url).then((r) => (r.ok ? r.arrayBuffer() : null))
        .then((bytes) => (bytes && context() ? context().decodeAudioData(bytes) : null)).catch(() => null));
    }
    return sounds.get(url);
  }
  function start(buffer, onEnd) {
    const ctx = context();
    if (ctx.state === 'suspended' && navigator.userActivation && navigator.userActivation.hasBeenActive) ctx.resume().catch(() => {});
    const src = ctx.createBufferSource();
    src.buffer = buffer;
    src.connect(ctx.destination);
    src.onended = onEnd;
    src.start();
    return src;
  }
  const urlOf = (path) => (path.startsWith('/game/') ? GAME + path.slice(6) : path);
  tv.playWav = (path) => {
    const turn = ++effectTurn;
    sound(urlOf(path)).then((buffer) => {
      if (!buffer || turn !== effectTurn || quitting) return;
      // A new sound replaces the one still playing.
      if (effect) { effect.onended = null; try { effect.stop(); } catch (e) { /* ended */ } }
      const src = start(buffer, () => { if (effect === src) { effect = null; restLater(); } });
      effect = src;
    });
  };
  // The tunes are Ogg files rendered from the game's MIDI files when it was built.
  const tuneUrlOf = (path) => urlOf(path).replace(/\.mid$/i, '.ogg');
  tv.musicOpen = (path) => {
    tv.musicClose();
    const url = tuneUrlOf(path);
    if (!files.has(url.slice(GAME.length))) return false;
    tuneUrl = url;
    sound(url);
    return true;
  };
  tv.musicPlay = () => {
    if (!tuneUrl) return;
    const turn = ++tuneTurn;
    sound(tuneUrl).then((buffer) => {
      if (!buffer || turn !== tuneTurn || quitting) return;
      const src = start(buffer, () => { if (tuneSource === src) { tuneSource = null; restLater(); } });
      tuneSource = src;
    });
  };
  tv.musicStop = () => {
    ++tuneTurn;
    if (tuneSource) { tuneSource.onended = null; try { tuneSource.stop(); } catch (e) { /* ended */ } tuneSource = null; restLater(); }
  };
  tv.musicClose = () => { tv.musicStop(); tuneUrl = null; };

  // ---- Files ----------------------------------------------------------------------------------
  const relative = (path) => (path.startsWith('/game/') ? path.slice(6) : null);
  tv.fileExists = (path) => {
    const rel = relative(path);
    return rel !== null && (files.has(rel) || localStorage.getItem(STORE + rel) !== null);
  };
  // Files the game writes live in local storage as one byte per character; a file is
  // replaced whole in one step, so a page closed while saving keeps the old one.
  tv.fileSize = (path) => {
    const rel = relative(path);
    const text = rel === null ? null : localStorage.getItem(STORE + rel);
    return text === null ? -1 : text.length;
  };
  tv.fileRead = (path, ptr) => {
    const text = localStorage.getItem(STORE + relative(path)) || '';
    const heap = Module.HEAPU8;
    for (let i = 0; i < text.length; ++i) heap[ptr + i] = text.charCodeAt(i);
  };
  tv.fileWrite = (path, ptr, length) => {
    const rel = relative(path);
    if (rel === null) return false;
    const bytes = Module.HEAPU8.subarray(ptr, ptr + length);
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    try {
      localStorage.setItem(STORE + rel, text);
      return true;
    } catch (e) {
      return false;
    }
  };

  const pictures = new Map();     // url -> Promise<{w, h, data} | null>
  function picture(url) {
    if (!pictures.has(url)) {
      pictures.set(url, fetch(url).then((r) => (r.ok ? r.blob() : null)).then(async (blob) => {
        if (!blob) return null;
        // Exactly the stored colours: the masks are made from pure black.
        const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const c = document.createElement('canvas');
        c.width = bitmap.width;
        c.height = bitmap.height;
        const cg = c.getContext('2d', { willReadFrequently: true });
        cg.drawImage(bitmap, 0, 0);
        return { w: c.width, h: c.height, data: cg.getImageData(0, 0, c.width, c.height).data };
      }).catch(() => null));
    }
    return pictures.get(url);
  }
  // The decoded picture is read right after pictureSize has waited for it.
  const decoded = new Map();
  tv.pictureSize = async (path, sizePtr) => {
    const url = urlOf(path);
    const p = await picture(url);
    if (!p) return 0;
    decoded.set(url, p);
    Module.HEAP32[sizePtr >> 2] = p.w;
    Module.HEAP32[(sizePtr >> 2) + 1] = p.h;
    return 1;
  };
  tv.picturePixels = (path, ptr) => {
    const url = urlOf(path);
    const p = decoded.get(url);
    if (!p) return;
    const dst = Module.HEAPU32, d = p.data;
    for (let i = 0, at = ptr >> 2, n = p.w * p.h; i < n; ++i) dst[at + i] = (d[i * 4] << 16) | (d[i * 4 + 1] << 8) | d[i * 4 + 2];
    decoded.delete(url);
    pictures.delete(url);
  };

  // A new tab; the browser may refuse one that no click asked for.
  tv.openDocument = (target) => {
    const rel = relative(target);
    const tab = window.open(rel !== null ? GAME + rel : target, '_blank');
    if (tab) tab.opener = null;
    return !!tab;
  };
  tv.today = () => {
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${d.getFullYear()}/${two(d.getMonth() + 1)}/${two(d.getDate())}`;
  };
  tv.secondsSinceMidnight = () => {
    const d = new Date();
    return d.getHours() * 3600 + d.getMinutes() * 60 + d.getSeconds();
  };

  // ---- Records: TAV.ini to and from a file on the player's machine ----------------------------
  const RECORDS = STORE + 'TAV.ini';
  document.getElementById('save-records').addEventListener('click', () => {
    const text = localStorage.getItem(RECORDS);
    if (text === null) { tv.note('まだ記録がありません。'); return; }
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    const a = document.createElement('a');
    a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    a.download = 'TAV.ini';
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  });
  document.getElementById('records-file').addEventListener('change', async (e) => {
    const file = e.target.files && e.target.files[0];
    e.target.value = '';
    if (!file) return;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (!recordsLookRight(bytes)) { tv.note('TAV.ini ではないようです（303 行の記録ファイルを選んでください）。'); return; }
    let text = '';
    for (let i = 0; i < bytes.length; i += 4096) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    try {
      localStorage.setItem(RECORDS, text);
    } catch (err) {
      tv.note('記録を保存できませんでした。');
      return;
    }
    // The game reads its records once, when it starts.
    location.reload();
  });
  // A records file has 303 lines, each ended by CR LF.
  function recordsLookRight(bytes) {
    if (bytes.length < 606 || bytes.length > 65536) return false;
    let lines = 0;
    for (let i = 1; i < bytes.length; ++i) if (bytes[i] === 10 && bytes[i - 1] === 13) ++lines;
    return lines >= 303 && bytes[bytes.length - 1] === 10;
  }
  tv.note = (text) => {
    if (modal) return;
    tv.messageBox(text, 'Tarvelo', 3, 0);
  };

  // ---- Sockets: WebSockets to the relay ----------------------------------------------------------
  const sockets = new Map();
  let nextSocket = 1;
  tv.socketOpen = (host, port) => {
    const id = nextSocket++;
    const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
    const name = host.includes(':') && !host.startsWith('[') ? `[${host}]` : host;
    const s = { ws: null, opened: false };
    sockets.set(id, s);
    try {
      s.ws = new WebSocket(`${scheme}://${name}:${port}/play`, 'tarvelo');
    } catch (e) {
      setTimeout(() => { if (sockets.get(id) === s) push([13, id]); }, 0);
      return id;
    }
    s.ws.binaryType = 'arraybuffer';
    s.ws.onopen = () => { s.opened = true; push([10, id]); };
    s.ws.onmessage = (e) => {
      if (!(e.data instanceof ArrayBuffer)) return;  // lines come only as bytes
      const ev = [11, id, e.data.byteLength];
      ev.bytes = new Uint8Array(e.data);
      push(ev);
    };
    s.ws.onclose = () => { if (sockets.get(id) === s) push([s.opened ? 12 : 13, id]); };
    return id;
  };
  tv.socketConnected = (id) => {
    const s = sockets.get(id);
    return !!(s && s.ws && s.ws.readyState === 1);
  };
  tv.socketSend = (id, ptr, length) => {
    const s = sockets.get(id);
    if (!s || !s.ws || s.ws.readyState !== 1) return false;
    const bytes = Module.HEAPU8.slice(ptr, ptr + length);
    if (tv.onSend) tv.onSend(bytes);   // the tests watch the lines that go out
    s.ws.send(bytes);
    return true;
  };
  tv.socketClose = (id) => {
    const s = sockets.get(id);
    sockets.delete(id);
    if (!s || !s.ws) return;
    s.ws.onopen = s.ws.onmessage = s.ws.onclose = null;
    try { s.ws.close(); } catch (e) { /* closed */ }
  };

  // ---- The end ----------------------------------------------------------------------------------
  tv.quit = () => {
    if (quitting) return;
    quitting = true;
    queue.length = 0;
    tv.musicStop();
    if (effect) { try { effect.stop(); } catch (e) { /* ended */ } }
    for (const id of [...sockets.keys()]) tv.socketClose(id);
    chat.hidden = true;
    notice.replaceChildren();
    const words = document.createElement('div');
    words.textContent = 'ゲームを終了しました';
    const again = document.createElement('button');
    again.className = 'tv-button';
    again.textContent = 'もう一度はじめる';
    again.onclick = () => location.reload();
    notice.append(words, again);
    notice.hidden = false;
    tv.ended = true;
  };

  // ---- What the tests read ------------------------------------------------------------------
  tv.probe = () => JSON.parse(Module.UTF8ToString(Module._tarvelo_probe()));
  tv.onSend = null;

  // ---- Start ------------------------------------------------------------------------------------
  async function startGame() {
    const listing = fetch('files.json').then((r) => r.json()).then((list) => {
      files = new Set(list);
      // The sheets are wanted first: fetch and decode them while the program loads.
      for (const f of list) if (f.startsWith('sheets/')) picture(GAME + f);
    }).catch(() => {});
    const font = new FontFace('TarveloGothic', 'url(font/ipag.woff2)');
    const fontReady = font.load().then((f) => { document.fonts.add(f); }).catch(() => {});
    await Promise.all([listing, fontReady]);
    setUpGlyphs();
    window.Module = {
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      onAbort: (what) => {
        notice.textContent = 'エラーが起きました: ' + what;
        notice.hidden = false;
      },
    };
    const script = document.createElement('script');
    script.src = 'tarvelo.js';
    document.body.append(script);
  }
  tv.startedAt = performance.now();
  startGame();
  return tv;
})();
