// Publishes the web page: from the build's kaleidra.js, kaleidra.wasm and
// icons and the page's own sources, writes the folder to put on a static
// host. The program's files, the icons and the scripts get content-hashed
// names (so a host may cache them for ever) and index.html refers to them;
// the manifest and the service worker keep their names, and the service
// worker knows every file of this version, for use offline. Each text or
// wasm file gets a .br and a .gz beside it, for hosts that serve them.
//
//   node scripts/publish-web.js BUILT SOURCE PAGE
//
// BUILT holds kaleidra.js, kaleidra.wasm and icons/kaleidra-SIZE.png;
// SOURCE is src/hosts/web/page; PAGE, the published folder, is emptied of
// its files first.

'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

// The smallest is the page's own icon: it downloads beside the program, so
// it is kept small.
const kIconSizes = [32, 192, 512];
const kThemeColour = '#000000';  // the page's own background
const kWorker = 'service-worker.js';
const kManifest = 'manifest.webmanifest';
// What index.html may refer to as a file of the page (links to addresses,
// such as "?adapter=cga", stay as written).
const kAsset = /\.(js|css|png|svg|ico|json|webmanifest|woff2)$/;
const kCompressed = new Set(['.html', '.js', '.wasm', '.css', '.webmanifest', '.json', '.svg', '.txt']);

class PublishError extends Error {}

function read(file) {
  try {
    return fs.readFileSync(file);
  } catch (error) {
    throw new PublishError(`cannot read ${file}: ${error.message}`);
  }
}

// NAME.EXT as NAME.HASH.EXT, the hash of the contents (scripts/serve-web.js
// knows names of this form).
function hashedName(name, data) {
  const hash = crypto.createHash('sha256').update(data).digest('hex').slice(0, 10);
  const ext = path.extname(name);
  return `${name.slice(0, name.length - ext.length)}.${hash}${ext}`;
}

// Replaces `from` by `to` in `text`, where it must stand exactly `count` times.
function replaceCounted(text, from, to, count, where) {
  const parts = text.split(from);
  if (parts.length - 1 !== count) {
    throw new PublishError(`${where} names ${from} ${parts.length - 1} times, not ${count}`);
  }
  return parts.join(to);
}

function publish(builtDir, sourceDir, pageDir) {
  const files = new Map();  // published name -> contents
  const hashed = (name, data) => {
    const published = hashedName(name, data);
    files.set(published, data);
    return published;
  };

  const wasm = hashed('kaleidra.wasm', read(path.join(builtDir, 'kaleidra.wasm')));
  // The runtime names its wasm, and the page's own loader may too.
  const built = read(path.join(builtDir, 'kaleidra.js')).toString();
  const wasmNamed = /(["'])kaleidra\.wasm\1/g;
  if (!wasmNamed.test(built)) throw new PublishError('kaleidra.js does not name kaleidra.wasm');
  const program = built.replace(wasmNamed, (whole, quote) => quote + wasm + quote);
  const icons = kIconSizes.map((size) => ({
    size,
    name: hashed(`kaleidra-${size}.png`, read(path.join(builtDir, 'icons', `kaleidra-${size}.png`))),
  }));
  const registration = hashed('service-worker-registration.js',
                              read(path.join(sourceDir, 'service_worker_registration.js')));

  // Every local file index.html refers to, under its hashed name.
  let html = read(path.join(sourceDir, 'index.html')).toString();
  const description = (html.match(/<meta name="description" content="([^"]*)"/) || [])[1] || '';
  html = html.replace(/<link rel="icon"[^>]*>\s*/g, '');
  html = html.replace(/\b(src|href)="([^"]+)"/g, (whole, attribute, reference) => {
    if (/^([a-z][a-z0-9+.-]*:|\/|#)/i.test(reference)) return whole;
    const name = decodeURI(reference.split(/[?#]/)[0]);
    if (!kAsset.test(name)) return whole;
    let published;
    if (name === 'kaleidra.js') {
      published = hashed(name, Buffer.from(program));
    } else if (path.basename(name) === name && fs.existsSync(path.join(sourceDir, name))) {
      published = hashed(name, read(path.join(sourceDir, name)));
    } else {
      throw new PublishError(`index.html refers to ${reference}, which is not a file of the page`);
    }
    return `${attribute}="${encodeURI(published)}"`;
  });
  const head = [
    `<link rel="icon" type="image/png" sizes="32x32" href="${icons[0].name}">`,
    `<link rel="apple-touch-icon" href="${icons[1].name}">`,
    `<link rel="manifest" href="${kManifest}">`,
    `<meta name="theme-color" content="${kThemeColour}">`,
    // The program asks for its wasm only once its script has run: this
    // starts both at once.
    `<link rel="preload" href="${wasm}" as="fetch" type="application/wasm" crossorigin>`,
  ];
  html = replaceCounted(html, '</head>', head.join('\n') + '\n</head>', 1, 'index.html');
  html = replaceCounted(html, '</body>', `<script src="${registration}"></script>\n</body>`, 1,
                        'index.html');
  files.set('index.html', Buffer.from(html));

  const manifest = {
    id: './',
    name: 'KALEIDRA',
    short_name: 'KALEIDRA',
    description,
    start_url: './',
    scope: './',
    display: 'standalone',
    orientation: 'any',
    background_color: kThemeColour,
    theme_color: kThemeColour,
    icons: icons.map(({size, name}) => ({src: name, sizes: `${size}x${size}`, type: 'image/png',
                                        purpose: 'any'})),
  };
  files.set(kManifest, Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

  // The worker's list: every file but itself, and the folder's own address.
  const names = [...files.keys()].sort();
  const version = crypto.createHash('sha256');
  for (const name of names) version.update(name).update('\0').update(files.get(name)).update('\0');
  const page = {
    version: version.digest('hex').slice(0, 16),
    files: ['./', ...names],
    immutable: names.filter((name) => name !== 'index.html' && name !== kManifest),
  };
  const worker = replaceCounted(read(path.join(sourceDir, 'service_worker.js')).toString(),
                                'const kPage = {version: \'unpublished\', files: [], immutable: []};',
                                `const kPage = ${JSON.stringify(page)};`, 1, 'service_worker.js');
  files.set(kWorker, Buffer.from(worker));

  fs.mkdirSync(pageDir, {recursive: true});
  for (const entry of fs.readdirSync(pageDir, {withFileTypes: true})) {
    if (entry.isFile()) fs.rmSync(path.join(pageDir, entry.name));
  }
  for (const [name, data] of files) {
    const file = path.join(pageDir, name);
    fs.writeFileSync(file, data);
    if (!kCompressed.has(path.extname(name))) continue;
    const brotli = zlib.brotliCompressSync(data, {params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    }});
    fs.writeFileSync(file + '.br', brotli);
    fs.writeFileSync(file + '.gz', zlib.gzipSync(data, {level: 9}));
  }
  return page;
}

module.exports = {publish, hashedName};

if (require.main === module) {
  const [builtDir, sourceDir, pageDir] = process.argv.slice(2);
  if (!pageDir) {
    console.error('usage: node scripts/publish-web.js BUILT SOURCE PAGE');
    process.exit(2);
  }
  try {
    publish(builtDir, sourceDir, pageDir);
  } catch (error) {
    if (!(error instanceof PublishError)) throw error;
    console.error(`publish-web: ${error.message}`);
    process.exit(1);
  }
}
