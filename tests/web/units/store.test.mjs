// The tab's storage read back: what a reload puts back, and what it sets aside.
import test from 'node:test';
import assert from 'node:assert/strict';
import { parseMeta, parseKeys, parseEntry, mark } from '../../../web/page/kept.js';
import { closedTabs } from '../../../web/page/records-db.js';

const json = (value) => JSON.stringify(value);
const META = { v: 3, tab: '0123456789abcdef', stamp: 'abc', run: 'fedcba9876543210',
               seg: { from: 'menu', entries: 2, numbered: 3 }, chunks: 1, underWay: true,
               saved: { text: '5:1f', fhir: 2 } };

test('a state of none of its shapes is set aside, an empty one is nothing', () => {
  for (const stored of [null, ''])
    assert.deepEqual(parseMeta(stored), { meta: null, unread: false });
  for (const stored of ['not json', '5', '[]', 'true', json({ keys: [[1, 'Enter']] }),
                        json({ ...META, v: 2 }), json({ ...META, tab: 'x' }),
                        json({ ...META, chunks: 0 }), json({ ...META, seg: { from: 'x', entries: 0, numbered: 0 } }),
                        json({ ...META, seg: { ...META.seg, entries: -1 } }), json({ ...META, run: 7 })])
    assert.equal(parseMeta(stored).meta, null, stored);
  assert.equal(parseMeta(json({ keys: [] })).old, true);
  assert.deepEqual(parseMeta(json(META)).meta, META);
  assert.deepEqual(parseMeta(json({ ...META, saved: 'x' })).meta.saved, { text: '', fhir: 0 });
});

test('keys and records are taken only in their own shapes', () => {
  const keys = [[1766491500, 'Enter'], [1766491502, '7'], [1766491510, null]];
  assert.deepEqual(parseKeys(json(keys)), keys);
  for (const bad of [null, 'x', '{}', json([[1]]), json([['1', 'Enter']]), json([[1, 7]])])
    assert.equal(parseKeys(bad), null, String(bad));
  const entry = { number: 1, revision: 0, id: 'ab-1', seconds: 1766491500, offset: 3600,
                  text: 'GLANDIAX: консультация\n', fhir: '{}\n' };
  assert.deepEqual(parseEntry(entry), entry);
  for (const change of [{ number: 0 }, { number: '1' }, { revision: -1 }, { id: 1 }, { seconds: 'x' },
                        { offset: 0.5 }, { text: '' }, { fhir: null }])
    assert.equal(parseEntry({ ...entry, ...change }), null, json(change));
});

test('a mark tells texts apart', () => {
  const texts = ['', 'a', 'b', 'ab', 'ba', 'GLANDIAX: консультация\n'];
  assert.equal(new Set(texts.map(mark)).size, texts.length);
  assert.equal(mark('ab'), mark('ab'));
});

test('only the records of tabs closed for good are let go', () => {
  const now = 1_800_000_000_000;  // ms
  const records = [
    { tab: 'open', seconds: now / 1000 - 99999 },     // its page holds it: kept, however old
    { tab: 'reloading', seconds: now / 1000 - 5 },   // noted closing a moment ago: may come back
    { tab: 'closed', seconds: now / 1000 - 60 },     // noted closing a minute ago
    { tab: 'silent', seconds: now / 1000 - 13 * 3600 },  // never noted, silent half a day
    { tab: 'recent', seconds: now / 1000 - 3600 },   // never noted, an hour ago: kept
  ];
  const closings = { reloading: now - 5000, closed: now - 60000, open: now - 60000, gone: now - 60000 };
  const held = ['glandiax-tab-open', 'something-else'];
  assert.deepEqual(closedTabs(records, closings, held, now).sort(), ['closed', 'gone', 'silent']);
});
