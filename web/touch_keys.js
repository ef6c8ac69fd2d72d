// The PC's keys for a touch screen, which has no Esc, F1 or PgDn: a row of
// them under the screen (with vermo's colour keys F5-F10 on its page), shown where the primary pointer is coarse (a
// finger) and by the Keys button anywhere; a key that brings up the
// device's own keyboard for letters, digits and a name; and on vermo's
// page a swipe up or down as Down or Up.  Every key goes through the
// key mapping of a hardware keyboard (giveKey in page.js).
'use strict';

const touchKeys = $('touch-keys');
const typeIn = $('type-in');
const coarse = window.matchMedia('(pointer: coarse)');
let keysWanted = null;   // the Keys button's choice, or null: as the pointer says

function showTouchKeys() {
  const shown = keysWanted === null ? coarse.matches : keysWanted;
  touchKeys.hidden = !shown;
  $('run').classList.toggle('touch', shown);
  $('keys-shown').setAttribute('aria-pressed', String(shown));
  window.dispatchEvent(new Event('resize'));   // the screen fits the room left
}

$('keys-shown').addEventListener('click', () => {
  keysWanted = touchKeys.hidden;
  showTouchKeys();
});
coarse.addEventListener('change', showTouchKeys);

// A tap keeps the focus where it was (the screen, or the device's
// keyboard), so the keys never hide that keyboard.  A finger's tap is
// taken when it lifts on the key it went down on, not at its click, which
// the browser leaves out for a tap that comes soon after a swipe; a mouse's
// click and a keyboard's Enter on a key come as clicks.
function press(button) {
  if (button === $('type-key')) typeIn.focus();
  else giveKey(button.dataset.key, 0);
}
let touched = null;   // the key a finger went down on
let tapped = null;    // { button, at } of the last tap taken, whose click may follow
touchKeys.addEventListener('pointerdown', (e) => {
  const button = e.target.closest('button');
  if (button) e.preventDefault();
  touched = e.pointerType !== 'mouse' ? button : null;
});
touchKeys.addEventListener('pointerup', (e) => {
  const button = touched;
  touched = null;
  if (!button) return;
  const under = document.elementFromPoint(e.clientX, e.clientY);
  if (!under || under.closest('button') !== button) return;
  tapped = { button, at: performance.now() };
  press(button);
});
touchKeys.addEventListener('pointercancel', () => { touched = null; });
touchKeys.addEventListener('click', (e) => {
  const button = e.target.closest('button');
  if (!button) return;
  const taken = tapped && tapped.button === button && performance.now() - tapped.at < 1000;
  tapped = null;
  if (!taken) press(button);
});

// The device's keyboard types into a field kept empty: each character is
// given as a key once it is final (after a composition), and the keys it
// sends as such (Enter, Backspace and the like) as those keys.
function typeOut() {
  for (const ch of typeIn.value) giveKey(ch, 0);
  typeIn.value = '';
}
typeIn.addEventListener('beforeinput', (e) => {
  const key = { deleteContentBackward: 'Backspace', insertLineBreak: 'Enter', insertParagraph: 'Enter' }[e.inputType];
  if (!key) return;
  e.preventDefault();
  giveKey(key, 0);
});
typeIn.addEventListener('input', (e) => { if (!e.isComposing) typeOut(); });
typeIn.addEventListener('compositionend', typeOut);
typeIn.addEventListener('keydown', (e) => {
  if (e.key.length > 1 && !e.isComposing && giveKey(e.key, modifiers(e))) e.preventDefault();
});

// A swipe on vermo's page, of two rows' height or more (and more than a
// finger's tremble): up is Down (the text follows the finger), down is Up.
// One key a swipe: the viewer drops arrows typed ahead while it scrolls.
const LEAST_SWIPE_PX = 20;
let swipeFrom = null;
field.addEventListener('pointerdown', (e) => {
  swipeFrom = e.pointerType === 'touch' && e.isPrimary ? e.clientY : null;
});
field.addEventListener('pointerup', (e) => {
  if (swipeFrom === null || pcPage.program !== 'vermo') return;
  const rowHeight = canvas.getBoundingClientRect().height / 26;   // 25 rows and the border
  if (Math.abs(e.clientY - swipeFrom) >= Math.max(2 * rowHeight, LEAST_SWIPE_PX)) giveKey(e.clientY < swipeFrom ? 'ArrowDown' : 'ArrowUp', 0);
  swipeFrom = null;
});
field.addEventListener('pointercancel', () => { swipeFrom = null; });

showTouchKeys();
