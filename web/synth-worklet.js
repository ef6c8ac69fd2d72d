// The speaker on the audio thread: the project's square-wave synthesiser
// (synth.wasm) rendering the generator's changes at the audio frames the
// program scheduled them for, so that the notes keep the program's timing
// to the sample.  Messages: [frame, divisor] a change, 'reset' silence now;
// back to the page: { late: frames } for a change played after its frame.
'use strict';

class Speaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.changes = [];   // [frame, divisor], in frame order
    this.synth = null;
    const imports = {
      env: { emscripten_notify_memory_growth() {} },
      wasi_snapshot_preview1: { proc_exit() {} },
    };
    WebAssembly.instantiate(options.processorOptions.wasm, imports).then(({ instance }) => {
      const x = instance.exports;
      x._initialize();
      x.synth_start(sampleRate);
      this.synth = x;
    });
    this.port.onmessage = (e) => {
      if (e.data === 'reset') {
        this.changes = [];
        if (this.synth) this.synth.synth_set(0);
      } else {
        // In frame order: a change the program made between two runs of
        // the player's ticks may come before a tick's that is due earlier.
        let at = this.changes.length;
        while (at > 0 && this.changes[at - 1][0] > e.data[0]) --at;
        this.changes.splice(at, 0, e.data);
      }
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const x = this.synth;
    if (!x) return true;
    for (let i = 0; i < out.length;) {
      // The changes due by this frame (late ones at once), then the samples
      // up to the next change.
      while (this.changes.length && this.changes[0][0] <= currentFrame + i) {
        const [frame, divisor] = this.changes.shift();
        x.synth_set(divisor);
        // A change played after its frame is told to the page (tests read it).
        if (frame < currentFrame + i) this.port.postMessage({ late: currentFrame + i - frame });
      }
      let end = out.length;
      if (this.changes.length) end = Math.min(end, Math.max(i + 1, this.changes[0][0] - currentFrame));
      x.synth_render(end - i);
      out.set(new Float32Array(x.memory.buffer, x.synth_output(), end - i), i);
      i = end;
    }
    return true;
  }
}

registerProcessor('speaker', Speaker);
