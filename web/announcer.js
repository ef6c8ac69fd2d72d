// What a screen reader hears of the program's screen.  The 25 rows stay
// readable whole in #mirror (a region to walk line by line, not live);
// #announce, a polite live region, gets what matters once the screen has
// settled after a key or a change: the marked entry a menu's bar has moved
// to and the rows whose text is new (a scroll's new lines, the status
// line, a search's result, a new page).  A screen that goes on changing
// by itself (autoscroll, a demonstration, a song's marker) is announced
// once as moving, and when it stops with its last new lines: one that
// changes for MOVING_MS on end, or one that changes twice by itself (with
// no key between), each time within STOPPED_MS of the last change (so a
// line every STOPPED_MS or less is a movement, a slower one is read line
// by line, and a prompt that follows a page's sound is told).  Blinking is never announced, and announcements come at most
// every GAP_MS.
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
    // 'changing' since a change or a key, 'following' what was told by
    // itself, 'moving' by itself
    this.state = 'idle';
    this.lastSaid = 0;
    this.lastChange = 0;     // when a row or a mark last changed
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
  // A movement's stop tells what is new since it began.
  key() {
    this.toldChange = -Infinity;   // the last change of what was told since the last key
    if (this.state === 'moving') {
      this.wait(STOPPED_MS);
      return;
    }
    this.state = 'idle';
    this.snapshot();
    this.wait(SETTLE_MS);
  }

  snapshot() {
    this.before = this.rows.slice();
    this.marks = [];
    this.since = performance.now();
  }

  // A change on a quiet screen starts what is announced when it settles.
  // One that follows what was told within STOPPED_MS, with no key between,
  // may be the start of a movement: it is told once nothing has followed
  // it for STOPPED_MS, and is a movement when another change follows.
  begin() {
    if (this.state !== 'idle') return;
    const following = performance.now() - this.toldChange < STOPPED_MS;
    this.snapshot();
    this.state = following ? 'following' : 'changing';
    if (following) this.lastChange = performance.now();
  }

  changed() {
    const now = performance.now(), again = now - this.lastChange > SETTLE_MS;
    this.lastChange = now;
    if ((this.state === 'following' && again) || (this.state !== 'moving' && now - this.since > MOVING_MS)) {
      this.state = 'moving';
      this.say(MOVING_TEXT);
    }
    this.wait(this.state === 'changing' ? SETTLE_MS : STOPPED_MS);
  }

  wait(ms) {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.settled(), ms);
  }

  // The screen has settled: what is new since it began to change (or since
  // the key), the last MAX_LINES of it after a movement.
  settled() {
    const was = new Set(this.before.map(spoken));
    const lines = this.rows.map(spoken).filter((line, i) => line && spoken(this.before[i]) !== line && !was.has(line));
    const stopped = this.state === 'moving';
    let told = [...new Set([...this.marks, ...lines])].filter(Boolean);
    if (stopped) told = told.slice(-MAX_LINES);
    const text = told.join('. ');
    this.state = 'idle';
    this.marks = [];
    this.before = this.rows.slice();
    if (!stopped && text) this.toldChange = this.lastChange;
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
