// The program's paint operations (console/web/screen_painter.h) on the
// canvas, crisp at every scale: each cell, fill and box line is snapped to
// whole device pixels (a cell's edges are where its neighbour's are, so
// nothing is painted twice or blended at a boundary), box lines are filled
// rectangles a whole number of device pixels wide, and only the glyphs'
// text is smoothed.  Seven numbers an operation, the kind and a colour first.
'use strict';

const CANVAS_FONT = "'DejaVu Sans Mono', 'Liberation Mono', Consolas, monospace";
const BOX_STROKE = 1.5;   // console/screen/box_lines.h: kBoxStroke

function paintOps(ctx, ops, scale) {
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
  ctx.font = 14 * scale + 'px ' + CANVAS_FONT;
  ctx.textAlign = 'center';
  let clipped = false;
  for (let i = 0; i < ops.length; i += 7) {
    const [kind, colour, a, b, c, d, e] = ops.subarray(i, i + 7);
    switch (kind) {
      case 0: {   // a cell: what follows stays inside it
        if (clipped) ctx.restore();
        ctx.save();
        ctx.beginPath();
        const left = px(a), top = px(b);
        ctx.rect(left, top, px(a + c) - left, px(b + d) - top);
        ctx.clip();
        clipped = true;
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
      case 3:
        ctx.fillStyle = hex(colour);
        ctx.fillText(String.fromCodePoint(c), a * scale, b * scale);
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
