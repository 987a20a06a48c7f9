// ?report=T1,T2,... (glTF seconds): the world matrix of every node's shape at those times, as
// JSON in <pre id="xf-report">, for checks and scripts.

// The times asked for, or null when none are; throws with the reason for a bad list.
export function reportTimes(search) {
  const asked = new URLSearchParams(search).get('report');
  if (asked === null) return null;
  return asked.split(',').map((text) => {
    const seconds = text.trim() === '' ? NaN : Number(text);
    if (!Number.isFinite(seconds) || seconds < 0)
      throw new Error(`report: "${text}" is not a time in seconds (0 or more)`);
    return seconds;
  });
}

// [{"t": seconds, "m": {"<node>": [16 numbers, column-major]}}] for every time.
export function report(motion, times) {
  return times.map((t) => ({ t, m: motion.shapeMatrices(t) }));
}
