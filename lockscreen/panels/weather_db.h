// One read-only SQLite connection for the forecast-cache weather reader:
// open a database file by its device path, run a query with bound
// parameters into a table of texts, read its counts and cells as UTF-16,
// read the last error text, and close. Made for one weather refresh and
// dropped at its end; it never creates or changes a database.
#pragma once

#include "platform/types.h"

#include <initializer_list>
#include <string>
#include <vector>

struct sqlite3;

class WeatherDb {
public:
    // The longest cell or error text handed out, its terminator included.
    static constexpr size_t CellTextLength = 260;

    WeatherDb() = default;
    ~WeatherDb();
    WeatherDb(const WeatherDb&) = delete;
    WeatherDb& operator=(const WeatherDb&) = delete;

    // Opens an existing database for reading; false when there is none or it
    // cannot be opened, the error text then kept for ErrorText.
    bool Open(LPCWSTR devicePath);
    // Runs one statement, each "?" bound in turn to a parameter as text. The
    // counts stay 0 when it fails; ErrorText then says why.
    void Query(LPCWSTR sql, std::initializer_list<LPCWSTR> parameters = {});
    int RowCount() const { return rowCount; }
    int ColumnCount() const { return columnCount; }
    // The cell of a column in a row (row 0 holds the column names, data rows
    // start at 1), cut to CellTextLength - 1 characters; empty outside the
    // table or for a NULL cell. Valid until the next Cell or ErrorText.
    LPCWSTR Cell(int column, int row);
    LPCWSTR ErrorText();
    // Drops the last result and closes; true when the close succeeded.
    bool Close();

private:
    LPCWSTR Convert(const std::string& utf8);
    void ForgetResult();

    sqlite3* connection = nullptr;
    std::vector<std::string> resultTable;  // row after row, the column names first
    std::string errorText;
    WCHAR cellText[CellTextLength] = {};
    int rowCount = 0;
    int columnCount = 0;
};
