// The page around the show: it lays out the screen, turns key events and the audio device's
// requests into calls on the module, presents the pictures at the display's refresh, and
// carries out what the show asks of the page (page_bridge.js).
'use strict';

(() => {
    const stage = document.getElementById('stage');
    const screenBox = document.getElementById('screen');
    const canvas = document.getElementById('picture');
    const textScreen = document.getElementById('text-screen');
    const bar = document.getElementById('bar');
    const soundHint = document.getElementById('sound-hint');
    const fullscreenButton = document.getElementById('fullscreen');
    const context = canvas.getContext('2d', { alpha: false });
    const image = context ? context.createImageData(320, 200) : null;
    const pictureBytes = 320 * 200 * 4;
    let module = null;

    const setState = (state) => {
        document.body.dataset.state = state;
    };

    // The screen fills the page's height or width at 4:3, in whole device pixels; when a
    // whole multiple of the picture's width is within 5% of that, it takes that size, so that
    // every pixel of the picture is as wide as the next.
    const layout = () => {
        const fullscreen = document.fullscreenElement === stage;
        const ratio = window.devicePixelRatio || 1;
        const roomWidth = window.innerWidth * ratio;
        const roomHeight = (window.innerHeight - (fullscreen ? 0 : bar.offsetHeight)) * ratio;
        let width = Math.max(Math.floor(Math.min(roomWidth, (roomHeight * 4) / 3)), 4);
        const whole = Math.floor(width / 320) * 320;
        if (whole > 0 && whole >= width * 0.95) width = whole;
        const height = Math.round((width * 3) / 4);
        screenBox.style.width = `${width / ratio}px`;
        screenBox.style.height = `${height / ratio}px`;
        // 25 rows of text down the screen; 80 columns of a monospace face (0.6 em each) across.
        const rowHeight = height / ratio / 25;
        textScreen.style.lineHeight = `${rowHeight}px`;
        textScreen.style.fontSize = `${Math.min(rowHeight, width / ratio / 80 / 0.6)}px`;
    };
    window.addEventListener('resize', layout);
    document.addEventListener('fullscreenchange', layout);
    layout();

    fullscreenButton.addEventListener('click', () => {
        if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
        fullscreenButton.blur();
    });
    if (!document.fullscreenEnabled) fullscreenButton.hidden = true;

    // The speaker. Browsers start audio only after a gesture on the page, so the first click or
    // key resumes it; until it runs, the hint says so.
    const sound = {
        blockFrames: 1024,
        context: null,
        running: false,
        open() {
            const AudioContextKind = window.AudioContext || window.webkitAudioContext;
            if (!AudioContextKind) return;
            this.context = new AudioContextKind();
            const node = this.context.createScriptProcessor(this.blockFrames, 0, 1);
            node.onaudioprocess = (event) => {
                const out = event.outputBuffer.getChannelData(0);
                if (!module || !this.running) {
                    out.fill(0);
                    return;
                }
                const at = module._crescent_sound(out.length) >> 2;
                out.set(module.HEAPF32.subarray(at, at + out.length));
            };
            node.connect(this.context.destination);
            this.context.onstatechange = () => this.update();
        },
        resume() {
            if (this.context && this.context.state === 'suspended') {
                this.context.resume().catch(() => {});
            }
        },
        // Tells the module whether the sound runs, once it is there to be told.
        update() {
            const running = module !== null && this.context !== null &&
                this.context.state === 'running';
            if (running !== this.running) {
                this.running = running;
                if (running) {
                    module._crescent_sound_started(this.context.sampleRate, this.blockFrames);
                } else {
                    module._crescent_sound_stopped();
                }
            }
            soundHint.hidden = this.context === null || this.context.state === 'running' ||
                this.context.state === 'closed';
        },
        close() {
            if (this.context) this.context.close().catch(() => {});
            this.update();
        },
    };
    sound.open();
    sound.update();

    document.addEventListener('pointerdown', () => sound.resume());

    // A hidden page's show waits where it is, silent, until the page is seen again.
    const tellVisibility = () => {
        if (module !== null) module._crescent_visible(document.hidden ? 0 : 1);
    };
    document.addEventListener('visibilitychange', tellVisibility);

    const modifierBits = (event) =>
        (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.metaKey ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0) |
        (event.getModifierState('NumLock') ? 32 : 0);

    // Every key goes to the show, which keeps it from the browser, except the browser's own.
    document.addEventListener('keydown', (event) => {
        sound.resume();
        if (module === null || !event.code || document.body.dataset.state !== 'running') return;
        // The code's bytes where the module looks for them: up to 31, then a NUL.
        const at = module._crescent_key_code();
        const code = new TextEncoder().encode(event.code).subarray(0, 31);
        module.HEAPU8.set(code, at);
        module.HEAPU8[at + code.length] = 0;
        if (module._crescent_key_down(modifierBits(event))) event.preventDefault();
    });

    // At each refresh, the picture if it has changed.
    const present = () => {
        if (module !== null) {
            const at = module._crescent_frame();
            if (at !== 0) {
                image.data.set(module.HEAPU8.subarray(at, at + pictureBytes));
                context.putImageData(image, 0, 0);
            }
        }
        if (document.body.dataset.state !== 'ended') requestAnimationFrame(present);
    };
    requestAnimationFrame(present);

    // What the show asks of the page.
    const page = {
        openGraphics() {
            if (!context) return false;
            textScreen.hidden = true;
            canvas.hidden = false;
            return true;
        },
        closeGraphics() {
            canvas.hidden = true;
            textScreen.hidden = false;
        },
        showText(text) {
            textScreen.textContent = text;
        },
        ended(status) {
            document.body.dataset.exitStatus = String(status);
            setState('ended');
            sound.close();
        },
    };

    createCrescent({
        page,
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        onRuntimeInitialized() {
            module = this;
            setState('running');
            tellVisibility();
            sound.update();
        },
    }).catch((error) => {
        setState('failed');
        textScreen.hidden = false;
        canvas.hidden = true;
        textScreen.textContent = `Crescent could not start in this browser: ${error}`;
        console.error(error);
    });
})();
