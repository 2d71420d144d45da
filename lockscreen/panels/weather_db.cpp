/*
 * Reads a SQLite file and hands out query results as wide text, one cell at a time. Open gets the
 * connection, and Query copies the whole result into one flat UTF-8 table, so Cell needs no live
 * statement. Cell and ErrorText both convert into the same buffer, so a returned pointer holds its
 * text only until the next call of either.
 */
#include "lockscreen/panels/weather_db.h"

#include "platform/file.h"
#include "platform/text.h"

#include <sqlite3.h>

#include <algorithm>

WeatherDb::~WeatherDb() { Close(); }

bool WeatherDb::Open(LPCWSTR devicePath)
{
    Close();
    errorText.clear();
    const std::string host = HostPathOfDevicePath(devicePath);
    if (host.empty()) {
        errorText = "unable to open database file";
        return false;
    }
    // Another program's file: read, never created or written.
    const int result = sqlite3_open_v2(host.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
    if (result == SQLITE_OK) return true;
    // The text belongs to the connection: copied before it goes.
    errorText = connection != nullptr ? sqlite3_errmsg(connection) : sqlite3_errstr(result);
    // A failed open usually still yields a connection that must be closed; closing null does
    // nothing.
    sqlite3_close(connection);
    connection = nullptr;
    return false;
}

void WeatherDb::ForgetResult()
{
    resultTable.clear();
    resultTable.shrink_to_fit();
    errorText.clear();
    rowCount = 0;
    columnCount = 0;
}

void WeatherDb::Query(LPCWSTR sql, std::initializer_list<LPCWSTR> parameters)
{
    // Clearing first means a query that fails leaves both counts at 0, not the previous result.
    ForgetResult();
    if (connection == nullptr) {
        errorText = "no database is open";
        return;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection, Utf8FromWide(sql).c_str(), -1, &statement, nullptr) != SQLITE_OK ||
        statement == nullptr) {
        errorText = sqlite3_errmsg(connection);
        sqlite3_finalize(statement);
        return;
    }
    // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy each text, as the converted
    // string dies at the end of the call.
    int index = 1;
    for (LPCWSTR parameter : parameters)
        sqlite3_bind_text(statement, index++, Utf8FromWide(parameter).c_str(), -1, SQLITE_TRANSIENT);

    const int columns = sqlite3_column_count(statement);
    // Row 0 holds the column names and data starts at row 1. With 3 columns, column 1 of the first
    // data row is at 1 + 1 * 3 = 4.
    std::vector<std::string> table;
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(statement, c);
        table.emplace_back(name != nullptr ? name : "");
    }
    int rows = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        // Every cell as text, whatever its type.
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(statement, c);
            table.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
        }
        ++rows;
    }
    // An error midway discards the rows already read, since they are still only in the local
    // table.
    if (step != SQLITE_DONE) {
        errorText = sqlite3_errmsg(connection);
        sqlite3_finalize(statement);
        return;
    }
    sqlite3_finalize(statement);
    // No row gives no columns either: callers test both counts.
    if (rows == 0) return;
    resultTable = std::move(table);
    rowCount = rows;
    columnCount = columns;
}

LPCWSTR WeatherDb::Convert(const std::string& utf8)
{
    const std::u16string wide = WideFromUtf8(utf8);
    size_t length = std::min(wide.size(), CellTextLength - 1);
    // A pair of surrogates is kept whole or left out.
    if (length < wide.size() && length > 0 && wide[length - 1] >= 0xD800 && wide[length - 1] <= 0xDBFF) --length;
    std::copy_n(wide.data(), length, cellText);
    cellText[length] = 0;
    return cellText;
}

LPCWSTR WeatherDb::Cell(int column, int row)
{
    // Row rowCount is valid because the names take row 0. Without a result columnCount is 0, so
    // every request gives an empty text.
    if (column < 0 || column >= columnCount || row < 0 || row > rowCount) return Convert("");
    return Convert(resultTable[static_cast<size_t>(column) + static_cast<size_t>(row) * columnCount]);
}

LPCWSTR WeatherDb::ErrorText() { return Convert(errorText); }

// Returns false also when nothing was open.
bool WeatherDb::Close()
{
    ForgetResult();
    if (connection == nullptr) return false;
    const bool closed = sqlite3_close(connection) == SQLITE_OK;
    connection = nullptr;
    return closed;
}
