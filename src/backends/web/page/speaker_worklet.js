// The page's speaker on the browser's audio thread: the WebAssembly module speaker.wasm (the
// desktop's own playback and synthesis) renders every block here, from the tone engine's
// changes that the page's thread posts as they happen. Nothing here waits for that thread.
'use strict';

class SpeakerProcessor extends AudioWorkletProcessor {
    // `processorOptions`: `wasm`, the module's bytes; `blockFrames`, how many frames the audio
    // thread may render at once for the device.
    constructor(options) {
        super();
        const { wasm, blockFrames } = options.processorOptions;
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
        // Messages: 'start' starts the speaker afresh and silent; [period, divisor, periods]
        // is the engine's next change; 'breaks' asks where the sound was not what the changes
        // say (a tone moved because its change came late, and where each sound started), which
        // is answered with the last ones kept, each [kind, sample of the speaker's own count,
        // lateness in samples], and the latency's cap.
        this.port.onmessage = ({ data }) => {
            if (data === 'start') {
                this.speaker.crescent_speaker_start(sampleRate, this.blockFrames);
            } else if (data === 'breaks') {
                this.port.postMessage({
                    breaks: this.breaks(),
                    cap: this.speaker.crescent_speaker_latency_cap(),
                });
            } else {
                this.speaker.crescent_speaker_change(data[0], data[1], data[2]);
            }
        };
    }

    breaks() {
        const kinds = ['started', 'moved', 'cut', 'resumed'];
        const count = this.speaker.crescent_speaker_breaks();
        const breaks = [];
        for (let i = Math.max(0, count - 256); i < count; ++i) {
            breaks.push([kinds[this.speaker.crescent_speaker_break_kind(i)],
                         this.speaker.crescent_speaker_break_sample(i),
                         this.speaker.crescent_speaker_break_lateness(i)]);
        }
        return breaks;
    }

    process(inputs, outputs) {
        const out = outputs[0][0];
        const at = this.speaker.crescent_speaker_render(out.length);
        out.set(new Float32Array(this.speaker.memory.buffer, at, out.length));
        return true;
    }
}

registerProcessor('crescent-speaker', SpeakerProcessor);
