// The page's side of the web host: the canvases, the key queue, the time
// line and the controls around the screen. The program decides everything
// else; it calls in here through src/hosts/web/page_bridge.cpp.

var KaleidraPage = (() => {
  'use strict';

  const byId = (id) => document.getElementById(id);
  const stage = byId('stage');
  const screen = byId('screen');
  const canvases = [byId('lit'), byId('dark')];
  const contexts = canvases.map((canvas) => canvas.getContext('2d', {alpha: false, willReadFrequently: true}));
  const keyboard = byId('keyboard');
  const status = byId('status');
  const fullscreenButton = byId('fullscreen');
  const screenshotButton = byId('screenshot');
  const recordButton = byId('record');

  // The URL parameters that mirror the command line's options.
  const kParameters = ['adapter', 'speed', 'seed', 'clock', 'keys'];
  const kModifierBits = {Shift: 1, Control: 2, Alt: 4, NumLock: 8, CapsLock: 16};

  const events = [];
  let waker = null;
  let timer = null;
  let programKeys = new Set();
  let running = false;
  const messages = [];

  // The blink: the dark phase lies over the lit one and is shown or hidden
  // at each turn on the time line by the page alone, so that a blinking
  // screen never wakes the program.
  let blinkingNow = false;
  let blinkHalfPeriodS = 0.25;
  let blinkTimer = null;

  function turnBlink() {
    if (blinkTimer !== null) clearTimeout(blinkTimer);
    blinkTimer = null;
    const nowS = page.nowS();
    const half = Math.floor(nowS / blinkHalfPeriodS);
    const dark = blinkingNow && half % 2 === 1;
    // Visibility, not opacity: the cheaper change for the compositor.
    const visibility = dark ? 'visible' : 'hidden';
    if (canvases[1].style.visibility !== visibility) canvases[1].style.visibility = visibility;
    if (!blinkingNow || document.hidden) return;
    const untilS = (half + 1) * blinkHalfPeriodS - nowS;
    blinkTimer = setTimeout(turnBlink, Math.ceil(untilS * 1000));
  }

  // The time line stands still while the page is hidden.
  let hiddenMs = 0;
  let hiddenSince = document.hidden ? performance.now() : null;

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

  // The largest 4:3 box the stage holds, in whole device pixels.
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const roomWidth = Math.floor(stage.clientWidth * ratio);
    const roomHeight = Math.floor(stage.clientHeight * ratio);
    const height = Math.min(roomHeight, Math.floor((roomWidth * 3) / 4));
    const width = Math.min(roomWidth, Math.floor((height * 4) / 3));
    screen.style.width = width / ratio + 'px';
    screen.style.height = height / ratio + 'px';
  }
  new ResizeObserver(layOut).observe(stage);
  window.addEventListener('resize', layOut);

  function modifierBits(event) {
    let bits = 0;
    for (const name of Object.keys(kModifierBits)) {
      if (event.getModifierState(name)) bits |= kModifierBits[name];
    }
    return bits;
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch((error) => console.warn('full screen refused:', error));
    }
  }

  // Keys go to the program wherever the focus is, except those the browser
  // keeps: shortcuts with Ctrl or the command key, and names the program has
  // no use for.
  window.addEventListener('keydown', (event) => {
    if (!running) return;
    if (event.altKey && event.key === 'Enter') {
      event.preventDefault();
      toggleFullscreen();
      return;
    }
    const shortcut = (event.ctrlKey || event.metaKey) && !event.getModifierState('AltGraph');
    if (shortcut && event.key !== 'Escape') return;
    const character = Array.from(event.key).length === 1;
    if (!character && !programKeys.has(event.key)) return;
    event.preventDefault();
    queue({kind: 'key', key: event.key, modifiers: modifierBits(event)});
  }, true);

  // A touch keyboard types into the hidden input, often with no usable key
  // events: its text is taken from there.
  function typeText(text) {
    for (const character of text) queue({kind: 'key', key: character, modifiers: 0});
  }
  keyboard.addEventListener('input', (event) => {
    if (event.isComposing) return;
    if (event.inputType === 'deleteContentBackward') {
      queue({kind: 'key', key: 'Backspace', modifiers: 0});
    } else if (event.inputType === 'insertLineBreak') {
      queue({kind: 'key', key: 'Enter', modifiers: 0});
    } else if (event.data) {
      typeText(event.data);
    }
    keyboard.value = '';
  });
  keyboard.addEventListener('compositionend', (event) => {
    if (event.data) typeText(event.data);
    keyboard.value = '';
  });

  // Keys are taken from the whole window, so the page needs no focused
  // field, whose caret would cost a repaint twice a second; a touch on the
  // screen focuses the hidden input, which opens the touch keyboard.
  let touching = false;
  function focusKeyboard() {
    if (touching) {
      keyboard.focus({preventScroll: true});
    } else {
      screen.focus({preventScroll: true});
    }
  }
  screen.addEventListener('pointerdown', (event) => {
    touching = event.pointerType === 'touch' || event.pointerType === 'pen';
  });
  screen.addEventListener('click', focusKeyboard);

  if (!stage.requestFullscreen) fullscreenButton.hidden = true;
  fullscreenButton.addEventListener('click', () => {
    toggleFullscreen();
    focusKeyboard();
  });
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  });
  screenshotButton.addEventListener('click', () => {
    if (running) queue({kind: 'screenshot'});
    focusKeyboard();
  });
  recordButton.addEventListener('click', () => {
    if (running) queue({kind: 'record'});
    focusKeyboard();
  });

  // The files offered, by name: a browser may hold back a download the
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

  function commandLine() {
    const parameters = new URLSearchParams(location.search);
    const args = [];
    for (const name of kParameters) {
      for (const value of parameters.getAll(name)) args.push('--' + name, value);
    }
    for (const name of parameters.keys()) {
      if (!kParameters.includes(name)) console.warn('KALEIDRA: unknown URL parameter "' + name + '" ignored');
    }
    args.push('--frontend', 'web');
    return args;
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

  function showEnd(title, status) {
    running = false;
    blinkingNow = false;
    turnBlink();
    screenshotButton.disabled = true;
    recordButton.disabled = true;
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
    focusKeyboard();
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
  layOut();

  const page = {
    nowS() {
      return ((hiddenSince !== null ? hiddenSince : performance.now()) - hiddenMs) / 1000;
    },

    wait(timeoutS, state) {
      // Only a change is written: every write would cost the page a frame.
      if (document.body.dataset.waiting !== state) document.body.dataset.waiting = state;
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
      programKeys = new Set(names.split('\n').filter((name) => name.length > 0));
    },

    drawPicture(phase, rgba, width, height) {
      const canvas = canvases[phase];
      if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;
        canvas.height = height;
      }
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      contexts[phase].putImageData(new ImageData(pixels, width, height), 0, 0);
    },

    showPictures(blinking, halfPeriodS) {
      blinkHalfPeriodS = halfPeriodS;
      if (blinking === blinkingNow) return;
      blinkingNow = blinking;
      turnBlink();
    },

    downloadPng(rgba, width, height, fileName) {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
      canvas.getContext('2d').putImageData(new ImageData(pixels, width, height), 0, 0);
      canvas.toBlob((blob) => offerDownload(blob, fileName), 'image/png');
    },

    downloadFile(bytes, size, fileName, type) {
      offerDownload(new Blob([HEAPU8.slice(bytes, bytes + size)], {type}), fileName);
    },

    downloadBytes(data, fileName, type) {
      offerDownload(new Blob([data], {type}), fileName);
    },

    showRecording(recording) {
      recordButton.textContent = recording ? 'Stop recording' : 'Record';
      recordButton.classList.toggle('recording', recording);
      recordButton.setAttribute('aria-pressed', String(recording));
    },

    setStatus(text) {
      statusText = text;
      showStatus();
    },
  };
  return page;
})();
