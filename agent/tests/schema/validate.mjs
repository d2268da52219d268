// Checks messages against the Agent Client Protocol's published schemas.
//
//   node validate.mjs CASES.jsonl
//
// Each line of CASES is {"schema": NAME, "part": "params"|"result"|"error",
// "message": MESSAGE}: MESSAGE must be a JSON-RPC 2.0 envelope whose PART
// satisfies the schema NAME exported by the SDK's v1 zod schemas. Prints one
// line per failure and exits 1 when there is any.
import { readFileSync } from "node:fs";

const schemas = await import(
  new URL("./node_modules/@agentclientprotocol/sdk/dist/v1/schema/zod.gen.js", import.meta.url)
);

const failures = [];
const lines = readFileSync(process.argv[2], "utf8").split("\n").filter((l) => l.length > 0);
for (const [index, line] of lines.entries()) {
  const { schema, part, message } = JSON.parse(line);
  const where = `case ${index + 1} (${schema})`;
  if (message.jsonrpc !== "2.0") failures.push(`${where}: jsonrpc is not "2.0"`);
  if (part !== "params" && !("id" in message)) failures.push(`${where}: a response needs an id`);
  const zod = schemas[schema];
  if (!zod) {
    failures.push(`${where}: no such schema`);
    continue;
  }
  if (!(part in message)) {
    failures.push(`${where}: no "${part}" member`);
    continue;
  }
  const checked = zod.safeParse(message[part]);
  if (!checked.success) {
    failures.push(`${where}: ${JSON.stringify(checked.error.issues)} in ${line}`);
  }
}
for (const failure of failures) console.log(failure);
console.log(`${lines.length} messages checked, ${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
