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
// screen, and, when a phase is named, that phase of the blink is shown.
async function waitForKeyWait(page, phase) {
  await page.waitForFunction((wanted) => {
    if (document.body.dataset.waiting !== 'key') return false;
    return !wanted || !document.getElementById(wanted).hidden;
  }, phase, {timeout: 15000});
}

// The pixels of a canvas (the one shown when none is named), RGBA.
async function readCanvas(page, id) {
  const picture = await page.evaluate((wanted) => {
    const canvas = wanted ? document.getElementById(wanted)
                          : [...document.querySelectorAll('#screen canvas')].find((c) => !c.hidden);
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let binary = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return {width: canvas.width, height: canvas.height, base64: btoa(binary)};
  }, id);
  return {width: picture.width, height: picture.height, data: Buffer.from(picture.base64, 'base64')};
}

module.exports = {launchChromium, readCanvas, waitForKeyWait};
