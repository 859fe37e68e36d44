// Serves a folder of static files on this machine only, as a web host would
// serve the published page: GET and HEAD, the page's types, nothing outside
// the folder.
//
//   node scripts/serve-web.js FOLDER [PORT]     (PORT 0 or none: any free one)

'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

// Resolves with the server and the address it listens on.
function servePage(folder, port = 0) {
  const root = fs.realpathSync(folder);
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(405, {Allow: 'GET, HEAD'}).end();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch (error) {
      response.writeHead(400).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    fs.realpath(file, (error, real) => {
      if (error || !(real === root || real.startsWith(root + path.sep))) {
        response.writeHead(404).end();
        return;
      }
      fs.readFile(real, (readError, data) => {
        if (readError) {
          response.writeHead(404).end();
          return;
        }
        const type = kTypes[path.extname(real)] || 'application/octet-stream';
        response.writeHead(200, {'Content-Type': type, 'Cache-Control': 'no-cache'});
        response.end(request.method === 'HEAD' ? undefined : data);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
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
