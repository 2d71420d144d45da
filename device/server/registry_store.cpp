// The registry's store in <root>/device.db (SQLite, write-ahead log): every
// key and value change is one statement that has committed before the
// request is answered, so a program that was told its write succeeded finds
// it again after it was killed or the device restarted.
#include "device/server/device.h"
#include "platform/path.h"
#include "platform/text.h"

#include <sqlite3.h>

namespace dev {

struct RegistryStatements {
    sqlite3_stmt* insertKey = nullptr;
    sqlite3_stmt* upsertValue = nullptr;
    sqlite3_stmt* deleteValue = nullptr;
    sqlite3_stmt* deleteKeyValues = nullptr;
    sqlite3_stmt* deleteKey = nullptr;
};

namespace {

// On failure the message is copied into error before SQLite's own buffer is freed; freeing a null
// message is harmless.
bool Exec(sqlite3* db, const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message != nullptr ? message : "sqlite error";
    sqlite3_free(message);
    return false;
}

// Runs a bound statement that returns no rows and makes it ready for its next use. A failure is
// only logged, so callers do not learn of it. Reset ends the statement, and clearing the bindings
// keeps old values from leaking into the next call.
void Run(Device& d, sqlite3_stmt* statement)
{
    if (sqlite3_step(statement) != SQLITE_DONE) Log(d, "registry store: %s", sqlite3_errmsg(d.db));
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
}

void BindText(sqlite3_stmt* s, int index, std::u16string_view text)
{
    std::string utf8 = Utf8FromWide(text);
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is gone when
    // this function returns, before the statement runs.
    sqlite3_bind_text(s, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

std::u16string ColumnText(sqlite3_stmt* s, int column)
{
    const unsigned char* text = sqlite3_column_text(s, column);
    // A NULL column reads as empty text. The text is taken up to its terminating zero.
    return text == nullptr ? std::u16string() : WideFromUtf8(reinterpret_cast<const char*>(text));
}

}  // namespace

bool LoadRegistryStore(Device& d, std::string& error)
{
    std::string path = d.options.root + "/device.db";
    if (sqlite3_open(path.c_str(), &d.db) != SQLITE_OK) {
        error = "cannot open " + path;
        return false;
    }
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(d.db, 2000);
    if (!Exec(
            d.db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
            "CREATE TABLE IF NOT EXISTS reg_keys(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS reg_values(key INTEGER NOT NULL, folded TEXT NOT NULL, name TEXT NOT NULL,"
            " type INTEGER NOT NULL, data BLOB, position INTEGER NOT NULL, PRIMARY KEY(key, folded));",
            error)) {
        return false;
    }
    // Keys load parents first: ids only grow, and a parent is older than
    // its children.
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(d.db, "SELECT id, parent, name FROM reg_keys ORDER BY id", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        uint32_t id = static_cast<uint32_t>(sqlite3_column_int64(s, 0));
        uint32_t parent = static_cast<uint32_t>(sqlite3_column_int64(s, 1));
        auto p = d.keys.find(parent);
        if (p == d.keys.end()) continue;  // orphan of a deleted tree
        RegKey& k = d.keys[id];
        k.id = id;
        k.parent = parent;
        k.name = ColumnText(s, 2);
        d.keys[parent].children[FoldName(k.name)] = id;
        // New ids must lie above the loaded ones, or a new key would overwrite an old one in the
        // map: after loading id 17, the next is at least 18.
        if (id >= d.nextKeyId) d.nextKeyId = id + 1;
    }
    sqlite3_finalize(s);
    // Sorted by position, so appending restores the order the values had in memory.
    sqlite3_prepare_v2(d.db, "SELECT key, name, type, data FROM reg_values ORDER BY key, position", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        auto k = d.keys.find(static_cast<uint32_t>(sqlite3_column_int64(s, 0)));
        if (k == d.keys.end()) continue;
        RegValue v;
        v.name = ColumnText(s, 1);
        v.type = static_cast<uint32_t>(sqlite3_column_int64(s, 2));
        const auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(s, 3));
        // An empty or NULL blob comes back as a null pointer with length 0, which gives empty
        // data.
        v.data.assign(blob, blob + sqlite3_column_bytes(s, 3));
        k->second.values.push_back(std::move(v));
    }
    sqlite3_finalize(s);

    d.store = new RegistryStatements;
    RegistryStatements* statements = d.store;
    sqlite3_prepare_v2(d.db, "INSERT OR REPLACE INTO reg_keys(id, parent, name) VALUES(?, ?, ?)", -1,
                       &statements->insertKey, nullptr);
    sqlite3_prepare_v2(
        d.db, "INSERT OR REPLACE INTO reg_values(key, folded, name, type, data, position) VALUES(?, ?, ?, ?, ?, ?)", -1,
        &statements->upsertValue, nullptr);
    sqlite3_prepare_v2(d.db, "DELETE FROM reg_values WHERE key = ? AND folded = ?", -1, &statements->deleteValue,
                       nullptr);
    sqlite3_prepare_v2(d.db, "DELETE FROM reg_values WHERE key = ?", -1, &statements->deleteKeyValues, nullptr);
    sqlite3_prepare_v2(d.db, "DELETE FROM reg_keys WHERE id = ?", -1, &statements->deleteKey, nullptr);
    return true;
}

void StoreKey(Device& d, const RegKey& key)
{
    RegistryStatements* statements = d.store;
    if (statements == nullptr) return;
    sqlite3_bind_int64(statements->insertKey, 1, key.id);
    sqlite3_bind_int64(statements->insertKey, 2, key.parent);
    BindText(statements->insertKey, 3, key.name);
    Run(d, statements->insertKey);
}

// Inserts the value or replaces the row with the same key and folded name. It thus serves for new
// values, changed data and a changed position alike.
void StoreValue(Device& d, const RegKey& key, const RegValue& value, size_t order)
{
    RegistryStatements* statements = d.store;
    if (statements == nullptr) return;
    sqlite3_stmt* s = statements->upsertValue;
    sqlite3_bind_int64(s, 1, key.id);
    BindText(s, 2, FoldName(value.name));
    BindText(s, 3, value.name);
    sqlite3_bind_int64(s, 4, value.type);
    // Empty data may be bound as NULL, which the column allows and the loader reads back as empty.
    sqlite3_bind_blob(s, 5, value.data.data(), static_cast<int>(value.data.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(s, 6, static_cast<int64_t>(order));
    Run(d, s);
}

// The name must be folded already, since it is compared with the folded column as it stands.
void StoreDeleteValue(Device& d, const RegKey& key, const std::u16string& foldedName)
{
    RegistryStatements* statements = d.store;
    if (statements == nullptr) return;
    sqlite3_bind_int64(statements->deleteValue, 1, key.id);
    BindText(statements->deleteValue, 2, foldedName);
    Run(d, statements->deleteValue);
}

// Removes the values first, then the key row, as two separate statements. Subkeys are not touched:
// DeleteTree calls this for each key of the tree, children before parents.
void StoreDeleteKey(Device& d, uint32_t keyId)
{
    RegistryStatements* statements = d.store;
    if (statements == nullptr) return;
    sqlite3_bind_int64(statements->deleteKeyValues, 1, keyId);
    Run(d, statements->deleteKeyValues);
    sqlite3_bind_int64(statements->deleteKey, 1, keyId);
    Run(d, statements->deleteKey);
}

// Statements go first because sqlite3_close refuses to close a connection that still has
// unfinalized ones. Both pointers are then cleared, so a second call does nothing. It also closes
// the database after a load that failed before d.store was set.
void CloseRegistryStore(Device& d)
{
    RegistryStatements* statements = d.store;
    if (statements != nullptr) {
        sqlite3_finalize(statements->insertKey);
        sqlite3_finalize(statements->upsertValue);
        sqlite3_finalize(statements->deleteValue);
        sqlite3_finalize(statements->deleteKeyValues);
        sqlite3_finalize(statements->deleteKey);
        delete statements;
        d.store = nullptr;
    }
    if (d.db != nullptr) sqlite3_close(d.db);
    d.db = nullptr;
}

}  // namespace dev
