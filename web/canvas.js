// The program's paint operations (console/web/screen_painter.h) on the
// canvas, crisp at every scale: each cell, fill and box line is snapped to
// whole device pixels (a cell's edges are where its neighbour's are, so
// nothing is painted twice or blended at a boundary), box lines are filled
// rectangles a whole number of device pixels wide, and only the glyphs'
// text is smoothed.  Each glyph is placed so that all its ink lies inside
// its cell (web fonts' underscores, accents and descenders can reach past a
// 9 x 16 cell, and the font's hinting moves them by a pixel from one size to
// the next).  A character beyond code page 437 is text in the system's
// fonts (the canvas's font first, then whichever font has it), a wide one
// fitted to its two cells.  Seven numbers an operation, the kind and a
// colour first; a text operation's text comes from the paint's texts.
'use strict';

const CANVAS_FONT = "'DejaVu Sans Mono', 'Liberation Mono', Consolas, monospace";
const BOX_STROKE = 1.5;   // console/screen/box_lines.h: kBoxStroke
const CELL_W = 9, CELL_H = 16, GLYPH_PX = 14, FIELD_MARGIN = 8, COLS = 80;

// The text each cell of the field was last drawn with ('' none, null the
// second cell of a wide character), for the page's tests.
const canvasCells = new Array(25 * COLS).fill('');

// Where a glyph's ink falls at a scale, and so where it is drawn: `dx` and
// `dy` whole device pixels from the cell's middle and baseline, at `font`.
// The ink is found by drawing the glyph once, white on black, as it is drawn
// in a cell (its middle on a whole or a half pixel, as the cell's width is
// even or odd) on a canvas like the screen's (an opaque canvas's text is
// smoothed otherwise).
const glyphFits = { key: '', fits: new Map() };
const inkCanvases = new Map();   // by the screen canvas's alpha

function inkBounds(ch, cells, font, scale, alpha) {
  const w = Math.ceil(3 * cells * CELL_W * scale) + 2, h = Math.ceil(3 * CELL_H * scale) + 2;
  let canvas = inkCanvases.get(alpha);
  if (!canvas) inkCanvases.set(alpha, canvas = document.createElement('canvas'));
  if (canvas.width < w || canvas.height < h) {
    canvas.width = Math.max(canvas.width, w);
    canvas.height = Math.max(canvas.height, h);
  }
  const g = canvas.getContext('2d', { alpha });
  const ox = Math.floor(w / 2), oy = Math.floor(h / 2);
  const bounds = [];
  for (const half of [0, 0.5]) {
    g.fillStyle = '#000';
    g.fillRect(0, 0, w, h);
    g.font = font;
    g.textAlign = 'center';
    g.fillStyle = '#fff';
    g.fillText(ch, ox + half, oy);
    const data = g.getImageData(0, 0, w, h).data;
    let left = w, right = -1, top = h, bottom = -1;
    for (let y = 0; y < h; ++y) {
      for (let x = 0; x < w; ++x) {
        const k = 4 * (y * w + x);
        if (!data[k] && !data[k + 1] && !data[k + 2]) continue;
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
    }
    // Pixels from the middle (a whole or half pixel) and from the baseline.
    bounds.push(right < 0 ? null : { left: left - ox - half, right: right + 1 - ox - half, top: top - oy, bottom: bottom + 1 - oy });
  }
  return bounds;
}

// The whole shift in [lo, hi] nearest to none, or null when there is none.
function shiftWithin(lo, hi) {
  const s = Math.min(Math.max(0, Math.ceil(lo)), Math.floor(hi));
  return s >= lo && s <= hi ? s : null;
}

// `ch`: the text, over `cells` cells (2: a wide character); `baseline`:
// device pixels from the cell's top; `alpha`: the screen canvas has one.
function glyphFit(ch, cells, scale, baseline, alpha) {
  const key = [scale, baseline, alpha].join(' ');
  if (glyphFits.key !== key) {
    glyphFits.key = key;
    glyphFits.fits.clear();
  }
  const name = cells + ch;
  let fit = glyphFits.fits.get(name);
  if (fit) return fit;
  // A cell is one of two widths and heights in device pixels at a fraction.
  const widths = [Math.floor(cells * CELL_W * scale), Math.ceil(cells * CELL_W * scale)];
  const height = Math.floor(CELL_H * scale);
  for (let size = GLYPH_PX * scale; ; size *= 0.92) {
    const font = size + 'px ' + CANVAS_FONT;
    const ink = inkBounds(ch, cells, font, scale, alpha);
    let lo = -Infinity, hi = Infinity, top = -Infinity, bottom = Infinity;
    for (const w of widths) {
      const b = ink[w % 2];
      if (!b) continue;
      lo = Math.max(lo, -w / 2 - b.left);
      hi = Math.min(hi, w / 2 - b.right);
    }
    for (const b of ink) {
      if (!b) continue;
      top = Math.max(top, -baseline - b.top);
      bottom = Math.min(bottom, height - baseline - b.bottom);
    }
    const dx = lo === -Infinity ? 0 : shiftWithin(lo, hi), dy = top === -Infinity ? 0 : shiftWithin(top, bottom);
    if ((dx !== null && dy !== null) || size < 4) {
      fit = { font, dx: dx || 0, dy: dy || 0 };
      break;
    }
  }
  glyphFits.fits.set(name, fit);
  return fit;
}

// `texts`: the paint's texts, by the numbers its text operations give.
function paintOps(ctx, ops, scale, texts = []) {
  const px = (v) => Math.round(v * scale);
  const hex = (rgb) => '#' + (rgb | 0).toString(16).padStart(6, '0');
  // A rectangle of canvas units on the device pixels its edges round to.
  const fill = (x, y, w, h) => {
    const left = px(x), top = px(y);
    ctx.fillRect(left, top, px(x + w) - left, px(y + h) - top);
  };
  const stroke = Math.max(1, Math.round(BOX_STROKE * scale));
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  const cellFont = GLYPH_PX * scale + 'px ' + CANVAS_FONT;
  ctx.font = cellFont;
  let font = cellFont;   // the font now set (a cell's restore brings back cellFont)
  ctx.textAlign = 'center';
  const alpha = ctx.getContextAttributes ? ctx.getContextAttributes().alpha !== false : true;
  let clipped = false;
  let cellY = 0, cellLeft = 0, cellTop = 0, cellW = 0;   // the cell's top in canvas units, its device pixels
  let cellIndex = 0;   // the cell's place in the field
  // A glyph or a text at the cell's middle and baseline, moved to keep its
  // ink in its cells.
  const text = (ch, cells, colour, b) => {
    const baseline = Math.round((b - cellY) * scale);
    const fit = glyphFit(ch, cells, scale, baseline, alpha);
    if (font !== fit.font) ctx.font = font = fit.font;
    ctx.fillStyle = hex(colour);
    ctx.fillText(ch, cellLeft + cellW / 2 + fit.dx, cellTop + baseline + fit.dy);
    canvasCells[cellIndex] = ch;
  };
  for (let i = 0; i < ops.length; i += 7) {
    const [kind, colour, a, b, c, d, e] = ops.subarray(i, i + 7);
    switch (kind) {
      case 0: {   // a cell: what follows stays inside it
        if (clipped) ctx.restore();
        font = cellFont;
        ctx.save();
        ctx.beginPath();
        cellY = b;
        cellLeft = px(a);
        cellTop = px(b);
        cellW = px(a + c) - cellLeft;
        ctx.rect(cellLeft, cellTop, cellW, px(b + d) - cellTop);
        ctx.clip();
        clipped = true;
        cellIndex = Math.round((b - FIELD_MARGIN) / CELL_H) * COLS + Math.round((a - FIELD_MARGIN) / CELL_W);
        canvasCells[cellIndex] = '';
        if (c > CELL_W) canvasCells[cellIndex + 1] = null;
        break;
      }
      case 1:
        ctx.fillStyle = hex(colour);
        fill(a, b, c, d);
        break;
      case 2:
        ctx.globalAlpha = e;
        ctx.fillStyle = hex(colour);
        fill(a, b, c, d);
        ctx.globalAlpha = 1;
        break;
      case 3:   // a glyph of code page 437
        text(String.fromCodePoint(c), 1, colour, b);
        break;
      case 5:   // a character beyond it, over its cells
        text(texts[c] || '', d, colour, b);
        break;
      case 4: {   // a box line, its square ends half its width past its points
        ctx.fillStyle = hex(colour);
        const x1 = Math.min(a, c), x2 = Math.max(a, c), y1 = Math.min(b, d), y2 = Math.max(b, d);
        const left = Math.round(x1 * scale - stroke / 2), top = Math.round(y1 * scale - stroke / 2);
        ctx.fillRect(left, top, Math.round(x2 * scale - stroke / 2) + stroke - left,
                     Math.round(y2 * scale - stroke / 2) + stroke - top);
        break;
      }
    }
  }
  if (clipped) ctx.restore();
  ctx.restore();
}
