// Checks messages against the Agent Client Protocol's published schemas.
//
//   node validate.mjs CASES.jsonl
//
// Each line of CASES is {"schema": NAME, "part": "params"|"result"|"error",
// "message": MESSAGE}: MESSAGE must be a JSON-RPC 2.0 envelope whose PART
// satisfies the schema NAME exported by the SDK's v1 zod schemas, and the
// definition of the same name (NAME without its leading "z") in the SDK's
// published JSON schema, checked with Ajv: the zod schemas let a badly typed
// optional member pass, the JSON schema does not. Prints one line per
// failure and exits 1 when there is any.
import { readFileSync } from "node:fs";
import Ajv2020 from "ajv/dist/2020.js";

const schemas = await import(
  new URL("./node_modules/@agentclientprotocol/sdk/dist/v1/schema/zod.gen.js", import.meta.url)
);
const published = JSON.parse(
  readFileSync(
    new URL("./node_modules/@agentclientprotocol/sdk/schema/v1/schema.json", import.meta.url),
    "utf8",
  ),
);
const ajv = new Ajv2020({ strict: false, allErrors: true });
// The number formats the schema names, checked rather than ignored.
const integer = (min, max) => ({
  type: "number",
  validate: (n) => Number.isInteger(n) && n >= min && n <= max,
});
ajv.addFormat("uint16", integer(0, 2 ** 16 - 1));
ajv.addFormat("uint32", integer(0, 2 ** 32 - 1));
ajv.addFormat("uint64", integer(0, 2 ** 64));
ajv.addFormat("int32", integer(-(2 ** 31), 2 ** 31 - 1));
ajv.addFormat("int64", integer(-(2 ** 63), 2 ** 63));
ajv.addFormat("double", { type: "number", validate: () => true });
ajv.addFormat("uri", (text) => URL.canParse(text));
ajv.addSchema(published, "acp");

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
  const definition = schema.replace(/^z/, "");
  if (!(definition in (published.$defs ?? {}))) {
    failures.push(`${where}: no such definition in the JSON schema`);
    continue;
  }
  const validate = ajv.getSchema(`acp#/$defs/${definition}`);
  if (!validate(message[part])) {
    failures.push(`${where}: JSON schema: ${ajv.errorsText(validate.errors)} in ${line}`);
  }
}
for (const failure of failures) console.log(failure);
console.log(`${lines.length} messages checked, ${failures.length} failures`);
process.exit(failures.length === 0 ? 0 : 1);
