// The contact store in device.db: a table of contacts (name, picture) and a
// table of their numbers with the digits alone, which the lookup compares.
#include "device/server/contacts.h"
#include "device/server/requests.h"
#include "device/server/output.h"
#include "device/server/store_helpers.h"

#include "platform/error.h"
#include "platform/imaging.h"
#include "platform/text.h"

#include <sqlite3.h>

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace dev {

namespace {

// How many trailing digits make two numbers the same when they are not
// equal: a number with and without its country or trunk prefix.
constexpr int kMatchDigits = 7;

// Keeps just the characters 0 to 9: "+1 (425) 555-0100" becomes "14255550100". Stored numbers and
// looked-up numbers both pass through here, so a change to the rule would stop new lookups from
// matching digits already in the table.
std::string DigitsOf(const std::u16string& number)
{
    std::string digits;
    for (char16_t c : number)
        if (c >= u'0' && c <= u'9') digits += static_cast<char>(c);
    return digits;
}

// The tables exist from the first use on; the statement is cheap when they do.
bool EnsureTables(Device& d)
{
    // The contact column holds contacts.id, but no foreign key is declared, so SQLite will not
    // keep the two tables in step; code that adds or removes contacts has to.
    return d.db != nullptr &&
           sqlite3_exec(d.db,
                        "CREATE TABLE IF NOT EXISTS contacts(id INTEGER PRIMARY KEY, name TEXT NOT NULL, picture BLOB);"
                        "CREATE TABLE IF NOT EXISTS contact_numbers(contact INTEGER NOT NULL, number TEXT NOT NULL,"
                        " digits TEXT NOT NULL, label TEXT NOT NULL DEFAULT '');",
                        nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool ReadHostFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // The limit is inclusive: a file of exactly kMaxContactPicture bytes passes.
    if (bytes.size() > kMaxContactPicture) {
        error = Formatted("%s is larger than %zu bytes", path.c_str(), kMaxContactPicture);
        return false;
    }
    return true;
}

// Whether the imaging service reads the bytes as a picture.
bool IsPicture(const std::vector<uint8_t>& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (block == nullptr) return false;
    if (!bytes.empty()) std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(block)));
    GlobalUnlock(block);
    IStream* stream = nullptr;
    IImagingFactory* factory = nullptr;
    IImage* image = nullptr;
    // The chain stops at the first failure and leaves the later pointers null, which the releases
    // below test for. TRUE makes the stream the owner of the block, so releasing the stream frees
    // it.
    bool ok = SUCCEEDED(CreateStreamOnHGlobal(block, TRUE, &stream)) && SUCCEEDED(CreateImagingFactory(&factory)) &&
              SUCCEEDED(factory->CreateImageFromStream(stream, &image));
    if (image != nullptr) image->Release();
    if (factory != nullptr) factory->Release();
    // The block is freed directly just when no stream was created to own it; doing both would free
    // it twice.
    if (stream != nullptr) stream->Release();
    else GlobalFree(block);
    return ok;
}

}  // namespace

// Returns the new contact's id, or 0 with the reason in error. SQLite numbers the rows from 1, so
// 0 is free to mean failure. Names and numbers are not checked for duplicates: adding the same
// pair twice gives two contacts.
uint64_t AddContact(Device& d, const std::u16string& name, const std::u16string& number, const std::u16string& label,
                    const std::vector<uint8_t>& picture, std::string& error)
{
    if (!EnsureTables(d)) {
        error = "the contact store cannot be opened";
        return 0;
    }
    // A number without digits could never be found again, since the lookup gives up on an empty
    // digit string.
    if (name.empty() || DigitsOf(number).empty()) {
        error = "a contact needs a name and a number with digits";
        return 0;
    }
    Statement contact(d.db, "INSERT INTO contacts(name, picture) VALUES(?, ?)");
    contact.Text(1, Utf8FromWide(name));
    // No picture is stored as NULL, not as an empty blob, because the queries below take IS NOT
    // NULL to mean that there is one.
    if (picture.empty()) sqlite3_bind_null(contact.s, 2);
    else sqlite3_bind_blob(contact.s, 2, picture.data(), static_cast<int>(picture.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(contact.s) != SQLITE_DONE) {
        error = sqlite3_errmsg(d.db);
        return 0;
    }
    // Has to be read before the next insert, which replaces the connection's last row id.
    const uint64_t id = static_cast<uint64_t>(sqlite3_last_insert_rowid(d.db));
    Statement numbers(d.db, "INSERT INTO contact_numbers(contact, number, digits, label) VALUES(?, ?, ?, ?)");
    sqlite3_bind_int64(numbers.s, 1, static_cast<sqlite3_int64>(id));
    numbers.Text(2, Utf8FromWide(number));
    numbers.Text(3, DigitsOf(number));
    numbers.Text(4, Utf8FromWide(label));
    if (sqlite3_step(numbers.s) != SQLITE_DONE) {
        error = sqlite3_errmsg(d.db);
        return 0;
    }
    return id;
}

// Matches equal digit strings, or equal last seven digits when both numbers have at least seven.
// "14255550100" finds a stored "4255550100" because both end in 5550100, while "911" finds just
// "911". When nothing matches it returns 0 with hasPicture false, and leaves name and label as
// they were.
uint64_t FindContactByNumber(Device& d, const std::u16string& number, bool* hasPicture, std::u16string* name,
                             std::u16string* label)
{
    if (hasPicture != nullptr) *hasPicture = false;
    const std::string digits = DigitsOf(number);
    if (digits.empty() || !EnsureTables(d)) return 0;
    // A negative start makes substr count from the end. The comparison in ORDER BY yields 1 or 0,
    // so an exact match comes before a match on trailing digits, and the lowest contact id wins
    // among equals.
    Statement find(d.db,
                   "SELECT n.contact, c.picture IS NOT NULL, c.name, n.label FROM contact_numbers n"
                   " JOIN contacts c ON c.id = n.contact"
                   " WHERE n.digits = ?1 OR (length(?1) >= ?2 AND length(n.digits) >= ?2 AND"
                   " substr(n.digits, -?2) = substr(?1, -?2))"
                   " ORDER BY n.digits = ?1 DESC, n.contact LIMIT 1");
    find.Text(1, digits);
    sqlite3_bind_int(find.s, 2, kMatchDigits);
    if (sqlite3_step(find.s) != SQLITE_ROW) return 0;
    if (hasPicture != nullptr) *hasPicture = sqlite3_column_int(find.s, 1) != 0;
    // Both text columns are declared NOT NULL, so an empty label arrives as an empty string and
    // not as a null pointer.
    if (name != nullptr) *name = WideFromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find.s, 2)));
    if (label != nullptr) *label = WideFromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find.s, 3)));
    return static_cast<uint64_t>(sqlite3_column_int64(find.s, 0));
}

bool FindContactName(Device& d, const std::u16string& number, std::u16string& name, std::u16string& label)
{
    return FindContactByNumber(d, number, nullptr, &name, &label) != 0;
}

// Returns false alike for an unknown id, a contact without a picture and a store that cannot be
// opened; picture is then empty.
bool ReadContactPicture(Device& d, uint64_t contactId, std::vector<uint8_t>& picture)
{
    picture.clear();
    if (!EnsureTables(d)) return false;
    Statement read(d.db, "SELECT picture FROM contacts WHERE id = ? AND picture IS NOT NULL");
    sqlite3_bind_int64(read.s, 1, static_cast<sqlite3_int64>(contactId));
    if (sqlite3_step(read.s) != SQLITE_ROW) return false;
    // SQLite owns these bytes and they go away with the statement, so they are copied out while it
    // is still alive.
    const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(read.s, 0));
    picture.assign(bytes, bytes + sqlite3_column_bytes(read.s, 0));
    return true;
}

// A store that cannot be opened gets the same answer as an unknown number, since the lookup
// returns 0 for both.
proto::PimFindContact::Reply Handle(Device& d, Process&, const proto::PimFindContact& m)
{
    proto::PimFindContact::Reply reply;
    reply.contactId = FindContactByNumber(d, m.number, &reply.hasPicture, &reply.name);
    if (reply.contactId == 0) reply.error = ERROR_FILE_NOT_FOUND;
    return reply;
}

proto::PimReadPicture::Reply Handle(Device& d, Process&, const proto::PimReadPicture& m)
{
    proto::PimReadPicture::Reply reply;
    if (!ReadContactPicture(d, m.contactId, reply.picture)) reply.error = ERROR_FILE_NOT_FOUND;
    return reply;
}

ControlAnswer ContactCommand(Device& d, const std::vector<std::string>& args, bool json)
{
    const char* usage = "usage: contact add NAME NUMBER [--picture FILE] [--label TEXT] | contact list";
    if (args.size() >= 2 && args[1] == "list") {
        if (!EnsureTables(d)) return ControlAnswer{ERROR_BADDB, "the contact store cannot be opened"};
        // The join gives one row for each number, so a contact without a number would not be
        // listed.
        Statement list(d.db,
                       "SELECT c.id, c.name, n.number, length(c.picture) FROM contacts c JOIN contact_numbers n"
                       " ON n.contact = c.id ORDER BY c.id");
        std::string out;
        bool first = true;
        while (sqlite3_step(list.s) == SQLITE_ROW) {
            const auto id = static_cast<uint64_t>(sqlite3_column_int64(list.s, 0));
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(list.s, 1));
            const std::string number = reinterpret_cast<const char*>(sqlite3_column_text(list.s, 2));
            // The length of a NULL picture is NULL, which SQLite reads as the integer 0; the text
            // form then leaves the picture part out.
            const int pictureBytes = sqlite3_column_int(list.s, 3);
            if (json) {
                out += Formatted("%s{\"id\": %" PRIu64 ", \"name\": %s, \"number\": %s, \"pictureBytes\": %d}",
                                 first ? "\n  " : ",\n  ", id, JsonQuote(name).c_str(), JsonQuote(number).c_str(),
                                 pictureBytes);
            } else {
                out += Formatted("%" PRIu64 " \"%s\" %s", id, name.c_str(), number.c_str());
                out += pictureBytes ? Formatted(" picture %d bytes\n", pictureBytes) : "\n";
            }
            first = false;
        }
        return ControlAnswer{0, json ? "[" + out + "\n]" : out};
    }
    // The command word, "add", name and number make four, and each option adds a pair, so a valid
    // count is even: six passes, five gets the usage text. This is what keeps args[i + 1] in range
    // in the loop below.
    if (args.size() < 4 || args[1] != "add" || args.size() % 2 != 0)
        return ControlAnswer{ERROR_INVALID_PARAMETER, usage};
    std::vector<uint8_t> picture;
    std::string error, label;
    for (size_t i = 4; i < args.size(); i += 2) {
        if (args[i] == "--label") {
            label = args[i + 1];
        } else if (args[i] == "--picture") {
            if (!ReadHostFile(args[i + 1], picture, error)) return ControlAnswer{ERROR_INVALID_PARAMETER, error};
            // The format is checked here because AddContact stores whatever bytes it is given.
            if (!IsPicture(picture))
                return ControlAnswer{ERROR_INVALID_PARAMETER, args[i + 1] + " is not a PNG, JPEG, GIF or BMP picture"};
        } else {
            return ControlAnswer{ERROR_INVALID_PARAMETER, usage};
        }
    }
    const uint64_t id =
        AddContact(d, WideFromUtf8(args[2]), WideFromUtf8(args[3]), WideFromUtf8(label), picture, error);
    if (id == 0) return ControlAnswer{ERROR_INVALID_PARAMETER, error};
    return ControlAnswer{0, json ? Formatted("{\"id\": %" PRIu64 "}", id) : Formatted("%" PRIu64 "\n", id)};
}

}  // namespace dev
