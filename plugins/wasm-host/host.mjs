// Runs one WebAssembly component plugin for the Ombrix host process.
//
//   node host.mjs transpile <folder>  reads <folder>/component.wasm and
//                                     writes the JavaScript the run needs
//   node host.mjs run <folder>        runs a transpiled component
//
// Messages are JSON lines: the host writes to fd 3, we write to fd 4. A run
// starts with {"type":"run","input":…,"context":…}; a fetch-text call sends
// {"type":"fetch","url":…} and waits for {"ok":true,"value":…} or
// {"ok":false,"error":…}. The last message is {"type":"done",…} or
// {"type":"error","stage":…,"message":…}.

import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { wasiInterface } from './wasi.mjs';

const FROM_HOST = 3;
const TO_HOST = 4;

function send(message) {
  const data = Buffer.from(JSON.stringify(message) + '\n', 'utf8');
  let offset = 0;
  while (offset < data.length) offset += fs.writeSync(TO_HOST, data, offset);
}

let pending = Buffer.alloc(0);
function receive() {
  for (;;) {
    const newline = pending.indexOf(10);
    if (newline >= 0) {
      const line = pending.subarray(0, newline).toString('utf8');
      pending = pending.subarray(newline + 1);
      return JSON.parse(line);
    }
    const chunk = Buffer.alloc(1 << 16);
    const n = fs.readSync(FROM_HOST, chunk, 0, chunk.length, null);
    if (n === 0) throw new Error('the host closed the channel');
    pending = Buffer.concat([pending, chunk.subarray(0, n)]);
  }
}

function fail(stage, error) {
  const message = error instanceof Error ? error.message : String(error);
  send({ type: 'error', stage, message });
  process.exit(0);
}

// ---------------------------------------------------------------------------
// Transpiling

// Checks `export run: func(a: string, b: string) -> result<string, string>`
// in the component's WIT.
function checkRunSignature(wit) {
  const line = wit.split('\n').map((l) => l.trim()).find((l) => /^export run\s*:/.test(l));
  if (!line) return 'component has no export named `run`';
  const match = /^export run\s*:\s*func\((.*)\)\s*(?:->\s*(.*?))?;$/.exec(line);
  if (!match) return `export \`run\` is not a function: ${line}`;
  const params = match[1].trim() === '' ? [] : match[1].split(',').map((p) => p.split(':')[1]?.trim());
  const result = (match[2] ?? '').replace(/\s+/g, '');
  if (params.length !== 2 || params.some((t) => t !== 'string') || result !== 'result<string,string>') {
    return `type mismatch for export \`run\`: expected func(string, string) -> result<string, string>, found ${line}`;
  }
  return null;
}

async function transpile(folder) {
  const bytes = fs.readFileSync(path.join(folder, 'component.wasm'));
  const { transpileBytes } = await import('@bytecodealliance/jco-transpile');
  const { componentWit } = await import('@bytecodealliance/jco-transpile/wasm-tools');
  let output;
  try {
    output = await transpileBytes(bytes, {
      name: 'component',
      instantiation: 'sync',
      noTypescript: true,
      emitTypescriptDeclarations: false,
    });
  } catch (error) {
    fail('load', error);
  }
  let wit;
  try {
    wit = await componentWit(bytes);
  } catch (error) {
    fail('load', error);
  }
  const problem = checkRunSignature(wit);
  if (problem) fail('instantiate', problem);
  for (const [name, data] of Object.entries(output.files)) {
    if (name.includes('/') || !(name.endsWith('.js') || name.endsWith('.wasm'))) continue;
    fs.writeFileSync(path.join(folder, name), data);
  }
  fs.rmSync(path.join(folder, 'component.wasm'));
  send({ type: 'done' });
}

// ---------------------------------------------------------------------------
// Running

function hostImports(logLines) {
  const host = {
    log(message) {
      logLines.push(String(message));
    },
    fetchText(url) {
      send({ type: 'fetch', url: String(url) });
      const reply = receive();
      if (reply.ok) return String(reply.value);
      throw String(reply.error);
    },
  };
  return new Proxy({}, {
    get(_, name) {
      if (typeof name !== 'string') return undefined;
      if (name === 'tarn-editor:plugin/host' || name === 'tarn-editor:plugin/host@0.1.0') return host;
      return wasiInterface(name);
    },
  });
}

async function run(folder) {
  const request = receive();
  const logLines = [];
  let instance;
  try {
    const module = await import(pathToFileURL(path.join(folder, 'component.js')).href);
    const compile = (name) => new WebAssembly.Module(fs.readFileSync(path.join(folder, name)));
    instance = module.instantiate(compile, hostImports(logLines));
    if (typeof instance?.run !== 'function') throw new Error('component has no export named `run`');
  } catch (error) {
    fail('instantiate', error);
  }
  let value;
  try {
    value = instance.run(String(request.input), String(request.context));
  } catch (error) {
    if (typeof error === 'string') {
      send({ type: 'done', ok: false, value: error });
      process.exit(0);
    }
    if (error && Object.hasOwn(error, 'payload') && typeof error.payload === 'string') {
      send({ type: 'done', ok: false, value: error.payload });
      process.exit(0);
    }
    fail('call', error);
  }
  send({ type: 'done', ok: true, value: String(value) });
  process.exit(0);
}

const [mode, folder] = process.argv.slice(2);
try {
  if (mode === 'transpile') await transpile(folder);
  else if (mode === 'run') await run(folder);
  else fail('load', `unknown mode ${mode}`);
} catch (error) {
  fail(mode === 'run' ? 'call' : 'load', error);
}
