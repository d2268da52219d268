// A locked-down WASI 0.2 host for plugin components: no environment, no
// arguments, no pre-opened folders, no sockets, and standard streams that
// read nothing and discard what is written. Clocks and random numbers work.
//
// Only what a component may call is here; an interface missing from the
// table makes instantiation fail, which is what we want for anything new.

import { randomFillSync } from 'node:crypto';

class IoError {
  toDebugString() { return 'io error'; }
}

class Pollable {
  ready() { return true; }
  block() {}
}

class InputStream {
  read() { throw { tag: 'closed' }; }
  blockingRead() { throw { tag: 'closed' }; }
  skip() { throw { tag: 'closed' }; }
  blockingSkip() { throw { tag: 'closed' }; }
  subscribe() { return new Pollable(); }
}

// Accepts and drops everything.
class OutputStream {
  checkWrite() { return 1n << 20n; }
  write() {}
  blockingWriteAndFlush() {}
  flush() {}
  blockingFlush() {}
  writeZeroes() {}
  blockingWriteZeroesAndFlush() {}
  splice() { throw { tag: 'closed' }; }
  blockingSplice() { throw { tag: 'closed' }; }
  subscribe() { return new Pollable(); }
}

class ExitError extends Error {
  constructor(code) {
    super(`component exited with status ${code}`);
    this.exitCode = code;
  }
}

const deny = () => { throw 'access-denied'; };
const denyFs = () => { throw 'access'; };

// Resources that can never be created here still need their classes.
class Descriptor {}
for (const name of ['readViaStream', 'writeViaStream', 'appendViaStream', 'advise', 'syncData',
  'getFlags', 'getType', 'setSize', 'setTimes', 'read', 'write', 'readDirectory', 'sync',
  'createDirectoryAt', 'stat', 'statAt', 'setTimesAt', 'linkAt', 'openAt', 'readlinkAt',
  'removeDirectoryAt', 'renameAt', 'symlinkAt', 'unlinkFileAt', 'isSameObject', 'metadataHash',
  'metadataHashAt']) {
  Descriptor.prototype[name] = denyFs;
}
class DirectoryEntryStream { readDirectoryEntry() { denyFs(); } }
class Network {}
class TcpSocket {}
class UdpSocket {}
class IncomingDatagramStream {}
class OutgoingDatagramStream {}
class ResolveAddressStream { resolveNextAddress() { deny(); } subscribe() { return new Pollable(); } }
class TerminalInput {}
class TerminalOutput {}

const stdin = new InputStream();
const stdout = new OutputStream();
const stderr = new OutputStream();
const started = process.hrtime.bigint();

const interfaces = {
  'wasi:cli/environment': {
    getEnvironment: () => [],
    getArguments: () => [],
    initialCwd: () => undefined,
  },
  'wasi:cli/exit': {
    exit: (status) => { throw new ExitError(status.tag === 'ok' ? 0 : 1); },
  },
  'wasi:cli/stdin': { getStdin: () => stdin },
  'wasi:cli/stdout': { getStdout: () => stdout },
  'wasi:cli/stderr': { getStderr: () => stderr },
  'wasi:cli/terminal-input': { TerminalInput },
  'wasi:cli/terminal-output': { TerminalOutput },
  'wasi:cli/terminal-stdin': { getTerminalStdin: () => undefined },
  'wasi:cli/terminal-stdout': { getTerminalStdout: () => undefined },
  'wasi:cli/terminal-stderr': { getTerminalStderr: () => undefined },
  'wasi:io/error': { Error: IoError },
  'wasi:io/poll': { Pollable, poll: (list) => new Uint32Array(list.map((_, i) => i)) },
  'wasi:io/streams': { InputStream, OutputStream },
  'wasi:clocks/wall-clock': {
    now: () => {
      const ms = Date.now();
      return { seconds: BigInt(Math.floor(ms / 1000)), nanoseconds: (ms % 1000) * 1e6 };
    },
    resolution: () => ({ seconds: 0n, nanoseconds: 1e6 }),
  },
  'wasi:clocks/monotonic-clock': {
    now: () => process.hrtime.bigint() - started,
    resolution: () => 1n,
    subscribeInstant: () => new Pollable(),
    subscribeDuration: () => new Pollable(),
  },
  'wasi:random/random': {
    getRandomBytes: (len) => randomFillSync(new Uint8Array(Number(len))),
    getRandomU64: () => randomFillSync(new BigUint64Array(1))[0],
  },
  'wasi:random/insecure': {
    getInsecureRandomBytes: (len) => randomFillSync(new Uint8Array(Number(len))),
    getInsecureRandomU64: () => randomFillSync(new BigUint64Array(1))[0],
  },
  'wasi:random/insecure-seed': {
    insecureSeed: () => randomFillSync(new BigUint64Array(2)),
  },
  'wasi:filesystem/preopens': { getDirectories: () => [] },
  'wasi:filesystem/types': {
    Descriptor,
    DirectoryEntryStream,
    filesystemErrorCode: () => undefined,
  },
  'wasi:sockets/network': { Network },
  'wasi:sockets/instance-network': { instanceNetwork: () => new Network() },
  'wasi:sockets/tcp': { TcpSocket },
  'wasi:sockets/tcp-create-socket': { createTcpSocket: deny },
  'wasi:sockets/udp': { UdpSocket, IncomingDatagramStream, OutgoingDatagramStream },
  'wasi:sockets/udp-create-socket': { createUdpSocket: deny },
  'wasi:sockets/ip-name-lookup': { ResolveAddressStream, resolveAddresses: deny },
};

// The WASI interface for an import name, with or without its version
// ("wasi:cli/environment@0.2.3"); nothing for other names.
export function wasiInterface(name) {
  const at = name.indexOf('@');
  const bare = at < 0 ? name : name.slice(0, at);
  return Object.hasOwn(interfaces, bare) ? interfaces[bare] : undefined;
}

export { ExitError };
