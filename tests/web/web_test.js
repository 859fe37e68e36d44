// The web page in headless Chromium, against the headless front end's
// pictures of the same screens.
//
//   node web_test.js PAGE KALEIDRA WORKDIR
//
// PAGE is the built page's folder, served here on this machine; KALEIDRA is
// the native program, which draws the reference pictures into WORKDIR.

'use strict';

const assert = require('node:assert/strict');
const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const {PNG} = require('pngjs');
const {servePage} = require('../../scripts/serve-web');
const {launchChromium, readCanvas, runChecks, waitForKeyWait} = require('./page_driver');

const [pageDir, kaleidra, workDir] = process.argv.slice(2);
let url = '';
const kStrictPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'";

// The headless front end's text dump once `keys` have been typed: the lines
// of its character grid.
function headlessText(keys, extra = []) {
  const file = path.join(workDir, 'text.txt');
  fs.rmSync(file, {force: true});
  spawnSync(kaleidra, ['--frontend', 'headless', '--seed', '1', '--clock', '12:00:00', '--linger', '1', ...extra,
                       '--keys', `{idle}${keys}{text ${file}}`]);
  return fs.readFileSync(file, 'utf8').split('\n--\n')[0].split('\n');
}

const collapsed = (text) => text.replace(/\s+/g, ' ').trim();

// Every name in Chromium's accessibility tree, blanks collapsed.
async function accessibleNames(page) {
  const client = await page.context().newCDPSession(page);
  const {nodes} = await client.send('Accessibility.getFullAXTree');
  await client.detach();
  return new Set(nodes.map((node) => collapsed(String((node.name && node.name.value) || ''))));
}

async function awaitAccessibleName(page, name, what) {
  for (let i = 0; i < 100; ++i) {
    if ((await accessibleNames(page)).has(name)) return;
    await page.waitForTimeout(50);
  }
  assert.fail(`${what}: "${name}" is not in the accessibility tree`);
}

// Waits until the program waits for a key with a graphics screen drawn.
async function waitForGraphicsKeyWait(page) {
  await page.waitForFunction(() => document.body.dataset.waiting === 'key' &&
                                   document.getElementById('lit').width !== 720, null, {timeout: 20000});
}

// The order in which Tab visits the page's elements from the screen, back to it.
async function tabOrder(page, key) {
  const visited = [];
  for (let i = 0; i < 12; ++i) {
    await page.keyboard.press(key);
    const id = await page.evaluate(() => document.activeElement && document.activeElement.id);
    if (id === 'screen') return visited;
    // Past the last button the focus may leave the page for the browser's own controls.
    if (id) visited.push(id);
  }
  assert.fail(`${key} never came back to the screen: ${visited.join(', ')}`);
}

const brightness = (picture, x, y) => {
  const at = 4 * (y * picture.width + x);
  return Math.max(picture.data[at], picture.data[at + 1], picture.data[at + 2]);
};

// How the shown picture keeps the native one: the source pixels that show
// in none of the device pixels they cover (a lit pixel never at half its
// brightness, a dark one between lit ones never at half theirs), and the
// widths in device pixels of the strokes one source pixel wide.
function keptPixels(shown, lit, dark) {
  const sx = shown.width / lit.width;
  const sy = shown.height / lit.height;
  const steady = (x, y) => {
    const a = brightness(lit, x, y);
    const b = brightness(dark, x, y);
    return Math.abs(a - b) < 8 ? a : -1;
  };
  const region = (x, y) => ({x0: Math.floor(x * sx), x1: Math.min(shown.width, Math.ceil((x + 1) * sx)),
                             y0: Math.floor(y * sy), y1: Math.min(shown.height, Math.ceil((y + 1) * sy))});
  let missing = 0;
  const widths = new Map();
  const heights = new Map();
  for (let y = 1; y < lit.height - 1; ++y) {
    for (let x = 1; x < lit.width - 1; ++x) {
      const b = steady(x, y);
      if (b < 0) continue;
      const r = region(x, y);
      let most = 0;
      let least = 255;
      for (let v = r.y0; v < r.y1; ++v) {
        for (let u = r.x0; u < r.x1; ++u) {
          most = Math.max(most, brightness(shown, u, v));
          least = Math.min(least, brightness(shown, u, v));
        }
      }
      const [left, right, up, down] = [steady(x - 1, y), steady(x + 1, y), steady(x, y - 1), steady(x, y + 1)];
      if (b >= 96) {
        if (most < b / 2) ++missing;
        // A stroke one pixel wide: its width on the middle row it covers.
        // A stroke one pixel wide, dark on both sides along three pixels of
        // it, so that what is measured across it is it alone.
        const isDark = (u, v) => { const d = steady(u, v); return d >= 0 && d < 16; };
        const isLit = (u, v) => steady(u, v) >= 96;
        const upright = [-1, 0, 1].every((d) => isLit(x, y + d) && isDark(x - 1, y + d) && isDark(x + 1, y + d));
        const level = [-1, 0, 1].every((d) => isLit(x + d, y) && isDark(x + d, y - 1) && isDark(x + d, y + 1));
        if (upright) {
          const row = Math.floor((y + 0.5) * sy);
          let width = 0;
          for (let u = Math.max(0, r.x0 - 1); u < Math.min(shown.width, r.x1 + 1); ++u) {
            if (brightness(shown, u, row) >= b / 2) ++width;
          }
          widths.set(width, (widths.get(width) || 0) + 1);
        }
        if (level) {
          const column = Math.floor((x + 0.5) * sx);
          let height = 0;
          for (let v = Math.max(0, r.y0 - 1); v < Math.min(shown.height, r.y1 + 1); ++v) {
            if (brightness(shown, column, v) >= b / 2) ++height;
          }
          heights.set(height, (heights.get(height) || 0) + 1);
        }
      } else if (b < 16) {
        const between = Math.min(left, right) >= 96 ? Math.min(left, right)
                        : Math.min(up, down) >= 96 ? Math.min(up, down) : -1;
        if (between >= 0 && least > between / 2) ++missing;
      }
    }
  }
  const spread = (sizes) => Math.max(...sizes.keys()) - Math.min(...sizes.keys());
  return {missing, widthSpread: spread(widths), heightSpread: spread(heights), widths, heights};
}

// The pHYs chunk's nine bytes of a PNG file, or null.
function densityOf(png) {
  for (let at = 8; at + 8 <= png.length;) {
    const length = png.readUInt32BE(at);
    if (png.toString('latin1', at + 4, at + 8) === 'pHYs') return png.subarray(at + 8, at + 8 + length);
    at += 12 + length;
  }
  return null;
}

// A picture the headless front end takes once the menu is up and `keys`
// have been typed.
function headlessShot(name, keys, extra = []) {
  const file = path.join(workDir, name + '.png');
  spawnSync(kaleidra, ['--frontend', 'headless', '--speed', '1', '--seed', '1', '--clock', '12:00:00',
                       '--linger', '1', ...extra, '--keys', `{idle}${keys}{shot ${file}}`]);
  assert.ok(fs.existsSync(file), 'the headless front end drew no ' + name);
  return PNG.sync.read(fs.readFileSync(file));
}

// The pixels where the page's picture differs from the reference's (RGB;
// the canvas is opaque).
function differences(picture, reference) {
  assert.equal(picture.width, reference.width, 'width');
  assert.equal(picture.height, reference.height, 'height');
  const found = [];
  for (let i = 0; i < picture.width * picture.height; ++i) {
    for (let c = 0; c < 3; ++c) {
      if (picture.data[4 * i + c] !== reference.data[4 * i + c]) {
        found.push({x: i % picture.width, y: Math.floor(i / picture.width)});
        break;
      }
    }
  }
  return found;
}

function describe(found) {
  if (found.length === 0) return 'no difference';
  return `${found.length} pixels differ, the first at (${found[0].x}, ${found[0].y})`;
}

// The headless picture leaves the text cursor out; the page's lit phase
// shows it as the window does, underlining the last two lines of one cell.
function expectEqualButTheCursor(picture, reference, what) {
  const found = differences(picture, reference);
  if (found.length === 0) return;
  const cellX = Math.floor(found[0].x / 9);
  const cellY = Math.floor(found[0].y / 16);
  const inCursor = found.every((p) => Math.floor(p.x / 9) === cellX &&
                                      Math.floor(p.y / 16) === cellY && p.y % 16 >= 14);
  assert.ok(inCursor && found.length === 18, `${what}: ${describe(found)}, beyond the cursor`);
}

function coloursOf(picture) {
  const colours = new Map();
  for (let i = 0; i < picture.width * picture.height; ++i) {
    const key = picture.data.readUIntBE(4 * i, 3);
    colours.set(key, (colours.get(key) || 0) + 1);
  }
  return colours;
}

// Whether the two pictures split into the same areas of one colour each,
// whatever the colours: a colour sweep's picture at another moment.
function sameColourAreas(picture, reference) {
  if (picture.width !== reference.width || picture.height !== reference.height) return false;
  const forward = new Map();
  const backward = new Map();
  for (let i = 0; i < picture.width * picture.height; ++i) {
    const a = picture.data.readUIntBE(4 * i, 3);
    const b = reference.data.readUIntBE(4 * i, 3);
    if ((forward.has(a) && forward.get(a) !== b) || (backward.has(b) && backward.get(b) !== a)) {
      return false;
    }
    forward.set(a, b);
    backward.set(b, a);
  }
  return true;
}

// Reads the shown canvas until `accept` takes it, within `timeoutMs`.
async function awaitPicture(page, accept, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < deadline) {
    last = await readCanvas(page);
    if (accept(last)) return last;
    await page.waitForTimeout(50);
  }
  assert.fail(`${what}: not shown within ${timeoutMs} ms (last ${last && last.width}x${last && last.height})`);
}

// `beforeLoad(page)` runs before the page is loaded, to catch what comes at once.
async function openPage(browser, query = '', options = {}, beforeLoad = () => {}) {
  const page = await browser.newPage({acceptDownloads: true, viewport: {width: 1024, height: 800},
                                      ...options});
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  page.on('console', (message) => {
    // A page published without its icons asks for the browser's default one.
    if (/\/favicon\.ico$/.test(message.location().url)) return;
    if (message.type() === 'error') page.problems.push(message.text());
  });
  await beforeLoad(page);
  await page.goto(url + query);
  return page;
}

async function endScreen(page) {
  await page.waitForFunction(() => document.body.dataset.waiting === 'ended');
  return page.evaluate(() => ({
    status: document.body.dataset.status,
    title: document.getElementById('ended-title').textContent,
    messages: document.getElementById('messages').textContent,
    shown: !document.getElementById('ended').hidden,
  }));
}

const checks = {
  async 'the menu matches the headless picture, and so does the screenshot button\'s file'(browser) {
    const reference = headlessShot('menu', '');
    const page = await openPage(browser, '?seed=1&clock=12:00:00');
    await waitForKeyWait(page);
    const lit = await readCanvas(page, 'lit');
    expectEqualButTheCursor(lit, reference, 'menu');
    // The dark phase blanks the blinking title (row 0) and the cursor.
    const dark = differences(await readCanvas(page, 'dark'), lit);
    assert.ok(dark.length > 0 && dark.every((p) => p.y < 16 || p.y % 16 >= 14), describe(dark));
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
    assert.match(download.suggestedFilename(), /^kaleidra-\d{8}-\d{6}\.png$/);
    const file = fs.readFileSync(await download.path());
    const saved = PNG.sync.read(file);
    assert.equal(describe(differences(saved, reference)), 'no difference', 'screenshot file');
    // Tagged with the pixel aspect, as the native screenshot is.
    const native = fs.readFileSync(path.join(workDir, 'menu.png'));
    assert.ok(densityOf(native), 'the native screenshot has pHYs');
    assert.deepEqual(densityOf(file), densityOf(native), 'pHYs');
    assert.match(await page.textContent('#status'), /^Screenshot saved as kaleidra-/);
    assert.deepEqual(page.problems, []);
  },

  async 'the record button saves an animated GIF whose last frame is the native recording\'s'(browser) {
    const keys = '07{Enter}';
    const file = path.join(workDir, 'lines.gif');
    spawnSync(kaleidra, ['--frontend', 'headless', '--seed', '1', '--clock', '12:00:00', '--linger', '1',
                         '--record', file, '--keys', `{idle}${keys}{idle}`]);
    assert.ok(fs.existsSync(file), 'the headless front end recorded nothing');
    const page = await openPage(browser, '?seed=1&speed=max');
    await waitForKeyWait(page);
    await page.click('#record');
    assert.equal(await page.textContent('#record-label'), 'Stop recording');
    await page.keyboard.type('07');
    await page.keyboard.press('Enter');
    // Until the lines are all drawn: the page may still say it waits for
    // the key that started them.
    const drawn = headlessShot('lines', keys + '{idle}', ['--speed', 'max']);
    await awaitPicture(page, (picture) => picture.width === drawn.width &&
                                          differences(picture, drawn).length === 0, 10000, 'the lines');
    await waitForKeyWait(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record')]);
    assert.match(download.suggestedFilename(), /^kaleidra-\d{8}-\d{6}\.gif$/);
    assert.match(await page.textContent('#status'), /^Recording saved as kaleidra-/);
    assert.equal(await page.textContent('#record-label'), 'Record');
    // The browser's own decoder plays both files.
    const played = await page.evaluate(async (files) => {
      async function play(base64) {
        const data = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        const decoder = new ImageDecoder({data, type: 'image/gif'});
        await decoder.tracks.ready;
        const count = decoder.tracks.selectedTrack.frameCount;
        let durationUs = 0;
        let last = null;
        for (let i = 0; i < count; ++i) {
          const {image} = await decoder.decode({frameIndex: i});
          durationUs += image.duration;
          if (i === count - 1) {
            const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
            const context = canvas.getContext('2d');
            context.drawImage(image, 0, 0);
            last = context.getImageData(0, 0, canvas.width, canvas.height).data;
          }
          image.close();
        }
        return {count, durationUs, last};
      }
      const [ours, native] = [await play(files[0]), await play(files[1])];
      let differing = ours.last.length === native.last.length ? 0 : -1;
      for (let i = 0; differing >= 0 && i < ours.last.length; ++i) {
        if (ours.last[i] !== native.last[i]) ++differing;
      }
      return {frames: ours.count, durationUs: ours.durationUs, pixels: ours.last.length / 4, differing};
    }, [fs.readFileSync(await download.path()).toString('base64'), fs.readFileSync(file).toString('base64')]);
    assert.equal(played.pixels, 720 * 540, 'the menu\'s 4:3 size');
    assert.ok(played.frames >= 2, `${played.frames} frames`);
    assert.ok(played.durationUs > 0, 'frames have delays');
    assert.equal(played.differing, 0, 'the last frame');
    assert.deepEqual(page.problems, []);
  },

  async 'a key script\'s recording is offered for download as soon as it is whole'(browser) {
    let downloaded = null;
    const page = await openPage(browser, '?keys=' + encodeURIComponent('{record part.gif}{wait 0.3}{stop}'),
                                {}, (opened) => { downloaded = opened.waitForEvent('download'); });
    const download = await downloaded;
    assert.equal(download.suggestedFilename(), 'part.gif');
    const saved = fs.readFileSync(await download.path());
    assert.equal(saved.subarray(0, 6).toString(), 'GIF89a');
    assert.equal(saved[saved.length - 1], 0x3B, 'the trailer');
    assert.deepEqual(page.problems, []);
  },

  async 'a key script\'s screenshot and text dump are offered for download, as the native ones'(browser) {
    const reference = headlessShot('menu-by-script', '');
    const textFile = path.join(workDir, 'menu.txt');
    spawnSync(kaleidra, ['--frontend', 'headless', '--seed', '1', '--clock', '12:00:00', '--linger', '1',
                         '--keys', `{idle}{text ${textFile}}`]);
    const downloads = [];
    const page = await openPage(browser, '?seed=1&clock=12:00:00&keys=' +
                                encodeURIComponent('{idle}{shot menu.png}{text menu.txt}'),
                                {}, (opened) => opened.on('download', (d) => downloads.push(d)));
    await page.waitForFunction(() => document.body.dataset.waiting === 'key');
    for (let i = 0; downloads.length < 2 && i < 200; ++i) await page.waitForTimeout(50);
    assert.deepEqual(downloads.map((d) => d.suggestedFilename()).sort(), ['menu.png', 'menu.txt']);
    const byName = Object.fromEntries(downloads.map((d) => [d.suggestedFilename(), d]));
    const shot = PNG.sync.read(fs.readFileSync(await byName['menu.png'].path()));
    assert.equal(describe(differences(shot, reference)), 'no difference', 'menu.png');
    assert.equal(fs.readFileSync(await byName['menu.txt'].path(), 'utf8'), fs.readFileSync(textFile, 'utf8'));
    assert.deepEqual(page.problems, []);
  },

  async '98 Enter shows help page 1 exactly'(browser) {
    const reference = headlessShot('help', '98{Enter}{idle}');
    const page = await openPage(browser, '?seed=1');
    await waitForKeyWait(page);
    await page.keyboard.type('98');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => document.getElementById('lit').width === 720);
    await awaitPicture(page, (picture) => {
      try {
        expectEqualButTheCursor(picture, reference, 'help');
        return true;
      } catch (error) {
        return false;
      }
    }, 5000, 'help page 1');
    // The screenshot leaves the cursor out, as the headless one does.
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
    const saved = PNG.sync.read(fs.readFileSync(await download.path()));
    assert.equal(describe(differences(saved, reference)), 'no difference', 'screenshot file');
    assert.deepEqual(page.problems, []);
  },

  async 'on a phone, the keyboard button opens the touch keyboard, whose text reaches the program'(browser) {
    const reference = headlessShot('help-by-touch', '98{Enter}{idle}');
    const page = await openPage(browser, '?seed=1',
                                {viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true});
    await waitForKeyWait(page);
    const box = await page.locator('#screen').boundingBox();
    assert.ok(box.width <= 390 && Math.abs(box.width / box.height - 4 / 3) < 0.01, 'a 4:3 screen');
    await page.tap('#screen');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'no keyboard over the picture');
    await page.tap('#system-keyboard');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'keyboard');
    // Text from a touch keyboard comes as input, with no key events.
    await page.keyboard.insertText('98');
    await page.keyboard.press('Enter');
    await awaitPicture(page, (picture) => differences(picture, reference).length <= 18, 5000,
                       'help page 1');
    assert.deepEqual(page.problems, []);
  },

  async '12 Enter shows the galaxy\'s colours'(browser) {
    const galaxy = coloursOf(headlessShot('galaxy', '12{Enter}{wait 1}'));
    const page = await openPage(browser);
    await waitForKeyWait(page);
    await page.keyboard.type('12');
    await page.keyboard.press('Enter');
    await awaitPicture(page, (picture) => {
      if (picture.width !== 320 || picture.height !== 200) return false;
      const shown = coloursOf(picture);
      return [...galaxy.keys()].every((colour) => shown.has(colour)) && shown.size === galaxy.size;
    }, 10000, 'the galaxy');
    assert.deepEqual(page.problems, []);
  },

  async 'a link with adapter=cga and keys=13{Enter} shows effect 13\'s bars'(browser) {
    const bars = headlessShot('cga-bars', '13{Enter}{wait 1}', ['--adapter', 'cga']);
    const page = await openPage(browser, '?adapter=cga&keys=' + encodeURIComponent('13{Enter}'));
    await awaitPicture(page, (picture) => sameColourAreas(picture, bars), 10000, 'the CGA bars');
    assert.deepEqual(page.problems, []);
  },

  async '00 Enter y ends the program on the end screen, which starts it again'(browser) {
    const page = await openPage(browser);
    await waitForKeyWait(page);
    // A recording still running when the program ends is saved all the same.
    await page.click('#record');
    await page.keyboard.type('00');
    await page.keyboard.press('Enter');
    await waitForKeyWait(page);
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.type('y')]);
    const end = await endScreen(page);
    assert.deepEqual([end.status, end.shown, end.title], ['0', true, 'KALEIDRA has ended.']);
    const saved = fs.readFileSync(await download.path());
    assert.equal(saved.subarray(0, 6).toString(), 'GIF89a');
    assert.equal(saved[saved.length - 1], 0x3B, 'the trailer');
    assert.ok(await page.isDisabled('#record'));
    assert.equal(await page.textContent('#record-label'), 'Record', 'the button says the recording is over');
    // Enter reaches the focused button, not a program that has ended.
    await Promise.all([page.waitForNavigation(), page.keyboard.press('Enter')]);
    await waitForKeyWait(page);
  },

  async 'Esc ends the program once the entry it interrupts is done; Shift+Esc is a key'(browser) {
    const page = await openPage(browser);
    await waitForKeyWait(page);
    await page.keyboard.press('Shift+Escape');
    await page.keyboard.press('Enter');
    await waitForKeyWait(page);
    assert.equal(await page.evaluate(() => document.body.dataset.status), undefined);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Enter');
    assert.equal((await endScreen(page)).status, '0');
  },

  async 'a hidden page pauses the program and its time line, and picks up where it was'(browser) {
    const page = await openPage(browser, '?keys=' + encodeURIComponent('11{Enter}'));
    await page.waitForFunction(() => document.getElementById('lit').width !== 720);
    // While hidden, the program arms no timer and draws nothing (past the
    // frame it held back when the page went), however many turns the page's
    // event loop takes, and the time line stands.
    const whileHidden = await page.evaluate(async () => {
      let draws = 0;
      let timers = 0;
      const draw = KaleidraPage.drawPicture;
      KaleidraPage.drawPicture = (...args) => {
        ++draws;
        return draw(...args);
      };
      const setTimer = window.setTimeout;
      window.setTimeout = (...args) => {
        ++timers;
        return setTimer(...args);
      };
      Object.defineProperty(document, 'hidden', {value: true, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
      const startS = KaleidraPage.nowS();
      const channel = new MessageChannel();
      let drawsAtFirstTurns = 0;
      for (let turn = 0; turn < 50; ++turn) {
        await new Promise((resolve) => {
          channel.port1.onmessage = resolve;
          channel.port2.postMessage(0);
        });
        if (turn === 4) drawsAtFirstTurns = draws;
      }
      const result = {draws: draws - drawsAtFirstTurns, timers, passedS: KaleidraPage.nowS() - startS};
      window.setTimeout = setTimer;
      window.draws = () => draws;
      return result;
    });
    assert.deepEqual(whileHidden, {draws: 0, timers: 0, passedS: 0});
    await page.evaluate(() => {
      Object.defineProperty(document, 'hidden', {value: false, configurable: true});
      document.dispatchEvent(new Event('visibilitychange'));
    });
    await page.waitForFunction(() => window.draws() > 0);
    assert.deepEqual(page.problems, []);
  },

  async 'a failure shows on the screen and in the console until a key ends it'(browser) {
    const keys = '21{Enter}{idle}-1{Enter}';
    const file = path.join(workDir, 'failure.png');
    spawnSync(kaleidra, ['--frontend', 'headless', '--speed', '1', '--keys', keys, '--screenshot', file]);
    const reference = PNG.sync.read(fs.readFileSync(file));
    const page = await openPage(browser, '?keys=' + encodeURIComponent(keys));
    await page.waitForFunction(() => document.body.dataset.waiting === 'failure');
    expectEqualButTheCursor(await readCanvas(page), reference, 'failure');
    await page.keyboard.press('x');
    const end = await endScreen(page);
    assert.deepEqual([end.status, end.messages], ['1', 'Illegal function call']);
    assert.deepEqual(page.problems, ['Illegal function call']);
  },

  async 'a bad parameter shows the command line\'s message'(browser) {
    const expected = spawnSync(kaleidra, ['--adapter', 'xga']).stderr.toString().split('\n')[0];
    assert.match(expected, /adapter/);
    for (const query of ['?adapter=xga', '?speed=fast', '?keys=' + encodeURIComponent('{Nope}')]) {
      const page = await openPage(browser, query);
      const end = await endScreen(page);
      assert.equal(end.status, '2', query);
      if (query === '?adapter=xga') assert.ok(end.messages.includes(expected), end.messages);
      assert.match(end.messages, /^kaleidra: /, query);
      assert.ok(await page.isVisible('#parameters'), 'the URL parameters are named');
      await page.close();
    }
  },

  async 'Tab and Shift+Tab go from the screen through every button and back; Space presses Record'(browser) {
    const page = await openPage(browser, '?seed=1');
    await waitForKeyWait(page);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
    const buttons = await page.evaluate(() => [...document.querySelectorAll('#toolbar button')]
        .filter((button) => button.offsetParent !== null).map((button) => button.id));
    assert.deepEqual(await tabOrder(page, 'Tab'), buttons);
    assert.deepEqual(await tabOrder(page, 'Shift+Tab'), [...buttons].reverse());
    // The focused screen and button show it.
    const ring = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.equal(ring, 'solid', 'the screen\'s focus ring');
    await page.keyboard.press('Tab');
    const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
    assert.equal(outline, 'solid');
    await page.focus('#record');
    await page.keyboard.press('Space');
    await page.waitForFunction(() => document.getElementById('record-label').textContent === 'Stop recording');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'record', 'the focus stays');
    const [download] = await Promise.all([page.waitForEvent('download'), page.keyboard.press('Enter')]);
    assert.match(download.suggestedFilename(), /\.gif$/);
    // Keys on a button are not the program's: the screen takes them again once clicked.
    await page.click('#screen');
    await page.keyboard.type('98');
    await page.keyboard.press('Enter');
    await awaitAccessibleName(page, 'K A L E I D R A - HELP PAGE 1', 'help page 1');
    assert.deepEqual(page.problems, []);
  },

  async 'pasted text is typed: "12" and a line break run the galaxy'(browser) {
    const page = await openPage(browser, '?seed=1');
    await waitForKeyWait(page);
    await page.evaluate(() => {
      const data = new DataTransfer();
      data.setData('text/plain', '12\r\n');
      document.getElementById('screen').dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true}));
    });
    await page.waitForFunction(() => document.getElementById('lit').width === 320);
    assert.deepEqual(page.problems, []);
  },

  async 'the accessibility tree holds the menu\'s lines, the galaxy\'s entry and effect 21\'s prompt'(browser) {
    const menu = headlessText('').map(collapsed).filter((line) => line !== '');
    assert.ok(menu.length >= 20, menu.join('\n'));
    const page = await openPage(browser, '?seed=1&clock=12:00:00');
    await waitForKeyWait(page);
    await awaitAccessibleName(page, menu[0], 'the menu');
    const names = await accessibleNames(page);
    assert.deepEqual(menu.filter((line) => !names.has(line)), [], 'menu lines missing');
    // The prompt was said politely once the screen settled.
    await page.waitForFunction(() => document.getElementById('announce').textContent.includes('Enter number of effect'));
    // The title blinks: over four turns nothing more is said or changed.
    const changes = await page.evaluate(() => new Promise((resolve) => {
      let changed = 0;
      const count = new MutationObserver(() => ++changed);
      for (const id of ['announce', 'screen-lines']) {
        count.observe(document.getElementById(id), {childList: true, characterData: true, subtree: true});
      }
      let turns = 0;
      new MutationObserver(() => {
        if (++turns === 4) resolve(changed);
      }).observe(document.getElementById('dark-view'), {attributes: true, attributeFilter: ['style']});
    }));
    assert.equal(changes, 0, 'text changed at blink turns');
    await page.keyboard.type('12');
    await page.keyboard.press('Enter');
    await awaitAccessibleName(page, '12) Galaxy', 'the galaxy');
    // The galaxy goes back to the menu by itself.
    await awaitAccessibleName(page, menu[0], 'the menu again');
    await waitForKeyWait(page);
    await page.keyboard.type('21');
    await page.keyboard.press('Enter');
    await awaitAccessibleName(page, 'Size in pixels:', 'effect 21\'s prompt');
    await awaitAccessibleName(page, '21) Explosion (Boom ball type)', 'effect 21\'s name');
    assert.deepEqual(page.problems, []);
  },

  async 'on a phone the picture is the full width, and the keypad\'s 1, 2, Enter run the galaxy'(browser) {
    for (const viewport of [{width: 390, height: 844}, {width: 844, height: 390}]) {
      const page = await openPage(browser, '?seed=1', {viewport, isMobile: true, hasTouch: true, deviceScaleFactor: 3});
      await waitForKeyWait(page);
      const picture = await page.locator('#screen').boundingBox();
      const keypad = await page.locator('#keypad').boundingBox();
      const portrait = viewport.width < viewport.height;
      if (portrait) {
        assert.ok(picture.width >= 0.95 * viewport.width, `the picture is ${picture.width} wide`);
      } else {
        assert.ok(picture.height >= 0.95 * viewport.height, `the picture is ${picture.height} high`);
      }
      const overlap = Math.max(0, Math.min(picture.x + picture.width, keypad.x + keypad.width) - Math.max(picture.x, keypad.x)) *
                      Math.max(0, Math.min(picture.y + picture.height, keypad.y + keypad.height) - Math.max(picture.y, keypad.y));
      assert.equal(overlap, 0, 'the keypad leaves the picture free');
      const enter = await page.locator('#keypad [data-key="Enter"]').boundingBox();
      assert.ok(enter.height >= 40 && enter.width >= 40, 'keys for fingers');
      for (const key of ['1', '2', 'Enter']) await page.tap(`#keypad [data-key="${key}"]`);
      await page.waitForFunction(() => document.getElementById('lit').width === 320);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'screen', 'no touch keyboard opened');
      assert.deepEqual(page.problems, []);
      await page.close();
    }
  },

  async 'a copied link shows the same pictures in a new page; so does a clock without a seed, twice'(browser) {
    const page = await openPage(browser, '?speed=max');
    await waitForKeyWait(page);
    await page.keyboard.type('07');
    await page.keyboard.press('Enter');
    await waitForGraphicsKeyWait(page);
    await page.click('#copy-link');
    await page.waitForFunction(() => /link/i.test(document.getElementById('status').textContent));
    const link = await page.evaluate(() => location.href);
    const search = new URL(link).searchParams;
    assert.ok(search.get('seed') && search.get('clock'), link);
    // A key typed while a frame was still to be shown follows the one before it at once.
    assert.match(search.get("keys"), /^\{idle\}0(\{idle\})?7(\{idle\})?\{Enter\}$/);
    const original = await readCanvas(page);
    const copy = await openPage(browser);
    await copy.goto(link);
    await waitForGraphicsKeyWait(copy);
    assert.equal(describe(differences(await readCanvas(copy), original)), 'no difference', 'the copied link');
    // The clock alone fixes the seed.
    const pictures = [];
    for (let load = 0; load < 2; ++load) {
      await copy.goto(url + '?speed=max&clock=10:00:00&keys=' + encodeURIComponent('07{Enter}'));
      await waitForGraphicsKeyWait(copy);
      pictures.push(await readCanvas(copy));
    }
    assert.equal(describe(differences(pictures[0], pictures[1])), 'no difference', 'two loads of a clock link');
    assert.deepEqual([...page.problems, ...copy.problems], []);
  },

  async 'the help panel opens with ? and the button, names the keys and links, and closes with Esc'(browser) {
    const page = await openPage(browser, '?seed=1');
    await waitForKeyWait(page);
    await page.keyboard.press('?');
    assert.ok(await page.isVisible('#help'));
    const text = collapsed(await page.textContent('#help'));
    for (const words of ['ends the program at its next step', 'Alt+Enter', 'Alt+S', 'Alt+R', 'clock=HH:MM:SS',
                         'keys=SCRIPT', '98 is the help']) {
      assert.ok(text.includes(words), words);
    }
    await page.keyboard.press('Escape');
    assert.ok(!(await page.isVisible('#help')));
    assert.equal(await page.evaluate(() => document.body.dataset.status), undefined, 'Esc closed the help only');
    await page.click('#help-button');
    assert.ok(await page.isVisible('#help'));
    assert.deepEqual(page.problems, []);
  },

  async 'the shown picture keeps every source row and column, with strokes even, at three sizes'(browser) {
    for (const viewport of [{width: 800, height: 600}, {width: 1366, height: 768}, {width: 1920, height: 1080}]) {
      const page = await openPage(browser, '?seed=1&clock=12:00:00', {viewport});
      await waitForKeyWait(page);
      const lit = await readCanvas(page, 'lit');
      const dark = await readCanvas(page, 'dark');
      const box = await page.locator('#screen').boundingBox();
      assert.ok(Number.isInteger(box.x) && Number.isInteger(box.y) && Number.isInteger(box.width), 'whole pixels');
      const shown = PNG.sync.read(await page.screenshot({clip: box}));
      const kept = keptPixels(shown, lit, dark);
      const what = `${viewport.width}x${viewport.height} (${box.width}x${box.height})`;
      assert.equal(kept.missing, 0, `${what}: source pixels not shown`);
      assert.ok(kept.widthSpread <= 1, `${what}: stroke widths ${[...kept.widths.keys()]}`);
      assert.ok(kept.heightSpread <= 1, `${what}: stroke heights ${[...kept.heights.keys()]}`);
      await page.close();
    }
  },

  async 'only what changed is sent to the canvas'(browser) {
    const page = await openPage(browser, '?seed=1');
    await waitForKeyWait(page);
    await page.evaluate(() => {
      window.sent = [];
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        window.sent.push(args.length >= 7 ? args[5] * args[6] : args[0].width * args[0].height);
        return put.apply(this, args);
      };
    });
    await page.keyboard.type('1');
    await page.waitForFunction(() => window.sent.length > 0);
    const sent = await page.evaluate(() => window.sent);
    assert.ok(sent.every((pixels) => pixels <= 720 * 32), `pixels sent: ${sent}`);
  },

  async 'a page that cannot run says why: from a file, without JavaScript, without WebAssembly'(browser) {
    const fromFile = await browser.newPage();
    await fromFile.goto('file://' + path.resolve(pageDir, 'index.html'));
    await fromFile.waitForSelector('#unable:not([hidden])');
    assert.match(await fromFile.textContent('#unable'), /cannot run from a file.*scripts\/web\.sh --serve/s);
    assert.ok(!(await fromFile.isVisible('#loading')));
    await fromFile.close();

    const context = await browser.newContext({javaScriptEnabled: false});
    const noScript = await context.newPage();
    await noScript.goto(url);
    assert.match(await noScript.innerText('#loading'), /^KALEIDRA needs JavaScript/);
    assert.ok(!(await noScript.isVisible('text=Loading KALEIDRA')), 'no loading message');
    await context.close();

    const noWasm = await openPage(browser, '', {}, (page) => page.addInitScript(() => {
      delete window.WebAssembly;
    }));
    await noWasm.waitForSelector('#unable:not([hidden])');
    assert.match(await noWasm.textContent('#unable'), /needs WebAssembly/);
    assert.deepEqual(noWasm.problems, []);
  },

  async 'a failed load offers a retry; keys typed during a slow load reach the program'(browser) {
    let failing = true;
    const page = await openPage(browser, '?seed=1', {}, (opened) => opened.route(/\.wasm$/, (route) =>
      failing ? route.abort('internetdisconnected') : route.continue()));
    await page.waitForSelector('#retry:not([hidden])');
    assert.match(await page.textContent('#unable'), /could not be loaded/);
    failing = false;
    await Promise.all([page.waitForNavigation(), page.click('#retry')]);
    await waitForKeyWait(page);
    const unexpected = page.problems.filter((problem) => !/ERR_INTERNET_DISCONNECTED/.test(problem));
    assert.deepEqual(unexpected, []);

    // A service worker's fetches pass no route: none here, so the load waits.
    let release = null;
    const released = new Promise((resolve) => { release = resolve; });
    const slow = await openPage(browser, '?seed=1', {serviceWorkers: 'block'}, (opened) =>
      opened.route(/\.wasm$/, async (route) => {
        await released;
        await route.continue();
      }));
    await slow.waitForSelector('#loading:not([hidden])');
    assert.ok(await slow.isDisabled('#screenshot') && await slow.isDisabled('#record') &&
              await slow.isDisabled('#copy-link'), 'the buttons wait for the program');
    await slow.keyboard.type('98');
    await slow.keyboard.press('Enter');
    release();
    await awaitAccessibleName(slow, 'K A L E I D R A - HELP PAGE 1', 'help page 1');
    assert.ok(!(await slow.isDisabled('#screenshot')));
    assert.deepEqual(slow.problems, []);
  },

  async 'unknown and repeated URL parameters are named beside the screen'(browser) {
    const page = await openPage(browser, '?adpater=cga&seed=1&seed=2');
    await waitForKeyWait(page);
    const notes = await page.textContent('#notes');
    assert.match(notes, /\u201cadpater\u201d is unknown/);
    assert.match(notes, /\u201cseed\u201d 2 times/);
    assert.ok(await page.isVisible('#notes'));
  },

  async 'the page runs under a strict content security policy, its menu exact'(browser) {
    const reference = headlessShot('menu-strict', '');
    const page = await openPage(browser, '', {}, (opened) => opened.route((address) => address.pathname.endsWith('/'),
      async (route) => {
        const response = await route.fetch();
        await route.fulfill({response, headers: {...response.headers(), 'content-security-policy': kStrictPolicy}});
      }));
    await page.goto(url + '?seed=1&clock=12:00:00');
    await waitForKeyWait(page);
    expectEqualButTheCursor(await readCanvas(page), reference, 'menu');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('lit')).display), 'none',
                 'the style sheet applies');
    assert.deepEqual(page.problems.filter((problem) => /Content Security Policy/.test(problem)), []);
    assert.deepEqual(page.problems, []);
  },

  async '?attract=menu plays by itself until a click; with less motion asked, Play all asks first'(browser) {
    const page = await openPage(browser, '?attract=menu&speed=max&seed=1');
    // It types 01 by itself: the spiral's mode replaces the menu's.
    await page.waitForFunction(() => document.getElementById('lit').width === 640, null, {timeout: 20000});
    await page.click('#screen');
    // The spiral ends at its key, which attract mode then presses; back at
    // the menu it waits for the user, nothing more typed.
    await page.waitForFunction(() => document.body.dataset.waiting === 'key' &&
                                     document.getElementById('lit').width === 720, null, {timeout: 20000});
    await page.waitForTimeout(4000);
    assert.equal(await page.evaluate(() => document.getElementById('lit').width), 720);
    assert.ok(!new URL(page.url()).searchParams.has('keys'), 'the address gained a key script');
    assert.deepEqual(page.problems, []);
    await page.close();

    const calm = await openPage(browser, '?attract=menu&speed=max&seed=1', {reducedMotion: 'reduce'});
    await waitForKeyWait(calm);
    await calm.waitForTimeout(4000);
    assert.equal(await calm.evaluate(() => document.getElementById('lit').width), 720,
                 'attract mode started by itself though less motion was asked');
    assert.match(await calm.textContent('body'), /Play all/);
    let asked = 0;
    calm.on('dialog', (dialog) => {
      ++asked;
      dialog.accept();
    });
    await calm.click('#play-all');
    await calm.waitForFunction(() => document.getElementById('lit').width === 640, null, {timeout: 20000});
    assert.equal(asked, 1);
    assert.deepEqual(calm.problems, []);
    await calm.close();
  },

  async 'in a frame without full-screen permission the full-screen button is not offered'(browser) {
    const page = await openPage(browser);
    // Another origin, which the page has not allowed full screen.
    const elsewhere = url.replace('127.0.0.1', 'localhost');
    await page.setContent(`<iframe src="${elsewhere}?seed=1" width="800" height="600"></iframe>`);
    const frame = page.frames()[1];
    await frame.waitForFunction(() => document.body.dataset.waiting === 'key');
    assert.deepEqual(await frame.evaluate(() => [document.fullscreenEnabled, document.getElementById('fullscreen').hidden]),
                     [false, true]);
    assert.ok(!(await frame.isVisible('#fullscreen')));
    assert.ok(await frame.isVisible('#screenshot'));
  },
};

(async () => {
  const served = await servePage(pageDir);
  url = served.url;
  const browser = await launchChromium();
  try {
    await runChecks('web page', checks, browser);
  } finally {
    await browser.close();
    served.server.close();
  }
})();
