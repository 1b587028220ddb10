// The page around the show: it lays out the screen, turns keys, taps and the controls into
// calls on the module, feeds the audio device, presents the pictures at the display's refresh,
// carries out what the show asks of the page (page_bridge.js), and starts the show again, as a
// fresh module, when the visitor asks to watch it again.
'use strict';

(() => {
    const body = document.body;
    const caption = document.getElementById('caption');
    const screenBox = document.getElementById('screen');
    const canvas = document.getElementById('picture');
    const textScreen = document.getElementById('text-screen');
    const bar = document.getElementById('bar');
    const controls = document.getElementById('controls');
    const soundButton = document.getElementById('sound');
    const soundState = soundButton.querySelector('.state');
    const fullscreenButton = document.getElementById('fullscreen');
    const pauseButton = document.getElementById('pause');
    const watchAgainButton = document.getElementById('watch-again');
    const pictureBytes = 320 * 200 * 4;
    let module = null;
    // Each start of the show is counted, so that word of a show's first picture reaches no other.
    let showNumber = 0;

    // A record of what the show did (the lines of show_record.h), kept only for a test that
    // asks for it by setting window.crescentKeepRecord before the page's scripts run. The
    // show's clock writes its lines here; the sound's are kept on the audio thread. The test
    // reads both with window.crescentRecord().
    const showRecord = window.crescentKeepRecord === true ? [] : null;

    const loadingText = document.getElementById('loading-text');
    const loadingProgress = document.getElementById('loading-progress');

    // The controls work only while the show runs; Watch again only once it has ended.
    const setState = (state) => {
        body.dataset.state = state;
        for (const button of controls.children) {
            button.disabled = button === watchAgainButton ? state !== 'ended' : state !== 'running';
        }
    };

    // A paused show is held as a hidden page's is; the control and the hint say so.
    const showPaused = (paused) => {
        if (paused) {
            body.dataset.paused = '';
        } else {
            delete body.dataset.paused;
        }
        pauseButton.setAttribute('aria-pressed', String(paused));
    };

    // The picture is drawn off the page's thread, by present.js, which the page hands each
    // new frame and the canvas's size; without a canvas it can draw on there, there is none.
    const presenter = canvas.transferControlToOffscreen && window.OffscreenCanvas
        ? new Worker('present.js')
        : null;
    if (presenter !== null) {
        const offscreen = canvas.transferControlToOffscreen();
        presenter.postMessage({ canvas: offscreen }, [offscreen]);
        // The show starts once its first picture is on the screen, which the presenter tells.
        presenter.onmessage = ({ data }) => {
            if (module !== null && data.painted === showNumber) module._crescent_picture_shown();
        };
    }
    let firstPictureDue = false;
    let canvasSize = '320x200';

    // The screen fills the room the caption and the bar leave (the whole display in full
    // screen) at 4:3, in whole device pixels and at a whole device pixel; when a whole
    // multiple of the picture's width is within 5% of that, it takes that size, so that the
    // columns need no smooth step at all.
    // On a page too short for them to leave the picture 90% of its height (a phone held
    // sideways), the caption and the bar go beside the picture, which takes the whole height.
    const sideWidth = 200;
    const layout = () => {
        const fullscreen = document.fullscreenElement !== null;
        const ratio = window.devicePixelRatio || 1;
        delete body.dataset.beside;
        for (const part of [caption, bar]) Object.assign(part.style, { left: '', width: '' });
        const stackedRoom = window.innerHeight - caption.offsetHeight - bar.offsetHeight;
        const beside = !fullscreen && window.innerHeight <= 500 &&
            stackedRoom < window.innerHeight * 0.9 &&
            window.innerWidth - (window.innerHeight * 4) / 3 >= sideWidth;
        if (beside) body.dataset.beside = '';
        const above = fullscreen || beside ? 0 : caption.offsetHeight;
        const below = fullscreen || beside ? 0 : bar.offsetHeight;
        const roomWidth = Math.floor((window.innerWidth - (beside ? sideWidth : 0)) * ratio);
        const pageHeight = Math.floor(window.innerHeight * ratio);
        const roomHeight = pageHeight - Math.ceil((above + below) * ratio);
        let width = Math.max(Math.floor(Math.min(roomWidth, (roomHeight * 4) / 3)), 4);
        const whole = Math.floor(width / 320) * 320;
        if (whole > 0 && whole >= width * 0.95) width = whole;
        const height = Math.round((width * 3) / 4);
        const left = beside ? 0 : Math.floor((roomWidth - width) / 2);
        const top = Math.floor((roomHeight - height) / 2 + above * ratio);
        Object.assign(screenBox.style, {
            left: `${left / ratio}px`,
            top: `${top / ratio}px`,
            width: `${width / ratio}px`,
            height: `${height / ratio}px`,
        });
        if (beside) {
            const side = {
                left: `${width / ratio}px`,
                width: `${window.innerWidth - width / ratio}px`,
            };
            Object.assign(caption.style, side, { top: '0px' });
            Object.assign(bar.style, side, { top: `${caption.offsetHeight}px` });
        } else {
            caption.style.top = `${top / ratio - above}px`;
            bar.style.top = fullscreen ? `${window.innerHeight - bar.offsetHeight}px`
                                       : `${(top + height) / ratio}px`;
        }
        // The canvas: the least whole multiples of the picture that cover the screen.
        const across = 320 * Math.ceil(width / 320);
        const down = 200 * Math.ceil(height / 200);
        if (presenter !== null && canvasSize !== `${across}x${down}`) {
            canvasSize = `${across}x${down}`;
            presenter.postMessage({ width: across, height: down });
        }
        // 25 rows of text down the screen and 80 columns of a monospace face (about 0.6 em
        // each) across; where 80 columns of letters 12 px high would not fit, they are narrowed.
        const rowHeight = height / ratio / 25;
        const letterAdvance = 0.61;
        const fontSize = Math.max(12, Math.min(rowHeight, width / ratio / 80 / letterAdvance));
        const squeeze = Math.min(1, width / ratio / (80 * letterAdvance * fontSize));
        textScreen.style.lineHeight = `${rowHeight}px`;
        textScreen.style.fontSize = `${fontSize}px`;
        textScreen.style.width = `${100 / squeeze}%`;
        textScreen.style.transform = squeeze < 1 ? `scaleX(${squeeze})` : '';
    };
    window.addEventListener('resize', layout);

    // ---- The speaker: everything that starts, feeds and stops the page's sound. ----
    // Browsers let a page's audio run only after a gesture (a key, a click, a tap), so the
    // audio is opened at the first gesture, and resumed at the next ones while the visitor
    // wants sound; the Sound control turns it off and on. The sound is rendered on the audio
    // thread by an AudioWorklet running the speaker's own module (speaker_worklet.js,
    // speaker.wasm: the desktop's playback), fed with the tone engine's changes as they
    // happen: a busy page thread delays a change, which becomes a longer silence before its
    // tone, but cannot starve what is already handed over. A browser without AudioWorklet
    // stays silent, and says so, rather than play tones cut short.
    const AudioContextKind = typeof AudioWorkletNode === 'undefined' ? null :
        window.AudioContext || window.webkitAudioContext;
    const sound = {
        // What the audio thread may render at once for the device, at the least: the page's
        // thread wakes less punctually than a desktop program's, and this leaves it the room.
        blockFrames: 1024,
        context: null,
        // The worklet's node, once its module has loaded.
        node: null,
        wanted: true,
        // Whether the module has been told that its sound runs.
        running: false,
        // Whether the show's time stands still (paused, or the page hidden): the audio thread
        // then begins nothing it was handed before.
        held: false,
        open() {
            this.context = new AudioContextKind();
            this.context.onstatechange = () => this.update();
            const bytes = fetch('speaker.wasm').then((response) => {
                if (!response.ok) throw new Error(`speaker.wasm: ${response.status}`);
                return response.arrayBuffer();
            });
            Promise.all([this.context.audioWorklet.addModule('speaker_worklet.js'), bytes])
                .then(([, wasm]) => {
                    const rate = this.context.sampleRate;
                    const device = Math.round((this.context.baseLatency || 0) * rate);
                    this.node = new AudioWorkletNode(this.context, 'crescent-speaker', {
                        numberOfInputs: 0,
                        outputChannelCount: [1],
                        processorOptions: {
                            wasm,
                            blockFrames: Math.max(this.blockFrames, device),
                            keepRecord: showRecord !== null,
                        },
                    });
                    this.node.connect(this.context.destination);
                    this.update();
                })
                .catch((error) => console.error(`The sound could not start: ${error}`));
        },
        isOn() {
            return this.wanted && this.node !== null && this.context.state === 'running';
        },
        // A gesture: sound may start now, if the visitor wants it.
        allow() {
            if (!AudioContextKind || !this.wanted) return;
            if (navigator.userActivation && !navigator.userActivation.isActive) return;
            if (this.context === null) {
                this.open();
            } else if (this.context.state === 'suspended') {
                this.context.resume().catch(() => {});
            }
            this.update();
        },
        toggle() {
            if (this.isOn()) {
                this.wanted = false;
                this.context.suspend().catch(() => {});
            } else {
                this.wanted = true;
                this.allow();
            }
            this.update();
        },
        // A fresh module knows nothing of the sound yet, and its show is not held.
        newShow() {
            this.running = false;
            this.held = false;
            this.update();
        },
        hold(held) {
            this.held = held;
            if (this.running) this.node.port.postMessage(held ? 'hold' : 'release');
        },
        // The tone engine's change, for the audio thread while the sound runs.
        change(period, divisor, periods) {
            if (this.running) this.node.port.postMessage([period, divisor, periods]);
        },
        // The sound's part of the record so far, as the audio thread has kept it.
        record() {
            if (this.node === null) return Promise.resolve('');
            return new Promise((resolve) => {
                this.node.port.onmessage = ({ data }) => resolve(data.record);
                this.node.port.postMessage('record');
            });
        },
        // Tells the module and the audio thread whether the sound runs, and the page what to
        // say about it. The audio thread starts afresh and silent whenever the sound starts or
        // stops, so nothing it held from before a pause sounds after it.
        update() {
            const running = module !== null && this.isOn();
            if (running !== this.running) {
                this.running = running;
                this.node?.port.postMessage('start');
                if (running && this.held) this.node.port.postMessage('hold');
                if (running) {
                    module._crescent_sound_started();
                } else if (module !== null) {
                    module._crescent_sound_stopped();
                }
            }
            if (!AudioContextKind) {
                body.dataset.sound = 'none';
            } else if (!this.wanted) {
                body.dataset.sound = 'off';
            } else {
                body.dataset.sound = this.isOn() ? 'on' : 'waiting';
            }
            soundButton.setAttribute('aria-pressed', String(this.isOn()));
            soundState.textContent = this.isOn() ? 'on' : 'off';
        },
    };
    if (!AudioContextKind) soundButton.hidden = true;
    sound.update();
    // ---- End of the speaker. ----

    // Every gesture but those on the Sound control, which decides for itself.
    for (const gesture of ['keydown', 'pointerdown', 'pointerup']) {
        document.addEventListener(gesture, (event) => {
            if (!soundButton.contains(event.target)) sound.allow();
        }, true);
    }

    // A hidden page's show waits where it is, silent, until the page is seen again.
    const tellVisibility = () => {
        if (module !== null) module._crescent_visible(document.hidden ? 0 : 1);
    };
    document.addEventListener('visibilitychange', tellVisibility);

    const modifierBits = (event) =>
        (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0) |
        (event.metaKey ? 8 : 0) | (event.getModifierState('CapsLock') ? 16 : 0) |
        (event.getModifierState('NumLock') ? 32 : 0);

    // Hands the key of `code` (a key event's physical key name) to the show; returns whether
    // the page should keep it from the browser.
    const pressKey = (code, bits) => {
        if (module === null || body.dataset.state !== 'running') return false;
        // The code's bytes where the module looks for them: up to 31, then a NUL.
        const at = module._crescent_key_code();
        const bytes = new TextEncoder().encode(code).subarray(0, 31);
        module.HEAPU8.set(bytes, at);
        module.HEAPU8[at + bytes.length] = 0;
        return module._crescent_key_down(bits) !== 0;
    };

    // Full screen, for the whole page: the screen then takes the whole display.
    const toggleFullscreen = () => {
        if (document.fullscreenElement !== null) {
            document.exitFullscreen().catch(() => {});
        } else if (document.fullscreenEnabled) {
            document.documentElement.requestFullscreen().catch(() => {});
        }
    };
    document.addEventListener('fullscreenchange', () => {
        fullscreenButton.setAttribute('aria-pressed', String(document.fullscreenElement !== null));
        layout();
    });
    if (!document.fullscreenEnabled) fullscreenButton.hidden = true;

    const shownControls = () =>
        Array.from(controls.children).filter((button) => button.offsetParent !== null);

    // Keys on the screen (or on nothing in particular) are the show's, Tab included, except
    // Alt+Enter, which the show drops anyway and which switches full screen, and Alt+Down,
    // which the show also drops and which goes to the controls. There Tab and Enter do what
    // they always do, and Alt+Up goes back to the screen.
    const modifiers = ['altKey', 'ctrlKey', 'metaKey', 'shiftKey'];
    const only = (event, modifier) =>
        modifiers.every((other) => event[other] === (other === modifier));
    document.addEventListener('keydown', (event) => {
        if (only(event, 'altKey') && (event.code === 'Enter' || event.code === 'NumpadEnter')) {
            event.preventDefault();
            toggleFullscreen();
            return;
        }
        // With the focus on nothing in particular, Tab goes to the controls.
        if (event.target === body && event.code === 'Tab' && !event.altKey && !event.ctrlKey &&
            !event.metaKey) {
            event.preventDefault();
            const shown = shownControls().filter((button) => !button.disabled);
            shown.at(event.shiftKey ? -1 : 0)?.focus();
            return;
        }
        if (bar.contains(event.target)) {
            if (only(event, 'altKey') && event.code === 'ArrowUp') {
                event.preventDefault();
                screenBox.focus();
            }
            return;
        }
        if (only(event, 'altKey') && event.code === 'ArrowDown') {
            event.preventDefault();
            shownControls()[0]?.focus();
            return;
        }
        if (event.code && pressKey(event.code, modifierBits(event))) event.preventDefault();
    });

    // A tap or click on the screen is the Space key for the show, but for the tap that only
    // brings back the full screen's hidden bar.
    let barRevealed = false;
    screenBox.addEventListener('click', () => {
        if (!barRevealed) pressKey('Space', 0);
        barRevealed = false;
    });

    // The controls. Pressed with a pointer, each gives the focus back to the screen, so that
    // the keys go on being the show's; pressed with a key, it keeps it.
    const control = (button, action) => {
        button.addEventListener('click', (event) => {
            action();
            if (event.detail > 0 && document.activeElement === button) screenBox.focus();
        });
    };
    control(document.getElementById('skip'), () => pressKey('Space', 0));
    // End closes the show as closing its window does: the credit line comes at once, whatever
    // keys are waiting. Escape stays a key of the show's, taken in its turn.
    control(document.getElementById('end'), () => module?._crescent_end());
    control(pauseButton, () => {
        if (module !== null) module._crescent_pause(body.dataset.paused === undefined ? 1 : 0);
    });
    control(soundButton, () => sound.toggle());
    control(fullscreenButton, toggleFullscreen);
    control(watchAgainButton, () => start());

    // The pointer goes after a second at rest over the screen, as in the window; in full
    // screen the controls, which lie over the screen's foot, go after three.
    const restTimer = (name, delay) => {
        let timer = 0;
        return () => {
            delete body.dataset[name];
            clearTimeout(timer);
            timer = setTimeout(() => {
                body.dataset[name] = '';
            }, delay);
        };
    };
    const pointerMoved = restTimer('pointerIdle', 1000);
    const controlsUsed = restTimer('controlsIdle', 3000);
    const barHiddenAt = (event) => {
        if (document.fullscreenElement === null || body.dataset.controlsIdle === undefined) {
            return false;
        }
        const box = bar.getBoundingClientRect();
        return event.clientY >= box.top && event.clientY <= box.bottom;
    };
    for (const movement of ['pointermove', 'pointerdown']) {
        document.addEventListener(movement, (event) => {
            if (movement === 'pointerdown') barRevealed = barHiddenAt(event);
            pointerMoved();
            controlsUsed();
        });
    }
    pointerMoved();
    controlsUsed();

    // At each refresh, the picture if it has changed.
    const present = () => {
        if (module !== null) {
            const at = module._crescent_frame();
            if (at !== 0) {
                const pixels = module.HEAPU8.slice(at, at + pictureBytes).buffer;
                const painted = firstPictureDue ? showNumber : undefined;
                firstPictureDue = false;
                presenter.postMessage({ pixels, painted }, [pixels]);
            }
        }
        requestAnimationFrame(present);
    };
    requestAnimationFrame(present);

    // What the show asks of the page.
    const page = {
        openGraphics() {
            if (presenter === null) return false;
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
        record(line) {
            showRecord.push(line);
        },
        speakerChange(period, divisor, periods) {
            sound.change(period, divisor, periods);
        },
        // The show was paused or resumed, by the Pause control or by a key.
        paused(paused) {
            showPaused(paused);
        },
        soundHeld(held) {
            sound.hold(held);
        },
        // The show is over: the page leaves full screen and offers to watch it again.
        ended(status) {
            module = null;
            showPaused(false);
            body.dataset.exitStatus = String(status);
            setState('ended');
            sound.update();
            if (document.fullscreenElement !== null) document.exitFullscreen().catch(() => {});
            watchAgainButton.focus();
        },
    };

    // The show from its start, in a module of its own: the same pictures, the same random
    // sequence, the same sounds.
    // The show's module, fetched once for every start; the page tells how much of it has come,
    // against its size, which the build wrote into the page.
    let moduleBinary = null;
    const unfetched = 'the show\'s module, crescent.wasm, could not be fetched';
    const fetchModule = async () => {
        if (moduleBinary !== null) return moduleBinary;
        let response;
        try {
            response = await fetch('crescent.wasm');
        } catch (error) {
            throw new Error(`${unfetched}: ${error.message}`);
        }
        if (!response.ok) throw new Error(`${unfetched}: HTTP ${response.status}`);
        const size = Number(body.dataset.moduleBytes) || 0;
        const parts = [];
        let received = 0;
        const reader = response.body.getReader();
        for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            parts.push(value);
            received += value.length;
            if (size > 0) {
                const share = Math.min(received / size, 1);
                loadingProgress.value = share;
                loadingText.textContent = `Loading the show… ${Math.floor(share * 100)} %`;
            }
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const part of parts) {
            bytes.set(part, at);
            at += part.length;
        }
        moduleBinary = bytes.buffer;
        return moduleBinary;
    };

    // The show from its start, in a module of its own: the same pictures, the same random
    // sequence, the same sounds.
    const start = async () => {
        setState('loading');
        delete body.dataset.exitStatus;
        textScreen.textContent = '';
        presenter?.postMessage({ clear: true });
        screenBox.focus();
        try {
            if (typeof createCrescent !== 'function') {
                throw new Error('the show\'s script, crescent.js, could not be loaded');
            }
            const wasmBinary = await fetchModule();
            await createCrescent({
                page,
                wasmBinary,
                print: (text) => console.log(text),
                printErr: (text) => console.warn(text),
                onRuntimeInitialized() {
                    module = this;
                    ++showNumber;
                    firstPictureDue = true;
                    if (showRecord !== null) module._crescent_keep_record();
                    setState('running');
                    tellVisibility();
                    sound.newShow();
                },
            });
        } catch (error) {
            setState('failed');
            canvas.hidden = true;
            loadingText.textContent = `Crescent could not start: ${error.message ?? error}`;
            console.error(error);
        }
    };

    if (showRecord !== null) {
        window.crescentRecord = async () =>
            showRecord.map((line) => `${line}\n`).join('') + await sound.record();
    }

    layout();
    start();
    // The page's files kept for a visit without a network, where the browser can.
    navigator.serviceWorker?.register('sw.js').catch(() => {});
})();
