// Builds WebAssembly components from their text sources with the pinned
// jco-transpile (the wasm-tools text parser it ships).
//
//   node build-components.mjs [--out <folder>] <file.wat>...
//
// Writes <file>.wasm beside each source, or into <folder> when given. A line `;;@include <path>` is
// replaced by the text of that file (relative to the source), so component
// sources can share helper functions.

import fs from 'node:fs';
import path from 'node:path';
import { parse } from '@bytecodealliance/jco-transpile/wasm-tools';

function expand(file, seen = new Set()) {
  if (seen.has(file)) throw new Error(`include cycle at ${file}`);
  seen.add(file);
  const text = fs.readFileSync(file, 'utf8');
  return text.replace(/^\s*;;@include\s+(\S+)\s*$/gm, (_, rel) =>
    expand(path.resolve(path.dirname(file), rel), new Set(seen)));
}

let args = process.argv.slice(2);
let outDir = null;
if (args[0] === '--out') {
  outDir = args[1];
  args = args.slice(2);
}

let failed = false;
for (const source of args) {
  const wasmName = source.replace(/\.wat$/, '.wasm');
  const target = outDir ? path.join(outDir, path.basename(wasmName)) : wasmName;
  try {
    const bytes = await parse(expand(path.resolve(source)));
    fs.writeFileSync(target, bytes);
    console.log(`${target}: ${bytes.length} bytes`);
  } catch (error) {
    failed = true;
    console.error(`${source}: ${error.message ?? error}`);
  }
}
process.exit(failed ? 1 : 0);
