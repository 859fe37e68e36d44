// The page's server on its own: every request gets an answer and the server
// goes on serving; it serves what a static host should (encodings, validators,
// caching by name) and nothing outside its folder.
//
//   node --test tests/web/serve_web_test.js

'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const test = require('node:test');
const zlib = require('node:zlib');
const {spawn} = require('node:child_process');

const kServer = process.env.KALEIDRA_SERVE_WEB || path.join(__dirname, '../../scripts/serve-web.js');

// The folder served, and a file beside it that must stay out of reach.
const outside = fs.mkdtempSync(path.join(os.tmpdir(), 'kaleidra-serve-'));
const folder = path.join(outside, 'page');
const page = '<!doctype html><title>KALEIDRA</title>' + 'x'.repeat(2000);
const script = 'console.log("kaleidra");'.repeat(100);
fs.mkdirSync(path.join(folder, 'sub'), {recursive: true});
fs.writeFileSync(path.join(outside, 'secret.txt'), 'secret');
fs.writeFileSync(path.join(folder, 'index.html'), page);
fs.writeFileSync(path.join(folder, 'index.html.br'), zlib.brotliCompressSync(page));
fs.writeFileSync(path.join(folder, 'index.html.gz'), zlib.gzipSync(page));
fs.writeFileSync(path.join(folder, 'kaleidra.0123456789.js'), script);
fs.writeFileSync(path.join(folder, 'kaleidra.0123456789.js.gz'), zlib.gzipSync(script));
fs.writeFileSync(path.join(folder, 'sub', 'index.html'), 'sub');
fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(folder, 'link.txt'));

// The server runs as it does for users, in a process of its own: one that
// dies refuses every request after.
const served = {};
test.before(async () => {
  served.process = spawn(process.execPath, [kServer, folder], {stdio: ['ignore', 'pipe', 'inherit']});
  served.url = await new Promise((resolve, reject) => {
    let said = '';
    served.process.stdout.on('data', (chunk) => {
      said += chunk;
      const address = said.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (address) resolve(address[0]);
    });
    served.process.on('exit', (status) => reject(new Error(`the server ended with ${status}`)));
  });
});
test.after(() => {
  served.process.kill();
  fs.rmSync(outside, {recursive: true, force: true});
});

// One request, its path sent as written; resolves with the status, headers
// and body, or rejects when no answer comes.
function request(target, {method = 'GET', headers = {}} = {}) {
  return new Promise((resolve, reject) => {
    const sent = http.request(served.url, {method, path: target, headers, agent: false}, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({status: response.statusCode, headers: response.headers,
                                        body: Buffer.concat(chunks)}));
    });
    sent.on('error', reject);
    sent.end();
  });
}

// Raw bytes on a socket, for requests no HTTP client would send.
function rawRequest(bytes) {
  return new Promise((resolve, reject) => {
    const socket = net.connect(new URL(served.url).port, '127.0.0.1', () => socket.end(bytes));
    let received = '';
    socket.on('data', (chunk) => { received += chunk; });
    socket.on('end', () => resolve(received));
    socket.on('error', reject);
  });
}

async function stillServes() {
  const answer = await request('/index.html');
  assert.equal(answer.status, 200);
  assert.equal(answer.body.toString(), page);
}

test('a hostile request gets an answer and the server goes on serving', async (t) => {
  const cases = [
    ['a NUL', '/%00', 400],
    ['a NUL before an extension', '/index.html%00.png', 400],
    ['a malformed escape', '/%E0%A4%A', 400],
    ['a lone percent sign', '/%', 400],
    ['an escape of invalid UTF-8', '/%C3%28', 400],
    ['a traversal with escaped slashes', '/..%2f..%2fsecret.txt', 400],
    ['a traversal with escaped dots', '/%2e%2e/secret.txt', 404],
    ['a traversal as written', '/../secret.txt', 404],
    ['a backslash', '/..%5csecret.txt', 400],
    ['a link out of the folder', '/link.txt', 404],
    ['a missing file', '/nothing.js', 404],
    ['a file under a file', '/index.html/x', 404],
    ['an absolute address', 'http://elsewhere/index.html', 200],
    ['an asterisk', '*', 404],
  ];
  for (const [what, target, status] of cases) {
    await t.test(what, async () => {
      const answer = await request(target);
      assert.equal(answer.status, status);
      assert.equal(answer.headers['x-content-type-options'], 'nosniff');
      assert.ok(!answer.body.toString().includes('secret'));
      await stillServes();
    });
  }
  await t.test('methods other than GET and HEAD', async () => {
    for (const method of ['POST', 'PUT', 'DELETE', 'OPTIONS']) {
      const answer = await request('/index.html', {method});
      assert.equal(answer.status, 405, method);
      assert.equal(answer.headers.allow, 'GET, HEAD');
    }
    await stillServes();
  });
  await t.test('a request line that is not HTTP', async () => {
    assert.match(await rawRequest('GET /\0 HTTP/1.1\r\n\r\n'), /^HTTP\/1\.1 400 /);
    assert.match(await rawRequest('\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03'), /^HTTP\/1\.1 400 /);
    await stillServes();
  });
});

test('each encoding the browser takes is served from the file written beside', async (t) => {
  const cases = [
    ['Brotli first', 'gzip, deflate, br', 'br', zlib.brotliDecompressSync],
    ['gzip where Brotli is refused', 'br;q=0, gzip', 'gzip', zlib.gunzipSync],
    ['gzip alone', 'gzip', 'gzip', zlib.gunzipSync],
    ['none asked', '', undefined, (body) => body],
    ['none taken', 'br;q=0, gzip;q=0', undefined, (body) => body],
  ];
  for (const [what, accept, encoding, decode] of cases) {
    await t.test(what, async () => {
      const answer = await request('/index.html', {headers: {'Accept-Encoding': accept}});
      assert.equal(answer.status, 200);
      assert.equal(answer.headers['content-encoding'], encoding);
      assert.equal(answer.headers['content-type'], 'text/html; charset=utf-8');
      assert.equal(answer.headers.vary, 'Accept-Encoding');
      assert.equal(Number(answer.headers['content-length']), answer.body.length);
      assert.equal(decode(answer.body).toString(), page);
    });
  }
  await t.test('a file with only .gz beside it, asked for Brotli first', async () => {
    const answer = await request('/kaleidra.0123456789.js', {headers: {'Accept-Encoding': 'br, gzip'}});
    assert.equal(answer.headers['content-encoding'], 'gzip');
    assert.equal(zlib.gunzipSync(answer.body).toString(), script);
  });
  await t.test('HEAD says the length and sends no body', async () => {
    const answer = await request('/index.html', {method: 'HEAD', headers: {'Accept-Encoding': 'br'}});
    assert.equal(answer.status, 200);
    assert.equal(Number(answer.headers['content-length']),
                 fs.statSync(path.join(folder, 'index.html.br')).size);
    assert.equal(answer.body.length, 0);
  });
});

test('validators and caching by name', async (t) => {
  await t.test('each encoding has its own ETag, and a match is a 304 without a body', async () => {
    const tags = new Set();
    for (const accept of ['br', 'gzip', '']) {
      const first = await request('/index.html', {headers: {'Accept-Encoding': accept}});
      assert.ok(first.headers.etag, accept);
      tags.add(first.headers.etag);
      const again = await request('/index.html', {headers: {'Accept-Encoding': accept,
                                                             'If-None-Match': first.headers.etag}});
      assert.equal(again.status, 304, accept);
      assert.equal(again.body.length, 0);
      assert.equal(again.headers.etag, first.headers.etag);
      assert.equal(again.headers['cache-control'], 'no-cache');
    }
    assert.equal(tags.size, 3);
    const other = await request('/index.html', {headers: {'If-None-Match': '"other"'}});
    assert.equal(other.status, 200);
  });
  await t.test('a changed file has a new ETag', async () => {
    const file = path.join(folder, 'sub', 'index.html');
    const before = (await request('/sub/')).headers.etag;
    fs.writeFileSync(file, 'changed');
    fs.utimesSync(file, new Date(), new Date(Date.now() + 5000));
    const after = await request('/sub/', {headers: {'If-None-Match': before}});
    assert.equal(after.status, 200);
    assert.notEqual(after.headers.etag, before);
    assert.equal(after.body.toString(), 'changed');
  });
  await t.test('a content-hashed name is cached for a year, the page is revalidated', async () => {
    const hashed = await request('/kaleidra.0123456789.js');
    assert.equal(hashed.headers['cache-control'], 'public, max-age=31536000, immutable');
    assert.equal(hashed.headers['content-type'], 'text/javascript; charset=utf-8');
    assert.equal((await request('/')).headers['cache-control'], 'no-cache');
  });
  await t.test('a folder is its index.html, once its address ends in a slash', async () => {
    const bare = await request('/sub?adapter=cga');
    assert.equal(bare.status, 301);
    assert.equal(bare.headers.location, 'sub/?adapter=cga');
    assert.equal((await request('/')).body.toString(), page);
  });
});
