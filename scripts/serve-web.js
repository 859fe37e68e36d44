// Serves a folder of static files on this machine only, as a good static
// host serves the published page: GET and HEAD, the page's types, nothing
// outside the folder; the .br or .gz written beside a file when the browser
// takes that encoding; ETag and 304; content-hashed names cached for a year,
// everything else revalidated. No request can stop it: each one gets an
// answer.
//
//   node scripts/serve-web.js FOLDER [PORT]     (PORT 0 or none: any free one)

'use strict';

const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.gif': 'image/gif',
  '.svg': 'image/svg+xml',
  '.txt': 'text/plain; charset=utf-8',
};

// Best first: the files written beside each one (scripts/publish-web.js).
const kEncodings = [{name: 'br', suffix: '.br'}, {name: 'gzip', suffix: '.gz'}];

// NAME.0123456789.EXT: its contents never change under that name.
const kHashedName = /\.[0-9a-f]{10}\.[a-z0-9]+$/;

const kCommonHeaders = {'X-Content-Type-Options': 'nosniff'};

// The encodings the request accepts with a q above zero.
function acceptedEncodings(header) {
  const accepted = new Set();
  for (const part of String(header || '').split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && !(Number(q.slice(2)) > 0))) accepted.add(name);
  }
  return accepted;
}

// The request's path as a file name inside the folder, or null when it is
// no sound path (a malformed escape, a NUL, a segment of dots).
function requestedName(url) {
  let pathname;
  try {
    pathname = new URL(url, 'http://localhost').pathname;
  } catch (error) {
    return null;
  }
  let name;
  try {
    name = decodeURIComponent(pathname);
  } catch (error) {
    return null;
  }
  if (name.includes('\0') || name.includes('\\') || !name.startsWith('/')) return null;
  if (name.split('/').some((segment) => segment === '.' || segment === '..')) return null;
  return name;
}

// Looks up a regular file of the folder by its real path (no way out through
// a link); resolves with its real path and stat, or null.
async function findFile(root, name) {
  try {
    const real = await fs.promises.realpath(path.join(root, name));
    if (!(real === root || real.startsWith(root + path.sep))) return null;
    const stat = await fs.promises.stat(real);
    return {real, stat};
  } catch (error) {
    return null;
  }
}

// A strong validator from the contents, kept while the file's size and time
// stay the same.
const etags = new Map();
async function etagOf(file, encoding) {
  const key = `${file.real}\0${file.stat.size}\0${file.stat.mtimeMs}`;
  let tag = etags.get(key);
  if (!tag) {
    const hash = crypto.createHash('sha256').update(await fs.promises.readFile(file.real));
    tag = hash.digest('base64url').slice(0, 22);
    etags.set(key, tag);
  }
  return `"${tag}${encoding ? '-' + encoding : ''}"`;
}

function matchesEtag(header, etag) {
  if (!header) return false;
  return header.split(',').some((candidate) => {
    const tag = candidate.trim();
    return tag === '*' || tag === etag || tag === 'W/' + etag;
  });
}

function answer(response, status, headers = {}) {
  response.writeHead(status, {...kCommonHeaders, 'Content-Length': 0, ...headers});
  response.end();
}

async function handle(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    answer(response, 405, {Allow: 'GET, HEAD'});
    return;
  }
  const name = requestedName(request.url);
  if (name === null) {
    answer(response, 400);
    return;
  }
  let file = await findFile(root, name);
  if (file && file.stat.isDirectory()) {
    if (!name.endsWith('/')) {
      // The page's relative addresses need the folder's slash.
      const query = request.url.includes('?') ? request.url.slice(request.url.indexOf('?')) : '';
      answer(response, 301, {Location: encodeURI(path.posix.basename(name)) + '/' + query});
      return;
    }
    file = await findFile(root, path.posix.join(name, 'index.html'));
  }
  if (!file || !file.stat.isFile()) {
    answer(response, 404);
    return;
  }
  const type = kTypes[path.extname(file.real)] || 'application/octet-stream';
  const accepted = acceptedEncodings(request.headers['accept-encoding']);
  let body = file;
  let encoding = null;
  for (const candidate of kEncodings) {
    if (!accepted.has(candidate.name)) continue;
    const encoded = await findFile(root, path.relative(root, file.real) + candidate.suffix);
    if (encoded && encoded.stat.isFile()) {
      body = encoded;
      encoding = candidate.name;
      break;
    }
  }
  const headers = {
    ...kCommonHeaders,
    'Content-Type': type,
    'Cache-Control': kHashedName.test(file.real) ? 'public, max-age=31536000, immutable' : 'no-cache',
    ETag: await etagOf(file, encoding),
    Vary: 'Accept-Encoding',
  };
  if (encoding) headers['Content-Encoding'] = encoding;
  if (matchesEtag(request.headers['if-none-match'], headers.ETag)) {
    response.writeHead(304, headers);
    response.end();
    return;
  }
  const data = await fs.promises.readFile(body.real);
  response.writeHead(200, {...headers, 'Content-Length': data.length});
  response.end(request.method === 'HEAD' ? undefined : data);
}

// Resolves with the server and the address it listens on.
function servePage(folder, port = 0) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((request, response) => {
    // A client gone mid-answer is no fault of the server's.
    request.on('error', () => {});
    response.on('error', () => {});
    handle(root, request, response).catch((error) => {
      console.error(`serve-web: ${request.method} ${request.url}: ${error.message}`);
      if (!response.headersSent) {
        answer(response, 500);
      } else {
        response.destroy();
      }
    });
  });
  // A request too malformed to parse: answer it, as the server answers the rest.
  server.on('clientError', (error, socket) => {
    if (socket.writable && !socket.destroyed) {
      socket.end('HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n');
    } else {
      socket.destroy();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', reject);
      server.on('error', (error) => console.error(`serve-web: ${error.message}`));
      resolve({server, url: `http://127.0.0.1:${server.address().port}/`});
    });
  });
}

module.exports = {servePage};

if (require.main === module) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node scripts/serve-web.js FOLDER [PORT]');
    process.exit(2);
  }
  servePage(folder, Number(port || 0)).then(({url}) => {
    console.log(`KALEIDRA is served at ${url} (Ctrl+C stops)`);
  }, (error) => {
    console.error(`serve-web: ${error.message}`);
    process.exit(1);
  });
}
