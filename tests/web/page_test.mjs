// The browser version in a real headless Chromium: the page loads cleanly and small, shows the
// core's exact pixels at 4:3 with every pixel the same size, takes keys (leaving the browser's
// own alone), taps and its controls (on a phone too, by touch), plays the chirps through Web
// Audio once a gesture allows it, ends on Escape or End with the credit line, and starts again.
//
// Usage: node --test tests/web/page_test.mjs   (the site is build-web/site, or CRESCENT_SITE)
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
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
// Sound only after a gesture, as in a visitor's browser.
let strictBrowser;

before(async () => {
    server = await startServer(site);
    url = `http://127.0.0.1:${server.address().port}/`;
    browser = await chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        // Sound may run without a gesture here.
        args: ['--no-sandbox', '--autoplay-policy=no-user-gesture-required'],
    });
    strictBrowser = await chromium.launch({
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        args: ['--no-sandbox'],
    });
});

after(async () => {
    await browser?.close();
    await strictBrowser?.close();
    server?.close();
});

// A fresh page with the show running, and every console error, console warning, page error
// and failed request it reports. `device` holds the context's deviceScaleFactor, hasTouch and
// isMobile; `initScript` is a script or a list of them, run before the page's own; `address`
// is where the page is (the tests' own server unless it says otherwise), and `context` a
// browser context of the test's own to open it in.
async function openShow(t, options = {}) {
    const { using = browser, viewport = { width: 1280, height: 720 }, device = {}, initScript,
            address = url } = options;
    const context = options.context ?? await using.newContext({ viewport, ...device });
    if (!options.context) t.after(() => context.close());
    for (const script of [initScript ?? []].flat()) await context.addInitScript(script);
    // The canvas's bytes, read from a copy: Chromium warns of a canvas read back again and
    // again that was not made for it.
    await context.addInitScript(() => {
        window.readCanvas = (canvas) => {
            const copy = new OffscreenCanvas(canvas.width, canvas.height).getContext('2d');
            copy.drawImage(canvas, 0, 0);
            return copy.getImageData(0, 0, canvas.width, canvas.height).data;
        };
    });
    const page = await context.newPage();
    const problems = [];
    page.on('console', (message) => {
        if (message.type() === 'error' || message.type() === 'warning') {
            problems.push(`${message.type()}: ${message.text()}`);
        }
    });
    page.on('pageerror', (error) => problems.push(String(error)));
    page.on('response', (response) => {
        if (response.status() >= 400) problems.push(`${response.status()} ${response.url()}`);
    });
    page.on('requestfailed', (request) =>
        problems.push(`failed: ${request.url()} (${request.failure()?.errorText})`));
    await page.goto(address);
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    return { page, problems };
}

// The picture's 320x200 RGBA bytes as the canvas shows them: the centre of each pixel's block
// in the canvas, which holds the picture scaled by whole numbers.
async function canvasBytes(page) {
    // Carried as base64: an array of 256,000 numbers takes the driver long enough to miss the
    // half second of the wait message on a busy machine.
    const encoded = await page.evaluate(() => {
        const canvas = document.getElementById('picture');
        const across = canvas.width / 320;
        const down = canvas.height / 200;
        const shown = window.readCanvas(canvas);
        const bytes = new Uint8Array(320 * 200 * 4);
        for (let y = 0; y < 200; ++y) {
            const row = (y * down + Math.floor(down / 2)) * canvas.width;
            for (let x = 0; x < 320; ++x) {
                const from = (row + x * across + Math.floor(across / 2)) * 4;
                bytes.set(shown.subarray(from, from + 4), (y * 320 + x) * 4);
            }
        }
        let binary = '';
        for (let at = 0; at < bytes.length; at += 0x8000) {
            binary += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
        }
        return btoa(binary);
    });
    return new Uint8Array(Buffer.from(encoded, 'base64'));
}

// A digest of the canvas's pixels, to tell whether the picture changed.
async function canvasDigest(page) {
    return page.evaluate(async () => {
        const canvas = document.getElementById('picture');
        const bytes = window.readCanvas(canvas);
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

// The bars, which run from the left edge (where the wait message never reaches), but not yet
// the backdrop.
function showsBars(bytes) {
    const leftEdge = [...Array(200).keys()].map((y) => bytes.slice(y * 1280, y * 1280 + 3));
    return leftEdge.some((pixel) => pixel.some((v) => v !== 0)) &&
           backdropMismatches(bytes).length > 0;
}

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

// How long a show may take to start and bring on its bars, or its first words, at most: it
// starts once its first picture is painted, which a machine whose every core is busy may hold
// back for a while. Only a bound: a wait ends as soon as what it waits for is there.
const showStart = 20000;  // ms

async function waitFor(condition, timeoutMs, what) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
        const result = await condition();
        if (result) return result;
        if (Date.now() > deadline) assert.fail(`gave up waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 25));
    }
}

test('the page loads at once, small, explains itself, and warns of nothing', async (t) => {
    const started = Date.now();
    const { page, problems } = await openShow(t);
    const running = Date.now() - started;
    // A click on the picture allows the sound, so the sound's own start is part of the load.
    await page.click('#screen');
    await page.waitForFunction(() => document.body.dataset.sound === 'on');
    await page.waitForTimeout(1000);
    assert.deepEqual(problems, []);
    // Every file of the site, the app's icons and the offline worker included.
    const files = fs.readdirSync(site);
    for (const file of ['index.html', 'page.js', 'crescent.js', 'crescent.wasm', 'sw.js']) {
        assert.ok(files.includes(file), `${file} in the site`);
    }
    const gzipped = files.reduce(
        (total, file) => total + zlib.gzipSync(fs.readFileSync(path.join(site, file))).length, 0);
    t.diagnostic(`running ${running} ms after the request; ${gzipped} bytes gzipped`);
    assert.ok(gzipped < 100 * 1024, `the page weighs ${gzipped} bytes gzipped`);

    const head = await page.evaluate(() => ({
        title: document.title,
        description: document.querySelector('meta[name="description"]')?.content ?? '',
        icon: document.querySelector('link[rel="icon"]')?.href ?? '',
    }));
    assert.equal(head.title, 'Crescent: a graphics and sound show');
    assert.match(head.description, /^Crescent, a self-running 320×200 graphics and sound show/);
    // The moon is drawn in the page itself, so no request for an icon can fail.
    assert.match(head.icon, /^data:image\/svg\+xml,/);
    // The accessibility tree: the heading, the picture and every control by name.
    assert.equal(await page.getByRole('heading', { level: 1 }).textContent(),
                 'Crescent · a self-running graphics and sound show');
    for (const [role, name] of [['application', 'Crescent: the show'], ['button', 'Skip'],
                                ['button', 'Pause'], ['button', 'End'], ['button', 'Sound'],
                                ['button', 'Full screen']]) {
        const found = page.getByRole(role, { name, exact: true });
        assert.equal(await found.count(), 1, `${role} "${name}"`);
        assert.ok(await found.isVisible(), `${role} "${name}" is shown`);
    }
    assert.equal(await page.getByRole('button', { name: 'Sound', exact: true })
                     .getAttribute('aria-pressed'), 'true');
});

test('a key skips the bars, and the backdrop shows the palette ramps exactly', async (t) => {
    const { page, problems } = await openShow(t);
    await waitFor(async () => showsBars(await canvasBytes(page)), showStart, 'the bars');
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
                caption: document.getElementById('caption').getBoundingClientRect().height,
                bar: document.getElementById('bar').getBoundingClientRect().height,
            };
        });
        const room = { width: viewport.width,
                       height: viewport.height - layout.caption - layout.bar };
        assert.ok(Math.abs(layout.width * 3 - layout.height * 4) <= 4, JSON.stringify(layout));
        const fill = Math.max(layout.width / room.width, layout.height / room.height);
        assert.ok(fill >= 0.95 && fill <= 1.0001, `fills ${fill} of ${JSON.stringify(room)}`);
        // Sharp: the canvas holds the picture at the least whole multiples that cover the
        // screen, so the last, smooth step shrinks it by less than one repeat of a pixel.
        const covering =
            [320 * Math.ceil(layout.width / 320), 200 * Math.ceil(layout.height / 200)];
        await waitFor(() => page.evaluate(([width, height]) => {
            const canvas = document.getElementById('picture');
            return canvas.width === width && canvas.height === height;
        }, covering), 2000, `a canvas of ${covering}`);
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

// The text screen's rows.
const textRows = (page) =>
    page.evaluate(() => document.getElementById('text-screen').textContent.split('\n'));

// The wait message: the brightest blue in the cells of "ONE MOMENT PLEASE..." (x 72..231,
// y 88..95) on black, and nothing anywhere else.
function showsWaitMessage(bytes) {
    let letters = 0;
    for (let y = 0; y < 200; ++y) {
        for (let x = 0; x < 320; ++x) {
            const at = (y * 320 + x) * 4;
            const colour = bytes.slice(at, at + 3).join();
            const inMessage = x >= 72 && x <= 231 && y >= 88 && y <= 95;
            if (inMessage && colour === '0,0,255') {
                ++letters;
            } else if (colour !== '0,0,0') {
                return false;
            }
        }
    }
    return letters > 0;
}


// After the end, the show from its start again: the wait message, then the bars.
async function assertStartsAgain(page) {
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await waitFor(async () => showsWaitMessage(await canvasBytes(page)), showStart,
                  'the wait message');
    await waitFor(async () => showsBars(await canvasBytes(page)), showStart, 'the bars');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'screen');
}

// The end: the credit line on the text screen's first row, and Watch again alone, focused.
async function assertEndedWithCredit(page) {
    await page.waitForFunction(() => document.body.dataset.state === 'ended', null,
                               { timeout: 10000 });
    assert.equal((await textRows(page))[0], creditLine);
    // Watching again is all that is offered, and it has the focus.
    const offered = await page.evaluate(() => ({
        shown: Array.from(document.querySelectorAll('#controls button'))
            .filter((button) => button.offsetParent !== null).map((button) => button.id),
        focus: document.activeElement.id,
    }));
    assert.deepEqual(offered, { shown: ['watch-again'], focus: 'watch-again' });
}

test('by keyboard: Alt+Enter switches full screen, Alt+Down reaches the controls, which work ' +
     'with Enter and Space, and ending in full screen leaves it', async (t) => {
    const { page, problems } = await openShow(t);
    const focus = () => page.evaluate(() => document.activeElement.id);
    const fullscreen = (on) => page.waitForFunction(
        (wanted) => (document.fullscreenElement !== null) === wanted, on);
    assert.equal(await focus(), 'screen');
    // The way to the controls, as the page tells it under the picture. The show drops Alt+Down
    // and Alt+Up (extended keys only the newer keyboards report), so it loses nothing by it.
    assert.match(await page.locator('#keys-note').textContent(),
                 /Alt\+Down: to these buttons, Alt\+Up: back\./);
    await page.keyboard.press('Alt+ArrowDown');
    assert.equal(await focus(), 'skip');
    // Skip, with Enter, in the bars: the backdrop comes early.
    await waitFor(async () => showsBars(await canvasBytes(page)), showStart, 'the bars');
    await page.keyboard.press('Enter');
    await waitFor(async () => backdropMismatches(await canvasBytes(page)).length === 0, 3000,
                  'the backdrop after Skip');
    assert.equal(await focus(), 'skip');
    await page.keyboard.press('Alt+ArrowUp');
    assert.equal(await focus(), 'screen');
    // Tab on the screen is the show's (it skips the fan), so the focus stays there.
    await page.keyboard.press('Tab');
    assert.equal(await focus(), 'screen');
    for (const on of [true, false, true]) {
        await page.keyboard.press('Alt+Enter');
        await fullscreen(on);
    }
    await page.keyboard.press('Alt+ArrowDown');
    assert.equal(await focus(), 'skip');
    await page.keyboard.press('Tab');
    assert.equal(await focus(), 'pause');
    await page.keyboard.press('Tab');
    assert.equal(await focus(), 'end');
    await page.keyboard.press('Enter');
    await assertEndedWithCredit(page);
    await fullscreen(false);
    await page.keyboard.press('Space');
    await assertStartsAgain(page);
    assert.deepEqual(problems, []);
});

test('on a phone, a tap on the picture allows the sound and brings the backdrop early; End ' +
     'shows the credit line; Watch again starts the show again', async (t) => {
    const { page, problems } = await openShow(t, {
        using: strictBrowser,
        viewport: { width: 390, height: 844 },
        device: { deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    });
    assert.equal(await page.evaluate(() => document.body.dataset.sound), 'waiting');
    await waitFor(async () => showsBars(await canvasBytes(page)), showStart, 'the bars');
    await page.tap('#screen');
    await waitFor(async () => backdropMismatches(await canvasBytes(page)).length === 0, 3000,
                  'the backdrop after the tap');
    await page.waitForFunction(() => document.body.dataset.sound === 'on');
    await page.tap('#end');
    await assertEndedWithCredit(page);
    await page.tap('#watch-again');
    await assertStartsAgain(page);
    assert.deepEqual(problems, []);
});

// How many device pixels each picture row of the backdrop covers down one screenshot column.
// Each device pixel is a blend of at most two neighbouring rows, told apart by where its
// colour lies on the ramps (the sum of its components rises row by row). Rows 63 and 64, and
// 127 and 128, share a colour and are left out; so are the first and the last two, and the
// device pixels from row 191 on, where white meets the black foot.
function backdropRowCoverage(column) {
    const level = (row) => backdropRow(row).reduce((sum, value) => sum + value, 0);
    const coverage = new Array(192).fill(0);
    for (const pixel of column.slice(0, Math.floor((191 * column.length) / 200))) {
        const value = pixel.reduce((sum, v) => sum + v, 0);
        for (let row = 0; row < 191; ++row) {
            const [low, high] = [level(row), level(row + 1)];
            if (high > low && value >= low && value <= high) {
                const share = (value - low) / (high - low);
                coverage[row] += 1 - share;
                coverage[row + 1] += share;
                break;
            }
        }
    }
    return coverage.map((covered, row) => [row, covered])
        .filter(([row]) => ![0, 63, 64, 127, 128, 190, 191].includes(row));
}

// A column of a screenshot, as [red, green, blue] device pixels from `top` for `count` rows.
async function screenshotColumn(page, x, top, count) {
    const png = (await page.screenshot()).toString('base64');
    return page.evaluate(async ([data, x, top, count]) => {
        const bitmap = await createImageBitmap(
            await (await fetch(`data:image/png;base64,${data}`)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        const bytes = context.getImageData(x, top, 1, count).data;
        return Array.from({ length: count }, (_, i) => Array.from(bytes.slice(i * 4, i * 4 + 3)));
    }, [png, x, top, count]);
}

// The controls in one row, each on one line, inside the page, apart, and every text on the
// page at least 12 px.
async function assertControlsLaidOut(page, what) {
    const laid = await page.evaluate(() => {
        const buttons = Array.from(document.querySelectorAll('#controls button'))
            .filter((button) => button.offsetParent !== null)
            .map((button) => ({ box: button.getBoundingClientRect().toJSON(),
                                overflows: button.scrollWidth > button.clientWidth }));
        const texts = ['caption', 'sound-hint', 'keys-note', 'text-screen', 'controls']
            .map((id) => document.getElementById(id))
            .filter((element) => element.offsetParent !== null || element.id === 'text-screen')
            .map((element) => [element.id, parseFloat(getComputedStyle(element).fontSize)]);
        return { buttons, texts, width: innerWidth };
    });
    const boxes = laid.buttons.map((button) => button.box);
    assert.ok(boxes.length >= 1, what);
    for (const [i, box] of boxes.entries()) {
        assert.equal(box.top, boxes[0].top, `${what}: button ${i} in the row`);
        assert.ok(box.height < 50, `${what}: button ${i} on one line: ${box.height}`);
        assert.ok(box.left >= 0 && box.right <= laid.width, `${what}: button ${i} on the page`);
        if (i > 0) assert.ok(box.left >= boxes[i - 1].right, `${what}: button ${i} apart`);
        assert.equal(laid.buttons[i].overflows, false, `${what}: button ${i} holds its label`);
    }
    for (const [id, size] of laid.texts) assert.ok(size >= 12, `${what}: ${id} at ${size} px`);
}

// Phones by touch, a laptop, a wide display and 4K: the screen on whole device pixels, every
// picture pixel the same size (the canvas a whole multiple of the picture, each block one
// colour; down a column of the screenshot, every row of the backdrop as tall as the next,
// where a plain nearest-neighbour scaling by a fraction would make some a device pixel taller
// than others), the controls unwrapped, text at 12 px or more, 80 columns of text on the
// screen after the end.
const displays = [
    { width: 1280, height: 800, scale: 1, screenshot: true },
    { width: 390, height: 844, scale: 3, touch: true, screenshot: true },
    { width: 2560, height: 1080, scale: 1, screenshot: true },
    { width: 320, height: 568, scale: 2, touch: true },
    { width: 360, height: 740, scale: 3, touch: true },
    { width: 3840, height: 2160, scale: 1 },
];

test('at every size the pixels are even, the controls unwrapped and the text readable',
     async (t) => {
    for (const display of displays) {
        const what = `${display.width}x${display.height} at ${display.scale}`;
        const { page, problems } = await openShow(t, {
            viewport: { width: display.width, height: display.height },
            device: { deviceScaleFactor: display.scale, hasTouch: Boolean(display.touch),
                      isMobile: Boolean(display.touch) },
        });
        await assertControlsLaidOut(page, what);
        await waitFor(async () => showsBars(await canvasBytes(page)), showStart, 'the bars');
        await (display.touch ? page.tap('#screen') : page.click('#screen'));
        await waitFor(async () => backdropMismatches(await canvasBytes(page)).length === 0, 3000,
                      'the backdrop');
        const shown = await page.evaluate(() => {
            const canvas = document.getElementById('picture');
            const box = document.getElementById('screen').getBoundingClientRect();
            const across = canvas.width / 320;
            const down = canvas.height / 200;
            const bytes = window.readCanvas(canvas);
            // Pixels of the canvas that differ from the centre of their picture pixel's block.
            let uneven = 0;
            for (let y = 0; y < canvas.height; ++y) {
                const centreRow =
                    (Math.floor(y / down) * down + Math.floor(down / 2)) * canvas.width;
                for (let x = 0; x < canvas.width; x += 7) {
                    const centre = (centreRow + Math.floor(x / across) * across +
                                    Math.floor(across / 2)) * 4;
                    const at = (y * canvas.width + x) * 4;
                    if (bytes[at] !== bytes[centre] || bytes[at + 1] !== bytes[centre + 1] ||
                        bytes[at + 2] !== bytes[centre + 2]) {
                        ++uneven;
                    }
                }
            }
            const ratio = devicePixelRatio;
            return { edges: [box.left, box.top, box.width, box.height].map((v) => v * ratio),
                     canvas: [canvas.width, canvas.height], uneven };
        });
        const [left, top, width, height] = shown.edges;
        for (const edge of shown.edges) {
            assert.ok(Math.abs(edge - Math.round(edge)) < 0.05, `${what}: ${shown.edges}`);
        }
        assert.deepEqual(shown.canvas, [320 * Math.ceil((width - 0.05) / 320),
                                        200 * Math.ceil((height - 0.05) / 200)], what);
        assert.equal(shown.uneven, 0, what);
        if (display.screenshot) {
            const column = await screenshotColumn(page, Math.round(left + (10.5 * width) / 320),
                                                  Math.round(top), Math.round(height));
            const coverage = backdropRowCoverage(column);
            const heights = coverage.map(([, covered]) => covered);
            const spread = Math.max(...heights) - Math.min(...heights);
            t.diagnostic(`${what}: rows ${Math.min(...heights).toFixed(2)} to ` +
                         `${Math.max(...heights).toFixed(2)} device pixels, ideal ${height / 200}`);
            assert.ok(spread < 0.6, `${what}: rows from ${Math.min(...heights)} to ` +
                      `${Math.max(...heights)} device pixels`);
            for (const [row, covered] of coverage) {
                assert.ok(Math.abs(covered - height / 200) < 0.4,
                          `${what}: row ${row}: ${covered}`);
            }
        }
        await (display.touch ? page.tap('#end') : page.click('#end'));
        await assertEndedWithCredit(page);
        await assertControlsLaidOut(page, `${what}, ended`);
        // All 80 columns of the text screen fit across the screen.
        const across = await page.evaluate(() => {
            const textScreen = document.getElementById('text-screen');
            const probe = document.createElement('span');
            probe.textContent = 'M'.repeat(80);
            textScreen.append(probe);
            const widths = [probe.getBoundingClientRect().width,
                            document.getElementById('screen').getBoundingClientRect().width];
            probe.remove();
            return widths;
        });
        const columns = `${what}: 80 columns ${across[0]} px in ${across[1]}`;
        assert.ok(across[0] <= across[1] + 0.5 && across[0] >= across[1] * 0.95, columns);
        assert.deepEqual(problems, [], what);
    }
});

test('the pointer goes after a second at rest over the picture, and comes back when moved',
     async (t) => {
    const { page } = await openShow(t);
    const cursor = () =>
        page.evaluate(() => getComputedStyle(document.getElementById('screen')).cursor);
    await page.mouse.move(600, 300);
    assert.notEqual(await cursor(), 'none');
    await page.waitForTimeout(1300);
    assert.equal(await cursor(), 'none');
    await page.mouse.move(620, 310);
    assert.notEqual(await cursor(), 'none');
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
        // A browser whose canvases cannot be drawn on off the page's thread.
        initScript: () => {
            HTMLCanvasElement.prototype.transferControlToOffscreen = undefined;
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
    // it answers. (A letter: once the show has ended, Space or Enter would press Watch again.)
    await waitFor(async () => {
        await page.keyboard.press('KeyA');
        return page.evaluate(() => document.body.dataset.state === 'ended');
    }, 5000, 'the prompt to be answered');
    assert.equal(await page.evaluate(() => document.body.dataset.exitStatus), '0');
    // The console says what really went wrong, and nothing else.
    const reason = 'warning: crescent: the page has no 2D canvas to draw on';
    assert.ok(problems.includes(reason), JSON.stringify(problems));
    assert.deepEqual(problems.filter((problem) => problem !== reason), []);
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
    await waitFor(async () => showsSomething(await canvasBytes(page)), showStart, 'the bars');
    await setHidden(true);
    await page.waitForTimeout(100);
    const hidden = await canvasDigest(page);
    await page.waitForTimeout(1500);
    assert.equal(await canvasDigest(page), hidden, 'the show went on while hidden');
    await setHidden(false);
    await waitFor(async () => (await canvasDigest(page)) !== hidden, 1000, 'the show to go on');
    assert.deepEqual(problems, []);
});

// ---- The sound, judged by the page's own record. ----

// The page keeps a record of what the show did (the lines of show_record.h: when its first
// picture was painted, the arrears it let go, every change the speaker's renderer began and
// every break, each at its sample), as a test asks it to before the page's scripts run.
const keepRecord = () => {
    window.crescentKeepRecord = true;
};

// Records what the page sends to its audio output: every context's destination, as the page
// sees it, is a tap in front of the real one, and a worklet of the test's own on the audio
// thread keeps every sample that passes the tap until the test asks for them.
const recordOutput = () => {
    const recorderSource = `registerProcessor('output-recorder', class extends AudioWorkletProcessor {
        constructor() {
            super();
            this.blocks = [];
            this.port.onmessage = () => this.port.postMessage(this.blocks);
        }
        process(inputs) {
            const channel = inputs[0][0];
            this.blocks.push(channel ? Float32Array.from(channel) : new Float32Array(128));
            return true;
        }
    });`;
    const recorderUrl = URL.createObjectURL(new Blob([recorderSource], { type: 'text/javascript' }));
    const realDestination = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'destination').get;
    const taps = new WeakMap();
    Object.defineProperty(BaseAudioContext.prototype, 'destination', {
        get() {
            if (!taps.has(this)) {
                const tap = new GainNode(this);
                tap.connect(realDestination.call(this));
                taps.set(this, tap);
                window.recorded = this.audioWorklet.addModule(recorderUrl).then(() => {
                    const recorder = new AudioWorkletNode(this, 'output-recorder');
                    tap.connect(recorder);
                    recorder.connect(realDestination.call(this));
                    return { recorder, rate: this.sampleRate };
                });
            }
            return taps.get(this);
        },
    });
};

// Every sample the page has sent to its output so far, as 16-bit little-endian bytes, and the
// rate. The speaker's module writes each 16-bit sample n as n / 32768, which a float holds
// exactly, so that n * 32768 gives it back.
async function recordedOutput(page) {
    const { bytes, rate } = await page.evaluate(async () => {
        const { recorder, rate } = await window.recorded;
        const blocks = await new Promise((resolve) => {
            recorder.port.onmessage = ({ data }) => resolve(data);
            recorder.port.postMessage('send');
        });
        const sound = new DataView(new ArrayBuffer(2 * blocks.reduce((n, b) => n + b.length, 0)));
        let at = 0;
        for (const block of blocks) {
            for (const sample of block) {
                sound.setInt16(at, Math.round(sample * 32768), true);
                at += 2;
            }
        }
        // Carried as base64: an array of a million numbers takes the driver far longer.
        const all = new Uint8Array(sound.buffer);
        let binary = '';
        for (let from = 0; from < all.length; from += 0x8000) {
            binary += String.fromCharCode(...all.subarray(from, from + 0x8000));
        }
        return { bytes: btoa(binary), rate };
    });
    return { sound: Buffer.from(bytes, 'base64'), rate };
}

// What the page's output has been so far, told in the page, which is far quicker under load
// than carrying every sample to the test: how many samples there are, whether any from `from`
// on is not silent, and how many seconds at the end are.
const outputSince = (page, from = 0) => page.evaluate(async (start) => {
    const { recorder, rate } = await window.recorded;
    const blocks = await new Promise((resolve) => {
        recorder.port.onmessage = ({ data }) => resolve(data);
        recorder.port.postMessage('send');
    });
    let length = 0;
    let soundSince = false;
    let silentTail = 0;
    for (const block of blocks) {
        for (const sample of block) {
            if (Math.round(sample * 32768) !== 0) {
                if (length >= start) soundSince = true;
                silentTail = 0;
            } else {
                ++silentTail;
            }
            ++length;
        }
    }
    return { length, soundSince, silentTail: silentTail / rate };
}, from);

// The page's record so far, and how many changes of the speaker its renderer has begun.
const pageRecord = (page) => page.evaluate(() => window.crescentRecord());
const tonesIn = (record) => record.split('\n').filter((line) => line.startsWith('tone ')).length;

// The native checker of a sound against its record (tests/sound_check.cpp), built with the
// native tests into build/tests.
const soundChecker = process.env.CRESCENT_SOUND_CHECK ??
    path.join(here, '..', '..', 'build', 'tests', 'crescent_sound_check');

// Runs the checker on `record` (its text) and `sound` (16-bit little-endian samples): its
// exit status (0 when all is right), what it says, and the figures it gives of the record:
// the tones, the breaks by kind, the tones of the chirps it shows moved ("CHIRP:TONE").
function checkSound(record, sound) {
    assert.ok(fs.existsSync(soundChecker),
              `the sound's checker ${soundChecker} is missing: build the native tests first ` +
              '(cmake --build build --target crescent_sound_check)');
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'crescent-sound-'));
    try {
        fs.writeFileSync(path.join(folder, 'record'), record);
        fs.writeFileSync(path.join(folder, 'sound'), sound);
        const run = spawnSync(soundChecker, [path.join(folder, 'record'), path.join(folder, 'sound')],
                              { encoding: 'utf8' });
        const said = `${run.stdout}${run.stderr}`;
        const words = (name) => (said.match(new RegExp(`^${name}(.*)$`, 'm'))?.[1] ?? '').trim().split(/\s+/);
        const breaks = {};
        const listed = words('breaks');
        for (let i = 0; i + 1 < listed.length; i += 2) breaks[listed[i]] = Number(listed[i + 1]);
        return {
            status: run.status,
            said,
            tones: Number(words('tones')[0]),
            breaks,
            moved: words('moved').filter(Boolean),
        };
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// What the page's sound did, judged by its record: the sound heard so far, then the record,
// which the audio thread answers for after it has made every sample recorded.
async function soundJudged(page) {
    const { sound } = await recordedOutput(page);
    const record = await pageRecord(page);
    return { ...checkSound(record, sound), record, sound };
}

// Lets the page run until its renderer has begun `count` changes of the speaker.
const waitForTones = (page, count, timeoutMs) =>
    waitFor(async () => tonesIn(await pageRecord(page)) >= count, timeoutMs, `${count} tones`);

// The keys that reach the chirps: the first both starts the sound and skips the bars; the next
// ones skip the fan and the mirrored pictures, and the night sky leads to the chirps.
// The waits are only bounds: a machine whose every core is busy may take several times as long.
async function skipToTheChirps(page) {
    await page.keyboard.press('KeyS');
    await waitFor(async () => backdropMismatches(await canvasBytes(page)).length === 0, 10000,
                  'the backdrop after the first key');
    for (let i = 0; i < 2; ++i) {
        await page.waitForTimeout(700);
        await page.keyboard.press('KeyS');
    }
    await waitFor(async () => (await outputSince(page)).soundSince, 30000, 'the first sound');
}

// The chirps' changes: a chirp of 40 tones and its rest, two chirps and a rest make a pass.
const chirpChanges = 41;
const passChanges = 2 * chirpChanges + 1;

// Faults of a kind a device could make, each in what was heard, at `at`, inside a tick: each
// must fail the check. A block is what the audio thread renders at once; a period is 2048
// counts of the 1193180 Hz timer clock.
const faults = [
    { name: 'a block played twice', make: (s, at) => [...s.slice(0, at), ...s.slice(at - 128)] },
    { name: 'a block lost', make: (s, at) => [...s.slice(0, at), ...s.slice(at + 128)] },
    { name: 'a tick a period long',
      make: (s, at, period) => [...s.slice(0, at + period), ...s.slice(at)] },
    { name: 'a tick a period short',
      make: (s, at, period) => [...s.slice(0, at), ...s.slice(at + period)] },
    { name: 'a sign held',
      make: (s, at) => [...s.slice(0, at), ...Array(30).fill(s[at]), ...s.slice(at + 30)] },
];

test('sound waits for a gesture, then the chirps play as the page\'s record says, sample for ' +
     'sample, and a fault in what was heard fails the check', async (t) => {
    const { page, problems } = await openShow(t, { using: strictBrowser,
                                                   initScript: [recordOutput, keepRecord] });
    const sound = () => page.evaluate(() => document.body.dataset.sound);
    assert.equal(await sound(), 'waiting');
    await skipToTheChirps(page);
    assert.equal(await sound(), 'on');
    // A pass, and the next one's first chirp.
    await waitForTones(page, passChanges + chirpChanges, 30000);
    const judged = await soundJudged(page);
    t.diagnostic(judged.said.trim().replace(/\n/g, '; '));
    assert.equal(judged.status, 0, judged.said);
    assert.ok(judged.tones >= passChanges + chirpChanges, judged.said);
    assert.deepEqual(problems, []);

    const { rate } = await recordedOutput(page);
    const samples = Array.from(new Int16Array(judged.sound.buffer, judged.sound.byteOffset,
                                              judged.sound.length / 2));
    // Inside the first tick, which lasts 10 periods from the first sound.
    const at = samples.findIndex((sample) => sample !== 0) + 100;
    const period = Math.round((2048 * rate) / 1193180);
    for (const fault of faults) {
        const faulty = fault.make(samples, at, period);
        const bytes = Buffer.from(new Int16Array(faulty).buffer);
        const found = checkSound(judged.record, bytes);
        assert.equal(found.status, 1, `${fault.name}: ${found.said}`);
        assert.match(found.said, /^wrong: the sound/m, fault.name);
    }
});

// The page's thread held up just after the page has handed the audio thread a chosen change
// of the chirps (counted as posted, from 1; the speaker switched off is none): busy for `busy`
// ms, or the page hidden for `hidden` ms, at once. `plan` is a list of [change, stall].
const stallThePage = (plan) => `(${(stalls) => {
    const plan = new Map(stalls);
    window.pageHidden = false;
    Object.defineProperty(document, 'hidden', { get: () => window.pageHidden });
    const setHidden = (hidden) => {
        window.pageHidden = hidden;
        document.dispatchEvent(new Event('visibilitychange'));
    };
    let changes = 0;
    const post = MessagePort.prototype.postMessage;
    MessagePort.prototype.postMessage = function (message, ...rest) {
        post.call(this, message, ...rest);
        if (!Array.isArray(message) || message.length !== 3 || message[2] === 0) return;
        const stall = plan.get(++changes);
        window.changesPosted = changes;
        if (stall?.busy) {
            const end = performance.now() + stall.busy;
            while (performance.now() < end);
        } else if (stall?.hidden) {
            setHidden(true);
            setTimeout(() => setHidden(false), stall.hidden);
        }
    };
}})(${JSON.stringify(plan)});`;

// Change number `tone` of a chirp (0 to 39) of the chirps' chirp number `chirp`, counted
// as the page posts them from 1: two passes a group, and after them the group's rest.
const changeOf = (chirp, tone) =>
    Math.floor(chirp / 4) * (2 * passChanges + 1) + Math.floor((chirp % 4) / 2) * passChanges +
    (chirp % 2) * chirpChanges + tone + 1;

test('without AudioWorklet the page says it cannot play the sound, and stays silent',
     async (t) => {
    const { page, problems } = await openShow(t, {
        initScript: () => {
            delete window.AudioWorkletNode;
            window.contextsMade = 0;
            const Made = window.AudioContext;
            window.AudioContext = class extends Made {
                constructor(...options) {
                    super(...options);
                    ++window.contextsMade;
                }
            };
        },
    });
    await page.keyboard.press('KeyS');
    await page.waitForTimeout(300);
    const seen = await page.evaluate(() => ({
        sound: document.body.dataset.sound,
        hint: Array.from(document.querySelectorAll('#sound-hint > span'))
            .filter((span) => getComputedStyle(span).visibility === 'visible')
            .map((span) => span.textContent),
        control: document.getElementById('sound').hidden,
        contexts: window.contextsMade,
    }));
    assert.deepEqual(seen, {
        sound: 'none',
        hint: ['This browser plays no sound: it has no AudioWorklet, which the sound needs.'],
        control: true,
        contexts: 0,
    });
    assert.deepEqual(problems, []);
});

// The stalls, each just after the change before a chosen tone: the page's thread busy for
// 150 ms after tone 24 of the first chirp (a move that once fooled a tone splitter); busy for
// 0.8 s at every tone of a chirp, four tones a chirp in ten chirps, ten tones apart (longer than
// the show may fall behind and the sound's latency together, so that each moves the tone it
// holds back whatever the load did before); then the page hidden for 3 s. Each is
// [chirp, tone, stall].
const stallPlan = [
    [0, 25, { busy: 150 }],
    ...Array.from({ length: 40 }, (_, i) => [1 + (i % 10), i, { busy: 800 }]),
    [12, 7, { hidden: 3000 }],
];

test('a busy page thread, at every tone of a chirp, only moves tones, and a hidden page only ' +
     'holds them: the chirps play as the page\'s record says, sample for sample', async (t) => {
    const stalls = stallPlan.map(([chirp, tone, stall]) => [changeOf(chirp, tone) - 1, stall]);
    const { page, problems } = await openShow(t, {
        initScript: [recordOutput, keepRecord, stallThePage(stalls)],
    });
    await skipToTheChirps(page);
    // Past the last stall, and two chirps more.
    const last = changeOf(...stallPlan.at(-1));
    await waitFor(() => page.evaluate((count) => window.changesPosted > count && !document.hidden,
                                      last + 2 * chirpChanges), 180000, 'the chirps after the stalls');
    const judged = await soundJudged(page);
    t.diagnostic(judged.said.trim().replace(/\n/g, '; '));
    assert.equal(judged.status, 0, judged.said);
    // Each long stall moved the tone it held back; the first, of 150 ms, moved tone 25 of the
    // first chirp unless the load had moved one of its tones before, raising the latency to
    // cover it. The hidden page held the chirps back.
    const [first, ...long] = stallPlan.filter(([, , stall]) => stall.busy)
        .map(([chirp, tone]) => `${chirp}:${tone}`);
    assert.deepEqual(long.filter((tone) => !judged.moved.includes(tone)), [], judged.said);
    const movedBefore = judged.moved.filter((tone) => /^0:/.test(tone) && Number(tone.slice(2)) < 25);
    assert.ok(judged.moved.includes(first) || movedBefore.length > 0, judged.said);
    assert.ok(judged.breaks.held >= 1, judged.said);
    assert.deepEqual(problems, []);
});

// The page's thread slowed down four times (CDP's CPU throttling) and kept busy 30 ms of every
// 50 by a task of its own, from the chirps on: a change that comes later than the latency
// covers moves its tone and raises the latency to cover it; the record must show every move
// needed and covered afterwards, and the chirps otherwise whole, with exact rests.
test('a slowed-down, busy page thread moves a tone only where the latency did not cover its ' +
     'change, and the latency then covers it', async (t) => {
    const { page, problems } = await openShow(t, { initScript: [recordOutput, keepRecord] });
    await skipToTheChirps(page);
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.evaluate(() => {
        setInterval(() => {
            const end = performance.now() + 30;
            while (performance.now() < end);
        }, 50);
    });
    // Two passes and a chirp.
    await waitForTones(page, 2 * passChanges + chirpChanges, 60000);
    const judged = await soundJudged(page);
    t.diagnostic(judged.said.trim().replace(/\n/g, '; '));
    assert.equal(judged.status, 0, judged.said);
    assert.deepEqual(problems, []);
});

test('the hint tells when the sound comes and how to allow it, without moving anything; the ' +
     'Sound control shows and switches it', async (t) => {
    const { page, problems } = await openShow(t, { using: strictBrowser });
    const shown = () => page.evaluate(() => ({
        sound: document.body.dataset.sound,
        pressed: document.getElementById('sound').getAttribute('aria-pressed'),
        label: document.getElementById('sound').innerText.replace(/\s+/g, ' ').trim(),
        hint: Array.from(document.querySelectorAll('#sound-hint > span'))
            .filter((span) => getComputedStyle(span).visibility === 'visible')
            .map((span) => span.textContent),
        places: ['screen', 'controls', 'sound-hint', 'keys-note']
            .map((id) => JSON.stringify(document.getElementById(id).getBoundingClientRect())),
    }));
    const before = await shown();
    assert.deepEqual([before.sound, before.pressed, before.label],
                     ['waiting', 'false', 'Sound off']);
    assert.deepEqual(before.hint, ['The show has sound from the cricket chirps on: press Sound, ' +
                                   'tap the picture or press a key to allow it.']);
    // Sound itself allows it, and is no key for the show: the bars go on.
    await waitFor(async () => showsBars(await canvasBytes(page)), showStart, 'the bars');
    await page.click('#sound');
    await page.waitForFunction(() => document.body.dataset.sound === 'on');
    const on = await shown();
    assert.deepEqual([on.pressed, on.label], ['true', 'Sound on']);
    assert.deepEqual(on.hint, ['Sound is on: the cricket chirps come after the night sky.']);
    assert.deepEqual(on.places, before.places);
    assert.ok(showsBars(await canvasBytes(page)), 'the bars after Sound');
    await page.click('#sound');
    await page.waitForFunction(() => document.body.dataset.sound === 'off');
    // A key no longer turns it on: the visitor has said no.
    await page.keyboard.press('KeyK');
    await page.waitForTimeout(200);
    const off = await shown();
    assert.deepEqual([off.sound, off.pressed, off.label], ['off', 'false', 'Sound off']);
    assert.deepEqual(off.hint, ['Sound is off: press Sound to hear the cricket chirps.']);
    assert.deepEqual(off.places, before.places);
    assert.deepEqual(problems, []);
});

test('with scripts off, the page says what it needs and offers no controls', async (t) => {
    const context = await browser.newContext({ javaScriptEnabled: false });
    t.after(() => context.close());
    const page = await context.newPage();
    await page.goto(url);
    assert.equal(await page.locator('#text-screen').innerText(),
                 'Crescent runs in this page with JavaScript and WebAssembly, which this browser ' +
                     'has switched off.');
    assert.equal(await page.locator('#bar').isVisible(), false);
});

// ---- End, loading, pause, focus, touch in full screen, sideways phones. ----

// Presses Skip `skips` times and then End, all at once, as a hurried visitor would, and
// measures in the page how long the credit line took to come after End.
const endAfterSkips = (page, skips) => page.evaluate((count) => new Promise((resolve) => {
    const textScreen = document.getElementById('text-screen');
    let pressed = 0;
    const credited = () => {
        if (textScreen.textContent.startsWith('Crescent, a graphics and sound show.')) {
            resolve(performance.now() - pressed);
            return true;
        }
        return false;
    };
    new MutationObserver((_, observer) => {
        if (credited()) observer.disconnect();
    }).observe(textScreen, { childList: true, characterData: true, subtree: true });
    for (let i = 0; i < count; ++i) document.getElementById('skip').click();
    pressed = performance.now();
    document.getElementById('end').click();
}), skips);

// Counts the speaker's changes the page hands to its audio thread (arrays on a port).
const countSpeakerChanges = () => {
    const post = MessagePort.prototype.postMessage;
    window.speakerChanges = 0;
    MessagePort.prototype.postMessage = function postCounted(message, ...rest) {
        if (Array.isArray(message)) window.speakerChanges += 1;
        return post.call(this, message, ...rest);
    };
};

// The night sky: the bright crescent in the moon's box (red 0, green and blue alike and
// bright) and, outside the moon's columns and rows, black but for at most 150 stars.
function showsNightSky(bytes) {
    let bright = 0;
    let lit = 0;
    for (let y = 0; y < 200; ++y) {
        for (let x = 0; x < 320; ++x) {
            const at = (y * 320 + x) * 4;
            const [r, g, b] = [bytes[at], bytes[at + 1], bytes[at + 2]];
            if (x >= 185 && x <= 280 && y <= 121) {
                if (r === 0 && g === b && g >= 150) ++bright;
            } else if (r !== 0 || g !== 0 || b !== 0) {
                ++lit;
            }
        }
    }
    return bright >= 1000 && lit <= 150;
}

const clickSkip = (page) => page.evaluate(() => document.getElementById('skip').click());

// How to bring each scene on, from a fresh show: it returns once the scene has begun.
const scenes = {
    'the bars': async (page) => {
        await waitFor(async () => showsBars(await canvasBytes(page)), showStart, 'the bars');
    },
    'the box wipe': async (page) => {
        // A key of the visitor's own, which also lets the sound start.
        await page.keyboard.press('KeyS');
        await waitFor(async () => backdropMismatches(await canvasBytes(page)).length === 0, 3000,
                      'the backdrop');
        // The Skip that ends the fan starts the wipe.
        await clickSkip(page);
    },
    'the night sky': async (page) => {
        await scenes['the box wipe'](page);
        // The mirrored pictures: something on the screen where the backdrop was.
        await waitFor(async () => {
            const bytes = await canvasBytes(page);
            return showsSomething(bytes) && backdropMismatches(bytes).length > 0;
        }, 10000, 'the mirrored pictures');
        await clickSkip(page);
        await waitFor(async () => showsNightSky(await canvasBytes(page)), 10000, 'the night sky');
    },
    'the cricket chirps': async (page) => {
        await scenes['the night sky'](page);
        await waitFor(() => page.evaluate(() => window.speakerChanges >= 3), 15000, 'the chirps');
    },
};

const endCases = [
    { skips: 0, scene: 'the bars' },
    { skips: 3, scene: 'the bars' },
    { skips: 10, scene: 'the bars' },
    { skips: 0, scene: 'the box wipe' },
    { skips: 6, scene: 'the box wipe' },
    { skips: 0, scene: 'the night sky' },
    { skips: 10, scene: 'the night sky' },
    { skips: 3, scene: 'the cricket chirps' },
];

test('End brings the credit line within half a second, whatever the scene and the Skips ' +
     'before it', async (t) => {
    for (const { skips, scene } of endCases) {
        const what = `${skips} Skips, then End in ${scene}`;
        const { page, problems } = await openShow(t, { initScript: countSpeakerChanges });
        await scenes[scene](page);
        const took = await endAfterSkips(page, skips);
        t.diagnostic(`${what}: the credit line ${took.toFixed(0)} ms after End`);
        assert.ok(took < 500, `${what}: ${took} ms`);
        await assertEndedWithCredit(page);
        assert.deepEqual(problems, [], what);
    }
});

test('Escape stays a key of the show: it waits behind the keys typed before it', async (t) => {
    const { page } = await openShow(t);
    await scenes['the bars'](page);
    // The first key skips the bars, the second the fan; Escape ends the show at the next scene
    // that polls, the mirrored pictures, after the box wipe, which takes more than a second
    // (161 squares, each shown for a while), and the first picture. A busy machine only makes
    // that longer.
    await page.keyboard.press('KeyA');
    await page.keyboard.press('KeyB');
    const pressed = Date.now();
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => document.body.dataset.state === 'ended', null,
                               { timeout: 20000 });
    const took = Date.now() - pressed;
    t.diagnostic(`the credit line ${took} ms after Escape`);
    assert.ok(took >= 1000, `Escape ended the show after ${took} ms`);
    await assertEndedWithCredit(page);
});

test('on slow 3G the picture\'s place says at once that the show is loading, with its ' +
     'progress, and no control works before the show runs', async (t) => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    t.after(() => context.close());
    // What the page showed as it loaded: the first paint, whether the loading note was there
    // and visible then, every figure it gave, and any control enabled before the show ran. The
    // script runs as the document is made, when its first bytes have come: the network's
    // emulated latency holds back the body, which the navigation's timing does not count.
    await context.addInitScript(() => {
        const seen = { firstByte: performance.now(), figures: [], enabledEarly: [] };
        window.loadingSeen = seen;
        new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) {
                if (entry.name !== 'first-contentful-paint') continue;
                const note = document.getElementById('loading');
                const box = note?.getBoundingClientRect();
                seen.firstPaint = entry.startTime;
                seen.noteAtFirstPaint = note !== null && box.width > 0 && box.height > 0 &&
                    box.bottom <= innerHeight && getComputedStyle(note).visibility === 'visible' &&
                    note.textContent.startsWith('Loading the show');
            }
        }).observe({ type: 'paint', buffered: true });
        new MutationObserver(() => {
            const text = document.getElementById('loading-text')?.textContent;
            if (text && !seen.figures.includes(text)) seen.figures.push(text);
            if (document.body?.dataset.state === 'running') return;
            for (const button of document.querySelectorAll('#controls button')) {
                if (!button.disabled) seen.enabledEarly.push(button.id);
            }
        }).observe(document, { subtree: true, childList: true, characterData: true,
                               attributes: true });
    });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
        offline: false, latency: 2000, downloadThroughput: 50 * 1024, uploadThroughput: 50 * 1024,
    });
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'running', null,
                               { timeout: 60000 });
    const seen = await page.evaluate(() => ({ ...window.loadingSeen, running: performance.now() }));
    t.diagnostic(`first byte at ${seen.firstByte.toFixed(0)} ms, first paint at ` +
                 `${seen.firstPaint?.toFixed(0)} ms, running at ${seen.running.toFixed(0)} ms; ` +
                 `figures: ${seen.figures.join(' | ')}`);
    assert.ok(seen.firstPaint - seen.firstByte < 1000, JSON.stringify(seen));
    assert.equal(seen.noteAtFirstPaint, true, JSON.stringify(seen));
    assert.ok(seen.figures.some((figure) => /^Loading the show… \d+ %$/.test(figure)),
              JSON.stringify(seen.figures));
    assert.deepEqual(seen.enabledEarly, []);
    // Running, the controls work and the note has gone.
    assert.equal(await page.locator('#skip').isEnabled(), true);
    assert.equal(await page.locator('#loading').isVisible(), false);
});

// Each frame the page hands its presenter, as it goes: when (the page's performance.now()),
// whether it shows the wait message (its brightest blue in the message's cells, x 72..231, y
// 88..95), and how many of the screen's pixel rows hold a bar (the bars run from the left
// edge, which the message never reaches).
const watchFrames = () => {
    window.framesHanded = [];
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (message, ...rest) {
        if (message?.pixels) {
            const bytes = new Uint8Array(message.pixels);
            const lit = (x, y) => bytes[(y * 320 + x) * 4] + bytes[(y * 320 + x) * 4 + 1] +
                bytes[(y * 320 + x) * 4 + 2] > 0;
            let waitMessage = false;
            for (let y = 88; y <= 95; ++y) {
                for (let x = 72; x <= 231; ++x) {
                    const at = (y * 320 + x) * 4;
                    if (bytes[at] === 0 && bytes[at + 1] === 0 && bytes[at + 2] === 255) waitMessage = true;
                }
            }
            let barRows = 0;
            for (let y = 0; y < 200; ++y) if (lit(0, y)) ++barRows;
            window.framesHanded.push({ at: performance.now(), waitMessage, barRows });
        }
        return post.call(this, message, ...rest);
    };
};

test('the show starts when its first picture is painted: on a throttled CPU the viewer sees ' +
     'the wait message, then the bars from their start', async (t) => {
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    t.after(() => context.close());
    await context.addInitScript(keepRecord);
    await context.addInitScript(watchFrames);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 });
    await page.goto(url);
    await page.waitForFunction(() => window.framesHanded.some((frame) => frame.barRows > 0), null,
                               { timeout: 30000 });
    const { frames, record } = await page.evaluate(async () => ({
        frames: window.framesHanded, record: await window.crescentRecord(),
    }));
    const [steady, showTime] = record.match(/^shown (\d+) (\d+)$/m).slice(1).map(Number);
    const firstBars = frames.find((frame) => frame.barRows > 0);
    t.diagnostic(`the first frame handed at ${frames[0].at.toFixed(1)} ms, shown at ` +
                 `${(steady / 1e6).toFixed(1)} ms and ${showTime / 1e6} ms into the show; the ` +
                 `first bars at ${firstBars.at.toFixed(1)} ms, ${firstBars.barRows} rows`);
    // The clock started once the first frame the page handed over was on the screen, when the
    // show had only switched to its graphics mode (cost_table.h's 20 ms): nothing of the
    // opening ran before anyone could see it.
    assert.ok(steady / 1e6 >= frames[0].at, `shown at ${steady / 1e6} ms, before ${frames[0].at}`);
    assert.ok(showTime <= 20e6, `shown ${showTime / 1e6} ms into the show`);
    // The wait message, then the first bars, the screen below them still black (each bar is a
    // row of text, 8 pixels high, and the screen holds 25).
    assert.ok(frames.some((frame) => frame.waitMessage && frame.at < firstBars.at),
              'no wait message before the bars');
    assert.ok(firstBars.barRows < 200 - 8, `the first bars fill ${firstBars.barRows} rows`);
});

test('a show that cannot load says what failed', async (t) => {
    const context = await browser.newContext();
    t.after(() => context.close());
    const page = await context.newPage();
    await page.route('**/crescent.wasm', (route) => route.fulfill({ status: 404, body: '' }));
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.state === 'failed');
    assert.equal(await page.locator('#loading').innerText(),
                 'Crescent could not start: the show\'s module, crescent.wasm, could not be ' +
                     'fetched: HTTP 404');
    assert.deepEqual(await page.evaluate(() => Array.from(
        document.querySelectorAll('#controls button'), (button) => button.disabled)),
                     [true, true, true, true, true, true]);
});

// While paused, the sound stands still: once the tone sounding at the pause has ended on its
// own (a tick, the longest, lasts 10 periods, 17 ms), nothing more is heard, and the page's
// record shows no change begun, not even one the show had handed over before the pause. The
// record is asked of the audio thread after the page told it of the pause, so it holds every
// change begun before. Returns how many samples had been heard at the end.
async function expectSilenceWhilePaused(page, seconds) {
    const tones = tonesIn(await pageRecord(page));
    await waitFor(async () => (await outputSince(page)).silentTail >= 0.05, 5000,
                  'the tone sounding at the pause to end');
    const heard = (await outputSince(page)).length;
    await page.waitForTimeout(seconds * 1000);
    const paused = await outputSince(page, heard);
    assert.equal(paused.soundSince, false, 'sound while paused');
    assert.equal(tonesIn(await pageRecord(page)), tones, 'a tone begun while paused');
    return paused.length;
}

test('Pause holds the show as a hidden page is held: the picture and the sound stand still, ' +
     'and the show goes on where it was', async (t) => {
    const { page, problems } = await openShow(t, { initScript: [recordOutput, keepRecord] });
    await skipToTheChirps(page);
    await page.click('#pause');
    await page.waitForFunction(() => document.body.dataset.paused !== undefined);
    assert.deepEqual(await page.evaluate(() => ({
        pressed: document.getElementById('pause').getAttribute('aria-pressed'),
        hint: Array.from(document.querySelectorAll('#sound-hint > span'))
            .filter((span) => getComputedStyle(span).visibility === 'visible')
            .map((span) => span.textContent),
    })), { pressed: 'true', hint: ['Paused: press Pause, a key or the picture to go on.'] });
    const picture = await canvasDigest(page);
    const heard = await expectSilenceWhilePaused(page, 3);
    assert.equal(await canvasDigest(page), picture, 'the picture changed while paused');
    // A key resumes it and goes no further: in the chirps it would start the show again.
    await page.keyboard.press('KeyG');
    await page.waitForFunction(() => document.body.dataset.paused === undefined);
    await waitFor(async () => (await outputSince(page, heard)).soundSince, 10000,
                  'the chirps after the pause');
    assert.equal(await canvasDigest(page), picture, 'the night sky after the pause');
    // The Pause key pauses it too, and the control resumes it; at moments spread over the
    // chirps' tones and rests, the sound stands still every time.
    for (const playing of [200, 450, 700, 950]) {
        await page.waitForTimeout(playing);
        await page.keyboard.press('Pause');
        await page.waitForFunction(() => document.body.dataset.paused !== undefined);
        await expectSilenceWhilePaused(page, 1);
        await page.click('#pause');
        await page.waitForFunction(() => document.body.dataset.paused === undefined);
    }
    assert.equal(await page.evaluate(() => document.getElementById('pause')
        .getAttribute('aria-pressed')), 'false');
    // And around each pause the chirps are as the record says.
    const judged = await soundJudged(page);
    t.diagnostic(judged.said.trim().replace(/\n/g, '; '));
    assert.equal(judged.status, 0, judged.said);
    assert.deepEqual(problems, []);
});

// How the focus reaches an element, and which element that is: it must show a ring.
const focusCases = [
    { action: 'the page opens', keys: [], focused: 'screen' },
    { action: 'Alt+Down', keys: ['Alt+ArrowDown'], focused: 'skip' },
    { action: 'Alt+Down, Tab', keys: ['Alt+ArrowDown', 'Tab'], focused: 'pause' },
    { action: 'Alt+Down, Alt+Up', keys: ['Alt+ArrowDown', 'Alt+ArrowUp'], focused: 'screen' },
    { action: 'Tab from the body', blur: true, keys: ['Tab'], focused: 'skip' },
    { action: 'Shift+Tab from the body', blur: true, keys: ['Shift+Tab'], focused: 'fullscreen' },
];

test('the focus, wherever the keyboard takes it, shows a ring', async (t) => {
    const { page } = await openShow(t);
    for (const { action, blur, keys, focused } of focusCases) {
        await page.evaluate(() => document.getElementById('screen').focus());
        if (blur) await page.evaluate(() => document.activeElement.blur());
        for (const key of keys) await page.keyboard.press(key);
        const ring = await page.evaluate(() => {
            const element = document.activeElement;
            const style = getComputedStyle(element);
            return { id: element.id, visible: element.matches(':focus-visible'),
                     outline: `${style.outlineStyle} ${style.outlineWidth}` };
        });
        assert.equal(ring.id, focused, action);
        assert.equal(ring.visible, true, action);
        assert.notEqual(ring.outline.split(' ')[0], 'none', `${action}: ${ring.outline}`);
        assert.ok(parseFloat(ring.outline.split(' ')[1]) >= 2, `${action}: ${ring.outline}`);
    }
});

test('on a touch screen in full screen the bar goes after three seconds at rest, and a tap ' +
     'at its place brings it back without counting as a key', async (t) => {
    const { page, problems } = await openShow(t, {
        viewport: { width: 390, height: 844 },
        device: { deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    });
    // Paused, so that a tap that reached the show would be seen: it would resume it.
    await page.tap('#pause');
    await page.waitForFunction(() => document.body.dataset.paused !== undefined);
    await page.tap('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null);
    const rested = Date.now();
    const opacity = () =>
        page.evaluate(() => Number(getComputedStyle(document.getElementById('bar')).opacity));
    await waitFor(async () => (await opacity()) === 0, 10000, 'the bar to go');
    const after = Date.now() - rested;
    t.diagnostic(`the bar went ${after} ms after the last tap`);
    assert.ok(after >= 2900, `the bar went after ${after} ms`);
    const box = await page.locator('#bar').boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await waitFor(async () => (await opacity()) === 1, 3000, 'the bar to come back');
    assert.notEqual(await page.evaluate(() => document.body.dataset.paused), undefined,
                    'the tap at the bar\'s place reached the show');
    assert.deepEqual(problems, []);
});

test('on a phone held sideways the picture takes nearly the whole height, the caption and the ' +
     'bar beside it', async (t) => {
    const { page, problems } = await openShow(t, {
        viewport: { width: 844, height: 390 },
        device: { deviceScaleFactor: 3, hasTouch: true, isMobile: true },
    });
    const laid = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
        return {
            screen: box('screen'), caption: box('caption'), bar: box('bar'),
            buttons: Array.from(document.querySelectorAll('#controls button'))
                .filter((button) => button.offsetParent !== null)
                .map((button) => button.getBoundingClientRect().toJSON()),
            room: [innerWidth, innerHeight],
        };
    });
    const [width, height] = laid.room;
    assert.ok(laid.screen.height >= 0.9 * height, JSON.stringify(laid.screen));
    assert.ok(Math.abs(laid.screen.width * 3 - laid.screen.height * 4) <= 4);
    for (const part of [laid.caption, laid.bar, ...laid.buttons]) {
        assert.ok(part.left >= laid.screen.right - 0.5,
                  `beside the picture: ${JSON.stringify(part)}`);
        assert.ok(part.right <= width + 0.5 && part.bottom <= height + 0.5,
                  `on the page: ${JSON.stringify(part)}`);
    }
    // Held upright again, the caption and the bar are above and under it.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => document.getElementById('bar').getBoundingClientRect().top >=
        document.getElementById('screen').getBoundingClientRect().bottom - 0.5);
    assert.deepEqual(problems, []);
});

// ---- Offline, installable, hosted anywhere. ----

// A server of the test's own for `folder`, closed with the test.
async function ownServer(t, folder = site) {
    const own = await startServer(folder);
    t.after(() => {
        own.closeAllConnections();
        own.close();
    });
    return { own, address: `http://127.0.0.1:${own.address().port}/` };
}

// Once the page's service worker controls it, every file of the site is kept.
const waitForKeptFiles = (page) =>
    page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                         { timeout: 20000 });

test('without a network a reload starts the show from the files kept', async (t) => {
    const { own, address } = await ownServer(t);
    const context = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    t.after(() => context.close());
    const { page, problems } = await openShow(t, { context, address });
    await waitForKeptFiles(page);
    // No network at all: the browser's emulation, and no server either.
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    own.closeAllConnections();
    own.close();
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    await waitFor(async () => showsSomething(await canvasBytes(page)), showStart,
                  'the show offline');
    assert.deepEqual(problems, []);
});

test('a new build replaces the kept files on the next visit', async (t) => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'crescent-site-'));
    t.after(() => fs.rmSync(folder, { recursive: true, force: true }));
    fs.cpSync(site, folder, { recursive: true });
    const { address } = await ownServer(t, folder);
    const context = await browser.newContext();
    t.after(() => context.close());
    const { page, problems } = await openShow(t, { context, address });
    await waitForKeptFiles(page);
    // The next build: page.js changed, and the worker's list with it, as the build makes it.
    const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
    const before = fs.readFileSync(path.join(folder, 'page.js'));
    const after = Buffer.concat([before, Buffer.from('// the next build\n')]);
    fs.writeFileSync(path.join(folder, 'page.js'), after);
    const worker = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8');
    assert.ok(worker.includes(sha256(before)));
    fs.writeFileSync(path.join(folder, 'sw.js'), worker.replace(sha256(before), sha256(after)));
    const kept = () => page.evaluate(async () => {
        const cache = await caches.open('crescent-site');
        return (await cache.keys()).map((request) => new URL(request.url).pathname +
                                                      new URL(request.url).search);
    });
    assert.ok((await kept()).includes(`/page.js?sha256=${sha256(before)}`));
    await page.reload();
    await waitFor(async () => {
        const files = await kept();
        return files.includes(`/page.js?sha256=${sha256(after)}`) &&
            !files.includes(`/page.js?sha256=${sha256(before)}`);
    }, 20000, 'the new build\'s page.js to be kept in place of the old');
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.state === 'running');
    assert.ok((await page.evaluate(() => fetch('page.js').then((response) => response.text())))
        .endsWith('// the next build\n'));
    assert.deepEqual(problems, []);
});

test('the page installs as an app: Chromium finds nothing missing, and the manifest names ' +
     'the show, its moon and its black', async (t) => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'crescent-profile-'));
    // An installed app needs a profile of its own: a passing context is never installable.
    const context = await chromium.launchPersistentContext(profile, {
        executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
        args: ['--no-sandbox'],
    });
    t.after(async () => {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
    });
    const { page, problems } = await openShow(t, { context });
    await waitForKeptFiles(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, []);
    const manifest = await (await fetch(new URL('crescent.webmanifest', url))).json();
    assert.deepEqual([manifest.name, manifest.short_name, manifest.display, manifest.theme_color,
                      manifest.background_color],
                     ['Crescent: a graphics and sound show', 'Crescent', 'standalone', '#000000',
                      '#000000']);
    // Each icon a PNG of the size it says.
    for (const icon of manifest.icons) {
        const png = Buffer.from(await (await fetch(new URL(icon.src, url))).arrayBuffer());
        assert.equal(png.subarray(1, 4).toString(), 'PNG', icon.src);
        assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, icon.src);
    }
    assert.deepEqual(problems, []);
});

// nginx as the test's own user, on a free port, with a configuration of its own around the
// README's server block (its `listen` and `root` set to the test's), serving the built site.
async function startNginx(t) {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'crescent-nginx-'));
    const port = await new Promise((resolve) => {
        const probe = net.createServer().listen(0, '127.0.0.1', () => {
            const { port: free } = probe.address();
            probe.close(() => resolve(free));
        });
    });
    const block = fs.readFileSync(path.join(here, '..', '..', 'tools', 'web', 'nginx',
                                            'crescent.conf'), 'utf8')
        .replace(/^(\s*)listen .*;$/m, `$1listen 127.0.0.1:${port};`)
        .replace(/^(\s*)root .*;$/m, `$1root ${path.resolve(site)};`);
    fs.writeFileSync(path.join(folder, 'crescent.conf'), block);
    const temporary = ['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi']
        .map((kind) => `${kind}_temp_path ${folder}/${kind};`).join('\n    ');
    fs.writeFileSync(path.join(folder, 'nginx.conf'), `
# Run as whoever runs the tests; as root, nginx's workers need to be told to stay root.
${process.getuid?.() === 0 ? 'user root;' : ''}
worker_processes 1;
daemon off;
pid ${folder}/nginx.pid;
error_log ${folder}/error.log;
events {}
http {
    include /etc/nginx/mime.types;
    default_type application/octet-stream;
    access_log ${folder}/access.log;
    ${temporary}
    include ${folder}/crescent.conf;
}
`);
    const nginx = spawn('nginx', ['-p', folder, '-c', path.join(folder, 'nginx.conf'),
                                  '-e', path.join(folder, 'error.log')], { stdio: 'ignore' });
    t.after(() => {
        nginx.kill();
        fs.rmSync(folder, { recursive: true, force: true });
    });
    const address = `http://127.0.0.1:${port}/`;
    await waitFor(async () => {
        if (nginx.exitCode !== null) {
            assert.fail(`nginx ended: ${fs.readFileSync(path.join(folder, 'error.log'), 'utf8')}`);
        }
        return fetch(address).then((response) => response.ok, () => false);
    }, 10000, 'nginx to answer');
    return address;
}

const nginxPresent = ['/usr/sbin/nginx', '/usr/bin/nginx'].some((file) => fs.existsSync(file));

test('nginx, set up as the README says, serves the page, which runs with no failed request',
     { skip: nginxPresent ? false : 'nginx is not installed' }, async (t) => {
    const address = await startNginx(t);
    const { page, problems } = await openShow(t, { address });
    await waitFor(async () => showsBars(await canvasBytes(page)), showStart, 'the bars');
    await page.click('#screen');
    await page.waitForFunction(() => document.body.dataset.sound === 'on');
    await waitForKeptFiles(page);
    assert.deepEqual(problems, []);
});

// Every file of the site, as each server sends it: its type, and validators that let the
// browser ask again cheaply: the same request with them answered by a 304 and no body.
const siteTypes = {
    '': /^text\/html/, 'index.html': /^text\/html/, 'page.js': /javascript/,
    'crescent.js': /javascript/, 'present.js': /javascript/, 'speaker_worklet.js': /javascript/,
    'sw.js': /javascript/, 'crescent.wasm': /^application\/wasm$/,
    'speaker.wasm': /^application\/wasm$/,
    'crescent.webmanifest': /^application\/manifest\+json/, 'icon-192.png': /^image\/png$/,
    'icon-512.png': /^image\/png$/,
};

test('every file goes with its type and validators, and asking again costs a 304', async (t) => {
    const servers = [['the local server', url]];
    if (nginxPresent) servers.push(['nginx', await startNginx(t)]);
    for (const [server, address] of servers) {
        for (const [name, type] of Object.entries(siteTypes)) {
            const what = `${server}: /${name}`;
            const first = await fetch(new URL(name, address), {
                headers: { 'Accept-Encoding': 'gzip' },
            });
            assert.equal(first.status, 200, what);
            assert.match(first.headers.get('content-type'), type, what);
            assert.equal(first.headers.get('cache-control'), 'no-cache', what);
            const etag = first.headers.get('etag');
            const modified = first.headers.get('last-modified');
            assert.ok(etag && modified, `${what}: ETag ${etag}, Last-Modified ${modified}`);
            await first.arrayBuffer();
            const again = await fetch(new URL(name, address), {
                headers: { 'Accept-Encoding': 'gzip', 'If-None-Match': etag,
                           'If-Modified-Since': modified },
            });
            assert.equal(again.status, 304, what);
            assert.equal((await again.arrayBuffer()).byteLength, 0, what);
        }
    }
});
