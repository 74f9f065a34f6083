// The tab's storage read back: what a reload replays, and what it ignores.
import test from 'node:test';
import assert from 'node:assert/strict';
import { parseKept } from '../../../web/page/store.js';

const KEYS = [[1766491500, 'Enter'], [1766491502, '7'], [1766491510, null]];
const json = (value) => JSON.stringify(value);

test('a stored state is replayed only when it holds keys', () => {
  for (const stored of [null, '', 'null', 'not json', '{"keys":', '5', '"keys"', 'true', '[]',
                        '{}', '{"keys":[]}', '{"keys":{"0":[1,"7"]}}', '{"keys":"Enter"}',
                        json({ saved: 'x', run: '0123456789abcdef' })])
    assert.equal(parseKept(stored), null, String(stored));
});

test('the saved record and the run id are taken only in their own shapes', () => {
  for (const [stored, saved, run] of [
    [{ keys: KEYS }, '', null],
    [{ keys: KEYS, saved: 'GLANDIAX: консультация, \n', run: '0123456789abcdef' },
     'GLANDIAX: консультация, \n', '0123456789abcdef'],
    [{ keys: KEYS, saved: 42, run: '0123456789ABCDEF' }, '', null],
    [{ keys: KEYS, saved: null, run: '0123456789abcde' }, '', null],
    [{ keys: KEYS, run: '0123456789abcdef0' }, '', null],
    [{ keys: KEYS, run: ' 0123456789abcdef' }, '', null],
    [{ keys: KEYS, run: 1234567890123456 }, '', null],
  ]) {
    const kept = parseKept(json(stored));
    assert.deepEqual(kept, { keys: KEYS, saved, run }, json(stored));
  }
});
