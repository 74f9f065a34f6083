// Validates NDJSON files of FHIR R4 resources with a FHIR library's validator (npm's
// `fhir`, offline): cardinality, types and unexpected members, against the core R4
// profiles. Exit status 0 when every resource is valid, 1 otherwise, 2 when nothing was read.
'use strict';
const fs = require('fs');
const path = require('path');
const { Fhir } = require(path.join(process.argv[2], 'node_modules', 'fhir'));

const fhir = new Fhir();
let count = 0;
let faults = 0;
for (const file of process.argv.slice(3)) {
  const lines = fs.readFileSync(file, 'utf8').split('\n');
  lines.pop();
  lines.forEach((line, i) => {
    const where = file + ':' + (i + 1);
    count++;
    const result = fhir.validate(JSON.parse(line), { errorOnUnexpected: true });
    let errors = 0;
    for (const m of result.messages || []) {
      // "info" notes only that the core's example value sets are not bundled
      if (m.severity === 'info') continue;
      console.log(where + ': ' + m.severity + ': ' + m.location + ': ' + m.message);
      if (m.severity === 'error' || m.severity === 'fatal') errors++;
    }
    if (!result.valid && !errors) errors++;
    faults += errors;
  });
}
if (count === 0) {
  console.log('no resource read');
  process.exit(2);
}
console.log(count + ' resources, ' + faults + ' faults');
process.exit(faults ? 1 : 0);
