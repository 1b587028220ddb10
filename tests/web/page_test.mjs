// The browser version in a real headless Chromium: the page loads cleanly and small, shows the
// core's exact pixels at 4:3, takes keys (leaving the browser's own alone), plays the chirps
// through Web Audio once a gesture allows it, and ends on Escape with the credit line.
//
// Usage: node --test tests/web/page_test.mjs   (the site is build-web/site, or CRESCENT_SITE)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { chromium } from 'playwright-core';

import { startServer } from '../../tools/web/serve.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const site = process.env.CRESCENT_SITE ?? path.join(here, '..', '..', 'build-web', 'site');
const creditLine = 'Crescent, a graphics and sound show. Thanks for watching!';

let server;
let url;
let browser;

before(async () => {
    server = await startServer(site);
    url = `http://127.0.0.1:${server.address().port}/`;
    browser = await chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        // Sound runs at once here; the test of the gesture has its own browser without this.
        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
    });
});

after(async () => {
    await browser?.close();
    server?.close();
});

// A fresh page with the show running, and every console error and page error it reports.
async function openShow(t, options = {}) {
    const { using = browser, viewport = { width: 1280, height: 720 }, initScript } = options;
    const context = await using.newContext({ viewport });
    t.after(() => context.close());
    if (initScript) await context.addInitScript(initScript);
    const page = await context.newPage();
    const problems = [];
    page.on('console', (message) => {
        if (message.type() === 'error') problems.push(message.text());
    });
    page.on('pageerror', (error) => problems.push(String(error)));
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    return { page, problems };
}

// The canvas's own 320x200 RGBA bytes, as the show last presented them.
async function canvasBytes(page) {
    return page.evaluate(() => {
        const canvas = document.getElementById('picture');
        return Array.from(canvas.getContext('2d').getImageData(0, 0, 320, 200).data);
    });
}

// A digest of the canvas's pixels, to tell whether the picture changed.
async function canvasDigest(page) {
    return page.evaluate(async () => {
        const canvas = document.getElementById('picture');
        const bytes = canvas.getContext('2d').getImageData(0, 0, 320, 200).data;
        const digest = await crypto.subtle.digest('SHA-256', bytes);
        return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
    });
}

const widened = (v) => Math.floor((v * 255 + 31) / 63);

// The backdrop: row i in palette entry i, where entries 0..63 run from black to blue,
// 64..127 from blue to magenta and 128..191 from magenta to white; rows 192..199 are black.
function backdropRow(row) {
    if (row < 64) return [0, 0, widened(row)];
    if (row < 128) return [widened(row - 64), 0, 255];
    if (row < 192) return [255, widened(row - 128), 255];
    return [0, 0, 0];
}

// Whether anything but black is on the canvas.
const showsSomething = (bytes) => bytes.some((v, i) => i % 4 !== 3 && v !== 0);

// The columns the fan's lines never reach: there the backdrop stays until the wipe.
const edgeColumns = [...Array(32).keys()].flatMap((x) => [x, 319 - x]);

// Where the canvas's edge columns differ from the backdrop, as "(x, y)" strings.
function backdropMismatches(bytes) {
    const wrong = [];
    for (let y = 0; y < 200; ++y) {
        const [r, g, b] = backdropRow(y);
        for (const x of edgeColumns) {
            const at = (y * 320 + x) * 4;
            if (bytes[at] !== r || bytes[at + 1] !== g || bytes[at + 2] !== b || bytes[at + 3] !== 255) {
                wrong.push(`(${x}, ${y})`);
            }
        }
    }
    return wrong;
}

async function waitFor(condition, timeoutMs, what) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        const result = await condition();
        if (result) return result;
        if (Date.now() > deadline) assert.fail(`gave up waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 25));
    }
}

test('the page loads at once, small, with no console error', async (t) => {
    const started = Date.now();
    const { page, problems } = await openShow(t);
    const running = Date.now() - started;
    await page.waitForTimeout(1000);
    assert.deepEqual(problems, []);
    const files = ['index.html', 'page.js', 'page.css', 'crescent.js', 'crescent.wasm'];
    const gzipped = files.reduce(
        (total, file) => total + zlib.gzipSync(fs.readFileSync(path.join(site, file))).length, 0);
    t.diagnostic(`running ${running} ms after the request; ${gzipped} bytes gzipped`);
    assert.ok(gzipped < 200 * 1024, `the page weighs ${gzipped} bytes gzipped`);
});

test('a key skips the bars, and the backdrop shows the palette ramps exactly', async (t) => {
    const { page, problems } = await openShow(t);
    // The bars: something on the canvas that is not yet the backdrop.
    await waitFor(async () => {
        const bytes = await canvasBytes(page);
        return showsSomething(bytes) && backdropMismatches(bytes).length > 0;
    }, 5000, 'the bars');
    const pressed = Date.now();
    await page.keyboard.press('KeyB');
    // Left alone, the bars run for four seconds more.
    const bytes = await waitFor(async () => {
        const shown = await canvasBytes(page);
        return backdropMismatches(shown).length === 0 ? shown : null;
    }, 3000, 'the backdrop');
    t.diagnostic(`backdrop ${Date.now() - pressed} ms after the key`);
    assert.deepEqual(backdropMismatches(bytes), []);
    assert.deepEqual(problems, []);
});

test('the screen is 4:3, sharp and fills the page across or down', async (t) => {
    for (const viewport of [{ width: 1280, height: 720 }, { width: 700, height: 1000 },
                            { width: 1000, height: 789 }]) {
        const { page } = await openShow(t, { viewport });
        const layout = await page.evaluate(() => {
            const box = document.getElementById('screen').getBoundingClientRect();
            return {
                width: box.width,
                height: box.height,
                bar: document.getElementById('bar').getBoundingClientRect().height,
                rendering: getComputedStyle(document.getElementById('picture')).imageRendering,
            };
        });
        const room = { width: viewport.width, height: viewport.height - layout.bar };
        assert.ok(Math.abs(layout.width * 3 - layout.height * 4) <= 4, JSON.stringify(layout));
        const fill = Math.max(layout.width / room.width, layout.height / room.height);
        assert.ok(fill >= 0.95 && fill <= 1.0001, `fills ${fill} of ${JSON.stringify(room)}`);
        assert.equal(layout.rendering, 'pixelated');
    }
});

test('full screen keeps the screen 4:3 and fills the display across or down', async (t) => {
    const viewport = { width: 1280, height: 720 };
    const { page } = await openShow(t, { viewport });
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    await page.waitForTimeout(100);
    const layout = await page.evaluate(() => {
        const box = document.getElementById('screen').getBoundingClientRect();
        return { width: box.width, height: box.height, room: [innerWidth, innerHeight] };
    });
    assert.ok(Math.abs(layout.width * 3 - layout.height * 4) <= 4, JSON.stringify(layout));
    const fill = Math.max(layout.width / layout.room[0], layout.height / layout.room[1]);
    assert.ok(fill >= 0.95 && fill <= 1.0001, JSON.stringify(layout));
});

test('keys the browser needs are left to it; the others are the show\'s', async (t) => {
    const { page } = await openShow(t);
    await page.evaluate(() => {
        window.keptFromBrowser = [];
        window.addEventListener('keydown', (event) => {
            window.keptFromBrowser.push([event.code, event.defaultPrevented]);
        });
    });
    for (const key of ['Space', 'F12', 'ArrowDown']) await page.keyboard.press(key);
    assert.deepEqual(await page.evaluate(() => window.keptFromBrowser),
                     [['Space', true], ['F12', false], ['ArrowDown', true]]);
});

test('Escape ends the show with the credit line on the text screen\'s first row', async (t) => {
    const { page, problems } = await openShow(t);
    await page.waitForTimeout(300);
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', null,
                               { timeout: 10000 });
    const ending = await page.evaluate(() => ({
        rows: document.getElementById('text-screen').textContent.split('\n'),
        canvasHidden: document.getElementById('picture').hidden,
        textHidden: document.getElementById('text-screen').hidden,
        status: document.body.dataset.exitStatus,
    }));
    assert.equal(ending.rows.length, 25);
    assert.equal(ending.rows[0], creditLine);
    assert.ok(ending.rows.slice(1).every((row) => row === ''));
    assert.deepEqual([ending.canvasHidden, ending.textHidden, ending.status], [true, false, '0']);
    assert.deepEqual(problems, []);
});

test('without a canvas to draw on, the failure report and its prompt are on the text screen',
     async (t) => {
    const { page, problems } = await openShow(t, {
        initScript: () => {
            HTMLCanvasElement.prototype.getContext = () => null;
        },
    });
    const rows = () => page.evaluate(
        () => document.getElementById('text-screen').textContent.split('\n'));
    // The report begins on a line of its own, and the prompt comes after an empty line.
    await waitFor(async () => (await rows())[3] === 'Hit any key to return to system', 5000,
                  'the key prompt');
    assert.equal((await rows())[0], '');
    assert.match((await rows())[1],
                 /^Illegal function call in module CRESCENT at address [0-9A-F]{4}:[0-9A-F]{4}$/);
    assert.equal(await page.evaluate(() => document.body.dataset.state), 'running');
    // Keys that arrive while the prompt is still on its way are dropped; the first one after
    // it answers.
    await waitFor(async () => {
        await page.keyboard.press('Space');
        return page.evaluate(() => document.body.dataset.state === 'ended');
    }, 5000, 'the prompt to be answered');
    assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '0');
    assert.deepEqual(problems, []);
});

test('a hidden page\'s show waits where it is, and goes on once seen again', async (t) => {
    // The page's visibility as the test sets it.
    const { page, problems } = await openShow(t, {
        initScript: () => {
            window.pageHidden = false;
            Object.defineProperty(document, 'hidden', { get: () => window.pageHidden });
        },
    });
    const setHidden = (hidden) => page.evaluate((value) => {
        window.pageHidden = value;
        document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    // The bars scroll on and on for four seconds: the picture changes all the time.
    await waitFor(async () => showsSomething(await canvasBytes(page)), 5000, 'the bars');
    await setHidden(true);
    await page.waitForTimeout(100);
    const hidden = await canvasDigest(page);
    await page.waitForTimeout(1500);
    assert.equal(await canvasDigest(page), hidden, 'the show went on while hidden');
    await setHidden(false);
    await waitFor(async () => (await canvasDigest(page)) !== hidden, 1000, 'the show to go on');
    assert.deepEqual(problems, []);
});

// The chirps: twenty ticks of 10 periods and buzzes of 3 periods back to back make a chirp;
// a rest of 99 periods follows it; two chirps and a rest of 198 periods make a pass of 916.
// Periods are 2048 counts of the 1193180 Hz timer clock.
const chirp = { periods: 20 * (10 + 3), startToStart: 20 * 13 + 99, pass: 916 };
// Sound stops with a 1.5 ms fade that begins at the boundary and whose last sample is silent.
const fadeTail = (rate) => Math.round(rate * 0.0015) - 1;

// Stretches of sound between at least `shortestSilence` samples of exact digital silence.
function soundRuns(samples, shortestSilence) {
    const runs = [];
    let i = 0;
    while (i < samples.length) {
        if (samples[i] === 0) {
            ++i;
            continue;
        }
        const run = { first: i, end: i + 1 };
        let zeros = 0;
        for (++i; i < samples.length && zeros < shortestSilence; ++i) {
            zeros = samples[i] === 0 ? zeros + 1 : 0;
            if (zeros === 0) run.end = i + 1;
        }
        runs.push(run);
    }
    return runs;
}

// Inside a chirp the 4 kHz tick changes sign every few samples and the 40 Hz buzz holds its
// sign for hundreds: the lengths of the tick and buzz stretches, in the order they sound.
function toneLengths(samples, run) {
    const longestTickHalfCycle = 20;
    const lengths = [];
    let inBuzz = false;
    let toneStart = run.first;
    let i = run.first;
    while (i < run.end) {
        let j = i + 1;
        while (j < run.end && (samples[j] < 0) === (samples[i] < 0)) ++j;
        const buzz = j - i > longestTickHalfCycle;
        if (i !== run.first && buzz !== inBuzz) {
            lengths.push(i - toneStart);
            toneStart = i;
        }
        inBuzz = buzz;
        i = j;
    }
    lengths.push(run.end - toneStart);
    return lengths;
}

test('sound waits for a gesture, then the chirps play with exact tone and rest lengths',
     async (t) => {
    const strict = await chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        args: ['--no-sandbox'],
    });
    t.after(() => strict.close());
    // Records what the page hands the audio device, from its first sound on.
    const recordSound = () => {
        window.heard = [];
        const create = AudioContext.prototype.createScriptProcessor;
        AudioContext.prototype.createScriptProcessor = function (...args) {
            const node = create.apply(this, args);
            window.soundRate = this.sampleRate;
            // The page's handler is kept here and called first, so its block can be read.
            let handler = null;
            Object.defineProperty(node, 'onaudioprocess', {
                get: () => handler,
                set: (given) => {
                    handler = given;
                },
            });
            node.addEventListener('audioprocess', (event) => {
                handler?.call(node, event);
                const block = event.outputBuffer.getChannelData(0);
                if (window.heard.length > 0 || block.some((sample) => sample !== 0)) {
                    window.heard.push(Array.from(block, (sample) => Math.round(sample * 32768)));
                }
            });
            return node;
        };
    };
    const { page } = await openShow(t, { using: strict, initScript: recordSound });
    const hint = () => page.evaluate(() => !document.getElementById('sound-hint').hidden);
    assert.equal(await hint(), true);
    // The first key both starts the sound and skips the bars; the next ones skip the fan and the
    // mirrored pictures, and the night sky leads to the chirps.
    await page.keyboard.press('KeyS');
    await waitFor(async () => !(await hint()), 3000, 'the sound to start');
    // Left alone, the bars would hold the backdrop back for four seconds more.
    await waitFor(async () => backdropMismatches(await canvasBytes(page)).length === 0, 3000,
                  'the backdrop after the first key');
    for (let i = 0; i < 2; ++i) {
        await page.waitForTimeout(700);
        await page.keyboard.press('KeyS');
    }
    const rate = await page.evaluate(() => window.soundRate);
    const perPeriod = (2048 * rate) / 1193180;
    // A pass and a second more.
    const wanted = chirp.pass * perPeriod + rate;
    await waitFor(() => page.evaluate((length) => window.heard.length * 1024 > length, wanted),
                  30000, 'a pass of the chirps');
    const samples = (await page.evaluate(() => window.heard)).flat();

    // The square wave's peak level, 9000 of 32768: the shared synthesis.
    assert.equal(Math.max(...samples.map(Math.abs)), 9000);
    // Chirp, chirp, then the next pass's first chirp, with exact silence between.
    const runs = soundRuns(samples, 1000);
    assert.ok(runs.length >= 3, JSON.stringify(runs));
    const near = (actual, expected, slack, what) =>
        assert.ok(Math.abs(actual - expected) <= slack, `${what}: ${actual}, not ${expected}`);
    near(runs[1].first - runs[0].first, chirp.startToStart * perPeriod, 1, 'chirp to chirp');
    near(runs[2].first - runs[0].first, chirp.pass * perPeriod, 1, 'pass');
    for (const i of [0, 1]) {
        near(runs[i].end - runs[i].first, chirp.periods * perPeriod + fadeTail(rate), 1,
             `chirp ${i}`);
    }
    // Where a tone meets the next, a half cycle of the tick can run into the buzz's stretch.
    const lengths = toneLengths(samples, runs[0]);
    assert.equal(lengths.length, 40);
    lengths.forEach((length, i) => {
        const periods = i % 2 === 0 ? 10 : 3;
        const tail = i === lengths.length - 1 ? fadeTail(rate) : 0;
        near(length, periods * perPeriod + tail, 12.5, `tone ${i}`);
    });
});
