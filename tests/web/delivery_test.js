// The published page as a static host delivers it, in headless Chromium: from
// a sub-folder, installable, offline once it has been opened, a second visit
// that sends no file again, and a new version replacing the old one.
//
//   node delivery_test.js PAGE WORKDIR
//
// PAGE is the published folder; each check serves its own copy of it from
// WORKDIR.

'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {servePage} = require('../../scripts/serve-web');
const {launchChromium, logAnswers, runChecks, waitForKeyWait} = require('./page_driver');

const [pageDir, workDir] = process.argv.slice(2);

// Serves a copy of the page at `folder` under a root of its own, and logs
// every answer the server gives: path, status and body bytes.
async function serveCopy(name, folder = '') {
  const root = path.join(workDir, name);
  fs.cpSync(pageDir, path.join(root, folder), {recursive: true});
  const served = await servePage(root);
  served.root = path.join(root, folder);
  served.url += folder ? folder + '/' : '';
  served.answers = logAnswers(served.server);
  served.cut = () => {
    served.server.close();
    served.server.closeAllConnections();
  };
  return served;
}

// A page that counts every failed request and every error as a problem.
async function openPage(context, url) {
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(message.text());
  });
  page.on('requestfailed', (request) => page.problems.push(`${request.url()}: ${request.failure().errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400) page.problems.push(`${response.url()}: ${response.status()}`);
  });
  await page.goto(url);
  return page;
}

// Until this version's service worker controls the page, with its copy made.
async function waitForOfflineCopy(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, {timeout: 15000});
  return page.evaluate(async () => {
    const names = await caches.keys();
    const files = [];
    for (const name of names) {
      for (const request of await (await caches.open(name)).keys()) files.push(new URL(request.url).pathname);
    }
    return {names, files};
  });
}

// The program runs: 12 Enter draws the galaxy on the 320x200 screen.
async function expectProgramRuns(page) {
  await waitForKeyWait(page);
  await page.keyboard.type('12');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('lit').width === 320, null, {timeout: 10000});
}

function publishedFiles() {
  return fs.readdirSync(pageDir).filter((name) => !/\.(br|gz)$/.test(name));
}

// The names of the page's copies, once `accept` takes them (within 15 s).
async function awaitCopies(page, accept) {
  const deadline = Date.now() + 15000;
  let names = [];
  while (Date.now() < deadline) {
    names = await page.evaluate(() => caches.keys());
    if (accept(names)) return names;
    await page.waitForTimeout(50);
  }
  assert.fail(`the copies are still ${JSON.stringify(names)}`);
}

const checks = {
  async 'from a sub-folder, with or without its slash, every file is found'(browser) {
    const served = await serveCopy('sub-folder', 'games/kaleidra');
    const context = await browser.newContext();
    try {
      for (const address of [served.url + '?seed=1', served.url.replace(/\/$/, '') + '?seed=1']) {
        const page = await openPage(context, address);
        await expectProgramRuns(page);
        assert.deepEqual(page.problems, [], address);
        await page.close();
      }
      assert.ok(served.answers.every((answer) => answer.path.startsWith('/games/kaleidra')));
      // The redirect keeps the parameters.
      const redirect = served.answers.find((answer) => answer.status === 301);
      assert.deepEqual(redirect && redirect.path, '/games/kaleidra?seed=1');
      assert.equal(served.answers.filter((answer) => answer.path === '/games/kaleidra/?seed=1').length, 2);
    } finally {
      await context.close();
      served.cut();
    }
  },

  async 'the page is installable: Chromium finds no fault in its manifest and icons'(browser) {
    const served = await serveCopy('installable');
    const context = await browser.newContext();
    try {
      const page = await openPage(context, served.url);
      await waitForKeyWait(page);
      const session = await context.newCDPSession(page);
      const {url, errors, data} = await session.send('Page.getAppManifest');
      assert.equal(url, served.url + 'manifest.webmanifest');
      assert.deepEqual(errors, []);
      const manifest = JSON.parse(data);
      assert.equal(manifest.display, 'standalone');
      assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
      assert.deepEqual(manifest.icons.map((icon) => icon.sizes), ['32x32', '192x192', '512x512']);
      for (const icon of manifest.icons) {
        const size = await page.evaluate(async (src) => {
          const bitmap = await createImageBitmap(await (await fetch(src)).blob());
          return `${bitmap.width}x${bitmap.height}`;
        }, icon.src);
        assert.equal(size, icon.sizes, icon.src);
      }
      await waitForOfflineCopy(page);
      // The test's browser context is a private one, which is no fault of the page.
      const {installabilityErrors} = await session.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors.filter((error) => error.errorId !== 'in-incognito'), []);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
      served.cut();
    }
  },

  async 'offline after one visit, with the network cut, the page loads and runs'(browser) {
    const served = await serveCopy('offline');
    const context = await browser.newContext();
    try {
      const page = await openPage(context, served.url + '?seed=1');
      await waitForKeyWait(page);
      const copy = await waitForOfflineCopy(page);
      assert.equal(copy.names.length, 1);
      for (const name of publishedFiles().filter((file) => file !== 'service-worker.js')) {
        assert.ok(copy.files.includes('/' + name), name);
      }
      served.cut();
      await context.setOffline(true);
      const offline = await openPage(context, served.url + '?seed=2');
      await expectProgramRuns(offline);
      assert.deepEqual(offline.problems, []);
    } finally {
      await context.close();
      served.cut();
    }
  },

  async 'a second visit sends no file again: index.html is revalidated, nothing else has a body'(browser) {
    const served = await serveCopy('second-visit');
    const context = await browser.newContext();
    try {
      const first = await openPage(context, served.url + '?seed=1');
      await waitForKeyWait(first);
      await waitForOfflineCopy(first);
      await first.close();
      const firstBytes = served.answers.reduce((sum, answer) => sum + answer.bytes, 0);
      served.answers.length = 0;
      const second = await openPage(context, served.url + '?seed=1');
      await expectProgramRuns(second);
      const withBody = served.answers.filter((answer) => answer.bytes > 0 || answer.status !== 304);
      assert.deepEqual(withBody, [], 'answers with a body');
      assert.ok(served.answers.some((answer) => answer.path === '/?seed=1'), 'index.html revalidated');
      assert.ok(firstBytes > 100000, `the first visit's ${firstBytes} bytes`);
      assert.deepEqual(second.problems, []);
    } finally {
      await context.close();
      served.cut();
    }
  },

  async 'a new version replaces the old one and its copy'(browser) {
    const served = await serveCopy('new-version');
    const context = await browser.newContext();
    try {
      const page = await openPage(context, served.url);
      await waitForKeyWait(page);
      const old = await waitForOfflineCopy(page);
      // The next version: another program file, so another name for it and
      // another list in the worker.
      const worker = path.join(served.root, 'service-worker.js');
      const program = publishedFiles().find((name) => /^kaleidra\.[0-9a-f]{10}\.js$/.test(name));
      const next = program.replace(/\.[0-9a-f]{10}\./, '.0123456789.');
      fs.copyFileSync(path.join(served.root, program), path.join(served.root, next));
      for (const file of [worker, path.join(served.root, 'index.html')]) {
        fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replaceAll(program, next));
      }
      fs.rmSync(worker + '.br');
      fs.rmSync(worker + '.gz');
      fs.rmSync(path.join(served.root, 'index.html.br'));
      fs.rmSync(path.join(served.root, 'index.html.gz'));
      const version = fs.readFileSync(worker, 'utf8').match(/"version":"([0-9a-f]+)"/)[1];
      fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(version, 'f'.repeat(16)));
      await page.reload();
      await awaitCopies(page, (names) => names.length === 1 && names[0].endsWith(' ' + 'f'.repeat(16)));
      const now = await waitForOfflineCopy(page);
      assert.notDeepEqual(now.names, old.names);
      assert.ok(now.files.some((file) => file.endsWith(next)) && !now.files.some((file) => file.endsWith(program)));
      // Offline, the new version runs from its own copy.
      served.cut();
      await context.setOffline(true);
      const offline = await openPage(context, served.url);
      await expectProgramRuns(offline);
      assert.equal(await offline.evaluate(() => document.scripts[0].src.split('/').pop()), next);
      assert.deepEqual(offline.problems, []);
    } finally {
      await context.close();
      served.cut();
    }
  },
};

(async () => {
  const browser = await launchChromium();
  try {
    await runChecks('web delivery', checks, browser);
  } finally {
    await browser.close();
  }
})();
