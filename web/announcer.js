// What a screen reader hears of the program's screen.  The 25 rows stay
// readable whole in #mirror (a region to walk line by line, not live);
// #announce, a polite live region, gets what matters once the screen has
// settled after a key or a change: the marked entry a menu's bar has moved
// to and the rows whose text is new (a scroll's new lines, the status
// line, a search's result, a new page).  A screen that goes on changing
// for MOVING_MS (autoscroll, a demonstration) is announced once as
// moving, and when it stops with its last new lines; blinking is never
// announced, and announcements come at most every GAP_MS.
'use strict';

const SETTLE_MS = 250;    // a screen this long unchanged has settled
const MOVING_MS = 700;    // still changing this long after a key: it moves by itself
const STOPPED_MS = 1500;  // a movement this long unchanged has ended (a slow one goes on)
const GAP_MS = 400;       // the least time between two announcements
const MAX_LINES = 5;      // the new lines told when a movement stops
const MOVING_TEXT = 'The screen moves on by itself';

// A row as speech: frames, blocks and shades left out, blanks run together.
function spoken(text) {
  return text.replace(/[\u2500-\u259f]/g, ' ').replace(/\s+/g, ' ').trim();
}

class Announcer {
  constructor(mirror, live, record) {
    this.mirror = mirror;
    this.live = live;
    this.record = record;        // called with each announcement (tests read them)
    this.rows = new Array(25).fill('');
    this.reset();
  }

  // A new run: its first screen is announced once it settles.
  reset() {
    clearTimeout(this.timer);
    clearTimeout(this.pending);
    this.mirror.textContent = '';
    for (let r = 0; r < 25; ++r) this.mirror.appendChild(document.createElement('div'));
    this.rows.fill('');
    this.state = 'idle';     // 'changing' since a change or a key, 'moving' by itself
    this.lastSaid = 0;
    this.key();
  }

  // A row's new text (1-25).
  row(row, text) {
    const div = this.mirror.children[row - 1];
    if (!div || this.rows[row - 1] === text) return;
    this.begin();
    div.textContent = text;
    this.rows[row - 1] = text;
    this.changed();
  }

  // The entry a menu's bar has moved to: its text.
  mark(row, text) {
    this.begin();
    this.marks.push(spoken(text));
    this.changed();
  }

  // The user gave the program a key: what it changes from now is told.
  key() {
    if (this.state !== 'moving') this.state = 'idle';
    this.snapshot();
    this.wait(this.state === 'moving' ? STOPPED_MS : SETTLE_MS);
  }

  snapshot() {
    this.before = this.rows.slice();
    this.marks = [];
    this.since = performance.now();
  }

  // A change on a quiet screen starts what is announced when it settles.
  begin() {
    if (this.state !== 'idle') return;
    this.state = 'changing';
    this.snapshot();
  }

  changed() {
    if (this.state === 'changing' && performance.now() - this.since > MOVING_MS) {
      this.state = 'moving';
      this.say(MOVING_TEXT);
    }
    this.wait(this.state === 'moving' ? STOPPED_MS : SETTLE_MS);
  }

  wait(ms) {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.settled(), ms);
  }

  // The screen has settled: what is new since it began to change (or since
  // the key), the last MAX_LINES of it after a movement.
  settled() {
    const was = new Set(this.before.map(spoken));
    let lines = this.rows.map(spoken).filter((line, i) => line && spoken(this.before[i]) !== line && !was.has(line));
    const stopped = this.state === 'moving';
    if (stopped) lines = lines.slice(-MAX_LINES);
    const text = [...new Set([...this.marks, ...lines])].filter(Boolean).join('. ');
    this.state = 'idle';
    this.marks = [];
    this.before = this.rows.slice();
    if (stopped) this.say(text ? 'Stopped. ' + text : 'Stopped');
    else if (text) this.say(text);
  }

  // Into the live region, no sooner than GAP_MS after the last: a later
  // announcement due in the meantime takes its place.
  say(text) {
    clearTimeout(this.pending);
    const at = Math.max(performance.now(), this.lastSaid + GAP_MS);
    this.pending = setTimeout(() => {
      this.lastSaid = performance.now();
      // The same words again are still a change of the region.
      this.live.textContent = this.live.textContent === text ? text + '\u00a0' : text;
      this.record(text);
    }, Math.ceil(at - performance.now()));
  }
}
