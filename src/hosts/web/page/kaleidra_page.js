// The page's side of the web host: the canvases, the key queue, the time
// line and the controls around the screen. The program decides everything
// else; it calls in here through src/hosts/web/page_bridge.cpp.

var KaleidraPage = (() => {
  'use strict';

  const byId = (id) => document.getElementById(id);
  const stage = byId('stage');
  const screen = byId('screen');
  // The native pictures of the two blink phases, and the views that show
  // them enlarged by whole factors.
  const canvases = [byId('lit'), byId('dark')];
  const contexts = canvases.map((canvas) => canvas.getContext('2d', {alpha: false, willReadFrequently: true}));
  const views = [byId('lit-view'), byId('dark-view')];
  const viewContexts = views.map((canvas) => canvas.getContext('2d', {alpha: false}));
  const keyboard = byId('keyboard');
  const status = byId('status');
  const notes = byId('notes');
  const fullscreenButton = byId('fullscreen');
  const screenshotButton = byId('screenshot');
  const recordButton = byId('record');
  const copyLinkButton = byId('copy-link');
  const helpButton = byId('help-button');
  const help = byId('help');
  const runButtons = [screenshotButton, recordButton, copyLinkButton];

  // The URL parameters that mirror the command line's options.
  const kParameters = ['adapter', 'speed', 'seed', 'clock', 'keys', 'attract'];
  const kModifierBits = {Shift: 1, Control: 2, Alt: 4, NumLock: 8, CapsLock: 16};
  // Before the program names its keys: the ones a user types ahead.
  const kKeysWhileLoading = new Set(['Enter', 'Backspace', 'Escape', 'ArrowUp', 'ArrowDown', 'ArrowLeft',
                                     'ArrowRight', 'Home', 'End', 'Delete', 'PageUp', 'PageDown']);
  // Key names as a key script writes them.
  const kScriptNames = {
    Enter: 'Enter', Escape: 'Esc', Backspace: 'Backspace', Tab: 'Tab', ArrowUp: 'Up', ArrowDown: 'Down',
    ArrowLeft: 'Left', ArrowRight: 'Right', Home: 'Home', End: 'End', Delete: 'Del',
    F1: 'F1', F2: 'F2', F3: 'F3', F4: 'F4', F5: 'F5', F6: 'F6', F7: 'F7', F8: 'F8', F9: 'F9', F10: 'F10',
  };
  const kScriptModifiers = [[1, 'Shift'], [2, 'Ctrl'], [4, 'Alt'], [8, 'NumLock'], [16, 'CapsLock']];
  const kTicksPerSecond = 1193180 / 65536;

  const events = [];
  let waker = null;
  let timer = null;
  let programKeys = new Set();
  let running = false;
  let finished = false;
  const messages = [];

  // ---- The time line: it stands still while the page is hidden.
  let hiddenMs = 0;
  let hiddenSince = document.hidden ? performance.now() : null;
  function nowS() {
    return ((hiddenSince !== null ? hiddenSince : performance.now()) - hiddenMs) / 1000;
  }

  // ---- The blink: the dark phase lies over the lit one and is shown or
  // hidden at each turn on the time line by the page alone, so that a
  // blinking screen never wakes the program.
  let blinkingNow = false;
  let blinkHalfPeriodS = 0.25;
  let blinkTimer = null;

  function turnBlink() {
    if (blinkTimer !== null) clearTimeout(blinkTimer);
    blinkTimer = null;
    const now = nowS();
    const half = Math.floor(now / blinkHalfPeriodS);
    const dark = blinkingNow && half % 2 === 1;
    // Visibility, not opacity: the cheaper change for the compositor.
    const visibility = dark ? 'visible' : 'hidden';
    if (views[1].style.visibility !== visibility) views[1].style.visibility = visibility;
    if (!blinkingNow || document.hidden) return;
    const untilS = (half + 1) * blinkHalfPeriodS - now;
    blinkTimer = setTimeout(turnBlink, Math.ceil(untilS * 1000));
  }

  function wake() {
    if (timer !== null) {
      clearTimeout(timer);
      timer = null;
    }
    const resolve = waker;
    waker = null;
    if (resolve) resolve();
  }

  function queue(event) {
    events.push(event);
    wake();
  }

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      if (hiddenSince === null) hiddenSince = performance.now();
    } else if (hiddenSince !== null) {
      hiddenMs += performance.now() - hiddenSince;
      hiddenSince = null;
    }
    turnBlink();
    wake();
  });

  // ---- Sharp scaling, as the window does it: the largest 4:3 box the
  // stage holds, in whole device pixels. Each picture is enlarged by the
  // smallest whole factors that reach the box (nearest pixels), then shrunk
  // to the box by less than one source pixel (bilinear): every source pixel
  // shows, and every stroke is as strong wherever it stands. The view holds
  // the box's device pixels one for one.
  const box = {width: 0, height: 0};
  const enlarged = views.map(() => document.createElement('canvas'));
  const enlargedContexts = enlarged.map((canvas) => canvas.getContext('2d', {alpha: false}));

  // Room left around the picture for the focus ring (CSS pixels).
  const kRingRoom = 3;

  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const ring = Math.ceil(kRingRoom * ratio);
    const roomWidth = Math.floor(stage.clientWidth * ratio) - 2 * ring;
    const roomHeight = Math.floor(stage.clientHeight * ratio) - 2 * ring;
    const height = Math.max(1, Math.min(roomHeight, Math.floor((roomWidth * 3) / 4)));
    const width = Math.max(1, Math.min(roomWidth, Math.floor((height * 4) / 3)));
    box.width = width;
    box.height = height;
    screen.style.left = (ring + Math.floor((roomWidth - width) / 2)) / ratio + 'px';
    screen.style.top = (ring + Math.floor((roomHeight - height) / 2)) / ratio + 'px';
    screen.style.width = width / ratio + 'px';
    screen.style.height = height / ratio + 'px';
    fitView(0);
    fitView(1);
  }

  // Sizes the canvases of a phase for its picture and the box, redrawn
  // whole if anything changed.
  function fitView(phase) {
    const source = canvases[phase];
    const large = enlarged[phase];
    const view = views[phase];
    const width = source.width * Math.max(1, Math.ceil(box.width / source.width));
    const height = source.height * Math.max(1, Math.ceil(box.height / source.height));
    if (large.width === width && large.height === height && view.width === box.width &&
        view.height === box.height) {
      return false;
    }
    large.width = width;
    large.height = height;
    view.width = box.width;
    view.height = box.height;
    enlarge(phase, 0, 0, source.width, source.height);
    return true;
  }

  // Redraws the part x, y, w, h of a phase's picture in its view.
  function enlarge(phase, x, y, w, h) {
    const source = canvases[phase];
    const large = enlarged[phase];
    const fx = large.width / source.width;
    const fy = large.height / source.height;
    const wide = enlargedContexts[phase];
    wide.imageSmoothingEnabled = false;
    wide.drawImage(source, x, y, w, h, x * fx, y * fy, w * fx, h * fy);
    // The view's pixels that show any of the part, and one more for the
    // filter's reach.
    const sx = box.width / source.width;
    const sy = box.height / source.height;
    const left = Math.max(0, Math.floor(x * sx) - 1);
    const top = Math.max(0, Math.floor(y * sy) - 1);
    const right = Math.min(box.width, Math.ceil((x + w) * sx) + 1);
    const bottom = Math.min(box.height, Math.ceil((y + h) * sy) + 1);
    const context = viewContexts[phase];
    context.save();
    context.beginPath();
    context.rect(left, top, right - left, bottom - top);
    context.clip();
    context.imageSmoothingEnabled = large.width !== box.width || large.height !== box.height;
    context.imageSmoothingQuality = 'low';
    context.drawImage(large, 0, 0, box.width, box.height);
    context.restore();
  }

  new ResizeObserver(layOut).observe(stage);
  window.addEventListener('resize', layOut);

  // ---- Messages beside the screen and in place of it.
  function note(text) {
    const line = document.createElement('p');
    line.textContent = text;
    notes.append(line);
  }

  // `detail` is a list of strings and {code: text} parts.
  function showUnable(title, detail, retry) {
    byId('loading').hidden = true;
    byId('unable-title').textContent = title;
    byId('unable-detail').replaceChildren(...detail.map((part) => {
      if (typeof part === 'string') return part;
      const code = document.createElement('code');
      code.textContent = part.code;
      return code;
    }));
    const retryButton = byId('retry');
    retryButton.hidden = !retry;
    retryButton.onclick = () => location.reload();
    byId('unable').hidden = false;
    document.body.dataset.waiting = 'unable';
    if (retry) retryButton.focus();
  }

  // ---- Keys. They go to the program while the screen has focus (or
  // nothing has); Tab and Shift+Tab move between the screen and the
  // buttons, which take Space and Enter themselves.
  function modifierBits(event) {
    let bits = 0;
    for (const name of Object.keys(kModifierBits)) {
      if (event.getModifierState(name)) bits |= kModifierBits[name];
    }
    return bits;
  }

  function screenHasFocus() {
    const active = document.activeElement;
    return active === null || active === document.body || active === screen || active === keyboard;
  }

  // What the user typed, as a key script, for links that reproduce it.
  const typed = [];
  let lastTypedS = null;
  let startS = null;

  function scriptItem(key, modifiers) {
    let name = null;
    if (Array.from(key).length === 1) {
      if (key === '{') return '{{';
      if ((modifiers & 6) === 0) return key;
      name = key;
    } else {
      name = kScriptNames[key];
      if (!name) return null;
    }
    // Esc's meaning hangs on its shift state; other keys' on Ctrl and Alt.
    const wanted = key === 'Escape' ? modifiers : modifiers & 6;
    const modifier = kScriptModifiers.find(([bit]) => (wanted & bit) !== 0);
    if (!modifier && key.length === 1) return key;
    return '{' + (modifier ? modifier[1] + '+' : '') + name + '}';
  }

  function remember(key, modifiers) {
    const item = scriptItem(key, modifiers);
    if (item === null) return;
    const now = nowS();
    let before = '';
    if (running && document.body.dataset.waiting === 'key') {
      before = '{idle}';
    } else if (running) {
      const sinceS = now - (lastTypedS !== null ? lastTypedS : startS);
      if (sinceS >= 0.01) before = '{wait ' + sinceS.toFixed(2) + '}';
    }
    typed.push(before + item);
    lastTypedS = now;
  }

  function deliver(key, modifiers) {
    if (finished) return;
    remember(key, modifiers);
    queue({kind: 'key', key, modifiers});
  }

  function runAction(kind) {
    if (running) queue({kind});
  }

  function toggleFullscreen() {
    if (!document.fullscreenEnabled) return;
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      stage.requestFullscreen().catch((error) => note('Full screen was refused: ' + error.message));
    }
  }

  function openHelp() {
    if (!help.open) help.showModal();
  }

  window.addEventListener('keydown', (event) => {
    if (help.open) return;
    const plainAlt = event.altKey && !event.ctrlKey && !event.metaKey;
    if (plainAlt && event.key === 'Enter') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    if (plainAlt && (event.code === 'KeyS' || event.code === 'KeyR')) {
      event.preventDefault();
      runAction(event.code === 'KeyS' ? 'screenshot' : 'record');
      return;
    }
    if (!screenHasFocus() || finished) return;
    if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) return;
    if (event.key === '?' && !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();
      openHelp();
      return;
    }
    const shortcut = (event.ctrlKey || event.metaKey) && !event.getModifierState('AltGraph');
    if (shortcut && event.key !== 'Escape') return;
    const character = Array.from(event.key).length === 1;
    const known = running || programKeys.size > 0 ? programKeys : kKeysWhileLoading;
    if (!character && !known.has(event.key)) return;
    event.preventDefault();
    deliver(event.key, modifierBits(event));
  }, true);

  // Pasted text is typed: its printable characters, and Enter for each line break.
  document.addEventListener('paste', (event) => {
    if (!screenHasFocus() || finished || !event.clipboardData) return;
    event.preventDefault();
    const text = event.clipboardData.getData('text/plain').replace(/\r\n?/g, '\n');
    for (const character of text) {
      if (character === '\n') {
        deliver('Enter', 0);
      } else if (character >= ' ' && character !== '\x7f') {
        deliver(character, 0);
      }
    }
  });

  // A touch keyboard types into the hidden input, often with no usable key
  // events: its text is taken from there.
  function typeText(text) {
    for (const character of text) deliver(character, 0);
  }
  keyboard.addEventListener('input', (event) => {
    if (event.isComposing) return;
    if (event.inputType === 'deleteContentBackward') {
      deliver('Backspace', 0);
    } else if (event.inputType === 'insertLineBreak') {
      deliver('Enter', 0);
    } else if (event.data) {
      typeText(event.data);
    }
    keyboard.value = '';
  });
  keyboard.addEventListener('compositionend', (event) => {
    if (event.data) typeText(event.data);
    keyboard.value = '';
  });

  // Keys need the screen focused, not a field, whose caret would cost a
  // repaint twice a second; the system keyboard opens only when asked for,
  // so that it does not cover the picture.
  function focusScreen() {
    screen.focus({preventScroll: true});
  }
  screen.addEventListener('click', focusScreen);
  // A click is someone there: it ends attract mode, as a key does.
  screen.addEventListener('pointerdown', () => queue({kind: 'click'}));
  byId('system-keyboard').addEventListener('click', () => keyboard.focus({preventScroll: true}));

  const touch = matchMedia('(pointer: coarse)').matches || navigator.maxTouchPoints > 0;
  document.body.classList.toggle('touch', touch);
  // The keypad's keys leave the focus where it is.
  const keypad = byId('keypad');
  keypad.addEventListener('pointerdown', (event) => event.preventDefault());
  keypad.addEventListener('click', (event) => {
    const button = event.target.closest('button[data-key]');
    if (button) deliver(button.dataset.key, 0);
  });

  // A button pressed by mouse or finger gives the screen its focus back;
  // pressed from the keyboard, the focus stays on it.
  function onPress(button, action) {
    button.addEventListener('click', (event) => {
      action();
      if (event.detail > 0 && !help.open) focusScreen();
    });
  }

  // Where full screen is not allowed (a frame without the permission) the
  // button is not offered.
  fullscreenButton.hidden = !document.fullscreenEnabled;
  onPress(fullscreenButton, toggleFullscreen);
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.firstChild.textContent = document.fullscreenElement ? 'Leave full screen ' : 'Full screen ';
  });
  onPress(screenshotButton, () => runAction('screenshot'));
  onPress(recordButton, () => runAction('record'));
  onPress(copyLinkButton, copyLink);
  // Play all: the page again, playing every effect by itself (the link's
  // settings kept, its key script left out, as attract mode plays its own).
  byId('play-all').addEventListener('click', () => {
    if (!attractAllowed()) {
      if (!window.confirm('The program will play every effect by itself, with flashing colours, ' +
                          'until a key or a click stops it. Start it?')) {
        return;
      }
      try {
        sessionStorage.setItem(kAttractAllowed, 'yes');
      } catch (error) {
        // Without storage the answer cannot outlive the reload.
        setStatusLine('This browser keeps no answer for the page, so attract mode cannot start.');
        return;
      }
    }
    startAttractHere();
  });
  function startAttractHere() {
    const url = new URL(location.href);
    url.searchParams.delete('keys');
    if (!url.searchParams.has('attract')) url.searchParams.set('attract', '');
    if (url.href === location.href) {
      location.reload();
    } else {
      location.assign(url.href);
    }
  }
  helpButton.addEventListener('click', openHelp);
  help.addEventListener('close', () => {
    if (document.activeElement === document.body) focusScreen();
  });

  // ---- Links that reproduce what is on the screen.
  const given = new URLSearchParams(location.search);
  const settings = {};

  function parseClock(text) {
    const match = /^(\d{1,2}):(\d{2}):(\d{2})(\.\d+)?$/.exec(text);
    if (!match) return null;
    const seconds = Number(match[1]) * 3600 + Number(match[2]) * 60 + Number(match[3]) + Number(match[4] || 0);
    return seconds < 86400 ? seconds : null;
  }

  // The seed the program draws from the clock at its start, when that is
  // `clockS`: the same link then shows the same pictures at every load.
  function seedAt(clockS) {
    const tick = Math.floor(clockS * kTicksPerSecond);
    return String(Math.fround(tick / kTicksPerSecond));
  }

  function timeOfDayNow() {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return two(now.getHours()) + ':' + two(now.getMinutes()) + ':' + two(now.getSeconds()) + '.' +
           two(Math.floor(now.getMilliseconds() / 10));
  }

  function readSettings() {
    const unknown = [];
    for (const name of new Set(given.keys())) {
      if (!kParameters.includes(name)) {
        unknown.push(name);
      } else if (given.getAll(name).length > 1) {
        note('The link gives \u201c' + name + '\u201d ' + given.getAll(name).length +
             ' times; the last one counts.');
      }
    }
    if (unknown.length > 0) {
      note('The link\u2019s ' + (unknown.length > 1 ? 'parameters ' : 'parameter ') +
           unknown.map((name) => '\u201c' + name + '\u201d').join(', ') + (unknown.length > 1 ? ' are' : ' is') +
           ' unknown and left out: the page takes ' + kParameters.join(', ') + '.');
    }
    for (const name of kParameters) {
      const values = given.getAll(name);
      if (values.length > 0) settings[name] = values[values.length - 1];
    }
    if (settings.attract !== undefined && !attractAllowed()) {
      note('The link asks the program to play by itself; as your system asks for less motion, ' +
           '\u201cPlay all\u201d starts it.');
    }
    if (settings.clock === undefined) settings.clock = timeOfDayNow();
    const clockS = parseClock(settings.clock);
    if (settings.seed === undefined && clockS !== null) settings.seed = seedAt(clockS);
  }

  // Attract mode flashes effect after effect by itself: where the system
  // asks for less motion it starts only once the user has said yes, once.
  const kAttractAllowed = 'kaleidra-attract-allowed';
  const reducedMotion = window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches;
  function attractAllowed() {
    try {
      return !reducedMotion || sessionStorage.getItem(kAttractAllowed) === 'yes';
    } catch (error) {
      return !reducedMotion;
    }
  }

  function commandLine() {
    const args = [];
    for (const name of kParameters) {
      if (settings[name] === undefined) continue;
      if (name === 'attract') {
        // ?attract alone: the default order.
        if (attractAllowed()) args.push(settings[name] === '' ? '--attract' : '--attract=' + settings[name]);
      } else {
        args.push('--' + name, settings[name]);
      }
    }
    args.push('--frontend', 'web');
    return args;
  }

  // The link's own script less what it saves: a shared link saves nothing.
  function replayedKeys() {
    const script = (settings.keys || '').replace(/\{(shot|text|record)\b[^}]*\}|\{stop\}/g, '');
    return script + typed.join('');
  }

  function reproducingLink() {
    const url = new URL(location.href);
    const search = new URLSearchParams();
    for (const name of kParameters) {
      if (name === 'attract') {
        // Attract mode plays its own keys: the link plays it again.
        if (settings.attract !== undefined) search.set(name, settings.attract);
        continue;
      }
      if (name === 'keys' && settings.attract !== undefined) continue;
      const value = name === 'keys' ? replayedKeys() : settings[name];
      if (value !== undefined && value !== '') search.set(name, value);
    }
    url.search = search.toString();
    url.hash = '';
    return url.href;
  }

  let linkedKeys = 0;
  // The address bar follows what is on the screen, without a reload.
  function followInAddress() {
    if (typed.length === linkedKeys) return;
    linkedKeys = typed.length;
    history.replaceState(history.state, '', reproducingLink());
  }

  function copyLink() {
    const link = reproducingLink();
    history.replaceState(history.state, '', link);
    linkedKeys = typed.length;
    // The clipboard may wait for the user's permission, or refuse.
    setStatusLine('The address bar holds the link to what is on the screen now.');
    if (!navigator.clipboard || !window.isSecureContext) return;
    navigator.clipboard.writeText(link).then(
        () => setStatusLine('Link copied: it shows what is on the screen now.'), () => {});
  }

  // ---- The screen's text for screen readers: every line in the mirror,
  // and what changed said politely, once things settle.
  const screenLines = byId('screen-lines');
  const announce = byId('announce');
  let shownLines = [];
  let announceTimer = null;
  let pendingAnnouncement = [];
  const kAnnounceDelayMs = 400;

  function showText(text) {
    const lines = text.length > 0 ? text.split('\n') : [];
    while (screenLines.children.length < lines.length) screenLines.append(document.createElement('div'));
    while (screenLines.children.length > lines.length) screenLines.lastChild.remove();
    const changed = [];
    lines.forEach((line, i) => {
      const element = screenLines.children[i];
      if (element.textContent !== line) element.textContent = line;
      if (shownLines[i] !== line && line.trim() !== '') changed.push(line);
    });
    const filled = lines.filter((line) => line.trim() !== '');
    // A new screen is told by its first and last lines (a title, a prompt);
    // a change within one by the lines that changed.
    pendingAnnouncement = changed.length > 4 && filled.length > 2
      ? [filled[0], filled[filled.length - 1]] : changed;
    shownLines = lines;
    if (announceTimer !== null) clearTimeout(announceTimer);
    announceTimer = setTimeout(() => {
      announceTimer = null;
      const said = pendingAnnouncement.map((line) => line.replace(/\s+/g, ' ').trim()).join('. ');
      if (said !== '' && announce.textContent !== said) announce.textContent = said;
    }, kAnnounceDelayMs);
  }

  // ---- Files offered, by name: a browser may hold back a download the
  // user did not click for, so the status line links the last one too.
  const offers = new Map();
  let lastOffer = null;
  const kOffersKept = 8;
  let statusText = '';

  function showStatus() {
    const at = lastOffer !== null ? statusText.indexOf(lastOffer) : -1;
    if (at < 0) {
      status.textContent = statusText;
      return;
    }
    const link = document.createElement('a');
    link.href = offers.get(lastOffer);
    link.download = lastOffer;
    link.textContent = lastOffer;
    status.replaceChildren(statusText.slice(0, at), link, statusText.slice(at + lastOffer.length));
  }

  function setStatusLine(text) {
    statusText = text;
    showStatus();
  }

  function offerDownload(blob, fileName) {
    if (offers.has(fileName)) URL.revokeObjectURL(offers.get(fileName));
    offers.delete(fileName);
    const url = URL.createObjectURL(blob);
    offers.set(fileName, url);
    if (offers.size > kOffersKept) {
      const [oldest, oldUrl] = offers.entries().next().value;
      URL.revokeObjectURL(oldUrl);
      offers.delete(oldest);
    }
    lastOffer = fileName;
    // A PNG comes from the browser's encoder after its note was written.
    showStatus();
    const link = document.createElement('a');
    link.href = url;
    link.download = fileName;
    link.click();
  }

  // ---- PNG: the browser's encoder writes no pHYs; it goes in after IHDR,
  // as the native writer puts it.
  let crcTable = null;
  function crc32(bytes) {
    if (crcTable === null) {
      crcTable = new Uint32Array(256);
      for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        crcTable[n] = c >>> 0;
      }
    }
    let c = 0xFFFFFFFF;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  function withDensity(png, densityX, densityY) {
    const chunk = new Uint8Array(4 + 4 + 9 + 4);
    const view = new DataView(chunk.buffer);
    view.setUint32(0, 9);
    chunk.set([0x70, 0x48, 0x59, 0x73], 4);  // pHYs
    view.setUint32(8, densityX);
    view.setUint32(12, densityY);
    chunk[16] = 0;  // the unit is unknown: an aspect only
    view.setUint32(17, crc32(chunk.subarray(4, 17)));
    const ihdrEnd = 8 + 4 + 4 + 13 + 4;
    const out = new Uint8Array(png.length + chunk.length);
    out.set(png.subarray(0, ihdrEnd), 0);
    out.set(chunk, ihdrEnd);
    out.set(png.subarray(ihdrEnd), ihdrEnd + chunk.length);
    return out;
  }

  // ---- Start, end and the states in between.
  function showEnd(title, status) {
    running = false;
    finished = true;
    blinkingNow = false;
    turnBlink();
    for (const button of runButtons) button.disabled = true;
    document.body.dataset.waiting = 'ended';
    byId('ended-title').textContent = title;
    byId('messages').textContent = messages.join('\n');
    byId('messages').hidden = messages.length === 0;
    byId('parameters').hidden = status !== 2;
    const restart = byId('restart');
    restart.onclick = () => {
      const target = restartUrl(status);
      if (target === location.href) {
        location.reload();
      } else {
        location.assign(target);
      }
    };
    byId('ended').hidden = false;
    restart.focus();
  }

  // Where "Start again" leads: the same settings without the key script,
  // or after bad settings the page without any.
  function restartUrl(status) {
    const url = new URL(location.href);
    if (status === 2) {
      url.search = '';
    } else {
      url.searchParams.delete('keys');
    }
    return url.href;
  }

  function ended(status) {
    document.body.dataset.status = String(status);
    const titles = {0: 'KALEIDRA has ended.', 1: 'KALEIDRA stopped after a failure.',
                    2: 'The page\u2019s settings were not right:'};
    showEnd(titles[status] || 'KALEIDRA has ended (status ' + status + ').', status);
  }

  function start() {
    const args = commandLine();
    const encoder = new TextEncoder();
    const encoded = args.map((arg) => encoder.encode(arg));
    const total = encoded.reduce((sum, bytes) => sum + bytes.length, 0);
    const text = _malloc(Math.max(total, 1));
    const lengths = _malloc(4 * Math.max(encoded.length, 1));
    let at = text;
    encoded.forEach((bytes, i) => {
      HEAPU8.set(bytes, at);
      at += bytes.length;
      HEAP32[(lengths >> 2) + i] = bytes.length;
    });
    byId('loading').hidden = true;
    running = true;
    startS = nowS();
    for (const button of runButtons) button.disabled = false;
    if (document.activeElement === document.body) focusScreen();
    Module.ccall('kaleidra_web_main', 'number', ['number', 'number', 'number'],
                 [text, lengths, encoded.length], {async: true})
        .then((status) => {
          _free(text);
          _free(lengths);
          ended(status);
        }, (error) => {
          messages.push(String(error));
          showEnd('KALEIDRA stopped unexpectedly.', 1);
        });
  }

  // The program's file, fetched here so that a failure is told in words
  // and can be tried again.
  function instantiate(imports, receive) {
    // The runtime's own name for it, which publishing gives its hash.
    fetch(wasmBinaryFile, {credentials: 'same-origin'})
        .then((response) => {
          if (!response.ok) throw new Error('the server answered ' + response.status);
          return WebAssembly.instantiateStreaming(response.clone(), imports)
              .catch(() => response.arrayBuffer().then((bytes) => WebAssembly.instantiate(bytes, imports)));
        })
        .then((result) => receive(result.instance, result.module), (error) => {
          showUnable('KALEIDRA could not be loaded.',
                     ['Its program did not arrive (' + error.message + '). Check the connection and try again.'],
                     true);
        });
    return {};
  }

  Module.print = (text) => console.log(text);
  Module.printErr = (text) => {
    console.error(text);
    messages.push(text);
  };
  Module.onRuntimeInitialized = start;
  Module.onAbort = (what) => {
    messages.push(String(what));
    byId('loading').hidden = true;
    showEnd('KALEIDRA could not run in this browser.', 1);
  };

  readSettings();
  if (location.protocol === 'file:') {
    // The browser fetches nothing for a page opened from a file.
    Module.instantiateWasm = () => ({});
    showUnable('KALEIDRA cannot run from a file.', [
      'A page opened from a file may not load its program. Serve the page\u2019s folder over HTTP and ' +
      'open the address the server prints: ', {code: 'scripts/web.sh --serve'}, ' in the source folder, or ',
      {code: 'python3 -m http.server'}, ' in the page\u2019s folder.']);
  } else if (typeof WebAssembly !== 'object') {
    // A stand-in keeps the runtime's start-up quiet; nothing is loaded.
    window.WebAssembly = {RuntimeError: Error};
    Module.instantiateWasm = () => ({});
    showUnable('KALEIDRA needs WebAssembly, which this browser lacks or has turned off.',
               ['Turn WebAssembly on, or open the page in a browser that has it, and load it again.']);
  } else {
    Module.instantiateWasm = instantiate;
  }
  layOut();
  if (document.activeElement === document.body) focusScreen();

  const page = {
    nowS,

    wait(timeoutS, state) {
      // Only a change is written: every write would cost the page a frame.
      if (document.body.dataset.waiting !== state) document.body.dataset.waiting = state;
      if (state === 'key') followInAddress();
      if (events.length > 0) return Promise.resolve();
      return new Promise((resolve) => {
        waker = resolve;
        if (!document.hidden && Number.isFinite(timeoutS)) {
          timer = setTimeout(wake, Math.ceil(timeoutS * 1000));
        }
      });
    },

    nextEvent(name, nameSize, modifiers) {
      const event = events.shift();
      if (!event) return 0;
      if (event.kind === 'screenshot') return 2;
      if (event.kind === 'record') return 3;
      if (event.kind === 'click') return 4;
      stringToUTF8(event.key, name, nameSize);
      HEAP32[modifiers >> 2] = event.modifiers;
      return 1;
    },

    dropQueuedKeys() {
      for (let i = events.length - 1; i >= 0; --i) {
        if (events[i].kind === 'key') events.splice(i, 1);
      }
    },

    takeKeyNames(names) {
      // Tab moves the focus: the program has no use for it.
      programKeys = new Set(names.split('\n').filter((name) => name.length > 0 && name !== 'Tab'));
    },

    drawPicture(phase, rgba, width, height, x, y, w, h) {
      const canvas = canvases[phase];
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
        x = 0;
        y = 0;
        w = width;
        h = height;
      }
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      contexts[phase].putImageData(new ImageData(pixels, width, height), 0, 0, x, y, w, h);
      if (!fitView(phase)) enlarge(phase, x, y, w, h);
    },

    showPictures(blinking, halfPeriodS) {
      blinkHalfPeriodS = halfPeriodS;
      if (blinking === blinkingNow) return;
      blinkingNow = blinking;
      turnBlink();
    },

    showText,

    downloadPng(rgba, width, height, densityX, densityY, fileName) {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
      canvas.toBlob((blob) => {
        blob.arrayBuffer().then((bytes) => {
          offerDownload(new Blob([withDensity(new Uint8Array(bytes), densityX, densityY)], {type: 'image/png'}),
                        fileName);
        });
      }, 'image/png');
    },

    downloadFile(bytes, size, fileName, type) {
      offerDownload(new Blob([HEAPU8.slice(bytes, bytes + size)], {type}), fileName);
    },

    downloadBytes(data, fileName, type) {
      offerDownload(new Blob([data], {type}), fileName);
    },

    showRecording(recording) {
      byId('record-label').textContent = recording ? 'Stop recording' : 'Record';
      recordButton.classList.toggle('recording', recording);
      recordButton.setAttribute('aria-pressed', String(recording));
    },

    setStatus: setStatusLine,
  };
  return page;
})();
