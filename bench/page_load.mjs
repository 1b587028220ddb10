// The browser version's figures in headless Chromium: how soon the page runs and shows its
// first picture on localhost, how many bytes it transfers, and how much of the page's thread
// the show uses while it plays. Five loads; the medians are printed.
//
// Usage (after ./build.sh web, and npm ci in tests/web):
//   node bench/page_load.mjs [SITE_FOLDER]
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { startServer } from '../tools/web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '..', 'tests', 'web', 'package.json'));
const { chromium } = require('playwright-core');

const site = process.argv[2] ?? path.join(here, '..', 'build-web', 'site');
const loads = 5;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await startServer(site);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
});

const figures = { running: [], firstPicture: [], transfer: [], busy: [] };
try {
    for (let i = 0; i < loads; ++i) {
        const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
        const page = await context.newPage();
        let transferred = 0;
        page.on('response', async (response) => {
            const sizes = await response.request().sizes();
            transferred += sizes.responseBodySize + sizes.responseHeadersSize;
        });
        const started = Date.now();
        await page.goto(url);
        await page.waitForFunction(() => document.body.dataset.state === 'running',
                                   null, { polling: 5 });
        figures.running.push(Date.now() - started);
        await page.waitForFunction(() => !document.getElementById('picture').hidden,
                                   null, { polling: 5 });
        figures.firstPicture.push(Date.now() - started);
        // The page thread's busy time over two seconds of the show (the bars, then the fan).
        const session = await context.newCDPSession(page);
        await session.send('Performance.enable');
        const busy = async () => (await session.send('Performance.getMetrics')).metrics
            .find((metric) => metric.name === 'TaskDuration').value;
        const before = await busy();
        await page.waitForTimeout(2000);
        figures.busy.push(((await busy()) - before) / 2);
        figures.transfer.push(transferred);
        await context.close();
    }
} finally {
    await browser.close();
    server.close();
}

console.log(`| Page, median of ${loads} loads on localhost | Value |`);
console.log('|---|---|');
console.log(`| Request to the show running | ${median(figures.running)} ms |`);
console.log(`| Request to the first picture shown | ${median(figures.firstPicture)} ms |`);
console.log(`| Bytes transferred (gzipped, with headers) | ${median(figures.transfer)} |`);
console.log(`| Page thread busy while the show plays | ${(median(figures.busy) * 100).toFixed(1)} % |`);
