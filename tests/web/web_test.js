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
const {launchChromium, readCanvas, waitForKeyWait} = require('./page_driver');

const [pageDir, kaleidra, workDir] = process.argv.slice(2);
let url = '';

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
    if (message.type() === 'error') page.problems.push(message.text());
  });
  beforeLoad(page);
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
    const saved = PNG.sync.read(fs.readFileSync(await download.path()));
    assert.equal(describe(differences(saved, reference)), 'no difference', 'screenshot file');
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

  async 'on a phone, a tap opens the touch keyboard, whose text reaches the program'(browser) {
    const reference = headlessShot('help-by-touch', '98{Enter}{idle}');
    const page = await openPage(browser, '?seed=1',
                                {viewport: {width: 390, height: 844}, isMobile: true, hasTouch: true});
    await waitForKeyWait(page);
    const box = await page.locator('#screen').boundingBox();
    assert.ok(box.width <= 390 && Math.abs(box.width / box.height - 4 / 3) < 0.01, 'a 4:3 screen');
    await page.tap('#screen');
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
};

(async () => {
  const served = await servePage(pageDir);
  url = served.url;
  const browser = await launchChromium();
  let failed = 0;
  let passed = 0;
  try {
    for (const [name, check] of Object.entries(checks)) {
      try {
        await check(browser);
        ++passed;
        console.log('ok: ' + name);
      } catch (error) {
        ++failed;
        console.log('FAILED: ' + name + '\n  ' + (error.stack || error));
      }
    }
  } finally {
    await browser.close();
    served.server.close();
  }
  console.log(`web page: ${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
})();
