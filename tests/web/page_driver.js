// Driving the KALEIDRA page in Debian's Chromium: shared by the page's test
// and its benchmark.

'use strict';

const {chromium} = require('playwright-core');

const kChromium = process.env.KALEIDRA_CHROMIUM || '/usr/bin/chromium';

function launchChromium() {
  // Chromium's sandbox cannot start as root (CI runs as root).
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({executablePath: kChromium, args: asRoot ? ['--no-sandbox'] : []});
}

// Waits until the program waits for a key with everything it drew on the
// screen.
async function waitForKeyWait(page) {
  await page.waitForFunction(() => document.body.dataset.waiting === 'key', null, {timeout: 15000});
}

// The pixels of a blink phase's canvas ('lit' unless named), RGBA.
async function readCanvas(page, id = 'lit') {
  const picture = await page.evaluate((wanted) => {
    const canvas = document.getElementById(wanted);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return {width: canvas.width, height: canvas.height, base64: btoa(binary)};
  }, id);
  return {width: picture.width, height: picture.height, data: Buffer.from(picture.base64, 'base64')};
}

// Logs every answer `server` gives, as {path, status, bytes} (bytes of
// body), into the array returned.
function logAnswers(server) {
  const answers = [];
  server.on('request', (request, response) => {
    let bytes = 0;
    const count = (chunk) => {
      if (chunk && typeof chunk !== 'function') bytes += chunk.length;
    };
    const write = response.write.bind(response);
    const end = response.end.bind(response);
    response.write = (chunk, ...rest) => {
      count(chunk);
      return write(chunk, ...rest);
    };
    response.end = (chunk, ...rest) => {
      count(chunk);
      return end(chunk, ...rest);
    };
    response.on('finish', () => answers.push({path: request.url, status: response.statusCode, bytes}));
  });
  return answers;
}

// Runs each named check against one browser, says ok or FAILED for each and
// closes with the "N passed, N failed" line; KALEIDRA_WEB_ONLY=WORDS runs
// only the checks whose names hold them. The exit code says whether all passed.
async function runChecks(title, checks, browser) {
  let failed = 0;
  let passed = 0;
  const only = process.env.KALEIDRA_WEB_ONLY;
  for (const [name, check] of Object.entries(checks)) {
    if (only && !name.includes(only)) continue;
    try {
      await check(browser);
      ++passed;
      console.log('ok: ' + name);
    } catch (error) {
      ++failed;
      console.log('FAILED: ' + name + '\n  ' + (error.stack || error));
    }
  }
  console.log(`${title}: ${passed} passed, ${failed} failed`);
  process.exitCode = failed === 0 ? 0 : 1;
}

module.exports = {launchChromium, logAnswers, readCanvas, runChecks, waitForKeyWait};
