// The web page's costs, from Chromium's own accounting over the DevTools
// protocol: CPU over 10 s at the menu and during effect 13's colour sweep
// (the renderer's main-thread task time from Performance.getMetrics, and
// the CPU time of every Chromium process from SystemInfo.getProcessInfo),
// side by side with a peer page that redraws the same screen on every
// animation frame, as a main loop driven by requestAnimationFrame does;
// the page's size (each published file raw, gzip and Brotli); the time from
// navigation to the menu, on this machine and on a slow network (1.6 Mbit/s
// down, 750 kbit/s up, 150 ms round trips: Chromium's network emulation);
// and what a second visit costs (the answers the server gives it). A key wait on a screen that does not blink (after the spiral) shows
// what the program itself costs while it waits; the menu adds the blink of
// its title and cursor, which the browser redraws four times a second.
//
//   node bench/web_page.js PAGE_DIR KALEIDRA [SECONDS]

'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const {spawnSync} = require('node:child_process');

const root = path.join(__dirname, '..');
const {servePage} = require(path.join(root, 'scripts/serve-web'));
const {launchChromium, logAnswers, waitForKeyWait} = require(path.join(root, 'tests/web/page_driver'));

const kSlowNetwork = {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                      uploadThroughput: 750e3 / 8};

const [pageDir, kaleidra, secondsText] = process.argv.slice(2);
const seconds = Number(secondsText || 10);

function sizeOf(file) {
  return fs.existsSync(file) ? fs.statSync(file).size : null;
}

// The peer: the menu's picture put on a canvas on every animation frame.
function writePeer(folder) {
  const shot = path.join(folder, 'menu.png');
  spawnSync(kaleidra, ['--frontend', 'headless', '--keys', `{idle}{shot ${shot}}`, '--linger', '1']);
  fs.writeFileSync(path.join(folder, 'index.html'), `<!doctype html>
<body style="margin:0;background:#000">
<canvas id="c" width="720" height="400" style="width:960px;height:720px;image-rendering:pixelated"></canvas>
<script>
const image = new Image();
image.src = 'menu.png';
image.onload = () => {
  const canvas = document.getElementById('c');
  const context = canvas.getContext('2d', {alpha: false});
  context.drawImage(image, 0, 0);
  const pixels = context.getImageData(0, 0, 720, 400);
  const frame = () => {
    context.putImageData(pixels, 0, 0);
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  document.body.dataset.waiting = 'key';
};
</script>`);
}

async function processCpuS(browserSession) {
  const {processInfo} = await browserSession.send('SystemInfo.getProcessInfo');
  const byType = {};
  for (const process of processInfo) byType[process.type] = (byType[process.type] || 0) + process.cpuTime;
  return byType;
}

async function pageMetrics(session) {
  const {metrics} = await session.send('Performance.getMetrics');
  return Object.fromEntries(metrics.map((metric) => [metric.name, metric.value]));
}

// The share of one core each account used over `seconds`, once `ready` is.
async function measureCpu(browser, url, ready) {
  const page = await browser.newPage({viewport: {width: 1024, height: 800}});
  await page.goto(url);
  await ready(page);
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const browserSession = await browser.newBrowserCDPSession();
  const before = [await pageMetrics(session), await processCpuS(browserSession)];
  const start = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = [await pageMetrics(session), await processCpuS(browserSession)];
  const elapsedS = Number(process.hrtime.bigint() - start) / 1e9;
  await page.close();
  const share = (value) => (100 * value) / elapsedS;
  const processes = {};
  for (const type of Object.keys(after[1])) processes[type] = share(after[1][type] - (before[1][type] || 0));
  return {
    task: share(after[0].TaskDuration - before[0].TaskDuration),
    script: share(after[0].ScriptDuration - before[0].ScriptDuration),
    processes,
    all: Object.values(processes).reduce((sum, value) => sum + value, 0),
  };
}

async function menuMs(page) {
  const handle = await page.waitForFunction(
      () => document.body && document.body.dataset.waiting === 'key' && performance.now(), null,
      {polling: 5, timeout: 30000});
  return handle.jsonValue();
}

// A first visit, in a fresh browser context (nothing cached), with the
// network as `conditions` says (this machine's unless given).
async function firstVisit(browser, url, conditions = null) {
  const context = await browser.newContext({viewport: {width: 1024, height: 800}});
  const page = await context.newPage();
  if (conditions) {
    const session = await context.newCDPSession(page);
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', conditions);
  }
  await page.goto(url, {waitUntil: 'commit'});
  const ms = await menuMs(page);
  const bytes = await page.evaluate(() => performance.getEntriesByType('navigation')
                                              .concat(performance.getEntriesByType('resource'))
                                              .reduce((sum, entry) => sum + entry.transferSize, 0));
  return {context, page, ms, bytes};
}

// The second visit of a context whose first one is over (and its service
// worker in charge): the time to the menu, and every answer the server
// gave it.
async function secondVisit(context, url, answers, conditions) {
  await context.pages()[0].waitForFunction(() => navigator.serviceWorker.controller !== null);
  await context.pages()[0].close();
  answers.length = 0;
  const page = await context.newPage();
  const session = await context.newCDPSession(page);
  await session.send('Network.enable');
  await session.send('Network.emulateNetworkConditions', conditions);
  await page.goto(url, {waitUntil: 'commit'});
  const ms = await menuMs(page);
  return {ms, answers: [...answers]};
}

function percent(value) {
  return value.toFixed(2) + ' %';
}

(async () => {
  const published = fs.readdirSync(pageDir).filter((name) => !/\.(br|gz)$/.test(name)).sort();
  console.log('page size (bytes: raw / gzip -9 / Brotli 11):');
  const totals = {raw: 0, gzip: 0, brotli: 0, program: 0};
  for (const name of published) {
    const file = path.join(pageDir, name);
    const [raw, gzip, brotli] = [sizeOf(file), sizeOf(file + '.gz'), sizeOf(file + '.br')];
    console.log(`  ${name.padEnd(42)} ${String(raw).padStart(8)} / ${gzip ?? '-'} / ${brotli ?? '-'}`);
    totals.raw += raw;
    totals.gzip += gzip ?? raw;
    totals.brotli += brotli ?? raw;
    if (/^kaleidra\.[0-9a-f]{10}\.(js|wasm)$/.test(name)) totals.program += gzip;
  }
  console.log(`  all files: ${totals.raw} / ${totals.gzip} / ${totals.brotli}; ` +
              `wasm + js gzip: ${totals.program}`);

  const peerDir = fs.mkdtempSync(path.join(os.tmpdir(), 'kaleidra-peer-'));
  writePeer(peerDir);
  const page = await servePage(pageDir);
  const peer = await servePage(peerDir);
  const browser = await launchChromium();
  try {
    const times = [];
    for (let i = 0; i < 7; ++i) {
      const visit = await firstVisit(browser, page.url + '?seed=1');
      times.push(visit.ms);
      await visit.context.close();
    }
    const sorted = [...times].sort((a, b) => a - b);
    console.log(`navigation to menu: first ${times[0].toFixed(0)} ms, median of 7 ` +
                `${sorted[3].toFixed(0)} ms (${sorted[0].toFixed(0)}-${sorted[6].toFixed(0)})`);

    const answers = logAnswers(page.server);
    const slow = [];
    let second = null;
    for (let i = 0; i < 3; ++i) {
      const visit = await firstVisit(browser, page.url + '?seed=1', kSlowNetwork);
      slow.push(visit);
      if (i === 0) second = await secondVisit(visit.context, page.url + '?seed=1', answers, kSlowNetwork);
      await visit.context.close();
    }
    console.log('first visit at 1.6 Mbit/s, 150 ms round trips: ' +
                slow.map((visit) => `${visit.ms.toFixed(0)} ms (${visit.bytes} bytes)`).join(', ') +
                ' to the menu (target <= 1500 ms)');
    const bodies = second.answers.filter((answer) => answer.bytes > 0);
    console.log(`second visit, same network: ${second.ms.toFixed(0)} ms to the menu; the server's answers: ` +
                second.answers.map((answer) => `${answer.path} ${answer.status} ${answer.bytes} bytes`)
                    .join(', ') + `; ${bodies.length} with a body`);

    const rows = [
      ['KALEIDRA, menu', page.url + '?seed=1', (p) => waitForKeyWait(p)],
      ['KALEIDRA, key wait, no blink', page.url + '?speed=max&keys=' + encodeURIComponent('01{Enter}'),
       (p) => p.waitForFunction(() => document.getElementById('lit').width === 640 &&
                                      document.body.dataset.waiting === 'key')],
      ['KALEIDRA, effect 13 (CGA)', page.url + '?adapter=cga&keys=' + encodeURIComponent('13{Enter}'),
       (p) => p.waitForFunction(() => document.getElementById('lit').width === 320)],
      ['peer: redraw every frame', peer.url, (p) => p.waitForFunction(() => document.body.dataset.waiting === 'key')],
    ];
    console.log(`CPU over ${seconds} s, % of one core: renderer main thread (tasks, of which script) | ` +
                'all Chromium processes (renderer, GPU, browser, others)');
    for (const [name, url, ready] of rows) {
      const cpu = await measureCpu(browser, url, async (p) => {
        await ready(p);
        await p.waitForTimeout(1000);  // past the start-up's drawing
      });
      const others = cpu.all - (cpu.processes.renderer || 0) - (cpu.processes.GPU || 0) -
                     (cpu.processes.browser || 0);
      console.log(`  ${name.padEnd(29)} ${percent(cpu.task)} (${percent(cpu.script)}) | ${percent(cpu.all)} ` +
                  `(${percent(cpu.processes.renderer || 0)}, ${percent(cpu.processes.GPU || 0)}, ` +
                  `${percent(cpu.processes.browser || 0)}, ${percent(others)})`);
    }
  } finally {
    await browser.close();
    page.server.close();
    peer.server.close();
    fs.rmSync(peerDir, {recursive: true, force: true});
  }
})();
