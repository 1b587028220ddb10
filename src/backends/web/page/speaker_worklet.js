// The page's speaker on the browser's audio thread: the WebAssembly module speaker.wasm (the
// desktop's own playback and synthesis) renders every block here, from the tone engine's
// changes that the page's thread posts as they happen. Nothing here waits for that thread.
'use strict';

class SpeakerProcessor extends AudioWorkletProcessor {
    // `processorOptions`: `wasm`, the module's bytes; `blockFrames`, how many frames the audio
    // thread may render at once for the device; `keepRecord`, whether to keep a record.
    constructor(options) {
        super();
        const { wasm, blockFrames, keepRecord } = options.processorOptions;
        // The module's only import ends it, which it does only on a fault of its own.
        const imports = {
            wasi_snapshot_preview1: {
                proc_exit: (code) => {
                    throw new Error(`the speaker's module stopped (${code})`);
                },
            },
        };
        this.speaker = new WebAssembly.Instance(new WebAssembly.Module(wasm), imports).exports;
        this.speaker._initialize();
        this.blockFrames = blockFrames;
        // The record of what the sound does (the lines of show_record.h), when the page keeps
        // one for a test: taken from the module after every block.
        this.record = keepRecord ? [] : null;
        // Messages: 'start' starts the speaker afresh and silent; [period, divisor, periods]
        // is the engine's next change; 'hold' and 'release' say that the show stands still
        // and that it goes on; 'record' asks for the record so far, answered with { record },
        // its lines.
        this.port.onmessage = ({ data }) => {
            if (data === 'start') {
                this.speaker.crescent_speaker_start(sampleRate, this.blockFrames,
                                                    this.record !== null ? 1 : 0);
            } else if (data === 'hold' || data === 'release') {
                this.speaker.crescent_speaker_hold(data === 'hold' ? 1 : 0);
            } else if (data === 'record') {
                this.takeRecord();
                this.port.postMessage({ record: this.record.join('') });
            } else {
                this.speaker.crescent_speaker_change(data[0], data[1], data[2]);
            }
        };
    }

    // The record's lines the module has written since the last look (ASCII, NUL-terminated).
    takeRecord() {
        if (this.record === null) return;
        const text = new Uint8Array(this.speaker.memory.buffer,
                                    this.speaker.crescent_speaker_record());
        const end = text.indexOf(0);
        if (end > 0) this.record.push(String.fromCharCode(...text.subarray(0, end)));
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        const at = this.speaker.crescent_speaker_render(out.length);
        out.set(new Float32Array(this.speaker.memory.buffer, at, out.length));
        this.takeRecord();
        return true;
    }
}

registerProcessor('crescent-speaker', SpeakerProcessor);
