// Assembles the page's site folder once the show's modules are built: the page's own files
// beside them, the style sheet inlined into index.html (so that the first paint waits for no
// second request), the module's size written into the page (for its loading figure), and the
// service worker given the list of the site's files with a hash of each one's content.
//
// Usage: node assemble_site.mjs PAGE_FOLDER SITE_FOLDER
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const [pageFolder, site] = process.argv.slice(2);
if (!pageFolder || !site) {
    console.error('usage: node assemble_site.mjs PAGE_FOLDER SITE_FOLDER');
    process.exit(2);
}

const fromPage = (name) => fs.readFileSync(path.join(pageFolder, name));
// Replaces `marker` in `text`, which must hold it exactly once.
const replaceOnce = (text, marker, replacement, what) => {
    const parts = text.split(marker);
    if (parts.length !== 2) throw new Error(`${what}: expected one ${JSON.stringify(marker)}`);
    return parts.join(replacement);
};

const copied = ['page.js', 'present.js', 'speaker_worklet.js', 'crescent.webmanifest',
                'icon-192.png', 'icon-512.png'];
for (const name of copied) fs.writeFileSync(path.join(site, name), fromPage(name));

const moduleBytes = fs.statSync(path.join(site, 'crescent.wasm')).size;
let page = fromPage('index.html').toString();
page = replaceOnce(page, '<link rel="stylesheet" href="page.css">',
                   `<style>\n${fromPage('page.css')}</style>`, 'index.html');
page = replaceOnce(page, 'data-module-bytes=""', `data-module-bytes="${moduleBytes}"`,
                   'index.html');
fs.writeFileSync(path.join(site, 'index.html'), page);

// Every file a visit may ask for, the service worker's own script apart.
const kept = ['index.html', ...copied, 'crescent.js', 'crescent.wasm', 'speaker.wasm'];
const hashes = Object.fromEntries(kept.map((name) => [
    name,
    crypto.createHash('sha256').update(fs.readFileSync(path.join(site, name)))
        .digest('hex'),
]));
const worker = replaceOnce(fromPage('service_worker.js').toString(), 'const siteFiles = {};',
                           `const siteFiles = ${JSON.stringify(hashes, null, 4)};`,
                           'service_worker.js');
fs.writeFileSync(path.join(site, 'sw.js'), worker);
