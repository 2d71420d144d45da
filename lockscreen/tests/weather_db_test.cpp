// The forecast cache's database wrapper on the phone's file system: a
// table read into texts, no rows, a long cell cut to the buffer, a failed
// open's error, a failed query, parameters that stay values, a database
// that is only read, and Close after a query.
#include "lockscreen/panels/weather_db.h"
#include "lockscreen/tests/lock_fixture.h"
#include "platform/text.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char16_t* DevicePath = u"\\Windows\\cities.db";

class WeatherDbTest : public lockfixture::LockScreen {
protected:
    std::string HostPath() const { return device.root() + "/Windows/cities.db"; }
    // A database made on the host, as another program leaves it.
    void MakeDatabase(const std::string& sql)
    {
        fs::create_directories(fs::path(HostPath()).parent_path());
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(HostPath().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    std::string Bytes() const
    {
        std::ifstream in(HostPath(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // On the lock screen's thread, with a database open.
    void WithDb(const std::function<void(WeatherDb&)>& work)
    {
        kelvo.Run([&] {
            WeatherDb db;
            ASSERT_TRUE(db.Open(DevicePath)) << Utf8FromWide(db.ErrorText());
            work(db);
        });
    }
    void SetUp() override
    {
        MakeDatabase(
            "CREATE TABLE cities(id TEXT, accuweatherCode TEXT, rank INTEGER);"
            "INSERT INTO cities VALUES('310042', 'EUR|UK|LONDON', 7);"
            "INSERT INTO cities VALUES('77', 'EUR|FR|PARIS', NULL);");
    }
};

TEST_F(WeatherDbTest, ReadsTheColumnNamesThenTheRowsAsTexts)
{
    WithDb([](WeatherDb& db) {
        db.Query(u"SELECT id, rank FROM cities ORDER BY id DESC");
        ASSERT_EQ(db.RowCount(), 2);
        ASSERT_EQ(db.ColumnCount(), 2);
        EXPECT_EQ(std::u16string(db.Cell(0, 0)), u"id");
        EXPECT_EQ(std::u16string(db.Cell(1, 0)), u"rank");
        EXPECT_EQ(std::u16string(db.Cell(0, 1)), u"77");
        // A NULL cell and a number come back as texts.
        EXPECT_EQ(std::u16string(db.Cell(1, 1)), u"");
        EXPECT_EQ(std::u16string(db.Cell(1, 2)), u"7");
        EXPECT_EQ(std::u16string(db.Cell(0, 2)), u"310042");
        // Outside the table: nothing.
        EXPECT_EQ(std::u16string(db.Cell(2, 1)), u"");
        EXPECT_EQ(std::u16string(db.Cell(0, 3)), u"");
    });
}

TEST_F(WeatherDbTest, NoRowGivesNoCounts)
{
    WithDb([](WeatherDb& db) {
        db.Query(u"SELECT id FROM cities WHERE accuweatherCode = ?", {u"ASI|JP|TOKYO"});
        EXPECT_EQ(db.RowCount(), 0);
        EXPECT_EQ(db.ColumnCount(), 0);
        EXPECT_EQ(std::u16string(db.ErrorText()), u"");
    });
}

// Parameters are values: a quote does not rewrite the statement and a
// column's name is no column.
TEST_F(WeatherDbTest, ParametersAreComparedAsValues)
{
    WithDb([](WeatherDb& db) {
        for (const char16_t* code : {u"x\" OR \"1\"=\"1", u"x' OR '1'='1", u"accuweatherCode"}) {
            db.Query(u"SELECT id FROM cities WHERE accuweatherCode = ?", {code});
            EXPECT_EQ(db.RowCount(), 0) << Utf8FromWide(code);
        }
        db.Query(u"SELECT id FROM cities WHERE accuweatherCode = ? AND id = ?", {u"EUR|UK|LONDON", u"310042"});
        EXPECT_EQ(db.RowCount(), 1);
    });
}

TEST_F(WeatherDbTest, ALongCellIsCutToTheBuffer)
{
    MakeDatabase("CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES(printf('%.300c', 'w'));");
    WithDb([](WeatherDb& db) {
        db.Query(u"SELECT text FROM notes");
        ASSERT_EQ(db.RowCount(), 1);
        EXPECT_EQ(std::u16string(db.Cell(0, 1)), std::u16string(259, u'w'));
    });
}

TEST_F(WeatherDbTest, AFailedQueryLeavesNoCountsAndSaysWhy)
{
    WithDb([](WeatherDb& db) {
        db.Query(u"SELECT id FROM cities");
        ASSERT_EQ(db.RowCount(), 2);
        db.Query(u"SELECT id FROM forecastPoints");
        EXPECT_EQ(db.RowCount(), 0);
        EXPECT_EQ(db.ColumnCount(), 0);
        EXPECT_EQ(std::u16string(db.ErrorText()), u"no such table: forecastPoints");
        // The next query starts clean.
        db.Query(u"SELECT id FROM cities");
        EXPECT_EQ(db.RowCount(), 2);
        EXPECT_EQ(std::u16string(db.ErrorText()), u"");
    });
}

TEST_F(WeatherDbTest, TheDatabaseIsOnlyRead)
{
    const std::string before = Bytes();
    WithDb([](WeatherDb& db) {
        db.Query(u"DELETE FROM cities");
        EXPECT_EQ(db.RowCount(), 0);
        EXPECT_EQ(std::u16string(db.ErrorText()), u"attempt to write a readonly database");
    });
    EXPECT_EQ(Bytes(), before);
}

TEST_F(WeatherDbTest, AFailedOpenKeepsItsErrorAndCreatesNothing)
{
    kelvo.Run([] {
        WeatherDb db;
        EXPECT_FALSE(db.Open(u"\\Windows\\missing.db"));
        EXPECT_EQ(std::u16string(db.ErrorText()), u"unable to open database file");
        db.Query(u"SELECT 1");
        EXPECT_EQ(db.RowCount(), 0);
        EXPECT_FALSE(db.Close());
    });
    EXPECT_FALSE(fs::exists(device.root() + "/Windows/missing.db"));
}

TEST_F(WeatherDbTest, NotADatabaseFailsItsQuery)
{
    {
        std::ofstream(HostPath(), std::ios::binary | std::ios::trunc) << std::string(2048, 'x');
    }
    WithDb([](WeatherDb& db) {
        db.Query(u"SELECT id FROM cities");
        EXPECT_EQ(db.RowCount(), 0);
        EXPECT_EQ(std::u16string(db.ErrorText()), u"file is not a database");
    });
}

TEST_F(WeatherDbTest, CloseAfterAQueryDropsTheResult)
{
    WithDb([](WeatherDb& db) {
        db.Query(u"SELECT id FROM cities");
        ASSERT_EQ(db.RowCount(), 2);
        EXPECT_TRUE(db.Close());
        EXPECT_EQ(db.RowCount(), 0);
        EXPECT_EQ(db.ColumnCount(), 0);
        EXPECT_EQ(std::u16string(db.Cell(0, 1)), u"");
        // Closed once: the second finds nothing to close.
        EXPECT_FALSE(db.Close());
    });
}

}  // namespace
