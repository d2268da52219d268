// Checks Mermaid files with the mermaid package's own parser and prints one
// line per file: "ok", or "error: " and the parse error with its line
// breaks turned into spaces; the exit code is 0 either way.
// DOMPurify needs a browser DOM, which parsing does not use, so it is
// replaced by a stub.
import fs from 'node:fs';
import { register } from 'node:module';
const stub = 'export default { addHook() {}, removeHook() {}, removeAllHooks() {}, sanitize: (s) => s, isSupported: false };';
register('data:text/javascript,' + encodeURIComponent(`
export async function resolve(specifier, context, next) {
  if (specifier === 'dompurify') return { url: 'data:text/javascript,' + encodeURIComponent(${JSON.stringify(stub)}), shortCircuit: true };
  return next(specifier, context);
}`));
const mermaid = (await import('mermaid')).default;
for (const file of process.argv.slice(2)) {
  try {
    await mermaid.parse(fs.readFileSync(file, 'utf8'));
    console.log('ok');
  } catch (e) {
    console.log('error: ' + String(e && e.message ? e.message : e).replace(/\n/g, ' '));
  }
}
