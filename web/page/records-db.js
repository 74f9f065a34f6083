// The tab's records in the browser's database: kept under the tab's identity, read back after a reload, and let go once the tab that kept them has closed.

var DB = 'glandiax', ENTRIES = 'entries', CLOSED = 'closed';
// A tab's records outlive it only as long as it may be opened again (a reload, a tab put
// back): a closed tab's records go once it has been closed this long, or, where its closing
// was never noted, once its newest record is this old.
var CLOSED_FOR_MS = 30 * 1000, UNSEEN_FOR_S = 12 * 3600;

var dbOpened = null;
export function database() {
  if (!dbOpened) dbOpened = new Promise(function (resolve) {
    try {
      var req = indexedDB.open(DB, 2);
      req.onupgradeneeded = function () {
        var db = req.result;
        if (!db.objectStoreNames.contains(ENTRIES)) db.createObjectStore(ENTRIES);
        if (!db.objectStoreNames.contains(CLOSED)) db.createObjectStore(CLOSED);
      };
      req.onsuccess = function () { resolve(req.result); };
      req.onerror = function () { resolve(null); };
      req.onblocked = function () { resolve(null); };
    } catch (e) {
      resolve(null);
    }
  });
  return dbOpened;
}

export function tabRange(tab) { return IDBKeyRange.bound([tab, 0], [tab, Infinity]); }

export function transact(fn, stores) {
  return database().then(function (db) {
    if (!db) return null;
    return new Promise(function (resolve) {
      try {
        var tx = db.transaction(stores || ENTRIES, 'readwrite');
        var result = fn(tx.objectStore(ENTRIES), tx);
        tx.oncomplete = function () { resolve(result && 'result' in result ? result.result : true); };
        tx.onerror = tx.onabort = function () { resolve(null); };
      } catch (e) {
        resolve(null);
      }
    });
  });
}


export function readAll(tab) {
  return database().then(function (db) {
    if (!db) return [];
    return new Promise(function (resolve) {
      try {
        var out = [];
        var req = db.transaction(ENTRIES).objectStore(ENTRIES).openCursor(tabRange(tab));
        req.onsuccess = function () {
          var c = req.result;
          if (!c) return resolve(out);
          out[c.key[1]] = c.value;
          c.continue();
        };
        req.onerror = function () { resolve([]); };
      } catch (e) {
        resolve([]);
      }
    });
  });
}


// The tab is going (closed, or reloaded: a page cannot tell which): noted, so that its
// records go if it does not come back.
export function noteClosing(tab) {
  transact(function (store, tx) { tx.objectStore(CLOSED).put(Date.now(), tab); }, [ENTRIES, CLOSED]);
}

// The tab is here again: its records are its own once more.
export function noteOpen(tab) {
  return transact(function (store, tx) { tx.objectStore(CLOSED).delete(tab); }, [ENTRIES, CLOSED]);
}

// Every record of the tab, gone.
export function forgetTab(tab) {
  return transact(function (store, tx) {
    store.delete(tabRange(tab));
    tx.objectStore(CLOSED).delete(tab);
  }, [ENTRIES, CLOSED]);
}

// The records of tabs that have closed and not come back: a tab whose identity no open page
// holds (`held`, the names of the locks held or asked for), closed long enough ago, or never
// noted closed and silent long enough. `now` in milliseconds.
export function closedTabs(records, closings, held, now) {
  var newest = {};
  records.forEach(function (r) {
    newest[r.tab] = Math.max(newest[r.tab] || 0, Number.isFinite(r.seconds) ? r.seconds : 0);
  });
  var tabs = Object.keys(newest).concat(Object.keys(closings));
  return tabs.filter(function (tab, i) {
    if (tabs.indexOf(tab) !== i || held.indexOf('glandiax-tab-' + tab) >= 0) return false;
    if (tab in closings) return now - closings[tab] >= CLOSED_FOR_MS;
    return now / 1000 - newest[tab] >= UNSEEN_FOR_S;
  });
}

// Let go of the records of every tab that has closed for good (see closedTabs), but `own`.
export function sweep(own) {
  if (!navigator.locks || !navigator.locks.query) return Promise.resolve(0);
  return Promise.all([navigator.locks.query(), database()]).then(function (got) {
    var state = got[0], db = got[1];
    if (!db) return 0;
    var held = (state.held || []).concat(state.pending || []).map(function (l) { return l.name; });
    return new Promise(function (resolve) {
      var records = [], closings = {};
      try {
        var tx = db.transaction([ENTRIES, CLOSED]);
        var seen = tx.objectStore(ENTRIES).openCursor();
        seen.onsuccess = function () {
          var c = seen.result;
          if (!c) return;
          records.push({ tab: c.key[0], seconds: c.value && c.value.seconds });
          c.continue();
        };
        var marks = tx.objectStore(CLOSED).openCursor();
        marks.onsuccess = function () {
          var c = marks.result;
          if (!c) return;
          closings[c.key] = c.value;
          c.continue();
        };
        tx.oncomplete = function () {
          var gone = closedTabs(records, closings, held, Date.now()).filter(function (t) { return t !== own; });
          Promise.all(gone.map(forgetTab)).then(function () { resolve(gone.length); });
        };
        tx.onerror = tx.onabort = function () { resolve(0); };
      } catch (e) {
        resolve(0);
      }
    });
  });
}
