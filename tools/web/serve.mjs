// Serves the browser version's site folder on this machine only, for a person to open or for
// the page's tests. Usage: node tools/web/serve.mjs [SITE_FOLDER] [PORT]
import crypto from 'node:crypto';
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.css': 'text/css; charset=utf-8',
    '.wasm': 'application/wasm',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
};

// Starts serving `site` on 127.0.0.1:`port` (0: any free port). Only the site's own files of
// the kinds above are served, by GET or HEAD; they go gzipped to a browser that takes it. Each
// goes with a hash of its content as its ETag and its time as Last-Modified, to be checked
// again on every visit (no-cache): a file the browser already has costs a 304 and no body.
// Resolves to the server once it listens.
export async function startServer(site, port = 0) {
    const root = path.resolve(site);
    const server = http.createServer(async (request, response) => {
        const reply = (status, headers, body) => {
            response.writeHead(status, { 'Cache-Control': 'no-cache', ...headers });
            response.end(request.method === 'HEAD' ? undefined : body);
        };
        if (request.method !== 'GET' && request.method !== 'HEAD') {
            reply(405, { Allow: 'GET, HEAD' }, 'method not allowed\n');
            return;
        }
        let name;
        try {
            name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
        } catch {
            reply(400, {}, 'bad request\n');
            return;
        }
        if (name.endsWith('/')) name += 'index.html';
        const file = path.resolve(root, `.${name}`);
        const type = types[path.extname(file)];
        if (!file.startsWith(root + path.sep) || type === undefined) {
            reply(404, {}, 'not found\n');
            return;
        }
        let body;
        let modified;
        try {
            [body, { mtime: modified }] = await Promise.all([fs.readFile(file), fs.stat(file)]);
        } catch {
            reply(404, {}, 'not found\n');
            return;
        }
        const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] ?? '');
        const hash = crypto.createHash('sha256').update(body).digest('base64url').slice(0, 27);
        const validators = {
            ETag: `"${hash}${gzip ? '-gzip' : ''}"`,
            'Last-Modified': modified.toUTCString(),
            Vary: 'Accept-Encoding',
        };
        const asked = request.headers['if-none-match'];
        const unchanged = asked !== undefined
            ? asked.split(',').some((tag) => tag.trim().replace(/^W\//, '') === validators.ETag)
            : Date.parse(request.headers['if-modified-since'] ?? '') >=
                Math.floor(modified.getTime() / 1000) * 1000;
        if (unchanged) {
            reply(304, validators);
        } else if (gzip) {
            reply(200, { 'Content-Type': type, 'Content-Encoding': 'gzip', ...validators },
                  zlib.gzipSync(body));
        } else {
            reply(200, { 'Content-Type': type, ...validators }, body);
        }
    });
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', resolve);
    });
    return server;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const here = path.dirname(fileURLToPath(import.meta.url));
    const site = process.argv[2] ?? path.join(here, '..', '..', 'build-web', 'site');
    const port = Number(process.argv[3] ?? 8080);
    try {
        await fs.access(path.join(site, 'index.html'));
    } catch {
        console.error(`serve: no page in ${site}; build it first with ./build.sh web`);
        process.exit(1);
    }
    try {
        const server = await startServer(site, port);
        console.log(`Crescent is at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
    } catch (error) {
        console.error(`serve: cannot listen on 127.0.0.1:${port}: ${error.message}`);
        process.exit(1);
    }
}
