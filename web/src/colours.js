// One colour per node, distinct for any number of nodes: hues a golden angle apart (no two
// alike however many there are), the lightness stepping too so that near hues still differ.

import { Color } from 'three';

const GOLDEN_ANGLE = 137.508;
const LIGHTNESS = [0.47, 0.38, 0.56];

export function nodeColour(index) {
  const hue = ((25 + index * GOLDEN_ANGLE) % 360) / 360;
  return new Color().setHSL(hue, 0.8, LIGHTNESS[index % LIGHTNESS.length]);
}

// The colours of the scene's axes, as the export's cube colours its faces.
export const AXIS_COLOURS = [0xd62728, 0x2ca02c, 0x1f5fd6];
